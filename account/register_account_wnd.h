// CRegisterAccountWnd: one window, two modes. In registration mode a new
// teacher signs up with a real name, a password and a phone confirmed by an
// SMS code; in binding mode a teacher who just signed in binds a phone, also
// with an SMS code. Both end on a success page. The sign-in window runs it
// modally and reads GetResult afterwards.
//
// Pages of "CTabLayoutUI_CRegisterAccountWnd_页面标签": 0 registration form,
// 1 phone binding, 2 success. It closes with 1 through "进入…" on the success
// page, with 2 through "btnClose".
#pragma once

#include <string>

#include "account/account_form_wnd.h"
#include "service/phone_account_info.h"

class CRegisterAccountWnd : public CAccountFormWnd {
 public:
  enum Mode { kRegisterMode = 0, kBindPhoneMode = 1 };
  enum Page { kRegisterPage = 0, kBindPage = 1, kSuccessPage = 2 };
  // SMS templates of the service.
  static constexpr int kBindTemplate = 1;
  static constexpr int kRegisterTemplate = 2;

  explicit CRegisterAccountWnd(int mode);

  std::string GetWindowClassName() const override { return "CRegisterAccountWnd"; }
  CControlUI* BuildUI() override;
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  LRESULT OnTabKeyProcess(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  void OnTimer(UINT_PTR timerId, DWORD tickTime) override;

  int GetMode() const { return m_nMode; }
  // Empty until a registration succeeded; then the submitted form.
  PhoneAccountInfo GetResult() const { return m_Result; }

 private:
  CControlUI* BuildRegisterPage();
  CControlUI* BuildBindPage();
  CControlUI* BuildSuccessPage();
  void ShowSuccessPage(const std::string& success, const std::string& tip);

  bool ValidateRegister(PhoneAccountInfo& account);
  void Register();
  void OnGetSmsCode(CControlUI* button);
  void OnGetBindSmsCode(CControlUI* button);
  void RequestSmsCode(const std::string& phoneEdit, int templateId, CControlUI* button);
  void BindPhone();

  int m_nMode = kRegisterMode;
  PhoneAccountInfo m_Result;
  // The registration edits in Tab order.
  CControlUI* m_pTabOrder[6] = {};
};
