// web::BrowserView on WebKitGTK 4.1; see browser_view.h. Each client call is
// made from the WebKit signal that stands for the event, in the order WebKit
// emits them.
#include "platform/web/browser_view.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <string_view>
#include <utility>

#include "platform/toolkit/gtk/gtk_mapping.h"
#include "platform/toolkit/window_host.h"
#include "platform/web/load_error_codes.h"
#include "platform/web/render/client_renderer.h"
#include "platform/web/view_plumbing.h"
#include "platform/web/web_context.h"
#include "platform/web/web_view.h"

namespace web {

namespace {

using internal::HostOf;
using internal::Text;

// Key under which Create stores the BrowserView* on its WebKitWebView, so that callbacks given
// only the web view (the scheme handler) can find the view; Destroyed removes it.
constexpr char kViewKey[] = "brelo-browser-view";

// Null for a null web view or for one without the key: one not made by Create, or one whose view
// already went.
BrowserView* ViewOf(WebKitWebView* view) {
  return view ? static_cast<BrowserView*>(g_object_get_data(G_OBJECT(view), kViewKey)) : nullptr;
}

// Plain static counters with no locking: the first call gives 1, the next 2, and so on.
int NextViewId() {
  static int last = 0;
  return ++last;
}

std::uint32_t NextDownloadId() {
  static std::uint32_t last = 0;
  return ++last;
}

// The dialog waits, referenced, until the client answers or lets go.
class ScriptDialogAnswer : public JsDialogCallback {
 public:
  // The extra reference keeps the dialog alive past the "script-dialog" signal; the idle callback
  // in Answer releases it.
  explicit ScriptDialogAnswer(WebKitScriptDialog* dialog) : dialog_(webkit_script_dialog_ref(dialog)) {}
  // An unanswered dialog is answered with cancel here; after an answer dialog_ is null and this
  // does nothing, so each dialog is answered once.
  ~ScriptDialogAnswer() override { Answer(false, std::string()); }
  void Continue(bool ok, const std::string& text) override { Answer(ok, text); }

 private:
  void Answer(bool ok, const std::string& text) {
    if (!dialog_) return;
    // Alerts carry no answer; the default covers them and any other type.
    switch (webkit_script_dialog_get_dialog_type(dialog_)) {
      case WEBKIT_SCRIPT_DIALOG_CONFIRM: webkit_script_dialog_confirm_set_confirmed(dialog_, ok); break;
      case WEBKIT_SCRIPT_DIALOG_PROMPT:
        // No text set is prompt's null: the page sees a cancel.
        if (ok) webkit_script_dialog_prompt_set_text(dialog_, text.c_str());
        break;
      default: break;
    }
    // Closed from the main loop: WebKit drops its own reference after the
    // signal and crashes when the dialog was closed inside it.
    g_idle_add(
        [](gpointer dialog) {
          // The close, then the release of the reference taken in the constructor.
          webkit_script_dialog_close(static_cast<WebKitScriptDialog*>(dialog));
          webkit_script_dialog_unref(static_cast<WebKitScriptDialog*>(dialog));
          return G_SOURCE_REMOVE;
        },
        dialog_);
    // Later Continue calls and the destructor now find no dialog and do nothing.
    dialog_ = nullptr;
  }
  WebKitScriptDialog* dialog_;
};

// Walks the drag's offered target atoms and stops at the first URI-list or Netscape URL type; each
// name from gdk_atom_name is freed before the test result is used.
bool OffersLinks(GdkDragContext* context) {
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
    gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(target->data));
    std::string_view type = name ? name : "";
    bool link = type == "text/uri-list" || type == "_NETSCAPE_URL";
    g_free(name);
    if (link) return true;
  }
  return false;
}

// A user-level sheet injected into all frames, so the page's own !important rules win over it; the
// local reference is dropped once the view's content manager has the sheet.
void AddStyleSheet(WebKitWebView* view, const std::string& css) {
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(css.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                             WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(webkit_web_view_get_user_content_manager(view), sheet);
  webkit_user_style_sheet_unref(sheet);
}

// Only a release maps to kKeyUp; every press is kRawKeyDown, so kKeyDown and kChar never come from
// here.
KeyEventType KeyType(GdkEventType type) {
  return type == GDK_KEY_RELEASE ? KeyEventType::kKeyUp : KeyEventType::kRawKeyDown;
}

}  // namespace

// ---- downloads ------------------------------------------------------------------

// One download from its start to its end, and the callback the client
// steers it by. It keeps itself alive (through the WebKitDownload's data)
// until WebKit finishes with it.
class BrowserView::Download : public std::enable_shared_from_this<BrowserView::Download> {
 public:
  // Holds a reference on the WebKitDownload until destruction, but only a weak one on the view, so
  // a download can outlive the view that started it. started_ is the base of the average speed in
  // Refresh.
  Download(WebKitDownload* download, std::weak_ptr<BrowserView> view)
      : download_(WEBKIT_DOWNLOAD(g_object_ref(download))), view_(std::move(view)) {
    item_.id = NextDownloadId();
    item_.isInProgress = true;
    if (WebKitURIRequest* request = webkit_download_get_request(download))
      item_.url = Text(webkit_uri_request_get_uri(request));
    started_ = std::chrono::steady_clock::now();
  }
  ~Download() { g_object_unref(download_); }

  // Needs a shared_ptr already owning this (shared_from_this). The heap shared_ptr stored as the
  // download's data is the self-reference that keeps this alive; the raw this given to the signals
  // stays valid while it lasts, and OnFinished clears both.
  void Attach() {
    auto* self = new std::shared_ptr<Download>(shared_from_this());
    g_object_set_data_full(G_OBJECT(download_), kSelfKey, self,
                           [](gpointer p) { delete static_cast<std::shared_ptr<Download>*>(p); });
    g_signal_connect(download_, "decide-destination", G_CALLBACK(OnDecideDestination), this);
    g_signal_connect(download_, "received-data", G_CALLBACK(OnReceivedData), this);
    g_signal_connect(download_, "failed", G_CALLBACK(OnFailed), this);
    g_signal_connect(download_, "finished", G_CALLBACK(OnFinished), this);
  }

  void Continue(const std::string& path) {
    // Only the first non-empty path before the end counts.
    if (destinationChosen_ || ended_ || path.empty()) return;
    destinationChosen_ = true;
    item_.fullPath = path;
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    // g_filename_to_uri fails on a relative path, so such a choice refuses the download.
    if (!uri) {
      Cancel();
      return;
    }
    // An existing file at the chosen path is replaced.
    webkit_download_set_allow_overwrite(download_, TRUE);
    webkit_download_set_destination(download_, uri);
    g_free(uri);
  }
  // From the main loop: a cancel inside "decide-destination" pulls the
  // download out from under WebKit's own handling of that signal.
  void Cancel() {
    // ended_ and cancelling_ make the cancel happen at most once.
    if (ended_ || cancelling_) return;
    cancelling_ = true;
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
          auto& self = *static_cast<std::shared_ptr<Download>*>(data);
          // ended_ is checked again: the download may have finished between the request and the
          // idle run; the shared_ptr passed as data keeps this alive until then.
          if (!self->ended_) webkit_download_cancel(self->download_);
          return G_SOURCE_REMOVE;
        },
        new std::shared_ptr<Download>(shared_from_this()),
        [](gpointer data) { delete static_cast<std::shared_ptr<Download>*>(data); });
  }

 private:
  static constexpr char kSelfKey[] = "brelo-download";

  // The handle given to the client; it keeps the Download alive as long as the client holds it.
  // beforeStart_ is set only on the one handed to OnBeforeDownload, so Continue works only there,
  // while Cancel works on any.
  class Callback : public DownloadCallback {
   public:
    explicit Callback(std::shared_ptr<Download> download) : download_(std::move(download)) {}
    // Only the decision handle refuses on release; handles from progress reports do not.
    ~Callback() override {
      // The client let go without choosing: the download is refused.
      if (beforeStart_ && !download_->destinationChosen_) download_->Cancel();
    }
    void Continue(const std::string& path) override {
      if (beforeStart_) download_->Continue(path);
    }
    void Cancel() override { download_->Cancel(); }
    bool beforeStart_ = false;

   private:
    std::shared_ptr<Download> download_;
  };

  // Worked numbers: 250 of 1000 bytes gives 25 percent; a total of 0 (unknown) gives -1; a
  // completed download with a known total reads 100. The speed is an average since construction:
  // 500000 bytes after 2 s gives 250000.
  void Refresh() {
    item_.receivedBytes = static_cast<std::int64_t>(webkit_download_get_received_data_length(download_));
    if (WebKitURIResponse* response = webkit_download_get_response(download_)) {
      item_.totalBytes = static_cast<std::int64_t>(webkit_uri_response_get_content_length(response));
      if (item_.suggestedName.empty()) item_.suggestedName = Text(webkit_uri_response_get_suggested_filename(response));
    }
    item_.percentComplete =
        item_.totalBytes > 0 ? static_cast<int>(item_.receivedBytes * 100 / item_.totalBytes) : -1;
    if (item_.isComplete) item_.percentComplete = item_.totalBytes > 0 ? 100 : -1;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    item_.currentSpeed = seconds > 0 ? static_cast<std::int64_t>(item_.receivedBytes / seconds) : 0;
  }

  // Skipped when the view is gone, closed or has no client. Each report makes a new handle with
  // beforeStart_ false, so through it the client can only cancel.
  void Report() {
    std::shared_ptr<BrowserView> view = view_.lock();
    if (!view || !view->Live() || !view->client_) return;
    Refresh();
    view->client_->OnDownloadUpdated(view.get(), item_, std::make_shared<Callback>(shared_from_this()));
  }

  // Always returns TRUE, so WebKit never picks a destination itself; the choice comes through
  // Continue now or later. Without a live view and client the download is refused.
  static gboolean OnDecideDestination(WebKitDownload*, gchar* suggested, gpointer data) {
    auto* self = static_cast<Download*>(data);
    self->item_.suggestedName = Text(suggested);
    std::shared_ptr<BrowserView> view = self->view_.lock();
    if (!view || !view->Live() || !view->client_) {
      self->Cancel();
      return TRUE;
    }
    self->Refresh();
    auto callback = std::make_shared<Callback>(self->shared_from_this());
    callback->beforeStart_ = true;
    view->client_->OnBeforeDownload(view.get(), self->item_, callback);
    // Answered now, or later through a callback the client kept.
    return TRUE;
  }
  static void OnReceivedData(WebKitDownload*, guint64, gpointer data) { static_cast<Download*>(data)->Report(); }
  // Only records the failure; OnFinished turns failed_ into isCanceled. FALSE leaves the signal to
  // other handlers.
  static gboolean OnFailed(WebKitDownload*, GError*, gpointer data) {
    auto* self = static_cast<Download*>(data);
    self->failed_ = true;
    return FALSE;
  }
  // The ended_ flag stops a pending idle cancel. Disconnecting the handlers and then clearing the
  // data drops the self-reference, possibly the last one; keep holds this until the call returns.
  static void OnFinished(WebKitDownload* download, gpointer data) {
    auto* self = static_cast<Download*>(data);
    // Keeps this object through the end of the call.
    std::shared_ptr<Download> keep = self->shared_from_this();
    self->ended_ = true;
    self->item_.isInProgress = false;
    self->item_.isComplete = !self->failed_;
    self->item_.isCanceled = self->failed_;
    self->Report();
    g_signal_handlers_disconnect_by_data(download, self);
    g_object_set_data(G_OBJECT(download), kSelfKey, nullptr);
  }

  WebKitDownload* download_;
  std::weak_ptr<BrowserView> view_;
  DownloadItem item_;
  std::chrono::steady_clock::time_point started_;
  // Set once by Continue; the decision handle's destructor reads it to tell an unanswered download
  // from a chosen one.
  bool destinationChosen_ = false;
  bool failed_ = false;
  bool ended_ = false;
  bool cancelling_ = false;
};

// ---- the view's signals ------------------------------------------------------------

struct BrowserView::Signals {
  // failed_ is reset at every start, even without a live client, so a failure stays tied to its
  // own load. FINISHED after "load-failed" gives no OnLoadEnd; the address is the view's at the
  // moment of the event.
  static void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<BrowserView*>(data);
    if (event == WEBKIT_LOAD_STARTED) self->failed_ = false;
    if (!self->Live() || !self->client_) return;
    std::string url = Text(webkit_web_view_get_uri(view));
    if (event == WEBKIT_LOAD_STARTED) {
      self->client_->OnProvisionalLoadStart(self);
    } else if (event == WEBKIT_LOAD_COMMITTED) {
      self->client_->OnLoadStart(self, url);
    } else if (event == WEBKIT_LOAD_FINISHED && !self->failed_) {
      self->client_->OnLoadEnd(self, url, internal::MainResourceStatus(view), true);
    }
  }

  // failed_ is set before the FINISHED event that follows, which LoadChanged then suppresses. TRUE
  // keeps WebKit from showing its own error page.
  static gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* self = static_cast<BrowserView*>(data);
    self->failed_ = true;
    if (self->Live() && self->client_) {
      LoadError failure;
      failure.code = LoadErrorCode(error);
      failure.text = error ? error->message : "";
      failure.url = Text(uri);
      self->client_->OnLoadError(self, failure);
    }
    // No page of WebKit's: what the view shows after a failure is the client's.
    return TRUE;
  }

  // Both the is-loading property and history changes report the whole state, so the client may see
  // the same values twice.
  static void LoadingStateChanged(GObject*, GParamSpec*, gpointer data) {
    static_cast<BrowserView*>(data)->ReportLoadingState();
  }
  static void HistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer data) {
    static_cast<BrowserView*>(data)->ReportLoadingState();
  }

  static void TitleChanged(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<BrowserView*>(data);
    if (self->Live() && self->client_)
      self->client_->OnTitleChange(self, Text(webkit_web_view_get_title(self->view_)));
  }

  // window.close goes through CloseBrowser(false), so the client's DoClose can keep the view open.
  static void CloseAsked(WebKitWebView*, gpointer data) {
    auto* self = static_cast<BrowserView*>(data);
    self->CloseBrowser(false);
  }

  // A destroy from elsewhere, such as the parent widget going away, ends the view as CloseBrowser
  // does.
  static void WidgetDestroyed(GtkWidget*, gpointer data) { static_cast<BrowserView*>(data)->Destroyed(); }

  // The client's answer is returned to GTK: TRUE stops the key before the page. windowsKeyCode is
  // 0 when the key has no mapping; the editable-focus flag is the last one the web process
  // reported.
  static gboolean Key(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* self = static_cast<BrowserView*>(data);
    if (!self->Live() || !self->client_) return FALSE;
    KeyEvent key;
    key.type = KeyType(event->type);
    key.nativeKeyCode = event->keyval;
    std::optional<UINT> vk = toolkit_gtk::VirtualKeyOfEvent(event);
    key.windowsKeyCode = vk ? static_cast<int>(*vk) : 0;
    key.shift = event->state & GDK_SHIFT_MASK;
    key.control = event->state & GDK_CONTROL_MASK;
    key.alt = event->state & GDK_MOD1_MASK;
    key.focusOnEditableField = self->editableFocused_;
    return self->client_->OnPreKeyEvent(self, key);
  }

  static gboolean ContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                              gpointer data) {
    auto* self = static_cast<BrowserView*>(data);
    // FALSE leaves the menu to WebKit; removing every item and returning TRUE shows none.
    if (!self->Live() || !self->client_ || !self->client_->OnBeforeContextMenu(self)) return FALSE;
    webkit_context_menu_remove_all(menu);
    return TRUE;
  }

  // New-window actions are always ignored before the client hears of them, so no second view is
  // ever made. A main-frame resource whose type the view cannot show becomes a download, which
  // reaches StartDownload through "download-started". FALSE leaves every other decision to WebKit.
  static gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                               gpointer data) {
    auto* self = static_cast<BrowserView*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      std::string url = Text(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
      bool gesture = webkit_navigation_action_is_user_gesture(action);
      webkit_policy_decision_ignore(decision);
      if (self->Live() && self->client_) self->client_->OnBeforePopup(self, url, gesture);
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      // What the view cannot show is offered as a download.
      if (webkit_response_policy_decision_is_main_frame_main_resource(response) &&
          !webkit_response_policy_decision_is_mime_type_supported(response)) {
        webkit_policy_decision_download(decision);
        return TRUE;
      }
    }
    return FALSE;
  }

  static gboolean ScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) {
    auto* self = static_cast<BrowserView*>(data);
    if (!self->Live() || !self->client_) return FALSE;
    JsDialogKind kind;
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
      case WEBKIT_SCRIPT_DIALOG_ALERT: kind = JsDialogKind::kAlert; break;
      case WEBKIT_SCRIPT_DIALOG_CONFIRM: kind = JsDialogKind::kConfirm; break;
      case WEBKIT_SCRIPT_DIALOG_PROMPT: kind = JsDialogKind::kPrompt; break;
      // Before-unload and unknown dialog types go to WebKit.
      default: return FALSE;  // before-unload stays WebKit's
    }
    std::string defaultText;
    if (kind == JsDialogKind::kPrompt) defaultText = Text(webkit_script_dialog_prompt_get_default_text(dialog));
    auto answer = std::make_shared<ScriptDialogAnswer>(dialog);
    return self->client_->OnJSDialog(self, Text(webkit_web_view_get_uri(view)), kind,
                                     Text(webkit_script_dialog_get_message(dialog)), defaultText, answer);
  }

  // Returning TRUE marks every request as decided here: only a geolocation request that the live
  // client accepts is allowed; all others are denied.
  static gboolean PermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
    auto* self = static_cast<BrowserView*>(data);
    bool allow = WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request) && self->Live() && self->client_ &&
                 self->client_->OnRequestGeolocationPermission(self, Text(webkit_web_view_get_uri(view)));
    if (allow)
      webkit_permission_request_allow(request);
    else
      webkit_permission_request_deny(request);
    return TRUE;
  }

  static void ProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto* self = static_cast<BrowserView*>(data);
    // The process that reported the focus is gone, so the flag is reset even when no client is
    // told.
    self->editableFocused_ = false;
    if (!self->Live() || !self->client_) return;
    // Reasons without a case stay kAbnormal.
    TerminationStatus status = TerminationStatus::kAbnormal;
    switch (reason) {
      case WEBKIT_WEB_PROCESS_CRASHED: status = TerminationStatus::kCrashed; break;
      case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: status = TerminationStatus::kOutOfMemory; break;
      case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: status = TerminationStatus::kKilled; break;
    }
    self->client_->OnRenderProcessTerminated(self, status);
  }

  // Focus tracking runs first, even with no live client. Console messages carry text, source and
  // line at arguments 0 to 2; frame ends carry the frame's address at 0. Every message also
  // reaches OnProcessMessageReceived, whose answer is returned.
  static gboolean UserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    auto* self = static_cast<BrowserView*>(data);
    ProcessMessage received;
    received.name = Text(webkit_user_message_get_name(message));
    received.arguments = ListFromVariant(webkit_user_message_get_parameters(message));
    if (received.name == kFocusedNodeChangedName) self->editableFocused_ = received.arguments.GetBool(0);
    if (!self->Live() || !self->client_) return FALSE;
    if (received.name == kConsoleMessageName)
      self->client_->OnConsoleMessage(self, received.arguments.GetString(0), received.arguments.GetString(1),
                                      received.arguments.GetInt(2));
    // The main frame's end comes from "load-changed" alone, which knows a
    // failed load from a finished one.
    if (received.name == kFrameLoadEndName)
      self->client_->OnLoadEnd(self, received.arguments.GetString(0), 0, false);
    return self->client_->OnProcessMessageReceived(self, received);
  }

  static gboolean DragMotion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer data) {
    auto* self = static_cast<BrowserView*>(data);
    if (!self->Live() || !self->client_) return FALSE;
    // The client is asked once per drag context; later motions reuse its answer.
    if (self->dragContext_ != context) {
      self->dragContext_ = context;
      self->dragRefused_ = self->client_->OnDragEnter(self, OffersLinks(context));
    }
    if (!self->dragRefused_) return FALSE;
    // A status with no action tells the drag source that a drop is not accepted here.
    gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
    return TRUE;
  }
  static void DragLeave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
    // Clearing the context makes the next drag ask the client again.
    static_cast<BrowserView*>(data)->dragContext_ = nullptr;
  }
  static gboolean DragDrop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer data) {
    auto* self = static_cast<BrowserView*>(data);
    if (self->dragContext_ != context || !self->dragRefused_) return FALSE;
    // Finishing the drag as unsuccessful drops nothing.
    gtk_drag_finish(context, FALSE, FALSE, time);
    return TRUE;
  }

  // Connected on the context, so every view sharing it hears every download; StartDownload keeps
  // only its own.
  static void DownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    static_cast<BrowserView*>(data)->StartDownload(download);
  }

  // The weak pointer lets a view released before the idle run pass silently. The source id is
  // cleared because the source ends here, so the destructor does not remove it.
  static gboolean AfterCreated(gpointer data) {
    auto* weak = static_cast<std::weak_ptr<BrowserView>*>(data);
    if (std::shared_ptr<BrowserView> self = weak->lock()) {
      self->afterCreatedSource_ = 0;
      if (self->Live() && self->client_) self->client_->OnAfterCreated(self.get());
    }
    return G_SOURCE_REMOVE;
  }

  static void SchemeRequest(WebKitURISchemeRequest* request, gpointer) {
    // Found through kViewKey; a request from a web view without it, or from a closed view, fails
    // like a nullopt answer.
    BrowserView* self = ViewOf(webkit_uri_scheme_request_get_web_view(request));
    std::optional<ResourceResponse> response;
    if (self && self->Live() && self->client_) {
      ResourceRequest asked;
      asked.url = Text(webkit_uri_scheme_request_get_uri(request));
      asked.method = Text(webkit_uri_scheme_request_get_http_method(request));
      if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        SoupMessageHeadersIter it;
        soup_message_headers_iter_init(&it, headers);
        const char* name = nullptr;
        const char* value = nullptr;
        while (soup_message_headers_iter_next(&it, &name, &value)) asked.headers.emplace_back(name, value);
      }
      if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
        std::string bytes;
        char buffer[4096];
        gssize n = 0;
        // Read in 4096-byte chunks until end (0) or error (-1); on an error the body holds the
        // bytes read so far.
        while ((n = g_input_stream_read(body, buffer, sizeof buffer, nullptr, nullptr)) > 0)
          bytes.append(buffer, static_cast<std::size_t>(n));
        g_object_unref(body);
        asked.body = std::move(bytes);
      }
      response = self->client_->GetResourceHandler(self, asked);
    }
    if (!response) {
      GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST,
                                          "no such resource");
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    // g_bytes_new copies the data, and the stream holds its own reference, so both local
    // references can go once WebKit has the stream.
    GBytes* bytes = g_bytes_new(response->data.data(), response->data.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(response->data.size()),
                                     response->mimeType.c_str());
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }
};

// ---- the view ------------------------------------------------------------------------

std::shared_ptr<BrowserView> BrowserView::Create(HWND parent, const RECT& rc, const BrowserSettings& settings,
                                                 BrowserClient* client, const std::string& url,
                                                 WebContext* context) {
  IWindowHost* host = HostOf(parent);
  // No view without a window host for the parent.
  if (!host) return nullptr;
  WebKitWebContext* webContext = context ? context->Get() : webkit_web_context_get_default();
  ApplyServiceAddress(webContext);

  std::shared_ptr<BrowserView> self(new BrowserView);
  self->context_ = WEBKIT_WEB_CONTEXT(g_object_ref(webContext));
  self->view_ =
      WEBKIT_WEB_VIEW(g_object_ref_sink(context ? context->NewView() : webkit_web_view_new_with_context(webContext)));
  // A refused child undoes both references and yields no view.
  if (!host->AddNativeChild(self->view_)) {
    g_object_unref(self->view_);
    self->view_ = nullptr;
    g_object_unref(self->context_);
    self->context_ = nullptr;
    return nullptr;
  }
  self->id_ = NextViewId();
  self->parent_ = parent;
  self->client_ = client;
  self->settings_ = settings;
  self->cancellable_ = g_cancellable_new();
  // Set only after the host accepted the view, so ViewOf never finds a half-made one.
  g_object_set_data(G_OBJECT(self->view_), kViewKey, self.get());

  WebKitSettings* viewSettings = webkit_web_view_get_settings(self->view_);
  webkit_settings_set_allow_file_access_from_file_urls(viewSettings, settings.file_access_from_file_urls);
  if (!settings.user_style_sheet.empty()) AddStyleSheet(self->view_, settings.user_style_sheet);

  // Every handler gets the raw view as data; Destroyed disconnects them by that data before the
  // view goes.
  BrowserView* raw = self.get();
  GObject* object = G_OBJECT(self->view_);
  g_signal_connect(object, "load-changed", G_CALLBACK(Signals::LoadChanged), raw);
  g_signal_connect(object, "load-failed", G_CALLBACK(Signals::LoadFailed), raw);
  g_signal_connect(object, "notify::is-loading", G_CALLBACK(Signals::LoadingStateChanged), raw);
  g_signal_connect(webkit_web_view_get_back_forward_list(self->view_), "changed",
                   G_CALLBACK(Signals::HistoryChanged), raw);
  g_signal_connect(object, "notify::title", G_CALLBACK(Signals::TitleChanged), raw);
  g_signal_connect(object, "close", G_CALLBACK(Signals::CloseAsked), raw);
  g_signal_connect(object, "destroy", G_CALLBACK(Signals::WidgetDestroyed), raw);
  g_signal_connect(object, "key-press-event", G_CALLBACK(Signals::Key), raw);
  g_signal_connect(object, "key-release-event", G_CALLBACK(Signals::Key), raw);
  g_signal_connect(object, "context-menu", G_CALLBACK(Signals::ContextMenu), raw);
  g_signal_connect(object, "decide-policy", G_CALLBACK(Signals::DecidePolicy), raw);
  g_signal_connect(object, "script-dialog", G_CALLBACK(Signals::ScriptDialog), raw);
  g_signal_connect(object, "permission-request", G_CALLBACK(Signals::PermissionRequest), raw);
  g_signal_connect(object, "web-process-terminated", G_CALLBACK(Signals::ProcessTerminated), raw);
  g_signal_connect(object, "user-message-received", G_CALLBACK(Signals::UserMessage), raw);
  g_signal_connect(object, "drag-motion", G_CALLBACK(Signals::DragMotion), raw);
  g_signal_connect(object, "drag-leave", G_CALLBACK(Signals::DragLeave), raw);
  g_signal_connect(object, "drag-drop", G_CALLBACK(Signals::DragDrop), raw);
  g_signal_connect(self->context_, "download-started", G_CALLBACK(Signals::DownloadStarted), raw);

  // Before the first load, so its first request carries it.
  if (!settings.accept_language.empty()) {
    ProcessMessage language;
    language.name = kSetAcceptLanguageName;
    language.arguments.SetString(0, settings.accept_language);
    webkit_web_view_send_message_to_page(
        self->view_, webkit_user_message_new(language.name.c_str(), ListToVariant(language.arguments)), nullptr,
        nullptr, nullptr);
  }

  host->PlaceNativeChild(self->view_, rc, true);
  // An idle source, so OnAfterCreated comes after Create returns; the destroy notify frees the
  // weak pointer whether or not the call runs.
  self->afterCreatedSource_ = g_idle_add_full(
      G_PRIORITY_DEFAULT, Signals::AfterCreated, new std::weak_ptr<BrowserView>(self),
      [](gpointer p) { delete static_cast<std::weak_ptr<BrowserView>*>(p); });
  // An empty address loads about:blank, so every view starts with a load.
  self->LoadURL(url.empty() ? "about:blank" : url);
  return self;
}

BrowserView::~BrowserView() {
  // Removing the pending source also frees its weak pointer through the destroy notify.
  if (afterCreatedSource_) g_source_remove(afterCreatedSource_);
  if (view_) {
    // Owner let go without closing: no more calls, OnBeforeClose included.
    client_ = nullptr;
    // With client_ null, CloseBrowser skips DoClose and Destroyed skips OnBeforeClose.
    CloseBrowser(true);
  }
  if (cancellable_) g_object_unref(cancellable_);
}

void BrowserView::LoadURL(const std::string& url) {
  if (view_ && !url.empty()) webkit_web_view_load_uri(view_, url.c_str());
}

void BrowserView::LoadString(const std::string& html, const std::string& url) {
  if (view_) webkit_web_view_load_alternate_html(view_, html.c_str(), url.c_str(), nullptr);
}

void BrowserView::Reload() {
  if (view_) webkit_web_view_reload(view_);
}

void BrowserView::StopLoad() {
  if (view_) webkit_web_view_stop_loading(view_);
}

void BrowserView::GoBack() {
  if (view_) webkit_web_view_go_back(view_);
}

void BrowserView::GoForward() {
  if (view_) webkit_web_view_go_forward(view_);
}

bool BrowserView::CanGoBack() const { return view_ && webkit_web_view_can_go_back(view_); }

bool BrowserView::CanGoForward() const { return view_ && webkit_web_view_can_go_forward(view_); }

std::string BrowserView::GetURL() const { return view_ ? Text(webkit_web_view_get_uri(view_)) : std::string(); }

void BrowserView::Place(const RECT& rc) {
  if (!view_) return;
  if (IWindowHost* host = HostOf(parent_)) host->PlaceNativeChild(view_, rc, true);
}

void BrowserView::SetFocus() {
  if (!view_) return;
  if (IWindowHost* host = HostOf(parent_)) host->FocusNativeChild(view_);
}

void BrowserView::Invalidate() {
  if (view_) gtk_widget_queue_draw(GTK_WIDGET(view_));
}

void BrowserView::CloseBrowser(bool force) {
  if (!view_) return;
  // A forced close, or one while the parent closes, does not ask the client.
  if (!force && client_ && !parentClosing_ && client_->DoClose(this)) return;
  if (!view_) return;  // the client closed it meanwhile
  std::shared_ptr<BrowserView> keep;
  // The owner may drop its last shared_ptr in OnBeforeClose; keep holds the view until this
  // returns.
  if (client_) keep = weak_from_this().lock();  // the client may let go in OnBeforeClose
  webkit_web_view_stop_loading(view_);
  // Stops pending RunScript evaluations, which were given this cancellable.
  g_cancellable_cancel(cancellable_);
  if (IWindowHost* host = HostOf(parent_)) host->RemoveNativeChild(view_);
  // The "destroy" handler already runs Destroyed; the call after it finds view_ null and returns,
  // and covers the case of a handler no longer connected.
  gtk_widget_destroy(GTK_WIDGET(view_));  // "destroy" reports OnBeforeClose
  Destroyed();
}

// The view_ check makes it run once. Handlers are disconnected from the web view, its history list
// and the context; downloads hold only weak pointers to the view and outlive it.
void BrowserView::Destroyed() {
  if (!view_) return;
  WebKitWebView* view = view_;
  g_signal_handlers_disconnect_by_data(view, this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view), this);
  g_signal_handlers_disconnect_by_data(context_, this);
  g_object_set_data(G_OBJECT(view), kViewKey, nullptr);
  view_ = nullptr;
  BrowserClient* client = client_;
  // closed_ keeps OnBeforeClose to one call; view_ is already null, so calls the client makes from
  // it find no view.
  if (!closed_ && client) {
    closed_ = true;
    client->OnBeforeClose(this);
  }
  // The web view and the context are released after the client's last call.
  g_object_unref(view);
  g_object_unref(context_);
  context_ = nullptr;
}

// After this a CloseBrowser(false) closes without asking DoClose.
void BrowserView::ParentWindowWillClose() { parentClosing_ = true; }

void BrowserView::AddUserStyleSheet(const std::string& css) {
  if (view_ && !css.empty()) AddStyleSheet(view_, css);
}

std::string BrowserView::ShowDevTools() {
  if (!view_) return std::string();
  // Developer extras are enabled first, as the inspector needs them; the return is the current
  // address, or empty for a closed view.
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_), TRUE);
  webkit_web_inspector_show(webkit_web_view_get_inspector(view_));
  return GetURL();
}

void BrowserView::RunScript(const std::string& script, std::function<void(bool ok, const std::string& text)> done) {
  if (view_) internal::EvaluateScript(view_, cancellable_, script, std::move(done));
}

bool BrowserView::RegisterScheme(WebKitWebContext* context, const std::string& scheme) {
  // http and https are refused, as are empty names.
  if (scheme.empty() || scheme == "http" || scheme == "https") return false;
  if (!context) context = webkit_web_context_get_default();
  std::string key = "brelo-scheme-" + scheme;
  // A marker on the context per scheme: a second registration of the same scheme on the same
  // context returns false. The handler gets no data; it finds the view through ViewOf.
  if (g_object_get_data(G_OBJECT(context), key.c_str())) return false;
  g_object_set_data(G_OBJECT(context), key.c_str(), GINT_TO_POINTER(1));
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), Signals::SchemeRequest, nullptr, nullptr);
  return true;
}

void BrowserView::ReportLoadingState() {
  if (Live() && client_)
    client_->OnLoadingStateChange(this, webkit_web_view_is_loading(view_), CanGoBack(), CanGoForward());
}

void BrowserView::StartDownload(void* download) {
  auto* d = WEBKIT_DOWNLOAD(download);
  // Every view sharing the context is told of every download; only the one whose web view started
  // it takes it.
  if (webkit_download_get_web_view(d) != view_) return;  // another view's
  // Owned by a shared_ptr before Attach, which needs shared_from_this; after Attach the
  // self-reference keeps the download alive once this local is gone.
  auto state = std::make_shared<Download>(d, weak_from_this());
  state->Attach();
}

}  // namespace web
