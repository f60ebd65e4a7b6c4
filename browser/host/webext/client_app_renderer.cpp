#include "browser/host/webext/client_app_renderer.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "browser/components/jsloader/js_components.h"
#include "browser/components/public/helper.h"
#include "browser/components/public/logger.h"
#include "browser/host/client_app_message.h"
#include "browser/host/weblog_keeper.h"
#include "platform/web/render/v8_list.h"

namespace tasklane {

const char kAppExtensionCode[] =
    "var app;if (!app)  app = {};(function() {  app.sendMessage = function(name, arguments) {    native function "
    "sendMessage();    return sendMessage(name, arguments);  };  app.setMessageCallback = function(name, callback) { "
    "   native function setMessageCallback();    return setMessageCallback(name, callback);  };  "
    "app.removeMessageCallback = function(name) {    native function removeMessageCallback();    return "
    "removeMessageCallback(name);  };})();";

namespace {

// The page's script runs once its document has loaded, in a task of its own
// so that the page's own load handlers have run.
constexpr char kTaskScriptProperty[] = "__tasklaneTaskScript";
constexpr char kTaskScriptRunner[] =
    "(function(){var s=window.__tasklaneTaskScript;delete window.__tasklaneTaskScript;"
    "function run(){setTimeout(function(){(0,eval)(s);},0);}"
    "if(document.readyState==='complete')run();else window.addEventListener('load',run);})();";

bool IsGiven(const web::V8ValueList& arguments, std::size_t index) {
  return index < arguments.size() && arguments[index] && !arguments[index]->IsUndefined();
}

bool IsString(const web::V8ValueList& arguments, std::size_t index) {
  return index < arguments.size() && arguments[index] && arguments[index]->IsString();
}

}  // namespace

// The native side of the three `app` functions. Every call is handled; a
// refused one throws kInvalidArguments in the page.
class ClientAppExtensionHandler : public web::V8Handler {
 public:
  explicit ClientAppExtensionHandler(ClientAppRenderer* app) : app_(app) {}

  bool Execute(const std::string& name, web::RefPtr<web::V8Value>, const web::V8ValueList& arguments,
               web::RefPtr<web::V8Value>& retval, std::string& exception) override {
    if (name == "sendMessage") {
      app_->SendMessage(arguments, exception);
    } else if (name == "setMessageCallback") {
      app_->SetMessageCallback(arguments, exception);
    } else if (name == "removeMessageCallback") {
      app_->RemoveMessageCallback(arguments, retval, exception);
    } else {
      exception = kInvalidArguments;
    }
    return true;
  }

 private:
  ClientAppRenderer* app_;  // lives as long as the web process
};

void ClientAppRenderer::OnExtensionInitialized() {
  const web::RenderInitData& data = web::GetRenderInitData();
  Helper::SetProcessContext(data.commandText, data.programFolder);
  // The web process counts as a live host process for the log uploader too.
  WebLogKeeper::Instance();
  if (!web::RegisterExtension(kAppExtensionName, kAppExtensionCode,
                              std::make_shared<ClientAppExtensionHandler>(this))) {
    DORVIK_LOG_ERROR("ClientApp::OnWebKitInitialized", "register extension %s fail", kAppExtensionName);
  }
  if (const char* path = std::getenv(kTaskScriptVariable); path && *path) {
    std::ifstream in(path, std::ios::binary);
    taskScript_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) taskScript_.clear();
    if (taskScript_.empty()) {
      DORVIK_LOG_ERROR("ClientApp::OnWebKitInitialized", "task script %s unreadable or empty", path);
    }
  }
}

void ClientAppRenderer::OnContextCreated(const web::FrameInfo& frame, web::RefPtr<web::V8Context> context) {
  if (!context) return;
  jscomponents::LoadJsComponents(context);
  if (frame.isMainFrame && !taskScript_.empty()) RunTaskScript(context);
}

void ClientAppRenderer::OnContextReleased(const web::FrameInfo&, web::RefPtr<web::V8Context> context) {
  if (!context) return;
  jscomponents::DropJsComponents(context);
  for (auto it = callbacks_.begin(); it != callbacks_.end();) {
    if (it->second.context->IsSame(context)) {
      it = callbacks_.erase(it);
    } else {
      ++it;
    }
  }
}

bool ClientAppRenderer::OnProcessMessageReceived(std::uint64_t pageId, const web::ProcessMessage& message) {
  // Only the context's message to every process: a page's messages of that
  // name stay the page's own.
  if (pageId == 0 && message.name == kAppendArgumentMessage) return AppendArgument(message.arguments);
  if (callbacks_.empty()) return false;
  auto it = callbacks_.find({message.name, pageId});
  if (it == callbacks_.end()) return false;
  // A copy: the callback may remove itself.
  Callback callback = it->second;
  web::V8ContextScope scope(callback.context);
  if (!scope.Entered()) return false;
  web::RefPtr<web::V8Value> array = web::V8ArrayFromList(message.arguments);
  web::RefPtr<web::V8Value> result = callback.function->ExecuteFunctionWithContext(
      callback.context, nullptr, {web::V8Value::CreateString(message.name), array ? array : web::V8Value::CreateNull()});
  if (!result) callback.function->ClearException();
  return result && result->IsBool() && result->GetBoolValue();
}

bool ClientAppRenderer::SendMessage(const web::V8ValueList& arguments, std::string& exception) {
  web::RefPtr<web::V8Context> context = web::V8Context::GetCurrentContext();
  // The extension's code always passes the second argument; undefined means
  // the page gave none.
  if (arguments.empty() || arguments.size() > 2 || !IsString(arguments, 0) || !context) {
    exception = kInvalidArguments;
    return false;
  }
  web::ProcessMessage message;
  message.name = arguments[0]->GetStringValue();
  if (message.name.empty()) {
    exception = kInvalidArguments;
    return false;
  }
  if (IsGiven(arguments, 1)) {
    const web::RefPtr<web::V8Value>& value = arguments[1];
    // One budget for the elements and one for the whole: an array holding
    // the same large array many times is refused, not copied many times.
    std::size_t elementsLeft = kMaxScriptListElements;
    bool ok = true;
    if (value->IsArray()) {
      int length = value->GetArrayLength();
      ok = length >= 0 && static_cast<std::size_t>(length) <= elementsLeft;
      if (ok) elementsLeft -= static_cast<std::size_t>(length);
      for (int i = 0; ok && i < length; ++i) {
        const std::size_t index = static_cast<std::size_t>(i);
        ok = web::SetListFromV8Checked(message.arguments, index, value->GetValue(i), elementsLeft);
      }
    }
    // Argument 0 is the value as a whole (an array as one nested list).
    std::size_t wholeLeft = kMaxScriptListElements;
    if (!ok || !web::SetListFromV8Checked(message.arguments, 0, value, wholeLeft)) {
      exception = kInvalidArguments;
      return false;
    }
  }
  if (!web::SendProcessMessage(context->GetPageId(), message)) {
    DORVIK_LOG_ERROR("ClientAppExtensionHandler::Execute", "send message %s fail", message.name.c_str());
  }
  return true;
}

bool ClientAppRenderer::SetMessageCallback(const web::V8ValueList& arguments, std::string& exception) {
  web::RefPtr<web::V8Context> context = web::V8Context::GetCurrentContext();
  if (arguments.size() != 2 || !IsString(arguments, 0) || !arguments[1] || !arguments[1]->IsFunction() || !context) {
    exception = kInvalidArguments;
    return false;
  }
  // A second callback for the same name and page is dropped.
  callbacks_.emplace(CallbackKey{arguments[0]->GetStringValue(), context->GetPageId()},
                     Callback{context, arguments[1]});
  return true;
}

bool ClientAppRenderer::RemoveMessageCallback(const web::V8ValueList& arguments, web::RefPtr<web::V8Value>& retval,
                                              std::string& exception) {
  web::RefPtr<web::V8Context> context = web::V8Context::GetCurrentContext();
  if (arguments.size() != 1 || !IsString(arguments, 0) || !context) {
    exception = kInvalidArguments;
    return false;
  }
  bool removed = callbacks_.erase(CallbackKey{arguments[0]->GetStringValue(), context->GetPageId()}) > 0;
  retval = web::V8Value::CreateBool(removed);
  return true;
}

bool ClientAppRenderer::AppendArgument(const web::ListValue& arguments) {
  const std::string word = arguments.GetString(0);
  if (arguments.GetSize() != 1 || !IsArgumentWord(word)) {
    DORVIK_LOG_ERROR("ClientApp::OnProcessMessageReceived", "%s refused: not one word", kAppendArgumentMessage);
    return false;
  }
  // A word the text holds already (from the initialisation data) stays once.
  std::string text = Helper::GetCommandText();
  if (AppendArgumentWord(text, word)) Helper::SetProcessContext(text, web::GetRenderInitData().programFolder);
  return true;
}

void ClientAppRenderer::RunTaskScript(const web::RefPtr<web::V8Context>& context) {
  web::V8ContextScope scope(context);
  if (!scope.Entered()) return;
  web::RefPtr<web::V8Value> global = context->GetGlobal();
  web::RefPtr<web::V8Value> ignored;
  std::string exception;
  if (!global ||
      !global->SetValue(kTaskScriptProperty, web::V8Value::CreateString(taskScript_),
                        web::V8_PROPERTY_ATTRIBUTE_DONTENUM) ||
      !context->Eval(kTaskScriptRunner, ignored, exception)) {
    DORVIK_LOG_ERROR("ClientApp::OnContextCreated", "task script not started: %s", exception.c_str());
  }
}

}  // namespace tasklane
