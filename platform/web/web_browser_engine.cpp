// web::WebBrowserEngine; see web_browser_engine.h.
#include "platform/web/web_browser_engine.h"

#include "platform/toolkit/paint_manager.h"

namespace web {

WebBrowserEngine::WebBrowserEngine(CWebBrowserUI& control, WebKitWebContext* context)
    : control_(control), view_(context) {
  // Each callback looks the handler up on every event, so a handler set on the control later still
  // gets events; with no handler, events are dropped.
  WebView::Listener listener;
  listener.beforeNavigate = [this](const std::string& url) {
    CWebBrowserEventHandler* handler = Handler();
    // With no handler every navigation goes ahead; otherwise BeforeNavigate2 returning false
    // cancels it.
    return !handler || handler->BeforeNavigate2(url);
  };
  listener.committed = [this](const std::string& url, int httpStatus) {
    CWebBrowserEventHandler* handler = Handler();
    if (!handler) return;
    // A committed 404 page is reported as NavigateError(url, 404); a status of 0 (not HTTP, or no
    // response yet) counts as complete.
    if (httpStatus >= 400)
      handler->NavigateError(url, httpStatus);
    else
      handler->NavigateComplete2(url);
  };
  listener.finished = [this](const std::string& url) {
    if (CWebBrowserEventHandler* handler = Handler()) handler->DocumentComplete(url);
  };
  listener.failed = [this](const std::string& url, const std::string&) {
    // The failure text is dropped; the handler always gets the fixed not-found code.
    if (CWebBrowserEventHandler* handler = Handler()) handler->NavigateError(url, kNavigateErrorNotFound);
  };
  listener.titleChanged = [this](const std::string& title) {
    if (CWebBrowserEventHandler* handler = Handler()) handler->TitleChange(title);
  };
  view_.SetListener(std::move(listener));
}

void WebBrowserEngine::Navigate(const std::string& url) { view_.Load(url); }

void WebBrowserEngine::Place(const RECT& rc, bool visible) {
  // The control may have joined a window (or another one) since last time.
  CPaintManagerUI* manager = control_.GetManager();
  HWND window = manager ? manager->GetPaintWindow() : nullptr;
  // The view is re-parented only when the paint window changed. With no manager it is detached,
  // and Place below then does nothing, since it has no host.
  if (window != view_.Window()) {
    if (window)
      view_.AttachTo(window);
    else
      view_.Detach();
  }
  view_.Place(rc, visible);
}

WebBrowserEngine* AttachWebBrowser(CWebBrowserUI* control, WebKitWebContext* context) {
  if (!control) return nullptr;
  auto* engine = new WebBrowserEngine(*control, context);
  // From here on the control owns the engine; the returned pointer is not the caller's to delete.
  control->SetEngine(engine);
  return engine;
}

}  // namespace web
