// The class list against the stand-in service: the teacher's classes as the
// service keeps them, answers of every wrong shape, the class-type filter,
// the cache it leaves behind and the offline answers read from that cache,
// and texts with blanks and "&" reaching the service intact.
#include <gtest/gtest.h>

#include "service/service_call.h"
#include "service/service_url.h"
#include "service/tests/service_test_support.h"
#include "service/web_api_hosts.h"

namespace {

using service_test::StandinTest;
namespace demo = standin::demo;

constexpr char kClassListPath[] = "/v4/relation/class/get_my_classes";
// A class the caller's list held before the call.
ClassRecord Sentinel() {
  ClassRecord record;
  record.classId = 1;
  record.className = "已有的班级";
  return record;
}
const ClassRecord kSentinel = Sentinel();

std::string SuccessWithData(const std::string& data) {
  return R"({"ret":0,"errcode":0,"msg":"success","data":)" + data + "}";
}

class ClassListTest : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(client_->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token_), "success");
  }

  TokenRecord token_;
};

TEST_F(ClassListTest, ListsTheClassesTheTeacherTeaches) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  std::vector<ClassRecord> classes;
  ASSERT_EQ(client_->GetMyClasses(classes), 1);
  ASSERT_EQ(classes.size(), demo::kClasses.size());
  for (std::size_t i = 0; i < classes.size(); ++i) {
    SCOPED_TRACE(demo::kClasses[i].name);
    EXPECT_EQ(classes[i].classId, demo::kClasses[i].classId);
    EXPECT_EQ(classes[i].classType, demo::kClasses[i].classType);
    EXPECT_EQ(classes[i].className, demo::kClasses[i].name);
    EXPECT_EQ(classes[i].gradeId, demo::kClasses[i].gradeId);
    EXPECT_EQ(classes[i].userRole, 2);
    EXPECT_FALSE(classes[i].classAvatar.empty());
  }

  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kClassListPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].host, "work.brelo.example");
  EXPECT_EQ(sent[0].params["version"], "3");
  EXPECT_EQ(sent[0].params["brandId"], "556353970");
  EXPECT_EQ(sent[0].params["client_id"], "100115");
  EXPECT_EQ(sent[0].params["access_token"], token_.access_token);
  EXPECT_EQ(sent[0].params["openid"], token_.openid);

  std::string userLog = testenv::ReadFile(logs.userPath);
  EXPECT_NE(userLog.find("查询班级列表:http://work.brelo.example/v4/relation/class/get_my_classes?" +
                         client_->GetAuthQuery() + "&version=3&brandId=556353970"),
            std::string::npos);
  EXPECT_NE(userLog.find("查询班级列表JSON:{\"data\":[{\"classAvatar\""), std::string::npos);
}

TEST_F(ClassListTest, MalformedAnswersFailWithoutTouchingListOrCache) {
  std::vector<ClassRecord> first;
  ASSERT_EQ(client_->GetMyClasses(first), 1);
  const std::string cached = LoadMyClassListJson(demo::kTeacherUserId);
  ASSERT_FALSE(cached.empty());

  struct Case {
    const char* name;
    std::string body;
  };
  const std::vector<Case> cases{
      {"empty body", ""},
      {"not JSON", "<html>Bad Gateway</html>"},
      {"top level an array", "[" + cached + "]"},
      {"top level a number", "7"},
      {"data an object", SuccessWithData(R"({"classId":1})")},
      {"data a text", SuccessWithData(R"("[]")")},
      {"data null", SuccessWithData("null")},
      {"data missing", R"({"ret":0,"errcode":0,"msg":"success"})"},
      {"ret missing", R"({"errcode":0,"msg":"success","data":[]})"},
      {"msg missing", R"({"ret":0,"errcode":0,"data":[]})"},
      {"ret a text", R"({"ret":"ok","errcode":0,"msg":"success","data":[]})"},
      {"refused", R"({"ret":1,"errcode":20001,"msg":"品牌不存在","data":[]})"},
      {"element a number", SuccessWithData("[1]")},
      {"classId an object", SuccessWithData(R"([{"classId":{},"classType":1}])")},
      {"className an array", SuccessWithData(R"([{"classId":5,"classType":1,"className":["a"]}])")},
      {"classType out of range", SuccessWithData(R"([{"classId":5,"classType":9999999999}])")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(service_.QueueCannedAnswer(kClassListPath, 200, c.body));
    std::vector<ClassRecord> classes{kSentinel};
    EXPECT_EQ(client_->GetMyClasses(classes), 0);
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0], kSentinel);
    EXPECT_EQ(LoadMyClassListJson(demo::kTeacherUserId), cached);
  }
}

TEST_F(ClassListTest, OnlyTeachingClassesAreListedAndEveryAcceptedAnswerIsCached) {
  const std::string mixed = SuccessWithData(
      R"([{"classId":1,"classType":1},{"classId":2,"classType":2},{"classId":6,"classType":6},{"classId":3,"classType":3}])");
  ASSERT_TRUE(service_.QueueCannedAnswer(kClassListPath, 200, mixed));
  std::vector<ClassRecord> classes;
  ASSERT_EQ(client_->GetMyClasses(classes), 1);
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(classes[0].classId, 1);
  EXPECT_EQ(classes[1].classId, 6);
  EXPECT_EQ(LoadMyClassListJson(demo::kTeacherUserId), mixed);

  const std::string noneListed = SuccessWithData(R"([{"classId":2,"classType":2}])");
  ASSERT_TRUE(service_.QueueCannedAnswer(kClassListPath, 200, noneListed));
  std::vector<ClassRecord> none;
  EXPECT_EQ(client_->GetMyClasses(none), 1);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(LoadMyClassListJson(demo::kTeacherUserId), noneListed);
}

TEST_F(ClassListTest, OfflineTheCachedAnswerIsReadAndNothingIsSent) {
  std::vector<ClassRecord> online;
  ASSERT_EQ(client_->GetMyClasses(online), 1);
  ASSERT_TRUE(service_.ForgetRequests());

  GetUserObj().SetOfflineFlag(1);
  // Offline the cache is not rewritten: a changed row must come back as is.
  const std::string stored = SuccessWithData(R"([{"classId":52011,"classType":1,"className":"离线'班级"}])");
  ASSERT_TRUE(SaveMyClassListJson(demo::kTeacherUserId, stored));
  std::vector<ClassRecord> offline;
  EXPECT_EQ(client_->GetMyClasses(offline), 1);
  ASSERT_EQ(offline.size(), 1u);
  EXPECT_EQ(offline[0].className, "离线'班级");
  EXPECT_EQ(LoadMyClassListJson(demo::kTeacherUserId), stored);
  EXPECT_TRUE(service_.RequestsTo(kClassListPath).empty());

  // A teacher who was never online here has nothing to show.
  service_test::BecomeSignedInUser(demo::kSecondTeacherUserId);
  GetUserObj().SetOfflineFlag(1);
  std::vector<ClassRecord> never;
  EXPECT_EQ(client_->GetMyClasses(never), 0);
  EXPECT_TRUE(never.empty());
  EXPECT_TRUE(service_.RequestsTo(kClassListPath).empty());
  GetUserObj().SetOfflineFlag(0);
}

TEST_F(ClassListTest, TheCacheFileIsTheTeachersRelationDatabase) {
  std::vector<ClassRecord> classes;
  ASSERT_EQ(client_->GetMyClasses(classes), 1);
  const std::string path = GetUserRelationDbPath(demo::kTeacherUserId);
  EXPECT_EQ(path, CProjectModuleController::GetInstance()->GetDataPath() + "/1000086/userrelation.db");
  EXPECT_NE(testenv::ReadFile(path).find("三年级(1)班"), std::string::npos);
}

TEST_F(ClassListTest, TextsWithBlanksAndAmpersandsArriveIntact) {
  const std::string className = "一班 A&B";
  std::string url = webapi::ServiceUrl(webapi::WorkHost(), "/v4/relation/class/create?", client_->GetAuthQuery())
                        .Add("className", className)
                        .Add("period", 1)
                        .str();
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  // No class-creation endpoint answers here yet: the 404 is an empty answer.
  EXPECT_EQ(webapi::LoggedPost(url, {webapi::ServiceLog::kUser, "创建班级"}, "", nullptr), "");
  std::string userLog = testenv::ReadFile(logs.userPath);
  EXPECT_NE(userLog.find("创建班级:" + url + "\r\n"), std::string::npos);
  EXPECT_NE(userLog.find("创建班级JSON:\r\n"), std::string::npos);
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo("/v4/relation/class/create");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].params["className"], className);
  EXPECT_EQ(sent[0].params["period"], "1");
}

}  // namespace
