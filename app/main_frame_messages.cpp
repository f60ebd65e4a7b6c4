// The main frame's messages, notifications, system commands, help-menu
// commands and page switching.
#include <unistd.h>

#include <algorithm>

#include "assign/homework_mgr.h"
#include "account/user_info_page.h"
#include "check/job_folder_page.h"
#include "platform/desktop/open_address.h"
#include "platform/win/message.h"
#include "platform/win/process.h"
#include "platform/win/window.h"
#include "reports/job_report_panel.h"
#include "reports/report_page.h"
#include "app/main_frame.h"
#include "app/msg_mailer_page.h"
#include "shell/restart.h"
#include "shell/helpers_path.h"
#include "shell/helpers_windows.h"
#include "shell/msg_store.h"
#include "shell/project_module_controller.h"
#include "shell/usb_storage.h"
#include "ui/blocking_call.h"
#include "ui/message_box.h"
#include "userdata/new_work_query_agent.h"
#include "userdata/unopened_dbs.h"
#include "check/synchronous_data_page.h"
#include "check/synchronous_prompt_wnd.h"
#include "userdata/user_obj.h"
#include "userdata/work_synchroniz_mng.h"
#include "ui/skin_image.h"

// Handles the main frame's window messages, control notifications and system commands, and drives
// page switching, the tray icon, the mail button, the help-menu commands, the offline notice and
// the exit flow. Clicks and option changes from the layout end in SelectPage, ShowMailerPage or
// the help menu. Custom messages from other parts of the program end in the same handlers. Two
// fields carry state between calls: unreadCount_ holds the highest unread mail count since the
// mailer page was last shown, and noticeShowing_ stops a second offline notice while one is open.
// The work copy manager is consulted before any page switch and on exit, so a copy to a USB drive
// in progress can hold either one back.
LRESULT ZMainFrame::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The shadow gets each message first; when it takes one, its result is returned and nothing
  // below runs.
  if (LRESULT lRes; RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  switch (uMsg) {
    case kMsgTrayNotify:
      return OnTrayNotify(lParam);
    case WM_SIZE:
      // The frame goes on to the base handler after resizing, so the base still sees WM_SIZE.
      ResizeHomeworkBrowser();
      break;
    case WM_DEVICECHANGE:
      OnDeviceChange(wParam, lParam);
      return 0;
    case kMsgShowFromSecondStart:
      return ShowFromSecondStart();
    case WM_GETMINMAXINFO:
      if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) {
        // The window cannot be dragged smaller than 1024 x 700.
        info->ptMinTrackSize.x = 1024;
        info->ptMinTrackSize.y = 700;
      }
      return 0;
    case kMsgMenuChoice:
      if (wParam == 0) OnHelpMenuCommand(lParam);
      break;
    case kMsgTokenInvalid:
      // While the modal notice runs, further token-invalid messages return 0 at once instead of
      // stacking a second notice.
      if (noticeShowing_) return 0;
      return ShowOfflineNotice();
    case kMsgShowCheckPage:
      SelectPage(1);
      return 0;
    case kMsgUnreadMailCount:
      // The count only ever rises: with 3 stored, a message of 5 stores 5 and redraws the button,
      // while a message of 2 is ignored. ShowMailerPage resets it to 0.
      if (static_cast<std::uint32_t>(wParam) > unreadCount_) {
        unreadCount_ = static_cast<std::uint32_t>(wParam);
        SetUnreadMailCount(unreadCount_);
      }
      return 0;
    case kMsgFirstRunCheck:
      // The notice about unopened databases comes first, then the first-class check, which is
      // skipped in restricted mode.
      TellUnopenedDbs();
      if (!IsRestrictedMode()) CheckFirstClass();
      return 0;
    case kMsgNewWorkResult:
      DispatchNewWorkResult(wParam, 0, lParam);
      return 0;
    case kMsgStoredMessage:
      return ZMsgObj::DispatchMsg(lParam, wParam);
    default:
      break;
  }
  return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}

void ZMainFrame::Notify(TNotifyUI& msg) {
  if (!msg.pSender) return ZBaseDialog::Notify(msg);
  const std::string name = msg.pSender->GetName();
  if (msg.sType == "click") {
    // Close and minimise both hide the frame to the tray instead of ending the program; only
    // ExitProgram closes it.
    if (name == "btnClose" || name == "btnMin") {
      ShowWindow(false, true);
    } else if (name == kMailButtonName) {
      ShowMailerPage();
    } else if (name == "btnDownMenu") {
      ShowHelpMenu();
    } else if (name == "btnMax") {
      // Maximise and restore go through WM_SYSCOMMAND so that OnSysCommand swaps the two buttons.
      SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    } else if (name == "btnRestore") {
      SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    } else if (name == OptionName(5)) {
      SelectPage(5);
    }
    return;
  }
  // Only options tagged with this frame switch pages, and only names 0 to 4 map to one; page 5 is
  // reached by a click instead.
  if (msg.sType == "selectchanged" && msg.pSender->GetTag() == reinterpret_cast<UINT_PTR>(this)) {
    for (int i = 0; i < 5; ++i) {
      if (name == OptionName(i)) {
        SelectPage(i);
        return;
      }
    }
    return;
  }
  if (msg.sType == "Notify_查看单元测试作业分析报告") {
    // The message's wParam carries the class id and its lParam the paper id.
    ShowJobReport(msg.wParam, msg.lParam);
    return;
  }
  if (msg.sType == "Notify_切换服务") {
    if (auto* page = dynamic_cast<ZUserInfoPage*>(m_PaintManager.FindControl(PageName(4))))
      page->OpenSelectBrandWnd();
    return;
  }
  ZBaseDialog::Notify(msg);
}

LRESULT ZMainFrame::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  if (wParam == SC_MINIMIZE) {
    // Minimise hides to the tray, as the title-bar button does.
    ShowWindow(false, true);
    return 0;
  }
  if (wParam == SC_CLOSE) {
    SendMessage(WM_CLOSE, 0, 0);
    return 0;
  }
  // The zoom state is read before the base handles the command, so the buttons are swapped only
  // when that state really changed.
  const bool zoomed = win::IsZoomed(GetHWND());
  LRESULT result = ZBaseDialog::OnSysCommand(uMsg, wParam, lParam, bHandled);
  if (GetHWND() && win::IsZoomed(GetHWND()) != zoomed) SyncMaxRestoreButtons();
  return result;
}

void ZMainFrame::SelectInitialPage(int index) {
  // An index out of range is pinned to the first or last page. Unlike SelectPage, this neither
  // checks running copies nor refreshes the page.
  index = std::clamp(index, 0, kPageCount - 1);
  if (pageTabs_) pageTabs_->SelectItem(index);
  if (auto* option = dynamic_cast<COptionUI*>(m_PaintManager.FindControl(OptionName(index)))) option->Selected(true);
}

// Gives -1 when there is no tab layout.
int ZMainFrame::GetCurrentPage() const { return pageTabs_ ? pageTabs_->GetCurSel() : -1; }

void ZMainFrame::SelectPage(int index) {
  // While copies wait, the user must agree to leave. On refusal the option just clicked is
  // unselected again and the page stays; on agreement every copy is cancelled before the switch.
  if (GetWorkSynchronizMng().HasWaitingRequests()) {
    if (AskToLeaveCopying() != IDOK) {
      if (auto* option = dynamic_cast<COptionUI*>(m_PaintManager.FindControl(OptionName(index))))
        option->Selected(false);
      return;
    }
    GetWorkSynchronizMng().CancelAllCopies();
  }
  auto* tabs = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(kPageTabsName));
  if (!tabs) return;
  // The clamp comes after the option lookup above, so that lookup uses the index as given.
  index = std::clamp(index, 0, kPageCount - 1);
  tabs->SelectItem(index);
  // Pages 3 and 4 only switch the tab; the others reload their content on every visit.
  switch (index) {
    case 0:
      if (auto* page = dynamic_cast<HomeworkMgr*>(m_PaintManager.FindControl(PageName(0)))) page->Reset();
      break;
    case 1:
      if (auto* page = dynamic_cast<ZJobFolderPage*>(m_PaintManager.FindControl(PageName(1))))
        page->ShowMyHomeworkPage();
      break;
    case 2:
      if (auto* page = dynamic_cast<ZReportPage*>(m_PaintManager.FindControl(PageName(2)))) {
        page->LoadClassList();
        page->RefreshReport();
      }
      break;
    case 5:
      if (auto* page = dynamic_cast<ZSynchronousDataPage*>(m_PaintManager.FindControl(PageName(5))))
        page->RefreshPage();
      break;
    default:
      break;
  }
  // The marker moves 100 pixels per page: index 2 puts it at (82, 315).
  if (selectionMark_) selectionMark_->SetFixedXY({82, 115 + 100 * index});
}

UINT ZMainFrame::AskToLeaveCopying() {
  ZMessageBoxDlg box;
  return box.ShowMessage(GetHWND(), "提示", "您当前正在进行作业拷贝到U盘的操作，请完成该项操作后再执行其他操作。！",
                         MB_FLAG_WARNING | MB_FLAG_CANCEL, false, 1500);
}

void ZMainFrame::ShowWithShadow() {
  ShowWindow(true, true);
  if (HWND shadow = m_Shadow.GetShadowHwnd()) win::ShowWindow(shadow, SW_SHOW);
}

LRESULT ZMainFrame::OnTrayNotify(LPARAM mouseMessage) {
  if (mouseMessage == WM_LBUTTONDOWN) {
    // The maximise is posted, so it runs after the window has been shown again.
    if (win::IsZoomed(GetHWND())) PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ShowWithShadow();
    win::SetForegroundWindow(GetHWND());
  } else if (mouseMessage == WM_RBUTTONDOWN) {
    // The menu opens 50 pixels left of and 10 above the pointer and is not clamped to the screen:
    // a pointer at (800, 600) puts it at (750, 590).
    const POINT pointer = PointerOrCorner(GetWindowRect());
    PopupHelpMenu({pointer.x - 50, pointer.y - 10}, false);
  }
  return 0;
}

LRESULT ZMainFrame::ShowFromSecondStart() {
  // This is the tray's left-click path, except that the frame does not take the focus.
  if (win::IsZoomed(GetHWND())) PostMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ShowWithShadow();
  // To the top of the stack without taking the focus from the user's
  // current window first: up as top-most, then back among the others.
  if (IWindowHost* host = GetHost()) {
    host->SetTopMost(true);
    host->SetTopMost(false);
  }
  return 0;
}

void ZMainFrame::SyncMaxRestoreButtons() {
  CControlUI* max = m_PaintManager.FindControl("btnMax");
  CControlUI* restore = m_PaintManager.FindControl("btnRestore");
  const bool zoomed = win::IsZoomed(GetHWND());
  IWindowHost* host = GetHost();
  if (zoomed && host && !(GetWindowRect() == host->GetWorkArea())) {
    // The work area changed under the maximised frame (another screen
    // size, a panel). A host keeps a maximised window's size and takes a
    // new rectangle as the one to restore, so the frame goes back to that
    // rectangle and is maximised again onto the work area of its monitor
    // now; the rectangle to restore stays the one it had.
    win::ShowWindow(GetHWND(), SW_RESTORE);
    win::ShowWindow(GetHWND(), SW_SHOWMAXIMIZED);
  }
  // Exactly one of the two buttons is visible: maximise when the frame is not zoomed, restore when
  // it is.
  if (max) max->SetVisible(!zoomed);
  if (restore) restore->SetVisible(zoomed);
}

void ZMainFrame::ResizeHomeworkBrowser() {
  if (HWND browser = FindHomeworkBrowserWindow())
    win::SendMessage(browser, 2029, GetCurrentPage() == 0 ? 1 : 0, 0);
  if (!titleBar_) return;
  const RECT client = GetClientRect();
  // The title bar stays pinned to the right edge at x = client width − kTitleBarWidth.
  titleBar_->SetFixedXY({client.Width() - kTitleBarWidth, 0});
  if (mailerPage_) {
    // The mailer overlay covers the whole client area to the right of the left bar.
    mailerPage_->SetFixedWidth(client.Width() - kLeftBarWidth);
    mailerPage_->SetFixedHeight(client.Height());
  }
}

void ZMainFrame::SetUnreadMailCount(std::uint32_t count) {
  auto* button = dynamic_cast<CButtonUI*>(m_PaintManager.FindControl(kMailButtonName));
  if (!button) return;
  // With a count, the button uses the sprite bands from 52 to 104; ShowMailerPage switches it back
  // to the bands from 0 to 52 with no text.
  const std::string file = CPaintManagerUI::GetResourcePath() + "App/SysButton/mailer.png";
  button->SetText(std::to_string(count));
  button->SetNormalImage(ImageWithSource(file, "0,52,32,78"));
  button->SetHotImage(ImageWithSource(file, "0,78,32,104"));
  button->SetPushedImage(ImageWithSource(file, "0,78,32,104"));
}

int ZMainFrame::MailPageCountFor(std::uint32_t unread) {
  // This is a ceiling division: 0 unread gives 0 pages (the empty state), exactly one page's worth
  // gives 1, and one message more gives 2.
  return static_cast<int>((unread + kMessagesPerPage - 1) / kMessagesPerPage);
}

void ZMainFrame::ShowMailerPage() {
  if (!mailerPage_) return;
  mailerPage_->SetVisible(true);
  // The page count comes from the unread count, not from the service; the loaded page later
  // replaces it with the service's own count.
  mailerPage_->ShowPages(MailPageCountFor(unreadCount_));
  if (auto* button = dynamic_cast<CButtonUI*>(m_PaintManager.FindControl(kMailButtonName))) {
    const std::string file = CPaintManagerUI::GetResourcePath() + "App/SysButton/mailer.png";
    button->SetText("");
    button->SetNormalImage(ImageWithSource(file, "0,0,32,26"));
    button->SetHotImage(ImageWithSource(file, "0,26,32,52"));
    button->SetPushedImage(ImageWithSource(file, "0,26,32,52"));
  }
  // After the reset, the next positive unread count raises the button again.
  unreadCount_ = 0;
}

void ZMainFrame::ShowJobReport(WPARAM classId, LPARAM paperId) {
  // The report page first (its option shows and loads it), then its
  // analysis view, which then shows the unit test asked for.
  if (auto* option = dynamic_cast<COptionUI*>(m_PaintManager.FindControl(OptionName(2)))) option->Selected(true);
  if (auto* option = dynamic_cast<COptionUI*>(m_PaintManager.FindControl(ZReportPage::kAnalysisOption)))
    option->Selected(true);
  if (auto* panel = dynamic_cast<ZJobReportPanle*>(m_PaintManager.FindControl(ZReportPage::kAnalysisPanel)))
    panel->SelectClass(static_cast<std::int32_t>(classId), static_cast<std::int32_t>(paperId));
}

LRESULT ZMainFrame::CheckFirstClass() {
  ZUserObj& user = GetUserObj();
  // The class list is fetched only when none is known, and the count is checked again after the
  // fetch.
  if (user.GetClassCount() == 0) ui::RunBlocking(GetHWND(), [&] { return user.FetchClassList(); });
  // A teacher still without a class creates one first; the window cannot
  // be closed before it has created one, and deletes itself.
  if (user.GetClassCount() == 0) RunFirstClassWindow();
  return 0;
}

void ZMainFrame::TellUnopenedDbs() {
  // The databases are taken from the user object, so each notice is shown once; an empty notice
  // shows nothing.
  const std::string notice = UnopenedDbsNotice(GetUserObj().TakeUnopenedDbs());
  if (notice.empty()) return;
  ZMessageBoxDlg box;
  box.ShowMessage(GetHWND(), "提示", notice, MB_FLAG_WARNING);
}

void ZMainFrame::CheckNewVersion() {
  // The updater answers this word by its exit code alone; nothing is shown.
  win::Process::Start({GetModuleDirectory() + "/update", "Cmd_IsHasNewVersion"});
}

void ZMainFrame::OnHelpMenuCommand(LPARAM itemId) {
  switch (itemId) {
    case kCmdLiveChat:
      break;  // no menu of this program offers it
    case kCmdCommonProblems:
      // The address comes from the project module controller's settings.
      OpenAddress(CProjectModuleController::GetInstance()->commonproblemurl);
      break;
    case kCmdAdviser:
      RunAdviserWindow();
      break;
    case kCmdCheckVersion:
      CheckNewVersion();
      break;
    case kCmdAbout:
      OpenAboutWindow();
      break;
    case kCmdExit:
      ExitProgram();
      break;
    default:
      break;
  }
}

void ZMainFrame::OpenAddress(const std::string& address) { desktop::OpenAddress(address); }

LRESULT ZMainFrame::ShowOfflineNotice() {
  // The flag is up only while the modal notice runs, and HandleMessage reads it.
  noticeShowing_ = true;
  const UINT result = RunOfflineNotice();
  noticeShowing_ = false;
  // On result 2, the other windows of this process get WM_CLOSE, then this frame posts its own
  // close and a new instance is started.
  if (result == 2) {
    SendToProcessInfo info;
    info.processId = static_cast<int>(getpid());
    info.msg = WM_CLOSE;
    // The frame itself is skipped here because its own WM_CLOSE is posted afterwards.
    info.skip = GetHWND();
    SendToProcessWindows(info);
    PostMessage(WM_CLOSE, 0, 0);
    StartNewInstance();
  }
  return 0;
}

void ZMainFrame::StartNewInstance() { StartRestartedInstance(); }

UINT ZMainFrame::RunCopyPrompt() {
  CSynchronousPromptWnd prompt(0);
  return prompt.Run(GetHWND());
}

void ZMainFrame::ExitProgram() {
  const sSystemSetting setting = GetUserObj().GetSystemSetting();
  // The copy prompt is considered only when the copy notice setting is on.
  if (setting.workCopyNotice != 0) {
    ZWorkSynchronizMng& copier = GetWorkSynchronizMng();
    // With no copy tasks the copy counts as started, which keeps the prompt away.
    if (copier.GetTaskCount() <= 0) copier.SetCopyStarted(1);
    // The prompt needs four things: a copy not yet started, a program not running from a removable
    // disk, a known target drive, and a current page other than the copy page.
    if (copier.GetCopyStarted() != 1 && !IsRunFromRemovableDisk() && !copier.GetTargetDrive().empty() &&
        GetCurrentPage() != 5) {
      if (RunCopyPrompt() == CSynchronousPromptWnd::kCopy) {
        // The teacher wants the copy: the program stays open on the copy
        // page instead of ending without copying.
        if (auto* option = dynamic_cast<COptionUI*>(m_PaintManager.FindControl(OptionName(5))))
          option->Selected(true);
        SelectPage(5);
        ShowWithShadow();
        return;
      }
    }
  }
  // The program ends here unless the teacher chose to copy.
  Close(1);
}

void ZMainFrame::OnUsbArrived(const std::string&) {
  ZWorkSynchronizMng& copier = GetWorkSynchronizMng();
  // The first drive to arrive stays the target: later arrivals are ignored, as is every arrival
  // when the program itself runs from a removable drive.
  if (IsRemovableDrive(GetModuleDirectory()) || !copier.GetTargetDrive().empty()) return;
  std::string drive;
  // OnUDiskArrived fills in the drive name; the name passed in is not used.
  if (GetUserObj().OnUDiskArrived(drive)) copier.SetTargetDrive(drive);
}

void ZMainFrame::OnUsbRemoved(const std::string& drive) {
  ZWorkSynchronizMng& copier = GetWorkSynchronizMng();
  const std::string target = copier.GetTargetDrive();
  // The target is cleared only when the removed drive is the current target; an empty name never
  // matches.
  if (!target.empty() && !drive.empty() && target == drive) copier.SetTargetDrive("");
}
