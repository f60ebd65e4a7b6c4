/*
 * Runs the four-page password reset. BuildUI lays out a step picture, a tab layout with the phone,
 * SMS, password and done pages, and the back and next buttons. Next calls VerifyAndReset for the
 * current step, which reads that page's edits into m_Request and asks the web service for the SMS
 * code and the new password. Only when the check passes does m_nStep advance and ShowStep swap the
 * picture and the page; back only lowers m_nStep. The SMS button and its countdown are served by
 * the base form window with the mobile that step 0 stored.
 */
#include "account/forget_password_wnd.h"

#include "service/web_api_obj.h"
#include "shell/helpers_text.h"

namespace {

// These control names are shared by BuildUI and the FindControl lookups in the handlers, so a
// rename has to be made here only.
constexpr char kPageSwitcher[] = "ui_ctrl_tab_forgetpasswordwnd_navigate";
constexpr char kStepImage[] = "ui_ctrl_image_forgetpasswordwnd_step";
constexpr char kPhoneEdit[] = "CEditUI_CForgetPasswordWnd_手机号码输入框";
constexpr char kCheckCodeEdit[] = "CEditUI_CForgetPasswordWnd_验证码输入框";
constexpr char kCheckCodeButton[] = "CButtonUI_CForgetPasswordWnd_生成验证码";
constexpr char kSmsCodeEdit[] = "CEditUI_CForgetPasswordWnd_短信验证码输入框";
constexpr char kSmsButton[] = "CButtonUI_CForgetPasswordWnd_获取短信验证码";
constexpr char kPasswordEdit[] = "CEditUI_CForgetPasswordWnd_密码输入框";
constexpr char kConfirmEdit[] = "CEditUI_CForgetPasswordWnd_确认密码输入框";
constexpr char kPrevButton[] = "CButtonUI_CForgetPasswordWnd_上一步";
constexpr char kNextButton[] = "CButtonUI_CForgetPasswordWnd_下一步";

// Used both as the edit's prompt and as the text step 0 puts back after a check code is accepted.
constexpr char kCheckCodePrompt[] = "请输入验证码";

}  // namespace

CForgetPasswordWnd::CForgetPasswordWnd() = default;

CControlUI* CForgetPasswordWnd::BuildUI() {
  m_sSkinPath = CPaintManagerUI::GetResourcePath();
  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(0xFFFFFFFF);
  root->Add(BuildTitleBar({}, "找回密码", nullptr));
  root->Add(Space(0, 30));

  auto* stepRow = new CHorizontalLayoutUI;
  stepRow->SetFixedHeight(34);
  // Empty controls on both sides of the 910-pixel picture take the leftover width and so centre
  // it; the box row below does the same for the 580-pixel box.
  stepRow->Add(new CControlUI);
  auto* stepImage = new CControlUI;
  stepImage->SetName(kStepImage);
  stepImage->SetFixedWidth(910);
  stepImage->SetFixedHeight(34);
  stepImage->SetBkImage("file='" + m_sSkinPath + "login/findpwd_step1.png'");
  stepRow->Add(stepImage);
  stepRow->Add(new CControlUI);
  root->Add(stepRow);
  root->Add(Space(0, 110));

  auto* boxRow = new CHorizontalLayoutUI;
  boxRow->SetFixedHeight(240);
  boxRow->Add(new CControlUI);
  auto* box = new CVerticalLayoutUI;
  box->SetFixedWidth(580);
  box->SetFixedHeight(240);
  // The page order must match the step numbers, because ShowStep calls SelectItem(m_nStep).
  auto* pages = new CTabLayoutUI;
  pages->SetName(kPageSwitcher);
  pages->Add(BuildPhonePage());
  pages->Add(BuildSmsPage());
  pages->Add(BuildPasswordPage());
  pages->Add(BuildDonePage());
  box->Add(pages);

  auto* buttons = new CHorizontalLayoutUI;
  buttons->SetFixedHeight(60);
  buttons->Add(Space(105, 0));
  CButtonUI* prev = MakeBlueButton(kPrevButton, "上一步", 120, 45, 3);
  // Hidden on page 0; OnNextStep and OnPrevStep show it again when the page changes.
  prev->SetVisible(false);
  buttons->Add(prev);
  buttons->Add(Space(20, 0));
  buttons->Add(MakeBlueButton(kNextButton, "下一步", 120, 45, 3));
  box->Add(buttons);
  boxRow->Add(box);
  boxRow->Add(new CControlUI);
  root->Add(boxRow);
  root->Add(new CControlUI);
  return root;
}

CControlUI* CForgetPasswordWnd::BuildPhonePage() {
  auto* page = new CVerticalLayoutUI;
  CHorizontalLayoutUI* phoneRow = MakeFormRow("手机号：", 90);
  phoneRow->Add(MakeEdit(kPhoneEdit, 270, "请输入手机号", 11, true));
  page->Add(phoneRow);
  page->Add(Space(0, 20));
  CHorizontalLayoutUI* checkRow = MakeFormRow("验证码：", 90);
  checkRow->Add(MakeEdit(kCheckCodeEdit, 130, kCheckCodePrompt, 0, false));
  checkRow->Add(Space(10, 0));
  checkRow->Add(MakeCheckCodeButton(kCheckCodeButton));
  page->Add(checkRow);
  return page;
}

CControlUI* CForgetPasswordWnd::BuildSmsPage() {
  auto* page = new CVerticalLayoutUI;
  CHorizontalLayoutUI* row = MakeFormRow("短信验证码：", 100);
  row->Add(MakeEdit(kSmsCodeEdit, 190, "请输入短信验证码", 6, true));
  row->Add(Space(10, 0));
  row->Add(MakeSmsButton(kSmsButton, 120));
  page->Add(row);
  return page;
}

CControlUI* CForgetPasswordWnd::BuildPasswordPage() {
  auto* page = new CVerticalLayoutUI;
  CHorizontalLayoutUI* passwordRow = MakeFormRow("密码：", 90);
  passwordRow->Add(MakeEdit(kPasswordEdit, 270, "请输入密码", 16, false, true));
  page->Add(passwordRow);
  page->Add(Space(0, 20));
  CHorizontalLayoutUI* confirmRow = MakeFormRow("确认密码：", 90);
  confirmRow->Add(MakeEdit(kConfirmEdit, 270, "请再次输入密码", 16, false, true));
  page->Add(confirmRow);
  return page;
}

CControlUI* CForgetPasswordWnd::BuildDonePage() {
  auto* page = new CVerticalLayoutUI;
  auto* row = new CHorizontalLayoutUI;
  row->SetFixedHeight(48);
  row->Add(MakeSuccessIcon());
  row->Add(Space(15, 0));
  auto* text = new CLabelUI;
  text->SetText("密码重置成功！您可以使用新密码进行登录");
  text->SetFixedHeight(48);
  text->SetFont(6);
  row->Add(text);
  page->Add(row);
  return page;
}

void CForgetPasswordWnd::InitWindow() {
  CAccountFormWnd::InitWindow();
  // Opens on the phone page, matching m_nStep's start value of 0.
  if (auto* pages = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(kPageSwitcher))) pages->SelectItem(0);
}

void CForgetPasswordWnd::Notify(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  std::string name = sender ? sender->GetName() : std::string();
  if (msg.sType == UI_NOTIFY_CLICK) {
    if (name == kPrevButton) OnPrevStep();
    else if (name == kNextButton) OnNextStep();
    else if (name == kSmsButton) OnGetSmsCode(sender);
    else if (name == kCheckCodeButton) RefreshCheckCode(sender);
  }
  // Every message, handled here or not, also goes to the base form window.
  CAccountFormWnd::Notify(msg);
}

// Each timer tick goes to the base window's SMS countdown for the SMS button.
void CForgetPasswordWnd::OnTimer(UINT_PTR timerId, DWORD) { TickSmsCountdown(timerId, kSmsButton); }

void CForgetPasswordWnd::OnNextStep() {
  // A failed check leaves the step and the page as they are; the check's own toast says why.
  if (!VerifyAndReset(m_nStep)) return;
  // On the done page, next closes the window with IDCANCEL instead of advancing.
  if (m_nStep == kLastStep) {
    Close(IDCANCEL);
    return;
  }
  ++m_nStep;
  CControlUI* prev = m_PaintManager.FindControl(kPrevButton);
  // For example, passing step 2 makes m_nStep 3: back is hidden and next is relabelled, because
  // the done page offers no way back.
  if (m_nStep == kLastStep) {
    if (prev) prev->SetVisible(false);
    if (CControlUI* next = m_PaintManager.FindControl(kNextButton)) next->SetText("我知道了");
  } else if (prev) {
    prev->SetVisible(true);
  }
  ShowStep();
}

void CForgetPasswordWnd::OnPrevStep() {
  // Never goes below 0, and back is hidden again on page 0.
  if (m_nStep > 0) --m_nStep;
  if (CControlUI* prev = m_PaintManager.FindControl(kPrevButton)) prev->SetVisible(m_nStep != 0);
  if (CControlUI* next = m_PaintManager.FindControl(kNextButton)) next->SetVisible(true);
  ShowStep();
}

void CForgetPasswordWnd::ShowStep() {
  if (CControlUI* image = m_PaintManager.FindControl(kStepImage)) {
    // Picture files are numbered from 1: step 0 shows findpwd_step1.png and step 3 shows
    // findpwd_step4.png.
    image->SetBkImage("file='" + m_sSkinPath + "login/findpwd_step" + std::to_string(m_nStep + 1) + ".png'");
  }
  if (auto* pages = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(kPageSwitcher))) {
    pages->SelectItem(m_nStep);
  }
}

bool CForgetPasswordWnd::VerifyAndReset(int step) {
  if (step == 0) {
    CControlUI* phone = m_PaintManager.FindControl(kPhoneEdit);
    CControlUI* checkEdit = m_PaintManager.FindControl(kCheckCodeEdit);
    CControlUI* checkButton = m_PaintManager.FindControl(kCheckCodeButton);
    // Without this page's controls, the step passes unchecked.
    if (!phone || !checkEdit || !checkButton) return true;
    m_Request.mobile = FieldText(kPhoneEdit);
    if (!IsMobilePhoneNumber(m_Request.mobile)) {
      ShowToast("请输入有效的手机号码");
      return false;
    }
    m_Request.pictureCode = FieldText(kCheckCodeEdit);
    // A refused check code stops the step here, with m_Request.mobile already holding the typed
    // number.
    if (!AcceptCheckCode(m_Request.pictureCode, checkButton)) return false;
    // A way back to this page asks for a new code; the emptied edit shows
    // its prompt again.
    checkEdit->SetText(kCheckCodePrompt);
    if (auto* edit = dynamic_cast<CEditUI*>(checkEdit)) edit->SetTextColor(kPromptColor);
    RefreshCheckCode(checkButton);
    return true;
  }
  if (step == 1) {
    m_Request.verifyCode = FieldText(kSmsCodeEdit);
    if (!Required(m_Request.verifyCode, "短信验证码不可以为空")) return false;
    // The service call works on a copy of m_Request, which the lambda captures by reference.
    PhoneAccountInfo request = m_Request;
    std::string result = CallService(
        [&] { return ZWebApiObj::GetInstance()->CheckVerifyCode(request.mobile, request.verifyCode); });
    // Only the exact answer "success" passes; any other answer, an empty one included, shows the
    // fixed wrong-code toast.
    if (result != "success") {
      ShowToast("短信验证码错误");
      return false;
    }
    return true;
  }
  if (step == 2) {
    // ReadNewPassword either fills m_Request.password from the two edits or refuses the step.
    if (!ReadNewPassword(kPasswordEdit, kConfirmEdit, m_Request.password)) return false;
    PhoneAccountInfo request = m_Request;
    std::string result = CallService([&] { return ZWebApiObj::GetInstance()->SetPasswordByMobile(request); });
    if (result != "success") {
      // Here the service's own answer becomes the toast text.
      ShowToast(result);
      return false;
    }
    return true;
  }
  // Step 3 and any other value pass without a check.
  return true;
}

// Uses the mobile that step 0 accepted, not the current text of the phone edit.
void CForgetPasswordWnd::OnGetSmsCode(CControlUI* button) { SendSmsCode(m_Request.mobile, kResetTemplate, button); }
