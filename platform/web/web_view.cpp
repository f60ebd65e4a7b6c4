// web::WebView on WebKitGTK 4.1; see web_view.h.
#include "platform/web/web_view.h"

#include <cstdio>
#include <cstdlib>

#include "platform/http/service_address.h"
#include "platform/toolkit/window_host.h"
#include "platform/web/engine_module.h"
#include "platform/web/view_plumbing.h"

namespace web {

namespace {

using internal::HostOf;
using internal::Text;

// Where a malformed BRELO_SERVICE_ADDRESS sends the context: port 0 takes
// no connection.
constexpr char kRefusingProxy[] = "http://127.0.0.1:0";

}  // namespace

// The entry found by http::ConnectToEntryFor is only checked for presence; the proxy is the
// address itself over http.
std::optional<std::string> ServiceAddressProxy(const std::string& address) {
  std::optional<std::string> entry = http::ConnectToEntryFor(address);
  if (!entry) return std::nullopt;
  return "http://" + address;
}

bool ApplyServiceAddress(WebKitWebContext* context, std::string* error) {
  // A null context means WebKit's default one, the same one the WebView constructor falls back on.
  if (!context) context = webkit_web_context_get_default();
  static const char kAppliedKey[] = "brelo-service-address";
  // The flag makes this run once per context; later calls return true even if the first one found
  // a malformed address.
  if (g_object_get_data(G_OBJECT(context), kAppliedKey)) return true;
  g_object_set_data(G_OBJECT(context), kAppliedKey, GINT_TO_POINTER(1));
  const char* value = std::getenv(http::kServiceAddressVariable);
  // An unset or empty variable leaves the context's proxy settings untouched.
  if (!value || !*value) return true;
  std::optional<std::string> proxy = ServiceAddressProxy(value);
  bool wellFormed = proxy.has_value();
  if (!wellFormed) {
    std::string reason = std::string(http::kServiceAddressVariable) + " is not host:port: \"" + value + "\"";
    std::fprintf(stderr, "web view: %s; no page will load\n", reason.c_str());
    if (error) *error = reason;
  }
  // The service address is a loopback one in tests and demos; other local
  // servers (a test's own) stay reachable directly.
  const gchar* const direct[] = {"localhost", "127.0.0.0/8", "::1", nullptr};
  // A malformed address still installs a proxy, the refusing one with no direct exceptions, so
  // loads fail instead of going out directly.
  WebKitNetworkProxySettings* settings =
      webkit_network_proxy_settings_new(wellFormed ? proxy->c_str() : kRefusingProxy, wellFormed ? direct : nullptr);
  webkit_website_data_manager_set_network_proxy_settings(webkit_web_context_get_website_data_manager(context),
                                                         WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
  webkit_network_proxy_settings_free(settings);
  return wellFormed;
}

WebView::WebView(WebKitWebContext* context) {
  // Runs before the view is made, so the proxy is in place before its first request.
  ApplyServiceAddress(context);
  GtkWidget* widget = context ? webkit_web_view_new_with_context(context) : webkit_web_view_new();
  // Sinks the floating widget so this object holds one reference, dropped in the destructor after
  // gtk_widget_destroy.
  view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(widget));
  cancellable_ = g_cancellable_new();
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(OnTitle), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
}

WebView::~WebView() {
  // A queued notice must not reach ShowNotice after this object is gone; cancelling ends running
  // scripts without calling their done.
  if (noticeSource_) g_source_remove(noticeSource_);
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  g_signal_handlers_disconnect_by_data(view_, this);
  Detach();
  gtk_widget_destroy(GTK_WIDGET(view_));
  g_object_unref(view_);
}

void WebView::SetListener(Listener listener) { listener_ = std::move(listener); }

void WebView::Load(const std::string& url) {
  if (url.empty()) return;
  if (noticeSource_) g_source_remove(noticeSource_);
  noticeSource_ = 0;
  // A notice on its way would be taken for this load's page.
  if (showingNotice_) webkit_web_view_stop_loading(view_);
  // ownLoadPending_ lets OnDecidePolicy pass this load without asking beforeNavigate.
  // awaitingStart_ makes events of the replaced load, still arriving, be ignored until this load
  // starts.
  ownLoadPending_ = true;
  showingNotice_ = false;
  awaitingStart_ = true;
  webkit_web_view_load_uri(view_, url.c_str());
}

void WebView::Stop() { webkit_web_view_stop_loading(view_); }

bool WebView::AttachTo(HWND window) {
  // Attaching to the current window again does nothing. Otherwise the view leaves its old host
  // first, and stays detached if the new window has no host or the host refuses the view.
  if (window == window_ && window_) return true;
  Detach();
  IWindowHost* host = HostOf(window);
  if (!host || !host->AddNativeChild(view_)) return false;
  window_ = window;
  return true;
}

void WebView::Detach() {
  // HostOf(null) is null, so detaching an unattached view only clears window_.
  if (IWindowHost* host = HostOf(window_)) host->RemoveNativeChild(view_);
  window_ = nullptr;
}

void WebView::Place(const RECT& rc, bool visible) {
  if (IWindowHost* host = HostOf(window_)) host->PlaceNativeChild(view_, rc, visible);
}

void WebView::Focus() {
  if (IWindowHost* host = HostOf(window_)) host->FocusNativeChild(view_);
}

bool WebView::HasFocus() const {
  IWindowHost* host = HostOf(window_);
  return host && host->FocusedNativeChild() == static_cast<void*>(view_);
}

std::string WebView::Url() const { return Text(webkit_web_view_get_uri(view_)); }

std::string WebView::Title() const { return Text(webkit_web_view_get_title(view_)); }

bool WebView::IsLoading() const { return webkit_web_view_is_loading(view_); }

void WebView::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<WebView*>(data);
  std::string url = Text(webkit_web_view_get_uri(view));
  // A start clears failed_, so this load's FINISHED is reported unless load-failed fires for it.
  if (event == WEBKIT_LOAD_STARTED) {
    self->failed_ = false;
    self->awaitingStart_ = false;
    return;
  }
  // Until STARTED of the load begun by Load, events belong to the load it replaced.
  if (self->awaitingStart_) return;
  // The notice's own load stays hidden from the listener; its FINISHED ends the notice state.
  if (self->showingNotice_) {
    if (event == WEBKIT_LOAD_FINISHED) self->showingNotice_ = false;
    return;
  }
  if (event == WEBKIT_LOAD_COMMITTED) {
    if (self->listener_.committed) self->listener_.committed(url, internal::MainResourceStatus(view));
  } else if (event == WEBKIT_LOAD_FINISHED && !self->failed_) {
    if (self->listener_.finished) self->listener_.finished(url);
  }
}

gboolean WebView::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  auto* self = static_cast<WebView*>(data);
  // Returning TRUE suppresses WebKit's own error page on every path.
  if (self->awaitingStart_) return TRUE;
  self->failed_ = true;
  // A failing notice load only ends the notice state, so no new notice is queued for it.
  if (self->showingNotice_) {
    self->showingNotice_ = false;
    return TRUE;
  }
  // A load stopped by a newer one, by Stop or by a refusal is no failure;
  // neither is a page WebKit hands to a download.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    return TRUE;
  std::string failedUrl = Text(uri);
  std::string reason = error ? error->message : "load failed";
  // Our own notice instead of WebKit's English page; the listener may load
  // something else at once, which then replaces it.
  gchar* escapedUrl = g_markup_escape_text(failedUrl.c_str(), -1);
  gchar* escapedReason = g_markup_escape_text(reason.c_str(), -1);
  std::string notice = std::string("<html><head><meta charset='utf-8'></head>"
                                   "<body style='font-family:sans-serif;color:#374151;margin:32px'>"
                                   "<h3 style='font-weight:normal'>") +
                       kPageNotOpenedText + "</h3><p style='color:#6b7280'>" + escapedUrl + "<br>" + escapedReason +
                       "</p></body></html>";
  g_free(escapedUrl);
  g_free(escapedReason);
  self->notice_ = std::move(notice);
  self->noticeUrl_ = failedUrl;
  // Shown from an idle callback rather than inside the failing load; a second failure before it
  // runs only replaces the text and address.
  if (!self->noticeSource_) self->noticeSource_ = g_idle_add(ShowNotice, self);
  // The listener hears of the failure before the notice appears; a Load it makes now removes the
  // queued notice.
  if (self->listener_.failed) self->listener_.failed(failedUrl, reason);
  return TRUE;
}

gboolean WebView::ShowNotice(gpointer data) {
  auto* self = static_cast<WebView*>(data);
  self->noticeSource_ = 0;
  // showingNotice_ hides the notice's load events, and ownLoadPending_ lets its navigation pass
  // OnDecidePolicy without beforeNavigate.
  self->showingNotice_ = true;
  self->ownLoadPending_ = true;
  webkit_web_view_load_alternate_html(self->view_, self->notice_.c_str(), self->noticeUrl_.c_str(), nullptr);
  return G_SOURCE_REMOVE;
}

void WebView::OnTitle(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebView*>(data);
  if (self->listener_.titleChanged) self->listener_.titleChanged(self->Title());
}

gboolean WebView::OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
  auto* self = static_cast<WebView*>(data);
  // Only navigation and new-window decisions are filtered; returning FALSE leaves the other
  // decisions to WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  if (webkit_navigation_action_is_redirect(action)) return FALSE;  // the navigation was asked about already
  std::string url = Text(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  // The first navigation decision after Load, ShowNotice or a new-window load belongs to this
  // object and skips beforeNavigate; the flag is used up by it.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && self->ownLoadPending_) {
    self->ownLoadPending_ = false;
    return FALSE;
  }
  bool allowed = !self->listener_.beforeNavigate || self->listener_.beforeNavigate(url);
  // WebKit never opens the new window. When allowed, the address loads here instead, marked as
  // this object's own so beforeNavigate is not asked a second time.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // No windows of WebKit's own: the page opens in this view.
    webkit_policy_decision_ignore(decision);
    if (allowed) {
      self->ownLoadPending_ = true;
      webkit_web_view_load_uri(view, url.c_str());
    }
    return TRUE;
  }
  // Returning TRUE after ignore tells WebKit the decision is made; FALSE below lets the default
  // handler accept it.
  if (!allowed) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

void WebView::RunScript(const std::string& script, std::function<void(bool ok, const std::string& text)> done) {
  // Uses the view's cancellable, so scripts still running when the view is destroyed end without
  // their done being called.
  internal::EvaluateScript(view_, cancellable_, script, std::move(done));
}

}  // namespace web
