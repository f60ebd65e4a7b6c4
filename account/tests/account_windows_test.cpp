// The registration / phone-binding window and the password recovery window
// on the offscreen host, worked through the toolkit's test driver against
// the stand-in service on 127.0.0.1: the input checks and their toasts, the
// prompts, Tab order, the SMS countdown, and the whole roads (register with
// a texted code and sign in with the new account; recover a password and
// sign in with the new one; bind a phone for the teacher without one).
// Toasts are recorded by a subclass; everything else is the windows' own.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "account/forget_password_wnd.h"
#include "account/register_account_wnd.h"
#include "platform/toolkit/image_string.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "userdata/user_obj.h"

namespace {

namespace demo = standin::demo;
using toolkit::testing::ScopedManualClock;
using toolkit::testing::WindowDriver;

// Pictures of pages the on-screen test does not reach, kept for looking at
// under $BRELO_TEST_ARTIFACTS (default: the folder of this executable).
using toolkit::testing::ArtifactPath;

// Wraps a window type, inherits its constructors, and records each toast text instead of showing
// it, so tests compare the exact toasts of one action in order.
template <typename Window>
class Recorded : public Window {
 public:
  using Window::Window;
  void ShowToast(const std::string& text) override { toasts.push_back(text); }
  std::vector<std::string> toasts;
};

// Registration form.
constexpr char kName[] = "CEditUI_CRegisterAccountWnd_真实姓名输入框";
constexpr char kPassword[] = "CEditUI_CRegisterAccountWnd_密码输入框";
constexpr char kConfirm[] = "CEditUI_CRegisterAccountWnd_确认密码输入框";
constexpr char kPhone[] = "CEditUI_CRegisterAccountWnd_手机号码输入框";
constexpr char kSmsCode[] = "EditName_MsgVerCode_短信验证码";
constexpr char kCheckCode[] = "CEditUI_CRegisterAccountWnd_验证码输入框";
constexpr char kCheckCodeButton[] = "CButtonUI_CRegisterAccountWnd_获取验证码";
constexpr char kSmsButton[] = "CButtonUI_CRegisterAccountWnd_获取短信验证码";
constexpr char kSubmit[] = "CButtonUI_CRegisterAccountWnd_提交注册";
constexpr char kRegisterPages[] = "CTabLayoutUI_CRegisterAccountWnd_页面标签";
constexpr char kSuccessLabel[] = "ui_ctrl_label_registeraccountwnd_success";
constexpr char kSuccessTip[] = "ui_ctrl_label_registeraccountwnd_tip";
constexpr char kTitle[] = "ui_ctrl_label_registeraccountwnd_title";
constexpr char kRequiredTip[] = "ui_ctrl_label_registeraccountwnd_inputitp";
constexpr char kEnter[] = "CButtonUI_CRegisterAccountWnd_进入应用";
// Binding page.
constexpr char kBindPhone[] = "EditName_BindPhoneNmb_绑定页手机号";
constexpr char kBindSmsCode[] = "EditName_BindMSGIdentifyingcode_绑定页短信验证码";
constexpr char kBindSmsButton[] = "CButtonUI_CRegisterAccountWnd_获取绑定短信验证码";
constexpr char kBindSubmit[] = "CButtonUI_CRegisterAccountWnd_提交绑定";
// Password recovery.
constexpr char kFpPhone[] = "CEditUI_CForgetPasswordWnd_手机号码输入框";
constexpr char kFpCheckCode[] = "CEditUI_CForgetPasswordWnd_验证码输入框";
constexpr char kFpCheckCodeButton[] = "CButtonUI_CForgetPasswordWnd_生成验证码";
constexpr char kFpSmsCode[] = "CEditUI_CForgetPasswordWnd_短信验证码输入框";
constexpr char kFpSmsButton[] = "CButtonUI_CForgetPasswordWnd_获取短信验证码";
constexpr char kFpPassword[] = "CEditUI_CForgetPasswordWnd_密码输入框";
constexpr char kFpConfirm[] = "CEditUI_CForgetPasswordWnd_确认密码输入框";
constexpr char kFpPrev[] = "CButtonUI_CForgetPasswordWnd_上一步";
constexpr char kFpNext[] = "CButtonUI_CForgetPasswordWnd_下一步";
constexpr char kFpPages[] = "ui_ctrl_tab_forgetpasswordwnd_navigate";
constexpr char kFpStepImage[] = "ui_ctrl_image_forgetpasswordwnd_step";

// Request paths the service process records. The registration request lands on kSignInPath, as the
// counts in the registration tests show.
constexpr char kSignInPath[] = "/v5/user/signIn";
constexpr char kSendCodePath[] = "/v5/user/sendVerifyCode";
constexpr char kResetPath[] = "/v5/user/setPassword";
constexpr char kCheckCodePath[] = "/v5/user/checkVerifyCode";
constexpr char kBindPath[] = "/v5/user/bindMobile";
// Stands for the check code the window shows at the time of typing.
constexpr char kShownCode[] = "<shown>";

// Values of the template_id the service records with each SMS; the recovery test finds "3" sent
// for a reset.
enum SmsTemplate { kBindTemplate = 1, kRegisterTemplate = 2, kResetTemplate = 3 };

class AccountWindowsTest : public ::testing::Test {
 protected:
  // Module resources and the skin folder are set once for the whole suite.
  static void SetUpTestSuite() {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  }

  void SetUp() override {
    // The service process is started when the fixture is built; its error text explains a failed
    // start.
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    // Releases the web API instance left by earlier tests, clears the offline flag and empties the
    // bound mobile; the binding test relies on starting without one.
    ZWebApiObj::ReleaseInstance(ZWebApiObj::GetInstance());
    GetUserObj().SetOfflineFlag(0);
    GetUserObj().SetBoundMobile("");
  }

  // Windows are destroyed with their objects, inside each test.
  void TearDown() override { win::PumpMessages(); }

  template <typename Window>
  std::unique_ptr<WindowDriver> Open(Window& window) {
    // The window is created, shown, and pumped once, so its controls exist and the initial focus
    // is set before a test looks them up.
    EXPECT_TRUE(window.Create(nullptr, "", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0));
    window.ShowWindow(true, true);
    auto driver = std::make_unique<WindowDriver>(window);
    driver->Pump();
    return driver;
  }

  static CEditUI* Edit(WindowDriver& driver, const char* name) { return driver.Find<CEditUI>(name); }
  static std::string Text(WindowDriver& driver, const char* name) { return driver.Find(name)->GetText(); }
  // The selected page index of a tab layout.
  static int Page(WindowDriver& driver, const char* pages) { return driver.Find<CTabLayoutUI>(pages)->GetCurSel(); }

  // Types into the edit as a teacher would: click, clear, type. An empty
  // text leaves it empty; kShownCode types the code on the button.
  static void TypeInto(WindowDriver& driver, const char* name, const std::string& text,
                       const char* codeButton = kCheckCodeButton) {
    // The click gives the edit the focus, which clears its prompt. Select-all and Delete remove
    // earlier text. Typing goes through key events, so the window's own filters apply, such as
    // digits only in the phone edit.
    ASSERT_TRUE(driver.Click(name)) << name;
    CEditUI* edit = Edit(driver, name);
    edit->SetSelAll();
    driver.Key(VK_DELETE);
    // The button text is read when typing, so a code the window has just regenerated is the one
    // typed.
    driver.Type(text == kShownCode ? driver.Find(codeButton)->GetText() : text);
  }

  // Leaves every edit (the focus goes to a button that does nothing).
  static void Unfocus(WindowDriver& driver) { driver.Manager().SetFocus(nullptr); }

  std::string SignInResult(const std::string& account, const std::string& password) {
    // A fresh web API instance for each sign-in, so no earlier token is reused; the answer is
    // "success" when the service accepts.
    ZWebApiObj::ReleaseInstance(ZWebApiObj::GetInstance());
    TokenRecord token;
    return ZWebApiObj::GetInstance()->RequestToken(account, password, token);
  }

  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
};

// The six registration edits, in the order the window checks them.
struct RegisterForm {
  std::string name, password, confirm, phone, smsCode, checkCode;
};

// Types each of the six fields as TypeInto does, always taking kShownCode from the registration
// check-code button, then leaves every edit so each empty one shows its prompt, as before a real
// submit.
void FillRegisterForm(WindowDriver& driver, const RegisterForm& form) {
  const std::pair<const char*, const std::string*> fields[] = {
      {kName, &form.name},       {kPassword, &form.password}, {kConfirm, &form.confirm},
      {kPhone, &form.phone},     {kSmsCode, &form.smsCode},   {kCheckCode, &form.checkCode}};
  for (const auto& [name, text] : fields) {
    ASSERT_TRUE(driver.Click(name)) << name;
    CEditUI* edit = driver.Find<CEditUI>(name);
    edit->SetSelAll();
    driver.Key(VK_DELETE);
    driver.Type(*text == kShownCode ? driver.Find(kCheckCodeButton)->GetText() : *text);
  }
  driver.Manager().SetFocus(nullptr);
}

TEST_F(AccountWindowsTest, RegistrationChecksRefuseEachBadFieldWithItsToastBeforeAnyServiceCall) {
  Recorded<CRegisterAccountWnd> window(CRegisterAccountWnd::kRegisterMode);
  auto driver = Open(window);
  const RegisterForm good{"李明华", "abc12345", "abc12345", "13700001111", "123456", kShownCode};
  struct Case {
    RegisterForm form;
    const char* toast;
  };
  // Copies the good form and changes one field, so each case fails on one check only.
  auto with = [&](auto change) {
    RegisterForm form = good;
    change(form);
    return form;
  };
  // Each case expects exactly one toast, the first failing check. The all-empty form shows the
  // name is checked first; blank-only names count as empty, and names with a latin letter, a space
  // or a digit fail the 2-10 Chinese character rule.
  const Case cases[] = {
      {{"", "", "", "", "", ""}, "真实姓名不可以为空"},
      {with([](RegisterForm& f) { f.name = ""; }), "真实姓名不可以为空"},
      {with([](RegisterForm& f) { f.name = "   "; }), "真实姓名不可以为空"},
      {with([](RegisterForm& f) { f.name = "李"; }), "真实姓名为2-10个汉字"},
      {with([](RegisterForm& f) { f.name = "李A"; }), "真实姓名为2-10个汉字"},
      {with([](RegisterForm& f) { f.name = "李 明"; }), "真实姓名为2-10个汉字"},
      {with([](RegisterForm& f) { f.name = "李明2"; }), "真实姓名为2-10个汉字"},
      {with([](RegisterForm& f) { f.password = ""; }), "密码不可以为空"},
      {with([](RegisterForm& f) { f.confirm = ""; }), "确认密码不可以为空"},
      {with([](RegisterForm& f) { f.confirm = "abc1234"; }), "两次密码输入不一致,请重新输入"},
      {with([](RegisterForm& f) { f.phone = ""; }), "手机号码不正确"},
      {with([](RegisterForm& f) { f.phone = "1370000111"; }), "手机号码不正确"},
      {with([](RegisterForm& f) { f.phone = "23700001111"; }), "手机号码不正确"},
      {with([](RegisterForm& f) { f.smsCode = ""; }), "短信验证码不可以为空"},
      {with([](RegisterForm& f) { f.checkCode = ""; }), "验证码不可以空"},
      {with([](RegisterForm& f) { f.checkCode = "x"; }), "验证码错误"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form.name + "/" + c.form.password + "/" + c.form.confirm + "/" + c.form.phone + "/" +
                 c.form.smsCode + "/" + c.form.checkCode);
    window.toasts.clear();
    FillRegisterForm(*driver, c.form);
    ASSERT_TRUE(driver->Click(kSubmit));
    EXPECT_EQ(window.toasts, std::vector<std::string>{c.toast});
    // A refusal stays on the form page.
    EXPECT_EQ(Page(*driver, kRegisterPages), CRegisterAccountWnd::kRegisterPage);
  }
  // No case reached the service, and no result was filled in.
  EXPECT_TRUE(service_.RequestsTo(kSignInPath).empty());
  EXPECT_EQ(window.GetResult(), PhoneAccountInfo{});
}

TEST_F(AccountWindowsTest, TheCheckCodeIsComparedWithoutCaseAndTheButtonReplacesIt) {
  Recorded<CRegisterAccountWnd> window(CRegisterAccountWnd::kRegisterMode);
  auto driver = Open(window);
  // Seeds the generator so the regenerated code is the same on every run.
  std::srand(11);
  std::string before = Text(*driver, kCheckCodeButton);
  ASSERT_TRUE(driver->Click(kCheckCodeButton));
  std::string after = Text(*driver, kCheckCodeButton);
  // A regenerated code is four digits.
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after.find_first_not_of("0123456789"), std::string::npos) << after;
  EXPECT_NE(after, before);  // the seeded generator gives a different one

  // The old code no longer passes.
  RegisterForm form{"李明华", "abc12345", "abc12345", "13700001111", "000000", before};
  FillRegisterForm(*driver, form);
  ASSERT_TRUE(driver->Click(kSubmit));
  EXPECT_EQ(window.toasts, std::vector<std::string>{"验证码错误"});

  // A code with letters matches in any case: the refusal then comes from
  // the service (no such SMS code), past the local checks.
  driver->Find(kCheckCodeButton)->SetText("aB3x");
  form.checkCode = "Ab3X";
  window.toasts.clear();
  FillRegisterForm(*driver, form);
  ASSERT_TRUE(driver->Click(kSubmit));
  // The SMS code 000000 was never sent, so the service refuses it; exactly one request went out.
  EXPECT_EQ(window.toasts, std::vector<std::string>{"验证码错误或已过期"});
  EXPECT_EQ(service_.RequestsTo(kSignInPath).size(), 1u);
  // A refused registration keeps what was typed.
  EXPECT_EQ(Text(*driver, kName), "李明华");
  EXPECT_EQ(Text(*driver, kPhone), "13700001111");
}

TEST_F(AccountWindowsTest, PromptsShowWhileEmptyAndUnfocusedAndPasswordsAreMaskedOnlyWhenTyped) {
  Recorded<CRegisterAccountWnd> window(CRegisterAccountWnd::kRegisterMode);
  auto driver = Open(window);
  // The name edit has the focus from the start.
  EXPECT_EQ(driver->Manager().GetFocus(), driver->Find(kName));
  EXPECT_EQ(Text(*driver, kName), "");
  EXPECT_EQ(Text(*driver, kPassword), "请输入密码");
  EXPECT_FALSE(Edit(*driver, kPassword)->IsPasswordMode());

  // Moving the focus to the password edit gives the empty name edit its prompt in the prompt
  // colour, and switches the password edit to password mode with no text.
  ASSERT_TRUE(driver->Click(kPassword));
  EXPECT_EQ(Text(*driver, kName), "请输入真实姓名");
  EXPECT_EQ(Edit(*driver, kName)->GetTextColor(), CAccountFormWnd::kPromptColor);
  EXPECT_EQ(Text(*driver, kPassword), "");
  EXPECT_TRUE(Edit(*driver, kPassword)->IsPasswordMode());
  // Includes a space; unlike blank-only text, this counts as a typed password.
  driver->Type("pa ss");

  // Blanks alone count as empty: the prompt comes back in plain mode.
  TypeInto(*driver, kConfirm, "   ");
  ASSERT_TRUE(driver->Click(kPhone));
  EXPECT_EQ(Text(*driver, kConfirm), "请再次输入密码");
  EXPECT_FALSE(Edit(*driver, kConfirm)->IsPasswordMode());
  // A typed password stays masked and turns black.
  EXPECT_EQ(Text(*driver, kPassword), "pa ss");
  EXPECT_TRUE(Edit(*driver, kPassword)->IsPasswordMode());
  EXPECT_EQ(Edit(*driver, kPassword)->GetTextColor(), CAccountFormWnd::kTypedColor);
  EXPECT_NE(Edit(*driver, kPassword)->GetDisplayText(), "pa ss");

  // Digits only, at most 11 of them.
  driver->Type("13a7000011112345");
  EXPECT_EQ(Text(*driver, kPhone), "13700001111");
}

TEST_F(AccountWindowsTest, TabCyclesThroughTheSixRegistrationEdits) {
  Recorded<CRegisterAccountWnd> window(CRegisterAccountWnd::kRegisterMode);
  auto driver = Open(window);
  // Ends with kName again, so the sixth Tab checks the wrap from the check-code edit back to the
  // name.
  const char* order[] = {kName, kPassword, kConfirm, kPhone, kSmsCode, kCheckCode, kName};
  ASSERT_EQ(driver->Manager().GetFocus(), driver->Find(kName));
  for (int i = 1; i < 7; ++i) {
    driver->Key(VK_TAB);
    EXPECT_EQ(driver->Manager().GetFocus(), driver->Find(order[i])) << "after " << order[i - 1];
  }
  // Without the focus in one of the six, Tab moves nothing.
  driver->Manager().SetFocus(nullptr);
  driver->Key(VK_TAB);
  EXPECT_EQ(driver->Manager().GetFocus(), nullptr);
}

TEST_F(AccountWindowsTest, TheSmsButtonCountsDownSixtySecondsAfterASentCodeAndNotAfterARefusal) {
  // Timers advance only when clock.Advance is called, so the countdown steps one second at a time.
  ScopedManualClock clock;
  Recorded<CRegisterAccountWnd> window(CRegisterAccountWnd::kRegisterMode);
  auto driver = Open(window);
  CControlUI* button = driver->Find(kSmsButton);

  struct Refusal {
    const char* phone;
    const char* toast;
  };
  // The first two are refused locally; the teacher's mobile passes locally and is refused by the
  // service as already registered.
  const Refusal refusals[] = {
      {"", "请输入正确的手机号码"},
      {"1391234567", "请输入正确的手机号码"},
      {demo::kTeacherMobile, "该手机号已注册"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.phone);
    window.toasts.clear();
    TypeInto(*driver, kPhone, r.phone);
    ASSERT_TRUE(driver->Click(kSmsButton));
    EXPECT_EQ(window.toasts, std::vector<std::string>{r.toast});
    EXPECT_TRUE(button->IsEnabled());
    EXPECT_EQ(button->GetText(), "获取短信验证码");
    EXPECT_FALSE(window.IsSmsTimerRunning());
  }
  EXPECT_EQ(service_.RequestsTo(kSendCodePath).size(), 1u);  // only the registered phone reached it

  window.toasts.clear();
  TypeInto(*driver, kPhone, "13700002222");
  ASSERT_TRUE(driver->Click(kSmsButton));
  EXPECT_TRUE(window.toasts.empty());
  EXPECT_FALSE(service_.LatestSmsCode("13700002222", kRegisterTemplate).empty());
  EXPECT_FALSE(button->IsEnabled());
  // The button shows 60 at once and then each whole second down to 0: 61 values. The next second
  // re-enables it with its label.
  EXPECT_EQ(button->GetText(), "60");
  for (int shown = 59; shown >= 0; --shown) {
    clock.Advance(1000);
    ASSERT_EQ(button->GetText(), std::to_string(shown));
    ASSERT_FALSE(button->IsEnabled());
  }
  clock.Advance(1000);
  EXPECT_TRUE(button->IsEnabled());
  EXPECT_EQ(button->GetText(), "获取短信验证码");
  EXPECT_FALSE(window.IsSmsTimerRunning());
  // Once stopped, the countdown does not restart as more time passes.
  clock.Advance(5000);
  EXPECT_EQ(button->GetText(), "获取短信验证码");
}

TEST_F(AccountWindowsTest, ATeacherRegistersWithTheTextedCodeAndSignsInWithTheNewAccount) {
  const std::string phone = "13700003333";
  Recorded<CRegisterAccountWnd> window(CRegisterAccountWnd::kRegisterMode);
  auto driver = Open(window);
  EXPECT_EQ(Text(*driver, kTitle), "注册账号");
  EXPECT_TRUE(driver->Find(kRequiredTip)->IsVisible());

  TypeInto(*driver, kPhone, phone);
  ASSERT_TRUE(driver->Click(kSmsButton));
  ASSERT_TRUE(window.toasts.empty()) << window.toasts.front();
  // Reads the code the service texted with the registration template; it is six digits.
  std::string code = service_.LatestSmsCode(phone, kRegisterTemplate);
  ASSERT_EQ(code.size(), 6u);

  FillRegisterForm(*driver, {"李明华", "new#Pass1", "new#Pass1", phone, code, kShownCode});
  ASSERT_TRUE(driver->Click(kSubmit));
  ASSERT_TRUE(window.toasts.empty()) << window.toasts.front();
  EXPECT_EQ(Page(*driver, kRegisterPages), CRegisterAccountWnd::kSuccessPage);
  EXPECT_EQ(Text(*driver, kTitle), "注册成功");
  EXPECT_FALSE(driver->Find(kRequiredTip)->IsVisible());
  EXPECT_EQ(Text(*driver, kSuccessLabel), "李明华 老师，恭喜您注册成功！");
  EXPECT_EQ(Text(*driver, kSuccessTip), "下次请使用手机号" + phone + "和密码登录贝乐英语");
  EXPECT_EQ(Text(*driver, kEnter), "进入贝乐英语");
  EXPECT_TRUE(driver->SavePng(ArtifactPath("account_register_success.png")));

  PhoneAccountInfo result = window.GetResult();
  EXPECT_EQ(result.realName, "李明华");
  EXPECT_EQ(result.password, "new#Pass1");
  EXPECT_EQ(result.mobile, phone);
  EXPECT_EQ(result.verifyCode, code);
  EXPECT_GT(result.userId, 0);
  // The registration went out once, with the form as typed.
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kSignInPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["username"], "李明华");
  EXPECT_EQ(sent[0].params["mobile"], phone);

  // "进入…" ends the window with 1.
  driver->PostClick(kEnter);
  EXPECT_EQ(window.ShowModal(), 1u);

  // The new account signs in with the phone and password, and the user info the service returns
  // names the registered teacher with the same id.
  EXPECT_EQ(SignInResult(phone, "new#Pass1"), "success");
  EXPECT_EQ(ZWebApiObj::GetInstance()->GetInfoBase(phone, "new#Pass1", ZWebApiObj::GetInstance()->GetAuthQuery()),
            "success");
  EXPECT_EQ(ZWebApiObj::GetInstance()->CopyUserInfo().realName, "李明华");
  EXPECT_EQ(ZWebApiObj::GetInstance()->CopyUserInfo().userId, result.userId);
}

TEST_F(AccountWindowsTest, ARefusedRegistrationShowsTheServiceTextWithoutErrorMarks) {
  Recorded<CRegisterAccountWnd> window(CRegisterAccountWnd::kRegisterMode);
  auto driver = Open(window);
  // The next answer on the registration path is a canned refusal whose text sits between "Error:"
  // marks; the toast must show the text without them.
  ASSERT_TRUE(service_.QueueCannedAnswer(kSignInPath, 200,
                                         R"({"ret":1,"errcode":30010,"msg":"Error:该手机号暂不能注册Error:"})"));
  FillRegisterForm(*driver, {"李明华", "abc12345", "abc12345", "13700004444", "123456", kShownCode});
  ASSERT_TRUE(driver->Click(kSubmit));
  EXPECT_EQ(window.toasts, std::vector<std::string>{"该手机号暂不能注册"});
  EXPECT_EQ(Page(*driver, kRegisterPages), CRegisterAccountWnd::kRegisterPage);
  EXPECT_EQ(window.GetResult(), PhoneAccountInfo{});
  // Closing ends the window with 2.
  driver->PostClick("btnClose");
  EXPECT_EQ(window.ShowModal(), 2u);
}

TEST_F(AccountWindowsTest, TheTeacherWithoutAPhoneBindsOneWithATextedCode) {
  // Signs in as the teacher without a phone. The bind query answers 1 and leaves the bound mobile
  // empty. The user info set below gives the success page the teacher's name.
  ASSERT_EQ(SignInResult(demo::kUnboundTeacherAccount, demo::kUnboundTeacherPassword), "success");
  ASSERT_EQ(ZWebApiObj::GetInstance()->GetBindInfo(), 1);
  ASSERT_EQ(GetUserObj().GetBoundMobile(), "");
  sUserInfo teacher;
  teacher.userId = demo::kUnboundTeacherUserId;
  teacher.realName = demo::kUnboundTeacherName;
  GetUserObj().SetUserInfo(teacher);

  ScopedManualClock clock;
  Recorded<CRegisterAccountWnd> window(CRegisterAccountWnd::kBindPhoneMode);
  auto driver = Open(window);
  EXPECT_EQ(Text(*driver, kTitle), "绑定手机号");
  EXPECT_FALSE(driver->Find(kRequiredTip)->IsVisible());
  EXPECT_EQ(Page(*driver, kRegisterPages), CRegisterAccountWnd::kBindPage);
  EXPECT_EQ(driver->Manager().GetFocus(), driver->Find(kBindPhone));

  // The local checks first.
  struct Case {
    const char* phone;
    const char* code;
    const char* toast;
  };
  // Phone checked first, then the SMS code; none of these reaches the bind path.
  const Case cases[] = {
      {"", "123456", "请输入正确的手机号码"},
      {"1360000", "123456", "请输入正确的手机号码"},
      {"13600005555", "", "短信验证码不可以为空"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.phone) + "/" + c.code);
    window.toasts.clear();
    TypeInto(*driver, kBindPhone, c.phone);
    TypeInto(*driver, kBindSmsCode, c.code);
    Unfocus(*driver);
    ASSERT_TRUE(driver->Click(kBindSubmit));
    EXPECT_EQ(window.toasts, std::vector<std::string>{c.toast});
  }
  EXPECT_TRUE(service_.RequestsTo(kBindPath).empty());
  // A typed number keeps the prompt's grey while the edit is unfocused.
  EXPECT_EQ(Edit(*driver, kBindPhone)->GetTextColor(), CAccountFormWnd::kPromptColor);

  const std::string phone = "13600005555";
  window.toasts.clear();
  TypeInto(*driver, kBindPhone, phone);
  ASSERT_TRUE(driver->Click(kBindSmsButton));
  ASSERT_TRUE(window.toasts.empty()) << window.toasts.front();
  EXPECT_EQ(Text(*driver, kBindSmsButton), "60");
  // Three seconds after sending, the button reads 57.
  for (int second = 0; second < 3; ++second) clock.Advance(1000);
  EXPECT_EQ(Text(*driver, kBindSmsButton), "57");
  std::string code = service_.LatestSmsCode(phone, kBindTemplate);
  ASSERT_EQ(code.size(), 6u);

  // A wrong code is the service's refusal; the countdown goes on.
  TypeInto(*driver, kBindSmsCode, code == "111111" ? "222222" : "111111");
  ASSERT_TRUE(driver->Click(kBindSubmit));
  EXPECT_EQ(window.toasts, std::vector<std::string>{"验证码错误或已过期"});
  EXPECT_EQ(Page(*driver, kRegisterPages), CRegisterAccountWnd::kBindPage);
  // A refused bind does not touch the running countdown.
  EXPECT_EQ(Text(*driver, kBindSmsButton), "57");

  window.toasts.clear();
  TypeInto(*driver, kBindSmsCode, code);
  ASSERT_TRUE(driver->Click(kBindSubmit));
  ASSERT_TRUE(window.toasts.empty()) << window.toasts.front();
  EXPECT_EQ(Page(*driver, kRegisterPages), CRegisterAccountWnd::kSuccessPage);
  EXPECT_EQ(Text(*driver, kSuccessLabel), std::string(demo::kUnboundTeacherName) + " 老师，恭喜您绑定手机号成功！");
  EXPECT_EQ(Text(*driver, kSuccessTip), "下次请使用手机号" + phone + "和密码登录贝乐英语");
  EXPECT_EQ(GetUserObj().GetBoundMobile(), phone);
  EXPECT_TRUE(driver->SavePng(ArtifactPath("account_bind_phone_success.png")));
  // Binding leaves no registration result behind.
  EXPECT_EQ(window.GetResult(), PhoneAccountInfo{});

  // The service knows the phone now: the bound-phone query answers it, and
  // the teacher can sign in with it.
  GetUserObj().SetBoundMobile("");
  // With the bound mobile cleared, the bind query fills it again from the service.
  EXPECT_EQ(ZWebApiObj::GetInstance()->GetBindInfo(), 1);
  EXPECT_EQ(GetUserObj().GetBoundMobile(), phone);
  EXPECT_EQ(SignInResult(phone, demo::kUnboundTeacherPassword), "success");
}

TEST_F(AccountWindowsTest, RecoveryStepsRefuseBadInputWithTheirToasts) {
  Recorded<CForgetPasswordWnd> window;
  auto driver = Open(window);
  // The back button is hidden on the first step.
  EXPECT_FALSE(driver->Find(kFpPrev)->IsVisible());

  struct Step0 {
    const char* phone;
    const char* code;
    const char* toast;
  };
  // The phone is checked before the check code: a 10-digit number or one not starting with 1 fails
  // first; then an empty or wrong code fails with the teacher's real phone.
  const Step0 step0[] = {
      {"", kShownCode, "请输入有效的手机号码"},
      {"1391234567", kShownCode, "请输入有效的手机号码"},
      {"23912345678", kShownCode, "请输入有效的手机号码"},
      {demo::kTeacherMobile, "", "验证码不可以空"},
      {demo::kTeacherMobile, "99999", "验证码错误"},
  };
  for (const Step0& c : step0) {
    SCOPED_TRACE(std::string(c.phone) + "/" + c.code);
    window.toasts.clear();
    TypeInto(*driver, kFpPhone, c.phone, kFpCheckCodeButton);
    TypeInto(*driver, kFpCheckCode, c.code, kFpCheckCodeButton);
    Unfocus(*driver);
    ASSERT_TRUE(driver->Click(kFpNext));
    EXPECT_EQ(window.toasts, std::vector<std::string>{c.toast});
    EXPECT_EQ(window.GetStep(), 0);
  }

  // Seeded before the successful step; leaving page 0 regenerates its code, which must differ from
  // the recorded one.
  std::srand(5);
  std::string shown = Text(*driver, kFpCheckCodeButton);
  window.toasts.clear();
  TypeInto(*driver, kFpPhone, demo::kTeacherMobile, kFpCheckCodeButton);
  TypeInto(*driver, kFpCheckCode, kShownCode, kFpCheckCodeButton);
  Unfocus(*driver);
  ASSERT_TRUE(driver->Click(kFpNext));
  ASSERT_TRUE(window.toasts.empty()) << window.toasts.front();
  EXPECT_EQ(window.GetStep(), 1);
  EXPECT_EQ(Page(*driver, kFpPages), 1);
  EXPECT_TRUE(driver->Find(kFpPrev)->IsVisible());
  EXPECT_NE(driver->Find(kFpStepImage)->GetBkImage().find("login/findpwd_step2.png"), std::string::npos);
  // Page 0 now asks for a new code.
  EXPECT_EQ(Text(*driver, kFpCheckCode), "请输入验证码");
  EXPECT_NE(Text(*driver, kFpCheckCodeButton), shown);

  // Step 1 refuses an empty SMS code locally; "123456" is sent and refused by the service, one
  // check request in all.
  ASSERT_TRUE(driver->Click(kFpNext));
  EXPECT_EQ(window.toasts, std::vector<std::string>{"短信验证码不可以为空"});
  window.toasts.clear();
  TypeInto(*driver, kFpSmsCode, "123456");
  ASSERT_TRUE(driver->Click(kFpNext));
  EXPECT_EQ(window.toasts, std::vector<std::string>{"短信验证码错误"});
  EXPECT_EQ(window.GetStep(), 1);
  EXPECT_EQ(service_.RequestsTo(kCheckCodePath).size(), 1u);

  // Back to page 0: the old check code is refused, the phone may change.
  ASSERT_TRUE(driver->Click(kFpPrev));
  EXPECT_EQ(window.GetStep(), 0);
  EXPECT_FALSE(driver->Find(kFpPrev)->IsVisible());
  window.toasts.clear();
  // The code shown before going forward no longer passes.
  TypeInto(*driver, kFpCheckCode, shown, kFpCheckCodeButton);
  ASSERT_TRUE(driver->Click(kFpNext));
  EXPECT_EQ(window.toasts, std::vector<std::string>{"验证码错误"});
}

TEST_F(AccountWindowsTest, ATeacherRecoversThePasswordWithATextedCodeAndSignsInWithTheNewOne) {
  ScopedManualClock clock;
  const std::string phone = demo::kTeacherMobile;
  const std::string newPassword = "Fresh#2025";
  Recorded<CForgetPasswordWnd> window;
  auto driver = Open(window);

  // Step 0 with a phone nobody has passes locally; the SMS request fails.
  TypeInto(*driver, kFpPhone, "13700009999", kFpCheckCodeButton);
  TypeInto(*driver, kFpCheckCode, kShownCode, kFpCheckCodeButton);
  ASSERT_TRUE(driver->Click(kFpNext));
  ASSERT_EQ(window.GetStep(), 1);
  ASSERT_TRUE(driver->Click(kFpSmsButton));
  EXPECT_EQ(window.toasts, std::vector<std::string>{"该手机号未注册"});
  EXPECT_TRUE(driver->Find(kFpSmsButton)->IsEnabled());

  // Back, the right phone, forward: the SMS goes to the new phone.
  window.toasts.clear();
  ASSERT_TRUE(driver->Click(kFpPrev));
  TypeInto(*driver, kFpPhone, phone, kFpCheckCodeButton);
  TypeInto(*driver, kFpCheckCode, kShownCode, kFpCheckCodeButton);
  ASSERT_TRUE(driver->Click(kFpNext));
  ASSERT_TRUE(driver->Click(kFpSmsButton));
  ASSERT_TRUE(window.toasts.empty()) << window.toasts.front();
  EXPECT_EQ(Text(*driver, kFpSmsButton), "60");
  EXPECT_FALSE(driver->Find(kFpSmsButton)->IsEnabled());
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kSendCodePath);
  // Two send requests: the refused one and this one. The second carries the new phone and template
  // 3, the reset template.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].params["mobile"], phone);
  EXPECT_EQ(sent[1].params["template_id"], "3");
  std::string code = service_.LatestSmsCode(phone, kResetTemplate);
  ASSERT_EQ(code.size(), 6u);

  TypeInto(*driver, kFpSmsCode, code);
  ASSERT_TRUE(driver->Click(kFpNext));
  ASSERT_TRUE(window.toasts.empty()) << window.toasts.front();
  ASSERT_EQ(window.GetStep(), 2);
  // The countdown keeps running across pages.
  for (int second = 0; second < 2; ++second) clock.Advance(1000);
  // Two seconds on, the button reads 58 while step 2 is showing.
  EXPECT_EQ(Text(*driver, kFpSmsButton), "58");

  struct Case {
    const char* password;
    const char* confirm;
    const char* toast;
  };
  // Password, then its repetition, then their match; none reaches the reset path.
  const Case cases[] = {
      {"", "", "密码不可以为空"},
      {"abc", "", "确认密码不可以为空"},
      {"abc", "abd", "两次密码输入不一致,请重新输入"},
  };
  EXPECT_TRUE(driver->SavePng(ArtifactPath("account_forget_password_step2.png")));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.password) + "/" + c.confirm);
    window.toasts.clear();
    TypeInto(*driver, kFpPassword, c.password);
    TypeInto(*driver, kFpConfirm, c.confirm);
    Unfocus(*driver);
    ASSERT_TRUE(driver->Click(kFpNext));
    EXPECT_EQ(window.toasts, std::vector<std::string>{c.toast});
    EXPECT_EQ(window.GetStep(), 2);
  }
  EXPECT_TRUE(service_.RequestsTo(kResetPath).empty());

  window.toasts.clear();
  TypeInto(*driver, kFpPassword, newPassword);
  TypeInto(*driver, kFpConfirm, newPassword);
  ASSERT_TRUE(driver->Click(kFpNext));
  ASSERT_TRUE(window.toasts.empty()) << window.toasts.front();
  // Step 3 is the last page: back is hidden and the next button gets a new label.
  EXPECT_EQ(window.GetStep(), 3);
  EXPECT_EQ(Page(*driver, kFpPages), 3);
  EXPECT_FALSE(driver->Find(kFpPrev)->IsVisible());
  EXPECT_EQ(Text(*driver, kFpNext), "我知道了");
  EXPECT_TRUE(driver->SavePng(ArtifactPath("account_forget_password_done.png")));
  EXPECT_NE(driver->Find(kFpStepImage)->GetBkImage().find("login/findpwd_step4.png"), std::string::npos);
  // The reset request holds the phone, the texted code and the new password, with no user id or
  // name.
  PhoneAccountInfo request = window.GetRequest();
  EXPECT_EQ(request.mobile, phone);
  EXPECT_EQ(request.verifyCode, code);
  EXPECT_EQ(request.password, newPassword);
  EXPECT_EQ(request.userId, 0);
  EXPECT_EQ(request.realName, "");

  // "我知道了" ends the window with 2.
  driver->PostClick(kFpNext);
  EXPECT_EQ(window.ShowModal(), 2u);

  // The teacher's account signs in with the new password and no longer with the old one.
  EXPECT_EQ(SignInResult(demo::kTeacherAccount, newPassword), "success");
  EXPECT_NE(SignInResult(demo::kTeacherAccount, demo::kTeacherPassword), "success");
}

// Closing without binding answers 2 and leaves the result empty.
TEST_F(AccountWindowsTest, ClosingTheBindingWindowWithoutBindingAnswersTwo) {
  Recorded<CRegisterAccountWnd> window(CRegisterAccountWnd::kBindPhoneMode);
  auto driver = Open(window);
  driver->PostClick("btnClose");
  EXPECT_EQ(window.ShowModal(), 2u);
  EXPECT_EQ(window.GetResult(), PhoneAccountInfo{});
}

// Every picture named by the controls of a tree: background images, and
// the state images of buttons and options.
std::set<std::string> NamedPictures(CControlUI* control) {
  std::set<std::string> names;
  // A std::function so the lambda can call itself; it walks the tree depth-first through every
  // container's items.
  std::function<void(CControlUI*)> visit = [&](CControlUI* c) {
    std::vector<std::string> strings{c->GetBkImage()};
    if (auto* button = dynamic_cast<CButtonUI*>(c)) {
      for (const std::string* image : {&button->GetNormalImage(), &button->GetHotImage(), &button->GetPushedImage(),
                                        &button->GetDisabledImage()}) {
        strings.push_back(*image);
      }
    }
    if (auto* option = dynamic_cast<COptionUI*>(c)) strings.push_back(option->GetSelectedImage());
    for (const std::string& text : strings) {
      // Controls with no image give empty strings, which are skipped.
      if (!text.empty()) names.insert(text);
    }
    if (auto* container = dynamic_cast<IContainerUI*>(c)) {
      for (int i = 0; i < container->GetCount(); ++i) visit(container->GetItemAt(i));
    }
  };
  visit(control);
  return names;
}

SIZE PictureSize(const std::string& path) {
  int width = 0, height = 0;
  // An unreadable file or non-image gives 0 x 0, which the test's check for a width above 0
  // reports.
  if (!gdk_pixbuf_get_file_info(path.c_str(), &width, &height)) return {};
  return {width, height};
}

TEST_F(AccountWindowsTest, EveryPictureTheWindowsNameIsRenderedLargeEnoughForItsSprite) {
  Recorded<CRegisterAccountWnd> registration(CRegisterAccountWnd::kRegisterMode);
  auto registrationDriver = Open(registration);
  Recorded<CForgetPasswordWnd> recovery;
  auto recoveryDriver = Open(recovery);
  std::set<std::string> strings = NamedPictures(registrationDriver->Manager().GetRoot());
  strings.merge(NamedPictures(recoveryDriver->Manager().GetRoot()));
  // The recovery steps after the first are named only when reached.
  for (int step = 2; step <= 4; ++step) {
    // Bare file paths; ParseImageString must accept these as well as full image strings.
    strings.insert(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/login/findpwd_step") + std::to_string(step) + ".png");
  }
  std::set<std::string> files;
  for (const std::string& text : strings) {
    SCOPED_TRACE(text);
    std::optional<toolkit::ImageDrawInfo> image = toolkit::ParseImageString(text);
    ASSERT_TRUE(image);
    files.insert(image->file);
    SIZE size = PictureSize(image->file);
    ASSERT_GT(size.cx, 0) << "not rendered";
    // A source rectangle must lie inside the picture.
    if (image->source) {
      EXPECT_GE(size.cx, image->source->right);
      EXPECT_GE(size.cy, image->source->bottom);
    }
    std::string twin = image->file.substr(0, image->file.size() - 4) + "@2x.png";
    SIZE twinSize = PictureSize(twin);
    EXPECT_EQ(twinSize.cx, 2 * size.cx) << twin;
    EXPECT_EQ(twinSize.cy, 2 * size.cy) << twin;
  }
  // Pictures that at least one of the two windows must name.
  for (const char* name : {"brandRelatedImage/wnd_title.png", "App/SysButton/sys_close.png",
                           "App/SysButton/btn_bkg_3.png", "login/ckBox.png", "msgbox/icon_suss.png"}) {
    EXPECT_EQ(files.count(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/") + name), 1u) << name;
  }
  // The edit frames (set by the edits, which do not hand them out) are drawn:
  // the left edge of an unfocused, unhovered edit is the frame's grey.
  registrationDriver->Leave();
  POINT middle = registrationDriver->CenterOf(kConfirm);  // lays the window out
  RECT confirm = registrationDriver->Find(kConfirm)->GetPos();
  // The pixel on the confirm edit's left edge, at its vertical middle, must be opaque and not
  // white.
  DWORD edge = registrationDriver->PixelAt({confirm.left, middle.y});
  EXPECT_NE(edge & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(edge >> 24, 0xFFu);
}

}  // namespace
