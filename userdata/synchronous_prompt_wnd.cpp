/*
 * Builds and runs the modal question at exit about copying homework data to the USB disk. BuildUI
 * lays out a title row with a close button, the question, a "不再提示" check box and the copy and
 * no-copy buttons. Notify turns their clicks into the two answers, saving the check box's choice
 * first. Run creates the window if it has none yet, centres it with its shadow, and reduces
 * whatever the modal loop returns to kCopy or kNoCopy.
 */
#include "userdata/synchronous_prompt_wnd.h"

#include "userdata/user_obj.h"
#include "ui/z_layout_helpers.h"

namespace {

constexpr DWORD kDialogStyle = 0x96C80000;

// Builds the image attribute for one button state: the file under the resource path, the source
// rectangle cut from it, and a corner of 5 on each side.
std::string Image(const std::string& file, const char* source) {
  return "file='" + CPaintManagerUI::GetResourcePath() + file + "' source='" + source + "' corner='5,5,5,5'";
}

// Makes a 100 x 35 button whose normal, hot and pushed images are the three 50 x 25 bands of one
// file, stacked at rows 0, 25 and 50.
CButtonUI* MakeButton(const char* name, const char* text, const char* file, DWORD textColor) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  button->SetFixedWidth(100);
  button->SetFixedHeight(35);
  button->SetFont(3);
  button->SetTextColor(textColor);
  button->SetNormalImage(Image(file, "0,0,50,25"));
  button->SetHotImage(Image(file, "0,25,50,50"));
  button->SetPushedImage(Image(file, "0,50,50,75"));
  return button;
}

}  // namespace

// The mode is not kept, so every instance gets the same layout.
CSynchronousPromptWnd::CSynchronousPromptWnd(int) {}

// Sets the starting size to 420 x 220 and adds the standard fonts before BuildUI's controls select
// fonts by number.
void CSynchronousPromptWnd::InitPaintManager() {
  m_PaintManager.SetInitSize(420, 220);
  AddStandardFonts(m_PaintManager);
}

// The control names set here are the ones Notify and SaveNoticeChoice look up, so a renamed
// control must be renamed in all three places.
CControlUI* CSynchronousPromptWnd::BuildUI() {
  auto* root = new ZVerticalBox;
  root->SetBkColor(0xffffffff);
  root->SetBorderSize(1);
  root->SetBorderColor(0xffd0d0d0);

  // Title row, 35 high: the caption, then a 30 x 30 close button whose states are the 30-pixel
  // bands of main_close.png. Notify answers btnClose as no copy.
  auto* title = new ZHorizontalBox;
  title->SetFixedHeight(35);
  title->SetInset({12, 1, 3, 1});
  auto* caption = new CLabelUI;
  caption->SetText("提示");
  caption->SetFont(3);
  caption->SetTextColor(0xff888888);
  title->Add(caption);
  auto* close = new CButtonUI;
  close->SetName("btnClose");
  close->SetFixedWidth(30);
  close->SetFixedHeight(30);
  const std::string closeFile = CPaintManagerUI::GetResourcePath() + "App/SysButton/main_close.png";
  close->SetNormalImage("file='" + closeFile + "' source='0,0,30,30'");
  close->SetHotImage("file='" + closeFile + "' source='0,30,30,60'");
  close->SetPushedImage("file='" + closeFile + "' source='0,60,30,90'");
  title->Add(close);
  root->Add(title);

  auto* question = new CLabelUI;
  question->SetText("是否需要把作业数据拷贝到U盘？");
  question->SetFont(4);
  question->SetTextColor(0xff555555);
  question->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  question->SetFixedHeight(70);
  root->Add(question);

  // The flexible spaces on both sides centre the 90-wide check box in its row.
  auto* choiceRow = new ZHorizontalBox;
  choiceRow->SetFixedHeight(30);
  AddFlexibleSpace(choiceRow);
  auto* noMore = new CCheckBoxUI;
  noMore->SetName("ui_ctrl_check_synchronousprompt_nomore");
  noMore->SetText("不再提示");
  noMore->SetFont(2);
  noMore->SetTextColor(0xff888888);
  noMore->SetFixedWidth(90);
  noMore->SetSelectedTextColor(0xff19b200);
  choiceRow->Add(noMore);
  AddFlexibleSpace(choiceRow);
  root->Add(choiceRow);

  // This space pushes the button row down to 25 above the bottom edge; inside the row, the two
  // buttons are centred with 10 between them.
  AddFlexibleSpace(root);
  auto* buttons = new ZHorizontalBox;
  buttons->SetFixedHeight(35);
  AddFlexibleSpace(buttons);
  buttons->Add(MakeButton("ui_ctrl_btn_synchronousprompt_copy", "拷贝", "App/SysButton/btn_bkg_3.png", 0xffffffff));
  AddFixedWidthSpace(buttons, 10);
  buttons->Add(MakeButton("ui_ctrl_btn_synchronousprompt_cancel", "不拷贝", "App/SysButton/btn_bkg_4.png", 0xff555555));
  AddFlexibleSpace(buttons);
  root->Add(buttons);
  AddFixedHeightSpace(root, 25);
  return root;
}

// Only a ticked box changes anything: it clears workCopyNotice in a copy of the settings, then
// stores and saves that copy. An unticked box never turns the question back on.
void CSynchronousPromptWnd::SaveNoticeChoice() {
  auto* noMore = dynamic_cast<CCheckBoxUI*>(m_PaintManager.FindControl("ui_ctrl_check_synchronousprompt_nomore"));
  if (!noMore || !noMore->IsSelected()) return;
  ZUserObj& user = GetUserObj();
  sSystemSetting setting = user.GetSystemSetting();
  setting.workCopyNotice = 0;
  user.SetSystemSetting(setting);
  user.SaveSystemSetting();
}

// Copy, no-copy and close clicks save the choice before ending the modal loop. Every other
// notification, including clicks on other controls, goes to the base dialog.
void CSynchronousPromptWnd::Notify(TNotifyUI& msg) {
  if (msg.sType == "click" && msg.pSender) {
    const std::string name = msg.pSender->GetName();
    if (name == "ui_ctrl_btn_synchronousprompt_copy") {
      SaveNoticeChoice();
      Close(kCopy);
      return;
    }
    if (name == "ui_ctrl_btn_synchronousprompt_cancel" || name == "btnClose") {
      SaveNoticeChoice();
      Close(kNoCopy);
      return;
    }
  }
  ZBaseDialog::Notify(msg);
}

UINT CSynchronousPromptWnd::Run(HWND parent) {
  // The window is created only once, so a second Run reuses it. WS_VISIBLE is taken out so the
  // window is not shown at creation, before it is centred. A failed creation answers kNoCopy.
  if (!GetHWND() && !Create(parent, "", kDialogStyle & ~WS_VISIBLE, 0)) return kNoCopy;
  CenterWindow();
  AttachImageShadow(CPaintManagerUI::GetResourcePath() + "synchronousdata/synchronousprompt_shadowbk.png", 18);
  const UINT result = ShowModal();
  // Any code other than kCopy, such as from a close by other means, counts as no copy.
  return result == kCopy ? kCopy : kNoCopy;
}
