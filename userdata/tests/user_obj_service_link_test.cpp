// The user object as the service's link, against the stand-in: a refused
// token reaches the registered windows as message 2060, sent and answered
// on the window's own thread before the call returns, for every kind of
// call; and the unread-message job asks the service through the client and
// tells the windows the count.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "service/service_http.h"
#include "service/service_url.h"
#include "service/tests/canned_answer_table.h"
#include "service/web_api_hosts.h"
#include "userdata/tests/signed_in_user_support.h"
#include "userdata/tests/user_obj_test_support.h"

namespace {

using service_test::kClassCreatePath;
using userdata_test::StandinTest;
namespace demo = standin::demo;

const std::string kBrandText = "556353970";

class TokenRefusalTest : public userdata_test::SignedInTest {
 protected:
  std::string PostUrl() const { return service_test::ClassCreateUrl(*client_); }

  userdata_test::RegisteredWindowThread window_;
};

TEST_F(TokenRefusalTest, ExpiredTokenOnGetIsSentTo2060WindowsAndTheCallFails) {
  std::vector<ClassRecord> classes;
  ASSERT_EQ(client_->GetMyClasses(classes), 1) << "the token works before it expires";
  EXPECT_EQ(window_.tokenInvalidCount(), 0);

  ASSERT_TRUE(service_.ExpireTokens(demo::kTeacherAccount));
  classes.clear();
  EXPECT_EQ(client_->GetMyClasses(classes), 0);
  EXPECT_TRUE(classes.empty());
  // Sent, not posted: answered on the window's thread before the call returned.
  EXPECT_EQ(window_.tokenInvalidCount(), 1);
  EXPECT_EQ(window_.answeredOn(), window_.threadId());
  EXPECT_NE(window_.answeredOn(), std::this_thread::get_id());

  std::string url = webapi::ServiceUrl(webapi::WorkHost(), "/v4/relation/class/get_my_classes?",
                                       client_->GetAuthQuery())
                        .Add("version", 3)
                        .Add("brandId", webapi::BrandId())
                        .str();
  EXPECT_EQ(webapi::HttpGet(url), webapi::kTokenInvalidText);
  EXPECT_EQ(window_.tokenInvalidCount(), 2);
}

TEST_F(TokenRefusalTest, PostAnsweredWith401IsSentTo2060WindowsAndGivesTheRefusalText) {
  ASSERT_TRUE(service_.QueueCannedAnswer(kClassCreatePath, 401, "{}"));
  const std::string body = R"({"a":1})";
  EXPECT_EQ(webapi::HttpPost(PostUrl(), "Content-Type:application/json", &body), webapi::kTokenInvalidText);
  EXPECT_EQ(window_.tokenInvalidCount(), 1);
  EXPECT_EQ(window_.answeredOn(), window_.threadId());

  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kClassCreatePath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, body);
  EXPECT_EQ(sent[0].contentType, "application/json");
}

// The stand-in's own refusal of an expired token, not a canned one: every
// kind of call, GET or POST, cached or not, announces it once on the
// window's thread and fails its own way.
TEST_F(TokenRefusalTest, EveryKindOfCallMeetsAnExpiredTokenAlike) {
  ASSERT_TRUE(service_.ExpireTokens(demo::kTeacherAccount));
  const std::int32_t classId = demo::kClasses[0].classId;
  struct Case {
    const char* name;
    std::function<std::string(ZWebApiObj&)> call;
    std::string expected;
  };
  const std::vector<Case> cases{
      {"sign-in with the stored query",
       [](ZWebApiObj& c) { return c.GetInfoBase(demo::kTeacherAccount, "", c.GetAuthQuery()); }, "Token失效"},
      {"cached list",
       [](ZWebApiObj& c) {
         std::vector<ClassRecord> classes;
         return std::to_string(c.GetMyClasses(classes));
       },
       "0"},
      {"cached record",
       [&](ZWebApiObj& c) {
         ClassRecord details;
         return std::to_string(c.GetClassByClassId(classId, details));
       },
       "0"},
      {"text result", [&](ZWebApiObj& c) { return c.ApplyClass(classId, demo::kFirstStudentUserId); }, "JSON解析错误"},
      {"phone binding", [](ZWebApiObj& c) { return c.BindMobile("123456", demo::kTeacherMobile); }, "JSON解析失败"},
      {"bound phone", [](ZWebApiObj& c) { return std::to_string(c.GetBindInfo()); }, "0"},
      {"school search",
       [](ZWebApiObj& c) {
         std::vector<SchoolRecord> found;
         std::int32_t total = 0;
         return std::to_string(c.SearchSchool("31", 1, "", 10, found, total));
       },
       "-1"},
      {"service state",
       [](ZWebApiObj& c) {
         std::vector<UserServiceState> states;
         return std::to_string(c.GetServiceState(std::to_string(demo::kFirstStudentUserId), states));
       },
       "0"},
      {"class creation by POST",
       [](ZWebApiObj& c) {
         NewClassRecord created;
         return c.CreateClass({"四班", 1, 3, demo::kSchoolIds[0]}, created);
       },
       "JSON解析错误"},
  };
  int notices = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(*client_), c.expected);
    EXPECT_EQ(window_.tokenInvalidCount(), ++notices);
    EXPECT_EQ(window_.answeredOn(), window_.threadId());
  }
  EXPECT_TRUE(service_test::StandinRows(service_, "SELECT class_id FROM classes WHERE class_name = '四班'").empty())
      << "a refused creation makes no class";
}


class SiteMessageTest : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    if (HasFatalFailure()) return;
    TokenRecord token;
    ASSERT_EQ(client_->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token), "success");
  }
};

// The user object's unread-message job asks the service through the client
// and tells the registered windows the count.
TEST_F(SiteMessageTest, TheUserObjectsUnreadJobTellsTheWindowsTheServicesCount) {
  std::int32_t expected = 0;
  ASSERT_EQ(client_->GetNoReadMsgCount(expected, kBrandText), 1);
  ASSERT_GT(expected, 0) << "the demo teacher has unread notices";

  ZUserObj& user = GetUserObj();
  userdata_test::RecordingWindow window;
  user.AddRegisteredWindow(window.hwnd);
  user.StartTimer(kBrandText);
  ASSERT_TRUE(user.PostJob(CReqPack(ZUserObj::kJobQueryUnreadMsgCount, 0, 0)));
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return !window.Got(ZUserObj::kMsgUnreadMsgCount).empty(); }));
  user.KillUnreadMsgTimer();
  user.StopWorkThread();
  user.RemoveRegisteredWindow(window.hwnd);
  EXPECT_EQ(window.Got(ZUserObj::kMsgUnreadMsgCount)[0].wParam, static_cast<WPARAM>(expected));
}

}  // namespace
