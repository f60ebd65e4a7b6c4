/*
 * Builds the installer wizard and drives it from the settings page to the install's end.
 * ZMainFrame::BuildUI puts four pages in one tab layout (a notice page, settings, progress,
 * finish), and InitWindow registers the fonts and opens on the settings page. A click on the
 * install button runs OnInstallNow, which checks the folder through the hooks, reads the options,
 * starts the worker and switches to the progress page. The worker's posted messages reach
 * OnInstallMessage through HandleMessage; they move the progress bar and then show either the
 * finish page or a failure in a ZNoticeBox. Each page change also changes the window's height and
 * its shadow picture through SetHeight.
 */
#include "setup/install/window/install_window.h"

#include <cmath>
#include <cstdio>

#include "platform/desktop/file_dialog.h"
#include "platform/toolkit/text_util.h"
#include "platform/toolkit/window_host.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "setup/install/install_path.h"
#include "setup/install/window/image_view.h"
#include "setup/install/window/license_window.h"
#include "shell/project_module_controller.h"

namespace install {

namespace {

// Colours are written as 0xAARRGGBB, all with full alpha.
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kBlack = 0xFF000000;
constexpr DWORD kGreen = 0xFF19B200;
constexpr DWORD kGreenHot = 0xFF1ED600;
constexpr DWORD kGrey = 0xFF666666;
constexpr DWORD kLineColor = 0xFFDDDDDD;

// Fonts 0 to 5, registered in this order.
enum Font { kFont12, kFont14, kFont14Underlined, kFont16, kFont18, kFont20 };

constexpr UINT kStyleLeft = DT_LEFT | DT_VCENTER | DT_SINGLELINE;      // 36
constexpr UINT kStyleCentre = DT_CENTER | DT_VCENTER | DT_SINGLELINE;  // 37
constexpr UINT kStyleRight = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;    // 38

// The controls are found again later by these names, so each name set here must match the one
// looked up; click names are compared without regard to case.
constexpr char kTabName[] = "CTabLayoutUI_框架页面容器";
constexpr char kSettingsName[] = "ZPage2_安装设置页";
constexpr char kProgressName[] = "ZPage3_安装进度页";
constexpr char kFinishName[] = "ZPage4_安装完成页";
constexpr char kCustomPanelName[] = "CContainerUI_自定义选项面板";
constexpr char kPathEditName[] = "CEditUI_安装路径";
constexpr char kInstallName[] = "CButtonUI_立即安装";
constexpr char kFinishButtonName[] = "CButtonUI_完成安装";
constexpr char kCustomButtonName[] = "CButtonUI_自定义选项";
constexpr char kAgreeName[] = "COptionUI_阅读并同意";
constexpr char kDesktopName[] = "COptionUI_建立桌面快捷方式";
constexpr char kQuickLaunchName[] = "COptionUI_添加到快捷启动栏";
constexpr char kAutoRunName[] = "COptionUI_开机自动运行";
constexpr char kViewName[] = "动画面板";
constexpr char kBarName[] = "ZProgress_安装进度";
constexpr char kPercentName[] = "CLabelUI_安装进度";

// check.png holds three 16x16 states stacked down the picture: normal at rows 0 to 16, hot at 16
// to 32 and selected at 32 to 48, each drawn at 2,4 to 18,20 in the control.
constexpr char kCheckNormal[] = "file='check.png' dest='2,4,18,20' source='0,0,16,16'";
constexpr char kCheckHot[] = "file='check.png' dest='2,4,18,20' source='0,16,16,32'";
constexpr char kCheckSelected[] = "file='check.png' dest='2,4,18,20' source='0,32,16,48'";
constexpr char kDownNormal[] = "file='down.png' dest='2,4,18,20' source='0,0,16,16'";
constexpr char kDownHot[] = "file='down.png' dest='2,4,18,20' source='0,16,16,32'";
constexpr char kUpNormal[] = "file='up.png' dest='2,4,18,20' source='0,0,16,16'";
constexpr char kUpHot[] = "file='up.png' dest='2,4,18,20' source='0,16,16,32'";

// Read from the module controller on every call.
std::string BrandName() { return CProjectModuleController::GetInstance()->brandname; }

// btn_bkg_3.png holds states 25 pixels tall, one under the other. The fourth, disabled state is
// only set on request; the install button needs it because OnAgreeChanged disables it. The text
// stays white when disabled.
CButtonUI* GreenButton(const std::string& name, const std::string& text, bool withDisabled) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  button->SetFont(kFont16);
  button->SetFixedWidth(240);
  button->SetFixedHeight(40);
  button->SetTextColor(kWhite);
  button->SetDisabledTextColor(kWhite);
  button->SetNormalImage("file='btn_bkg_3.png' source='0,0,50,25' corner='10,10,10,10'");
  button->SetHotImage("file='btn_bkg_3.png' source='0,25,50,50' corner='10,10,10,10'");
  button->SetPushedImage("file='btn_bkg_3.png' source='0,50,50,75' corner='10,10,10,10'");
  if (withDisabled) button->SetDisabledImage("file='btn_bkg_3.png' source='0,75,50,100' corner='10,10,10,10'");
  return button;
}

// A button centred between flexible spaces in a box of `height`.
ZVerticalBox* ButtonPanel(CButtonUI* button) {
  // The panel is always 120 high, and the row takes its height from the button's fixed height, so
  // that height must be set before the call; GreenButton sets 40.
  auto* panel = new ZVerticalBox;
  panel->SetFixedHeight(120);
  panel->SetBkColor(kWhite);
  AddFlexibleSpace(panel);
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(button->GetFixedHeight());
  AddFlexibleSpace(row);
  row->Add(button);
  AddFlexibleSpace(row);
  panel->Add(row);
  AddFlexibleSpace(panel);
  return panel;
}

// The picture with the logo and the brand name, on the settings and the
// finish page.
ZVerticalBox* TopPanel() {
  // 50 of space, a 108 logo row, 20 of space and a 20 brand line fill 198 of the 230; the flexible
  // space takes the rest.
  auto* top = new ZVerticalBox;
  top->SetFixedHeight(230);
  top->SetBkImage("u2.png");
  AddFixedHeightSpace(top, 50);
  auto* logoRow = new ZHorizontalBox;
  logoRow->SetFixedHeight(108);
  AddFlexibleSpace(logoRow);
  auto* logo = new CLabelUI;
  logo->SetFixedWidth(108);
  logo->SetFixedHeight(108);
  logo->SetBkImage("logo.png");
  logoRow->Add(logo);
  AddFlexibleSpace(logoRow);
  top->Add(logoRow);
  AddFixedHeightSpace(top, 20);
  auto* brand = new CLabelUI;
  brand->SetFixedHeight(20);
  brand->SetText(BrandName());
  brand->SetTextColor(kWhite);
  brand->SetFont(kFont18);
  brand->SetTextStyle(kStyleCentre);
  top->Add(brand);
  AddFlexibleSpace(top);
  return top;
}

// Every option made here starts selected, so desktop shortcut, quick launch and autorun are all on
// unless the user unticks them.
COptionUI* CheckOption(const std::string& name, const std::string& text, int width, int height) {
  auto* option = new COptionUI;
  option->SetName(name);
  option->SetText(text);
  option->SetFixedWidth(width);
  option->SetFixedHeight(height);
  option->SetPadding({0, 13, 0, 0});
  option->SetFont(kFont14);
  option->SetTextColor(kBlack);
  option->SetNormalImage(kCheckNormal);
  option->SetHotImage(kCheckHot);
  option->SetSelectedImage(kCheckSelected);
  option->Selected(true);
  return option;
}

ZHorizontalBox* Row(int height) {
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(height);
  return row;
}

// Presses reach buttons, options, texts and edits; the rest drags.
}  // namespace

// ---- ZInstallProgressUI ----

ZInstallProgressUI::ZInstallProgressUI() {
  // The fill is added first, and Arrange treats item 0 as the fill.
  m_pFill = new CControlUI;
  m_pPoint = new CControlUI;
  Add(m_pFill);
  Add(m_pPoint);
}

toolkit::LayoutResult ZInstallProgressUI::Arrange(const RECT& area, const std::vector<toolkit::LayoutItem>& items) {
  // A width of 0 would be a flexible fill taking the whole bar.
  std::vector<toolkit::LayoutItem> placed = items;
  if (!placed.empty() && placed[0].size.cx == 0) placed[0].visible = false;
  // The bar is laid out as a horizontal box, with the fill hidden at width 0.
  return ZHorizontalBox::Arrange(area, placed);
}

// ---- the pages ----

ZPage1::ZPage1() { SetName("ZPage1_提示页"); }

// The settings page: the top picture, the install button, a hidden custom-options panel, a line,
// and the agreement row with the licence and custom-options buttons.
ZPage2::ZPage2(ZMainFrame& frame, const std::string& defaultRoot) : m_frame(frame) {
  SetName(kSettingsName);
  auto* page = new ZVerticalBox;
  page->Add(TopPanel());

  auto* install = GreenButton(kInstallName, "立即安装", true);
  page->Add(ButtonPanel(install));

  auto* custom = new ZVerticalBox;
  custom->SetName(kCustomPanelName);
  custom->SetFixedHeight(140);
  // Only shown by ToggleCustomOptions, which also makes the window taller so the panel fits.
  custom->SetVisible(false);
  ZHorizontalBox* pathRow = Row(40);
  AddFixedWidthSpace(pathRow, 50);
  auto* edit = new CEditUI;
  edit->SetName(kPathEditName);
  edit->SetFont(kFont12);
  edit->SetFixedHeight(30);
  edit->SetBkImage("file='edit.png' corner='100,10,200,20'");
  // The text clear of the frame drawn at the picture's edges.
  edit->SetTextPadding({10, 0, 10, 0});
  // The default root is shown as given; OnInstallNow turns the edit's text into a folder through
  // the folderFromEdit hook.
  edit->SetText(defaultRoot);
  pathRow->Add(edit);
  AddFixedWidthSpace(pathRow, 10);
  auto* browse = new CButtonUI;
  browse->SetName("CButtonUI_浏览");
  browse->SetText("浏览");
  browse->SetFont(kFont12);
  browse->SetFixedWidth(100);
  browse->SetFixedHeight(30);
  browse->SetNormalImage("file='broBtn.png' source='0,0,70,24'");
  browse->SetHotImage("file='broBtn.png' source='0,24,70,48'");
  browse->SetPushedImage("file='broBtn.png' source='0,24,70,48'");
  pathRow->Add(browse);
  AddFixedWidthSpace(pathRow, 50);
  custom->Add(pathRow);

  ZHorizontalBox* shortcutRow = Row(40);
  AddFixedWidthSpace(shortcutRow, 50);
  shortcutRow->Add(CheckOption(kDesktopName, "建立桌面快捷方式", 166, 24));
  AddFixedWidthSpace(shortcutRow, 40);
  shortcutRow->Add(CheckOption(kQuickLaunchName, "添加到快捷启动栏", 166, 24));
  AddFixedWidthSpace(shortcutRow, 50);
  custom->Add(shortcutRow);

  ZHorizontalBox* autoRunRow = Row(40);
  AddFixedWidthSpace(autoRunRow, 50);
  // The autorun option has its own left text style and text padding, unlike the two options above
  // it.
  COptionUI* autoRun = CheckOption(kAutoRunName, "开机自动启动", 166, 25);
  autoRun->SetTextStyle(kStyleLeft);
  autoRun->SetTextPadding({30, 1, 0, 0});
  autoRunRow->Add(autoRun);
  AddFlexibleSpace(autoRunRow);
  custom->Add(autoRunRow);
  page->Add(custom);

  AddHLine(page, kLineColor, 15, 15);
  AddFixedHeightSpace(page, 12);

  auto* agreement = Row(25);
  agreement->SetName("页面2协议许可条");
  agreement->SetBkColor(kWhite);
  AddFixedWidthSpace(agreement, 15);
  auto* agree = new COptionUI;
  agree->SetName(kAgreeName);
  agree->SetText("阅读并同意");
  agree->SetTextColor(kGrey);
  agree->SetFixedWidth(100);
  agree->SetFixedHeight(24);
  agree->SetAttribute("textpadding", "15,1,0,0");
  agree->SetAttribute("align", "center");
  agree->SetFont(kFont14);
  agree->SetNormalImage(kCheckNormal);
  agree->SetHotImage(kCheckHot);
  agree->SetSelectedImage(kCheckSelected);
  // Starts selected, so the install button starts enabled.
  agree->Selected(true);
  agreement->Add(agree);
  AddFixedWidthSpace(agreement, 5);
  auto* licence = new CButtonUI;
  licence->SetName("CButtonUI_软件许可使用协议");
  licence->SetText("软件许可使用协议");
  licence->SetFont(kFont14Underlined);
  licence->SetTextColor(kGreen);
  licence->SetHotTextColor(kGreenHot);
  licence->SetFixedWidth(150);
  licence->SetTextStyle(kStyleLeft);
  agreement->Add(licence);
  AddFlexibleSpace(agreement);
  auto* more = new CButtonUI;
  more->SetName(kCustomButtonName);
  more->SetText("自定义选项");
  more->SetFont(kFont14);
  more->SetTextColor(kGreen);
  more->SetHotTextColor(kGreenHot);
  more->SetFixedWidth(116);
  more->SetFixedHeight(25);
  more->SetNormalImage(kDownNormal);
  more->SetHotImage(kDownHot);
  more->SetPushedImage(kDownHot);
  agreement->Add(more);
  AddFixedWidthSpace(agreement, 20);
  page->Add(agreement);
  AddFixedHeightSpace(page, 13);
  Add(page);
}

ZPage2::~ZPage2() {
  // The page registers as a notifier in DoInit, once the manager is known, and unregisters here.
  if (m_pManager) m_pManager->RemoveNotifier(this);
}

void ZPage2::DoInit() {
  if (m_pManager) m_pManager->AddNotifier(this);
}

std::string ZPage2::GetInstallPath() const {
  // Empty when the page is not attached to a manager or the edit is not found.
  CControlUI* edit = m_pManager ? m_pManager->FindSubControlByName(const_cast<ZPage2*>(this), kPathEditName) : nullptr;
  return edit ? edit->GetText() : std::string();
}

void ZPage2::Notify(TNotifyUI& msg) {
  if (!msg.pSender) return;
  const std::string name = msg.pSender->GetName();
  if (msg.sType == UI_NOTIFY_CLICK) {
    // The page receives every notification of the window, so only the names it owns are acted on.
    if (toolkit::EqualsNoCase(name, "CButtonUI_浏览")) OnBrowse();
    else if (toolkit::EqualsNoCase(name, "CButtonUI_软件许可使用协议")) ShowLicenseAgreement();
    else if (toolkit::EqualsNoCase(name, kCustomButtonName)) ToggleCustomOptions();
  } else if (msg.sType == UI_NOTIFY_SELECTCHANGED && toolkit::EqualsNoCase(name, kAgreeName)) {
    OnAgreeChanged();
  }
}

void ZPage2::OnBrowse() {
  desktop::FolderDialogRequest request;
  request.title = "选择安装路径";
  desktop::FileDialogResult picked = desktop::ShowFolderDialog(request);
  // A cancelled dialog or an empty pick leaves the edit unchanged.
  if (!picked.ok || picked.path.empty()) return;
  if (CControlUI* edit = m_pManager ? m_pManager->FindSubControlByName(this, kPathEditName) : nullptr)
    edit->SetText(picked.path);
}

void ZPage2::ShowLicenseAgreement() { CLicenseAgreementWnd::Run(m_frame.GetHWND()); }

void ZPage2::ToggleCustomOptions() {
  if (!m_pManager) return;
  CControlUI* panel = m_pManager->FindSubControlByName(this, kCustomPanelName);
  auto* button = static_cast<CButtonUI*>(m_pManager->FindSubControlByName(this, kCustomButtonName));
  // Whether the panel is open is judged from the window's current height, not from a flag: taller
  // than the settings height means it is open. A toggle flips the height, the panel's visibility
  // and the arrow pictures together; the arrow points down while closed and up while open.
  const bool open = m_frame.GetWindowRect().Height() > ZMainFrame::kSettingsHeight;
  if (open) {
    m_frame.SetHeight(ZMainFrame::kSettingsHeight, "shadow_bk1.png");
  } else {
    m_frame.SetHeight(ZMainFrame::kCustomHeight, "shadow_bk2.png");
  }
  if (panel) panel->SetVisible(!open);
  if (button) {
    button->SetNormalImage(open ? kDownNormal : kUpNormal);
    button->SetHotImage(open ? kDownHot : kUpHot);
    button->SetPushedImage(open ? kDownHot : kUpHot);
  }
}

void ZPage2::OnAgreeChanged() {
  if (!m_pManager) return;
  auto* agree = static_cast<COptionUI*>(m_pManager->FindSubControlByName(this, kAgreeName));
  CControlUI* install = m_pManager->FindSubControlByName(this, kInstallName);
  // The install button is enabled exactly while the agreement is ticked.
  if (agree && install) install->SetEnabled(agree->IsSelected());
}

ZPage3::ZPage3() {
  SetName(kProgressName);
  auto* page = new ZVerticalBox;
  m_pView = new ZImageView;
  m_pView->SetName(kViewName);
  m_pView->SetFixedWidth(560);
  m_pView->SetFixedHeight(400);
  // A picture missing from the skin adds no frame (AddFrame gives -1), so there may be fewer than
  // three frames.
  for (const char* frame : {"animate_pic1.png", "animate_pic2.png", "animate_pic3.png"}) m_pView->AddFrame(frame);
  page->Add(m_pView);

  auto* panel = new ZVerticalBox;
  panel->SetName("进度面板");
  panel->SetFixedHeight(60);
  panel->SetBkColor(kWhite);
  AddFixedHeightSpace(panel, 10);
  ZHorizontalBox* barRow = Row(5);
  AddFixedWidthSpace(barRow, 20);
  m_pProgress = new ZInstallProgressUI;
  m_pProgress->SetName(kBarName);
  m_pProgress->SetBkImage("pgbk.png");
  m_pProgress->Fill()->SetBkImage("pgfog.png");
  m_pProgress->Point()->SetFixedWidth(5);
  m_pProgress->Point()->SetFixedHeight(5);
  m_pProgress->Point()->SetBkImage("point.png");
  barRow->Add(m_pProgress);
  AddFixedWidthSpace(barRow, 20);
  panel->Add(barRow);
  AddFixedHeightSpace(panel, 5);
  ZHorizontalBox* textRow = Row(20);
  AddFixedWidthSpace(textRow, 20);
  textRow->Add(NewLabel("正在安装...", kFont12, kStyleLeft, 0));
  AddFlexibleSpace(textRow);
  // The placeholder text is replaced at the first SetProgress.
  m_pPercent = NewLabel("22%", kFont12, kStyleRight, 0);
  m_pPercent->SetName(kPercentName);
  textRow->Add(m_pPercent);
  AddFixedWidthSpace(textRow, 20);
  panel->Add(textRow);
  AddFlexibleSpace(panel);
  page->Add(panel);
  Add(page);
}

void ZPage3::DoInit() {
  if (!m_pView || !m_pView->GetManager()) return;
  const int frames = m_pView->FrameCount();
  if (frames <= 0) return;
  // One cycle takes about 20 seconds: three frames give 6666 ms each. The result is 0 only with
  // more than 20000 frames, and then 1 is used instead.
  const UINT ms = static_cast<UINT>(20000 / frames);
  m_pView->StartAnimation(ms == 0 ? 1 : ms);
}

void ZPage3::SetProgress(std::int64_t index, std::int64_t count) {
  // A count of 0 is skipped, which keeps both divisions below away from zero.
  if (count == 0) return;
  // Fill width is index / count of 520, truncated, then capped at kMaxFillWidth and held at 0 or
  // more. For example, 3 of 8 gives 195, and the percent 3*100/8 = 37 gives "37%", computed in 64
  // bits.
  const double width = std::trunc(static_cast<double>(index) / static_cast<double>(count) * 520.0);
  const int fill = width > ZInstallProgressUI::kMaxFillWidth ? ZInstallProgressUI::kMaxFillWidth : static_cast<int>(width);
  m_pProgress->Fill()->SetFixedWidth(fill < 0 ? 0 : fill);
  char text[32];
  std::snprintf(text, sizeof text, "%d%%", static_cast<int>(index * 100 / count));
  m_pPercent->SetText(text);
}

ZPage4::ZPage4() {
  SetName(kFinishName);
  auto* page = new ZVerticalBox;
  page->Add(TopPanel());
  // The finish page reuses the top picture, with a finish button that has no disabled picture.
  page->Add(ButtonPanel(GreenButton(kFinishButtonName, "完成安装", false)));
  Add(page);
}

// ---- ZNoticeBox ----

void ZNoticeBox::OnFinalMessage(HWND hWnd) { WindowImplBase::OnFinalMessage(hWnd); }

void ZNoticeBox::InitPaintManager() {
  // Minimum, maximum and initial size are all the same, so the box cannot be resized.
  m_PaintManager.SetInitSize(kWidth, kHeight);
  m_PaintManager.SetMinInfo(kWidth, kHeight);
  m_PaintManager.SetMaxInfo(kWidth, kHeight);
  m_PaintManager.SetRoundCorner(6, 6);
}

CControlUI* ZNoticeBox::BuildUI() {
  auto* root = new ZVerticalBox;
  root->SetBkColor(kWhite);
  root->SetBorderColor(0xFFC9CED4);
  root->SetBorderSize(1);
  AddFixedHeightSpace(root, 24);
  auto* markRow = Row(36);
  AddFlexibleSpace(markRow);
  m_pMark = new CLabelUI;
  m_pMark->SetFixedWidth(36);
  m_pMark->SetFixedHeight(36);
  markRow->Add(m_pMark);
  AddFlexibleSpace(markRow);
  root->Add(markRow);
  AddFixedHeightSpace(root, 10);
  auto* textRow = Row(64);
  textRow->SetInset({24, 0, 24, 0});
  m_pText = new CRichEditUI;
  // The text is read-only and centred, and may run over several lines.
  m_pText->SetWinStyle(ES_MULTILINE | ES_READONLY | ES_CENTER);
  m_pText->SetFont(kFont14);
  m_pText->SetTextColor(0xFF333333);
  textRow->Add(m_pText);
  root->Add(textRow);
  AddFlexibleSpace(root);
  auto* ok = new CButtonUI;
  ok->SetName("CButtonUI_确定");
  ok->SetText("确定");
  ok->SetFont(kFont14);
  ok->SetFixedWidth(100);
  ok->SetFixedHeight(32);
  ok->SetTextColor(kWhite);
  ok->SetNormalImage("file='btn_bkg_3.png' source='0,0,50,25' corner='10,10,10,10'");
  ok->SetHotImage("file='btn_bkg_3.png' source='0,25,50,50' corner='10,10,10,10'");
  ok->SetPushedImage("file='btn_bkg_3.png' source='0,50,50,75' corner='10,10,10,10'");
  auto* okRow = Row(32);
  AddFlexibleSpace(okRow);
  okRow->Add(ok);
  AddFlexibleSpace(okRow);
  root->Add(okRow);
  AddFixedHeightSpace(root, 18);
  return root;
}

void ZNoticeBox::InitWindow() {
  // Only two fonts are registered here, so only kFont12 and kFont14 (indices 0 and 1) can be used
  // in the box.
  m_PaintManager.AddFont("微软雅黑", 12, false, false, false);
  m_PaintManager.AddFont("微软雅黑", 14, false, false, false);
  // The top 24 pixels drag the box.
  m_PaintManager.SetCaptionRect({0, 0, 0, 24});
  // As a tool window the box has no taskbar button.
  SetWindowExStyle((GetWindowExStyle() & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
}

void ZNoticeBox::Notify(TNotifyUI& msg) {
  if (msg.sType == UI_NOTIFY_CLICK && msg.pSender && toolkit::EqualsNoCase(msg.pSender->GetName(), "CButtonUI_确定")) {
    // Ends the modal loop with 1, which Show returns.
    Close(1);
    return;
  }
  WindowImplBase::Notify(msg);
}

UINT ZNoticeBox::Show(HWND owner, const std::string& text, bool error) {
  // 0 when the window cannot be made; otherwise whatever ShowModal gives back. The owner may be
  // null, for a box shown without the wizard.
  if (!Create(owner, ZMainFrame::Title(), kDialogStyle, WS_EX_TOOLWINDOW)) return 0;
  if (m_pText) m_pText->SetText(text);
  // The mark shows an error icon for errors and a warning icon otherwise.
  if (m_pMark) m_pMark->SetBkImage(error ? "msgbox/icon_error.png" : "msgbox/icon_waring.png");
  CenterWindow();
  return ShowModal();
}

// ---- ZMainFrame ----

ZMainFrame::Hooks ZMainFrame::PathHooks(std::uint64_t payloadBytes) {
  // Only the path hooks are set here; start and lastFailure stay empty until a caller adds them.
  Hooks hooks;
  hooks.defaultRoot = [] { return GetDefaultInstallRoot(); };
  hooks.folderFromEdit = [](std::string_view text) {
    // The project name is read each time the hook runs.
    return InstallFolderFromEdit(text, CProjectModuleController::GetInstance()->projectname);
  };
  // The payload size is captured by value, so later folder checks use the size given when the
  // hooks were made.
  hooks.checkFolder = [payloadBytes](const std::string& folder) { return CheckInstallFolder(folder, payloadBytes); };
  return hooks;
}

ZMainFrame::ZMainFrame(Hooks hooks) : m_hooks(std::move(hooks)) {
  m_Shadow.SetDarkness(150);
}

ZMainFrame::~ZMainFrame() {
  // If the window still exists when the frame is destroyed, it is destroyed with it.
  if (GetHWND()) win::DestroyWindow(GetHWND());
}

std::string ZMainFrame::Title() {
  char title[256];
  // snprintf cuts a title longer than 255 bytes.
  std::snprintf(title, sizeof title, "%s安装程序", BrandName().c_str());
  return title;
}

void ZMainFrame::OnFinalMessage(HWND hWnd) { WindowImplBase::OnFinalMessage(hWnd); }

void ZMainFrame::InitPaintManager() {
  // Minimum and maximum equal the initial size; SetHeight changes all of them together.
  m_PaintManager.SetInitSize(kWidth, kSettingsHeight);
  m_PaintManager.SetMinInfo(kWidth, kSettingsHeight);
  m_PaintManager.SetMaxInfo(kWidth, kSettingsHeight);
}

CControlUI* ZMainFrame::BuildUI() {
  auto* root = new CContainerUI;
  auto* tab = new CTabLayoutUI;
  tab->SetName(kTabName);
  tab->SetBkColor(kWhite);
  // The tab order fixes the indices used by SelectItem: 1 settings, 2 progress, 3 finish.
  tab->Add(new ZPage1);
  // The default root is asked for once, when the UI is built.
  tab->Add(new ZPage2(*this, m_hooks.defaultRoot ? m_hooks.defaultRoot() : std::string()));
  tab->Add(new ZPage3);
  tab->Add(new ZPage4);
  root->Add(tab);

  auto* closeBox = new ZHorizontalBox;
  closeBox->SetFloat(true);
  // A negative x counts from the right edge.
  closeBox->SetFixedXY({-10, 5});
  closeBox->SetFixedWidth(20);
  closeBox->SetFixedHeight(20);
  auto* close = new CButtonUI;
  close->SetName("btnClose");
  close->SetFixedWidth(20);
  close->SetFixedHeight(20);
  close->SetNormalImage("file='close.png' source='0,0,20,20'");
  close->SetHotImage("file='close.png' source='0,20,20,40'");
  close->SetPushedImage("file='close.png' source='0,20,20,40'");
  close->SetToolTip("关闭");
  closeBox->Add(close);
  root->Add(closeBox);
  return root;
}

void ZMainFrame::InitWindow() {
  // Registration order gives the indices named by Font: 12, 14, 14 underlined, 16, 18 and 20.
  m_PaintManager.AddFont("微软雅黑", 12, false, false, false);
  m_PaintManager.AddFont("微软雅黑", 14, false, false, false);
  m_PaintManager.AddFont("微软雅黑", 14, false, true, false);
  m_PaintManager.AddFont("微软雅黑", 16, false, false, false);
  m_PaintManager.AddFont("微软雅黑", 18, false, false, false);
  m_PaintManager.AddFont("微软雅黑", 20, false, false, false);
  // The whole window drags, apart from what takes a press.
  m_PaintManager.SetCaptionRect({0, 0, 0, kWidth});
  // The product's mark as the window's icon, from the skin.
  if (IWindowHost* host = GetHost()) {
    std::vector<std::string> icons;
    // Each icon size is used only if the skin holds it; an empty path is skipped.
    for (const char* name : {"logo.png", "logo@2x.png"})
      if (std::string path = update::SkinEntryPath(name); !path.empty()) icons.push_back(path);
    if (!icons.empty()) host->SetIconFiles(icons);
  }
  // Opens on the settings page, passing over the first page.
  if (auto* tab = static_cast<CTabLayoutUI*>(m_PaintManager.FindControl(kTabName))) tab->SelectItem(1);
}

void ZMainFrame::AttachWindowShadow() {
  Quartzlib::CShadowWindow::Initialize(CPaintManagerUI::GetInstance());
  // The current shadow picture is kept so it can be swapped as the height changes.
  m_sShadowImage = "shadow_bk1.png";
  m_Shadow.SetImage(27, update::SkinEntryPath(m_sShadowImage));
  m_Shadow.SetPosition(0, 0);
  // The shadow's messages are passed on to this frame's HandleMessage.
  m_Shadow.Create(GetHWND(), [this](UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return HandleMessage(uMsg, wParam, lParam);
  });
}

void ZMainFrame::SetHeight(int height, const std::string& shadowImage) {
  // The window keeps its position and width, and only its height changes.
  RECT rc = GetWindowRect();
  // The window has no border to size it by: its limits follow its state.
  m_PaintManager.SetMinInfo(kWidth, height);
  m_PaintManager.SetMaxInfo(kWidth, height);
  SetWindowPos(nullptr, rc.left, rc.top, kWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
  m_sShadowImage = shadowImage;
  // The shadow picture is swapped together with the height, since each height has its own picture.
  m_Shadow.SetImage(27, update::SkinEntryPath(shadowImage));
}

LRESULT ZMainFrame::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(&pt);
  // Presses on these control kinds go to the control; CaptionHitAt decides everywhere else.
  return CaptionHitAt(pt, {"ButtonUI", "OptionUI", "TextUI", "EditUI"});
}

LRESULT ZMainFrame::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  // The shadow gets the first look at every message.
  if (RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  if (uMsg == WM_CREATE) {
    // Caption, sizing frame and the boxes go; popup and clipping come.
    SetWindowStyle((GetWindowStyle() & 0xFF38FFFF) | 0x86000000);
    return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
  }
  // The worker's messages are taken here and give 0; a kMsgReserved message is passed on but
  // OnInstallMessage ignores it.
  if (uMsg == kMsgProgress || uMsg == kMsgDone || uMsg == kMsgReserved) {
    OnInstallMessage(uMsg, wParam, lParam);
    return 0;
  }
  return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}

void ZMainFrame::Notify(TNotifyUI& msg) {
  if (msg.sType == UI_NOTIFY_CLICK && msg.pSender) {
    const std::string name = msg.pSender->GetName();
    if (toolkit::EqualsNoCase(name, "btnClose") || toolkit::EqualsNoCase(name, kFinishButtonName)) {
      // Close and finish both end the wizard with 0; only failures end it with 1.
      Close(0);
      return;
    }
    if (toolkit::EqualsNoCase(name, kInstallName)) {
      OnInstallNow();
      return;
    }
  }
  WindowImplBase::Notify(msg);
}

void ZMainFrame::ShowNotice(const std::string& text, bool error) {
  ZNoticeBox box;
  // Points at the box on this stack only while it is shown modally, and is cleared after.
  m_pNoticeBox = &box;
  box.Show(GetHWND(), text, error);
  m_pNoticeBox = nullptr;
}

void ZMainFrame::OnInstallNow() {
  // Only the first press starts an install.
  if (m_bStarted) return;
  auto* page = static_cast<ZPage2*>(m_PaintManager.FindControl(kSettingsName));
  if (!page) return;
  // The folder is checked before anything starts: a bad one is named and
  // the settings stay as they are.
  std::optional<std::string> folder =
      m_hooks.folderFromEdit ? m_hooks.folderFromEdit(page->GetInstallPath()) : std::nullopt;
  if (!folder) {
    ShowNotice("请选择有效的安装路径", false);
    return;
  }
  if (std::string why = m_hooks.checkFolder ? m_hooks.checkFolder(*folder) : std::string(); !why.empty()) {
    ShowNotice(why, false);
    return;
  }

  InstallChoice choice;
  choice.folder = *folder;
  auto selected = [this](const char* name) -> std::int32_t {
    auto* option = static_cast<COptionUI*>(m_PaintManager.FindControl(name));
    return option && option->IsSelected() ? 1 : 0;
  };
  choice.desktopShortcut = selected(kDesktopName);
  choice.quickLaunch = selected(kQuickLaunchName);
  choice.autoRun = selected(kAutoRunName);

  // The caption area is emptied while the install runs, and set back once a successful end is
  // shown.
  m_PaintManager.SetCaptionRect({0, 0, 0, 0});
  // Set before the start hook runs, so a press that arrives while a notice is open is ignored.
  m_bStarted = true;
  if (!m_hooks.start || !m_hooks.start(choice, GetHWND())) {
    std::string why = m_hooks.lastFailure ? m_hooks.lastFailure() : std::string();
    // A worker that did not start ends the wizard with 1, after showing its own reason or a
    // generic one.
    ShowNotice(why.empty() ? "安装未能开始，请重新运行安装程序。" : why, true);
    Close(1);
    return;
  }
  auto* tab = static_cast<CTabLayoutUI*>(m_PaintManager.FindControl(kTabName));
  if (!tab) return;
  // The window takes the progress height and shadow before the progress page is shown.
  SetHeight(kInstallingHeight, "shadow_bk3.png");
  tab->SelectItem(2);
}

void ZMainFrame::OnInstallMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == kMsgProgress) {
    // The index arrives in wParam and the count in lParam.
    if (auto* page = static_cast<ZPage3*>(m_PaintManager.FindControl(kProgressName)))
      page->SetProgress(static_cast<std::int64_t>(wParam), static_cast<std::int64_t>(lParam));
    return;
  }
  // Only the first done message counts; any later ones are ignored.
  if (uMsg != kMsgDone || m_bDone) return;
  m_bDone = true;
  // A nonzero result is a failure. The worker's reason is shown, or "原因不明" when it gave none, and
  // the wizard ends with 1.
  if (wParam != 0) {
    std::string why = m_hooks.lastFailure ? m_hooks.lastFailure() : std::string();
    ShowNotice("安装失败：" + (why.empty() ? std::string("原因不明") : why), true);
    Close(1);
    return;
  }
  // On success the window takes the finish height and shows the finish page.
  SetHeight(kFinishedHeight, "shadow_bk4.png");
  if (auto* tab = static_cast<CTabLayoutUI*>(m_PaintManager.FindControl(kTabName))) tab->SelectItem(3);
  m_PaintManager.SetCaptionRect({0, 0, 0, kWidth});
}

}  // namespace install
