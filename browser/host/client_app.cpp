#include "browser/host/client_app.h"

#include "browser/components/heirloom/heirloom_box.h"
#include "browser/components/navcore/navcore_rules.h"
#include "browser/components/public/helper.h"
#include "browser/components/public/logger.h"
#include "browser/host/client_app_message.h"

namespace tasklane {

std::string ClientApp::DefaultBrowserFolder() { return Helper::GetTempDirectory() + "/dorvik/browser/default"; }

web::WebContext::Options ClientApp::ContextOptions(const Options& options, const std::string& browserFolder) {
  web::WebContext::Options context;
  context.extensionFolder =
      options.extensionFolder.empty() ? options.programFolder + "/" + kExtensionFolderName : options.extensionFolder;
  context.commandText = options.commandText;
  context.programFolder = options.programFolder;
  context.acceptLanguage = kAcceptLanguage;
  context.storageFolder = browserFolder;
  // The page manager's web-logic views are made with this context.
  context.originStorageQuota = navcore::kMaxStorageQuota;
  return context;
}

ClientApp::ClientApp(const Options& options)
    : browserFolder_(options.browserFolder.empty() ? DefaultBrowserFolder() : options.browserFolder),
      context_(ContextOptions(options, browserFolder_)) {
  web::WebContext::SetProcessDefault(&context_);
  context_.SetMessageHandler([](WebKitWebView*, const web::ProcessMessage& message) { return OnWebMessage(message); });
}

ClientApp::~ClientApp() {
  if (web::WebContext::ProcessDefault() == &context_) web::WebContext::SetProcessDefault(nullptr);
}

bool ClientApp::OnWebMessage(const web::ProcessMessage& message) {
  if (heirloom::HandleBrowserMessage(message)) return true;
  // A web process may be compromised: what it sends is read, never obeyed blindly.
  if (message.name == heirloom::kMessageBoxMessage) {
    DORVIK_LOG_ERROR("ClientApp::OnWebMessage", "%s refused: not a text and a flag", heirloom::kMessageBoxMessage);
  }
  return false;
}

bool ClientApp::AppendArgument(const std::string& argument) {
  std::string text = context_.CommandText();
  if (!AppendArgumentWord(text, argument)) return false;
  // No script of a page made after this call sees the text without the
  // word. A web process started later gets it with its initialisation
  // data. One already started (or starting) gets the message: it travels
  // on the process's one connection ahead of every later message, the
  // creation and loads of those pages among them, and the extension adds
  // the word while it handles the message, before it handles the next.
  context_.SetCommandText(text);
  web::ProcessMessage message{kAppendArgumentMessage, {}};
  message.arguments.SetString(0, argument);
  context_.SendToAllExtensions(message);
  return true;
}

}  // namespace tasklane
