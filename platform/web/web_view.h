// web::WebView: a WebKitWebView shown as a native child of a toolkit window
// (the window's host places it over a rectangle of the client area). It
// loads file:// and http(s):// addresses and reports, on the UI thread,
// loads committed, finished and failed, title changes, and navigations
// the page starts (which the listener may refuse). A link or script that
// opens a new window loads in this view instead.
//
// Connections honour BRELO_SERVICE_ADDRESS: the web context gets an HTTP
// proxy at that address (ServiceAddressProxy), so URLs and Host headers
// stay as they are and the far side tells hosts apart by the Host header.
// Loopback addresses are reached directly.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/toolkit/ui_defs.h"

namespace web {

// The proxy address for a BRELO_SERVICE_ADDRESS value ("host:port" gives
// "http://host:port"); nullopt when the value is not host:port.
std::optional<std::string> ServiceAddressProxy(const std::string& address);

// Applies BRELO_SERVICE_ADDRESS to the context's network settings (once per
// context; null is the default context). A malformed value points the
// context at a proxy that refuses every connection, so nothing quietly
// reaches the real hosts, and the reason goes into *error. True when the
// variable is unset or well formed.
bool ApplyServiceAddress(WebKitWebContext* context, std::string* error = nullptr);

class WebView {
 public:
  struct Listener {
    // A navigation of the main frame that the page started (a link, a form,
    // a script, a new window); false cancels it. Loads asked through Load
    // are not asked again.
    std::function<bool(const std::string& url)> beforeNavigate;
    // The main frame's document arrived; httpStatus is 0 for addresses
    // other than http(s).
    std::function<void(const std::string& url, int httpStatus)> committed;
    std::function<void(const std::string& url)> finished;
    // The load failed before or while the document arrived (host unknown,
    // connection refused, file missing); a cancelled load is no failure.
    std::function<void(const std::string& url, const std::string& reason)> failed;
    std::function<void(const std::string& title)> titleChanged;
  };

  // Null: WebKit's default context.
  explicit WebView(WebKitWebContext* context = nullptr);
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  void SetListener(Listener listener);
  void Load(const std::string& url);
  void Stop();

  // Becomes a native child of the toolkit window (leaving the one it was
  // in); false when the window's host holds no native widgets.
  bool AttachTo(HWND window);
  void Detach();
  HWND Window() const { return window_; }
  // rc in the window's client coordinates.
  void Place(const RECT& rc, bool visible);

  // Gives the view the keys (as a click on it does).
  void Focus();
  // Whether the view has its window's keys.
  bool HasFocus() const;

  std::string Url() const;
  std::string Title() const;
  bool IsLoading() const;

  // Runs a script in the page; done gets the value as text, or the thrown
  // error's text with ok false. Not called once the view is gone.
  void RunScript(const std::string& script, std::function<void(bool ok, const std::string& text)> done);

  WebKitWebView* Native() const { return view_; }

 private:
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
  static void OnTitle(GObject*, GParamSpec*, gpointer self);
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);

  WebKitWebView* view_ = nullptr;
  GCancellable* cancellable_ = nullptr;
  HWND window_ = nullptr;
  Listener listener_;
  // Load asked for the next navigation decision: not the page's own.
  bool ownLoadPending_ = false;
  // The load failed: its end is not a finish, and the notice shown for it
  // is no load of the page's.
  bool failed_ = false;
  // Set from Load until the new load starts: what arrives in between is the
  // end of the load it replaced, whose address is already the new one.
  bool awaitingStart_ = false;
  bool showingNotice_ = false;
  // The notice waits for the main loop, so a load asked at once (by the
  // listener, or right after) goes first and the notice is dropped.
  guint noticeSource_ = 0;
  std::string notice_, noticeUrl_;
  static gboolean ShowNotice(gpointer self);
};

}  // namespace web
