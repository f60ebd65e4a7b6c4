// ZMainFrame: the main window of the program. A green option bar on the
// left with six options, a tab layout with the six pages (assigning
// homework, checking homework, reports, classes, the teacher's own page,
// copying to a USB disk), a floating bar of title buttons, the floating
// site-message page, and, as a second root tab, the answer-card review page
// that fills the window while it is open. The frame owns the tray icon and
// the window property by which a second start finds it, and it is the
// window to which the program's background work reports.
//
// Sections: main_frame.cpp builds the tree and sets the window up;
// main_frame_messages.cpp answers its messages, notifications, system
// commands and menu commands, and switches pages.
//
// The windows the frame opens (help menu, About, adviser, offline notice,
// copy prompt, questions) and the program restart go through virtual
// members, so tests can answer them without a person.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/usb_detect.h"
#include "ui/base_dialog.h"

struct DoWorkRecord;

class MsgMailerPage;

class ZMainFrame : public ZBaseDialog, public ZUsbDetect {
 public:
  // Messages the frame answers (Windows numbering kept).
  static constexpr UINT kMsgTrayNotify = 1154;
  static constexpr UINT kMsgShowFromSecondStart = 1424;
  static constexpr UINT kMsgMenuChoice = 2824;
  static constexpr UINT kMsgTokenInvalid = 2060;
  static constexpr UINT kMsgShowCheckPage = 11055;
  static constexpr UINT kMsgUnreadMailCount = 1132;
  static constexpr UINT kMsgFirstRunCheck = 1174;
  static constexpr UINT kMsgNewWorkResult = 3005;
  static constexpr UINT kMsgStoredMessage = 3038;
  static constexpr UINT kTrayIconId = 128;

  // Help-menu item ids.
  static constexpr LPARAM kCmdLiveChat = 1;
  static constexpr LPARAM kCmdCommonProblems = 2;
  static constexpr LPARAM kCmdAdviser = 3;
  static constexpr LPARAM kCmdCheckVersion = 4;
  static constexpr LPARAM kCmdAbout = 5;
  static constexpr LPARAM kCmdExit = 6;

  static constexpr int kPageCount = 6;
  static constexpr int kLeftBarWidth = 91;
  static constexpr int kTitleBarWidth = 165;
  static constexpr int kMessagesPerPage = 10;

  // Names of the tree's parts.
  static constexpr char kPageTabsName[] = "CTabLayoutUI_框架页面标签";
  static constexpr char kMailButtonName[] = "CButtonUI_ZMainFrame_站内信";
  static constexpr char kReviewPageName[] = "CReviewPaperPage_ZMainFrame_批阅学生提交的答题卡作业页面";
  static constexpr char kMailerPageName[] = "MsgMailerPage_ZMainFrame_站内信页面";
  static constexpr char kSelectionMarkName[] = "CLabelUI_ZMainFrame_选中标记";
  // Left-bar option and page names, by page index.
  static const char* OptionName(int index);
  static const char* PageName(int index);

  ZMainFrame();
  ~ZMainFrame() override;

  std::string GetWindowClassName() const override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  void Notify(TNotifyUI& msg) override;
  LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  // ---- removable drives ----
  void OnUsbArrived(const std::string& drive) override;
  void OnUsbRemoved(const std::string& drive) override;

  // ---- pages and title bar (main_frame_messages.cpp) ----
  void SelectPage(int index);
  // The tab shown at start: clamped, selected, and its option selected.
  void SelectInitialPage(int index);
  int GetCurrentPage() const;
  void ShowHelpMenu();
  LRESULT OnTrayNotify(LPARAM mouseMessage);
  LRESULT ShowFromSecondStart();
  void SyncMaxRestoreButtons();
  void ResizeHomeworkBrowser();
  void SetUnreadMailCount(std::uint32_t count);
  std::uint32_t GetUnreadCount() const { return unreadCount_; }
  // Pages of ten for the unread count: the count divided by ten, rounded
  // up (none for none).
  static int MailPageCountFor(std::uint32_t unread);
  void ShowMailerPage();
  void ShowJobReport(WPARAM classId, LPARAM paperId);
  LRESULT CheckFirstClass();
  void CheckNewVersion();
  void OnHelpMenuCommand(LPARAM itemId);
  LRESULT ShowOfflineNotice();
  void ExitProgram();
  bool IsNoticeShowing() const { return noticeShowing_; }

  // ---- the review page ----
  void ShowReviewPaperPage(const std::string& doWorkId, const std::vector<DoWorkRecord>& records);
  void CloseReviewPaperPage();

  MsgMailerPage* GetMailerPage() const { return mailerPage_; }

 protected:
  // ---- the windows the frame opens; tests answer them ----
  // The help menu at a screen point; its choice arrives as 2824.
  virtual void PopupHelpMenu(POINT screenPoint, bool clampToScreen);
  // The offline notice, run modally: 1 signed in again, 2 restart.
  virtual UINT RunOfflineNotice();
  virtual void OpenAboutWindow();
  virtual void RunAdviserWindow();
  // The copy prompt at exit, run modally: 1 copy, else no.
  virtual UINT RunCopyPrompt();
  // The question while copy requests wait: 1 go on, else stay.
  virtual UINT AskToLeaveCopying();
  // The create-class window for a teacher without a class, close hidden.
  virtual void RunFirstClassWindow();
  // Opens an address in the user's browser.
  virtual void OpenAddress(const std::string& address);
  // Starts a new instance of the program, which waits for this one to end.
  virtual void StartNewInstance();
  // Shows the frame's window and its shadow.
  void ShowWithShadow();

 private:
  CControlUI* BuildLeftBar();
  // Names once, in a warning box over the frame, the databases the sign-in
  // could not open.
  void TellUnopenedDbs();
  CControlUI* BuildTitleBar();
  void SetupTrayIcon();
  bool IsRestrictedMode() const;  // from a removable drive, or offline

  int initialPage_ = 0;
  bool wasZoomed_ = true;
  bool noticeShowing_ = false;
  CTabLayoutUI* rootTabs_ = nullptr;
  CTabLayoutUI* pageTabs_ = nullptr;
  CControlUI* selectionMark_ = nullptr;
  CControlUI* titleBar_ = nullptr;
  MsgMailerPage* mailerPage_ = nullptr;
  std::string brandIdText_;
  std::uint32_t unreadCount_ = 0;
};

// The pointer on the screen; the window's top-right corner where no
// display tells it.
POINT PointerOrCorner(const RECT& window);

// The running main frame (null outside its modal loop). Setting it also
// routes the marking page's opening and closing to it (SetReviewPageRoute).
ZMainFrame* GetMainFramePointer();
void SetMainFramePointer(ZMainFrame* frame);
