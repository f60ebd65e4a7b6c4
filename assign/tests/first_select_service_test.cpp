// The service page of the wizard against the stand-in: its options four to
// a row from the teacher's services, the check when none is chosen, the
// switch of the service in use (accepted or refused: the wizard goes on
// either way), the choice kept over resets; a picture kept as an artifact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assign/first_select_service.h"
#include "assign/homework_mgr.h"
#include "assign/tests/wizard_fixture.h"
#include "standins/service/demo_data.h"
#include "ui/message_box.h"
#include "userdata/user_obj.h"

namespace {

namespace demo = standin::demo;
using wizard_testing::WizardTest;
using wizard_testing::SignInUnboundTeacher;

// Confirming is checked through the requests recorded for kSetServicePath. An answer queued for
// kServicesPath before SignInUnboundTeacher replaces the service list the page builds its options
// from.
constexpr char kSetServicePath[] = "/v4/relation/user/set_subscribe_service";
constexpr char kServicesPath[] = "/v4/relation/user/get_vpane_Service";

// ServiceIdOf takes the whole user data as plain decimal that fits in 32 bits. A leading space, a
// trailing letter, a fraction, an empty text or 2147483648 (one past the largest int32) all give
// 0, the same as "0". So a result of 0 alone does not tell a bad text from a real zero.
TEST(FirstSelectServiceId, ReadsDecimalUserDataAndGivesZeroForAnythingElse) {
  struct Case {
    const char* userData;
    std::int32_t id;
  };
  const Case cases[] = {
      {"13", 13}, {"0", 0}, {"2147483647", 2147483647},
      {"", 0}, {"abc", 0}, {"13a", 0}, {" 13", 0}, {"2147483648", 0}, {"1.5", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstSelectService::ServiceIdOf(c.userData), c.id) << c.userData;
}

class FirstSelectServiceTest : public WizardTest {
 protected:
  // The wizard as a teacher without a service in use meets it.
  void OpenOnServicePage() {
    // OpenWizard followed by one VisitWizardTab brings a teacher without a current service to the
    // service page. The render comes last, so the checks that follow read laid-out positions.
    OpenWizard();
    VisitWizardTab();
    ASSERT_EQ(Wizard()->GetShownPage(), HomeworkMgr::kServicePage);
    driver_->Render();
  }
  std::vector<COptionUI*> Options() const {
    std::vector<COptionUI*> options;
    // Collects every control named kOptionName in tree order. dynamic_cast leaves a null for a
    // control that is not a COptionUI, and the tests assert against that.
    for (CControlUI* c : FindAll(FirstSelectService::kOptionName)) options.push_back(dynamic_cast<COptionUI*>(c));
    return options;
  }
  FirstSelectService* Page() const { return Wizard()->GetServicePage(); }
};

TEST_F(FirstSelectServiceTest, FiveServicesGiveARowOfFourAndARowOfOne) {
  SignInUnboundTeacher();
  const std::vector<VpaneServiceRecord> services = GetUserObj().GetServices();
  // The teacher's services match the demo brand ids one for one, so the page shows five options in
  // the list's order.
  ASSERT_EQ(services.size(), demo::kBrandServiceIds.size());
  OpenOnServicePage();
  SaveScreenshot("first_select_service_five");

  std::vector<COptionUI*> options = Options();
  ASSERT_EQ(options.size(), 5u);
  const std::string picture = CPaintManagerUI::GetResourcePath() + "Login/brandSelect.png";
  for (std::size_t i = 0; i < options.size(); ++i) {
    SCOPED_TRACE(i);
    COptionUI* option = options[i];
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->GetText(), services[i].name);
    EXPECT_EQ(option->GetToolTip(), services[i].name);
    EXPECT_EQ(option->GetUserData(), std::to_string(services[i].id));
    EXPECT_EQ(option->GetGroup(), FirstSelectService::kOptionGroup);
    // Each option's tag holds the page's address, and its user data holds the service id in
    // decimal, which ServiceIdOf reads back.
    EXPECT_EQ(option->GetTag(), reinterpret_cast<UINT_PTR>(Page()));
    EXPECT_NE(option->GetTextStyle() & DT_END_ELLIPSIS, 0u);
    EXPECT_EQ(option->GetWidth(), 140);
    EXPECT_EQ(option->GetHeight(), 90);
    // The three states come from one picture. Each is a 70×60 cut taken 60 pixels below the last:
    // normal 0–60, hot 60–120, selected 120–180, all stretched with the same corners.
    EXPECT_EQ(option->GetNormalImage(), "file='" + picture + "' source='0,0,70,60' corner='15,15,40,40'");
    EXPECT_EQ(option->GetHotImage(), "file='" + picture + "' source='0,60,70,120' corner='15,15,40,40'");
    EXPECT_EQ(option->GetSelectedImage(), "file='" + picture + "' source='0,120,70,180' corner='15,15,40,40'");
    EXPECT_FALSE(option->IsSelected());
  }
  // Rows: the first four side by side 47 pixels apart, the fifth under the
  // first, a row of 100 and 10 pixels lower.
  CControlUI* box = Find(FirstSelectService::kOptionBoxName);
  // Options 1 to 3 share option 0's row, each starting 47 pixels after the previous one's right
  // edge and at the same top.
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(options[i]->GetParent(), options[0]->GetParent()) << i;
    EXPECT_EQ(options[i]->GetPos().left, options[i - 1]->GetPos().right + 47) << i;
    EXPECT_EQ(options[i]->GetPos().top, options[0]->GetPos().top) << i;
  }
  EXPECT_NE(options[4]->GetParent(), options[0]->GetParent());
  // Worked with a box at left 0 and top 0: option 0 starts at 20 + 47 = 67 and its row at 30 + 10
  // = 40. The fifth option is again at 67, in a row that starts 10 pixels below the first row's
  // bottom.
  EXPECT_EQ(options[0]->GetPos().left, box->GetPos().left + 20 + 47);
  EXPECT_EQ(options[4]->GetPos().left, options[0]->GetPos().left);
  EXPECT_EQ(options[4]->GetParent()->GetPos().top, options[0]->GetParent()->GetPos().bottom + 10);
  EXPECT_EQ(options[0]->GetParent()->GetPos().top, box->GetPos().top + 30 + 10);
  EXPECT_EQ(box->GetWidth(), 850);
  // The box is centred in the page.
  const RECT page = Page()->GetPos();
  // A tolerance of one pixel lets an odd leftover width fall on either side.
  EXPECT_NEAR(box->GetPos().left - page.left, page.right - box->GetPos().right, 1);
}

TEST_F(FirstSelectServiceTest, ConfirmingWithoutAChoiceAsksForOneAndStays) {
  SignInUnboundTeacher();
  OpenOnServicePage();
  // Requests made while opening are dropped, so the empty check at the end covers only the click
  // on OK.
  ASSERT_TRUE(service_.ForgetRequests());
  ASSERT_TRUE(Click(FirstSelectService::kOkButtonName));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, "请选择一个品牌");
  EXPECT_EQ(messages_[0].flags, MB_FLAG_WARNING);
  EXPECT_EQ(messages_[0].parent, window_->GetHWND());
  EXPECT_EQ(Wizard()->GetShownPage(), HomeworkMgr::kServicePage);
  EXPECT_TRUE(service_.RequestsTo(kSetServicePath).empty());
}

TEST_F(FirstSelectServiceTest, ATeacherWithoutServicesSeesNoOptionsAndTheSameQuestion) {
  // An empty data list for the services path, queued before sign-in, leaves the teacher with no
  // services. OK still gives the same warning and the page stays.
  ASSERT_TRUE(service_.QueueCannedAnswer(kServicesPath, 200, R"({"ret":0,"errcode":0,"msg":"success","data":[]})"));
  SignInUnboundTeacher();
  ASSERT_TRUE(GetUserObj().GetServices().empty());
  OpenOnServicePage();
  EXPECT_TRUE(Options().empty());
  ASSERT_TRUE(Click(FirstSelectService::kOkButtonName));
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"请选择一个品牌"});
  EXPECT_EQ(Wizard()->GetShownPage(), HomeworkMgr::kServicePage);
}

TEST_F(FirstSelectServiceTest, ALongServiceNameEndsInAnEllipsisAndShowsWholeInTheTooltip) {
  const std::string longName = "贝乐英语小学同步课堂听说读写全能训练营";
  // The answer is built by joining text around longName. The name holds no quote or backslash, so
  // the JSON stays well formed.
  ASSERT_TRUE(service_.QueueCannedAnswer(
      kServicesPath, 200,
      R"({"ret":0,"errcode":0,"msg":"success","data":[{"id":21,"name":")" + longName +
          R"(","desc":"","logo":"","period":"小学"},{"id":22,"name":"短名","desc":"","logo":"","period":"初中"}]})"));
  SignInUnboundTeacher();
  OpenOnServicePage();
  SaveScreenshot("first_select_service_long_name");
  std::vector<COptionUI*> options = Options();
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0]->GetText(), longName);
  EXPECT_EQ(options[0]->GetToolTip(), longName);
  EXPECT_NE(options[0]->GetTextStyle() & DT_END_ELLIPSIS, 0u);
  EXPECT_EQ(options[0]->GetWidth(), 140) << "the name does not widen its option";
  EXPECT_EQ(options[1]->GetUserData(), "22");
}

TEST_F(FirstSelectServiceTest, AChosenServiceIsAskedForAndTheWizardGoesOnAcceptedOrRefused) {
  struct Case {
    const char* what;
    const char* cannedAnswer;  // null: the stand-in decides
    std::size_t option;
    bool becomesCurrent;
  };
  // The accepted choice last: the stand-in keeps it for the teacher.
  const Case cases[] = {
      {"refused", R"({"ret":1,"errcode":20001,"msg":"操作失败","data":0})", 3, false},
      {"broken answer", "<html>", 1, false},
      {"accepted", nullptr, 2, true},
  };
  // Each case signs in again and requires no current service at its start. That holds only while
  // no earlier case was accepted, which is why the accepted case comes last.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SignInUnboundTeacher();
    ASSERT_EQ(GetUserObj().GetCurrentService().id, 0);
    OpenOnServicePage();
    ASSERT_TRUE(service_.ForgetRequests());
    if (c.cannedAnswer) {
      ASSERT_TRUE(service_.QueueCannedAnswer(kSetServicePath, 200, c.cannedAnswer));
    }

    COptionUI* option = Options().at(c.option);
    const std::int32_t id = FirstSelectService::ServiceIdOf(option->GetUserData());
    const RECT& at = option->GetPos();
    // A real click at the option's centre, not Selected(true), so the page's own click handling
    // records the choice.
    ASSERT_TRUE(driver_->Click(POINT{(at.left + at.right) / 2, (at.top + at.bottom) / 2}));
    driver_->Pump();
    EXPECT_TRUE(option->IsSelected());
    EXPECT_EQ(Page()->GetChosenServiceId(), id);

    // Confirming shows no message whatever the answer. Refused, unreadable or accepted, the wizard
    // moves to the targets page, and only the current service differs.
    ASSERT_TRUE(Click(FirstSelectService::kOkButtonName));
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(Wizard()->GetShownPage(), HomeworkMgr::kTargetsPage);
    std::vector<standin::testing::RecordedRequest> asked = service_.RequestsTo(kSetServicePath);
    ASSERT_EQ(asked.size(), 1u);
    // The one request carries the chosen id as its serviceType parameter.
    EXPECT_EQ(asked[0].params["serviceType"], std::to_string(id));
    EXPECT_EQ(GetUserObj().GetCurrentService().id, c.becomesCurrent ? id : 0);
    // Dropping the driver and the window lets the next case's OpenWizard start with a new window.
    driver_.reset();
    window_.reset();
  }
}

TEST_F(FirstSelectServiceTest, TheChoiceOutlivesResets) {
  SignInUnboundTeacher();
  OpenOnServicePage();
  std::vector<COptionUI*> options = Options();
  ASSERT_EQ(options.size(), 5u);
  // Selected(true) is called directly here, and the page's chosen id follows it without any click.
  options[1]->Selected(true);
  const std::int32_t chosen = FirstSelectService::ServiceIdOf(options[1]->GetUserData());
  ASSERT_EQ(Page()->GetChosenServiceId(), chosen);
  // Another option replaces the choice; a reset keeps it.
  options[4]->Selected(true);
  EXPECT_EQ(Page()->GetChosenServiceId(), FirstSelectService::ServiceIdOf(options[4]->GetUserData()));
  // Two tab visits reset the wizard twice. The chosen id and option 4's selected state survive
  // both, and option 1 stays unselected because the options share one group.
  VisitWizardTab();
  VisitWizardTab();
  EXPECT_EQ(Page()->GetChosenServiceId(), FirstSelectService::ServiceIdOf(options[4]->GetUserData()));
  EXPECT_TRUE(options[4]->IsSelected());
  EXPECT_FALSE(options[1]->IsSelected());
  SaveScreenshot("first_select_service_chosen");
}

}  // namespace
