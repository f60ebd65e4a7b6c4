// A unit test on answer cards collected as the checking page starts it: the
// demo teacher signs in against the stand-in, the class's hand-ins are
// listed, downloaded and read by the card library, merged into the
// collected-work details and stored. Three hand-ins carry a spoilt card, one
// of each kind the merge leaves out: no student number, the number of a
// student outside the class, a side B that does not read. Each is logged
// with its own text, reported to the service once with its reason, kept
// out of the details and the stored results, while every good card stays
// and its student is reported to the service once. Collected again offline,
// the spoilt cards are left out and logged again, and nothing is reported.
#include <gtest/gtest.h>

#include <json/json.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "records/do_work_record.h"
#include "correct/work_folders.h"
#include "correct/work_package.h"
#include "service/tests/service_test_support.h"
#include "standins/service/demo_data.h"
#include "testing/test_env.h"
#include "userdata/recv_detail.h"
#include "userdata/tests/user_obj_login_support.h"
#include "userdata/tests/user_obj_test_support.h"
#include "userdata/user_obj.h"
#include "store/work_records_db.h"

namespace {

namespace demo = standin::demo;

constexpr std::int32_t kClassId = demo::kClasses[0].classId;
constexpr std::int32_t kCodeId = static_cast<std::int32_t>(demo::kFirstUnitTestCodeId);
constexpr std::int32_t kTeacher = demo::kTeacherUserId;
constexpr std::int32_t kOutsider = demo::kUnclassedStudentUserIds[0];
constexpr char kStatusPath[] = "/v1/vestrawork/update_unit_test_work_status";
constexpr char kUserInfoPath[] = "/v1/vestrawork/update_work_user_info";

Json::Value ParseJson(const std::string& text) {
  Json::Value value;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) return Json::Value();
  return value;
}

// How many whole lines of the log read exactly text.
std::size_t CountLines(const std::string& log, const std::string& text) {
  const std::string line = ":" + text + "\r\n";
  std::size_t count = 0;
  for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + line.size())) ++count;
  return count;
}

std::size_t CountText(const std::string& log, const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
  return count;
}

class CollectUnitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service_test::LoadLinkedBrand();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    logPath_ = service_test::OpenServiceLogs().userPath;
    signin_test::FreshClient();
    const auto outcome = signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_EQ(outcome->msg, ZUserObj::kMsgLoginSucceeded);
    ASSERT_EQ(GetUserObj().FetchClassMembers(kClassId), 1);
    GetUserObj().AddRegisteredWindow(window_.hwnd);
  }

  void TearDown() override {
    GetUserObj().RemoveRegisteredWindow(window_.hwnd);
    GetUserObj().StopWorkThread();
    GetUserObj().SetOfflineFlag(0);
  }

  std::vector<userdata_test::Received> Got(UINT msg, std::int32_t taskId) const {
    std::vector<userdata_test::Received> matching;
    for (const auto& r : window_.Got(msg))
      if (r.wParam == static_cast<WPARAM>(taskId)) matching.push_back(r);
    return matching;
  }

  // The scan of the hand-in's package that the card library read as side A
  // (or, with sideB, the other one), where the collection unpacked it.
  std::string Scan(const DoWorkRecord& listed, bool sideB) {
    const Json::Value truth = service_.CardTruth(listed.strDoWorkId);
    UnitTestPackage package;
    EXPECT_EQ(LoadUnitTestPackage(GetStudentWorkFolder(kTeacher, listed) + "/Res", package), 1);
    if (package.vtCardImage.size() != 2) return {};
    const bool bFirst = truth["sideBFirst"].asBool();
    return package.vtCardImage[bFirst == sideB ? 0 : 1].strImagePath;
  }

  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
  userdata_test::RecordingWindow window_;
  std::string logPath_;
};

TEST_F(CollectUnitTest, SpoiltCardsAreLeftOutAndReportedOnlineOnlyLoggedOffline) {
  std::vector<DoWorkRecord> listed;
  ASSERT_EQ(ZWebApiObj::GetInstance()->GetStudentUnitTestWorks(kClassId, kCodeId, listed), 1);
  ASSERT_GE(listed.size(), 6u);

  // The first three hand-ins are spoilt, one way each.
  const std::vector<std::string> defects{"no-number", "non-member", "unreadable-b"};
  std::map<std::string, std::string> defectOf;  // do-work id -> defect
  for (std::size_t k = 0; k < defects.size(); ++k) {
    ASSERT_TRUE(service_.MakeCardDefective(listed[k].strDoWorkId, defects[k]));
    defectOf[listed[k].strDoWorkId] = defects[k];
  }
  std::map<std::string, DoWorkRecord> good;
  for (std::size_t k = defects.size(); k < listed.size(); ++k) good[listed[k].strDoWorkId] = listed[k];
  // The names the merge must give the good cards: the class's own.
  std::map<std::string, std::string> nameOf;
  for (const auto& [id, record] : good) {
    ZStudentObj student;
    ASSERT_EQ(GetUserObj().FindClassStudent(kClassId, record.nUserId, student), 1) << id;
    nameOf[id] = student.userName;
    EXPECT_FALSE(student.userName.empty());
  }
  ZStudentObj outsider;
  ASSERT_EQ(GetUserObj().FindClassStudent(kClassId, kOutsider, outsider), 0);

  ASSERT_TRUE(service_.ForgetRequests());
  const std::size_t logMark = testenv::ReadFile(logPath_).size();
  GetUserObj().StartRecvUnitTest(kClassId, kCodeId);
  RecvDetail started;
  ASSERT_EQ(GetUserObj().GetUnitTestRecvDetail(kClassId, kCodeId, started), 1);
  ASSERT_TRUE(userdata_test::PumpUntil(
      [&] { return !Got(ZUserObj::kMsgRecvStopped, started.nTaskId).empty(); }, std::chrono::seconds(240)));

  // The collected-work details: the good cards, each its student's.
  std::vector<DoWorkRecord> details;
  GetUserObj().GetUnitTestDetails(kClassId, kCodeId, details);
  std::set<std::string> detailIds;
  std::int32_t notReceived = 0;
  for (const DoWorkRecord& detail : details) {
    SCOPED_TRACE(detail.strDoWorkId);
    detailIds.insert(detail.strDoWorkId);
    notReceived += detail.nResRecvStatu == kResNotReceived ? 1 : 0;
    if (!good.count(detail.strDoWorkId)) {
      ADD_FAILURE() << "a spoilt card among the details: " << defectOf[detail.strDoWorkId];
      continue;
    }
    EXPECT_EQ(detail.nUserId, good[detail.strDoWorkId].nUserId) << "read from the card's number";
    EXPECT_EQ(detail.strUserName, nameOf[detail.strDoWorkId]);
    EXPECT_EQ(detail.nResRecvStatu, kResReceived);
    EXPECT_FLOAT_EQ(detail.scorrectresult.nScoreOfPicA,
                    service_.CardTruth(detail.strDoWorkId)["objectiveScore"].asFloat());
    EXPECT_NE(detail.scorrectresult.strPicBLocalPath, detail.scorrectresult.strPicCLocalPath);
  }
  std::set<std::string> goodIds;
  for (const auto& [id, record] : good) goodIds.insert(id);
  EXPECT_EQ(detailIds, goodIds);
  EXPECT_EQ(details.size(), goodIds.size()) << "one detail per hand-in";

  RecvDetail ended;
  ASSERT_EQ(GetUserObj().GetUnitTestRecvDetail(kClassId, kCodeId, ended), 1);
  EXPECT_EQ(ended.nTaskId, started.nTaskId);
  EXPECT_EQ(ended.nState, RecvDetail::kStateEnded);
  EXPECT_EQ(ended.nDetailCount, static_cast<std::int32_t>(goodIds.size()));
  EXPECT_EQ(ended.nStudentCount, demo::kClasses[0].studentCount);
  const auto endings = Got(ZUserObj::kMsgRecvStopped, started.nTaskId);
  ASSERT_EQ(endings.size(), 1u);
  EXPECT_EQ(endings[0].lParam, static_cast<LPARAM>((goodIds.size() << 16) | static_cast<std::size_t>(notReceived)));

  // The stored results are the details: none for a spoilt card.
  auto expectStoredAreTheGoodOnes = [&] {
    std::set<std::string> storedIds;
    for (const CorrectResultRow& row : LoadUnitTestCorrectResults(kCodeId, kClassId)) {
      DoWorkRecord stored;
      ASSERT_TRUE(stored.FromJson(row.json, kTeacher));
      storedIds.insert(stored.strDoWorkId);
    }
    EXPECT_EQ(storedIds, goodIds);
    for (const auto& [id, defect] : defectOf) EXPECT_EQ(LoadUnitTestCorrectResult(id), "") << defect;
  };
  expectStoredAreTheGoodOnes();

  // Each exclusion logged once a collection, with the picture it names.
  const std::string noNumber = listed[0].strDoWorkId;
  const std::string nonMember = listed[1].strDoWorkId;
  const std::string unreadableB = listed[2].strDoWorkId;
  auto expectExclusionsLogged = [&](std::size_t since) {
    const std::string log = testenv::ReadFile(logPath_).substr(since);
    EXPECT_EQ(
        CountLines(log, "单元测试--排除无法识别的作业--DoWorkID=" + noNumber + "  资源:" + Scan(listed[0], false)),
        1u);
    EXPECT_EQ(CountLines(log, "单元测试--排除非班级成员的的作业--DoWorkID=" + nonMember + "  ClassID:" +
                                  std::to_string(kClassId) + "  UserID:" + std::to_string(kOutsider) +
                                  "  资源:" + Scan(listed[1], false)),
              1u);
    EXPECT_EQ(
        CountLines(log, "单元测试--答题卡B面识别不出--DoWorkID=" + unreadableB + "  资源:" + Scan(listed[2], true)),
        1u);
    EXPECT_EQ(CountText(log, "单元测试--排除"), 2u) << "no good card is left out";
    EXPECT_EQ(CountText(log, "单元测试--答题卡B面识别不出"), 1u);
    EXPECT_EQ(CountLines(log, "-----------------结束收取单元测试作业:ClassID=" + std::to_string(kClassId) +
                                  "  CodeID=" + std::to_string(kCodeId)),
              1u);
  };
  expectExclusionsLogged(logMark);

  // The service told of each spoilt card once, with its reason.
  const std::map<std::string, std::string> expectedReasons{{noNumber, "答题卡学生ID未填涂或图片无法识别"},
                                                           {nonMember, "非班级学生"},
                                                           {unreadableB, "答题卡B面图片无法识别"}};
  std::map<std::string, std::string> reasons;
  const auto statusReports = service_.RequestsTo(kStatusPath);
  for (const auto& request : statusReports) {
    const Json::Value body = ParseJson(request.body);
    ASSERT_TRUE(body.isArray() && body.size() == 1u) << request.body;
    reasons[body[0]["key"].asString()] = body[0]["value"].asString();
  }
  EXPECT_EQ(statusReports.size(), 3u);
  EXPECT_EQ(reasons, expectedReasons);
  std::map<std::string, std::string> rejected;
  for (const auto& row : service_test::StandinRows(service_, "SELECT do_work_id, reason FROM submission_rejections"))
    rejected[row.at(0)] = row.at(1);
  EXPECT_EQ(rejected, expectedReasons) << "the service took the reports";

  // And of each good card's student once.
  std::map<std::string, int> userReports;
  for (const auto& request : service_.RequestsTo(kUserInfoPath)) {
    const Json::Value body = ParseJson(request.body);
    ASSERT_TRUE(body.isArray() && body.size() == 1u) << request.body;
    const std::string id = body[0]["doWorkId"].asString();
    SCOPED_TRACE(id);
    ++userReports[id];
    ASSERT_TRUE(good.count(id)) << "only identified members are reported";
    EXPECT_EQ(body[0]["userId"].asInt(), good[id].nUserId);
    EXPECT_EQ(body[0]["userName"].asString(), nameOf[id]);
  }
  std::map<std::string, int> once;
  for (const std::string& id : goodIds) once[id] = 1;
  EXPECT_EQ(userReports, once);

  // Offline the list comes from the cache and the cards from the packages
  // on disk: the same cards are left out and logged, nothing is reported.
  GetUserObj().SetOfflineFlag(1);
  ASSERT_TRUE(service_.ForgetRequests());
  const std::size_t offlineMark = testenv::ReadFile(logPath_).size();
  GetUserObj().StartRecvUnitTest(kClassId, kCodeId);
  ASSERT_TRUE(userdata_test::PumpUntil(
      [&] { return Got(ZUserObj::kMsgRecvStopped, started.nTaskId).size() == 2; }, std::chrono::seconds(240)));
  details.clear();
  GetUserObj().GetUnitTestDetails(kClassId, kCodeId, details);
  detailIds.clear();
  for (const DoWorkRecord& detail : details) detailIds.insert(detail.strDoWorkId);
  EXPECT_EQ(detailIds, goodIds);
  EXPECT_EQ(details.size(), goodIds.size());
  expectStoredAreTheGoodOnes();
  expectExclusionsLogged(offlineMark);
  EXPECT_TRUE(service_.RequestsTo(kStatusPath).empty());
  EXPECT_TRUE(service_.RequestsTo(kUserInfoPath).empty());
}

}  // namespace
