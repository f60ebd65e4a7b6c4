#include "platform/web/render/client_renderer.h"

#include <webkit2/webkit-web-extension.h>

#include <map>
#include <vector>

#include "platform/web/render/render_process.h"

namespace web {

namespace {

// Per page: the Accept-Language value the view asked for.
std::map<std::uint64_t, std::string>& PageLanguages() {
  static auto* languages = new std::map<std::uint64_t, std::string>;
  return *languages;
}

std::string AcceptLanguageFor(std::uint64_t pageId) {
  auto it = PageLanguages().find(pageId);
  if (it != PageLanguages().end() && !it->second.empty()) return it->second;
  return GetRenderInitData().acceptLanguage;
}

gboolean OnSendRequest(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
  std::string language = AcceptLanguageFor(webkit_web_page_get_id(page));
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  // Only requests that go over the network carry headers.
  if (!language.empty() && headers) {
    soup_message_headers_remove(headers, "Accept-Language");
    soup_message_headers_append(headers, "Accept-Language", language.c_str());
  }
  return FALSE;
}

// Where the console calls under way came from, innermost last: the console
// watch pushes one before its call reaches WebKit's console, which emits
// "console-message-sent" inside that call, and pops it after.
struct ConsoleCallSite {
  std::string source;  // empty: the stack named no script
  int line = 0;
};

std::vector<ConsoleCallSite>& ConsoleCallSites() {
  static auto* sites = new std::vector<ConsoleCallSite>;
  return *sites;
}

void EnterConsoleCall(const char* source, int line, gpointer) {
  ConsoleCallSites().push_back({source ? source : "", line});
}

void LeaveConsoleCall(gpointer) {
  if (!ConsoleCallSites().empty()) ConsoleCallSites().pop_back();
}

void OnConsoleMessage(WebKitWebPage* page, WebKitConsoleMessage* message, gpointer) {
  ProcessMessage out;
  out.name = kConsoleMessageName;
  const char* text = webkit_console_message_get_text(message);
  const char* sourceId = webkit_console_message_get_source_id(message);
  std::string source = sourceId ? sourceId : "";
  auto line = static_cast<std::int32_t>(webkit_console_message_get_line(message));
  // For the console API WebKit names the innermost script frame, which is
  // the console watch's own function.
  const auto& sites = ConsoleCallSites();
  if (webkit_console_message_get_source(message) == WEBKIT_CONSOLE_MESSAGE_SOURCE_CONSOLE_API && !sites.empty()) {
    source = sites.back().source;
    line = sites.back().line;
  }
  // The page's address is the nearest thing a reader of the log can follow.
  if (source.empty()) {
    const char* uri = webkit_web_page_get_uri(page);
    source = uri ? uri : "";
  }
  out.arguments.SetString(0, text ? text : "");
  out.arguments.SetString(1, source);
  out.arguments.SetInt(2, line);
  SendProcessMessage(webkit_web_page_get_id(page), out);
}

std::uint64_t PageIdOf(gpointer data) { return static_cast<std::uint64_t>(reinterpret_cast<guintptr>(data)); }
gpointer PageIdData(std::uint64_t pageId) { return reinterpret_cast<gpointer>(static_cast<guintptr>(pageId)); }

void ReportFocus(gboolean editable, gpointer pageIdData) {
  ProcessMessage out;
  out.name = kFocusedNodeChangedName;
  out.arguments.SetBool(0, editable);
  SendProcessMessage(PageIdOf(pageIdData), out);
}

void ReportFrameLoad(const char* url, gpointer pageIdData) {
  ProcessMessage out;
  out.name = kFrameLoadEndName;
  out.arguments.SetString(0, url ? url : "");
  SendProcessMessage(PageIdOf(pageIdData), out);
}

// The script that reports a subframe's load: a function of one argument,
// the function to call with the frame's address.
const std::string& FrameLoadWatchScript() {
  // Added before any script of the page runs: none of its listeners can
  // stop the event before this one.
  static const std::string script = R"JS((function (report) {
  var where = window.location;
  window.addEventListener('load', function () { report(where.href); });
}))JS";
  return script;
}

// The script that finds where console.log and its kin were called from: a
// function of two arguments, each a function to call: with (source, line)
// before a call reaches the console (empty and 0 when nothing names its
// script), and with nothing after it.
const std::string& ConsoleWatchScript() {
  // JavaScriptCore's stack has a line "function@address:line:column" a
  // frame, this function's first; frames of native code and of eval'd text
  // name no address and are passed over. A script of nothing but calls with
  // literal arguments (JSONP's shape) runs without a frame of its own: its
  // file is all there is to name. What the page may replace later (Error,
  // Reflect.apply) is taken now.
  static const std::string script = R"JS((function (enter, leave) {
  var console = window.console;
  if (!console) return;
  var MakeError = Error;
  var apply = Reflect.apply;
  var frame = /^(?:[^@]*@)?(.+):(\d+):(\d+)$/;
  function caller(stack) {
    var lines = String(stack || '').split('\n');
    for (var i = 1; i < lines.length; ++i) {
      var found = frame.exec(lines[i]);
      if (found) return [found[1], Number(found[2])];
    }
    var script = document.currentScript;
    return script && script.src ? [script.src, 0] : ['', 0];
  }
  ['log', 'info', 'warn', 'error', 'debug'].forEach(function (name) {
    var original = console[name];
    if (typeof original !== 'function') return;
    console[name] = function () {
      var site = caller(new MakeError().stack);
      enter(site[0], site[1]);
      try {
        return apply(original, this, arguments);
      } finally {
        leave();
      }
    };
  });
}))JS";
  return script;
}

// Evaluates a watch script (a function) in the context and calls it with
// the native functions, which it takes over.
void RunWatch(JSCContext* context, const std::string& script, std::vector<JSCValue*> natives) {
  JSCValue* watch = jsc_context_evaluate(context, script.c_str(), -1);
  if (watch && jsc_value_is_function(watch)) {
    JSCValue* result = jsc_value_function_callv(watch, static_cast<guint>(natives.size()), natives.data());
    if (result) g_object_unref(result);
  }
  jsc_context_clear_exception(context);
  for (JSCValue* native : natives) g_object_unref(native);
  if (watch) g_object_unref(watch);
}

}  // namespace

const std::string& FocusWatchScript() {
  // Capture on the window: focus events of every element pass it first, and
  // the page's own handlers cannot stop them before they get here.
  static const std::string script = R"JS((function (report) {
  var plain = ['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit'];
  function editable(node) {
    if (!node || node.nodeType !== 1) return false;
    if (node.isContentEditable) return true;
    var tag = node.tagName;
    if (tag === 'TEXTAREA') return !node.readOnly && !node.disabled;
    if (tag !== 'INPUT') return false;
    if (plain.indexOf(String(node.type).toLowerCase()) >= 0) return false;
    return !node.readOnly && !node.disabled;
  }
  window.addEventListener('focusin', function (e) { report(editable(e.target)); }, true);
  window.addEventListener('focusout', function () { report(false); }, true);
}))JS";
  return script;
}

namespace internal {

void AttachClientRenderer(WebKitWebPage* page) {
  g_signal_connect(page, "send-request", G_CALLBACK(OnSendRequest), nullptr);
  // Deprecated by WebKit without a replacement that reaches the extension;
  // the view needs the messages, so the signal stays until one exists.
  g_signal_connect(page, "console-message-sent", G_CALLBACK(OnConsoleMessage), nullptr);
}

void WatchFrame(std::uint64_t pageId, bool isMainFrame, JSCContext* context) {
  if (!context) return;
  RunWatch(context, FocusWatchScript(),
           {jsc_value_new_function(context, nullptr, G_CALLBACK(ReportFocus), PageIdData(pageId), nullptr,
                                   G_TYPE_NONE, 1, G_TYPE_BOOLEAN)});
  RunWatch(context, ConsoleWatchScript(),
           {jsc_value_new_function(context, nullptr, G_CALLBACK(EnterConsoleCall), nullptr, nullptr, G_TYPE_NONE, 2,
                                   G_TYPE_STRING, G_TYPE_INT),
            jsc_value_new_function(context, nullptr, G_CALLBACK(LeaveConsoleCall), nullptr, nullptr, G_TYPE_NONE,
                                   0)});
  // The main frame's end is the view's own "load-changed".
  if (!isMainFrame) {
    RunWatch(context, FrameLoadWatchScript(),
             {jsc_value_new_function(context, nullptr, G_CALLBACK(ReportFrameLoad), PageIdData(pageId), nullptr,
                                     G_TYPE_NONE, 1, G_TYPE_STRING)});
  }
}

bool TakeClientRendererMessage(std::uint64_t pageId, const ProcessMessage& message) {
  if (message.name == kStartProcessName) return true;
  if (message.name != kSetAcceptLanguageName) return false;
  PageLanguages()[pageId] = message.arguments.GetString(0);
  return true;
}

void ForgetPage(std::uint64_t pageId) { PageLanguages().erase(pageId); }

}  // namespace internal

}  // namespace web
