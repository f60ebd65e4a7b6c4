// The teacher's own dialogs on the offscreen host, worked through the
// toolkit's test driver against the stand-in service on 127.0.0.1 with the
// demo teacher's token: the phone change window (its notice, prompts, the
// refusals and their toasts, the 60-second countdown on a manual clock, a
// refused and an accepted binding) and the change-password dialog (the order
// of its checks, what the service receives, refusals, Enter, Tab, Escape and
// the prompt pictures), the small dialogs' title row, and the skin pictures
// the three files name. Toasts are recorded by subclasses; everything else
// is the windows' own.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "account/dialog_title_bar.h"
#include "account/set_password_dlg.h"
#include "account/update_mobile_wnd.h"
#include "platform/toolkit/image_cache.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "shell/ztimer.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "userdata/user_obj.h"

namespace {

namespace demo = standin::demo;
using toolkit::testing::ArtifactPath;
using toolkit::testing::ScopedManualClock;
using toolkit::testing::WindowDriver;

// Path of the request that asks the service to text a code to a number.
constexpr char kSendCodePath[] = "/v5/user/sendVerifyCode";
// Path of the request that binds the new number using the texted code.
constexpr char kBindPath[] = "/v5/user/bindMobile";
// Path of the password change request; tests count requests to it and sometimes replace its
// answer.
constexpr char kSetPwdPath[] = "/v2/user/set_pwd";
// Template id sent as "template_id" with each code request; LatestSmsCode looks codes up by number
// and this template.
constexpr int kBindTemplate = 1;

// Records toasts instead of showing them, and exposes the countdown timer's id.
class RecordedMobileWnd : public CUpdateMobileWnd {
 public:
  void ShowToast(const std::string& text) override { toasts.push_back(text); }
  // Lets a test look the timer up in ZTimer after the window has gone.
  UINT_PTR TimerId() const { return m_SmsTimer.nTimerId; }
  std::vector<std::string> toasts;
};

// A notice or toast as shown, with its display time in milliseconds.
struct Shown {
  std::string text;
  UINT ms;
  // The defaulted comparison lets whole vectors of Shown be checked with EXPECT_EQ.
  bool operator==(const Shown&) const = default;
};
// Gives gtest readable failure output, such as "text" 2000 ms.
std::ostream& operator<<(std::ostream& out, const Shown& s) { return out << "\"" << s.text << "\" " << s.ms << " ms"; }

// The dialog reports form faults and refusals through notices and success through toasts; both are
// recorded here with their durations.
class RecordedPasswordDlg : public SetPassword {
 public:
  std::vector<Shown> notices, toasts;

 protected:
  void ShowNotice(const std::string& text, UINT ms) override { notices.push_back({text, ms}); }
  void ShowToast(const std::string& text, UINT ms) override { toasts.push_back({text, ms}); }
};

// ---- Rules without a window ---------------------------------------------------------------

TEST(MaskPhoneNumber, KeepsThreeAndTwoAroundStarsAndShortNumbersWhole) {
  struct Case {
    const char* phone;
    const char* shown;
  };
  // Up to five characters are kept whole. From six on, the first three and the last two stay and
  // every character between becomes a star: "13912345678" has 11 characters, so it shows 3 + 6
  // stars + 2. Characters are counted, not bytes, as the six-character Chinese case shows.
  const Case cases[] = {
      {"", ""},
      {"1", "1"},
      {"12345", "12345"},
      {"123456", "123*56"},
      {"13912345678", "139******78"},
      {"+8613912345678", "+86*********78"},
      {"一二三四五六", "一二三*五六"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskPhoneNumber(c.phone), c.shown) << c.phone;
}

// ---- Skin -----------------------------------------------------------------------------------

namespace fs = std::filesystem;

// Every "x.png" inside a string literal of the three files.
std::set<std::string> NamedPictures() {
  std::set<std::string> names;
  // Reads the .h and .cpp of the three files from the source tree; picture names only appear there
  // as strings.
  for (const char* file : {"update_mobile_wnd", "set_password_dlg", "dialog_title_bar"}) {
    for (const char* ext : {".h", ".cpp"}) {
      std::ifstream in(fs::path(testenv::SourcePath(ACCOUNT_SOURCE_DIR)) / (std::string(file) + ext));
      // EXPECT rather than ASSERT, so a missing file is reported but adds no names.
      EXPECT_TRUE(in.good()) << file << ext;
      for (std::string line; std::getline(in, line);) {
        // Skips a line whose "//" comes before its first quote. A line with "//" and no quote at
        // all is skipped as well, because find answers npos for the quote.
        if (line.find("//") != std::string::npos && line.find("//") < line.find('"')) continue;
        for (size_t end = line.find(".png"); end != std::string::npos; end = line.find(".png", end + 1)) {
          // The nearest quote at or before the ".png". In file='login/edit1.png' dest=... that is
          // the single quote, so the name is login/edit1.png.
          size_t quote = line.find_last_of("\"'", end);
          if (quote == std::string::npos) continue;
          std::string name = line.substr(quote + 1, end + 4 - quote - 1);
          // Names with a space, '@' or '%' are dropped, because they are not plain file names.
          if (!name.empty() && name.find_first_of(" @%") == std::string::npos) names.insert(name);
        }
      }
    }
  }
  return names;
}

SIZE PictureSize(const std::string& path) {
  int width = 0, height = 0;
  // A file that cannot be read gives {0, 0}, which the cx > 0 check below reports as missing.
  if (!gdk_pixbuf_get_file_info(path.c_str(), &width, &height)) return {};
  return {width, height};
}

TEST(UserDialogSkin, EveryNamedPictureIsRenderedAtTheSizeItsImageStringCuts) {
  const std::string images = testenv::BuildPath(BRELO_SKIN_DIR "/Images1/");
  const std::set<std::string> names = NamedPictures();
  // Guards the scan itself: if it matched nothing, the loop below would pass without checking
  // anything.
  ASSERT_GE(names.size(), 10u) << "the scan found too few names";
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    SIZE one = PictureSize(images + name);
    EXPECT_GT(one.cx, 0) << "missing or unreadable: " << images + name;
    // The double-resolution file must be exactly twice the size of the normal one in both
    // directions.
    SIZE two = PictureSize(toolkit::TwiceScaleName(images + name));
    EXPECT_EQ(two.cx, 2 * one.cx);
    EXPECT_EQ(two.cy, 2 * one.cy);
  }
  struct Sprite {
    const char* name;
    int width, height;
  };
  // Sizes the skin's cutting rectangles depend on. Each sprite must also still be named by one of
  // the three files.
  const Sprite sprites[] = {
      {"App/SysButton/cancle.png", 80, 80},       {"App/SysButton/btn_bkg_3.png", 50, 100},
      {"App/SysButton/sys_close.png", 30, 60},
      {"login/btn_close1.png", 22, 25},           {"login/btn_close_hot1.png", 22, 25},
      {"login/edit1.png", 44, 16},                {"login/edit2.png", 46, 15},
      {"login/edit3.png", 58, 16},
  };
  for (const Sprite& sprite : sprites) {
    EXPECT_TRUE(names.count(sprite.name)) << sprite.name << " is no longer named";
    SIZE size = PictureSize(images + sprite.name);
    EXPECT_EQ(size.cx, sprite.width) << sprite.name;
    EXPECT_EQ(size.cy, sprite.height) << sprite.name;
  }
}

// ---- Windows against the stand-in -------------------------------------------------------------

class UserDialogsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
    // Pictures named by the dialogs are looked up under this path.
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  }

  void SetUp() override {
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    ZWebApiObj::ReleaseInstance(ZWebApiObj::GetInstance());
    GetUserObj().SetOfflineFlag(0);
    TokenRecord token;
    ASSERT_EQ(ZWebApiObj::GetInstance()->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token),
              "success");
    // The bound number read here is what the phone window's notice masks.
    ASSERT_EQ(ZWebApiObj::GetInstance()->GetBindInfo(), 1);
    ASSERT_EQ(GetUserObj().GetBoundMobile(), demo::kTeacherMobile);
  }

  // Runs messages left behind by windows closed in the test.
  void TearDown() override { win::PumpMessages(); }

  // Works for both dialog types. Each test declares the returned driver after its window, so the
  // driver is destroyed first.
  template <typename Window>
  std::unique_ptr<WindowDriver> Open(Window& window) {
    EXPECT_TRUE(window.Create(nullptr, "", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0));
    window.ShowWindow(true, true);
    auto driver = std::make_unique<WindowDriver>(window);
    driver->Pump();
    return driver;
  }

  // Types into the edit as a teacher would: click, clear, type.
  static void TypeInto(WindowDriver& driver, const std::string& name, const std::string& text) {
    ASSERT_TRUE(driver.Click(name)) << name;
    driver.Find<CEditUI>(name)->SetSelAll();
    driver.Key(VK_DELETE);
    driver.Type(text);
  }

  // A fresh instance for each try, so a token from an earlier sign-in cannot make this succeed.
  bool SignsInWith(const std::string& password) {
    ZWebApiObj::ReleaseInstance(ZWebApiObj::GetInstance());
    TokenRecord token;
    // True only when the service accepts the password, which shows whether a change really reached
    // it.
    return ZWebApiObj::GetInstance()->RequestToken(demo::kTeacherAccount, password, token) == "success";
  }

  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
};

// ---- Phone change window ----

TEST_F(UserDialogsTest, ThePhoneWindowWarnsWithTheMaskedNumberAndShowsItsPromptsInGrey) {
  RecordedMobileWnd window;
  auto driver = Open(window);
  EXPECT_EQ(driver->Find(CUpdateMobileWnd::kNoticeLabel)->GetText(),
            "更换新手机号后，原号码139******78将不能再作为登录使用！");
  RECT rc = window.GetClientRect();
  EXPECT_EQ(rc.Width(), CUpdateMobileWnd::kWidth);
  EXPECT_EQ(rc.Height(), CUpdateMobileWnd::kHeight);
  EXPECT_TRUE(driver->SavePng(ArtifactPath("user_dialogs_mobile.png")));

  struct Case {
    const char* edit;
    const char* prompt;
    std::string typed;  // what the keys send
    std::string kept;   // what the edit holds afterwards ("" puts the prompt back)
  };
  // "13a8 00" keeps only its digits, giving "13800". The phone edit stops at 11 digits and the
  // code edit at 6, so longer input is cut off.
  const Case cases[] = {
      {CUpdateMobileWnd::kPhoneEdit, "新手机号码", "", ""},
      {CUpdateMobileWnd::kPhoneEdit, "新手机号码", "13a8 00", "13800"},
      {CUpdateMobileWnd::kPhoneEdit, "新手机号码", "1380013800099", "13800138000"},
      {CUpdateMobileWnd::kCodeEdit, "短信验证码", "", ""},
      {CUpdateMobileWnd::kCodeEdit, "短信验证码", "12345678", "123456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit) + " <- '" + c.typed + "'");
    CEditUI* edit = driver->Find<CEditUI>(c.edit);
    // The focus is taken away first, so the click below really moves focus into the edit.
    driver->Manager().SetFocus(nullptr);
    edit->SetText(c.prompt);
    edit->SetTextColor(CAccountFormWnd::kPromptColor);
    ASSERT_TRUE(driver->Click(c.edit));
    EXPECT_EQ(edit->GetText(), "") << "focusing empties the prompt";
    driver->Type(c.typed);
    EXPECT_EQ(edit->GetText(), c.kept);
    driver->Manager().SetFocus(nullptr);
    // An edit left empty gets its prompt back in the prompt colour; typed text is shown in the
    // normal colour.
    if (c.kept.empty()) {
      EXPECT_EQ(edit->GetText(), c.prompt);
      EXPECT_EQ(edit->GetTextColor(), 0xFFA7A6AAu);
    } else {
      EXPECT_EQ(edit->GetText(), c.kept);
      EXPECT_EQ(edit->GetTextColor(), 0xFF000000u);
    }
  }
}

TEST_F(UserDialogsTest, ThePhoneWindowRefusesMissingInputWithToastsBeforeAnyServiceCall) {
  RecordedMobileWnd window;
  auto driver = Open(window);
  struct Case {
    const char* phone;
    const char* code;
    const char* button;
    const char* toast;
  };
  // The phone is checked before the code, so an empty phone gives the phone toast even when a code
  // is present.
  const Case cases[] = {
      {"", "", CUpdateMobileWnd::kSmsButton, "手机号不可以为空"},
      {"", "123456", CUpdateMobileWnd::kConfirmButton, "手机号不可以为空"},
      {"13800138000", "", CUpdateMobileWnd::kConfirmButton, "短信验证码不可以为空"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.phone) + "/" + c.code + " " + c.button);
    window.toasts.clear();
    TypeInto(*driver, CUpdateMobileWnd::kPhoneEdit, c.phone);
    TypeInto(*driver, CUpdateMobileWnd::kCodeEdit, c.code);
    driver->Manager().SetFocus(nullptr);
    ASSERT_TRUE(driver->Click(c.button));
    EXPECT_EQ(window.toasts, std::vector<std::string>{c.toast});
  }
  EXPECT_TRUE(service_.RequestsTo(kSendCodePath).empty());
  EXPECT_TRUE(service_.RequestsTo(kBindPath).empty());
  // No number was accepted, so nothing is handed back to the caller.
  EXPECT_TRUE(window.GetNewPhone().empty());
}

TEST_F(UserDialogsTest, AServiceRefusalOfTheCodeIsShownAsItCameAndStartsNoCountdown) {
  RecordedMobileWnd window;
  auto driver = Open(window);
  ASSERT_TRUE(service_.QueueCannedAnswer(kSendCodePath, 200, R"({"ret":1,"errcode":30012,"msg":"发送过于频繁"})"));
  TypeInto(*driver, CUpdateMobileWnd::kPhoneEdit, "13800138000");
  ASSERT_TRUE(driver->Click(CUpdateMobileWnd::kSmsButton));
  ASSERT_EQ(window.toasts.size(), 1u);
  EXPECT_NE(window.toasts[0], "success");
  // The toast carries the service's own message.
  EXPECT_NE(window.toasts[0].find("发送过于频繁"), std::string::npos) << window.toasts[0];
  CControlUI* button = driver->Find(CUpdateMobileWnd::kSmsButton);
  EXPECT_TRUE(button->IsEnabled());
  // After a refusal the button keeps its normal text and stays enabled.
  EXPECT_EQ(button->GetText(), "获取短信验证码");
  EXPECT_FALSE(window.IsSmsTimerRunning());
}

TEST_F(UserDialogsTest, ASentCodeDisablesTheButtonForSixtyTicksAndClosingStopsTheTimer) {
  // Timers advance only through clock.Advance, so each tick of the countdown can be checked on its
  // own.
  ScopedManualClock clock;
  UINT_PTR timerId = 0;
  {
    RecordedMobileWnd window;
    auto driver = Open(window);
    CControlUI* button = driver->Find(CUpdateMobileWnd::kSmsButton);
    TypeInto(*driver, CUpdateMobileWnd::kPhoneEdit, "13800138001");
    ASSERT_TRUE(driver->Click(CUpdateMobileWnd::kSmsButton));
    ASSERT_TRUE(window.toasts.empty()) << window.toasts.front();
    std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kSendCodePath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params["mobile"], "13800138001");
    EXPECT_EQ(sent[0].params["template_id"], "1");
    EXPECT_FALSE(service_.LatestSmsCode("13800138001", kBindTemplate).empty());
    EXPECT_FALSE(button->IsEnabled());
    // The button shows 60 as soon as the code is sent. Each 1000 ms lowers it by one, so 3 ticks
    // give "57". The tick after "0" ends the countdown.
    EXPECT_EQ(button->GetText(), "60");
    EXPECT_TRUE(driver->SavePng(ArtifactPath("user_dialogs_mobile_countdown.png")));

    // A click on the disabled button asks for nothing.
    ASSERT_TRUE(driver->Click(CUpdateMobileWnd::kSmsButton));
    EXPECT_EQ(service_.RequestsTo(kSendCodePath).size(), 1u);

    for (int shown = 59; shown >= 0; --shown) {
      clock.Advance(1000);
      ASSERT_EQ(button->GetText(), std::to_string(shown));
      ASSERT_FALSE(button->IsEnabled());
    }
    clock.Advance(1000);
    EXPECT_TRUE(button->IsEnabled());
    EXPECT_EQ(button->GetText(), "获取短信验证码");
    EXPECT_FALSE(window.IsSmsTimerRunning());
    // Five more seconds change nothing, so the timer has really stopped.
    clock.Advance(5000);
    EXPECT_EQ(button->GetText(), "获取短信验证码");

    // A second code (the service texts one number once a minute) starts a
    // second countdown; the window closes during it.
    TypeInto(*driver, CUpdateMobileWnd::kPhoneEdit, "13800138011");
    ASSERT_TRUE(driver->Click(CUpdateMobileWnd::kSmsButton));
    ASSERT_TRUE(window.toasts.empty()) << window.toasts.front();
    for (int second = 0; second < 3; ++second) clock.Advance(1000);
    EXPECT_EQ(button->GetText(), "57");
    ASSERT_TRUE(window.IsSmsTimerRunning());
    timerId = window.TimerId();
    ZTimer* entry = nullptr;
    // The running countdown is registered under this id while the window is open.
    ASSERT_TRUE(ZTimer::FindTimer(timerId, entry));
    driver->PostClick("btnClose");
    // btnClose ends the modal run with 2; the window object lives until the end of this block.
    EXPECT_EQ(window.ShowModal(), 2u);
  }
  ZTimer* entry = nullptr;
  // Checked after the window's destructor has run.
  EXPECT_FALSE(ZTimer::FindTimer(timerId, entry)) << "the countdown outlived its window";
  // Runs the clock on past where the countdown would have ticked again, with no window left to
  // tick for.
  clock.Advance(2000);
}

TEST_F(UserDialogsTest, AWrongCodeIsRefusedAndTheTextedOneBindsTheNewNumber) {
  ScopedManualClock clock;
  const std::string phone = "13800138002";
  RecordedMobileWnd window;
  auto driver = Open(window);
  TypeInto(*driver, CUpdateMobileWnd::kPhoneEdit, phone);
  ASSERT_TRUE(driver->Click(CUpdateMobileWnd::kSmsButton));
  const std::string code = service_.LatestSmsCode(phone, kBindTemplate);
  ASSERT_EQ(code.size(), 6u);
  // Two ticks, so the button shows "58" when the wrong code is refused.
  for (int second = 0; second < 2; ++second) clock.Advance(1000);

  // A six-digit code that is sure to differ from the one texted.
  TypeInto(*driver, CUpdateMobileWnd::kCodeEdit, code == "111111" ? "222222" : "111111");
  ASSERT_TRUE(driver->Click(CUpdateMobileWnd::kConfirmButton));
  EXPECT_EQ(window.toasts, std::vector<std::string>{"绑定失败！"});
  EXPECT_TRUE(window.GetNewPhone().empty());
  EXPECT_EQ(GetUserObj().GetBoundMobile(), demo::kTeacherMobile);
  EXPECT_EQ(driver->Find(CUpdateMobileWnd::kSmsButton)->GetText(), "58") << "the countdown goes on";

  window.toasts.clear();
  TypeInto(*driver, CUpdateMobileWnd::kCodeEdit, code);
  // Posted, so the successful bind can close the window inside ShowModal with 1.
  driver->PostClick(CUpdateMobileWnd::kConfirmButton);
  EXPECT_EQ(window.ShowModal(), 1u);
  EXPECT_EQ(window.toasts, std::vector<std::string>{"绑定成功！"});
  EXPECT_EQ(window.GetNewPhone(), phone);
  EXPECT_EQ(GetUserObj().GetBoundMobile(), phone);
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kBindPath);
  // Two bind requests: the wrong code first, the right one second.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].params["mobile"], phone);
  EXPECT_EQ(sent[1].params["verify_code"], code);
  // The service keeps it: a fresh look-up answers the new number.
  GetUserObj().SetBoundMobile("");
  EXPECT_EQ(ZWebApiObj::GetInstance()->GetBindInfo(), 1);
  EXPECT_EQ(GetUserObj().GetBoundMobile(), phone);
}

TEST_F(UserDialogsTest, CancelAfterASentCodeLeavesTheBoundNumberAlone) {
  struct Case {
    const char* way;
    const char* phone;
  };
  for (const Case& c : {Case{CUpdateMobileWnd::kCancelButton, "13800138003"}, Case{"btnClose", "13800138004"}}) {
    const char* way = c.way;
    SCOPED_TRACE(way);
    ScopedManualClock clock;
    RecordedMobileWnd window;
    auto driver = Open(window);
    TypeInto(*driver, CUpdateMobileWnd::kPhoneEdit, c.phone);
    ASSERT_TRUE(driver->Click(CUpdateMobileWnd::kSmsButton));
    ASSERT_TRUE(window.toasts.empty());
    driver->PostClick(way);
    // Both the cancel button and the close button end the run with 2 after a code was sent.
    EXPECT_EQ(window.ShowModal(), 2u);
    EXPECT_TRUE(window.GetNewPhone().empty());
    EXPECT_EQ(GetUserObj().GetBoundMobile(), demo::kTeacherMobile);
  }
  // Across both ways no bind was ever requested.
  EXPECT_TRUE(service_.RequestsTo(kBindPath).empty());
}

// ---- Change-password dialog ----

struct PasswordForm {
  std::string oldText, newText, repeatText;
};

// Fills old, new and repeat in that order, clearing each edit before typing. ASSERT failures here
// only leave the helper.
void FillPasswordForm(WindowDriver& driver, const PasswordForm& form) {
  const std::pair<const char*, const std::string*> fields[] = {
      {SetPassword::kOldEdit, &form.oldText},
      {SetPassword::kNewEdit, &form.newText},
      {SetPassword::kRepeatEdit, &form.repeatText}};
  for (const auto& [name, text] : fields) {
    ASSERT_TRUE(driver.Click(name)) << name;
    driver.Find<CEditUI>(name)->SetSelAll();
    driver.Key(VK_DELETE);
    driver.Type(*text);
  }
}

TEST_F(UserDialogsTest, ThePasswordChecksRunInOrderAndStopAtTheFirstFault) {
  RecordedPasswordDlg dialog;
  auto driver = Open(dialog);
  RECT rc = dialog.GetClientRect();
  EXPECT_EQ(rc.Width(), SetPassword::kWidth);
  EXPECT_EQ(rc.Height(), SetPassword::kHeight);
  EXPECT_EQ(driver->Find(SetPassword::kTitleLabel)->GetText(), "修改密码");
  struct Case {
    PasswordForm form;
    const char* notice;
  };
  // The checks run in this order. An empty old password is reported first, whatever the other
  // fields hold. Next comes any difference between new and repeat, including one empty and one
  // not, or a difference in letter case. An empty new password is reported only when both new and
  // repeat are empty.
  const Case cases[] = {
      {{"", "", ""}, "请输入旧密码！"},
      {{"", "abc123", "abc124"}, "请输入旧密码！"},
      {{"", "", ""}, "请输入旧密码！"},
      {{"old", "abc123", "abc124"}, "新输入的密码不一致！"},
      {{"old", "", "abc123"}, "新输入的密码不一致！"},
      {{"old", "abc123", ""}, "新输入的密码不一致！"},
      {{"old", "abc123", "ABC123"}, "新输入的密码不一致！"},
      {{"old", "", ""}, "新密码不能为空！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form.oldText + "/" + c.form.newText + "/" + c.form.repeatText);
    dialog.notices.clear();
    FillPasswordForm(*driver, c.form);
    ASSERT_TRUE(driver->Click(SetPassword::kOkButton));
    // Exactly one notice per click, shown for 2000 ms.
    EXPECT_EQ(dialog.notices, (std::vector<Shown>{{c.notice, 2000}}));
    EXPECT_EQ(driver->Find(SetPassword::kOldEdit)->GetText(), c.form.oldText) << "the texts stay";
  }
  EXPECT_TRUE(dialog.toasts.empty());
  EXPECT_FALSE(dialog.IsChanged());
  EXPECT_TRUE(service_.RequestsTo(kSetPwdPath).empty());
}

TEST_F(UserDialogsTest, AnAcceptedChangeSendsOldAndRepeatedPasswordsToastsAndClosesWithOne) {
  RecordedPasswordDlg dialog;
  auto driver = Open(dialog);
  FillPasswordForm(*driver, {demo::kTeacherPassword, "new#Pass24", "new#Pass24"});
  EXPECT_TRUE(driver->SavePng(ArtifactPath("user_dialogs_password_filled.png")));
  driver->PostClick(SetPassword::kOkButton);
  EXPECT_EQ(dialog.ShowModal(), 1u);
  EXPECT_TRUE(dialog.notices.empty()) << dialog.notices.front();
  EXPECT_EQ(dialog.toasts, (std::vector<Shown>{{"修改成功", 1000}}));
  EXPECT_TRUE(dialog.IsChanged());

  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kSetPwdPath);
  ASSERT_EQ(sent.size(), 1u);
  // The old password and the repeated new one go to the service as oldPwd and newPwd.
  EXPECT_EQ(sent[0].params["oldPwd"], demo::kTeacherPassword);
  EXPECT_EQ(sent[0].params["newPwd"], "new#Pass24");
  // The change holds at the service: the new password signs in and the old one no longer does.
  EXPECT_TRUE(SignsInWith("new#Pass24"));
  EXPECT_FALSE(SignsInWith(demo::kTeacherPassword));
}

TEST_F(UserDialogsTest, EveryRefusedChangeIsAWrongPasswordAndTheDialogStaysWithItsTexts) {
  RecordedPasswordDlg dialog;
  auto driver = Open(dialog);
  struct Case {
    const char* what;
    PasswordForm form;
    int status;        // 0: the stand-in answers itself
    const char* body;
  };
  const Case cases[] = {
      {"wrong old password", {"not-mine", "new#Pass24", "new#Pass24"}, 0, ""},
      {"new password too short", {demo::kTeacherPassword, "abc", "abc"}, 0, ""},
      {"refusal", {demo::kTeacherPassword, "new#Pass24", "new#Pass24"}, 200,
       R"({"ret":1,"errcode":40001,"msg":"token失效","data":null})"},
      {"server fault", {demo::kTeacherPassword, "new#Pass24", "new#Pass24"}, 500, ""},
      {"not JSON", {demo::kTeacherPassword, "new#Pass24", "new#Pass24"}, 200, "<html>"},
  };
  size_t requests = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialog.notices.clear();
    if (c.status) {
      ASSERT_TRUE(service_.QueueCannedAnswer(kSetPwdPath, c.status, c.body));
    }
    FillPasswordForm(*driver, c.form);
    ASSERT_TRUE(driver->Click(SetPassword::kOkButton));
    EXPECT_EQ(dialog.notices, (std::vector<Shown>{{"密码错误", 2000}}));
    // Every case sends exactly one more request, so refusals happen at the service, not in the
    // form.
    EXPECT_EQ(service_.RequestsTo(kSetPwdPath).size(), ++requests);
    // A refused change leaves the dialog open.
    EXPECT_TRUE(win::IsWindow(dialog.GetHWND()));
    EXPECT_EQ(driver->Find(SetPassword::kOldEdit)->GetText(), c.form.oldText);
    EXPECT_EQ(driver->Find(SetPassword::kRepeatEdit)->GetText(), c.form.repeatText);
  }
  EXPECT_TRUE(dialog.toasts.empty());
  EXPECT_FALSE(dialog.IsChanged());
  // After all the refusals the password is still the original one.
  EXPECT_TRUE(SignsInWith(demo::kTeacherPassword));
}

TEST_F(UserDialogsTest, EnterChangesOnceWhereverTheFocusIs) {
  RecordedPasswordDlg dialog;
  auto driver = Open(dialog);
  struct Case {
    const char* focus;  // nullptr: no control
  };
  // The focus on each of the three edits, and on no control, must all lead to the same check when
  // Enter is pressed.
  const Case cases[] = {{SetPassword::kOldEdit}, {SetPassword::kNewEdit}, {SetPassword::kRepeatEdit}, {nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focus ? c.focus : "no focus");
    dialog.notices.clear();
    driver->Manager().SetFocus(c.focus ? driver->Find(c.focus) : nullptr);
    driver->Key(VK_RETURN);
    // The form is still empty at this point, so each Enter stops at the old-password notice and
    // sends nothing.
    EXPECT_EQ(dialog.notices, (std::vector<Shown>{{"请输入旧密码！", 2000}}));
  }
  // With a good form, Enter in the repeat field makes exactly one request.
  FillPasswordForm(*driver, {demo::kTeacherPassword, "new#Pass24", "new#Pass24"});
  driver->Key(VK_RETURN);
  // One Enter gives one request, so it is not also handled as a second change.
  EXPECT_EQ(service_.RequestsTo(kSetPwdPath).size(), 1u);
  EXPECT_EQ(dialog.toasts, (std::vector<Shown>{{"修改成功", 1000}}));
  // The accepted change has already asked to close, so the modal run ends with 1.
  EXPECT_EQ(dialog.ShowModal(), 1u);
}

TEST_F(UserDialogsTest, TabCyclesOldNewRepeatFollowingTheLastFocusedEdit) {
  RecordedPasswordDlg dialog;
  auto driver = Open(dialog);
  CPaintManagerUI& manager = driver->Manager();
  ASSERT_EQ(manager.GetFocus(), dialog.GetEdit(SetPassword::kOld)) << "the old password has the focus first";
  EXPECT_EQ(dialog.GetFocusField(), SetPassword::kOld);
  // Tab moves old, new, repeat, and then wraps back to old and on to new.
  const SetPassword::Field order[] = {SetPassword::kNew, SetPassword::kRepeat, SetPassword::kOld, SetPassword::kNew};
  for (SetPassword::Field field : order) {
    driver->Key(VK_TAB);
    EXPECT_EQ(manager.GetFocus(), dialog.GetEdit(field)) << field;
    EXPECT_EQ(dialog.GetFocusField(), field);
  }
  // A click sets the flags too; Tab from the repeat field goes back to the old.
  ASSERT_TRUE(driver->Click(SetPassword::kRepeatEdit));
  EXPECT_EQ(dialog.GetFocusField(), SetPassword::kRepeat);
  driver->Key(VK_TAB);
  EXPECT_EQ(manager.GetFocus(), dialog.GetEdit(SetPassword::kOld));
  // With the focus taken away, Tab goes on from the last edit.
  manager.SetFocus(nullptr);
  driver->Key(VK_TAB);
  EXPECT_EQ(manager.GetFocus(), dialog.GetEdit(SetPassword::kNew));
}

TEST_F(UserDialogsTest, EachEmptyEditShowsItsPromptPictureWhileAnotherHasTheFocus) {
  RecordedPasswordDlg dialog;
  auto driver = Open(dialog);
  auto pictures = [&] {
    std::vector<bool> shown;
    for (SetPassword::Field f : {SetPassword::kOld, SetPassword::kNew, SetPassword::kRepeat})
      shown.push_back(dialog.GetEdit(f)->GetBkImage() == dialog.HintImage(f));
    return shown;
  };
  for (SetPassword::Field f : {SetPassword::kOld, SetPassword::kNew, SetPassword::kRepeat}) {
    const std::string& hint = dialog.HintImage(f);
    // Field values map to picture numbers: field f names login/edit(f+1).png. Each hint string
    // also carries a dest= part.
    EXPECT_NE(hint.find("login/edit" + std::to_string(f + 1) + ".png"), std::string::npos) << hint;
    EXPECT_NE(hint.find("dest="), std::string::npos) << hint;
  }
  // Open: the focused old field has none, the two others theirs.
  EXPECT_EQ(pictures(), (std::vector<bool>{false, true, true}));

  struct Step {
    const char* click;
    const char* type;
    std::vector<bool> shown;
  };
  // A picture shows only in an edit that is empty and does not have the focus. Text typed into old
  // keeps its picture off even after the focus moves away.
  const Step steps[] = {
      {SetPassword::kOldEdit, "secret", {false, true, true}},
      // Focusing the new field while the old holds text: no picture on the old.
      {SetPassword::kNewEdit, "", {false, false, true}},
      {SetPassword::kRepeatEdit, "", {false, true, false}},
      {SetPassword::kNewEdit, "abc", {false, false, true}},
      {SetPassword::kOldEdit, "", {false, false, true}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.click) + " <- " + s.type);
    ASSERT_TRUE(driver->Click(s.click));
    driver->Type(s.type);
    EXPECT_EQ(pictures(), s.shown);
  }
  // Emptied and left for the button, a field shows its prompt again.
  driver->Find<CEditUI>(SetPassword::kOldEdit)->SetText("");
  ASSERT_TRUE(driver->Click(SetPassword::kRepeatEdit));
  EXPECT_EQ(pictures(), (std::vector<bool>{true, false, false}));
  driver->Manager().SetFocus(nullptr);
  // With no focus at all, every empty edit shows its picture again.
  EXPECT_EQ(pictures(), (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(driver->SavePng(ArtifactPath("user_dialogs_password_prompts.png")));
}

TEST_F(UserDialogsTest, ThePasswordDialogClosesWithTwoByButtonMessageAndEscapeWithoutARequest) {
  enum Way { kButton, kMessage, kEscape };
  // A filled, valid form must still close with 2 and send nothing, whether closed by the button,
  // the close message or Escape.
  for (Way way : {kButton, kMessage, kEscape}) {
    SCOPED_TRACE(way);
    RecordedPasswordDlg dialog;
    auto driver = Open(dialog);
    FillPasswordForm(*driver, {demo::kTeacherPassword, "new#Pass24", "new#Pass24"});
    if (way == kButton) driver->PostClick("btnClose");
    if (way == kMessage) win::PostMessage(dialog.GetHWND(), SetPassword::kMsgCloseWnd, 0, 0);
    if (way == kEscape) {
      // Posted as a task, so the key arrives inside the modal loop.
      win::PostTask(dialog.GetHWND(), [&] { driver->Key(VK_ESCAPE); });
    }
    EXPECT_EQ(dialog.ShowModal(), 2u);
    EXPECT_FALSE(dialog.IsChanged());
  }
  EXPECT_TRUE(service_.RequestsTo(kSetPwdPath).empty());
}

// ---- Title row ----

TEST_F(UserDialogsTest, TheTitleRowPutsItsCloseButtonTenPixelsInFromTheRight) {
  RecordedPasswordDlg dialog;
  auto driver = Open(dialog);
  driver->Manager().UpdateLayout();
  CControlUI* close = driver->Find("btnClose");
  ASSERT_NE(close, nullptr);
  CControlUI* row = close->GetParent();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetPos().Height(), kDialogTitleBarHeight);
  RECT pos = close->GetPos();
  // The close button's right edge sits 10 px in from the row's right edge and its top 2 px below
  // the row's top.
  EXPECT_EQ(pos.right, row->GetPos().right - 10);
  EXPECT_EQ(pos.top, row->GetPos().top + 2);
  EXPECT_EQ(pos.Width(), kDialogCloseButtonWidth);
  EXPECT_EQ(pos.Height(), kDialogCloseButtonHeight);
  EXPECT_NE(static_cast<CButtonUI*>(close)->GetNormalImage().find("login/btn_close1.png"), std::string::npos);
  EXPECT_NE(static_cast<CButtonUI*>(close)->GetHotImage().find("login/btn_close_hot1.png"), std::string::npos);

  // Any container takes it, and without one the row is only made.
  CVerticalLayoutUI container;
  // With a container, the row is added as its only child and returned.
  CVerticalLayoutUI* added = CreateDialogTitleBar("/skin/", &container);
  EXPECT_EQ(container.GetCount(), 1);
  EXPECT_EQ(container.GetItemAt(0), added);
  // Without a container the caller owns the returned row, which holds one control.
  std::unique_ptr<CVerticalLayoutUI> alone(CreateDialogTitleBar("/skin/", nullptr));
  EXPECT_EQ(alone->GetCount(), 1);
}

}  // namespace
