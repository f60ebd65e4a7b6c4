// web::BrowserView: one browser in a toolkit window, driven by its owner and
// reporting to a web::BrowserClient (browser_client.h). A WebKitWebView that
// is a native child of the parent window's host, as web::WebView is, but
// without WebView's own policies: failures, pop-ups, keys, dialogs and
// downloads are the client's to decide.
//
// UI thread only. The view lives while someone holds its shared pointer;
// CloseBrowser ends the browser (OnBeforeClose) and leaves a dead object
// whose calls do nothing, so a client holding it needs no care.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/toolkit/ui_defs.h"
#include "platform/web/browser_client.h"
#include "platform/web/browser_settings.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _GCancellable GCancellable;

namespace web {

class WebContext;

class BrowserView : public std::enable_shared_from_this<BrowserView> {
 public:
  // Null when the parent's host holds no native widgets. context null:
  // WebKit's default context (no extension: no console, focus or language
  // events). url may be empty (about:blank). OnAfterCreated comes from the
  // main loop after this returns, before the load's events.
  static std::shared_ptr<BrowserView> Create(HWND parent, const RECT& rc, const BrowserSettings& settings,
                                             BrowserClient* client, const std::string& url,
                                             WebContext* context = nullptr);
  ~BrowserView();
  BrowserView(const BrowserView&) = delete;
  BrowserView& operator=(const BrowserView&) = delete;

  // Unique in the process, from 1.
  int GetIdentifier() const { return id_; }
  bool IsPopup() const { return false; }
  bool IsClosed() const { return view_ == nullptr; }

  void LoadURL(const std::string& url);
  // Shows html as the document of url (history and reload keep url).
  void LoadString(const std::string& html, const std::string& url);
  void Reload();
  void StopLoad();
  void GoBack();
  void GoForward();
  bool CanGoBack() const;
  bool CanGoForward() const;
  std::string GetURL() const;

  // rc in the parent's client coordinates.
  void Place(const RECT& rc);
  void SetFocus();
  // Repaints the whole view.
  void Invalidate();
  HWND GetParent() const { return parent_; }

  // force false asks the client (DoClose) first: true from it leaves the
  // view as it is. Otherwise the view goes: OnBeforeClose, then nothing.
  void CloseBrowser(bool force);
  // The parent is closing: nothing but OnBeforeClose reaches the client
  // from now on.
  void ParentWindowWillClose();

  // Adds CSS for every frame of every page, as the user's own style sheet
  // (as BrowserSettings::user_style_sheet, which it joins). The page shown
  // is styled again at once.
  void AddUserStyleSheet(const std::string& css);

  // Opens WebKit's inspector for the page; the inspected address.
  std::string ShowDevTools();

  // Runs a script in the page; done gets the value as text, or the thrown
  // error's text with ok false. Not called once the view is gone.
  void RunScript(const std::string& script, std::function<void(bool ok, const std::string& text)> done);

  // Requests for addresses of `scheme` in views of the context go to
  // GetResourceHandler of the view's client. Once per context and scheme
  // (WebKit's rule); null is the default context. http and https cannot be.
  static bool RegisterScheme(WebKitWebContext* context, const std::string& scheme);

  WebKitWebView* Native() const { return view_; }
  BrowserClient* Client() const { return client_; }

 private:
  BrowserView() = default;
  struct Signals;
  class Download;

  bool Live() const { return view_ && !parentClosing_; }
  void ReportLoadingState();
  void Destroyed();
  void StartDownload(void* download);

  int id_ = 0;
  WebKitWebView* view_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  GCancellable* cancellable_ = nullptr;
  HWND parent_ = nullptr;
  BrowserClient* client_ = nullptr;
  BrowserSettings settings_;
  bool failed_ = false;  // the current load failed: its end is no load end
  bool editableFocused_ = false;
  bool parentClosing_ = false;
  bool closed_ = false;  // OnBeforeClose went out
  void* dragContext_ = nullptr;  // the drag the client was asked about
  bool dragRefused_ = false;
  unsigned afterCreatedSource_ = 0;
};

}  // namespace web
