// The main frame's tree and its window set-up; its messages and page
// switching are in main_frame_messages.cpp.
#include "app/main_frame.h"

#include <cstdio>

#include "account/class_page.h"
#include "account/user_info_page.h"
#include "assign/homework_mgr.h"
#include "check/job_folder_page.h"
#include "check/review_paper_page.h"
#include "platform/desktop/tray_icon.h"
#include "platform/win/window.h"
#include "reports/report_page.h"
#include "app/down_menu.h"
#include "app/msg_mailer_page.h"
#include "shell/helpers_path.h"
#include "shell/msg_store.h"
#include "shell/project_module_controller.h"
#include "ui/z_layout_helpers.h"
#include "userdata/new_work_query_agent.h"
#include "check/synchronous_data_page.h"
#include "userdata/user_obj.h"

namespace {

// Null until SetMainFramePointer sets it; the review-page routes read it each time they are
// called.
ZMainFrame* g_mainFrame = nullptr;

struct LeftOption {
  const char* name;
  const char* text;
  const char* image;
};

// Indexed by page. The order must match the page objects in BuildUI and kPageNames, and
// InitWindow's restricted mode disables entries by these same indices.
constexpr LeftOption kOptions[ZMainFrame::kPageCount] = {
    {"CMainOptUI_布置作业", "布置作业", "MainFrame/布置作业.png"},
    {"CMainOptUI_检查作业", "检查作业", "MainFrame/作业夹.png"},
    {"CMainOptUI_统计报告", "作业报告", "MainFrame/统计报告.png"},
    {"CMainOptUI_班级管理", "班级管理", "MainFrame/班级管理.png"},
    {"CMainOptUI_我", "我", "MainFrame/我.png"},
    {"CMainOptUI_拷贝到U盘", "拷贝到U盘", "MainFrame/U盘.png"},
};

constexpr const char* kPageNames[ZMainFrame::kPageCount] = {
    "ZFixUpPage_布置作业页面",
    "ZJobFolderPage_ZMainFrame_检查作业页面",
    "ZReportPage_ZMainFrame_作业报告页面",
    "ZClassPage_ZMainFrame_我的班级页面",
    "ZUserInfoPage_ZMainFrame_用户信息页面",
    "ZSynchronousDataPage_ZMainFrame_同步数据到U盘页面",
};

// Example: FileImage("a.png", "0,0,30,30") gives "file='a.png' source='0,0,30,30'"; a dest appends
// " dest='…'".
std::string FileImage(const std::string& path, const char* source, const char* dest = nullptr) {
  std::string text = "file='" + path + "' source='" + source + "'";
  if (dest) text += std::string(" dest='") + dest + "'";
  return text;
}

// Each button's image is a strip of 30 × 30 cells: normal at the top, hot and pushed in the next
// cell down. A height of 0 leaves the height to the layout.
CButtonUI* MakeTitleButton(const char* name, const char* file, const char* tip, int height) {
  const std::string path = CPaintManagerUI::GetResourcePath() + "App/SysButton/" + file;
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetFixedWidth(30);
  if (height > 0) button->SetFixedHeight(height);
  button->SetNormalImage(FileImage(path, "0,0,30,30"));
  button->SetHotImage(FileImage(path, "0,30,30,60"));
  button->SetPushedImage(FileImage(path, "0,30,30,60"));
  button->SetToolTip(tip);
  return button;
}

}  // namespace

ZMainFrame* GetMainFramePointer() { return g_mainFrame; }
void SetMainFramePointer(ZMainFrame* frame) {
  g_mainFrame = frame;
  // The pages open and close the marking page through the running frame.
  if (!frame) return SetReviewPageRoute({});
  SetReviewPageRoute({[](const std::string& doWorkId, const std::vector<DoWorkRecord>& records) {
                        if (g_mainFrame) g_mainFrame->ShowReviewPaperPage(doWorkId, records);
                      },
                      [] {
                        if (g_mainFrame) g_mainFrame->CloseReviewPaperPage();
                      }});
}

const char* ZMainFrame::OptionName(int index) {
  // An out-of-range index gives an empty string, never null.
  return index >= 0 && index < kPageCount ? kOptions[index].name : "";
}

const char* ZMainFrame::PageName(int index) { return index >= 0 && index < kPageCount ? kPageNames[index] : ""; }

ZMainFrame::ZMainFrame() {
  SetMaximizeAllowed(true);
  // Before the first window: no moment in which a 3025 from another
  // process could reach the class page.
  ZClassPage::DeclareMessages();
}

// The tray icon added in SetupTrayIcon is removed when the frame is destroyed.
ZMainFrame::~ZMainFrame() { desktop::RemoveTrayIcon(); }

std::string ZMainFrame::GetWindowClassName() const {
  return CProjectModuleController::GetInstance()->mainWindowClass;
}

void ZMainFrame::InitPaintManager() {
  SetMainFrameWindow(GetHWND());
  m_PaintManager.SetSizeBox({6, 6, 6, 6});
  // The initial and minimum sizes are the same, so the window never shrinks below its opening size
  // of 1040 × 700.
  m_PaintManager.SetInitSize(1040, 700);
  m_PaintManager.SetMinInfo(1040, 700);
  m_PaintManager.SetCaptionRect({0, 0, 90, 70});
  AddStandardFonts(m_PaintManager);
  m_PaintManager.AddFont("微软雅黑", 14, true, false, false);
}

// Height: a 70-px logo, a 20-px gap, six 90-px options and five 10-px gaps, 680 px in all.
CControlUI* ZMainFrame::BuildLeftBar() {
  const std::string skin = GetSkinImageFolder();
  auto* bar = new ZVerticalBox;
  bar->SetFixedWidth(kLeftBarWidth);
  bar->SetBkColor(0xff19b200);

  auto* logo = new CLabelUI;
  logo->SetFixedWidth(90);
  logo->SetFixedHeight(70);
  logo->SetBkImage("file='" + skin + "brandRelatedImage/logo.png'");
  bar->Add(logo);
  AddFixedHeightSpace(bar, 20);

  for (int i = 0; i < kPageCount; ++i) {
    const std::string file = skin + kOptions[i].image;
    auto* option = new COptionUI;
    option->SetName(kOptions[i].name);
    option->SetText(kOptions[i].text);
    option->SetFixedWidth(90);
    option->SetFixedHeight(90);
    // Sharing one group makes selecting an option deselect the others.
    option->SetGroup("MenuOptGroup");
    option->SetTag(reinterpret_cast<UINT_PTR>(this));
    option->SetTextPadding({0, 0, 0, 8});
    option->SetAttribute("align", "bottom");
    option->SetTextColor(0xffdff1dd);
    option->SetSelectedTextColor(0xffffffff);
    option->SetFont(3);
    // The icon sheet stacks 50 × 50 cells (normal, hot, selected), each drawn at 20,12–70,62,
    // which leaves 20 px on each side of the 90-px option.
    option->SetNormalImage(FileImage(file, "0,0,50,50", "20,12,70,62"));
    option->SetHotImage(FileImage(file, "0,50,50,100", "20,12,70,62"));
    option->SetSelectedImage(FileImage(file, "0,100,50,150", "20,12,70,62"));
    bar->Add(option);
    if (i + 1 < kPageCount) AddFixedHeightSpace(bar, 10);
  }

  auto* mark = new CLabelUI;
  mark->SetName(kSelectionMarkName);
  // Floating at a fixed position, the mark takes no place in the bar's layout; its pointer is kept
  // in selectionMark_.
  mark->SetFloat(true);
  mark->SetFixedXY({0, 0});
  mark->SetFixedWidth(9);
  mark->SetFixedHeight(22);
  mark->SetBkImage(CPaintManagerUI::GetResourcePath() + "MainFrame/leftswitch.png");
  bar->Add(mark);
  selectionMark_ = mark;
  return bar;
}

CControlUI* ZMainFrame::BuildTitleBar() {
  const std::string mailer = CPaintManagerUI::GetResourcePath() + "App/SysButton/mailer.png";
  auto* bar = new ZHorizontalBox;
  bar->SetFloat(true);
  bar->SetFixedXY({-3, 0});
  bar->SetFixedWidth(kTitleBarWidth);
  bar->SetFixedHeight(30);

  // Visible widths: the 42-px mail holder and four 30-px buttons, 162 px of the bar's 165.
  auto* mailHolder = new ZHorizontalBox;
  mailHolder->SetFixedWidth(42);
  mailHolder->SetFixedHeight(26);
  mailHolder->SetPadding({0, 2, 0, 0});
  auto* mail = new CButtonUI;
  mail->SetName(kMailButtonName);
  mail->SetFixedWidth(32);
  mail->SetNormalImage(FileImage(mailer, "0,0,32,26"));
  mail->SetHotImage(FileImage(mailer, "0,26,32,52"));
  mail->SetPushedImage(FileImage(mailer, "0,26,32,52"));
  mail->SetTextPadding({18, 0, 0, 0});
  mail->SetFont(0);
  mail->SetAttribute("align", "top");
  mail->SetTextColor(0xffffffff);
  mail->SetToolTip("站内信");
  mailHolder->Add(mail);
  bar->Add(mailHolder);

  bar->Add(MakeTitleButton("btnDownMenu", "sys_about.png", "帮助", 30));
  bar->Add(MakeTitleButton("btnMin", "sys_min.png", "最小化", 0));
  CButtonUI* restore = MakeTitleButton("btnRestore", "sys_restore.png", "还原", 30);
  // Restore starts hidden; the maximise button beside it is shown instead.
  restore->SetVisible(false);
  bar->Add(restore);
  bar->Add(MakeTitleButton("btnMax", "sys_max.png", "最大化", 30));
  bar->Add(MakeTitleButton("btnClose", "sys_close.png", "关闭", 30));
  titleBar_ = bar;
  return bar;
}

CControlUI* ZMainFrame::BuildUI() {
  rootTabs_ = new CTabLayoutUI;

  auto* mainBox = new ZHorizontalBox;
  mainBox->SetName("ZHorizontalBox_ZMainFrame_主界面");
  mainBox->Add(BuildLeftBar());

  pageTabs_ = new CTabLayoutUI;
  pageTabs_->SetName(kPageTabsName);
  pageTabs_->SetBkColor(0xff000000);
  // Page order must match kOptions and kPageNames; index 3, the class page, gets its own
  // background colour.
  CControlUI* pages[kPageCount] = {new HomeworkMgr, new ZJobFolderPage, new ZReportPage,
                                   new ZClassPage,  new ZUserInfoPage,  new ZSynchronousDataPage};
  for (int i = 0; i < kPageCount; ++i) {
    pages[i]->SetName(kPageNames[i]);
    pages[i]->SetBkColor(i == 3 ? 0xff555500 : 0xffffffff);
    pageTabs_->Add(pages[i]);
  }
  mainBox->Add(pageTabs_);

  mainBox->Add(BuildTitleBar());

  auto* corner = new CControlUI;
  corner->SetFloat(true);
  corner->SetFixedXY({-1, -1});
  corner->SetFixedWidth(18);
  corner->SetFixedHeight(18);
  corner->SetBkImage("file='" + CPaintManagerUI::GetResourcePath() + "MainFrame/mframe_corner.png' ");
  mainBox->Add(corner);

  mailerPage_ = new MsgMailerPage;
  mailerPage_->SetName(kMailerPageName);
  mailerPage_->SetFloat(true);
  // The mailer page floats just to the right of the 91-px left bar.
  mailerPage_->SetFixedXY({kLeftBarWidth, 0});
  mainBox->Add(mailerPage_);

  rootTabs_->Add(mainBox);
  auto* review = new CReviewPaperPage;
  review->SetName(kReviewPageName);
  // Root tab 1 is the review page that ShowReviewPaperPage switches to; tab 0 is the normal frame.
  rootTabs_->Add(review);
  rootTabs_->SelectItem(0);
  return rootTabs_;
}

// Restricted when the user object reports offline (any non-zero value) or when the program runs
// from a removable disk.
bool ZMainFrame::IsRestrictedMode() const { return GetUserObj().IsOffline() != 0 || IsRunFromRemovableDisk(); }

void ZMainFrame::SetupTrayIcon() {
  desktop::TrayIconData data;
  data.hWnd = GetHWND();
  data.uID = kTrayIconId;
  data.uCallbackMessage = kMsgTrayNotify;
  data.iconPath = GetSkinImageFolder() + "brandRelatedImage/tray.png";
  desktop::TrayIcon& tray = desktop::ProcessTrayIcon();
  // Where the desktop's tray cannot report clicks, its own menu carries the
  // help menu's rows.
  std::vector<desktop::TrayMenuRow> rows;
  for (const CDownMenu::Row& row : CDownMenu::Rows()) rows.push_back({row.text, row.id});
  // The menu rows are given before the icon is added.
  tray.SetMenuRows(rows, kMsgMenuChoice, CDownMenu::kMenuId);
  tray.Add(data);
  const sUserInfo user = GetUserObj().GetUserInfo();
  // 16 bytes hold any 32-bit int, sign included.
  char id[16];
  std::snprintf(id, sizeof id, "%d", user.userId);
  desktop::SetTrayTip(user.realName + "(" + id + ")");
}

void ZMainFrame::InitWindow() {
  const HWND hwnd = GetHWND();
  const CProjectModuleController* config = CProjectModuleController::GetInstance();
  ZMsgObj::SetMainWnd(hwnd);
  win::SetProp(hwnd, config->instanceMark, config->hprop);
  RegisterUsbNotify(hwnd);
  GetUserObj().AddRegisteredWindow(hwnd);
  GetNewWorkQueryAgent().SetMainWindow(hwnd);
  SetupTrayIcon();

  const bool restricted = IsRestrictedMode();
  // Restricted mode disables options 0, 2, 3 and 4 and opens on page 1, checking homework. Copying
  // to USB stays enabled, but it is hidden when the program itself runs from a removable disk.
  if (restricted) {
    if (CControlUI* assign = m_PaintManager.FindControl(kOptions[0].name)) assign->SetEnabled(false);
    SelectInitialPage(1);
    if (CControlUI* copy = m_PaintManager.FindControl(kOptions[5].name)) copy->SetVisible(!IsRunFromRemovableDisk());
    for (int index : {0, 2, 3, 4}) {
      if (CControlUI* option = m_PaintManager.FindControl(kOptions[index].name)) option->SetEnabled(false);
    }
  } else {
    SelectInitialPage(initialPage_);
  }

  char brandId[16];
  std::snprintf(brandId, sizeof brandId, "%d", config->brandid);
  brandIdText_ = brandId;
  GetUserObj().StartTimer(brandIdText_);
  // Posted rather than called, so the first-run check runs from the message loop after InitWindow
  // has returned.
  PostMessage(kMsgFirstRunCheck, 0, 0);
}

void ZMainFrame::OnFinalMessage(HWND hWnd) {
  GetUserObj().RemoveRegisteredWindow(hWnd);
  UnregisterUsbNotify(hWnd);
  // The shared handles are cleared only if they still name this window. delete this comes last, so
  // no member is touched after it.
  if (ZMsgObj::GetMainWnd() == hWnd) ZMsgObj::SetMainWnd(nullptr);
  if (GetMainFrameWindow() == hWnd) SetMainFrameWindow(nullptr);
  ZBaseDialog::OnFinalMessage(hWnd);
  delete this;
}

void ZMainFrame::ShowReviewPaperPage(const std::string& doWorkId, const std::vector<DoWorkRecord>& records) {
  if (!rootTabs_) return;
  rootTabs_->SelectItem(1);
  if (auto* review = dynamic_cast<CReviewPaperPage*>(m_PaintManager.FindControl(kReviewPageName)))
    review->LoadStudents(doWorkId, records);
  // The caption rect is emptied, so no part of the review page drags the window.
  m_PaintManager.SetCaptionRect({0, 0, 0, 0});
  // Whether the window was maximised is saved, so CloseReviewPaperPage restores only a window this
  // call maximised.
  wasZoomed_ = win::IsZoomed(GetHWND());
  if (!wasZoomed_) SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
}

void ZMainFrame::CloseReviewPaperPage() {
  if (!rootTabs_) return;
  rootTabs_->SelectItem(0);
  if (auto* review = dynamic_cast<CReviewPaperPage*>(m_PaintManager.FindControl(kReviewPageName)))
    review->ResetPage();
  m_PaintManager.SetCaptionRect({0, 0, 0, 35});
  // wasZoomed_ starts true, so a close with no earlier show never restores the window.
  if (!wasZoomed_) SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
}
