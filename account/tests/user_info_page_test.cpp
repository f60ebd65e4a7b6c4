// The teacher's own page on the offscreen host against the stand-in service:
// the masking of the phone, the texts and the service row of signed-in
// teachers, the offline and removable-drive name and head image, the head
// image upload through the scripted open dialog with good, refused and
// broken answers, and the windows the page opens (answered through its
// table of openers, which records them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "account/login_dlg.h"
#include "account/user_info_page.h"
#include "account/user_info_window_openers.h"
#include "platform/desktop/file_dialog.h"
#include "platform/markup/markup.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/thread_check.h"
#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "shell/login_history.h"
#include "shell/project_module_controller.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"
#include "ui/net_img_ui.h"
#include "userdata/user_obj.h"
#include "store/user_relation_db.h"

namespace {

namespace demo = standin::demo;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// UploadPath appends the demo teacher's numeric id to this prefix, e.g. an id of 42 would give
// "/avatar_upload/person/42".
constexpr char kUploadPathPrefix[] = "/avatar_upload/person/";

// ---- masking ------------------------------------------------------------------

TEST(UserInfoPageMask, KeepsThreeAndTwoCharactersAroundStarsAndShortNumbersWhole) {
  // Each case pairs a number with its expected label text: up to five characters stay whole, and
  // from six on the first three and last two stay with stars between, so eleven digits give 3 + 6
  // stars + 2 and the fourteen characters of "+8613912345678" give 3 + 9 stars + 2.
  struct Case {
    const char* number;
    const char* shown;
  };
  const Case cases[] = {
      {"", ""},
      {"1", "1"},
      {"12345", "12345"},             // five: unchanged
      {"123456", "123*56"},           // the first length that masks
      {"13912345678", "139******78"},  // eleven digits: three, six stars, two
      {"+8613912345678", "+86*********78"},
      {"一二三四五六", "一二三*五六"},  // counted in characters, not bytes
  };
  // Streaming the input number into the failure message makes a failing case name itself.
  for (const Case& c : cases) EXPECT_EQ(ZUserInfoPage::MaskMobile(c.number), c.shown) << c.number;
}

// Names join with a plain comma and no spaces; an empty list gives an empty string and a single
// name gets no comma.
TEST(UserInfoPageMask, JoinsNamesWithCommas) {
  EXPECT_EQ(ZUserInfoPage::JoinNames({}), "");
  EXPECT_EQ(ZUserInfoPage::JoinNames({"甲"}), "甲");
  EXPECT_EQ(ZUserInfoPage::JoinNames({"甲", "乙", "丙"}), "甲,乙,丙");
}

// ---- the page ------------------------------------------------------------------

struct OpenerLog {
  std::vector<std::string> opened;  // in order: "mobile", "password", "service", "restart"
  std::deque<UINT> answers;         // then 2
  std::function<void()> onService;  // what the service window does before answering
  std::function<void()> onMobile;
  // The window handle each restart was asked for, so a test can check that the page's own window
  // is passed.
  std::vector<HWND> restartWindows;
};

// Replaces every opener in the page's table with a recorder. Answers come from log.answers in
// order; once the queue is empty each opener answers 2, which these tests use as a cancel.
// onMobile and onService run only on answer 1, doing what the real window would change before it
// closed. The lambdas hold log by reference, so log must outlive them; TearDown resets the table.
void InstallOpeners(OpenerLog& log) {
  auto next = [&log] {
    if (log.answers.empty()) return 2u;
    UINT answer = log.answers.front();
    log.answers.pop_front();
    return answer;
  };
  UserInfoWindowOpeners& open = GetUserInfoWindowOpeners();
  open.changeMobile = [&log, next](HWND) {
    log.opened.push_back("mobile");
    UINT answer = next();
    if (answer == 1 && log.onMobile) log.onMobile();
    return answer;
  };
  open.changePassword = [&log, next](HWND) {
    log.opened.push_back("password");
    return next();
  };
  open.selectService = [&log, next](HWND) {
    log.opened.push_back("service");
    UINT answer = next();
    if (answer == 1 && log.onService) log.onService();
    return answer;
  };
  // This opener returns nothing, so it takes no answer from the queue; it only records the call
  // and the owner window.
  open.restartProgram = [&log](HWND window) {
    log.opened.push_back("restart");
    log.restartWindows.push_back(window);
  };
}

class UserInfoPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
    // Image lookups are rooted at the skin's Images1 folder; the offline test expects its default
    // head image under this same folder.
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  }

  void SetUp() override {
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    InstallOpeners(log_);
  }

  // The driver goes before the window it was built on; pending messages are pumped before the
  // openers are reset, and the removable-drive variable, offline flag and remembered login are
  // cleared so the next test starts online.
  void TearDown() override {
    driver_.reset();
    window_.reset();
    win::PumpMessages();
    ResetUserInfoWindowOpeners();
    unsetenv("BRELO_REMOVABLE_DRIVES");
    GetUserObj().SetOfflineFlag(0);
    GetUserObj().SetLoginAccount("", "");
    GetUserObj().StopWorkThread();
  }

  // What a sign-in with the service leaves: the teacher, the services with
  // the current one, the schools and the classes.
  void SignInAs(const char* account, const char* password, const char* mobile) {
    // Same fresh-client sign-in as the GTK test; the bound mobile is set before InitUserData so
    // the page reads it from the user object.
    ZWebApiObj::ReleaseInstance(ZWebApiObj::GetInstance());
    ZWebApiObj* client = ZWebApiObj::GetInstance();
    ASSERT_EQ(client->GetInfoBase(account, password, ""), "success");
    sUserInfo info = client->CopyUserInfo();
    GetUserObj().SetBoundMobile(mobile);
    GetUserObj().DeleteClassObjects();
    GetUserObj().DeleteSchoolObjects();
    GetUserObj().InitUserData(info);
  }

  void OpenPage() {
    window_ = std::make_unique<TestWindow>(
        [this](CPaintManagerUI& manager) {
          ZBaseDialog::AddStandardFonts(manager);
          page_ = new ZUserInfoPage;
          return page_;
        },
        "UserInfoPageTestWindow");
    // The window is created at 1000 by 640 and shown before any control is searched or clicked.
    ASSERT_NE(window_->CreateSized(1000, 640), nullptr);
    window_->ShowWindow(true, false);
    // Every kAvatarDoneNotify is recorded with its wParam; the upload tests wait for 1 after a
    // good answer and for 0 after a refused or broken one.
    window_->onNotify = [this](TNotifyUI& msg) {
      if (msg.sType == ZUserInfoPage::kAvatarDoneNotify) avatarResults_.push_back(msg.wParam);
    };
    driver_ = std::make_unique<WindowDriver>(*window_);
    // One render lays out the controls so Find, CenterOf and the pixel reads have positions.
    driver_->Render();
  }

  std::string Text(const char* name) const {
    CControlUI* control = driver_->Find(name);
    // A missing control yields "<missing>", so an expected empty label cannot pass by the control
    // being absent.
    return control ? control->GetText() : "<missing>";
  }
  bool Shown(const char* name) const {
    CControlUI* control = driver_->Find(name);
    return control && control->IsVisible();
  }

  // Counts how many recorded avatar notices carry exactly this wParam.
  int AvatarNotices(WPARAM ok) const {
    int count = 0;
    for (WPARAM result : avatarResults_)
      if (result == ok) ++count;
    return count;
  }

  std::string UploadPath() const { return kUploadPathPrefix + std::to_string(demo::kTeacherUserId); }

  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
  OpenerLog log_;
  std::unique_ptr<TestWindow> window_;
  std::unique_ptr<WindowDriver> driver_;
  ZUserInfoPage* page_ = nullptr;
  std::vector<WPARAM> avatarResults_;
};

TEST_F(UserInfoPageTest, ShowsTheTeacherWithSchoolsClassesMaskedPhoneAndService) {
  SignInAs(demo::kTeacherAccount, demo::kTeacherPassword, demo::kTeacherMobile);
  std::vector<SchoolRecord> schools;
  GetUserObj().GetSchoolList(schools);
  ASSERT_FALSE(schools.empty());
  std::vector<ClassRecord> classes;
  // The class list is asked for here so the expected label below can be built from the same
  // records the page uses.
  ASSERT_EQ(GetUserObj().RefreshClassList(classes, false), 1);
  ASSERT_GE(classes.size(), 2u);
  const VpaneServiceRecord service = GetUserObj().GetCurrentService();
  ASSERT_GE(service.id, 1);
  OpenPage();

  EXPECT_EQ(Text(ZUserInfoPage::kNameEdit), demo::kTeacherName);
  EXPECT_EQ(Text(ZUserInfoPage::kAccountEdit), std::to_string(demo::kTeacherUserId));
  std::string schoolNames = schools[0].schoolName;
  // The expected texts are joined by hand with commas, the same form JoinNames gives, and both the
  // label text and its tooltip must hold the whole list.
  for (std::size_t i = 1; i < schools.size(); ++i) schoolNames += "," + schools[i].schoolName;
  std::string classNames = classes[0].className;
  for (std::size_t i = 1; i < classes.size(); ++i) classNames += "," + classes[i].className;
  EXPECT_EQ(Text(ZUserInfoPage::kSchoolsLabel), schoolNames);
  EXPECT_EQ(driver_->Find(ZUserInfoPage::kSchoolsLabel)->GetToolTip(), schoolNames);
  EXPECT_EQ(Text(ZUserInfoPage::kClassesLabel), classNames);
  EXPECT_EQ(driver_->Find(ZUserInfoPage::kClassesLabel)->GetToolTip(), classNames);
  // The demo teacher's eleven-digit mobile shows its first three and last two digits with six
  // stars between.
  EXPECT_EQ(Text(ZUserInfoPage::kMobileLabel), "139******78");
  EXPECT_EQ(page_->GetAvatar()->GetUrl(), GetUserObj().GetUserInfo().avatar);

  // Under the pointer the head image dims: the click changes it.
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return !page_->GetAvatar()->GetLocalPathOfControl().empty(); }, 30000));
  const POINT centre = driver_->CenterOf(ZUserInfoPage::kSetAvatarButton);
  // A point 95 pixels below the centre of the set-avatar button, compared before and while the
  // pointer is over it.
  const POINT edge{centre.x, centre.y + 95};
  const DWORD before = driver_->PixelAt(edge);
  driver_->Hover(ZUserInfoPage::kSetAvatarButton);
  const DWORD hovered = driver_->PixelAt(edge);
  EXPECT_NE(before, hovered);
  // Only the lowest byte of the two pixel values is compared, and it must fall when hovered.
  EXPECT_LT(hovered & 0xFF, before & 0xFF) << "darker, not lighter";

  // With a service: its name and "修改"; "选择服务" hidden.
  EXPECT_EQ(Text(ZUserInfoPage::kServiceNameLabel), service.name);
  EXPECT_TRUE(Shown(ZUserInfoPage::kServiceNameLabel));
  EXPECT_TRUE(Shown(ZUserInfoPage::kChangeServiceButton));
  EXPECT_FALSE(Shown(ZUserInfoPage::kChooseServiceButton));
}

TEST_F(UserInfoPageTest, ATeacherWithoutSchoolClassPhoneOrServiceSeesEmptyLabelsAndTheServiceChoice) {
  SignInAs(demo::kUnboundTeacherAccount, demo::kUnboundTeacherPassword, "");
  // A service id of 0 means this teacher has no current service, so the row offers only the choice
  // button.
  ASSERT_EQ(GetUserObj().GetCurrentService().id, 0);
  OpenPage();
  EXPECT_EQ(Text(ZUserInfoPage::kNameEdit), demo::kUnboundTeacherName);
  EXPECT_EQ(Text(ZUserInfoPage::kClassesLabel), "");
  EXPECT_EQ(Text(ZUserInfoPage::kMobileLabel), "");
  std::vector<SchoolRecord> schools;
  GetUserObj().GetSchoolList(schools);
  std::vector<std::string> names;
  for (const SchoolRecord& school : schools) names.push_back(school.schoolName);
  // The expected text is JoinNames over whatever schools the user object holds, so this holds even
  // when there are none.
  EXPECT_EQ(Text(ZUserInfoPage::kSchoolsLabel), ZUserInfoPage::JoinNames(names));
  EXPECT_FALSE(Shown(ZUserInfoPage::kServiceNameLabel));
  EXPECT_FALSE(Shown(ZUserInfoPage::kChangeServiceButton));
  EXPECT_TRUE(Shown(ZUserInfoPage::kChooseServiceButton));
}

TEST_F(UserInfoPageTest, NoSchoolAndNoClassAtTheServiceLeaveBothLabelsEmpty) {
  SignInAs(demo::kUnboundTeacherAccount, demo::kUnboundTeacherPassword, "");
  // The page asks for what the user object lacks: here the service has none.
  GetUserObj().DeleteSchoolObjects();
  GetUserObj().DeleteClassObjects();
  // Forgetting earlier requests makes the counts below see only what OpenPage asks.
  ASSERT_TRUE(service_.ForgetRequests());
  const char kNothing[] = R"({"ret":0,"errcode":0,"msg":"success","data":[]})";
  ASSERT_TRUE(service_.QueueCannedAnswer("/v4/relation/school/get_my_school", 200, kNothing, "application/json"));
  ASSERT_TRUE(service_.QueueCannedAnswer("/v4/relation/class/get_my_classes", 200, kNothing, "application/json"));
  OpenPage();
  // Each list is asked for exactly once, and the empty data arrays leave both labels and the
  // schools tooltip empty.
  EXPECT_EQ(service_.RequestsTo("/v4/relation/school/get_my_school").size(), 1u);
  EXPECT_EQ(service_.RequestsTo("/v4/relation/class/get_my_classes").size(), 1u);
  EXPECT_EQ(Text(ZUserInfoPage::kSchoolsLabel), "");
  EXPECT_EQ(Text(ZUserInfoPage::kClassesLabel), "");
  EXPECT_EQ(driver_->Find(ZUserInfoPage::kSchoolsLabel)->GetToolTip(), "");
}

TEST_F(UserInfoPageTest, OfflineAndFromARemovableDriveTheRememberedNameAndLocalHeadImageShow) {
  SignInAs(demo::kTeacherAccount, demo::kTeacherPassword, demo::kTeacherMobile);
  const std::string folder = testenv::MakeTempDir("heads");
  const std::string present = folder + "/head.png";
  std::filesystem::copy_file(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/login/head_hot.png"), present);
  const std::string missing = folder + "/gone.png";
  // The picture expected whenever the remembered head image is missing or not named.
  const std::string defaultImage = testenv::BuildPath(BRELO_SKIN_DIR "/Images1/") + "brandRelatedImage/log.png";
  struct Case {
    const char* what;
    bool removableDrive;  // else the offline flag
    std::string headImage;
    std::string shown;
  };
  const Case cases[] = {
      {"offline, file there", false, present, present},
      {"offline, file missing", false, missing, defaultImage},
      {"removable drive, file there", true, present, present},
      {"removable drive, no file named", true, "", defaultImage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.removableDrive) {
      // Pointing the removable-drives variable at the executable's folder puts the user object in
      // removable-drive mode; the offline flag is cleared so only that mode applies.
      setenv("BRELO_REMOVABLE_DRIVES", testenv::ExecutableDir().c_str(), 1);
      GetUserObj().SetOfflineFlag(0);
      ASSERT_EQ(GetUserObj().IsUDiskMode(), 1);
    } else {
      unsetenv("BRELO_REMOVABLE_DRIVES");
      GetUserObj().SetOfflineFlag(1);
    }
    // The remembered name and head image path are what the page must show, since it downloads
    // nothing in these modes.
    GetUserObj().SetLoginAccount("离线的名字", c.headImage);
    OpenPage();
    EXPECT_EQ(Text(ZUserInfoPage::kNameEdit), "离线的名字");
    EXPECT_EQ(page_->GetAvatar()->GetBkImage(), c.shown);
    EXPECT_EQ(page_->GetAvatar()->GetUrl(), "") << "nothing is downloaded offline";
    // The window is closed and its messages pumped before the next case opens a new page.
    driver_.reset();
    window_.reset();
    win::PumpMessages();
  }
}

// ---- the head image upload ------------------------------------------------------

class UserInfoPageUploadTest : public UserInfoPageTest {
 protected:
  // The order matters: the openers go in first, then the sign-in, then a remembered login entry
  // with head image "/old/head.png" whose later value shows whether an upload rewrote it.
  void SetUp() override {
    UserInfoPageTest::SetUp();
    SignInAs(demo::kTeacherAccount, demo::kTeacherPassword, demo::kTeacherMobile);
    account_ = std::to_string(demo::kTeacherUserId);
    sLoginUser remembered;
    remembered.id = account_;
    remembered.name = demo::kTeacherName;
    remembered.headimg = "/old/head.png";
    ASSERT_TRUE(SaveLoginUser(ZLoginDlg::LoginConfigPath(), remembered));
    // The picked file has an upper-case ".PNG" extension while the dialog filter lists lower-case
    // patterns.
    picture_ = testenv::MakeTempDir("pick") + "/Head.PNG";
    std::filesystem::copy_file(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/brandRelatedImage/log.png"), picture_);
    OpenPage();
    // The head image URL and saved local copy are taken after the page opens, and the request log
    // is cleared so only upload requests count.
    before_ = page_->GetHeadImageUrl();
    savedBefore_ = SavedLocalHeadImage();
    ASSERT_TRUE(service_.ForgetRequests());
  }

  std::string RememberedHeadImage() const {
    std::vector<sLoginUser> users;
    LoadLoginUsers(ZLoginDlg::LoginConfigPath(), users);
    for (const sLoginUser& user : users)
      if (user.id == account_) return user.headimg;
    return "<none>";
  }

  std::string SavedLocalHeadImage() const {
    CMarkup xml;
    std::string value;
    if (!xml.Load(GetUserSettingsPath(account_)) || !GetElemData(xml, "本地头像", value)) return "<none>";
    return value;
  }

  bool WaitForNotice(WPARAM ok) {
    // Waits up to 30000 ms for at least one avatar notice carrying ok.
    return win::PumpMessagesUntil([&] { return AvatarNotices(ok) >= 1; }, 30000);
  }

  std::string account_;
  std::string picture_;
  std::string before_;
  std::string savedBefore_;  // what the sign-in wrote
};

TEST_F(UserInfoPageUploadTest, AGoodAnswerShowsTheNewPictureAndRemembersItsLocalCopy) {
  // The script answers the next open dialog with picture_ and records what the page asked for.
  desktop::FileDialogScript dialogs({desktop::FileDialogAnswer::Choose(picture_)});
  ASSERT_TRUE(driver_->Click(ZUserInfoPage::kSetAvatarButton));
  ASSERT_TRUE(WaitForNotice(1));

  const std::vector<desktop::FileDialogRequest> asked = dialogs.Requests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, desktop::FileDialogKind::kOpen);
  EXPECT_EQ(asked[0].title, "更换头像");
  EXPECT_EQ(asked[0].owner, window_->GetHWND());
  // One filter whose label lists the same four extensions as its pattern.
  EXPECT_EQ(asked[0].filters,
            (std::vector<desktop::FileFilter>{{"图像文件(*.bmp;*.jpg;*.jpeg;*.png)", "*.bmp;*.jpg;*.jpeg;*.png"}}));

  const std::vector<standin::testing::RecordedRequest> uploads = service_.RequestsTo(UploadPath());
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].method, "POST");
  // Exactly one upload, sent as a multipart POST.
  EXPECT_NE(uploads[0].contentType.find("multipart/form-data"), std::string::npos);

  const std::string image = page_->GetHeadImageUrl();
  EXPECT_NE(image, before_);
  EXPECT_NE(image.find("/avatar_upload/image/"), std::string::npos) << image;
  EXPECT_EQ(page_->GetAvatar()->GetUrl(), image);
  // The login config and the settings file must both hold the local copy path that ZNetImgUI
  // derives from the new URL.
  const std::string local = ZNetImgUI::GetLocalPath(image);
  EXPECT_EQ(RememberedHeadImage(), local);
  EXPECT_EQ(SavedLocalHeadImage(), local);
  // A task id of 0 shows the upload task has finished.
  EXPECT_EQ(page_->GetUploadTaskId(), 0);

  // The control shows the picture once it has come down: the same bytes.
  // (Its local path is named as the download starts, so wait for the picture.)
  EXPECT_EQ(page_->GetAvatar()->GetLocalPathOfControl(), local);
  // The background image switches to the local path only once the download completes.
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return page_->GetAvatar()->GetBkImage() == local; }, 30000));
  EXPECT_EQ(testenv::ReadFile(local), testenv::ReadFile(picture_));
  // The service knows the new picture as the teacher's.
  sUserInfo info;
  // The service's copy of the teacher must now name the new picture.
  ASSERT_EQ(ZWebApiObj::GetInstance()->GetUserInfo(info), 1);
  EXPECT_EQ(info.avatar, image);
}

TEST_F(UserInfoPageUploadTest, RefusedBrokenOrFailedAnswersChangeNothing) {
  struct Case {
    const char* what;
    int status;
    const char* body;
  };
  // Seven ways an answer can fail: an error code, a msg other than "success", missing data,
  // missing image, non-JSON, an empty body and HTTP 500.
  const Case cases[] = {
      {"refused", 200, R"({"ret":1,"errcode":10006,"msg":"图片格式错误"})"},
      {"msg not success", 200, R"({"ret":0,"errcode":0,"msg":"ok","data":{"image":"http://x/y.png"}})"},
      {"no data", 200, R"({"ret":0,"errcode":0,"msg":"success"})"},
      {"no image", 200, R"({"ret":0,"errcode":0,"msg":"success","data":{}})"},
      {"not JSON", 200, "<html>busy</html>"},
      {"empty", 200, ""},
      {"server error", 500, "busy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Notices from the previous case are cleared, or its 0 would end this case's wait at once.
    avatarResults_.clear();
    ASSERT_TRUE(service_.QueueCannedAnswer(UploadPath(), c.status, c.body, "application/json"));
    desktop::FileDialogScript dialogs({desktop::FileDialogAnswer::Choose(picture_)});
    ASSERT_TRUE(driver_->Click(ZUserInfoPage::kSetAvatarButton));
    ASSERT_TRUE(WaitForNotice(0));
    EXPECT_EQ(AvatarNotices(1), 0);
    EXPECT_EQ(page_->GetHeadImageUrl(), before_);
    EXPECT_EQ(page_->GetAvatar()->GetUrl(), before_);
    EXPECT_EQ(RememberedHeadImage(), "/old/head.png");
    EXPECT_EQ(SavedLocalHeadImage(), savedBefore_);
    EXPECT_EQ(page_->GetUploadTaskId(), 0);
  }
  // Each case sent exactly one upload, seven in all.
  EXPECT_EQ(service_.RequestsTo(UploadPath()).size(), std::size(cases));
}

TEST_F(UserInfoPageUploadTest, TheServiceRefusesWhatIsNotAPicture) {
  const std::string text = testenv::MakeTempDir("pick") + "/notes.png";
  testenv::WriteFile(text, "these are no pixels");
  desktop::FileDialogScript dialogs({desktop::FileDialogAnswer::Choose(text)});
  ASSERT_TRUE(driver_->Click(ZUserInfoPage::kSetAvatarButton));
  ASSERT_TRUE(WaitForNotice(0));
  EXPECT_EQ(page_->GetHeadImageUrl(), before_);
  EXPECT_EQ(RememberedHeadImage(), "/old/head.png");
  EXPECT_EQ(SavedLocalHeadImage(), savedBefore_);
}

TEST_F(UserInfoPageUploadTest, ACancelledDialogSendsNothing) {
  desktop::FileDialogScript dialogs({desktop::FileDialogAnswer::Cancel()});
  ASSERT_TRUE(driver_->Click(ZUserInfoPage::kSetAvatarButton));
  // A cancel produces no notice to wait for, so one pump is enough before checking.
  win::PumpMessages();
  EXPECT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(page_->GetUploadTaskId(), 0);
  EXPECT_TRUE(service_.RequestsTo(UploadPath()).empty());
  EXPECT_EQ(page_->GetHeadImageUrl(), before_);
}

// ---- the windows the page opens ---------------------------------------------------

TEST_F(UserInfoPageTest, APasswordChangeRestartsAndACancelledOneDoesNot) {
  SignInAs(demo::kTeacherAccount, demo::kTeacherPassword, demo::kTeacherMobile);
  OpenPage();
  // The first click takes answer 2 and the second answer 1; only answer 1 leads to a restart
  // request.
  log_.answers = {2, 1};
  ASSERT_TRUE(driver_->Click(ZUserInfoPage::kChangePasswordButton));
  EXPECT_EQ(log_.opened, std::vector<std::string>{"password"});
  ASSERT_TRUE(driver_->Click(ZUserInfoPage::kChangePasswordButton));
  EXPECT_EQ(log_.opened, (std::vector<std::string>{"password", "password", "restart"}));
  // The restart is asked for with the page's own window as owner.
  EXPECT_EQ(log_.restartWindows, std::vector<HWND>{window_->GetHWND()});
}

TEST_F(UserInfoPageTest, AChangedPhoneShowsMaskedAndACancelledChangeLeavesTheLabel) {
  SignInAs(demo::kTeacherAccount, demo::kTeacherPassword, demo::kTeacherMobile);
  OpenPage();
  log_.onMobile = [] { GetUserObj().SetBoundMobile("13800001111"); };
  log_.answers = {2};
  // A cancelled change must not reread the bound mobile, so the label keeps the sign-in number.
  GetUserObj().SetBoundMobile("15000000000");  // what a cancelled window may leave
  ASSERT_TRUE(driver_->Click(ZUserInfoPage::kChangeMobileButton));
  EXPECT_EQ(Text(ZUserInfoPage::kMobileLabel), "139******78");
  log_.answers = {1};
  ASSERT_TRUE(driver_->Click(ZUserInfoPage::kChangeMobileButton));
  // Answer 1 runs onMobile, and the page then shows 13800001111 as 138******11.
  EXPECT_EQ(Text(ZUserInfoPage::kMobileLabel), "138******11");
  EXPECT_EQ(log_.opened, (std::vector<std::string>{"mobile", "mobile"}));
}

TEST_F(UserInfoPageTest, ChoosingAServiceShowsItInTheRowAndACancelledChoiceChangesNothing) {
  SignInAs(demo::kUnboundTeacherAccount, demo::kUnboundTeacherPassword, "");
  OpenPage();
  const std::vector<VpaneServiceRecord> services = GetUserObj().GetServices();
  ASSERT_FALSE(services.empty());
  // The last offered service is the one the scripted window subscribes to on answer 1.
  const VpaneServiceRecord chosen = services.back();
  log_.onService = [&] { ASSERT_EQ(GetUserObj().SetSubscribeService(chosen.id), 1); };

  log_.answers = {2};
  ASSERT_TRUE(driver_->Click(ZUserInfoPage::kChooseServiceButton));
  EXPECT_TRUE(Shown(ZUserInfoPage::kChooseServiceButton));
  EXPECT_FALSE(Shown(ZUserInfoPage::kServiceNameLabel));

  log_.answers = {1};
  ASSERT_TRUE(driver_->Click(ZUserInfoPage::kChooseServiceButton));
  // Another render lays out the row after its controls were shown and hidden.
  driver_->Render();
  EXPECT_EQ(Text(ZUserInfoPage::kServiceNameLabel), chosen.name);
  EXPECT_TRUE(Shown(ZUserInfoPage::kServiceNameLabel));
  EXPECT_TRUE(Shown(ZUserInfoPage::kChangeServiceButton));
  EXPECT_FALSE(Shown(ZUserInfoPage::kChooseServiceButton));

  // "修改" opens the same window.
  ASSERT_TRUE(driver_->Click(ZUserInfoPage::kChangeServiceButton));
  EXPECT_EQ(log_.opened, (std::vector<std::string>{"service", "service", "service"}));
  EXPECT_EQ(Text(ZUserInfoPage::kServiceNameLabel), chosen.name);
}

}  // namespace
