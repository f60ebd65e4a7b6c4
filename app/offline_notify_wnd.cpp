/*
 * Builds and runs the modal offline notice. BuildUI assembles the control tree in code, and
 * InitPaintManager and InitWindow size the window to 440 x 220 with a 35-pixel title row for
 * dragging. HandleMessage and Notify turn Alt+F4 and clicks into a close code. The close button,
 * 确定 and Alt+F4 close with kRestart; 重新登录 goes through ReLogin, which closes with kSignedInAgain
 * on success or shows a failure toast and closes with kRestart. Notify finds the buttons by the
 * names BuildUI gives them, so the two must change together.
 */
#include "app/offline_notify_wnd.h"

#include "ui/auto_msg_box.h"
#include "ui/blocking_call.h"
#include "userdata/user_obj.h"
#include "ui/z_layout_helpers.h"

namespace {

// Grey used for the caption, the labels and the 确定 button's text, as ARGB with full alpha.
constexpr DWORD kOfflineGreyText = 0xff888888;
// Labels cut text that overflows with an ellipsis rather than wrapping it, and centre it
// vertically.
constexpr UINT kEllipsisVCentre = DT_END_ELLIPSIS | DT_VCENTER;
// Key code of F4; when it arrives with WM_SYSKEYDOWN, it is the Alt+F4 close.
constexpr UINT kKeyF4 = 115;

// Builds the image description that the image setters take: source picks a rectangle of a strip
// image, and corner gives the nine-slice border. Sprite("x.png", "0,30,30,60") gives file='x.png'
// source='0,30,30,60', with no corner part when corner is null.
std::string Sprite(const std::string& file, const char* source, const char* corner = nullptr) {
  std::string text = "file='" + file + "' source='" + source + "'";
  if (corner) text += std::string(" corner='") + corner + "'";
  return text;
}

// Adds a grey, ellipsized label to box and returns it. A height of 0 or less leaves the height to
// the layout, which lets the first message line share its space with the flexible gap below it.
CLabelUI* AddLabel(CContainerUI* box, const std::string& text, int font, int height) {
  auto* label = new CLabelUI;
  label->SetText(text);
  label->SetFont(font);
  label->SetTextStyle(kEllipsisVCentre);
  label->SetTextColor(kOfflineGreyText);
  if (height > 0) label->SetFixedHeight(height);
  box->Add(label);
  return label;
}

// Both dialog buttons share a 100 x 35 size and font index 3 of the table that AddStandardFonts
// installs; the caller sets the images.
CButtonUI* MakeButton(const std::string& name, const std::string& text, DWORD textColor) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetFixedWidth(100);
  button->SetFixedHeight(35);
  button->SetFont(3);
  button->SetText(text);
  button->SetTextColor(textColor);
  return button;
}

}  // namespace

// The lambda reaches the user object only when it is called, at a click, not when the window is
// built.
COfflineNotifyWnd::COfflineNotifyWnd() : COfflineNotifyWnd([] { return GetUserObj().ReLogin(); }) {}

// An empty reLogin is accepted; ReLogin then takes its failure path.
COfflineNotifyWnd::COfflineNotifyWnd(ReLoginFunction reLogin) : reLogin_(std::move(reLogin)) {}

COfflineNotifyWnd::~COfflineNotifyWnd() = default;

CControlUI* COfflineNotifyWnd::BuildUI() {
  // Kept in the member; every image path below is relative to this folder.
  resourcePath = CPaintManagerUI::GetResourcePath();
  auto* root = new ZVerticalBox;
  root->SetBkImage("file='" + resourcePath + "synchronousdata/synchronousprompt_bk.png'");

  auto* title = new ZHorizontalBox;
  title->SetFixedHeight(35);
  title->SetInset({5, 1, 3, 1});
  auto* caption = new CLabelUI;
  caption->SetText(" 下线通知");
  caption->SetFont(4);
  caption->SetTextStyle(DT_VCENTER);
  caption->SetTextColor(kOfflineGreyText);
  title->Add(caption);
  // Pushes the close button to the right edge.
  AddFlexibleSpace(title);
  const std::string closeStrip = resourcePath + "App/SysButton/main_close.png";
  auto* close = new CButtonUI;
  close->SetName("btnClose");
  close->SetFixedWidth(30);
  close->SetFixedHeight(30);
  // The three button states sit stacked in one strip, 30 pixels apart vertically.
  close->SetNormalImage(Sprite(closeStrip, "0,0,30,30"));
  close->SetHotImage(Sprite(closeStrip, "0,30,30,60"));
  close->SetPushedImage(Sprite(closeStrip, "0,60,30,90"));
  title->Add(close);
  root->Add(title);

  auto* content = new ZVerticalBox;
  auto* body = new ZVerticalBox;
  // Flexible space above and below centres the 70-pixel message row vertically. The spaces on
  // either side of that row centre the icon, the 20-pixel gap and the 310-pixel text column, 390
  // pixels in all, within the 440-pixel window.
  AddFlexibleSpace(body);
  auto* message = new ZHorizontalBox;
  message->SetFixedHeight(70);
  AddFlexibleSpace(message);
  auto* icon = new CControlUI;
  icon->SetFixedWidth(60);
  icon->SetFixedHeight(60);
  icon->SetBkImage(resourcePath + "synchronousdata/synchronousdata_icon_warning.png");
  message->Add(icon);
  AddFixedWidthSpace(message, 20);
  auto* texts = new ZVerticalBox;
  texts->SetFixedWidth(310);
  // Height 0: this line takes what the two fixed lines and the flexible space leave.
  AddLabel(texts, "您的账号在另一地点登录，您已被迫下线。", 4, 0);
  AddFlexibleSpace(texts);
  // 20, not 15: a 13-px line of Chinese text needs about 19 pixels, and
  // 15 cut the lower part of every character off.
  AddLabel(texts, "如果这不是您本人的操作，那么您的密码很可能已", 2, 20);
  AddLabel(texts, "泄露，建议您立即修改密码。", 2, 20);
  message->Add(texts);
  AddFlexibleSpace(message);
  body->Add(message);
  AddFlexibleSpace(body);
  content->Add(body);

  // The 35-pixel button row sits centred in a 75-pixel band.
  auto* buttons = new ZVerticalBox;
  buttons->SetFixedHeight(75);
  AddFlexibleSpace(buttons);
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(35);
  AddFlexibleSpace(row);
  const std::string primary = resourcePath + "App/SysButton/btn_bkg_3.png";
  // Notify matches these names; renaming one here without changing Notify leaves the button doing
  // nothing.
  CButtonUI* relogin = MakeButton("ui_ctrl_btn_offlinenotifywnd_relogin", "重新登录", 0xffffffff);
  relogin->SetNormalImage(Sprite(primary, "0,0,50,25", "5,5,5,5"));
  relogin->SetHotImage(Sprite(primary, "0,25,50,50", "5,5,5,5"));
  relogin->SetPushedImage(Sprite(primary, "0,50,50,75", "5,5,5,5"));
  // Each state is a 25-pixel slice of the strip. Corner 5,5,5,5 keeps the edges intact while the
  // 50 x 25 slice stretches to 100 x 35.
  relogin->SetDisabledImage(Sprite(primary, "0,75,50,100", "5,5,5,5"));
  row->Add(relogin);
  AddFixedWidthSpace(row, 10);
  const std::string secondary = resourcePath + "synchronousdata/synchronousprompt_cancel.png";
  CButtonUI* cancel = MakeButton("ui_ctrl_btn_offlinenotifywnd_cancel", "确定", kOfflineGreyText);
  cancel->SetNormalImage(Sprite(secondary, "0,0,100,35", "5,5,5,5"));
  cancel->SetHotImage(Sprite(secondary, "0,35,100,70", "5,5,5,5"));
  cancel->SetPushedImage(Sprite(secondary, "0,35,100,70", "5,5,5,5"));
  row->Add(cancel);
  AddFlexibleSpace(row);
  buttons->Add(row);
  AddFlexibleSpace(buttons);
  content->Add(buttons);
  root->Add(content);
  return root;
}

// The base's 800 x 600 without fonts would leave a small notice stretched
// and its texts in the default font: it gets its own size and the
// standard font table its labels index.
void COfflineNotifyWnd::InitPaintManager() {
  m_PaintManager.SetInitSize(440, 220);
  AddStandardFonts(m_PaintManager);
}

// The top 35 pixels, the same height as the title row, act as the caption for dragging.
void COfflineNotifyWnd::InitWindow() { m_PaintManager.SetCaptionRect({0, 0, 0, 35}); }

LRESULT COfflineNotifyWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  // When RouteThroughShadow reports the message handled, its result goes back at once, and neither
  // the F4 check nor the base sees the message.
  if (RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  if (uMsg == WM_SYSKEYDOWN && wParam == kKeyF4) {
    // Alt+F4 ends the notice like the cancel button, with kRestart. It returns 1 without passing
    // the message to the base.
    Close(kRestart);
    return 1;
  }
  return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}

void COfflineNotifyWnd::Notify(TNotifyUI& msg) {
  // Only clicks are handled here. Everything else goes to the base, and clicks are not passed on.
  if (msg.sType != UI_NOTIFY_CLICK) {
    ZBaseDialog::Notify(msg);
    return;
  }
  // A click without a sender is ignored.
  if (!msg.pSender) return;
  const std::string& name = msg.pSender->GetName();
  // The close button and 确定 both lead to kRestart; a click on any other named control does
  // nothing.
  if (name == "btnClose" || name == "ui_ctrl_btn_offlinenotifywnd_cancel")
    Close(kRestart);
  else if (name == "ui_ctrl_btn_offlinenotifywnd_relogin")
    ReLogin();
}

void COfflineNotifyWnd::ReLogin() {
  // An empty reLogin_ short-circuits to failure without calling RunBlocking. Otherwise the call
  // runs through ui::RunBlocking for this window, and its bool is the outcome.
  bool signedIn = reLogin_ && ui::RunBlocking(GetHWND(), [this] { return reLogin_(); });
  if (signedIn) {
    // Returning here keeps the failure toast below from showing after a successful close.
    Close(kSignedInAgain);
    return;
  }
  // On failure the toast is shown over this window with kFailureToastMs, 1000 ms, and the window
  // then closes with kRestart, as on cancel.
  CAutoMsgBox toast;
  toast.ShowMessage("登录失败！", GetHWND(), kFailureToastMs);
  Close(kRestart);
}
