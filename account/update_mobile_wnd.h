// CUpdateMobileWnd: the small modal window in which the signed-in teacher
// binds a new phone number to the account: a code is texted to the new
// number (the button then counts 60 seconds down before it can be used
// again), and the number is bound with the typed code. DoModal answers 1
// after a binding the service took (GetNewPhone then holds the number; the
// user object already has it), 2 after cancel or close. Refusals are toasts.
//
// Not here: the teacher's own page that opens it and shows the number.
#pragma once

#include <string>

#include "account/account_form_wnd.h"

// The bound phone as the account pages show it: every character at a
// position p (from 0) with 2 < p < length - 2 becomes '*', so 11 digits keep
// their first three and last two; 5 or fewer characters stay as they are.
// Positions count code points.
std::string MaskPhoneNumber(const std::string& phone);

class CUpdateMobileWnd : public CAccountFormWnd {
 public:
  static constexpr int kWidth = 580;
  static constexpr int kHeight = 400;
  static constexpr int kTitleHeight = 50;
  static constexpr int kCaptionHeight = 40;
  // The service's SMS template for binding a phone.
  static constexpr int kBindTemplate = 1;
  static constexpr char kPhoneEdit[] = "EditName_NewPhoneNmb_新号码";
  static constexpr char kCodeEdit[] = "EditName_Identifyingcode_验证码";
  static constexpr char kSmsButton[] = "ui_ctrl_btn_updatemobilewnd_getsmsvercode";
  static constexpr char kConfirmButton[] = "ui_ctrl_btn_updatemobilewnd_confirm";
  static constexpr char kCancelButton[] = "ui_ctrl_btn_updatemobilewnd_cancel";
  static constexpr char kNoticeLabel[] = "ui_ctrl_label_updatemobilewnd_notice";
  static constexpr char kPhonePrompt[] = "新手机号码";
  static constexpr char kCodePrompt[] = "短信验证码";
  static constexpr char kShadowImage[] = "ClassMgr/brandwndbkimage.png";
  static constexpr int kShadowSize = 27;

  CUpdateMobileWnd();

  std::string GetWindowClassName() const override { return "CUpdateMobileWnd"; }
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  void OnTimer(UINT_PTR timerId, DWORD tickTime) override;

  // Creates the window over parent, centres it with its picture shadow and
  // runs it; 1 after a binding, 2 otherwise.
  UINT DoModal(HWND parent);

  // The number bound by this window; empty until a binding succeeded.
  const std::string& GetNewPhone() const { return m_sNewPhone; }

 private:
  CControlUI* BuildTitle();
  CControlUI* BuildNotice();
  CButtonUI* MakeButton(const char* name, const char* text, const std::string& sprite, const char* normal,
                        const char* hot, const char* pushed);
  // The typed number, or empty after its refusal toast.
  std::string TypedPhone();
  void RequestCode();
  void Bind();

  std::string m_sNewPhone;
};
