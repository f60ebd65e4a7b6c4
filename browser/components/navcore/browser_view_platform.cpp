/*
 * Builds the component's web views on the toolkit. GtkViewPlatform checks the parent window, gets
 * a context through CurrentWebContext, turns the component's ViewSettings into
 * web::BrowserSettings and hands a new ViewAdapter to web::BrowserView::Create. Each ViewAdapter
 * is both the PageView the component drives and the web::BrowserClient the view calls, and it
 * passes every event on to the shared ClientHandler. The context is either the process default or
 * one made once under g_contextLock and kept in g_ownContext until the testing release. An adapter
 * owns itself from a successful Start until an idle callback after the view's close.
 */
#include "browser/components/navcore/browser_view_platform.h"

#include <glib.h>

#include <filesystem>
#include <memory>
#include <mutex>

#include "browser/components/navcore/client_handler.h"
#include "browser/components/navcore/navcore_rules.h"
#include "browser/components/public/component_path.h"
#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/logger.h"
#include "platform/toolkit/window.h"
#include "platform/web/browser_view.h"
#include "platform/web/web_context.h"

namespace navcore {

namespace {

// Registered on the context by every CreateView, before the view is made.
constexpr char kTestScheme[] = "brelo-test";
constexpr char kExtensionFolder[] = "webext";

// Guards only g_ownContext; the process default is read without it.
std::mutex g_contextLock;
std::unique_ptr<web::WebContext> g_ownContext;

// Gives empty text when the path cannot be resolved or is not a directory. Both cases are logged
// as warnings, and the context is still made, with an empty extension folder.
std::string OwnExtensionFolder() {
  try {
    std::filesystem::path folder = Dorvik::ResolveComponentPath(kExtensionFolder);
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return folder.string();
    Logger::Instance().LogWarn("no web extension folder %s: pages get no console, focus or language events",
                               folder.c_str());
  } catch (const Dorvik::Exception& e) {
    Logger::Instance().LogWarn("no web extension folder: %s", e.GetMessageText().c_str());
  }
  return {};
}

// The style sheet travels as a data address (what the settings name); the
// view takes CSS text.
std::string StyleSheetText(const std::string& address) {
  constexpr std::string_view kBase64Mark = ";base64,";
  std::size_t mark = address.find(kBase64Mark);
  // Only an address that starts with "data:" and holds ";base64," yields CSS. For example
  // "data:text/css,body{}" has no mark and gives empty text, as does an empty address.
  if (address.rfind("data:", 0) != 0 || mark == std::string::npos) return {};
  std::string encoded = address.substr(mark + kBase64Mark.size());
  gsize length = 0;
  // GLib allocates the decoded buffer; it is copied into the string and then freed here.
  guchar* bytes = g_base64_decode(encoded.c_str(), &length);
  std::string css(reinterpret_cast<const char*>(bytes), length);
  g_free(bytes);
  return css;
}

// One view and its client. It keeps itself alive while the view lives: the
// view only points at its client, and the handler drops its reference when
// the view closes.
class ViewAdapter final : public PageView, public web::BrowserClient, public std::enable_shared_from_this<ViewAdapter> {
 public:
  // Adapters are made only through std::make_shared, which shared_from_this in Start and in the
  // callbacks needs.
  explicit ViewAdapter(std::shared_ptr<ClientHandler> handler) : handler_(std::move(handler)) {}

  bool Start(HWND parent, const Rect& rect, const web::BrowserSettings& settings, const std::string& url,
             web::WebContext* context) {
    RECT rc{rect.left, rect.top, rect.right, rect.bottom};
    // The view keeps a raw pointer to this adapter as its client. When Create fails, self_ stays
    // empty and the adapter ends with the caller's last reference.
    view_ = web::BrowserView::Create(parent, rc, settings, this, url, context);
    if (!view_) return false;
    // From here the adapter keeps itself alive until OnBeforeClose hands this reference to the
    // main loop.
    self_ = shared_from_this();
    return true;
  }

  // -- PageView
  int Identifier() const override { return view_ ? view_->GetIdentifier() : 0; }
  // Each of these forwards to the view and so needs Start to have succeeded; only Identifier
  // answers 0 without a view.
  void LoadUrl(const std::string& url) override { view_->LoadURL(url); }
  void LoadErrorPage(const std::string& html, const std::string& url) override { view_->LoadString(html, url); }
  void Reload() override { view_->Reload(); }
  void StopLoad() override { view_->StopLoad(); }
  void GoBack() override { view_->GoBack(); }
  void GoForward() override { view_->GoForward(); }
  std::string GetUrl() const override { return view_->GetURL(); }
  bool HasWindow() const override { return !view_->IsClosed(); }
  void Place(const Rect& rect) override { view_->Place(RECT{rect.left, rect.top, rect.right, rect.bottom}); }
  void SetFocus() override { view_->SetFocus(); }
  void Invalidate() override { view_->Invalidate(); }
  void ParentWindowWillClose() override { view_->ParentWindowWillClose(); }
  // WebKit's views have no switch for the page's cursor: a style sheet of
  // the user's keeps the default one.
  void DisableCursorChanges() override { view_->AddUserStyleSheet(kDefaultCursorCss); }
  std::string ShowDevTools() override { return view_->ShowDevTools(); }

  web::BrowserView* View() const { return view_.get(); }

  // -- web::BrowserClient
  void OnAfterCreated(web::BrowserView*) override { handler_->OnAfterCreated(shared_from_this()); }
  // The close calls pass only the raw pointer, and the handler finds its entry by Identifier.
  // OnAfterCreated passes a shared reference so the handler can hold the main view or a pop-up.
  bool DoClose(web::BrowserView*) override { return handler_->DoClose(this); }
  void OnBeforeClose(web::BrowserView*) override {
    handler_->OnBeforeClose(this);
    // Not from inside the view's own call: the last reference may be ours.
    if (self_) {
      // The reference moves to the heap and is deleted from a GLib idle callback, which runs once
      // (G_SOURCE_REMOVE) after the view's call has returned. A second OnBeforeClose finds self_
      // empty and schedules nothing.
      auto* held = new std::shared_ptr<ViewAdapter>(std::move(self_));
      g_idle_add(
          [](gpointer data) -> gboolean {
            delete static_cast<std::shared_ptr<ViewAdapter>*>(data);
            return G_SOURCE_REMOVE;
          },
          held);
    }
  }
  // The view's third argument is dropped; the handler gets only the target address.
  void OnBeforePopup(web::BrowserView*, const std::string& targetUrl, bool) override {
    handler_->OnBeforePopup(targetUrl);
  }
  void OnLoadingStateChange(web::BrowserView*, bool isLoading, bool canGoBack, bool canGoForward) override {
    handler_->OnLoadingStateChange(isLoading, canGoBack, canGoForward);
  }
  void OnProvisionalLoadStart(web::BrowserView*) override { handler_->OnLoadBegun(); }
  void OnLoadStart(web::BrowserView*, const std::string& url) override { handler_->OnLoadStart(url); }
  void OnLoadEnd(web::BrowserView*, const std::string& url, int, bool isMainFrame) override {
    handler_->OnLoadEnd(*this, url, isMainFrame);
  }
  void OnLoadError(web::BrowserView*, const web::LoadError& error) override { handler_->OnLoadError(*this, error); }
  void OnTitleChange(web::BrowserView*, const std::string& title) override { handler_->OnTitleChange(title); }
  void OnConsoleMessage(web::BrowserView*, const std::string& message, const std::string& source,
                        int line) override {
    handler_->OnConsoleMessage(message, source, line);
  }
  bool OnPreKeyEvent(web::BrowserView*, const web::KeyEvent& event) override {
    return handler_->OnPreKeyEvent(event);
  }
  bool OnBeforeContextMenu(web::BrowserView*) override { return handler_->OnBeforeContextMenu(); }
  bool OnDragEnter(web::BrowserView*, bool isLink) override { return handler_->OnDragEnter(isLink); }
  bool OnJSDialog(web::BrowserView*, const std::string& originUrl, web::JsDialogKind kind,
                  const std::string& message, const std::string& defaultPromptText,
                  std::shared_ptr<web::JsDialogCallback> callback) override {
    // The box runs a loop of its own: the view must outlive it even if the
    // page closes meanwhile.
    auto keep = shared_from_this();
    // keep holds the adapter until the handler's box has returned and the callback has been
    // answered.
    return handler_->OnJSDialog(originUrl, kind, message, defaultPromptText, callback);
  }
  bool OnRequestGeolocationPermission(web::BrowserView*, const std::string&) override {
    return handler_->OnRequestGeolocationPermission();
  }
  void OnBeforeDownload(web::BrowserView*, const web::DownloadItem& item,
                        std::shared_ptr<web::DownloadCallback> callback) override {
    handler_->OnBeforeDownload(item, callback);
  }
  void OnDownloadUpdated(web::BrowserView*, const web::DownloadItem& item,
                         std::shared_ptr<web::DownloadCallback> callback) override {
    handler_->OnDownloadUpdated(item, callback);
  }
  std::optional<web::ResourceResponse> GetResourceHandler(web::BrowserView*,
                                                          const web::ResourceRequest& request) override {
    return handler_->GetResourceHandler(request);
  }
  bool OnProcessMessageReceived(web::BrowserView*, const web::ProcessMessage& message) override {
    // Only the message's name reaches the handler.
    return handler_->OnProcessMessageReceived(message.name);
  }
  void OnRenderProcessTerminated(web::BrowserView*, web::TerminationStatus) override {
    handler_->OnRenderProcessTerminated(*this);
  }

 private:
  std::shared_ptr<ClientHandler> handler_;
  std::shared_ptr<web::BrowserView> view_;
  // Non-empty from a successful Start until OnBeforeClose; while set, the adapter cannot be
  // destroyed when the other references to it go.
  std::shared_ptr<ViewAdapter> self_;
};

class GtkViewPlatform final : public ViewPlatform {
 public:
  // False when host is not a toolkit window of this process; otherwise gives the window's client
  // rectangle.
  bool ClientRect(HWND host, Rect* rect) override {
    CWindowWnd* window = CWindowWnd::FromHandle(host);
    if (!window) return false;
    RECT rc = window->GetClientRect();
    *rect = Rect{rc.left, rc.top, rc.right, rc.bottom};
    return true;
  }

  // False when the parent is not a toolkit window of this process, when no context can be had, or
  // when the view cannot be made.
  bool CreateView(HWND parent, const Rect& rect, const ViewSettings& settings,
                  const std::shared_ptr<ClientHandler>& handler, const std::string& url) override {
    // A window of another process or none: no context is made for it.
    if (!CWindowWnd::FromHandle(parent)) return false;
    web::WebContext* context = CurrentWebContext();
    if (!context) return false;
    web::BrowserView::RegisterScheme(context->Get(), kTestScheme);
    web::BrowserSettings browserSettings;
    browserSettings.file_access_from_file_urls = settings.fileAccessFromFileUrls;
    browserSettings.user_style_sheet = StyleSheetText(settings.userStyleSheetAddress);
    browserSettings.accept_language = settings.acceptLanguage;
    // After a failed Start, this local is the last reference and the adapter goes with this call.
    auto adapter = std::make_shared<ViewAdapter>(handler);
    return adapter->Start(parent, rect, browserSettings, url, context);
  }
};

}  // namespace

void SetWebContext(web::WebContext* context) { web::WebContext::SetProcessDefault(context); }

web::WebContext* CurrentWebContext() {
  // A default set through SetWebContext always wins and is read without the lock. A default set
  // after the component made its own leaves that one unused but alive.
  if (web::WebContext* context = web::WebContext::ProcessDefault()) return context;
  std::lock_guard<std::mutex> guard(g_contextLock);
  // Made once, on the first call that finds no default. It uses the constant language and storage
  // quota and the extension folder found beside the components.
  if (!g_ownContext) {
    web::WebContext::Options options;
    options.extensionFolder = OwnExtensionFolder();
    options.acceptLanguage = kAcceptLanguage;
    options.originStorageQuota = kMaxStorageQuota;
    g_ownContext = std::make_unique<web::WebContext>(options);
  }
  return g_ownContext.get();
}

void ReleaseOwnWebContextForTesting() {
  std::lock_guard<std::mutex> guard(g_contextLock);
  // Destroys only the component's own context; a default set by the program is untouched.
  g_ownContext.reset();
}

web::BrowserView* BrowserViewOf(PageView& page) {
  // Pages not made by this platform fail the cast and give null.
  auto* adapter = dynamic_cast<ViewAdapter*>(&page);
  return adapter ? adapter->View() : nullptr;
}

ViewPlatform* BrowserViewPlatform() {
  // One instance for the process, made on first use.
  static GtkViewPlatform platform;
  return &platform;
}

}  // namespace navcore
