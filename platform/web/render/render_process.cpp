/*
 * Connects WebKit's web-extension signals to the RenderProcessHandler that an extension library
 * supplies. InitializeExtension records the extension, reads the init data, makes this thread the
 * render thread, builds the handler and connects the page, message and window-object-cleared
 * signals. Each frame's new script context replaces that frame's earlier one in a process-wide map
 * keyed by page and frame. Registered script extensions run in the new context before the handler
 * hears of it. A context is released through ReleaseContext when its frame gets a newer one or its
 * page is finalized. Page messages reach the client renderer first and the handler only if it
 * declines them.
 */
#include "platform/web/render/render_process.h"

#include <webkit2/webkit-web-extension.h>

#include <climits>

#include <map>
#include <regex>
#include <utility>
#include <vector>

#include "platform/web/render/client_renderer.h"
#include "platform/win/timer.h"

namespace web {

namespace {

// Keeps the frame's info as it was when the context was made, so OnContextReleased reports the
// same info that OnContextCreated got.
struct FrameContext {
  FrameInfo frame;
  RefPtr<V8Context> context;
};

// An extension's position in scriptExtensions is the key of its natives object under
// kNativesProperty, and RegisterExtension writes that position into the rewritten code, so entries
// are only ever appended.
struct ScriptExtension {
  std::string name;
  std::string code;  // the declarations replaced by reads of the natives object
  // Names of the native declarations, in the order they appear in the code; each becomes a
  // function of `handler` in every context.
  std::vector<std::string> natives;
  RefPtr<V8Handler> handler;
};

// Where an extension's functions live in each context: script code cannot
// hold native values, so the rewritten declarations read them from here.
constexpr char kNativesProperty[] = "__breloExtensionNatives";

struct ExtensionState {
  // Null until InitializeExtension runs; SendProcessMessage refuses to send while it is null.
  WebKitWebExtension* extension = nullptr;
  std::unique_ptr<RenderProcessHandler> handler;
  RenderInitData initData;
  std::map<std::pair<std::uint64_t, std::uint64_t>, FrameContext> contexts;  // (page, frame)
  std::vector<ScriptExtension> scriptExtensions;
};

// Lives as long as the process: the handler is not run during exit.
ExtensionState& State() {
  static auto* state = new ExtensionState;
  return *state;
}

// Takes the entry by value, so callers remove it from the map first. The handler is told before
// Release, which keeps the context valid for the whole callback.
void ReleaseContext(FrameContext entry) {
  if (State().handler) State().handler->OnContextReleased(entry.frame, entry.context);
  if (entry.context) entry.context->Release();
}

// Puts one object under the global kNativesProperty, holding each extension's natives under the
// keys "0", "1" and so on, then evaluates each rewritten code. For example, the second extension's
// "native function foo();" runs as "var foo = __breloExtensionNatives[1].foo;".
void RunScriptExtensions(const RefPtr<V8Context>& context) {
  ExtensionState& state = State();
  if (state.scriptExtensions.empty()) return;
  V8ContextScope scope(context);
  RefPtr<V8Value> global = context->GetGlobal();
  RefPtr<V8Value> all = V8Value::CreateObject();
  // Without the natives object every rewritten declaration would read a missing property, so no
  // extension runs in this context. Read-only, non-enumerable and non-deletable, the property
  // cannot be replaced by page script.
  if (!global || !all ||
      !global->SetValue(kNativesProperty, all,
                        V8_PROPERTY_ATTRIBUTE_READONLY | V8_PROPERTY_ATTRIBUTE_DONTENUM | V8_PROPERTY_ATTRIBUTE_DONTDELETE))
    return;
  for (std::size_t i = 0; i < state.scriptExtensions.size(); ++i) {
    const ScriptExtension& extension = state.scriptExtensions[i];
    RefPtr<V8Value> natives = V8Value::CreateObject();
    for (const std::string& native : extension.natives) {
      natives->SetValue(native, V8Value::CreateFunction(native, extension.handler), V8_PROPERTY_ATTRIBUTE_READONLY);
    }
    // The key i matches the index that RegisterExtension wrote into this extension's code.
    all->SetValue(std::to_string(i), natives, V8_PROPERTY_ATTRIBUTE_READONLY);
    RefPtr<V8Value> ignored;
    std::string exception;
    // A failure is only logged; later extensions still run in the context.
    if (!context->Eval(extension.code, ignored, exception)) {
      g_warning("script extension %s failed: %s", extension.name.c_str(), exception.c_str());
    }
  }
}

void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  ExtensionState& state = State();
  FrameInfo info;
  info.pageId = webkit_web_page_get_id(page);
  info.frameId = webkit_frame_get_id(frame);
  info.isMainFrame = webkit_frame_is_main_frame(frame);
  const char* uri = webkit_frame_get_uri(frame);
  info.url = uri ? uri : "";

  auto key = std::make_pair(info.pageId, info.frameId);
  auto it = state.contexts.find(key);
  if (it != state.contexts.end()) {
    // The old entry leaves the map before the handler hears of its release, so GetFrameContext
    // returns null for this frame during OnContextReleased.
    FrameContext previous = std::move(it->second);
    state.contexts.erase(it);
    ReleaseContext(std::move(previous));
  }
  JSCContext* jsc = webkit_frame_get_js_context_for_script_world(frame, world);
  RefPtr<V8Context> context = V8Context::Create(jsc, info.pageId, info.frameId, info.isMainFrame);
  // The focus watch is set up only for frames that got a context, and it gets the JSC context
  // before this function drops its reference.
  if (context) internal::WatchFrame(info.pageId, info.isMainFrame, jsc);
  if (jsc) g_object_unref(jsc);
  if (!context) return;
  // Stored before the script extensions and the handler run, so GetFrameContext and
  // GetMainFrameContext find it from inside them.
  state.contexts[key] = FrameContext{info, context};
  RunScriptExtensions(context);
  if (state.handler) state.handler->OnContextCreated(info, context);
}

// The page is gone: every context of its frames ends with it.
void OnPageFinalized(gpointer pageIdData, GObject*) {
  // The page id travels as the weak reference's data, since the page object is being finalized and
  // its getters cannot be used.
  auto pageId = static_cast<std::uint64_t>(reinterpret_cast<guintptr>(pageIdData));
  internal::ForgetPage(pageId);
  // Entries are collected first and released after the loop, so handler callbacks never run while
  // the map is being iterated.
  std::vector<FrameContext> ended;
  auto& contexts = State().contexts;
  for (auto it = contexts.begin(); it != contexts.end();) {
    if (it->first.first == pageId) {
      ended.push_back(std::move(it->second));
      it = contexts.erase(it);
    } else {
      ++it;
    }
  }
  for (FrameContext& entry : ended) ReleaseContext(std::move(entry));
}

// A missing name becomes empty, and parameters that are not an "av" become an empty list.
ProcessMessage ToProcessMessage(WebKitUserMessage* message) {
  ProcessMessage result;
  const char* name = webkit_user_message_get_name(message);
  result.name = name ? name : "";
  result.arguments = ListFromVariant(webkit_user_message_get_parameters(message));
  return result;
}

gboolean OnPageMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  ProcessMessage received = ToProcessMessage(message);
  // Returning TRUE tells WebKit the message is handled; the client renderer's own names never
  // reach the handler.
  if (internal::TakeClientRendererMessage(webkit_web_page_get_id(page), received)) return TRUE;
  RenderProcessHandler* handler = State().handler.get();
  return handler && handler->OnProcessMessageReceived(webkit_web_page_get_id(page), received);
}

gboolean OnExtensionMessage(WebKitWebExtension*, WebKitUserMessage* message, gpointer) {
  RenderProcessHandler* handler = State().handler.get();
  // Messages sent to the extension rather than to a page reach the handler with page id 0.
  return handler && handler->OnProcessMessageReceived(0, ToProcessMessage(message));
}

void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(OnPageMessage), nullptr);
  internal::AttachClientRenderer(page);
  auto pageId = static_cast<guintptr>(webkit_web_page_get_id(page));
  // Gives the page id, not the page pointer, to OnPageFinalized.
  g_object_weak_ref(G_OBJECT(page), OnPageFinalized, reinterpret_cast<gpointer>(pageId));
}

}  // namespace

// Replaces each "native function NAME();" declaration with a read from this extension's natives
// object. For example, with two extensions already registered, "native function foo(); foo();"
// becomes "var foo = __breloExtensionNatives[2].foo; foo();" and natives holds "foo". Names are
// compared exactly, so names differing only in case are distinct.
bool RegisterExtension(const std::string& name, const std::string& code, RefPtr<V8Handler> handler) {
  ExtensionState& state = State();
  if (name.empty() || !handler) return false;
  for (const ScriptExtension& extension : state.scriptExtensions) {
    if (extension.name == name) return false;
  }
  ScriptExtension extension;
  extension.name = name;
  extension.handler = std::move(handler);
  std::string index = std::to_string(state.scriptExtensions.size());
  // Only empty parentheses match and the semicolon is optional; a declaration with parameters
  // stays in the code as written.
  static const std::regex declaration(R"(native\s+function\s+([A-Za-z_$][\w$]*)\s*\(\s*\)\s*;?)");
  std::string rewritten;
  auto begin = std::sregex_iterator(code.begin(), code.end(), declaration);
  std::size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    std::string native = m[1].str();
    // Copies the text between the end of the previous match and the start of this one.
    rewritten.append(code, last, static_cast<std::size_t>(m.position(0)) - last);
    rewritten += "var " + native + " = " + kNativesProperty + "[" + index + "]." + native + ";";
    last = static_cast<std::size_t>(m.position(0) + m.length(0));
    extension.natives.push_back(native);
  }
  // Copies the text after the last match; with no match, the whole code stays unchanged.
  rewritten.append(code, last, std::string::npos);
  extension.code = std::move(rewritten);
  state.scriptExtensions.push_back(std::move(extension));
  return true;
}

const RenderInitData& GetRenderInitData() { return State().initData; }

bool SendProcessMessage(std::uint64_t pageId, const ProcessMessage& message) {
  ExtensionState& state = State();
  if (!state.extension || message.name.empty()) return false;
  // Page id 0 goes to the web context rather than to a view. No reply callback is given, so no
  // answer is awaited.
  if (pageId == 0) {
    WebKitUserMessage* m = webkit_user_message_new(message.name.c_str(), ListToVariant(message.arguments));
    webkit_web_extension_send_message_to_context(state.extension, m, nullptr, nullptr, nullptr);
    return true;
  }
  WebKitWebPage* page = webkit_web_extension_get_page(state.extension, pageId);
  if (!page) return false;
  WebKitUserMessage* m = webkit_user_message_new(message.name.c_str(), ListToVariant(message.arguments));
  webkit_web_page_send_message_to_view(page, m, nullptr, nullptr, nullptr);
  return true;
}

RefPtr<V8Context> GetFrameContext(std::uint64_t pageId, std::uint64_t frameId) {
  auto it = State().contexts.find(std::make_pair(pageId, frameId));
  return it == State().contexts.end() ? nullptr : it->second.context;
}

// Scans every context. The map is ordered by page and then frame, so if several main-frame entries
// exist, the one with the lowest frame id wins.
RefPtr<V8Context> GetMainFrameContext(std::uint64_t pageId) {
  for (auto& [key, entry] : State().contexts) {
    if (key.first == pageId && entry.frame.isMainFrame) return entry.context;
  }
  return nullptr;
}

namespace internal {

void InitializeExtension(WebKitWebExtension* extension, const GVariant* userData,
                         RenderProcessHandlerFactory factory) {
  ExtensionState& state = State();
  // A second call is ignored, and the first extension's handler and init data stay.
  if (state.extension) return;  // one extension per process
  state.extension = extension;
  // On a variant of another shape the init data stays empty and startup goes on.
  RenderInitDataFromVariant(const_cast<GVariant*>(userData), state.initData);
  SetRenderThread();
  // platform/win hooks a thread's message queue into its GLib context when
  // the thread first runs one of its loops or timers; here WebKit runs the
  // loop, so a timer set and killed hooks it in now: windows that components
  // make in this process, and their sends to other processes, get answers.
  UINT_PTR timer = win::SetTimer(nullptr, 0, UINT_MAX, [](HWND, UINT, UINT_PTR, DWORD) {});
  win::KillTimer(nullptr, timer);
  // The handler is made after the init data and the render thread are set, so its constructor can
  // read one and post to the other.
  state.handler = factory ? factory() : nullptr;
  g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
  g_signal_connect(extension, "user-message-received", G_CALLBACK(OnExtensionMessage), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(OnWindowObjectCleared),
                   nullptr);
  if (state.handler) state.handler->OnExtensionInitialized();
}

}  // namespace internal

}  // namespace web
