#include "platform/web/web_context.h"

#include <sys/statvfs.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <utility>

#include "platform/web/render/client_renderer.h"
#include "platform/web/render/render_init_data.h"

namespace web {

namespace {

constexpr char kWatchedKey[] = "brelo-web-context-watched";
constexpr std::uint64_t kVolumeUnit = std::uint64_t{1} << 30;
std::atomic<WebContext*> g_processDefault{nullptr};

// WebKit asks its embedder nothing when a page wants room: the one cap an
// embedder sets is the construct-only "origin-storage-ratio" of the data
// manager, a share of the volume the data lives on. So every context gets a
// manager of its own, the ratio of the cap on that volume with it.
WebKitWebsiteDataManager* NewDataManager(const WebContext::Options& options) {
  // Kept in memory: WebKit finds no volume to take a share of and keeps its
  // default cap whatever the ratio.
  if (options.ephemeral) {
    return WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "is-ephemeral", TRUE, nullptr));
  }
  // WebKit's own folders lie in the user's data folder.
  std::string data = options.storageFolder.empty() ? g_get_user_data_dir() : options.storageFolder + "/data";
  double ratio = options.originStorageQuota > 0
                     ? WebContext::OriginStorageRatio(options.originStorageQuota, WebContext::VolumeBytes(data))
                     : -1.0;
  if (options.storageFolder.empty()) return webkit_website_data_manager_new("origin-storage-ratio", ratio, nullptr);
  std::string cache = options.storageFolder + "/cache";
  return webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(),
                                         "origin-storage-ratio", ratio, nullptr);
}

}  // namespace

double WebContext::OriginStorageRatio(std::int64_t quotaBytes, std::uint64_t volumeBytes) {
  if (quotaBytes <= 0 || volumeBytes == 0) return -1.0;
  std::uint64_t counted = (volumeBytes + kVolumeUnit - 1) / kVolumeUnit * kVolumeUnit;
  // Half a byte over: WebKit's product, truncated, never falls short of the
  // cap by a rounding of the division.
  return std::min(1.0, (static_cast<double>(quotaBytes) + 0.5) / static_cast<double>(counted));
}

std::uint64_t WebContext::VolumeBytes(const std::string& path) {
  std::error_code ec;
  for (std::filesystem::path at = std::filesystem::absolute(path, ec); !ec && !at.empty(); at = at.parent_path()) {
    struct statvfs volume;
    if (statvfs(at.c_str(), &volume) == 0) return static_cast<std::uint64_t>(volume.f_blocks) * volume.f_frsize;
    if (at == at.root_path()) break;
  }
  return 0;
}

void WebContext::SetProcessDefault(WebContext* context) { g_processDefault.store(context); }

WebContext* WebContext::ProcessDefault() { return g_processDefault.load(); }

WebContext::WebContext(const Options& options) : options_(options) {
  WebKitWebsiteDataManager* manager = NewDataManager(options);
  context_ = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  if (!options.ephemeral && !options.storageFolder.empty()) {
    // WebKit makes the file and its folders when it first writes a cookie.
    std::string cookies = options.storageFolder + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context_), cookies.c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  if (!options.extensionFolder.empty()) {
    webkit_web_context_set_web_extensions_directory(context_, options.extensionFolder.c_str());
  }
  // Set when WebKit asks, so that every web process started later gets it.
  g_signal_connect(context_, "initialize-web-extensions", G_CALLBACK(OnInitializeExtensions), this);
  g_signal_connect(context_, "user-message-received", G_CALLBACK(OnContextMessage), this);
}

WebContext::~WebContext() {
  DropSpareView();
  for (auto& weak : watched_) {
    if (GObject* view = static_cast<GObject*>(g_weak_ref_get(weak.get()))) {
      g_signal_handlers_disconnect_by_data(view, this);
      g_object_set_data(view, kWatchedKey, nullptr);
      g_object_unref(view);
    }
  }
  g_signal_handlers_disconnect_by_data(context_, this);
  g_object_unref(context_);
}

void WebContext::OnInitializeExtensions(WebKitWebContext* context, gpointer self) {
  auto* me = static_cast<WebContext*>(self);
  webkit_web_context_set_web_extensions_initialization_user_data(
      context, RenderInitDataToVariant({me->options_.commandText, me->options_.programFolder, me->options_.acceptLanguage}));
}

void WebContext::StartWebProcess() {
  if (spareView_) return;
  spareView_ = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new_with_context(context_)));
  // WebKitGTK 4.1 has no prewarm. A message to a page launches its process
  // without loading a document, so no script context is made for it and no
  // extension code runs for a page; the render side drops the message.
  webkit_web_view_send_message_to_page(spareView_, webkit_user_message_new(kStartProcessName, nullptr), nullptr,
                                       nullptr, nullptr);
}

GtkWidget* WebContext::NewView() {
  if (!spareView_) return webkit_web_view_new_with_context(context_);
  // A related view shares the process; its page is made there at once, so
  // the process outlives the spare page.
  GtkWidget* view = webkit_web_view_new_with_related_view(spareView_);
  DropSpareView();
  return view;
}

void WebContext::DropSpareView() {
  if (!spareView_) return;
  gtk_widget_destroy(GTK_WIDGET(spareView_));
  g_object_unref(spareView_);
  spareView_ = nullptr;
}

void WebContext::SetMessageHandler(MessageHandler handler) { handler_ = std::move(handler); }

void WebContext::Watch(WebKitWebView* view) {
  if (!view || webkit_web_view_get_context(view) != context_) return;
  if (g_object_get_data(G_OBJECT(view), kWatchedKey) == this) return;
  g_object_set_data(G_OBJECT(view), kWatchedKey, this);
  // A view that outlives this object is cut off in the destructor.
  g_signal_connect(view, "user-message-received", G_CALLBACK(OnViewMessage), this);
  auto* weak = new GWeakRef;
  g_weak_ref_init(weak, view);
  watched_.emplace_back(weak, [](GWeakRef* w) {
    g_weak_ref_clear(w);
    delete w;
  });
}

bool WebContext::Dispatch(WebKitWebView* view, void* message) {
  if (!handler_) return false;
  auto* m = static_cast<WebKitUserMessage*>(message);
  ProcessMessage pm;
  const char* name = webkit_user_message_get_name(m);
  pm.name = name ? name : "";
  pm.arguments = ListFromVariant(webkit_user_message_get_parameters(m));
  return handler_(view, pm);
}

int WebContext::OnViewMessage(WebKitWebView* view, void* message, gpointer self) {
  return static_cast<WebContext*>(self)->Dispatch(view, message);
}

int WebContext::OnContextMessage(WebKitWebContext*, void* message, gpointer self) {
  return static_cast<WebContext*>(self)->Dispatch(nullptr, message);
}

bool WebContext::SendToPage(WebKitWebView* view, const ProcessMessage& message) {
  if (!view || message.name.empty() || webkit_web_view_get_context(view) != context_) return false;
  WebKitUserMessage* m = webkit_user_message_new(message.name.c_str(), ListToVariant(message.arguments));
  webkit_web_view_send_message_to_page(view, m, nullptr, nullptr, nullptr);
  return true;
}

bool WebContext::SendToAllExtensions(const ProcessMessage& message) {
  if (message.name.empty()) return false;
  WebKitUserMessage* m = webkit_user_message_new(message.name.c_str(), ListToVariant(message.arguments));
  webkit_web_context_send_message_to_all_extensions(context_, m);
  return true;
}

}  // namespace web
