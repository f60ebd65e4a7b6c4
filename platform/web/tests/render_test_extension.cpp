// The web-process extension of the render tests and benchmark: binds native
// objects into every frame's context the way the script components do
// (dotted paths, read-only functions, objects in name order), and answers
// the test's messages on the render thread.
#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/web/render/render_process.h"
#include "platform/web/render/v8_list.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

using web::RefPtr;
using web::V8Value;
using web::V8ValueList;

// What to bind at one dotted path: function names, each set read-only on the object, and a script
// run in the context right after that object is bound; an empty script means none.
struct BoundLayout {
  std::vector<std::string> functions;
  std::string initScript;
};

// Name order: capital letters first, so "Pelio.OldJSService" exists when
// the script of "external1" runs.
const std::map<std::string, BoundLayout>& Layouts() {
  // Built once, on the first call. std::map orders keys byte by byte, so the order is
  // Pelio.OldJSService, a.b.c, document.extra, external1, which is also the order OnContextCreated
  // binds them in.
  static const std::map<std::string, BoundLayout> layouts = {
      {"Pelio.OldJSService", {{"hello"}, ""}},
      {"a.b.c",
       {{"hello", "add", "echo", "whoami", "throwKind", "fireLater", "initData", "send", "makeThings", "noop", "copyData", "makeWindow"},
        ""}},
      {"document.extra", {{"hello"}, ""}},
      {"external1",
       {{"hello"}, "window.seenService = typeof Pelio.OldJSService.hello; window.seenApp = typeof testapp.twice;"}},
  };
  return layouts;
}

// Encodes each wchar_t as one code point in one to four UTF-8 bytes. For example, 宽 (U+5BBD) is
// below 0x10000 and becomes E5 AE BD, while 'A' (0x41) stays one byte.
std::string WideToUtf8(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    auto u = static_cast<std::uint32_t>(c);
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (u >> 18));
      out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

class TestExtension;

// Handler shared by every bound function of a context. It dispatches on the function name and
// reaches the extension through owner_, which it does not own.
class Functions : public web::V8Handler {
 public:
  explicit Functions(TestExtension* owner) : owner_(owner) {}
  bool Execute(const std::string& name, RefPtr<V8Value> object, const V8ValueList& arguments,
               RefPtr<V8Value>& retval, std::string& exception) override;

 private:
  TestExtension* owner_;
};

// The functions of the script extension "v8/testapp".
class AppFunctions : public web::V8Handler {
 public:
  // Always returns true, so a bad call reaches the page as exception text rather than as
  // undefined. twice needs exactly one int argument, and whoCalls answers with its own name.
  bool Execute(const std::string& name, RefPtr<V8Value>, const V8ValueList& arguments, RefPtr<V8Value>& retval,
               std::string& exception) override {
    if (name == "twice" && arguments.size() == 1 && arguments[0]->IsInt()) {
      retval = V8Value::CreateInt(arguments[0]->GetIntValue() * 2);
    } else if (name == "whoCalls") {
      retval = V8Value::CreateString(name);
    } else {
      exception = "Invalid method arguments";
    }
    return true;
  }
};

// Source of the v8/testapp extension. It keeps a testapp that already exists and declares twice
// and whoCalls as native functions inside the function bodies, which AppFunctions then serves.
constexpr char kAppCode[] =
    "var testapp; if (!testapp) testapp = {};"
    "(function() {"
    "  testapp.twice = function(x) { native function twice(); return twice(x); };"
    "  testapp.who = function() {\n    native  function whoCalls( ) ;\n    return whoCalls(); };"
    "})();";

class TestExtension : public web::RenderProcessHandler {
 public:
  // The second registration under the same name is kept only for its result, which the contexts
  // query reports.
  void OnExtensionInitialized() override {
    web::RegisterExtension("v8/testapp", kAppCode, std::make_shared<AppFunctions>());
    registeredTwice_ = web::RegisterExtension("v8/testapp", "", std::make_shared<AppFunctions>());
  }

  struct Bound {
    std::string name;
    RefPtr<V8Value> object;
  };
  struct ContextBindings {
    RefPtr<web::V8Context> context;
    std::vector<Bound> objects;
  };

  // Binds every layout into the new context. Each path is created or reused and each function set
  // read-only, all sharing one handler. Each init script runs right after its object is bound,
  // with its errors ignored.
  void OnContextCreated(const web::FrameInfo& frame, RefPtr<web::V8Context> context) override {
    ++created_;
    ContextBindings bindings;
    bindings.context = context;
    RefPtr<V8Value> global = context->GetGlobal();
    auto handler = std::make_shared<Functions>(this);
    // Values are created and scripts run inside this scope of the new context.
    web::V8ContextScope scope(context);
    for (const auto& [name, layout] : Layouts()) {
      RefPtr<V8Value> object = GetOrCreatePath(global, name);
      // A path that cannot be made is skipped and not recorded, so its functions never match in
      // FindBound.
      if (!object) continue;
      for (const std::string& function : layout.functions) {
        object->SetValue(function, V8Value::CreateFunction(function, handler), web::V8_PROPERTY_ATTRIBUTE_READONLY);
      }
      bindings.objects.push_back({name, object});
      if (!layout.initScript.empty()) {
        RefPtr<V8Value> ignored;
        std::string error;
        context->Eval(layout.initScript, ignored, error);
      }
    }
    if (frame.isMainFrame) {
      // The main context being replaced is kept, so the contexts query can check it after its
      // release.
      if (mainContext_) previousMain_ = mainContext_;
      mainContext_ = context;
    }
    // Keyed by the raw context pointer, which is how FindBound looks up the current context.
    bindings_[context.get()] = std::move(bindings);
  }

  void OnContextReleased(const web::FrameInfo& frame, RefPtr<web::V8Context> context) override {
    ++released_;
    // Erased first, so the bound functions of this context stop matching any object.
    bindings_.erase(context.get());
    // To the web context: the page may be gone already.
    web::ProcessMessage released{"contextReleased", {}};
    released.arguments.SetBool(0, frame.isMainFrame);
    // Whether the context is still valid while this handler runs; the tests expect true.
    released.arguments.SetBool(1, context->IsValid());
    released.arguments.SetString(2, frame.url);
    web::SendProcessMessage(0, released);
  }

  bool OnProcessMessageReceived(std::uint64_t pageId, const web::ProcessMessage& message) override {
    // Page id 0 marks a message sent to every web process. Only broadcast is handled then, and it
    // is echoed back to page id 0.
    if (pageId == 0) {
      if (message.name != "broadcast") return false;
      web::ProcessMessage seen{"broadcastSeen", message.arguments};
      return web::SendProcessMessage(0, seen);
    }
    // Other messages are answered for the page's main frame, and the reply goes back to the same
    // page. Every name except contexts needs that context; without it, or for an unknown name, the
    // result is false.
    RefPtr<web::V8Context> context = web::GetMainFrameContext(pageId);
    web::ProcessMessage reply;
    if (message.name == "call" && context) {
      web::V8ContextScope scope(context);
      RefPtr<V8Value> global = context->GetGlobal();
      // Entry 0 names a global function, and entries from 1 on become its arguments, so a
      // two-entry list calls it with one argument.
      RefPtr<V8Value> function = global->GetValue(message.arguments.GetString(0));
      V8ValueList args;
      for (std::size_t i = 1; i < message.arguments.GetSize(); ++i) {
        args.push_back(web::V8FromList(message.arguments, i));
      }
      reply.name = "callResult";
      // A null result covers both a missing function and a call that threw. HasException tells the
      // two apart for the reply text.
      RefPtr<V8Value> result =
          function && function->IsFunction() ? function->ExecuteFunctionWithContext(context, global, args) : nullptr;
      reply.arguments.SetBool(0, result != nullptr);
      reply.arguments.SetString(1, result ? result->GetStringValue()
                                          : (function && function->HasException() ? function->GetExceptionText()
                                                                                  : "not a function"));
    } else if (message.name == "eval" && context) {
      RefPtr<V8Value> result;
      std::string error;
      bool ok = context->Eval(message.arguments.GetString(0), result, error);
      reply.name = "evalResult";
      reply.arguments.SetBool(0, ok);
      // On failure the text is the error Eval reported.
      reply.arguments.SetString(1, ok ? result->GetStringValue() : error);
    } else if (message.name == "roundTrip" && context) {
      // list -> script array -> list, and the array as the page sees it
      web::V8ContextScope scope(context);
      // The array is made from the whole incoming list and then stringified by the page's own
      // JSON.stringify.
      RefPtr<V8Value> array = web::V8ArrayFromList(message.arguments);
      RefPtr<V8Value> json = context->GetGlobal()->GetValue("JSON");
      RefPtr<V8Value> stringify = json ? json->GetValue("stringify") : nullptr;
      RefPtr<V8Value> text = stringify ? stringify->ExecuteFunctionWithContext(context, json, {array}) : nullptr;
      reply.name = "roundTripResult";
      // The array read back goes to index 0 of the reply and the JSON text to index 1.
      web::SetListFromV8(reply.arguments, 0, array);
      reply.arguments.SetString(1, text ? text->GetStringValue() : "stringify failed");
    } else if (message.name == "contexts") {
      // Needs no context: every bool below is guarded, so a missing context reads as false.
      reply.name = "contextsResult";
      reply.arguments.SetInt(0, created_);
      reply.arguments.SetInt(1, released_);
      reply.arguments.SetBool(2, previousMain_ && previousMain_->IsValid());
      reply.arguments.SetBool(3, context && context->IsSame(mainContext_));
      reply.arguments.SetBool(4, previousMain_ && context && context->IsSame(previousMain_));
      RefPtr<V8Value> result;
      std::string error;
      // Runs script in the previous main context; after its release the contexts test expects this
      // to fail.
      reply.arguments.SetBool(5, previousMain_ && previousMain_->Eval("1", result, error));
      reply.arguments.SetBool(6, registeredTwice_);
    } else if (message.name == "identity" && context) {
      web::V8ContextScope scope(context);
      RefPtr<V8Value> global = context->GetGlobal();
      RefPtr<V8Value> o1 = global->GetValue("o1");
      reply.name = "identityResult";
      // Identity is compared with IsSame, and o1 is read a second time through a fresh global
      // lookup.
      reply.arguments.SetBool(0, o1->IsSame(context->GetGlobal()->GetValue("o1")));
      reply.arguments.SetBool(1, o1->IsSame(global->GetValue("o2")));
      reply.arguments.SetBool(2, global->IsSame(context->GetGlobal()));
      // Numbers and strings compare by value: int 3 and double 3.0 are expected to match, as are a
      // native "x" and the page's sx.
      reply.arguments.SetBool(3, V8Value::CreateInt(3)->IsSame(V8Value::CreateDouble(3.0)));
      reply.arguments.SetBool(4, V8Value::CreateString("x")->IsSame(global->GetValue("sx")));
    } else {
      return false;
    }
    return web::SendProcessMessage(pageId, reply);
  }

  // The bound object that is the call's `this`, or null.
  const Bound* FindBound(const RefPtr<V8Value>& object) {
    // Only objects bound in the context now running can match, compared with IsSame. The returned
    // pointer points into bindings_ and stays usable only while that context's entry is left
    // alone.
    RefPtr<web::V8Context> context = web::V8Context::GetCurrentContext();
    auto it = context ? bindings_.find(context.get()) : bindings_.end();
    if (it == bindings_.end()) return nullptr;
    for (const Bound& bound : it->second.objects) {
      if (bound.object->IsSame(object)) return &bound;
    }
    return nullptr;
  }

  // Splits at the first dot and recurses on the rest: for a.b.c it gets or makes a on the parent,
  // then b, then c, and returns c. An existing property is reused, so document keeps its content.
  // An empty segment, a non-object parent or a failed set gives null.
  RefPtr<V8Value> GetOrCreatePath(const RefPtr<V8Value>& parent, const std::string& path) {
    auto dot = path.find('.');
    std::string head = path.substr(0, dot);
    if (head.empty() || !parent || !parent->IsObject()) return nullptr;
    RefPtr<V8Value> child;
    if (parent->HasValue(head)) {
      child = parent->GetValue(head);
    } else {
      child = V8Value::CreateObject();
      if (!child || !parent->SetValue(head, child)) return nullptr;
    }
    return dot == std::string::npos ? child : GetOrCreatePath(child, path.substr(dot + 1));
  }

 private:
  // Starts true, so the contexts query reports false only when the second registration returned
  // false.
  bool registeredTwice_ = true;
  // Counts every created and released context, across all frames.
  int created_ = 0;
  int released_ = 0;
  // mainContext_ is the newest main-frame context, and previousMain_ is the one it replaced.
  RefPtr<web::V8Context> mainContext_;
  RefPtr<web::V8Context> previousMain_;
  // Holds the bindings of each live context; an entry is erased when its context is released.
  std::map<web::V8Context*, ContextBindings> bindings_;
};

// Each kind throws a different C++ type; any other kind, including int, throws an int.
void ThrowKind(const std::string& kind) {
  if (kind == "std") throw std::runtime_error("标准异常");
  if (kind == "string") throw std::string("窄字符串");
  if (kind == "wstring") throw std::wstring(L"宽字符串");
  if (kind == "cstr") throw "窄指针";
  if (kind == "wcstr") throw L"宽指针";
  throw 42;
}

// The texts a script component gives each kind of thrown value.
std::string ThrownText(const std::string& kind) {
  // Catch order matters: std::exception comes first, so a runtime_error gets the 'std::exception -
  // ' prefix. Wide strings are converted with WideToUtf8, and anything else, such as the int, gets
  // the catch-all text.
  try {
    ThrowKind(kind);
  } catch (const std::exception& e) {
    return std::string("std::exception - ") + e.what();
  } catch (const std::string& s) {
    return s;
  } catch (const std::wstring& s) {
    return WideToUtf8(s);
  } catch (const char* s) {
    return s;
  } catch (const wchar_t* s) {
    return WideToUtf8(s);
  } catch (...) {
    return "unknow exception";
  }
  // Never reached, since ThrowKind always throws.
  return std::string();
}

bool Functions::Execute(const std::string& name, RefPtr<V8Value> object, const V8ValueList& arguments,
                        RefPtr<V8Value>& retval, std::string& exception) {
  // A call whose `this` is not a bound object of the current context returns false, which the page
  // sees as undefined.
  const TestExtension::Bound* bound = owner_->FindBound(object);
  if (!bound) return false;
  // Missing arguments read as undefined, so echo() returns undefined.
  auto arg = [&](std::size_t i) { return i < arguments.size() ? arguments[i] : V8Value::CreateUndefined(); };
  if (name == "noop") {
    retval = V8Value::CreateInt(arg(0)->GetIntValue() + 1);
  } else if (name == "hello") {
    retval = V8Value::CreateString(bound->name + " hello");
  } else if (name == "add") {
    // Two ints keep int arithmetic, so add(2, 3) gives int 5. Anything else goes through doubles,
    // so add(2.5, 1) gives 3.5.
    if (arg(0)->IsInt() && arg(1)->IsInt()) {
      retval = V8Value::CreateInt(arg(0)->GetIntValue() + arg(1)->GetIntValue());
    } else {
      retval = V8Value::CreateDouble(arg(0)->GetDoubleValue() + arg(1)->GetDoubleValue());
    }
  } else if (name == "echo") {
    retval = arg(0);
  } else if (name == "whoami") {
    retval = V8Value::CreateString(bound->name);
  } else if (name == "throwKind") {
    std::string kind = arg(0)->GetStringValue();
    // Lets a C++ exception leave the handler; the tests expect its text to reach the page as an
    // Error.
    if (kind == "escape") throw std::logic_error("逃出的异常");
    if (kind == "direct") {
      // Sets the text without throwing anything.
      exception = "直接设置的文本";
    } else {
      exception = ThrownText(kind);
    }
  } else if (name == "copyData") {
    // What a script component does to reach the main program: the web
    // process shares the runtime folder and its pid is real.
    HWND target = win::FindWindow(arg(0)->GetStringValue().c_str(), nullptr);
    // When no window has that class, the page gets an exception: the handler sets exception and
    // returns true.
    if (!target) {
      exception = "no window of class " + arg(0)->GetStringValue();
      return true;
    }
    std::string text = arg(1)->GetStringValue();
    COPYDATASTRUCT data;
    // dwData carries this web process's pid, which the receiver checks.
    data.dwData = static_cast<ULONG_PTR>(getpid());
    data.cbData = static_cast<DWORD>(text.size());
    data.lpData = text.data();
    // The receiver's answer comes back to the script as an int.
    retval = V8Value::CreateInt(static_cast<std::int32_t>(
        win::SendMessage(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data))));
  } else if (name == "makeWindow") {
    // A window of the web process, answered on the render thread.
    HWND window = win::CreateMessageWindow({arg(0)->GetStringValue(), "render"}, [](HWND, UINT msg, WPARAM,
                                                                                      LPARAM lParam) -> LRESULT {
      if (msg != WM_COPYDATA) return 0;
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      // The answer shows which thread ran the callback: cbData * 2 on the render thread, -1
      // anywhere else. 12 bytes come back as 24.
      return web::CurrentlyOn(web::ThreadId::kRenderer) ? static_cast<LRESULT>(data->cbData) * 2 : -1;
    });
    retval = V8Value::CreateBool(window != nullptr);
  } else if (name == "initData") {
    // Only commandText and programFolder are exposed, in that order.
    retval = V8Value::CreateArray(2);
    retval->SetValue(0, V8Value::CreateString(web::GetRenderInitData().commandText));
    retval->SetValue(1, V8Value::CreateString(web::GetRenderInitData().programFolder));
  } else if (name == "makeThings") {
    retval = V8Value::CreateObject();
    // Arrays grow as indexes are set: list starts empty and ends with three entries, the last
    // being the one-entry inner array.
    RefPtr<V8Value> list = V8Value::CreateArray(0);
    list->SetValue(0, V8Value::CreateInt(1));
    list->SetValue(1, V8Value::CreateString("a"));
    RefPtr<V8Value> inner = V8Value::CreateArray(1);
    inner->SetValue(0, V8Value::CreateBool(true));
    list->SetValue(2, inner);
    retval->SetValue("num", V8Value::CreateDouble(1.5));
    retval->SetValue("int", V8Value::CreateInt(-7));
    retval->SetValue("str", V8Value::CreateString("中文"));
    retval->SetValue("arr", list);
    retval->SetValue("nul", V8Value::CreateNull());
    // fixed keeps its value when assigned, and hidden is not enumerable, so hidden is missing from
    // Object.keys and JSON but still reads as 1.
    retval->SetValue("fixed", V8Value::CreateString("固定"), web::V8_PROPERTY_ATTRIBUTE_READONLY);
    retval->SetValue("hidden", V8Value::CreateInt(1), web::V8_PROPERTY_ATTRIBUTE_DONTENUM);
  } else if (name == "send") {
    web::ProcessMessage message;
    message.name = arg(0)->GetStringValue();
    // Sized up front to the argument count less the name, and each argument i goes to index i - 1.
    // Eight script arguments give seven entries.
    message.arguments.SetSize(arguments.size() > 0 ? arguments.size() - 1 : 0);
    for (std::size_t i = 1; i < arguments.size(); ++i) web::SetListFromV8(message.arguments, i - 1, arguments[i]);
    RefPtr<web::V8Context> context = web::V8Context::GetCurrentContext();
    // Sent to the page of the context the call runs in; the result is false without a current
    // context.
    retval = V8Value::CreateBool(context && web::SendProcessMessage(context->GetPageId(), message));
  } else if (name == "fireLater") {
    // From a worker: the event reaches the page through a task on the
    // render thread, where its values are made.
    std::int32_t n = arg(0)->GetIntValue();
    std::weak_ptr<web::V8Context> weakContext = web::V8Context::GetCurrentContext();
    std::string objectName = bound->name;
    TestExtension* owner = owner_;
    std::thread([n, weakContext, objectName, owner] {
      // Checked on the worker itself. Together with the check inside the task, it makes the third
      // handler argument true only for a real hop from a worker to the render thread.
      bool offRenderThread = !web::CurrentlyOn(web::ThreadId::kRenderer);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      // The task runs on the render thread, where script values are made, and holds its own copies
      // of n, the weak context, the name and owner.
      web::PostTask(web::ThreadId::kRenderer, [=] {
        RefPtr<web::V8Context> context = weakContext.lock();
        // If the context has been released or is no longer valid by now, nothing runs.
        if (!context || !context->IsValid()) return;
        web::V8ContextScope scope(context);
        // The object is found again by its path in this context, so a handler set after fireLater
        // was called is still found.
        RefPtr<V8Value> object = owner->GetOrCreatePath(context->GetGlobal(), objectName);
        RefPtr<V8Value> handler = object ? object->GetValue("onfire") : nullptr;
        if (!handler || !handler->IsFunction()) return;
        V8ValueList args = {V8Value::CreateInt(n), V8Value::CreateString("线程"),
                            V8Value::CreateBool(offRenderThread && web::CurrentlyOn(web::ThreadId::kRenderer))};
        // A failed call, such as a throwing handler, sends its exception text to the page as
        // fireError.
        if (!handler->ExecuteFunctionWithContext(context, object, args)) {
          web::ProcessMessage error{"fireError", {}};
          error.arguments.SetString(0, handler->GetExceptionText());
          web::SendProcessMessage(context->GetPageId(), error);
        }
      });
    }).detach();
    // Returns at once; the handler runs later.
    retval = V8Value::CreateBool(true);
  } else {
    // Unknown names give false, which the page sees as undefined.
    return false;
  }
  return true;
}

}  // namespace

BRELO_WEB_EXTENSION(web::MakeRenderProcessHandler<TestExtension>)
