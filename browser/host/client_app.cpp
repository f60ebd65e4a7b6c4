#include "browser/host/client_app.h"

#include <algorithm>
#include <vector>

#include "browser/components/public/helper.h"
#include "platform/win/command_line.h"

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
  return context;
}

ClientApp::ClientApp(const Options& options)
    : browserFolder_(options.browserFolder.empty() ? DefaultBrowserFolder() : options.browserFolder),
      context_(ContextOptions(options, browserFolder_)) {
  web::WebContext::SetProcessDefault(&context_);
}

ClientApp::~ClientApp() {
  if (web::WebContext::ProcessDefault() == &context_) web::WebContext::SetProcessDefault(nullptr);
}

bool ClientApp::AppendArgument(const std::string& argument) {
  if (argument.empty() || argument.find_first_of(" \t\r\n") != std::string::npos) return false;
  std::string text = context_.CommandText();
  std::vector<std::string> words = win::SplitArgumentText(text);
  if (std::find(words.begin(), words.end(), argument) != words.end()) return false;
  if (!text.empty() && text.back() != ' ') text += ' ';
  context_.SetCommandText(text + argument);
  return true;
}

}  // namespace tasklane
