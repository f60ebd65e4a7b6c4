/*
 * Holds the shared machinery of the account forms. The builder methods create controls and
 * register each prompt edit in m_PromptEdits, keyed by the control pointer. Notify reads that map
 * on every focus change to swap the prompt text for typed text and back. FieldText reads the same
 * map, so a prompt still on show counts as empty. The check helpers turn each refusal into a
 * blocking toast. SendSmsCode, StartSmsCountdown and TickSmsCountdown share m_SmsTimer and
 * m_nCountdown, and the window's own timer handler must pass each tick to TickSmsCountdown with
 * the SMS button's name.
 */
#include "account/account_form_wnd.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "service/web_api_obj.h"
#include "ui/auto_msg_box.h"

namespace {

constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kTitleGreen = 0xFF19B200;
constexpr DWORD kTitleBorder = 0xFFE8E8E8;

// A box of the given width that centres one control vertically.
CVerticalLayoutUI* VCentredBox(int width, CControlUI* control) {
  auto* box = new CVerticalLayoutUI;
  box->SetFixedWidth(width);
  // The two empty controls have no fixed height, so they split the height left over equally, one
  // above and one below, and the control sits in the middle.
  box->Add(new CControlUI);
  box->Add(control);
  box->Add(new CControlUI);
  return box;
}

}  // namespace

// Each character is '0' plus rand() % 10, so the result is always four characters long and may
// start with zero, for example "0427".
std::string MakeCheckCode() {
  std::string code;
  for (int i = 0; i < 4; ++i) code += static_cast<char>('0' + std::rand() % 10);
  return code;
}

CAccountFormWnd::CAccountFormWnd() = default;

CAccountFormWnd::~CAccountFormWnd() {
  // The timer runs only after StartSmsCountdown, so a zero id means there is nothing to stop.
  if (m_SmsTimer.nTimerId) m_SmsTimer.KillTimer();
}

LRESULT CAccountFormWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  // The shadow window gets the message first; when it reports the message handled, its result is
  // returned and nothing else runs.
  if (RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  if (uMsg == WM_KEYDOWN && wParam == VK_TAB && m_bTabKeyProcess) {
    // Before the manager, which would move the focus along its own order.
    bool handled = true;
    // OnTabKeyProcess may clear handled; the key then falls through to the dialog's own handling
    // below.
    lRes = OnTabKeyProcess(uMsg, wParam, lParam, handled);
    if (handled) return lRes;
  }
  return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}

void CAccountFormWnd::InitPaintManager() {
  m_PaintManager.SetInitSize(kInitialWidth, kInitialHeight);
  AddStandardFonts(m_PaintManager);
}

void CAccountFormWnd::InitWindow() {
  // A caption rectangle 70 pixels high makes the title bar the drag area of this borderless
  // window.
  m_PaintManager.SetCaptionRect({0, 0, 0, kTitleBarHeight});
  // Swapping WS_EX_APPWINDOW for WS_EX_TOOLWINDOW keeps the window off the taskbar.
  SetWindowExStyle((GetWindowExStyle() & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
  SetWindowStyle(GetWindowStyle() & ~WS_THICKFRAME);
}

void CAccountFormWnd::Notify(TNotifyUI& msg) {
  if (msg.sType == UI_NOTIFY_SETFOCUS) {
    OnEditSetFocus(msg.pSender);
  } else if (msg.sType == UI_NOTIFY_KILLFOCUS) {
    OnEditKillFocus(msg.pSender);
  }
  // The base handling runs after the prompt bookkeeping for every notification, including the
  // focus ones.
  ZBaseDialog::Notify(msg);
}

void CAccountFormWnd::ShowToast(const std::string& text) {
  CAutoMsgBox toast;
  toast.ShowMessage(text, GetHWND(), kToastMs);
}

CControlUI* CAccountFormWnd::Space(int width, int height) {
  auto* space = new CControlUI;
  // A zero or negative size leaves that dimension unfixed, so the layout stretches the space
  // there.
  if (width > 0) space->SetFixedWidth(width);
  if (height > 0) space->SetFixedHeight(height);
  return space;
}

std::string CAccountFormWnd::Image(const std::string& file, const char* source, const char* corner,
                                   const char* dest) const {
  // The result is a toolkit image attribute string. For example, Image("a.png", "0,0,30,30") gives
  // file='<skin path>a.png' source='0,0,30,30'.
  std::string text = "file='" + m_sSkinPath + file + "' source='" + source + "'";
  if (corner) text += std::string(" corner='") + corner + "'";
  if (dest) text += std::string(" dest='") + dest + "'";
  return text;
}

CVerticalLayoutUI* CAccountFormWnd::BuildTitleBar(const std::string& titleName, const std::string& titleText,
                                                  CControlUI* afterTitle) {
  auto* titleBar = new CVerticalLayoutUI;
  titleBar->SetFixedHeight(kTitleBarHeight);
  auto* bar = new CHorizontalLayoutUI;
  titleBar->Add(bar);
  // The bottom border of the bar.
  auto* line = Space(0, 2);
  line->SetBkColor(kTitleBorder);
  titleBar->Add(line);
  bar->Add(Space(20, 0));

  auto* logo = new CControlUI;
  logo->SetFixedWidth(50);
  logo->SetFixedHeight(50);
  logo->SetBkImage(m_sSkinPath + "brandRelatedImage/wnd_title.png");
  // The logo is wrapped in a 50-wide box so that it is centred vertically within the 68 pixels
  // above the border.
  bar->Add(VCentredBox(50, logo));

  auto* title = new CLabelUI;
  if (!titleName.empty()) title->SetName(titleName);
  title->SetText(titleText);
  title->SetFont(5);
  title->SetTextPadding({20, 0, 0, 0});
  title->SetFixedWidth(110);
  title->SetTextColor(kTitleGreen);
  // Rows give their children only the height these ask for.
  title->SetFixedHeight(kTitleBarHeight - 2);
  bar->Add(title);
  if (afterTitle) {
    afterTitle->SetFixedHeight(kTitleBarHeight - 2);
    bar->Add(afterTitle);
  }
  // An unsized control takes up all the remaining width, which pushes the close button to the
  // right edge.
  bar->Add(new CControlUI);

  auto* close = new CButtonUI;
  close->SetName("btnClose");
  close->SetFixedWidth(30);
  close->SetFixedHeight(30);
  close->SetToolTip("关闭");
  close->SetNormalImage(Image("App/SysButton/sys_close.png", "0,0,30,30"));
  close->SetHotImage(Image("App/SysButton/sys_close.png", "0,30,30,60"));
  close->SetPushedImage(Image("App/SysButton/sys_close.png", "0,30,30,60"));
  bar->Add(VCentredBox(40, close));
  return titleBar;
}

CEditUI* CAccountFormWnd::MakeEdit(const std::string& name, int width, const std::string& prompt, int maxChars,
                                   bool digitsOnly, bool password, bool darkenTypedText) {
  auto* edit = new CEditUI;
  edit->SetName(name);
  edit->SetFixedWidth(width);
  edit->SetFixedHeight(45);
  edit->SetFont(3);
  // Narrow enough that the longest prompt fits the 130-pixel edits unscrolled.
  edit->SetTextPadding({10, 0, 6, 0});
  if (maxChars > 0) edit->SetMaxChar(maxChars);
  edit->SetNumberOnly(digitsOnly);
  std::string frame = "App/SysButton/edit_border.png";
  // The sprite stacks two 45-pixel states: the top one is the normal state, and the lower one
  // serves both hot and focused. The 5-pixel corners keep the frame's edges from stretching.
  edit->SetNormalImage(Image(frame, "0,0,270,45", "5,5,5,5"));
  edit->SetHotImage(Image(frame, "0,45,270,90", "5,5,5,5"));
  edit->SetFocusedImage(Image(frame, "0,45,270,90", "5,5,5,5"));
  // The prompt is the edit's text until the teacher types (in plain mode,
  // also in the password edits).
  edit->SetText(prompt);
  edit->SetTextColor(kPromptColor);
  // Entries are keyed by the control pointer, which is how OnEditSetFocus, OnEditKillFocus and
  // FieldText find out which controls are prompt edits.
  m_PromptEdits[edit] = {prompt, password, darkenTypedText};
  return edit;
}

CLabelUI* CAccountFormWnd::MakeFormLabel(const std::string& text, int width) {
  auto* label = new CLabelUI;
  label->SetText(text);
  label->SetFixedWidth(width);
  label->SetFixedHeight(45);
  label->SetFont(4);
  label->SetTextStyle(DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  return label;
}

CHorizontalLayoutUI* CAccountFormWnd::MakeFormRow(const std::string& label, int labelWidth) {
  auto* row = new CHorizontalLayoutUI;
  row->SetFixedHeight(45);
  row->Add(MakeFormLabel(label, labelWidth));
  row->Add(Space(15, 0));
  return row;
}

CButtonUI* CAccountFormWnd::MakeBlueButton(const std::string& name, const std::string& text, int width, int height,
                                           int font) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  button->SetFont(font);
  button->SetFixedWidth(width);
  button->SetFixedHeight(height);
  button->SetTextColor(kWhite);
  button->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  std::string sprite = "App/SysButton/btn_bkg_3.png";
  // The sprite holds four 25-pixel states stacked top to bottom: normal, hot, pushed and disabled.
  button->SetNormalImage(Image(sprite, "0,0,50,25", "5,5,5,5"));
  button->SetHotImage(Image(sprite, "0,25,50,50", "5,5,5,5"));
  button->SetPushedImage(Image(sprite, "0,50,50,75", "5,5,5,5"));
  button->SetDisabledImage(Image(sprite, "0,75,50,100", "5,5,5,5"));
  return button;
}

CButtonUI* CAccountFormWnd::MakeSmsButton(const std::string& name, int width) {
  CButtonUI* button = MakeBlueButton(name, kSmsButtonText, width, 45, 3);
  // The disabled text colour is what the countdown digits show in while StartSmsCountdown keeps
  // the button disabled.
  button->SetDisabledTextColor(0xFF666666);
  return button;
}

CControlUI* CAccountFormWnd::MakeSuccessIcon() const {
  auto* icon = new CControlUI;
  icon->SetFixedWidth(48);
  icon->SetFixedHeight(48);
  icon->SetBkImage(m_sSkinPath + "msgbox/icon_suss.png");
  return icon;
}

CButtonUI* CAccountFormWnd::MakeCheckCodeButton(const std::string& name) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetFixedWidth(80);
  button->SetFixedHeight(45);
  button->SetFont(5);
  button->SetTextColor(0xFF000000);
  button->SetHotTextColor(0xFF0094D3);
  button->SetBkColor(0xFFDDDDDD);
  button->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The code is drawn when the button is built; RefreshCheckCode replaces it later.
  button->SetText(MakeCheckCode());
  return button;
}

CVerticalLayoutUI* CAccountFormWnd::AddCentredColumn(CContainerUI* parent, int width, int childPadding) {
  auto* row = new CHorizontalLayoutUI;
  // Unsized controls on both sides share the spare width, which centres the fixed-width column.
  row->Add(new CControlUI);
  auto* column = new CVerticalLayoutUI;
  column->SetFixedWidth(width);
  column->SetChildPadding(childPadding);
  row->Add(column);
  row->Add(new CControlUI);
  parent->Add(row);
  return column;
}

void CAccountFormWnd::OnEditSetFocus(CControlUI* control) {
  auto found = m_PromptEdits.find(control);
  auto* edit = dynamic_cast<CEditUI*>(control);
  if (found == m_PromptEdits.end() || !edit) return;
  // A password edit enters password mode only on focus, so while it shows its prompt the prompt
  // can be read as plain text.
  if (found->second.password) edit->SetPasswordMode(true);
  // The prompt is cleared only when it is still the edit's text, so text the teacher typed stays
  // when the edit gets focus again.
  if (edit->GetText() == found->second.prompt) edit->SetText("");
  // A focused edit shows its text in the text colour.
  edit->SetTextColor(kTypedColor);
}

void CAccountFormWnd::OnEditKillFocus(CControlUI* control) {
  auto found = m_PromptEdits.find(control);
  auto* edit = dynamic_cast<CEditUI*>(control);
  if (found == m_PromptEdits.end() || !edit) return;
  std::string text = edit->GetText();
  // Text that is empty or made only of spaces counts as blank, so "   " brings the prompt back.
  bool blank = text.find_first_not_of(' ') == std::string::npos;
  if (blank) {
    // Password mode is dropped again so that the restored prompt is readable.
    if (found->second.password) edit->SetPasswordMode(false);
    edit->SetText(found->second.prompt);
    edit->SetTextColor(kPromptColor);
  } else {
    // Typed text goes black when the edit was made with darkenTypedText, and otherwise keeps the
    // prompt's grey.
    edit->SetTextColor(found->second.darkenTypedText ? kTypedColor : kPromptColor);
  }
}

std::string CAccountFormWnd::FieldText(const std::string& name) const {
  CControlUI* control = m_PaintManager.FindControl(name);
  // An unknown name reads as empty, so Required refuses it like any blank field.
  if (!control) return {};
  std::string text = control->GetText();
  auto found = m_PromptEdits.find(control);
  // A prompt on show is no input: a teacher who skipped the name must not
  // be registered as "请输入真实姓名".
  if (found != m_PromptEdits.end() && text == found->second.prompt && m_PaintManager.GetFocus() != control) {
    return {};
  }
  return text;
}

bool CAccountFormWnd::Required(const std::string& text, const std::string& refusal) {
  if (!text.empty()) return true;
  ShowToast(refusal);
  return false;
}

bool CAccountFormWnd::ReadNewPassword(const std::string& passwordEdit, const std::string& confirmEdit,
                                      std::string& password) {
  password = FieldText(passwordEdit);
  // The checks stop at the first refusal, so the teacher sees one toast: an empty password first,
  // then an empty confirmation, then a mismatch.
  if (!Required(password, "密码不可以为空")) return false;
  std::string confirmation = FieldText(confirmEdit);
  if (!Required(confirmation, "确认密码不可以为空")) return false;
  if (confirmation != password) {
    ShowToast("两次密码输入不一致,请重新输入");
    return false;
  }
  return true;
}

bool CAccountFormWnd::AcceptCheckCode(const std::string& typed, const CControlUI* shownOn) {
  if (!Required(typed, "验证码不可以空")) return false;
  // A missing button counts as a wrong code rather than a match.
  if (!shownOn || !SameCheckCode(typed, shownOn->GetText())) {
    ShowToast("验证码错误");
    return false;
  }
  return true;
}

void CAccountFormWnd::RefreshCheckCode(CControlUI* button) {
  if (button) button->SetText(MakeCheckCode());
}

bool CAccountFormWnd::SameCheckCode(const std::string& typed, const std::string& shown) {
  // The length test runs first so that std::equal, which walks only the typed range, never reads
  // past the end of the shown code. For example, "ab12" matches "AB12", while "ab1" fails at once.
  return typed.size() == shown.size() && std::equal(typed.begin(), typed.end(), shown.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

void CAccountFormWnd::StartSmsCountdown(CControlUI* button) {
  // Every send resets the countdown to 60, even while a countdown is already running.
  m_nCountdown = kSmsCountdownSeconds;
  // The timer is started only when none is running, so a second send reuses the running timer
  // instead of starting another.
  if (!m_SmsTimer.nTimerId) {
    m_SmsTimer.pOwner = this;
    m_SmsTimer.SetTimer(kSmsTickMs);
  }
  if (button) {
    button->SetEnabled(false);
    button->SetText(std::to_string(m_nCountdown));
  }
}

void CAccountFormWnd::SendSmsCode(const std::string& mobile, int templateId, CControlUI* button) {
  // The call blocks with the window's input shut off until the worker returns the service's reply.
  std::string result = CallService([&] { return ZWebApiObj::GetInstance()->SendVerifyCode(mobile, templateId); });
  // Only the exact reply "success" starts the countdown; any other reply is shown to the teacher
  // as it came, without WithoutErrorPrefix.
  if (result != "success") {
    ShowToast(result);
    return;
  }
  StartSmsCountdown(button);
}

void CAccountFormWnd::TickSmsCountdown(UINT_PTR timerId, const std::string& buttonName) {
  // Ticks of any other timer of the window are ignored here.
  if (timerId == 0 || timerId != m_SmsTimer.nTimerId) return;
  CControlUI* button = m_PaintManager.FindControl(buttonName);
  // Once the button is gone the countdown cannot be shown, so the timer is stopped.
  if (!button) {
    m_SmsTimer.KillTimer();
    return;
  }
  // Trace: the start shows 60, and ticks 1 to 60 show 59 down to 0. Tick 61 finds 0, stops the
  // timer and restores the button, so it comes back after about 61 seconds.
  if (m_nCountdown <= 0) {
    m_nCountdown = 0;
    m_SmsTimer.KillTimer();
    button->SetEnabled(true);
    button->SetText(kSmsButtonText);
    return;
  }
  --m_nCountdown;
  button->SetText(std::to_string(m_nCountdown));
}

std::string CAccountFormWnd::WithoutErrorPrefix(std::string text) {
  static constexpr std::string_view kError = "Error:";
  // The search resumes at the same index after each erase, so adjacent copies are removed too. For
  // example, "Error:Error: busy" becomes " busy", and the space stays.
  for (size_t at = text.find(kError); at != std::string::npos; at = text.find(kError, at)) text.erase(at, kError.size());
  return text;
}
