/*
 * Builds the message box's control tree in code and runs it as a modal window. BuildUI lays out a
 * title row with a close button, an icon row, a text row and a button row, and keeps the icon, the
 * text, the cancel gap and the resource path for later. ShowMessage then creates the window hidden
 * and hides the cancel button and its gap unless the flags ask for them. It picks the icon or
 * hides its row, fills in the text, arms the optional auto-close timer, centres the window and
 * runs it modally. Notify turns a click into IDOK or IDCANCEL, and the timer closes the box with
 * IDCANCEL.
 */
#include "ui/message_box.h"

#include "platform/win/timer.h"

namespace {

constexpr DWORD kMessageBoxStyle = 0x96C80000;  // popup, caption (dropped by the base), system menu, clip
constexpr DWORD kTextColor = 0xff888888;

// "file='<resource path><file>' source='...'[ corner='...']".
std::string BoxImage(const std::string& resourcePath, const char* file, const char* source,
                        const char* corner = nullptr) {
  // For example, res "R/", file "a.png" and source "0,0,30,30" give "file='R/a.png'
  // source='0,0,30,30'"; the corner part is added only when a corner is given.
  std::string text = "file='" + resourcePath + file + "' source='" + source + "'";
  if (corner) text += std::string(" corner='") + corner + "'";
  return text;
}

// A spacer fixed in one dimension, so the layout stretches the other.
CControlUI* FixedWidthSpace(int width) {
  auto* space = new CControlUI;
  space->SetFixedWidth(width);
  return space;
}

CControlUI* FixedHeightSpace(int height) {
  auto* space = new CControlUI;
  space->SetFixedHeight(height);
  return space;
}

// Every button is 70 by 30 in font 2; Notify tells the buttons apart by the name given here.
CButtonUI* MakeButton(const std::string& name, const std::string& text, DWORD textColor) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetFixedWidth(70);
  button->SetFixedHeight(30);
  button->SetText(text);
  button->SetTextColor(textColor);
  button->SetFont(2);
  return button;
}

}  // namespace

// The order of the tests decides between flags: 0x18 (warning and error) gives the warning icon.
// The result is relative, and the caller puts the resource path in front of it.
std::string ZMessageBoxDlg::IconForFlags(UINT flags) {
  if (flags & MB_FLAG_QUESTION) return "msgbox/icon_unkonw..png";
  if (flags & MB_FLAG_WARNING) return "msgbox/icon_waring.png";
  if (flags & MB_FLAG_ERROR) return "msgbox/icon_error.png";
  if (flags & MB_FLAG_SUCCESS) return "msgbox/icon_right.png";
  return {};
}

CControlUI* ZMessageBoxDlg::BuildUI() {
  // Kept so that ShowMessage can build the icon and shadow paths after the tree is built.
  m_sResourcePath = CPaintManagerUI::GetResourcePath();
  const std::string& res = m_sResourcePath;

  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(0xFFFFFFFF);

  auto* titleRow = new CHorizontalLayoutUI;
  titleRow->SetFixedHeight(35);
  titleRow->SetInset({5, 1, 3, 1});
  // This empty control stretches and pushes the close button to the right edge.
  titleRow->Add(new CControlUI);
  auto* close = new CButtonUI;
  close->SetName("btnClose");
  close->SetFixedWidth(30);
  close->SetFixedHeight(30);
  // The three states are 30-pixel slices of one image strip: rows 0-30, 30-60 and 60-90.
  close->SetNormalImage(BoxImage(res, "App/SysButton/main_close.png", "0,0,30,30"));
  close->SetHotImage(BoxImage(res, "App/SysButton/main_close.png", "0,30,30,60"));
  close->SetPushedImage(BoxImage(res, "App/SysButton/main_close.png", "0,60,30,90"));
  titleRow->Add(close);
  root->Add(titleRow);

  auto* iconRow = new CHorizontalLayoutUI;
  iconRow->SetName("ui_ctrl_hlayout_messagebox_icon");
  iconRow->SetFixedHeight(48);
  // The stretching controls on both sides centre the 48-pixel icon.
  iconRow->Add(new CControlUI);
  m_pIcon = new CControlUI;
  m_pIcon->SetFixedWidth(48);
  m_pIcon->SetFixedHeight(48);
  // This is the default icon until ShowMessage replaces it or hides the row.
  m_pIcon->SetBkImage(res + "msgbox/icon_right.png");
  iconRow->Add(m_pIcon);
  iconRow->Add(new CControlUI);
  root->Add(iconRow);

  root->Add(FixedHeightSpace(10));

  auto* textRow = new CHorizontalLayoutUI;
  // The text row has no fixed height, so it takes whatever height the fixed rows leave, with
  // 40-pixel margins at its sides.
  textRow->Add(FixedWidthSpace(40));
  m_pText = new CRichEditUI;
  m_pText->SetName("ui_ctrl_label_messagebox_context");
  m_pText->SetWinStyle(ES_CENTER | ES_MULTILINE);
  m_pText->SetFont(2);
  m_pText->SetTextColor(kTextColor);
  textRow->Add(m_pText);
  textRow->Add(FixedWidthSpace(40));
  root->Add(textRow);

  auto* buttonRow = new CHorizontalLayoutUI;
  buttonRow->SetFixedHeight(50);
  buttonRow->Add(new CControlUI);
  CButtonUI* ok = MakeButton("CButtonUI_确定", "确定", 0xFFFFFFFF);
  ok->SetNormalImage(BoxImage(res, "App/SysButton/btn_bkg_3.png", "0,0,50,25", "5,5,5,5"));
  ok->SetHotImage(BoxImage(res, "App/SysButton/btn_bkg_3.png", "0,25,50,50", "5,5,5,5"));
  ok->SetPushedImage(BoxImage(res, "App/SysButton/btn_bkg_3.png", "0,50,50,75", "5,5,5,5"));
  ok->SetDisabledImage(BoxImage(res, "App/SysButton/btn_bkg_3.png", "0,75,50,100", "5,5,5,5"));
  buttonRow->Add(ok);
  // Kept as a member so that ShowMessage can hide it together with the cancel button.
  m_pCancelGap = FixedWidthSpace(10);
  buttonRow->Add(m_pCancelGap);
  // The cancel button sits in a named holder, which ShowMessage finds by name to hide.
  auto* cancelHolder = new CHorizontalLayoutUI;
  cancelHolder->SetName("ui_ctrl_hlayout_messagebox_cancelhbox");
  cancelHolder->SetFixedWidth(70);
  cancelHolder->SetFixedHeight(30);
  CButtonUI* cancel = MakeButton("CButtonUI_取消", "取消", kTextColor);
  cancel->SetNormalImage(BoxImage(res, "App/SysButton/btn_bkg_4.png", "0,0,100,35", "5,5,5,5"));
  cancel->SetHotImage(BoxImage(res, "App/SysButton/btn_bkg_4.png", "0,35,100,70", "5,5,5,5"));
  cancel->SetPushedImage(BoxImage(res, "App/SysButton/btn_bkg_4.png", "0,35,100,70", "5,5,5,5"));
  cancelHolder->Add(cancel);
  buttonRow->Add(cancelHolder);
  buttonRow->Add(new CControlUI);
  root->Add(buttonRow);
  return root;
}

void ZMessageBoxDlg::InitPaintManager() {
  m_PaintManager.SetInitSize(300, 250);
  AddStandardFonts(m_PaintManager);
}

void ZMessageBoxDlg::InitWindow() {
  // The text is shown, not edited.
  if (m_pText) {
    m_pText->SetReadOnly(true);
    m_pText->SetEnabled(false);
  }
}

LRESULT ZMessageBoxDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  // The shadow gets each message first; a message it consumes ends here with its result.
  if (RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  if (uMsg == WM_TIMER) {
    // Starts as true: OnTimer clears it for any timer that is not the auto-close one.
    bool bHandled = true;
    lRes = OnTimer(uMsg, wParam, lParam, bHandled);
    // Timers of controls and the toolkit's own go on to the manager.
    if (bHandled) return lRes;
  }
  if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}

LRESULT ZMessageBoxDlg::OnTimer(UINT, WPARAM wParam, LPARAM, bool& bHandled) {
  bHandled = false;
  if (wParam == kAutoCloseTimerId) {
    // Killed before closing, so the time-out closes the box only once.
    win::KillTimer(GetHWND(), kAutoCloseTimerId);
    Close(IDCANCEL);
    bHandled = true;
  }
  // The return value is always 1; only bHandled tells the caller whether the timer was taken.
  return 1;
}

void ZMessageBoxDlg::Notify(TNotifyUI& msg) {
  if (msg.sType == UI_NOTIFY_CLICK) {
    // A null sender gives an empty name, which matches no button. Clicks still never reach the
    // base's Notify.
    std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
    if (name == "btnClose" || name == "CButtonUI_取消") Close(IDCANCEL);
    else if (name == "CButtonUI_确定") Close(IDOK);
    return;
  }
  ZBaseDialog::Notify(msg);
}

UINT ZMessageBoxDlg::ShowMessage(HWND parent, const std::string&, const std::string& text, UINT flags,
                                 bool autoClose, UINT autoCloseMs) {
  // An existing window is reused. A failed Create answers IDCANCEL without showing anything.
  if (!GetHWND()) {
    // Shown by the modal loop once centred, not where it was made.
    if (!Create(parent, "", kMessageBoxStyle & ~WS_VISIBLE, 0)) return IDCANCEL;
  }
  if (!(flags & MB_FLAG_CANCEL)) {
    if (CControlUI* holder = m_PaintManager.FindControl("ui_ctrl_hlayout_messagebox_cancelhbox"))
      holder->SetVisible(false);
    // The gap goes with it, so the OK button stands in the middle.
    if (m_pCancelGap) m_pCancelGap->SetVisible(false);
  }
  std::string icon = IconForFlags(flags);
  if (!icon.empty()) {
    if (m_pIcon) m_pIcon->SetBkImage(m_sResourcePath + icon);
  } else if (CControlUI* iconRow = m_PaintManager.FindControl("ui_ctrl_hlayout_messagebox_icon")) {
    iconRow->SetVisible(false);
  }
  if (m_pText) m_pText->SetText(text);
  if (autoClose) {
    // Killed first, so a second request restarts the count instead of adding a second timer.
    win::KillTimer(GetHWND(), kAutoCloseTimerId);
    win::SetTimer(GetHWND(), kAutoCloseTimerId, autoCloseMs);
  }
  // Centred before the shadow is attached and before the modal loop shows the window. The value
  // passed to Close becomes ShowModal's answer.
  CenterWindow();
  AttachImageShadow(m_sResourcePath + "msgbox/msgbox_shadow.png", 18);
  return ShowModal();
}
