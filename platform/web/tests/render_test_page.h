// A page of the render tests: a bare WebKitWebView in an offscreen window,
// made with a web::WebContext whose extension folder holds the test
// extension only, with the messages its pages send collected.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/web_context.h"

namespace webtest {

class RenderPage {
 public:
  struct Received {
    bool fromView = false;  // false: sent to the web context
    web::ProcessMessage message;
  };

  // Empty when GTK has no display.
  static std::string OpenDisplay();

  // The extension folder is the render tests' own unless given.
  RenderPage(const std::string& commandText, const std::string& programFolder,
             const std::string& extensionFolder = std::string());
  // A page of a context the caller made and keeps alive longer than the
  // page; its message handler is replaced by the page's.
  explicit RenderPage(web::WebContext& context);
  ~RenderPage();

  // Loads HTML (base file:///) and waits for the load to finish.
  bool LoadHtml(const std::string& html);
  // Runs script in the page; the result as String() writes it, or
  // "exception: " and the message.
  std::string Eval(const std::string& script);
  // Waits for a message of that name that was not taken yet, and takes it.
  bool WaitForMessage(const std::string& name, Received& out, int timeoutMs = 10000);
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs);
  // Destroys the view and its window; the context stays and still hears
  // from the web process.
  void CloseView();

  web::WebContext& Context() { return *context_; }
  WebKitWebView* View() const { return view_; }

 private:
  void Open();

  std::unique_ptr<web::WebContext> ownContext_;
  web::WebContext* context_ = nullptr;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::vector<Received> received_;
};

// The extension folder next to the test executables.
std::string TestExtensionFolder();

// The live web processes this process started (WebKit names them
// "WebKitWebProcess"), by pid, lowest first.
std::vector<int> OwnWebProcesses();

}  // namespace webtest
