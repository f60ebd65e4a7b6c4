// The service selection window on the offscreen host, with a teacher signed
// in against the stand-in service on 127.0.0.1: its options for no, two and
// five services (one row of large options, or rows of three in a scrolling
// box), "确定" with the choice unchanged (no request, no toast), a change the
// service takes (the user object's and the service's current service) and
// a change it refuses ("修改失败", closed with 1, nothing changed). Toasts
// are recorded by a subclass; everything else is the window's own.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/select_brand_wnd.h"
#include "platform/toolkit/image_cache.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "service/tests/canned_answer_table.h"
#include "testing/tree_paths.h"
#include "userdata/tests/user_obj_login_support.h"

namespace {

namespace demo = standin::demo;
using toolkit::testing::WindowDriver;
using Rows = std::vector<std::vector<std::string>>;
using service_test::StandinRows;
using service_test::SuccessWithData;

// Path of the request that lists the signed-in teacher's services; a canned successful answer with
// "[]" queued here before sign-in leaves the window with no options.
constexpr char kChoicesPath[] = "/v4/relation/user/get_vpane_Service";
// Path of the request that 确定 sends for a changed choice; the tests count requests to it, hold it,
// or replace its answer.
constexpr char kChoosePath[] = "/v4/relation/user/set_subscribe_service";
// Popup style without WS_VISIBLE, so Open shows the window itself with ShowWindow once it is
// created.
constexpr DWORD kTestStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// Keeps its toasts in the test's list: the window deletes itself on closing.
class RecordedSelectBrandWnd : public SelectBrandWnd {
 public:
  // Keeps a reference to the fixture's list, so the recorded toasts can still be read after the
  // window has deleted itself.
  RecordedSelectBrandWnd(std::int32_t current, std::vector<std::string>& toasts)
      : SelectBrandWnd(current), toasts_(toasts) {}

 protected:
  // Records the text and shows nothing, so a test can compare the exact toasts and how many there
  // were.
  void ShowToast(const std::string& text) override { toasts_.push_back(text); }

 private:
  // Not owned; the fixture's toasts_ must outlive every window made by Open.
  std::vector<std::string>& toasts_;
};

// Sign-in details plus the user id that SignIn checks, so a case cannot quietly run as the wrong
// teacher.
struct Teacher {
  const char* account;
  const char* password;
  std::int32_t userId;
};
// In the cases below this teacher has two services, with option 0 (kSubscribedServiceId) in use.
constexpr Teacher kDemoTeacher{demo::kTeacherAccount, demo::kTeacherPassword, demo::kTeacherUserId};
// In the cases below this teacher has five services and none in use.
constexpr Teacher kFiveServicesTeacher{demo::kUnboundTeacherAccount, demo::kUnboundTeacherPassword,
                                       demo::kUnboundTeacherUserId};

class SelectBrandTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    signin_test::LoadLinkedBrand();
    // Option and shadow pictures are looked up under this path, so it must be set before any
    // window is created.
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  }

  void SetUp() override {
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    // Each test starts from a fresh client; the looped cases call this again per case for the same
    // reason.
    signin_test::FreshClient();
  }

  void TearDown() override {
    // The driver goes first: it was built on a window that a modal run may already have deleted.
    driver_.reset();
    win::PumpMessages();
    // Stops the worker thread that sign-in started, so it does not keep running into the next
    // test.
    GetUserObj().StopWorkThread();
  }

  // ASSERT failures here only return from this helper, so a failed sign-in is reported but the
  // calling test goes on.
  void SignIn(const Teacher& teacher) {
    std::optional<signin_test::Outcome> outcome = signin_test::SignIn(teacher.account, teacher.password);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_EQ(outcome->msg, ZUserObj::kMsgLoginSucceeded);
    ASSERT_EQ(GetUserObj().GetUserId(), teacher.userId);
  }

  // The window for the user object's current service, shown on the
  // offscreen host but not yet run modally.
  RecordedSelectBrandWnd* Open() {
    // The window gets the id of the service in use, so that service's option (if any) starts
    // selected.
    auto* window = new RecordedSelectBrandWnd(GetUserObj().GetCurrentService().id, toasts_);
    // Create answers the window handle; a null handle fails the test here, but Open still goes on.
    EXPECT_TRUE(window->Create(nullptr, "", kTestStyle, 0));
    window->ShowWindow(true, true);
    // Replaces any earlier driver, so Option and Driver always refer to the newest window.
    driver_ = std::make_unique<WindowDriver>(*window);
    // Lets the new window handle its pending messages before the test clicks or reads controls.
    driver_->Pump();
    return window;
  }
  // Runs the window through the program's entry with the clicks posted
  // before; the window is gone afterwards.
  UINT Run(SelectBrandWnd* window) {
    // Clicks posted before this call are handled inside the modal loop; the result is the code the
    // window closed with.
    const UINT result = ShowSelectBrandWnd(window, nullptr);
    // The window has deleted itself by now, so the driver built on it is dropped before anything
    // else runs.
    driver_.reset();
    win::PumpMessages();
    return result;
  }
  // For windows that were never run modally: destroying the handle closes the window, and pumping
  // lets that close finish.
  void Destroy(SelectBrandWnd* window) {
    driver_.reset();
    win::DestroyWindow(window->GetHWND());
    win::PumpMessages();
  }

  WindowDriver& Driver() { return *driver_; }
  // Null when no option has that index, which OptionsForNoTwoAndFiveServices relies on to check
  // that no option goes past the end of the list.
  COptionUI* Option(int index) { return Driver().Find<COptionUI>(SelectBrandWnd::OptionName(index)); }

  // The teacher's own services as the stand-in keeps them: id and name.
  Rows OwnServices(std::int32_t userId) {
    return StandinRows(service_, "SELECT s.service_id, s.name FROM teacher_services t JOIN services s"
                                 " ON s.service_id = t.service_id WHERE t.user_id = " +
                                     std::to_string(userId) + " ORDER BY s.service_id");
  }
  Rows Subscription(std::int32_t userId) {
    // One row per subscription; after a successful change it holds exactly the chosen id.
    return StandinRows(service_, "SELECT service_id FROM subscriptions WHERE user_id = " + std::to_string(userId));
  }

  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
  std::vector<std::string> toasts_;
  std::unique_ptr<WindowDriver> driver_;
};

// ---- the pictures ------------------------------------------------------------------------

TEST(SelectBrandPictures, AreRenderedAtTheSizesTheirSourceRectanglesCut) {
  // Each file's size, which the skin cuts into equal states or stretches around the window.
  struct Picture {
    std::string name;
    SIZE size;
  };
  // brandSelect.png holds three 70-wide states stacked vertically, 3 x 60 = 180 high. The shadow
  // adds 27 px on each side of the window.
  const Picture pictures[] = {
      {"Login/brandSelect.png", {70, 180}},          // three 70 x 60 states
      {"ClassMgr/combtnbkimage.png", {50, 75}},      // three 50 x 25 states
      {SelectBrandWnd::kShadowImage, {SelectBrandWnd::kWidth + 2 * 27, SelectBrandWnd::kHeight + 2 * 27}},
  };
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.name);
    const std::string path = testenv::BuildPath(BRELO_SKIN_DIR "/Images1/") + picture.name;
    int width = 0, height = 0;
    // gdk_pixbuf_get_file_info answers null for a missing or unreadable file; that ends the check
    // of this picture only.
    ASSERT_NE(gdk_pixbuf_get_file_info(path.c_str(), &width, &height), nullptr) << path;
    EXPECT_EQ(width, picture.size.cx);
    EXPECT_EQ(height, picture.size.cy);
    int width2 = 0, height2 = 0;
    // The double-resolution file must be exactly twice as wide and twice as high as the normal
    // one.
    ASSERT_NE(gdk_pixbuf_get_file_info(toolkit::TwiceScaleName(path).c_str(), &width2, &height2), nullptr);
    EXPECT_EQ(width2, 2 * width);
    EXPECT_EQ(height2, 2 * height);
  }
}

// ---- the options -------------------------------------------------------------------------

TEST_F(SelectBrandTest, OptionsForNoTwoAndFiveServices) {
  // Each case fixes both the layout and the look of its options: their size, font and which one
  // starts selected.
  struct Case {
    const char* label;
    Teacher teacher;
    bool noServices;  // the service lists none for the teacher
    // Option indices row by row; one row of large options stands in the box
    // itself, several rows in the scrolling box.
    std::vector<std::vector<int>> rows;
    SIZE optionSize;
    int font;
    int selected;  // index of the option of the service in use, -1 none
  };
  // Two services get one row of 140 x 90 options in font 2. Five get rows of three and two, with
  // 115 x 70 options in font 1.
  const Case cases[] = {
      {"none", kDemoTeacher, true, {}, {0, 0}, 0, -1},
      {"two", kDemoTeacher, false, {{0, 1}}, {140, 90}, 2, 0},
      {"five", kFiveServicesTeacher, false, {{0, 1, 2}, {3, 4}}, {115, 70}, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    signin_test::FreshClient();
    if (c.noServices) {
      // Queued before SignIn because the service list is requested while signing in.
      ASSERT_TRUE(service_.QueueCannedAnswer(kChoicesPath, 200, SuccessWithData("[]")));
    }
    SignIn(c.teacher);
    // With the canned empty list the database still holds the teacher's services, so it is not
    // read.
    const Rows own = c.noServices ? Rows{} : OwnServices(c.teacher.userId);
    SelectBrandWnd* window = Open();
    // Positions are only valid after this layout, and the checks below use them.
    Driver().Render();  // lays the window out
    ASSERT_EQ(window->GetServiceCount(), static_cast<int>(own.size()));
    EXPECT_EQ(Driver().Find(SelectBrandWnd::kOkButton)->GetText(), "确定");

    auto* box = Driver().Find<CContainerUI>(SelectBrandWnd::kOptionsBox);
    ASSERT_NE(box, nullptr);
    int shown = 0;
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      for (int index : c.rows[r]) {
        SCOPED_TRACE(index);
        COptionUI* option = Option(index);
        ASSERT_NE(option, nullptr);
        ++shown;
        // The option's text and its tooltip are both the service name; its tag is the service id.
        EXPECT_EQ(option->GetText(), own[index][1]);
        EXPECT_EQ(option->GetToolTip(), own[index][1]);
        EXPECT_EQ(std::to_string(option->GetTag()), own[index][0]);
        EXPECT_EQ(option->GetGroup(), SelectBrandWnd::kOptionGroup);
        EXPECT_EQ(option->GetFixedWidth(), c.optionSize.cx);
        EXPECT_EQ(option->GetFixedHeight(), c.optionSize.cy);
        EXPECT_EQ(option->GetFont(), c.font);
        EXPECT_EQ(option->IsSelected(), index == c.selected);
        const RECT pos = option->GetPos();
        EXPECT_EQ(pos.right - pos.left, c.optionSize.cx) << "laid out at its size";
        // A single row is placed directly in the box. With several rows, each option sits in a
        // named row, and that row is nested one level below the box.
        if (c.rows.size() == 1) {
          EXPECT_EQ(option->GetParent(), box);
        } else {
          CControlUI* row = option->GetParent();
          EXPECT_EQ(row->GetName(), SelectBrandWnd::RowName(static_cast<int>(r)));
          EXPECT_EQ(row->GetParent()->GetParent(), box);
          // Every row must fit inside the box, so none of the five options needs scrolling to be
          // seen.
          EXPECT_LE(pos.bottom, box->GetPos().bottom) << "every row shows without scrolling";
        }
      }
    }
    EXPECT_EQ(shown, static_cast<int>(own.size()));
    EXPECT_EQ(Driver().Manager().FindControl(SelectBrandWnd::OptionName(shown)), nullptr) << "no option beyond the list";
    // For the two-service row, the midpoint between the first option's left edge and the second
    // option's right edge must be within 1 px of half the window width.
    if (c.rows.size() == 1 && c.rows[0].size() == 2) {
      // One row stands centred in the window.
      const int middle = (Option(0)->GetPos().left + Option(1)->GetPos().right) / 2;
      EXPECT_NEAR(middle, SelectBrandWnd::kWidth / 2, 1);
    }
    // The window was never run modally, so it is destroyed here rather than closing itself.
    Destroy(window);
    GetUserObj().StopWorkThread();
  }
}

TEST_F(SelectBrandTest, ClickingAnOptionSelectsItAloneAndNothingIsSent) {
  SignIn(kFiveServicesTeacher);
  SelectBrandWnd* window = Open();
  // Sign-in traffic is forgotten, so any request counted later could only have come from the
  // clicks.
  ASSERT_TRUE(service_.ForgetRequests());
  // The second click, on option 1, must take the selection away from option 4 that was clicked
  // first.
  for (int index : {4, 1}) {
    ASSERT_TRUE(Driver().Click(SelectBrandWnd::OptionName(index)));
    for (int i = 0; i < window->GetServiceCount(); ++i) EXPECT_EQ(Option(i)->IsSelected(), i == index) << i;
  }
  EXPECT_TRUE(service_.RequestsTo(kChoosePath).empty()) << "only 确定 sends the choice";
  Destroy(window);
}

// ---- 确定 ------------------------------------------------------------------------------------

TEST_F(SelectBrandTest, AnUnchangedChoiceClosesWith1WithoutARequestOrToast) {
  struct Case {
    const char* label;
    Teacher teacher;
    int click;  // option clicked first, -1 none
  };
  // A second click on option 0 re-selects the service in use, so the choice is still unchanged.
  const Case cases[] = {
      {"the service in use stays selected", kDemoTeacher, -1},
      {"the service in use clicked again", kDemoTeacher, 0},
      {"no service in use and none chosen", kFiveServicesTeacher, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    signin_test::FreshClient();
    SignIn(c.teacher);
    // Compared whole at the end: the id and the name must both stay as they were.
    const VpaneServiceRecord before = GetUserObj().GetCurrentService();
    SelectBrandWnd* window = Open();
    if (c.click >= 0) {
      ASSERT_TRUE(Driver().Click(SelectBrandWnd::OptionName(c.click)));
    }
    ASSERT_TRUE(service_.ForgetRequests());
    // Posted rather than clicked, so it is handled inside the modal loop that Run starts.
    Driver().PostClick(SelectBrandWnd::kOkButton);
    EXPECT_EQ(Run(window), 1u);
    EXPECT_TRUE(service_.RequestsTo(kChoosePath).empty());
    EXPECT_TRUE(toasts_.empty());
    EXPECT_EQ(GetUserObj().GetCurrentService(), before);
    GetUserObj().StopWorkThread();
  }
}

TEST_F(SelectBrandTest, AnotherServiceBecomesTheOneInUse) {
  struct Case {
    const char* label;
    Teacher teacher;
    int option;
  };
  const Case cases[] = {
      {"the second of two", kDemoTeacher, 1},
      {"the last of five, none in use before", kFiveServicesTeacher, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    signin_test::FreshClient();
    // The fixture is shared by all cases, so toasts left over from the case before are cleared.
    toasts_.clear();
    SignIn(c.teacher);
    const Rows own = OwnServices(c.teacher.userId);
    // The option index must lie inside the teacher's list, because own[c.option] is read next.
    ASSERT_GT(own.size(), static_cast<std::size_t>(c.option));
    const std::string chosen = own[c.option][0];
    // The chosen service must differ from the one in use; otherwise 确定 would send nothing.
    ASSERT_NE(std::to_string(GetUserObj().GetCurrentService().id), chosen);

    SelectBrandWnd* window = Open();
    ASSERT_TRUE(Driver().Click(SelectBrandWnd::OptionName(c.option)));
    ASSERT_TRUE(service_.ForgetRequests());
    Driver().PostClick(SelectBrandWnd::kOkButton);
    EXPECT_EQ(Run(window), 1u);

    const auto sent = service_.RequestsTo(kChoosePath);
    ASSERT_EQ(sent.size(), 1u);
    // The service id is sent as the serviceType parameter.
    EXPECT_EQ(sent[0].params.at("serviceType"), chosen);
    EXPECT_EQ(toasts_, std::vector<std::string>{SelectBrandWnd::kSucceeded});
    const VpaneServiceRecord current = GetUserObj().GetCurrentService();
    EXPECT_EQ(std::to_string(current.id), chosen);
    EXPECT_EQ(current.name, own[c.option][1]);
    // Exactly one subscription row, holding the chosen id.
    EXPECT_EQ(Subscription(c.teacher.userId), (Rows{{chosen}})) << "the service keeps the choice";
    GetUserObj().StopWorkThread();
  }
}

TEST_F(SelectBrandTest, ARefusedChangeShowsTheFailureClosesWith1AndChangesNothing) {
  struct Case {
    const char* label;
    int status;
    const char* body;
  };
  // A refusal, a server error and a body that is not JSON must all end the same way: one failure
  // toast and nothing changed.
  const Case cases[] = {
      {"refused", 200, R"({"ret":1,"errcode":40003,"msg":"您尚未开通该服务","data":0})"},
      {"server error", 500, "busy"},
      {"not JSON", 200, "<html></html>"},
  };
  // Signed in once: a failed change leaves the state unchanged, so every case starts from the same
  // service.
  SignIn(kDemoTeacher);
  const VpaneServiceRecord before = GetUserObj().GetCurrentService();
  ASSERT_EQ(before.id, demo::kSubscribedServiceId);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    toasts_.clear();
    // A new window for each case, because the one before deleted itself when it closed.
    SelectBrandWnd* window = Open();
    ASSERT_TRUE(Driver().Click(SelectBrandWnd::OptionName(1)));
    ASSERT_TRUE(service_.ForgetRequests());
    // Queued after the option click so the canned answer applies to the request that 确定 sends.
    ASSERT_TRUE(service_.QueueCannedAnswer(kChoosePath, c.status, c.body));
    Driver().PostClick(SelectBrandWnd::kOkButton);
    EXPECT_EQ(Run(window), 1u);
    EXPECT_EQ(service_.RequestsTo(kChoosePath).size(), 1u);
    // The window still closes with 1, but its only toast is the failure text.
    EXPECT_EQ(toasts_, std::vector<std::string>{SelectBrandWnd::kFailed});
    EXPECT_EQ(GetUserObj().GetCurrentService(), before);
    EXPECT_EQ(Subscription(demo::kTeacherUserId), (Rows{{std::to_string(demo::kSubscribedServiceId)}}));
  }
}

TEST_F(SelectBrandTest, TheServiceCallRunsOffTheUIThreadWhileTheWindowTakesNoInput) {
  SignIn(kDemoTeacher);
  SelectBrandWnd* window = Open();
  ASSERT_TRUE(Driver().Click(SelectBrandWnd::OptionName(1)));
  ASSERT_TRUE(service_.HoldNext(kChoosePath));
  bool sawHeld = false;
  // While the request is held the window still answers, and a click on
  // another option does not get through.
  win::PostTask(window->GetHWND(), [&] {
    Driver().PostClick(SelectBrandWnd::kOkButton);
    win::PostTask(window->GetHWND(), [&] {
      ASSERT_TRUE(userdata_test::PumpUntil([&] { return service_.RequestsTo(kChoosePath).size() == 1; },
                                           std::chrono::seconds(20)));
      Driver().Click(SelectBrandWnd::OptionName(0));
      // Set only when the click on option 0 changed nothing; if an ASSERT in this task fails
      // first, it stays false.
      sawHeld = Option(1)->IsSelected() && !Option(0)->IsSelected();
      // Releasing the held request lets the answer arrive, and the window then closes with 1.
      ASSERT_TRUE(service_.Release(kChoosePath));
    });
  });
  EXPECT_EQ(Run(window), 1u);
  EXPECT_TRUE(sawHeld) << "the window took a click while its call was running";
  EXPECT_EQ(toasts_, std::vector<std::string>{SelectBrandWnd::kSucceeded});
  EXPECT_EQ(GetUserObj().GetCurrentService().id, demo::kServiceIds[1]);
}

}  // namespace
