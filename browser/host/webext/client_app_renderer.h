// The web-process side of the host's application: in every page the script
// object `app` (the extension "v8/app") for messages between the page and
// the host, and in every new script context the script components of the
// program folder's "config/jsobject.xml" (through the component loader),
// released again with the context. A word of the command text the host
// sends after the start (client_app_message.h) joins the process's command
// text. Render thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/web/render/process_message.h"
#include "platform/web/render/render_process.h"
#include "platform/web/render/v8_value.h"

namespace tasklane {

inline constexpr char kAppExtensionName[] = "v8/app";
// The text every refused call of `app` throws.
inline constexpr char kInvalidArguments[] = "Invalid method arguments";
// Test variable: a file of script run in each loaded page's main frame once
// its document has loaded (end-to-end tests and the demo drive task pages
// with it). Read once at the extension's start; unset means nothing runs.
inline constexpr char kTaskScriptVariable[] = "BRELO_TASKLANE_SCRIPT";

// The code of the extension, as the page manager's pages expect it.
extern const char kAppExtensionCode[];

// The most array elements, all levels together, app.sendMessage converts
// from its argument (twice at most: element by element, then as a whole).
inline constexpr std::size_t kMaxScriptListElements = 100000;

class ClientAppRenderer : public web::RenderProcessHandler {
 public:
  void OnExtensionInitialized() override;
  void OnContextCreated(const web::FrameInfo& frame, web::RefPtr<web::V8Context> context) override;
  void OnContextReleased(const web::FrameInfo& frame, web::RefPtr<web::V8Context> context) override;
  // Runs the page's callback for the message's name; its bool result says
  // whether the message was handled (anything else, or a throw: not handled).
  // A word for the command text, sent to every web process, is added here;
  // one of another shape is refused (false).
  bool OnProcessMessageReceived(std::uint64_t pageId, const web::ProcessMessage& message) override;

  std::size_t CallbackCount() const { return callbacks_.size(); }

 private:
  friend class ClientAppExtensionHandler;
  struct Callback {
    web::RefPtr<web::V8Context> context;
    web::RefPtr<web::V8Value> function;
  };
  using CallbackKey = std::pair<std::string, std::uint64_t>;  // message name, page id

  // The `app` functions; false and `exception` set when refused.
  bool SendMessage(const web::V8ValueList& arguments, std::string& exception);
  bool SetMessageCallback(const web::V8ValueList& arguments, std::string& exception);
  bool RemoveMessageCallback(const web::V8ValueList& arguments, web::RefPtr<web::V8Value>& retval,
                             std::string& exception);
  void RunTaskScript(const web::RefPtr<web::V8Context>& context);
  bool AppendArgument(const web::ListValue& arguments);

  std::map<CallbackKey, Callback> callbacks_;
  std::string taskScript_;
};

}  // namespace tasklane
