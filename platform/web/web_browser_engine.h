// web::WebBrowserEngine: a WebView as the engine of the toolkit's browser
// slot (CWebBrowserUI). The view becomes a native child of the window the
// control is in, follows the control's rectangle and visibility, and tells
// the control's CWebBrowserEventHandler what happens:
//
//   the document of a load arrives        NavigateComplete2(url)
//   ... with an HTTP status of 400 or more NavigateError(url, status)
//   the load finished                     DocumentComplete(url)
//   the load failed (no host, no file)    NavigateError(url, kNavigateErrorNotFound)
//   the page's title changed              TitleChange(title)
//   the page starts a navigation          BeforeNavigate2(url); false cancels
//
// Give a page's slot an engine in one line:
//   web::AttachWebBrowser(static_cast<CWebBrowserUI*>(pm.FindControl("web")));
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "platform/toolkit/web_browser.h"
#include "platform/web/web_view.h"

namespace web {

// The status NavigateError gets for a load that reached no document
// (INET_E_RESOURCE_NOT_FOUND).
inline constexpr int kNavigateErrorNotFound = static_cast<int>(0x800C0005u);

class WebBrowserEngine : public IWebBrowserEngine {
 public:
  // The control owns the engine (CWebBrowserUI::SetEngine); null context:
  // WebKit's default one.
  explicit WebBrowserEngine(CWebBrowserUI& control, WebKitWebContext* context = nullptr);

  void Navigate(const std::string& url) override;
  void Place(const RECT& rc, bool visible) override;

  WebView& View() { return view_; }

 private:
  CWebBrowserEventHandler* Handler() const { return control_.GetWebBrowserEventHandler(); }

  CWebBrowserUI& control_;
  WebView view_;
};

// Makes a WebBrowserEngine and hands it to the control, which owns it;
// null when control is null.
WebBrowserEngine* AttachWebBrowser(CWebBrowserUI* control, WebKitWebContext* context = nullptr);

}  // namespace web
