/*
 * Implements ClientHandler, which turns the view's events into decisions and host-window messages.
 * Loads go through LoadRules, keys through KeyRule, pop-ups through IsOpenablePopup, script
 * dialogs through a notice-box runner, and downloads through a download-task library and a
 * download-manager window. The process-wide seams (runner, address opener, library path) sit under
 * g_seamLock and are copied out before use, so none runs while holding it; the count of created
 * browsers sits under g_countLock. Per-handler state reached from other threads is guarded by the
 * recursive m_lock, and each message goes to whatever host window is set at the time of the call.
 */
#include "browser/components/navcore/client_handler.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "browser/components/navcore/fetchtask_loader.h"
#include "browser/components/noticebox/notice_box.h"
#include "browser/components/public/component_path.h"
#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/download_records.h"
#include "browser/components/public/logger.h"
#include "browser/components/public/navcore_messages.h"
#include "platform/desktop/open_address.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace navcore {

namespace {

// Posted with zero arguments, once per handler, when the first console message is written.
constexpr UINT kWmCommand = 0x0111;
constexpr int kModeAlert = 0;
constexpr int kModeConfirm = 1;
// The notice box's mode numbers for alert, confirm and prompt, chosen in OnJSDialog.
constexpr int kModePrompt = 8192;

// Guards the three seams below; each is read by copying it under the lock.
std::mutex g_seamLock;
NoticeBoxRunner g_noticeBoxRunner;
AddressOpener g_addressOpener;
std::string g_downloadTaskLibrary;

std::mutex g_countLock;
// Counts every OnAfterCreated of any handler; DoClose compares it with one.
int g_createdBrowsers = 0;

// The box reads its skin archive from the toolkit's resource path; a
// program that set none gets the skin/ folder beside the components, where
// the archive ships with the host's own.
void EnsureResourcePath() {
  // A resource path the program already set is kept. When resolution fails, the path stays empty
  // and the box runs without this folder.
  if (!CPaintManagerUI::GetResourcePath().empty()) return;
  try {
    std::filesystem::path folder = std::filesystem::path(Dorvik::ResolveComponentPath("Navcore.dll")).parent_path();
    CPaintManagerUI::SetResourcePath(folder.string() + "/skin/");
  } catch (const Dorvik::Exception& e) {
    Logger::Instance().LogError("no folder for the notice box's skin: %s", e.GetMessageText().c_str());
  }
}

unsigned DefaultNoticeBoxRunner(std::string& typed, HWND owner, const std::string& text, const std::string& origin,
                                int mode, const std::string& defaultPrompt) {
  EnsureResourcePath();
  return noticebox::RunNoticeBox(typed, owner, text, origin, mode, defaultPrompt);
}

NoticeBoxRunner CurrentRunner() {
  std::lock_guard<std::mutex> guard(g_seamLock);
  // The runner is copied under the lock and run outside it. A box that runs its own loop never
  // holds g_seamLock, and a SetNoticeBoxRunner meanwhile affects only later boxes.
  return g_noticeBoxRunner ? g_noticeBoxRunner : NoticeBoxRunner(DefaultNoticeBoxRunner);
}

bool OpenWithDesktop(const std::string& address) {
  AddressOpener opener;
  {
    std::lock_guard<std::mutex> guard(g_seamLock);
    // Copied out so the opener runs without the lock. An empty one falls through to
    // desktop::OpenAddress, whose failure is logged.
    opener = g_addressOpener;
  }
  if (opener) return opener(address);
  std::string error;
  if (desktop::OpenAddress(address, &error)) return true;
  Logger::Instance().LogWarn("cannot open the pop-up address %s: %s", address.c_str(), error.c_str());
  return false;
}

std::string DownloadTaskLibrary() {
  {
    std::lock_guard<std::mutex> guard(g_seamLock);
    // A path set by SetDownloadTaskLibrary wins. Otherwise the one beside the components is used;
    // a resolution failure is logged and gives empty text, on which OnBeforeDownload cancels the
    // download.
    if (!g_downloadTaskLibrary.empty()) return g_downloadTaskLibrary;
  }
  try {
    return Dorvik::ResolveComponentPath(kDownloadTaskLibrary);
  } catch (const Dorvik::Exception& e) {
    Logger::Instance().LogError("%s", e.GetMessageText().c_str());
    return {};
  }
}

// The process's switches "--url=..." and "--mouse-cursor-change-disabled".
void ReadSwitches(std::string* url, bool* cursorChangeDisabled) {
  // The command line holds NUL-separated words. An unreadable file gives no words and leaves both
  // outputs as they were.
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::size_t begin = 0;
  while (begin < all.size()) {
    std::size_t end = all.find('\0', begin);
    if (end == std::string::npos) end = all.size();
    std::string_view word(all.data() + begin, end - begin);
    if (word.substr(0, 6) == "--url=") *url = std::string(word.substr(6));
    if (word == "--mouse-cursor-change-disabled") *cursorChangeDisabled = true;
    begin = end + 1;
  }
}

// The log's folder (see config/log.conf): beside browser.log.
std::string ConsoleLogFile() {
  // With HOME unset or empty the folder is /.cache/brelo. A failure to create it is ignored here;
  // fopen in OnConsoleMessage then fails and the line is dropped.
  const char* home = std::getenv("HOME");
  std::filesystem::path folder = std::filesystem::path(home && *home ? home : "/") / ".cache" / "brelo";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return (folder / "console.log").string();
}

HWND TopLevelOf(HWND window) {
  // Climbs parents until one has none; a window without a parent is returned as it is.
  for (HWND parent = win::GetParent(window); parent; parent = win::GetParent(window)) window = parent;
  return window;
}

// Keeps the low 32 bits as signed: 5,000,000,000 gives 705,032,704, and 3,000,000,000 gives
// -1,294,967,296.
std::int32_t Low32(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

HWND FindDownloadManager() { return win::FindWindow(kDownloadManagerClass, kDownloadManagerTitle); }

// The bytes go by pointer inside a stack structure, so they are valid only during the SendMessage
// call.
void SendRecord(HWND target, UINT tag, const std::string& bytes) {
  COPYDATASTRUCT data;
  data.dwData = tag;
  data.cbData = static_cast<DWORD>(bytes.size());
  data.lpData = bytes.data();
  win::SendMessage(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

}  // namespace

void SetNoticeBoxRunner(NoticeBoxRunner runner) {
  std::lock_guard<std::mutex> guard(g_seamLock);
  // An empty function restores the default runner, because CurrentRunner falls back when the
  // stored one is empty.
  g_noticeBoxRunner = std::move(runner);
}

void SetAddressOpener(AddressOpener opener) {
  std::lock_guard<std::mutex> guard(g_seamLock);
  g_addressOpener = std::move(opener);
}

void SetDownloadTaskLibrary(const std::string& path) {
  std::lock_guard<std::mutex> guard(g_seamLock);
  g_downloadTaskLibrary = path;
}

int CreatedBrowserCount() {
  std::lock_guard<std::mutex> guard(g_countLock);
  return g_createdBrowsers;
}

void ResetCreatedBrowserCountForTesting() {
  std::lock_guard<std::mutex> guard(g_countLock);
  g_createdBrowsers = 0;
}

// Starts from the default address and lets a --url= switch override it. The cursor switch makes
// OnAfterCreated call DisableCursorChanges on every view this handler gets.
ClientHandler::ClientHandler() : m_startupAddress(kDefaultStartupAddress) {
  DeclarePointerMessages();
  ReadSwitches(&m_startupAddress, &m_mouseCursorChangeDisabled);
}

void ClientHandler::SetHostWindow(HWND host) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_hostWindow = host;
}

HWND ClientHandler::HostWindow() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_hostWindow;
}

std::shared_ptr<PageView> ClientHandler::MainBrowser() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_mainBrowser;
}

bool ClientHandler::HasDownloadCallback() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_downloadCallback != nullptr;
}

void ClientHandler::CancelStoredDownload() {
  std::shared_ptr<web::DownloadCallback> callback;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    callback = m_downloadCallback;
  }
  // Cancels outside the lock. The callback stays stored, so HasDownloadCallback still answers
  // true.
  if (callback) callback->Cancel();
}

void ClientHandler::DropStoredDownloadForTesting() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_downloadCallback.reset();
}

std::string ClientHandler::ConsoleLogPath() const {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_consoleLogPath;
}

// Checked anew on each call against whatever host is set now.
bool ClientHandler::HostExists() const { return win::IsWindow(HostWindow()); }

void ClientHandler::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
  win::PostMessage(HostWindow(), message, wParam, lParam);
}

LRESULT ClientHandler::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  return win::SendMessage(HostWindow(), message, wParam, lParam);
}

void ClientHandler::OnAfterCreated(const std::shared_ptr<PageView>& view) {
  if (!view) return;
  // Done before taking the lock, for every view, main or not.
  if (m_mouseCursorChangeDisabled) view->DisableCursorChanges();
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // The first view becomes the main browser and its identifier is remembered. Later views are kept
  // only when they are pop-ups; any other view is not held.
  if (!m_mainBrowser) {
    m_mainBrowser = view;
    m_mainBrowserId = view->Identifier();
  } else if (view->IsPopup()) {
    m_popups.push_back(view);
  }
  // kMsgBrowserCreated is queued even when no host exists; kMsgBrowserReady is sent only to an
  // existing host.
  Post(kMsgBrowserCreated, 0, 0);
  if (HostExists()) Send(kMsgBrowserReady, 0, 0);
  // Taken while m_lock is still held, so here m_lock comes before g_countLock.
  std::lock_guard<std::mutex> count(g_countLock);
  ++g_createdBrowsers;
}

bool ClientHandler::DoClose(PageView* view) {
  // Only the main view's close marks the handler as closing and posts kMsgCloseItem. The answer is
  // false only while exactly one browser has been made in the process, whichever view is closing.
  if (view && view->Identifier() == m_mainBrowserId && MainBrowser()) {
    view->ParentWindowWillClose();
    m_closing = true;
    Post(kMsgCloseItem, 0, 0);
  }
  return CreatedBrowserCount() != 1;
}

void ClientHandler::OnBeforeClose(PageView* view) {
  if (!view) return;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // Matched by identifier. A matching pop-up entry is erased, and a view that is neither is
  // ignored.
  if (m_mainBrowser && view->Identifier() == m_mainBrowserId) {
    m_mainBrowser.reset();
  } else if (view->IsPopup()) {
    std::erase_if(m_popups, [&](const auto& popup) { return popup->Identifier() == view->Identifier(); });
  }
}

void ClientHandler::OnBeforePopup(const std::string& targetUrl) {
  // No second view: the address goes to the desktop, and only when it is
  // one a browser or mail program should open (never file: or a script).
  if (!IsOpenablePopup(targetUrl)) {
    Logger::Instance().LogWarn("pop-up refused: %s", targetUrl.c_str());
    return;
  }
  OpenWithDesktop(targetUrl);
}

void ClientHandler::OnLoadingStateChange(bool, bool canGoBack, bool canGoForward) {
  if (!HostExists()) return;
  // Both flags go as 0 or 1 in lParam; isLoading is not passed on.
  Post(kMsgCanGoBack, 0, canGoBack ? 1 : 0);
  Post(kMsgCanGoForward, 0, canGoForward ? 1 : 0);
}

void ClientHandler::OnLoadRequested(const std::string& url) { m_rules.OnLoadRequested(url); }

void ClientHandler::OnLoadBegun() { m_rules.OnLoadBegun(); }

void ClientHandler::OnLoadStart(const std::string& url) {
  // Only starts that LoadRules accepts reach the host, as kMsgLoadState with 1.
  if (m_rules.OnLoadStart(url, true) && HostExists()) Post(kMsgLoadState, 0, 1);
}

void ClientHandler::OnLoadEnd(PageView& view, const std::string& url, bool isMainFrame) {
  // An end that LoadRules rejects changes nothing. An accepted one posts 0 to an existing host and
  // repaints the view even when no host exists.
  if (!m_rules.OnLoadEnd(url, isMainFrame)) return;
  if (HostExists()) Post(kMsgLoadState, 0, 0);
  view.Invalidate();
}

void ClientHandler::OnLoadError(PageView& view, const web::LoadError& error) {
  switch (m_rules.OnLoadError(error.code, error.url)) {
    case LoadRules::ErrorAction::kNothing:
      break;
    case LoadRules::ErrorAction::kShowErrorPage:
      // LoadRules is told of a requested load with no address before the error page is loaded.
      OnLoadRequested("");
      view.LoadErrorPage(BuildErrorPage(error.url, error.text, error.code), error.url);
      break;
    case LoadRules::ErrorAction::kReload:
      // The failed address, not the view's: after a failure the view may
      // hold WebKit's own error content.
      OnLoadRequested(error.url);
      view.LoadUrl(error.url);
      break;
  }
}

void ClientHandler::OnTitleChange(const std::string& title) {
  m_rules.OnTitleChange();
  if (!HostExists()) return;
  // The title goes as a heap copy that includes its NUL. Once posted, freeing it is left to the
  // receiver; it is deleted here only when the post fails.
  char* copy = new char[title.size() + 1];
  std::memcpy(copy, title.c_str(), title.size() + 1);
  if (!win::PostMessage(HostWindow(), kMsgTitleChanged, 0, reinterpret_cast<LPARAM>(copy))) delete[] copy;
  Post(kMsgDownloadStarting, 0, 0);
}

void ClientHandler::OnConsoleMessage(const std::string& message, const std::string& source, int line) {
  bool first = false;
  std::string path;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The path is found on the first message only. The lock covers just the path; the file is
    // opened, appended to and closed for each message outside it.
    if (m_consoleLogPath.empty()) {
      m_consoleLogPath = ConsoleLogFile();
      first = true;
    }
    path = m_consoleLogPath;
  }
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) return;
  std::string text = ConsoleLogLine(message, source, line);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  // Only the message that set the path posts, and only to an existing host. If that first open
  // failed, no post is made, and later messages never post.
  if (first && HostExists()) Post(kWmCommand, 0, 0);
}

bool ClientHandler::OnPreKeyEvent(const web::KeyEvent& event) {
  // Each web key type maps to a KeyKind. KeyRule decides with the key code and whether an editable
  // field has focus; true comes back for swallowed keys and for the two that post to the host.
  KeyKind kind = KeyKind::kRawKeyDown;
  switch (event.type) {
    case web::KeyEventType::kRawKeyDown: kind = KeyKind::kRawKeyDown; break;
    case web::KeyEventType::kKeyDown: kind = KeyKind::kKeyDown; break;
    case web::KeyEventType::kKeyUp: kind = KeyKind::kKeyUp; break;
    case web::KeyEventType::kChar: kind = KeyKind::kChar; break;
  }
  switch (KeyRule(kind, event.windowsKeyCode, event.focusOnEditableField)) {
    case KeyAction::kPass: return false;
    case KeyAction::kSwallow: return true;
    case KeyAction::kPostDevTools: Post(kMsgShowDevTools, 0, 0); return true;
    case KeyAction::kPostReload: Post(kMsgReload, 0, 0); return true;
  }
  return false;
}

bool ClientHandler::OnJSDialog(const std::string& originUrl, web::JsDialogKind kind, const std::string& message,
                               const std::string& defaultPromptText,
                               const std::shared_ptr<web::JsDialogCallback>& callback) {
  // Any kind other than alert or confirm is treated as a prompt.
  int mode = kind == web::JsDialogKind::kAlert ? kModeAlert : kind == web::JsDialogKind::kConfirm ? kModeConfirm
                                                                                                   : kModePrompt;
  std::string typed;
  // The box is owned by the host's top-level window.
  HWND owner = TopLevelOf(HostWindow());
  // The caption names where the page came from, not the whole address.
  unsigned answer = CurrentRunner()(typed, owner, message, DialogOrigin(originUrl), mode, defaultPromptText);
  if (kind == web::JsDialogKind::kAlert || !callback) return true;  // an alert is released unanswered
  // Only button 1 accepts. A cancelled confirm gives Continue(false, ""), and a prompt passes its
  // typed text only when accepted.
  bool accepted = answer == 1;
  callback->Continue(accepted, kind == web::JsDialogKind::kPrompt && accepted ? typed : std::string());
  return true;
}

void ClientHandler::OnBeforeDownload(const web::DownloadItem& item,
                                     const std::shared_ptr<web::DownloadCallback>& callback) {
  // The host is told before the task library is loaded.
  if (HostExists()) Send(kMsgDownloadStarting, 0, 0);
  // Sizes beyond 32 bits wrap, as in Low32.
  std::int32_t total = Low32(item.totalBytes);

  std::string error;
  std::string library = DownloadTaskLibrary();
  // With no library path there is no task and the log shows an empty error text; in either failure
  // the download is cancelled.
  Dorvik::IDownloadTask* task = library.empty() ? nullptr : LoadDownloadTask(library, &error);
  if (!task) {
    Logger::Instance().LogError("download dropped, no download task: %s", error.c_str());
    if (callback) callback->Cancel();
    return;
  }
  std::string savePath;
  bool flag = false;
  // The task may fill savePath and flag. It is released right after this call, so nothing of it is
  // kept.
  bool taken = task->StartDownload(HostWindow(), item.url, savePath, item.suggestedName, flag, total);
  task->Release();

  if (!taken) {
    // The refused download is this one, not the one stored from earlier
    // progress, which may still be running.
    if (callback) callback->Cancel();
    // When set (the default), kMsgCloseItem is sent after a refusal as well as after a finished
    // download.
    if (m_closeAfterDownload) Send(kMsgCloseItem, 0, 0);
    return;
  }

  Post(kMsgDownloadTaken, 0, 0);
  // Kept on the handler and sent with every later progress record and with the done message.
  m_downloadStartTime = Low32(static_cast<std::int64_t>(std::time(nullptr)));
  DownloadHandOff record;
  record.flag = flag;
  record.url = item.url;
  record.savePath = savePath;
  record.totalBytes = total;
  record.startTime = m_downloadStartTime;
  record.hostWindow = HostWindow();
  // With a manager window, that window is shown, brought forward and sent the record as
  // WM_COPYDATA bytes. Without one, the host gets a pointer to this stack record, valid only
  // during the Send.
  HWND manager = FindDownloadManager();
  if (manager) {
    win::ShowWindow(manager, win::IsIconic(manager) ? SW_RESTORE : SW_SHOW);
    win::SetForegroundWindow(manager);
    if (auto bytes = EncodeHandOff(record)) {
      SendRecord(manager, kMsgDownloadHandOff, *bytes);
    } else {
      Logger::Instance().LogError("download hand-off not sent: its texts are not UTF-8");
    }
  } else {
    Send(kMsgDownloadHandOff, 0, reinterpret_cast<LPARAM>(&record));
  }
  // The view continues with whatever path the task filled in, which may be empty.
  if (callback) callback->Continue(savePath);
}

void ClientHandler::OnDownloadUpdated(const web::DownloadItem& item,
                                      const std::shared_ptr<web::DownloadCallback>& callback) {
  // Each update goes to a manager window when one exists and replaces the stored callback that
  // CancelStoredDownload uses.
  DownloadProgress progress;
  progress.speed = Low32(item.currentSpeed);
  progress.percent = item.percentComplete;
  progress.receivedBytes = Low32(item.receivedBytes);
  progress.startTime = m_downloadStartTime;
  HWND manager = FindDownloadManager();
  if (manager) SendRecord(manager, kMsgDownloadProgress, EncodeProgress(progress));
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_downloadCallback = callback;
  }
  if (!item.isComplete) return;
  // Only a completed update with percent -1 sends kMsgDownloadDone, carrying the received bytes
  // and the start time.
  if (item.percentComplete == -1 && manager && win::IsWindow(manager)) {
    win::SendMessage(manager, kMsgDownloadDone, static_cast<WPARAM>(static_cast<std::uint32_t>(progress.receivedBytes)),
                     static_cast<LPARAM>(m_downloadStartTime));
  }
  if (m_closeAfterDownload) Send(kMsgCloseItem, 0, 0);
}

std::optional<web::ResourceResponse> ClientHandler::GetResourceHandler(const web::ResourceRequest& request) {
  auto resource = ParseTestResourcePath(request.url);
  // Only an address that ParseTestResourcePath accepts with the name request.html is answered; any
  // other request gets nullopt.
  if (!resource || resource->name != "request.html") return std::nullopt;
  DumpedRequest dump{request.url, request.method, request.headers, request.body};
  return web::ResourceResponse{"text/html", BuildRequestDump(dump)};
}

bool ClientHandler::OnProcessMessageReceived(const std::string& name) {
  // Answers true only for this one message name.
  return name == "ClientRenderer.FocusedNodeChanged";
}

void ClientHandler::OnRenderProcessTerminated(PageView& view) {
  std::string url = view.GetUrl();
  for (char& c : url) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A crash while on the startup page, matched by prefix after lowercasing the page address, is
  // left alone. On any other page LoadRules is told first and the startup address is loaded.
  if (url.rfind(m_startupAddress, 0) == 0) return;
  OnLoadRequested(m_startupAddress);
  view.LoadUrl(m_startupAddress);
}

}  // namespace navcore
