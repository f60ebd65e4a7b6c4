// CPelioBrowser: tasklane's top-level window. A caption with a strip of
// tabs, one container child window in which the page manager ("Pagehost",
// loaded through the component list) makes a page window per tab, and a
// loading window over the page area. The window also answers the host's
// command protocol: command blocks in WM_COPYDATA and behind the private
// messages 11025 to 11052 (pointers, so only from inside this process).
//
// Made by main: SetTitle, SetProjectName, SetStartAddress, then Create
// (no parent, the project name as window name, WS_OVERLAPPEDWINDOW |
// WS_VISIBLE, 1,000 x 800). The object deletes itself when its window is
// gone (OnFinalMessage); destroying the window ends the message loop.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "browser/components/public/host_command_block.h"
#include "browser/components/public/ipagehost.h"
#include "browser/components/public/iplugbay.h"
#include "browser/host/child_pelio_browser.h"
#include "browser/host/gif_child_wnd.h"
#include "browser/host/host_commands.h"
#include "browser/host/window_impl_base.h"
#include "ui/shadow_window.h"

class COptionUI;
class CContainerUI;
class CLabelUI;

namespace tasklane {

inline constexpr const char* kHostWindowClass = "pelioVestraBrowser";
inline constexpr const char* kHostSkinFile = "xml/peliobrowser.xml";
// The main program's window: class "ZMainFrame" (followed by the project
// name for the watch timer), empty title.
inline constexpr const char* kMainFrameClass = "ZMainFrame";

// The private messages of the host window.
inline constexpr UINT kMsgShowLoadedPage = 3030;    // posted to itself after a loaded command
inline constexpr UINT kMsgClosePage = 11025;        // block
inline constexpr UINT kMsgTitle = 11031;            // block; no effect
inline constexpr UINT kMsgShrinkPage = 11037;       // block
inline constexpr UINT kMsgLoading = 11042;          // block
inline constexpr UINT kMsgLoaded = 11043;           // block
inline constexpr UINT kMsgReload = 11044;           // no parameters
inline constexpr UINT kMsgClosePage2 = 11046;       // block
inline constexpr UINT kMsgCopiedBlock = 11047;      // block posted to itself from WM_COPYDATA
inline constexpr UINT kMsgOpenPage = 11051;         // block
inline constexpr UINT kMsgForwardAddress = 11052;   // block
// To the main window when the close button is clicked (wParam 2).
inline constexpr UINT kMsgHostClosing = 2039;
inline constexpr UINT_PTR kWatchTimerId = 11130;
inline constexpr UINT kWatchTimerMs = 2000;

// Declares the block-carrying messages as pointer messages, so that this
// process drops them when they come from another one. Once, before the
// first host window exists; later calls do nothing.
void DeclareHostPointerMessages();

}  // namespace tasklane

class CPelioBrowser : public CWindowImplBase {
 public:
  CPelioBrowser();
  ~CPelioBrowser() override;

  // The page title shown in the caption ("labtitle"); fixed for the
  // host's life.
  void SetTitle(const std::string& title);
  // The watch timer closes the window when no window of class
  // "ZMainFrame" + projectName with an empty title exists any more.
  void SetProjectName(const std::string& projectName);
  // The address of the first page.
  void SetStartAddress(const std::string& address);
  // Called with the item's identifier each time a loaded page is shown
  // and the loading window hidden (the screenshot seam of main).
  void SetPageShownHook(std::function<void(const std::string&)> hook) { m_pageShownHook = std::move(hook); }

  std::string GetWindowClassName() const override { return tasklane::kHostWindowClass; }
  std::string GetSkinFile() override { return tasklane::kHostSkinFile; }

  // ---- what tests and main look at ----
  Dorvik::IPagehost* GetPagehost() const { return m_pagehost; }
  CChildPelioBrowser* GetContainerWindow() const { return m_container; }
  CGifChildWnd* GetLoadingWindow() const { return m_loading; }
  // Item identifiers in tab order.
  std::vector<std::string> ItemIds() const;
  // The selected item's identifier; empty when none is selected.
  std::string SelectedItemId() const;
  // Whether the item is marked loading; false for an unknown identifier.
  bool IsItemLoading(const std::string& itemId) const;
  // The window of class "ZMainFrame" found at "windowinit"; may be null.
  HWND MainWindow() const { return m_mainWindow; }
  // Blocks copied from WM_COPYDATA whose 11047 has not run yet.
  std::size_t PendingBlockCount() const { return m_pendingBlocks.size(); }

 protected:
  bool IsClickableCaptionControl(CControlUI* control) override;
  void InitWindow() override;
  void OnWindowCreated() override;
  void OnNotify(TNotifyUI& msg) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  // Every message passes the shadow first, which then calls the window's
  // own handling.
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  struct ItemInfo {
    std::string id;
    COptionUI* tab = nullptr;  // not owned; its tag holds the IPageItem
    bool loading = true;
  };

  bool LoadComponent();
  bool CreateChildWindows();
  void LoadControls();
  void OpenWebItem();
  COptionUI* AddTab(Dorvik::IPageItem* item);
  void AddItem(Dorvik::IPageItem* item, COptionUI* tab);
  void CloseTab(COptionUI* tab);
  void RemoveItem(COptionUI* tab);

  // What a block asks for, by its command (WM_COPYDATA and its copy, 11047)
  // or by the message that carried it.
  void RunAction(tasklane::HostAction action, const hostcmd::HostCommandBlock& block);
  LRESULT OnCopyData(LPARAM lParam);
  void OnCopiedBlock(LPARAM lParam);
  void OpenPage(const hostcmd::HostCommandBlock& block);
  void ClosePage(const hostcmd::HostCommandBlock& block);
  void ShrinkPage(const hostcmd::HostCommandBlock& block);
  void MarkLoading(const hostcmd::HostCommandBlock& block);
  void MarkLoaded(const hostcmd::HostCommandBlock& block);
  void ShowLoadedPage();
  void ForwardAddress(const hostcmd::HostCommandBlock& block);
  void ReloadSelected();
  void ShowDevTools();
  void OnWatchTimer();

  ItemInfo* FindItem(const std::string& itemId);
  ItemInfo* FindItem(const COptionUI* tab);
  ItemInfo* SelectedItem();
  const ItemInfo* SelectedItem() const;
  static Dorvik::IPageItem* PageItemOf(const COptionUI* tab);
  HWND PageWindowOf(const ItemInfo& item) const;
  void PostShowPage(const ItemInfo* item);
  void SendToPageWindows(UINT msg, WPARAM wParam, LPARAM lParam);

  // "PaintManager" and "WindowWnd" as the component manager lists them.
  class HostService;
  std::unique_ptr<HostService> m_paintManagerService;
  std::unique_ptr<HostService> m_windowService;
  IPlugbay* m_plugbay = nullptr;             // kept until the process ends
  Dorvik::IPagehost* m_pagehost = nullptr;  // counted
  CChildPelioBrowser* m_container = nullptr;  // deletes itself with its window
  CGifChildWnd* m_loading = nullptr;          // likewise
  std::list<ItemInfo> m_items;
  std::string m_startAddress;
  CContainerUI* m_tabStrip = nullptr;
  CControlUI* m_captionLayout = nullptr;
  CLabelUI* m_titleLabel = nullptr;
  std::string m_loadedItemId;
  HWND m_mainWindow = nullptr;
  std::string m_title;
  std::string m_watchedClass;
  Quartzlib::CShadowWindow m_shadow;
  // Copies of WM_COPYDATA blocks waiting for their 11047: owned here, so a
  // window destroyed with posts still queued leaks none of them.
  std::vector<std::unique_ptr<hostcmd::HostCommandBlock>> m_pendingBlocks;
  std::function<void(const std::string&)> m_pageShownHook;
  Quartzlib::ShadowRoute m_shadowRoute;
};
