// The browser side's web context: the WebKitWebContext that web views are
// made with. It names the folder of the web-process extension (WebKit loads
// every library there, so an extension lives alone in its folder), hands the
// extension its initialisation data (the host's command text, program
// folder and Accept-Language), passes process messages from pages to one handler and sends
// messages to a page or to every web process. It may start a web process
// before any view needs one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glib-object.h>

#include "platform/web/render/process_message.h"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _GtkWidget GtkWidget;

namespace web {

class WebContext {
 public:
  struct Options {
    std::string extensionFolder;  // empty: no extension
    std::string commandText;
    std::string programFolder;
    // The Accept-Language header of every request of this context's pages
    // (a view may ask for its own); empty: WebKit's. Needs an extension.
    std::string acceptLanguage;
    // No disk cache or cookies on disk: what tests and one-off pages want.
    bool ephemeral = false;
    // Not ephemeral: the folder that holds the website data ("data/"), the
    // disk cache ("cache/") and the cookies ("cookies.sqlite", kept across
    // runs). Empty: WebKit's own folders and cookies in memory.
    std::string storageFolder;
    // Bytes an origin may keep in IndexedDB and the cache storage, beyond
    // which its writes fail with QuotaExceededError (localStorage keeps
    // WebKit's own cap); 0: WebKit's default. Origins framed by another get
    // a tenth, as WebKit gives them of any cap. An ephemeral context keeps
    // WebKit's default: WebKit sets the cap as a share of the volume that
    // holds the data, and such a context's data is on none.
    std::int64_t originStorageQuota = 0;
  };
  // `view` is null for a message sent to the web context rather than from a
  // page. True when handled.
  using MessageHandler = std::function<bool(WebKitWebView* view, const ProcessMessage& message)>;

  explicit WebContext(const Options& options);
  ~WebContext();
  WebContext(const WebContext&) = delete;
  WebContext& operator=(const WebContext&) = delete;

  WebKitWebContext* Get() const { return context_; }

  // The share of a volume of volumeBytes that WebKit must be given for a cap
  // of quotaBytes an origin: WebKit counts the volume in whole GiB (rounded
  // up) and truncates its product. -1 (WebKit's default) for no cap or no
  // volume.
  static double OriginStorageRatio(std::int64_t quotaBytes, std::uint64_t volumeBytes);
  // The size of the volume that holds path, or of its nearest existing
  // folder; 0 when none can be read.
  static std::uint64_t VolumeBytes(const std::string& path);

  // The command text handed to web processes that start after this call
  // (those running keep the one they got). UI thread.
  void SetCommandText(const std::string& commandText) { options_.commandText = commandText; }
  const std::string& CommandText() const { return options_.commandText; }

  // Starts a web process now, so that its start overlaps what the program
  // builds before its first page; the next view of NewView runs in it. It
  // gets the command text as it is now: what changes later must reach it
  // by a message (SendToAllExtensions). UI thread; a second call does
  // nothing while the first process waits for its view.
  void StartWebProcess();
  // A new view of this context, floating as webkit_web_view_new_with_context
  // gives it: the first after StartWebProcess shares the process started
  // then (and its settings and user content manager, which no other view
  // uses), any other gets what WebKit gives a view of its own. UI thread.
  GtkWidget* NewView();

  // The context the program made for the views of its components (a
  // component library makes one of its own when none is set). Not owned;
  // the program keeps it alive while views use it. Any thread.
  static void SetProcessDefault(WebContext* context);
  static WebContext* ProcessDefault();

  void SetMessageHandler(MessageHandler handler);
  // Routes the messages of a web view made with this context to the handler,
  // until the view is destroyed. Watching a view twice is harmless.
  void Watch(WebKitWebView* view);

  // Render-side OnProcessMessageReceived with the view's page id. False for
  // a view of another context or a message without a name.
  bool SendToPage(WebKitWebView* view, const ProcessMessage& message);
  // To every web process of this context (render side: page id 0).
  bool SendToAllExtensions(const ProcessMessage& message);

 private:
  static void OnInitializeExtensions(WebKitWebContext* context, gpointer self);
  static int OnViewMessage(WebKitWebView* view, void* message, gpointer self);
  static int OnContextMessage(WebKitWebContext* context, void* message, gpointer self);
  bool Dispatch(WebKitWebView* view, void* message);

  void DropSpareView();

  WebKitWebContext* context_ = nullptr;
  // The hidden view whose page holds the process StartWebProcess started.
  WebKitWebView* spareView_ = nullptr;
  Options options_;
  MessageHandler handler_;
  std::vector<std::unique_ptr<GWeakRef, void (*)(GWeakRef*)>> watched_;
};

}  // namespace web
