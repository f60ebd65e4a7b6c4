/*
 * Runs the change-password dialog: three password edits (old, new, repeat) with prompt pictures
 * and a button that sends the change through the user object. BuildUI places floating controls at
 * fixed positions and records the edits in m_pEdit and their prompts in m_sHint; InitWindow then
 * focuses the old-password edit. Focus notifications keep m_bFocus in step so Tab cycles old, new,
 * repeat by those flags. The button, an edit's return and Enter elsewhere all reach
 * ChangePassword, which closes with 1 on success. Escape, the close message and a failed Create
 * give 2.
 */
#include "account/set_password_dlg.h"

#include "account/dialog_title_bar.h"
#include "account/message_wnd.h"
#include "platform/toolkit/ui.h"
#include "ui/auto_msg_box.h"
#include "ui/blocking_call.h"
#include "userdata/user_obj.h"
#include "ui/z_layout_helpers.h"

namespace {

// WS_VISIBLE | WS_POPUPWINDOW | WS_CAPTION | WS_DLGFRAME | WS_CLIPSIBLINGS |
// WS_CLIPCHILDREN; the dialog base takes the caption off again.
constexpr DWORD kFieldBackground = 0xfffafbfe;
constexpr DWORD kLineColor = 0xffeaeaea;
constexpr int kFieldLeft = 40;
constexpr int kFieldWidth = 150;
constexpr int kFieldHeight = 32;

// One password field: control name, top y of the edit, and prompt picture with its dest rectangle
// inside the edit.
struct FieldLayout {
  const char* name;
  int y;
  // Where the prompt picture sits inside the edit.
  const char* picture;
  const char* dest;
};

// The order must follow Field (old, new, repeat), because BuildUI casts the index to Field and
// m_pEdit and m_sHint are indexed by it.
constexpr FieldLayout kFields[] = {
    {SetPassword::kOldEdit, 90, "login/edit1.png", "0,10,44,26"},
    {SetPassword::kNewEdit, 130, "login/edit2.png", "0,9,46,24"},
    {SetPassword::kRepeatEdit, 170, "login/edit3.png", "0,9,58,25"},
};

}  // namespace

SetPassword::SetPassword() { SetTabKeyProcess(true); }

void SetPassword::InitPaintManager() { m_PaintManager.SetInitSize(kWidth, kHeight); }

CControlUI* SetPassword::BuildUI() {
  m_sResourcePath = CPaintManagerUI::GetResourcePath();
  // The prompts are built before MakeEdit, which uses them as each edit's first background.
  for (int i = 0; i < 3; ++i) {
    m_sHint[i] = "file='" + m_sResourcePath + kFields[i].picture + "' dest='" + kFields[i].dest + "'";
  }
  m_nTitleFont = m_PaintManager.AddFont("微软雅黑", 16, false, false, false);
  m_nFieldFont = m_PaintManager.AddFont("微软雅黑", 14, false, false, false);
  m_PaintManager.AddMessageFilter(this);

  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(0xff575758);
  auto* body = new CVerticalLayoutUI;
  body->SetBkColor(kFieldBackground);
  root->Add(body);
  CreateDialogTitleBar(m_sResourcePath, body);

  auto* title = new CLabelUI;
  title->SetName(kTitleLabel);
  title->SetText("修改密码");
  title->SetFloat(true);
  title->SetFixedXY({70, 40});
  title->SetFixedWidth(140);
  title->SetFixedHeight(20);
  title->SetFont(m_nTitleFont);
  title->SetTextColor(0xff333333);
  title->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  body->Add(title);

  for (int i = 0; i < 3; ++i) {
    body->Add(MakeEdit(kFields[i].name, kFields[i].y, static_cast<Field>(i)));
    // The 1-pixel rule sits 30 pixels below the edit's top, for example at y 120 under the
    // old-password edit at 90.
    body->Add(MakeLine(kFields[i].y + 30));
  }

  auto* ok = new CButtonUI;
  ok->SetName(kOkButton);
  ok->SetText("确定");
  ok->SetFloat(true);
  ok->SetFixedXY({65, 235});
  ok->SetFixedWidth(150);
  ok->SetFixedHeight(40);
  ok->SetFont(m_nFieldFont);
  ok->SetTextColor(0xffffffff);
  ok->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  const std::string sprite = "file='" + m_sResourcePath + "App/SysButton/btn_bkg_3.png' source='";
  ok->SetNormalImage(sprite + "0,0,50,25' corner='10,10,10,10'");
  ok->SetHotImage(sprite + "0,25,50,50' corner='10,10,10,10'");
  ok->SetPushedImage(sprite + "0,50,50,75' corner='10,10,10,10'");
  body->Add(ok);
  return root;
}

CEditUI* SetPassword::MakeEdit(const char* name, int y, Field field) {
  auto* edit = new CEditUI;
  edit->SetName(name);
  edit->SetFloat(true);
  edit->SetFixedXY({kFieldLeft, y});
  edit->SetFixedWidth(kFieldWidth);
  edit->SetFixedHeight(kFieldHeight);
  edit->SetBkColor(kFieldBackground);
  edit->SetBkImage(m_sHint[field]);
  edit->SetPasswordMode(true);
  edit->SetFont(m_nFieldFont);
  edit->SetTextColor(0xff333333);
  // The tag marks the three edits as this dialog's own, and Notify handles focus events only for
  // tagged senders.
  edit->SetTag(reinterpret_cast<UINT_PTR>(this));
  m_pEdit[field] = edit;
  return edit;
}

CControlUI* SetPassword::MakeLine(int y) {
  auto* line = new CHorizontalLayoutUI;
  line->SetFloat(true);
  line->SetFixedXY({kFieldLeft, y});
  line->SetFixedWidth(200);
  line->SetFixedHeight(1);
  line->SetBkColor(kLineColor);
  return line;
}

void SetPassword::InitWindow() {
  // The whole window drags, its controls excepted.
  m_PaintManager.SetCaptionRect({0, 0, 0, 300});
  // A tool window stays off the taskbar, and without the thick frame the dialog cannot be resized.
  SetWindowExStyle((GetWindowExStyle() & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
  SetWindowStyle(GetWindowStyle() & ~WS_THICKFRAME);
  m_PaintManager.SetFocus(m_pEdit[kOld]);
}

UINT SetPassword::DoModal(HWND parent) {
  // A failed Create returns 2, the same value as a cancel.
  if (!GetHWND() && !Create(parent, "", kDialogStyle & ~WS_VISIBLE, 0)) return 2;
  CenterWindow();
  AttachImageShadow(CPaintManagerUI::GetResourcePath() + kShadowImage, kShadowSize);
  return ShowModal();
}

LRESULT SetPassword::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  if (RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  if (uMsg == kMsgCloseWnd) {
    Close(2);
    return 0;
  }
  // Tab is taken over only while tab-key processing is on, which the constructor sets.
  if (uMsg == WM_KEYDOWN && wParam == VK_TAB && m_bTabKeyProcess) {
    // Before the manager, which would move the focus along its own order.
    bool handled = true;
    lRes = OnTabKeyProcess(uMsg, wParam, lParam, handled);
    if (handled) return lRes;
  }
  // Enter in one of the edits reaches ChangePassword through the edit's
  // "return"; elsewhere it is taken here, so one key press is one change.
  if (uMsg == WM_KEYDOWN && wParam == VK_RETURN && !EditHasFocus()) ChangePassword();
  return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}

LRESULT SetPassword::OnTabKeyProcess(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
  bHandled = true;
  if (uMsg != WM_KEYDOWN || wParam != VK_TAB) return 0;
  // Follows the flags, not the manager's focus, so Tab also works after a
  // click elsewhere took the focus from the edits.
  const Field next = static_cast<Field>((GetFocusField() + 1) % 3);
  if (m_pEdit[next]) m_PaintManager.SetFocus(m_pEdit[next]);
  // The flags are set here directly, so the next Tab continues from this edit whatever the manager
  // reports.
  for (int i = 0; i < 3; ++i) m_bFocus[i] = i == next;
  return 0;
}

LRESULT SetPassword::ResponseDefaultKeyEvent(WPARAM wParam) {
  // Escape is a cancel: 1 would tell the caller the password had changed.
  if (wParam == VK_ESCAPE) {
    Close(2);
    return 1;
  }
  return 0;
}

SetPassword::Field SetPassword::GetFocusField() const {
  for (int i = 0; i < 3; ++i)
    if (m_bFocus[i]) return static_cast<Field>(i);
  return kOld;
}

bool SetPassword::EditHasFocus() const {
  CControlUI* focus = m_PaintManager.GetFocus();
  return focus && (focus == m_pEdit[kOld] || focus == m_pEdit[kNew] || focus == m_pEdit[kRepeat]);
}

void SetPassword::OnEditFocus(CControlUI* control) {
  for (int i = 0; i < 3; ++i) {
    CEditUI* edit = m_pEdit[i];
    if (!edit) continue;
    m_bFocus[i] = edit == control;
    // The focused edit loses its prompt. Each other edit shows its prompt only while it is empty.
    if (edit == control) edit->SetBkImage("");
    else edit->SetBkImage(edit->GetText().empty() ? m_sHint[i] : "");
  }
}

void SetPassword::OnEditKillFocus(CControlUI* control) {
  // An edit left empty shows its prompt again, also when the focus went to
  // the button rather than to another edit.
  for (int i = 0; i < 3; ++i) {
    if (m_pEdit[i] == control && m_pEdit[i]->GetText().empty()) m_pEdit[i]->SetBkImage(m_sHint[i]);
  }
}

void SetPassword::Notify(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  const bool ours = sender && sender->GetTag() == reinterpret_cast<UINT_PTR>(this);
  if (msg.sType == UI_NOTIFY_CLICK && sender && sender->GetName() == kOkButton) {
    ChangePassword();
  } else if (msg.sType == UI_NOTIFY_SETFOCUS && ours) {
    OnEditFocus(sender);
  } else if (msg.sType == UI_NOTIFY_KILLFOCUS && ours) {
    OnEditKillFocus(sender);
  } else if (msg.sType == UI_NOTIFY_RETURN) {
    ChangePassword();
  }
  // The base still receives every notification, including those handled above.
  ZBaseDialog::Notify(msg);
}

void SetPassword::ChangePassword() {
  const std::string oldText = m_pEdit[kOld] ? m_pEdit[kOld]->GetText() : std::string();
  const std::string newText = m_pEdit[kNew] ? m_pEdit[kNew]->GetText() : std::string();
  const std::string repeatText = m_pEdit[kRepeat] ? m_pEdit[kRepeat]->GetText() : std::string();
  // The checks run in this order: old empty, then new and repeat differ, then new empty. Example:
  // with old filled and both new fields empty, the texts match, so the "new password empty" notice
  // is the one shown.
  if (oldText.empty()) {
    ShowNotice("请输入旧密码！", kRefusalMs);
    return;
  }
  if (newText != repeatText) {
    ShowNotice("新输入的密码不一致！", kRefusalMs);
    return;
  }
  if (newText.empty()) {
    ShowNotice("新密码不能为空！", kRefusalMs);
    return;
  }
  const int changed =
      ui::RunBlocking(GetHWND(), [&] { return GetUserObj().SetPassword(oldText, repeatText); });
  if (!changed) {
    // Whatever the cause: wrong old password, no connection, expired sign-in.
    ShowNotice("密码错误", kRefusalMs);
    return;
  }
  // The flag is recorded before the toast and Close, so it is already set once the modal loop
  // returns 1.
  m_nChanged = 1;
  ShowToast("修改成功", kSuccessMs);
  Close(1);
}

void SetPassword::ShowNotice(const std::string& text, UINT ms) {
  CAutoMsgBox box;
  // A message box over the dialog for ms milliseconds. The dialog stays open so the teacher can
  // correct the fields.
  box.ShowMessage(text, GetHWND(), ms);
}

// The toast is shown over the dialog just before Close(1).
void SetPassword::ShowToast(const std::string& text, UINT ms) { CMessageWnd::Show(GetHWND(), text, ms); }
