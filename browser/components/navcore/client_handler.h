// The client of the one web view the web-logic component makes in a host
// window: it answers the view's questions (keys, pop-ups, downloads, script
// dialogs, test resources) and tells the host window what to show through
// the messages of navcore_messages.h. Calls come on the UI thread; the lock
// guards what the component touches from other threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "browser/components/navcore/navcore_rules.h"
#include "browser/components/navcore/page_view.h"
#include "platform/web/browser_client.h"
#include "platform/win/types.h"

namespace navcore {

// Shows a notice box over owner and answers its button (1 for "确定");
// typed gets what was typed into a prompt's field. mode: 0 alert, 1
// confirm, 8192 prompt.
using NoticeBoxRunner = std::function<unsigned(std::string& typed, HWND owner, const std::string& text,
                                               const std::string& origin, int mode, const std::string& defaultPrompt)>;
// Null restores the default runner.
void SetNoticeBoxRunner(NoticeBoxRunner runner);

// Opens an address with the desktop's handler; false when none took it.
using AddressOpener = std::function<bool(const std::string& address)>;
void SetAddressOpener(AddressOpener opener);  // null: the desktop's

// The download-task library's path; empty: the one beside the components.
void SetDownloadTaskLibrary(const std::string& path);

inline constexpr const char* kDefaultStartupAddress = "http://www.brelo.example/";

class ClientHandler : public std::enable_shared_from_this<ClientHandler> {
 public:
  ClientHandler();

  void SetHostWindow(HWND host);
  HWND HostWindow() const;
  void SetCloseAfterDownload(bool value) { m_closeAfterDownload = value; }

  std::shared_ptr<PageView> MainBrowser() const;
  bool IsClosing() const { return m_closing; }
  bool HasDownloadCallback() const;
  void CancelStoredDownload();
  // Tests only: lets go of the stored download, whose WebKit object keeps
  // the context's network process running.
  void DropStoredDownloadForTesting();
  const LoadRules& Rules() const { return m_rules; }
  const std::string& StartupAddress() const { return m_startupAddress; }
  std::string ConsoleLogPath() const;

  // -- life span
  void OnAfterCreated(const std::shared_ptr<PageView>& view);
  // With no view only the answer is computed.
  bool DoClose(PageView* view);
  void OnBeforeClose(PageView* view);
  // Refuses the pop-up; web and mail addresses go to the desktop.
  void OnBeforePopup(const std::string& targetUrl);

  // -- loads (main frame, but for OnLoadEnd)
  void OnLoadingStateChange(bool isLoading, bool canGoBack, bool canGoForward);
  // A load asked of the view by the component's owner (empty: back,
  // forward, reload, or a stop), and WebKit's start of a load: only the
  // failure of the load in progress counts toward the reloads (LoadRules).
  void OnLoadRequested(const std::string& url);
  void OnLoadBegun();
  void OnLoadStart(const std::string& url);
  void OnLoadEnd(PageView& view, const std::string& url, bool isMainFrame);
  void OnLoadError(PageView& view, const web::LoadError& error);
  void OnTitleChange(const std::string& title);
  void OnConsoleMessage(const std::string& message, const std::string& source, int line);

  // -- input and permissions
  bool OnPreKeyEvent(const web::KeyEvent& event);
  bool OnBeforeContextMenu() { return true; }
  bool OnDragEnter(bool isLink) { return isLink; }
  bool OnRequestGeolocationPermission() { return true; }
  // Unknown schemes never run a program.
  bool OnProtocolExecution(const std::string&) { return false; }
  bool OnJSDialog(const std::string& originUrl, web::JsDialogKind kind, const std::string& message,
                  const std::string& defaultPromptText, const std::shared_ptr<web::JsDialogCallback>& callback);

  // -- downloads
  void OnBeforeDownload(const web::DownloadItem& item, const std::shared_ptr<web::DownloadCallback>& callback);
  void OnDownloadUpdated(const web::DownloadItem& item, const std::shared_ptr<web::DownloadCallback>& callback);

  // -- requests and processes
  std::optional<web::ResourceResponse> GetResourceHandler(const web::ResourceRequest& request);
  bool OnProcessMessageReceived(const std::string& name);
  void OnRenderProcessTerminated(PageView& view);

 private:
  bool HostExists() const;
  void Post(UINT message, WPARAM wParam, LPARAM lParam) const;
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const;

  std::int32_t m_downloadStartTime = 0;
  std::shared_ptr<web::DownloadCallback> m_downloadCallback;
  std::shared_ptr<PageView> m_mainBrowser;
  std::vector<std::shared_ptr<PageView>> m_popups;
  HWND m_hostWindow = nullptr;
  int m_mainBrowserId = 0;
  bool m_closing = false;
  std::string m_consoleLogPath;
  std::string m_startupAddress;
  bool m_mouseCursorChangeDisabled = false;
  bool m_closeAfterDownload = true;
  LoadRules m_rules;
  mutable std::recursive_mutex m_lock;
};

// Browsers made through any handler in this process; only grows.
int CreatedBrowserCount();
// Tests only: back to none made, as in a new process.
void ResetCreatedBrowserCountForTesting();

}  // namespace navcore
