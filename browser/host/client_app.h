// The browser side of the host's web engine: the one web context of the
// tasklane process, which every web view of the host and of its components
// (the page manager's Navcore views) is made with. It names the host's
// web-process extension folder, hands the extension the host's command
// text and program folder, asks for Chinese pages and keeps the website
// data, disk cache and cookies in the browser folder of the user's cache,
// so a signed-in page stays signed in across runs, each origin's storage
// held to the web-logic component's cap. Of the messages web
// processes send the context, it takes the service object's box
// (heirloom_box.h): shown, and the message loop ended when asked.
//
//   tasklane::ClientApp::Options options;
//   options.commandText = win::GetCommandText();
//   options.programFolder = Helper::GetModuleDirectory();
//   tasklane::ClientApp app(options);        // now the process default
//   app.Context().StartWebProcess();         // optional: a web process now
//   app.AppendArgument("framelong=" + std::to_string(hwnd));
//
// UI thread only. Build it before the components are loaded and keep it
// until every web view is gone.
#pragma once

#include <string>

#include "platform/web/web_context.h"

namespace tasklane {

class ClientApp {
 public:
  static constexpr char kAcceptLanguage[] = "zh-CN";
  static constexpr char kExtensionFolderName[] = "tasklaneext";

  struct Options {
    std::string commandText;    // the host's command text, without the program name
    std::string programFolder;  // the host's program folder
    // Empty: programFolder + "/tasklaneext". Tests name an extension of
    // their own here.
    std::string extensionFolder;
    // Empty: DefaultBrowserFolder().
    std::string browserFolder;
  };

  // Makes the context and sets it as web::WebContext's process default.
  explicit ClientApp(const Options& options);
  // Takes the process default back when it is still this context.
  ~ClientApp();
  ClientApp(const ClientApp&) = delete;
  ClientApp& operator=(const ClientApp&) = delete;

  // Adds one argument (a word such as "framelong=123") to the command text
  // that web processes started afterwards receive, and sends it to those
  // already running, unless the command text already holds that word.
  // False for an empty argument, one with a blank, or one already there.
  bool AppendArgument(const std::string& argument);

  web::WebContext& Context() { return context_; }
  // What web processes started now would receive.
  const std::string& CommandText() const { return context_.CommandText(); }
  const std::string& BrowserFolder() const { return browserFolder_; }

  // The context's message handler: true for a message box shown; anything
  // else, ours in another shape included, is left unhandled.
  static bool OnWebMessage(const web::ProcessMessage& message);

  // The per-user cache (Helper::GetTempDirectory: never a folder other
  // users may write into) + "/dorvik/browser/default".
  static std::string DefaultBrowserFolder();

 private:
  static web::WebContext::Options ContextOptions(const Options& options, const std::string& browserFolder);

  std::string browserFolder_;
  web::WebContext context_;
};

}  // namespace tasklane
