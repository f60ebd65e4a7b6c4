// CForgetPasswordWnd: a teacher who forgot the password sets a new one
// through the phone bound to the account, in four steps of
// "ui_ctrl_tab_forgetpasswordwnd_navigate": 0 phone number and the check
// code shown on screen, 1 the SMS code, 2 the new password twice, 3 done.
// Each forward step is checked (the SMS code and the new password with the
// service); going back needs no check. The window always closes with 2.
#pragma once

#include <string>

#include "account/account_form_wnd.h"
#include "service/phone_account_info.h"

class CForgetPasswordWnd : public CAccountFormWnd {
 public:
  static constexpr int kLastStep = 3;
  static constexpr int kResetTemplate = 3;

  CForgetPasswordWnd();

  std::string GetWindowClassName() const override { return "CForgetPasswordWnd"; }
  CControlUI* BuildUI() override;
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  void OnTimer(UINT_PTR timerId, DWORD tickTime) override;

  int GetStep() const { return m_nStep; }
  // What the steps collected so far (mobile, SMS code, new password and the
  // typed check code).
  const PhoneAccountInfo& GetRequest() const { return m_Request; }

 private:
  CControlUI* BuildPhonePage();
  CControlUI* BuildSmsPage();
  CControlUI* BuildPasswordPage();
  CControlUI* BuildDonePage();

  void OnNextStep();
  void OnPrevStep();
  bool VerifyAndReset(int step);
  void OnGetSmsCode(CControlUI* button);
  // Step picture and page for the current step.
  void ShowStep();

  int m_nStep = 0;
  PhoneAccountInfo m_Request;
};
