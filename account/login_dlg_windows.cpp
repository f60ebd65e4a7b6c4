// ZLoginDlg: the account windows it opens (registration, password recovery,
// phone binding). Each is made on the stack with this window as parent,
// centred on it, given the image shadow and run modally.
#include "account/forget_password_wnd.h"
#include "account/login_dlg.h"
#include "account/register_account_wnd.h"

namespace {

constexpr DWORD kAccountWindowStyle = 0x96C80000;

// Runs the window modally over the sign-in window; its modal result.
UINT RunOver(CAccountFormWnd& window, HWND parent, const std::string& skinPath) {
  // Shown by the modal loop once centred, not where it was made.
  if (!window.Create(parent, "", kAccountWindowStyle & ~WS_VISIBLE, 0)) return 0;
  window.CenterWindow();
  window.AttachImageShadow(skinPath + "MainFrame/mainfram_bk.png", 27);
  return window.ShowModal();
}

}  // namespace

int ZLoginDlg::ShowBindPhoneWnd() {
  CRegisterAccountWnd bind(CRegisterAccountWnd::kBindPhoneMode);
  return static_cast<int>(RunOver(bind, GetHWND(), m_sSkinPath));
}

void ZLoginDlg::ShowRegisterWnd() {
  CRegisterAccountWnd registration(CRegisterAccountWnd::kRegisterMode);
  const UINT result = RunOver(registration, GetHWND(), m_sSkinPath);
  const PhoneAccountInfo registered = registration.GetResult();
  if (!m_pAccountEdit || !m_pPasswordEdit) return;
  if (result == 1) {
    m_pAccountEdit->SetText(registered.mobile);
    m_pPasswordEdit->SetPasswordMode(true);
    m_pPasswordEdit->SetText(registered.password);
    Login();
  } else if (!registered.mobile.empty()) {
    m_pAccountEdit->SetText(registered.mobile);
  }
}

void ZLoginDlg::ShowForgetPasswordWnd() {
  CForgetPasswordWnd recovery;
  RunOver(recovery, GetHWND(), m_sSkinPath);
}
