/*
 * A small dialog with three tab pages: a question whether to copy, a notice to insert a USB disk,
 * and a copy progress bar. The mode given to the constructor picks the page. BuildUI lays out the
 * title bar and the three pages. InitWindow selects the mode's page and hides the title bar in
 * progress mode. Run shows the dialog modally and maps its close result to kCopy or kNoCopy. As a
 * progress window it is driven by CreateHidden, ShowWithShadow and the progress message, until 100
 * hides it. Closing with the no-more-prompt tick set turns off the copy notice in the system
 * setting.
 */
#include "check/synchronous_prompt_wnd.h"

#include <cstdio>

#include "platform/win/window.h"
#include "ui/skin_image.h"
#include "ui/z_layout_helpers.h"
#include "ui/z_progress.h"
#include "store/system_setting.h"
#include "userdata/user_obj.h"

namespace {

constexpr DWORD kGrey = 0xff888888;
constexpr UINT kPromptStyleVCentred = DT_VCENTER | DT_END_ELLIPSIS | DT_SINGLELINE;
constexpr UINT VK_F4 = 0x73;
constexpr char kPrimaryImage[] = "App/SysButton/btn_bkg_3.png";

CButtonUI* MakePrimaryButton(const char* text) {
  auto* button = new CButtonUI;
  // Every primary button carries the confirm name, so Notify treats "立即拷贝" and "确定" alike.
  button->SetName(CSynchronousPromptWnd::kConfirm);
  button->SetText(text);
  button->SetFixedWidth(100);
  button->SetFixedHeight(35);
  button->SetFont(3);
  button->SetTextColor(0xffffffff);
  SetButtonSprites(button, kPrimaryImage);
  return button;
}

// The two boxes every question page has: the message row of height 60
// centred in the upper box, the button row of height 35 in the lower one.
CControlUI* MakeTwoBoxes(CContainerUI* messageRow, CContainerUI* buttonRow) {
  auto* page = new ZVerticalBox;
  auto* upper = new ZVerticalBox;
  AddFlexibleSpace(upper);
  messageRow->SetFixedHeight(60);
  upper->Add(messageRow);
  AddFlexibleSpace(upper);
  page->Add(upper);
  auto* lower = new ZVerticalBox;
  // The 35-pixel button row sits between flexible spaces inside this 75-pixel box, leaving 20
  // pixels above and below it.
  lower->SetFixedHeight(75);
  AddFlexibleSpace(lower);
  buttonRow->SetFixedHeight(35);
  lower->Add(buttonRow);
  AddFlexibleSpace(lower);
  page->Add(lower);
  return page;
}

CControlUI* MakeIcon(const std::string& resourcePath, const char* file) {
  auto* icon = new CControlUI;
  icon->SetFixedWidth(60);
  icon->SetFixedHeight(60);
  icon->SetBkImage("file='" + resourcePath + file + "'");
  return icon;
}

}  // namespace

// The mode is the tab index. Anything outside 0 to 2 falls back to the question page; for example,
// 5 becomes 0.
CSynchronousPromptWnd::CSynchronousPromptWnd(std::int32_t mode) : m_nMode(mode < 0 || mode > 2 ? 0 : mode) {}

void CSynchronousPromptWnd::InitPaintManager() {
  // The initial and minimum sizes are the same, so the window keeps one size.
  m_PaintManager.SetInitSize(kWidth, kHeight);
  m_PaintManager.SetMinInfo(kWidth, kHeight);
  AddStandardFonts(m_PaintManager);
}

CControlUI* CSynchronousPromptWnd::BuildUI() {
  // Stored before the pages are built, because every Build*Page reads it.
  m_sResourcePath = CPaintManagerUI::GetResourcePath();
  auto* root = new ZVerticalBox;
  root->SetBkImage("file='" + m_sResourcePath + "synchronousdata/synchronousprompt_bk.png'");
  // The progress page's background (the top of the same picture) repeats
  // the frame's top and sides; its bottom line must stay clear of it.
  root->SetInset({0, 0, 0, 1});

  auto* top = new ZHorizontalBox;
  top->SetName(kTopBar);
  top->SetFixedHeight(35);
  top->SetInset({5, 1, 3, 1});
  auto* caption = NewLabel("  提示", 4, DT_VCENTER | DT_SINGLELINE, kGrey);
  caption->SetFixedHeight(33);
  top->Add(caption);
  AddFlexibleSpace(top);
  auto* close = new CButtonUI;
  // Notify handles this name as a no-copy close.
  close->SetName("btnClose");
  close->SetFixedWidth(30);
  close->SetFixedHeight(30);
  close->SetNormalImage(SkinSprite("App/SysButton/main_close.png", 30, 30, 0));
  close->SetHotImage(SkinSprite("App/SysButton/main_close.png", 30, 30, 1));
  close->SetPushedImage(SkinSprite("App/SysButton/main_close.png", 30, 30, 2));
  top->Add(close);
  root->Add(top);

  auto* tab = new CTabLayoutUI;
  tab->SetName(kTab);
  // The order must match the mode numbers: question 0, notice 1, progress 2.
  tab->Add(BuildQuestionPage());
  tab->Add(BuildNoticePage());
  tab->Add(BuildProgressPage());
  root->Add(tab);
  return root;
}

CControlUI* CSynchronousPromptWnd::BuildQuestionPage() {
  auto* message = new ZHorizontalBox;
  AddFlexibleSpace(message);
  message->Add(MakeIcon(m_sResourcePath, "synchronousdata/synchronousprompt_icon.png"));
  AddFixedWidthSpace(message, 20);
  auto* column = new ZVerticalBox;
  column->SetFixedWidth(240);
  AddFixedHeightSpace(column, 5);
  auto* question = NewLabel("是否需要把作业数据拷贝到U盘？", 4, kPromptStyleVCentred, kGrey);
  question->SetFixedHeight(25);
  column->Add(question);
  AddFixedHeightSpace(column, 5);
  auto* tick = new CCheckBoxUI;
  tick->SetName(kNoMoreTick);
  tick->SetText("不再提示");
  tick->SetFixedWidth(100);
  tick->SetFixedHeight(20);
  tick->SetTextStyle(DT_VCENTER | DT_SINGLELINE);
  tick->SetFont(3);
  tick->SetTextColor(0xff999999);
  tick->SetTextPadding({20, 0, 0, 0});
  const std::string check =
      "file='" + m_sResourcePath + "synchronousdata/synchronousprompt_check.png' dest='2,2,18,18' source=";
  tick->SetNormalImage(check + "'0,0,16,16'");
  tick->SetSelectedImage(check + "'0,32,16,48'");
  tick->SetDisabledImage(check + "'0,48,16,64'");
  column->Add(tick);
  message->Add(column);
  AddFlexibleSpace(message);

  auto* buttons = new ZHorizontalBox;
  AddFlexibleSpace(buttons);
  buttons->Add(MakePrimaryButton("立即拷贝"));
  AddFixedWidthSpace(buttons, 10);
  auto* cancel = new CButtonUI;
  cancel->SetName(kCancel);
  cancel->SetText("暂不拷贝");
  cancel->SetFixedWidth(100);
  cancel->SetFixedHeight(35);
  cancel->SetFont(3);
  cancel->SetTextColor(kGrey);
  const std::string cancelFile =
      "file='" + m_sResourcePath + "synchronousdata/synchronousprompt_cancel.png' corner='5,5,5,5' source=";
  cancel->SetNormalImage(cancelFile + "'0,0,100,35'");
  cancel->SetHotImage(cancelFile + "'0,35,100,70'");
  cancel->SetPushedImage(cancelFile + "'0,35,100,70'");
  buttons->Add(cancel);
  AddFlexibleSpace(buttons);
  return MakeTwoBoxes(message, buttons);
}

CControlUI* CSynchronousPromptWnd::BuildNoticePage() {
  auto* message = new ZHorizontalBox;
  AddFlexibleSpace(message);
  message->Add(MakeIcon(m_sResourcePath, "synchronousdata/synchronousdata_icon_warning.png"));
  AddFixedWidthSpace(message, 20);
  auto* notice = NewLabel("请插入U盘后再拷贝作业数据", 4, kPromptStyleVCentred, kGrey);
  notice->SetFixedWidth(240);
  notice->SetFixedHeight(60);
  message->Add(notice);
  AddFlexibleSpace(message);

  auto* buttons = new ZHorizontalBox;
  AddFlexibleSpace(buttons);
  buttons->Add(MakePrimaryButton("确定"));
  AddFlexibleSpace(buttons);
  return MakeTwoBoxes(message, buttons);
}

CControlUI* CSynchronousPromptWnd::BuildProgressPage() {
  auto* page = new ZVerticalBox;
  // Uses the top 440 by 100 pixels of the frame's background picture.
  page->SetBkImage("file='" + m_sResourcePath + "synchronousdata/synchronousprompt_bk.png' source='0,0,440,100'");
  page->SetInset({20, 0, 20, 0});
  AddFlexibleSpace(page);
  auto* text = NewLabel("正在拷贝最新版Vestra应用程序到您的U盘！", 4, kPromptStyleVCentred, kGrey);
  text->SetFixedHeight(25);
  page->Add(text);
  AddFixedHeightSpace(page, 10);
  auto* barRow = new ZHorizontalBox;
  barRow->SetFixedHeight(15);
  auto* bar = new ZProgress;
  bar->SetName(kProgress);
  bar->SetRange(100);
  bar->SetValue(0);
  // The bar and the track come from the two 15-pixel rows of the progress image.
  const std::string progressFile = "file='" + m_sResourcePath + ZProgress::kImage + "' corner='5,5,5,5' source=";
  bar->GetBar()->SetBkImage(progressFile + "'0,0,30,15'");
  bar->GetTrack()->SetBkImage(progressFile + "'0,15,30,30'");
  barRow->Add(bar);
  AddFixedWidthSpace(barRow, 3);
  auto* percent = NewLabel("0%", 2, kPromptStyleVCentred, 0xff19b200);
  percent->SetName(kPercent);
  percent->SetFixedWidth(35);
  percent->SetFixedHeight(15);
  barRow->Add(percent);
  page->Add(barRow);
  AddFlexibleSpace(page);
  return page;
}

void CSynchronousPromptWnd::InitWindow() {
  // The top 35 pixels, the title bar's height, act as the caption.
  m_PaintManager.SetCaptionRect({0, 0, 0, 35});
  if (m_nMode == 2) {
    // The progress page has no title bar and therefore no close button.
    if (CControlUI* top = m_PaintManager.FindControl(kTopBar)) top->SetVisible(false);
  }
  if (auto* tab = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(kTab))) tab->SelectItem(m_nMode);
}

void CSynchronousPromptWnd::Notify(TNotifyUI& msg) {
  if (msg.sType == "click" && msg.pSender) {
    const std::string name = msg.pSender->GetName();
    if (name == "btnClose" || name == kCancel) {
      CloseWithResult(kNoCopy);
      return;
    }
    if (name == kConfirm) {
      CloseWithResult(kCopy);
      return;
    }
  }
  ZBaseDialog::Notify(msg);
}

LRESULT CSynchronousPromptWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The shadow gets the message first, and a message it handles goes no further.
  if (LRESULT lRes; RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  // Alt+F4 closes with no copy, the same as the close button.
  if (uMsg == WM_SYSKEYDOWN && wParam == VK_F4) {
    CloseWithResult(kNoCopy);
    return 0;
  }
  // The progress message updates the page and still goes on to the base dialog.
  if (uMsg == kProgressMessage) ShowProgress(wParam);
  return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}

void CSynchronousPromptWnd::ShowProgress(WPARAM percent) {
  // Only the bar is clamped. The label shows the raw value, so 120 gives a full bar and "120%".
  const std::uint32_t value = percent > 100 ? 100u : static_cast<std::uint32_t>(percent);
  if (auto* bar = dynamic_cast<ZProgress*>(m_PaintManager.FindControl(kProgress))) bar->SetValue(value);
  if (CControlUI* label = m_PaintManager.FindControl(kPercent)) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld%%", static_cast<long>(percent));
    label->SetText(text);
  }
  // At 100 or more the window and its shadow are hidden, not closed, so ShowWithShadow can bring
  // them back.
  if (percent >= 100) {
    ShowWindow(false, false);
    if (HWND shadow = m_Shadow.GetShadowHwnd()) win::ShowWindow(shadow, SW_HIDE);
  }
}

void CSynchronousPromptWnd::CloseWithResult(std::int32_t result) {
  auto* tick = dynamic_cast<CCheckBoxUI*>(m_PaintManager.FindControl(kNoMoreTick));
  // Checked on every close, including kCopy. With the tick set, the copy notice is turned off,
  // autorun is reapplied from the same setting, and the setting is saved.
  if (tick && tick->IsSelected()) {
    ZUserObj& user = GetUserObj();
    SystemSettingInfo setting = user.GetSystemSetting();
    setting.workCopyNotice = 0;
    user.SetSystemSetting(setting);
    SetAutoRun(setting.autoRun);
    user.SaveSystemSetting();
  }
  // ShowModal returns this value to Run.
  Close(static_cast<UINT>(result));
}

bool CSynchronousPromptWnd::CreateHidden(HWND parent) {
  // Creates the window without WS_VISIBLE, and only if none exists yet. A later call skips
  // creation but still centres the window and attaches the shadow.
  if (!GetHWND() && !Create(parent, "", kDialogStyle & ~WS_VISIBLE, 0)) return false;
  CenterWindow();
  AttachImageShadow(CPaintManagerUI::GetResourcePath() + "synchronousdata/synchronousprompt_shadowbk.png", 18);
  return true;
}

void CSynchronousPromptWnd::ShowWithShadow() {
  // The window and its shadow are shown together.
  ShowWindow(true, false);
  if (HWND shadow = m_Shadow.GetShadowHwnd()) win::ShowWindow(shadow, SW_SHOW);
}

UINT CSynchronousPromptWnd::Run(HWND parent) {
  if (!CreateHidden(parent)) return kNoCopy;
  const UINT result = ShowModal();
  // A creation failure, or any result other than kCopy, reads as no copy.
  return result == kCopy ? kCopy : kNoCopy;
}
