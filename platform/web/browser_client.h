// web::BrowserClient: what a web::BrowserView tells its owner and asks it.
// One virtual per event; every default does nothing (or answers "not
// handled"), so a client overrides only what it cares about. Every call
// comes on the UI thread (the GLib main loop), inside the WebKit signal
// that caused it unless said otherwise; a client may call back into the
// view, but must not destroy it from inside a call.
//
// Loads are reported from WebKit's signals for the main frame, which are the
// only ones WebKitGTK gives; the ends of subframes' loads come from the web
// process (the document's load event), so they need the context's
// extension. A page never gets a second view: a pop-up is offered to
// OnBeforePopup and then refused.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/render/process_message.h"

namespace web {

class BrowserView;

// A failed load. code is one of the load_error_codes.h numbers.
struct LoadError {
  int code = 0;
  std::string text;  // WebKit's own description
  std::string url;   // the address that failed
};

// A key as it reaches the view, before the page sees it.
enum class KeyEventType {
  kRawKeyDown,  // a key went down (before any text it makes)
  kKeyDown,     // kept for clients that tell the two apart; not sent by WebKitGTK
  kKeyUp,
  kChar,  // the text a key-down makes (not sent: GTK gives no separate event)
};

struct KeyEvent {
  KeyEventType type = KeyEventType::kRawKeyDown;
  int windowsKeyCode = 0;    // VK_ code; 0 for keys without one
  unsigned nativeKeyCode = 0;  // the GDK keyval
  bool shift = false;
  bool control = false;
  bool alt = false;
  // An editable element (input, textarea, contenteditable) of the page had
  // the focus when the key arrived.
  bool focusOnEditableField = false;
};

// Script dialogs: window.alert, window.confirm, window.prompt. The
// before-unload dialog is left to WebKit.
enum class JsDialogKind { kAlert, kConfirm, kPrompt };

// The page waits for the answer until Continue runs (once; later calls do
// nothing). Dropping the last reference unanswered answers "cancel". May
// be kept and called later, on the UI thread.
class JsDialogCallback {
 public:
  virtual ~JsDialogCallback() = default;
  // ok: confirm/prompt accepted; text: what prompt returns (ignored for
  // alert and confirm).
  virtual void Continue(bool ok, const std::string& text) = 0;
};

struct DownloadItem {
  std::uint32_t id = 0;  // unique in the process, from 1
  std::string url;
  std::string suggestedName;
  std::string fullPath;  // empty until a path was chosen
  std::int64_t totalBytes = 0;  // 0 when the server did not say
  std::int64_t receivedBytes = 0;
  int percentComplete = -1;  // -1 when the total is unknown
  std::int64_t currentSpeed = 0;  // bytes per second since the download started
  bool isInProgress = false;
  bool isComplete = false;
  bool isCanceled = false;  // cancelled or failed
};

// Steers one download. From OnBeforeDownload, Continue chooses the file
// (an absolute path) and Cancel refuses the download; neither called before
// the last reference goes means cancel. Later, Cancel stops it; Continue
// does nothing. Safe to call after the download ended or the view went.
class DownloadCallback {
 public:
  virtual ~DownloadCallback() = default;
  virtual void Continue(const std::string& path) = 0;
  virtual void Cancel() = 0;
};

enum class TerminationStatus { kAbnormal, kCrashed, kOutOfMemory, kKilled };

// A request for an address of a scheme registered with
// BrowserView::RegisterScheme.
struct ResourceRequest {
  std::string url;
  std::string method;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
  std::optional<std::string> body;  // posted bytes, when there are any
};

struct ResourceResponse {
  std::string mimeType = "text/html";
  std::string data;
};

class BrowserClient {
 public:
  virtual ~BrowserClient() = default;

  // -- life span
  // The view exists and can load; posted from Create, so it comes after
  // Create returned.
  virtual void OnAfterCreated(BrowserView*) {}
  // The page called window.close, or CloseBrowser(false) asked. True: the
  // client will close the view itself (CloseBrowser(true) later); false:
  // the view closes now.
  virtual bool DoClose(BrowserView*) { return false; }
  // Last call for the view: its web view is going away.
  virtual void OnBeforeClose(BrowserView*) {}
  // The page asked for a new window (window.open, a target=_blank link).
  // No view is made; the client may show the address elsewhere.
  virtual void OnBeforePopup(BrowserView*, const std::string& /*targetUrl*/, bool /*userGesture*/) {}

  // -- loads (of the main frame; OnLoadEnd of subframes too)
  virtual void OnLoadingStateChange(BrowserView*, bool /*isLoading*/, bool /*canGoBack*/,
                                    bool /*canGoForward*/) {}
  // A load began, asked for by the owner or by the page; nothing of it has
  // arrived yet. Its OnLoadError, if any, comes after this. No address is
  // given: at this point WebKit may still name the page shown (when the page
  // navigated itself, or a request replaced another); OnLoadError names the
  // one that failed.
  virtual void OnProvisionalLoadStart(BrowserView*) {}
  // The document of url started arriving.
  virtual void OnLoadStart(BrowserView*, const std::string& /*url*/) {}
  // A frame's document finished loading (the main frame's once a load).
  // httpStatusCode: the main resource's status; 0 for addresses other than
  // http(s) and for subframes. The main frame's end is not called after
  // OnLoadError for the same load.
  virtual void OnLoadEnd(BrowserView*, const std::string& /*url*/, int /*httpStatusCode*/,
                         bool /*isMainFrame*/) {}
  // A stop gives code kErrAborted, as the page's own cancelled loads do.
  virtual void OnLoadError(BrowserView*, const LoadError&) {}

  // -- display
  virtual void OnTitleChange(BrowserView*, const std::string& /*title*/) {}
  // A message the page wrote to its console (any frame's). source and line:
  // where the message came from, for console.log and its kin the script
  // and line of the call (line 0 when the script ran without frames, as
  // JavaScriptCore runs one of nothing but calls with literal arguments);
  // the page's address when nothing names a script. Needs the context's
  // extension.
  virtual void OnConsoleMessage(BrowserView*, const std::string& /*message*/, const std::string& /*source*/,
                                int /*line*/) {}

  // -- input
  // True swallows the key: the page does not see it.
  virtual bool OnPreKeyEvent(BrowserView*, const KeyEvent&) { return false; }
  // The page's context menu is about to show. True: no menu at all.
  virtual bool OnBeforeContextMenu(BrowserView*) { return false; }
  // Something is dragged over the view; isLink when it carries addresses.
  // True refuses the drop.
  virtual bool OnDragEnter(BrowserView*, bool /*isLink*/) { return false; }

  // -- dialogs and permissions
  // True: the client answers through the callback (now or later); false:
  // WebKit shows its own dialog.
  virtual bool OnJSDialog(BrowserView*, const std::string& /*originUrl*/, JsDialogKind, const std::string& /*message*/,
                          const std::string& /*defaultPromptText*/, std::shared_ptr<JsDialogCallback>) {
    return false;
  }
  // True grants the page the position; other permission requests are denied.
  virtual bool OnRequestGeolocationPermission(BrowserView*, const std::string& /*originUrl*/) { return false; }

  // -- downloads
  // A download begins (a link with download, a response the view cannot
  // show). The callback chooses the file or refuses.
  virtual void OnBeforeDownload(BrowserView*, const DownloadItem&, std::shared_ptr<DownloadCallback> callback) {
    callback->Cancel();
  }
  // Progress, then once with isComplete or isCanceled.
  virtual void OnDownloadUpdated(BrowserView*, const DownloadItem&, std::shared_ptr<DownloadCallback>) {}

  // -- requests and processes
  // The content of a registered-scheme address; nullopt fails the load
  // (code kErrFileNotFound).
  virtual std::optional<ResourceResponse> GetResourceHandler(BrowserView*, const ResourceRequest&) {
    return std::nullopt;
  }
  // A message from the page's web process (ClientRenderer.* messages
  // included, after the view used them). True when handled.
  virtual bool OnProcessMessageReceived(BrowserView*, const ProcessMessage&) { return false; }
  // The web process of the view is gone; the view shows nothing until a
  // load.
  virtual void OnRenderProcessTerminated(BrowserView*, TerminationStatus) {}
};

}  // namespace web
