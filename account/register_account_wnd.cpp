/*
 * Runs a window that either registers a teacher account by phone or binds a phone to the signed-in
 * account. A tab layout holds three pages: register, bind, and success. The mode fixed at
 * construction decides the title and first page in InitWindow. Notify sends clicks to Register,
 * BindPhone, the SMS requests, or the check-code refresh. Each flow checks its fields in order,
 * stops at the first failure with a toast, and calls the service through CallService. Only the
 * reply "success" moves to the success page. m_pTabOrder holds the six register edits for Tab
 * cycling, and m_Result receives a registered account.
 */
#include "account/register_account_wnd.h"

#include <algorithm>

#include "service/web_api_obj.h"
#include "shell/helpers_text.h"
#include "shell/project_module_controller.h"
#include "userdata/user_obj.h"

namespace {

// Controls are found by these names later, so each must match the SetName given when it is built.
constexpr char kPageSwitcher[] = "CTabLayoutUI_CRegisterAccountWnd_页面标签";
constexpr char kTitleLabel[] = "ui_ctrl_label_registeraccountwnd_title";
constexpr char kRequiredTip[] = "ui_ctrl_label_registeraccountwnd_inputitp";
constexpr char kSuccessLabel[] = "ui_ctrl_label_registeraccountwnd_success";
constexpr char kSuccessTip[] = "ui_ctrl_label_registeraccountwnd_tip";

constexpr char kNameEdit[] = "CEditUI_CRegisterAccountWnd_真实姓名输入框";
constexpr char kPasswordEdit[] = "CEditUI_CRegisterAccountWnd_密码输入框";
constexpr char kConfirmEdit[] = "CEditUI_CRegisterAccountWnd_确认密码输入框";
constexpr char kPhoneEdit[] = "CEditUI_CRegisterAccountWnd_手机号码输入框";
constexpr char kSmsCodeEdit[] = "EditName_MsgVerCode_短信验证码";
constexpr char kCheckCodeEdit[] = "CEditUI_CRegisterAccountWnd_验证码输入框";
constexpr char kBindPhoneEdit[] = "EditName_BindPhoneNmb_绑定页手机号";
constexpr char kBindSmsCodeEdit[] = "EditName_BindMSGIdentifyingcode_绑定页短信验证码";

constexpr char kSubmitButton[] = "CButtonUI_CRegisterAccountWnd_提交注册";
constexpr char kSmsButton[] = "CButtonUI_CRegisterAccountWnd_获取短信验证码";
constexpr char kCheckCodeButton[] = "CButtonUI_CRegisterAccountWnd_获取验证码";
constexpr char kBindSmsButton[] = "CButtonUI_CRegisterAccountWnd_获取绑定短信验证码";
constexpr char kBindButton[] = "CButtonUI_CRegisterAccountWnd_提交绑定";
constexpr char kEnterButton[] = "CButtonUI_CRegisterAccountWnd_进入应用";
constexpr char kAgreeOption[] = "COptionUI_CRegisterAccountWnd_我已经阅读并同意";
constexpr char kLicenceButton[] = "CButtonUI_CRegisterAccountWnd_查看软件许可使用协议";

constexpr DWORD kOrange = 0xFFFF7E00;
constexpr char kBindNotice[] = "绑定手机号后，可使用手机号进行登录和找回密码！";

// Every indented row starts with a 105-pixel spacer before its content.
CHorizontalLayoutUI* IndentedRow(int height) {
  auto* row = new CHorizontalLayoutUI;
  row->SetFixedHeight(height);
  row->Add(CAccountFormWnd::Space(105, 0));
  return row;
}

// The brand name is read from the controller each time, both for the enter button and for the
// success tip.
std::string BrandName() { return CProjectModuleController::GetInstance()->brandname; }

}  // namespace

// Any mode other than kBindPhoneMode becomes register mode. Turning Tab processing on sends Tab
// keys to OnTabKeyProcess.
CRegisterAccountWnd::CRegisterAccountWnd(int mode) : m_nMode(mode == kBindPhoneMode ? kBindPhoneMode : kRegisterMode) {
  SetTabKeyProcess(true);
}

CControlUI* CRegisterAccountWnd::BuildUI() {
  m_sSkinPath = CPaintManagerUI::GetResourcePath();
  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(0xFFFFFFFF);

  auto* tip = new CLabelUI;
  tip->SetName(kRequiredTip);
  tip->SetText("*以下各项均为必填项");
  tip->SetFont(1);
  tip->SetTextColor(0xFFFF0000);
  tip->SetFixedWidth(120);
  root->Add(BuildTitleBar(kTitleLabel, "注册账号", tip));

  auto* pages = new CTabLayoutUI;
  pages->SetName(kPageSwitcher);
  // The pages are added as register, bind, then success; the indexes passed to SelectItem follow
  // this order.
  pages->Add(BuildRegisterPage());
  pages->Add(BuildBindPage());
  pages->Add(BuildSuccessPage());
  root->Add(pages);
  return root;
}

CControlUI* CRegisterAccountWnd::BuildRegisterPage() {
  auto* page = new CVerticalLayoutUI;
  page->SetName("ui_ctrl_page_registeraccountwnd_register");
  CVerticalLayoutUI* column = AddCentredColumn(page, 580, 18);
  column->Add(Space(0, 40));

  // The lambda returns the edit so each call can also store it in m_pTabOrder.
  auto addEditRow = [&](const char* label, CEditUI* edit) {
    CHorizontalLayoutUI* row = MakeFormRow(label, 90);
    row->Add(edit);
    column->Add(row);
    return edit;
  };
  // Slots 0–5 give the Tab order: name, password, confirm, phone, SMS code, check code. A Tab from
  // slot 5 wraps back to the name.
  m_pTabOrder[0] = addEditRow("真实姓名：", MakeEdit(kNameEdit, 270, "请输入真实姓名", 10, false));
  m_pTabOrder[1] = addEditRow("密码：", MakeEdit(kPasswordEdit, 270, "请输入密码", 16, false, true));
  m_pTabOrder[2] = addEditRow("确认密码：", MakeEdit(kConfirmEdit, 270, "请再次输入密码", 16, false, true));
  m_pTabOrder[3] = addEditRow("手机号：", MakeEdit(kPhoneEdit, 190, "请输入手机号", 11, true));

  CHorizontalLayoutUI* smsRow = IndentedRow(45);
  CEditUI* smsCode = MakeEdit(kSmsCodeEdit, 130, "请输入短信验证码", 6, true);
  m_pTabOrder[4] = smsCode;
  smsRow->Add(smsCode);
  smsRow->Add(Space(10, 0));
  smsRow->Add(MakeSmsButton(kSmsButton, 130));
  column->Add(smsRow);

  // 22 rather than 18 high: a line of the CJK font needs 20.
  CHorizontalLayoutUI* hintRow = IndentedRow(22);
  auto* hint = new CLabelUI;
  hint->SetText("忘记密码时，可通过该手机号快速找回密码");
  hint->SetFixedHeight(22);
  hint->SetFont(3);
  hint->SetTextColor(kOrange);
  hintRow->Add(hint);
  column->Add(hintRow);

  CHorizontalLayoutUI* checkRow = MakeFormRow("验证码：", 90);
  CEditUI* checkCode = MakeEdit(kCheckCodeEdit, 130, "请输入验证码", 0, false);
  m_pTabOrder[5] = checkCode;
  checkRow->Add(checkCode);
  checkRow->Add(Space(10, 0));
  checkRow->Add(MakeCheckCodeButton(kCheckCodeButton));
  column->Add(checkRow);

  CHorizontalLayoutUI* agreeRow = IndentedRow(24);
  auto* agree = new COptionUI;
  agree->SetName(kAgreeOption);
  agree->SetText("我已经阅读并同意");
  agree->SetFont(3);
  agree->SetFixedWidth(140);
  agree->SetFixedHeight(24);
  // The text starts after the 24-pixel box.
  agree->SetTextPadding({26, 0, 0, 0});
  agree->SetTag(reinterpret_cast<UINT_PTR>(this));
  agree->SetNormalImage(Image("login/ckBox.png", "0,0,24,24", nullptr, "0,0,24,24"));
  agree->SetHotImage(Image("login/ckBox.png", "0,24,24,48", nullptr, "0,0,24,24"));
  agree->SetSelectedImage(Image("login/ckBox.png", "0,48,24,72", nullptr, "0,0,24,24"));
  agreeRow->Add(agree);
  auto* licence = new CButtonUI;
  licence->SetName(kLicenceButton);
  licence->SetText("《软件许可使用协议》");
  licence->SetFont(3);
  licence->SetFixedWidth(140);
  licence->SetFixedHeight(24);
  licence->SetTextColor(0xFF19B200);
  licence->SetHotTextColor(0xFF0094D3);
  agreeRow->Add(licence);
  column->Add(agreeRow);

  column->Add(Space(0, 10));
  CHorizontalLayoutUI* submitRow = IndentedRow(50);
  submitRow->Add(MakeBlueButton(kSubmitButton, "提交注册", 200, 50, 5));
  column->Add(submitRow);
  return page;
}

// The bind page's edits are not in m_pTabOrder, so Tab does not move focus on this page.
CControlUI* CRegisterAccountWnd::BuildBindPage() {
  auto* page = new CVerticalLayoutUI;
  auto* notice = new CLabelUI;
  notice->SetText(kBindNotice);
  notice->SetFixedHeight(56);
  notice->SetFont(3);
  notice->SetTextColor(kOrange);
  notice->SetBkColor(0xFFFFFEE8);
  notice->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  page->Add(notice);
  CControlUI* noticeBorder = Space(0, 1);
  noticeBorder->SetBkColor(0xFFFCEFA9);
  page->Add(noticeBorder);
  page->Add(Space(0, 140));

  CVerticalLayoutUI* column = AddCentredColumn(page, 450, 18);
  auto* again = new CLabelUI;
  again->SetText(kBindNotice);
  again->SetFixedHeight(30);
  again->SetFont(3);
  column->Add(again);

  CHorizontalLayoutUI* phoneRow = MakeFormRow("手机号：", 90);
  // Its typed number keeps the prompt's grey while it is unfocused.
  phoneRow->Add(MakeEdit(kBindPhoneEdit, 270, "请输入手机号", 11, true, false, false));
  column->Add(phoneRow);

  CHorizontalLayoutUI* smsRow = IndentedRow(45);
  smsRow->Add(MakeEdit(kBindSmsCodeEdit, 130, "请输入短信验证码", 6, true));
  smsRow->Add(Space(10, 0));
  smsRow->Add(MakeSmsButton(kBindSmsButton, 130));
  column->Add(smsRow);

  column->Add(Space(0, 20));
  CHorizontalLayoutUI* submitRow = IndentedRow(50);
  submitRow->Add(MakeBlueButton(kBindButton, "提交", 140, 50, 5));
  column->Add(submitRow);
  return page;
}

// Both labels start empty here; ShowSuccessPage fills them in just before switching to this page.
CControlUI* CRegisterAccountWnd::BuildSuccessPage() {
  auto* page = new CVerticalLayoutUI;
  page->Add(Space(0, 130));
  CVerticalLayoutUI* column = AddCentredColumn(page, 600, 0);

  auto* headline = new CHorizontalLayoutUI;
  headline->SetFixedHeight(48);
  headline->Add(MakeSuccessIcon());
  headline->Add(Space(20, 0));
  auto* success = new CLabelUI;
  success->SetName(kSuccessLabel);
  success->SetFixedHeight(48);
  success->SetFont(8);
  success->SetTextColor(kOrange);
  headline->Add(success);
  column->Add(headline);
  column->Add(Space(0, 20));

  auto* tip = new CLabelUI;
  tip->SetName(kSuccessTip);
  tip->SetFont(6);
  tip->SetFixedHeight(30);
  column->Add(tip);
  column->Add(Space(0, 60));

  auto* enterRow = new CHorizontalLayoutUI;
  enterRow->SetFixedHeight(50);
  // The empty controls on either side share the leftover width, which centres the button.
  enterRow->Add(new CControlUI);
  enterRow->Add(MakeBlueButton(kEnterButton, "进入" + BrandName(), 170, 50, 5));
  enterRow->Add(new CControlUI);
  column->Add(enterRow);
  return page;
}

void CRegisterAccountWnd::InitWindow() {
  // The base setup runs first, then the title, tip and page are set for the mode; the
  // required-fields tip appears only when registering.
  CAccountFormWnd::InitWindow();
  bool binding = m_nMode == kBindPhoneMode;
  if (CControlUI* title = m_PaintManager.FindControl(kTitleLabel)) title->SetText(binding ? "绑定手机号" : "注册账号");
  if (CControlUI* tip = m_PaintManager.FindControl(kRequiredTip)) tip->SetVisible(!binding);
  if (auto* pages = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(kPageSwitcher))) {
    pages->SelectItem(binding ? kBindPage : kRegisterPage);
  }
  // The first edit of the page on show: typing must not go to a hidden page.
  m_PaintManager.SetFocus(m_PaintManager.FindControl(binding ? kBindPhoneEdit : kNameEdit));
}

void CRegisterAccountWnd::Notify(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  std::string name = sender ? sender->GetName() : std::string();
  if (msg.sType == UI_NOTIFY_CLICK) {
    if (name == kSubmitButton) Register();
    else if (name == kSmsButton) OnGetSmsCode(sender);
    else if (name == kCheckCodeButton) RefreshCheckCode(sender);
    else if (name == kBindSmsButton) OnGetBindSmsCode(sender);
    else if (name == kBindButton) BindPhone();
    else if (name == kEnterButton) Close(IDOK);
  }
  CAccountFormWnd::Notify(msg);
}

LRESULT CRegisterAccountWnd::OnTabKeyProcess(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
  // bHandled is always set and TRUE returned, so every message routed here is consumed, including
  // keys other than Tab.
  bHandled = true;
  if (uMsg != WM_KEYDOWN || wParam != VK_TAB) return TRUE;
  // If any of the six edits is missing, Tab does nothing.
  for (CControlUI* edit : m_pTabOrder) {
    if (!edit) return TRUE;
  }
  CControlUI* focus = m_PaintManager.GetFocus();
  // Only a focus on one of the six edits moves on. Focus on a button, or on the bind page, leaves
  // Tab without effect.
  for (int i = 0; i < 6; ++i) {
    if (m_pTabOrder[i] == focus) {
      m_PaintManager.SetFocus(m_pTabOrder[(i + 1) % 6]);
      break;
    }
  }
  return TRUE;
}

void CRegisterAccountWnd::OnTimer(UINT_PTR timerId, DWORD) {
  // Ticks go only to the SMS button of the current mode, so one countdown runs per window.
  TickSmsCountdown(timerId, m_nMode == kBindPhoneMode ? kBindSmsButton : kSmsButton);
}

void CRegisterAccountWnd::OnGetSmsCode(CControlUI* button) { RequestSmsCode(kPhoneEdit, kRegisterTemplate, button); }

void CRegisterAccountWnd::OnGetBindSmsCode(CControlUI* button) { RequestSmsCode(kBindPhoneEdit, kBindTemplate, button); }

void CRegisterAccountWnd::RequestSmsCode(const std::string& phoneEdit, int templateId, CControlUI* button) {
  std::string phone = FieldText(phoneEdit);
  // An invalid number shows a toast and sends no request.
  if (!IsMobilePhoneNumber(phone)) {
    ShowToast("请输入正确的手机号码");
    return;
  }
  SendSmsCode(phone, templateId, button);
}

// The fields are checked in form order, and the first failure shows its toast and ends the check,
// so fields further down are never read.
bool CRegisterAccountWnd::ValidateRegister(PhoneAccountInfo& account) {
  account.realName = FieldText(kNameEdit);
  if (!Required(account.realName, "真实姓名不可以为空")) return false;
  // Any byte below 0x80 (ASCII letters, digits, spaces) refuses the name. Fewer than 4 bytes also
  // refuses it: one CJK character is 3 bytes, while two are 6 and pass. No upper length is checked
  // here.
  bool hasAscii = std::any_of(account.realName.begin(), account.realName.end(),
                              [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (hasAscii || account.realName.size() < 4) {
    ShowToast("真实姓名为2-10个汉字");
    return false;
  }
  if (!ReadNewPassword(kPasswordEdit, kConfirmEdit, account.password)) return false;
  account.mobile = FieldText(kPhoneEdit);
  if (!IsMobilePhoneNumber(account.mobile)) {
    ShowToast("手机号码不正确");
    return false;
  }
  account.verifyCode = FieldText(kSmsCodeEdit);
  if (!Required(account.verifyCode, "短信验证码不可以为空")) return false;
  account.pictureCode = FieldText(kCheckCodeEdit);
  return AcceptCheckCode(account.pictureCode, m_PaintManager.FindControl(kCheckCodeButton));
}

void CRegisterAccountWnd::Register() {
  PhoneAccountInfo account;
  if (!ValidateRegister(account)) return;
  std::string result = CallService([&] { return ZWebApiObj::GetInstance()->SignIn(account); });
  // Any reply other than exactly "success" is shown as the toast, passed through
  // WithoutErrorPrefix first.
  if (result != "success") {
    ShowToast(WithoutErrorPrefix(result));
    return;
  }
  // Only registration retitles the window and hides the required-fields tip; binding keeps its own
  // title.
  if (CControlUI* title = m_PaintManager.FindControl(kTitleLabel)) title->SetText("注册成功");
  if (CControlUI* tip = m_PaintManager.FindControl(kRequiredTip)) tip->SetVisible(false);
  ShowSuccessPage(account.realName + " 老师，恭喜您注册成功！",
                  "下次请使用手机号" + account.mobile + "和密码登录" + BrandName());
  // m_Result is set only after a successful registration; a failure leaves it untouched.
  m_Result = account;
}

void CRegisterAccountWnd::BindPhone() {
  // Binding checks the phone and then the code, and needs no name or password.
  std::string phone = FieldText(kBindPhoneEdit);
  if (!IsMobilePhoneNumber(phone)) {
    ShowToast("请输入正确的手机号码");
    return;
  }
  std::string code = FieldText(kBindSmsCodeEdit);
  if (!Required(code, "短信验证码不可以为空")) return;
  std::string result = CallService([&] { return ZWebApiObj::GetInstance()->BindMobile(code, phone); });
  if (result != "success") {
    ShowToast(WithoutErrorPrefix(result));
    return;
  }
  // The success line uses the signed-in user's real name. m_Result is not set by binding.
  ShowSuccessPage(GetUserObj().GetUserInfo().realName + " 老师，恭喜您绑定手机号成功！",
                  "下次请使用手机号" + phone + "和密码登录" + BrandName());
}

void CRegisterAccountWnd::ShowSuccessPage(const std::string& success, const std::string& tip) {
  // Both labels are set before the page switch, and a label that is not found is skipped.
  if (CControlUI* label = m_PaintManager.FindControl(kSuccessLabel)) label->SetText(success);
  if (CControlUI* label = m_PaintManager.FindControl(kSuccessTip)) label->SetText(tip);
  if (auto* pages = dynamic_cast<CTabLayoutUI*>(m_PaintManager.FindControl(kPageSwitcher))) {
    pages->SelectItem(kSuccessPage);
  }
}
