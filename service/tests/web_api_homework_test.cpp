// The homework operations against the stand-in service: a homework
// published as the wizard sends it appears first in the teacher's list with
// its receiving classes and students; the demo homework's pages, receivers
// and submissions read as the service keeps them; the new-submission
// counts follow the last-receive date, which travels percent-encoded; the
// lists, receivers and submissions are cached and read back offline; the
// unit-test, book and their submission calls (no stand-in state yet) are
// driven by canned answers; and answers of every wrong shape fail each
// operation without touching the caller's list or the cache.
#include <gtest/gtest.h>

#include <ctime>

#include "service/tests/canned_answer_table.h"
#include "service/tests/service_test_support.h"
#include "service/tests/submission_rows.h"
#include "service/json_text.h"
#include "service/web_api_homework.h"
#include "shell/helpers_text.h"
#include "standins/service/endpoint_checks.h"
#include "store/work_records_db.h"

namespace {

using service_test::CallOutcome;
using service_test::CannedCase;
using service_test::CannedOperation;
using service_test::SuccessWithData;
using service_test::Uncached;
namespace demo = standin::demo;
using Rows = std::vector<std::vector<std::string>>;

// Paths as the client sends them. Recorded requests and canned answers are matched by these exact
// texts.
constexpr char kPublishPath[] = "/v1/vestrawork/publish_work";
constexpr char kListPath[] = "/v5/vestrawork/getPublishWorkRecords";
constexpr char kMembersPath[] = "/v2/vestrawork/work_members";
constexpr char kSubmitPath[] = "/v2/vestrawork/get_student_submit_works";
constexpr char kAddCountPath[] = "/v5/vestrawork/getAddCount";
constexpr char kPaperAddCountPath[] = "/v5/vestrawork/getPaperWorkAddCount";
constexpr char kSelfLearnAddCountPath[] = "/v5/vestrawork/getSelfLearnAddCount";
constexpr char kUnitTestsPath[] = "/v2/vestrawork/class_unit_test_works";
constexpr char kBooksPath[] = "/v5/vestrawork/getSelfLearnBooks";
constexpr char kUnitSubmitPath[] = "/v2/vestrawork/student_unit_test_works";
constexpr char kSelfLearnWorksPath[] = "/v5/vestrawork/getSelfLearnWorks";
// The last-receive date sent when nothing has been collected yet. Given as the date, it makes
// GetAddCount count every submission of the work.
constexpr char kNoRecvDateText[] = "1997-07-01 14:25:12";

// Decimal text of a number, for building SQL and comparing row cells.
std::string Text(std::int64_t number) { return std::to_string(number); }

// The wizard's publish body: compact, keys in order, contents' requirement
// carried as a JSON text.
std::string WizardBody(const std::string& workName, std::int64_t completeDate) {
  Json::Value body(Json::objectValue);
  body["brandId"] = 556353970;
  body["workName"] = workName;
  body["workType"] = demo::kSubscribedServiceId;
  body["completeDate"] = Json::Int64(completeDate);
  body["workMessageType"] = 1;
  body["workMessage"] = "周五前完成，注意\"语调\"。";
  body["subjectId"] = 3;
  body["sourceType"] = "100115";
  body["publishType"] = 1;
  // Demo classes 0 and 2 are the receivers. Each key is the class id as text and each value the
  // class name. publishType 1 sends to these whole classes.
  for (const demo::DemoClass* target : {&demo::kClasses[0], &demo::kClasses[2]}) {
    Json::Value item(Json::objectValue);
    item["key"] = Text(target->classId);
    item["value"] = target->name;
    body["classList"].append(item);
  }
  const char* names[] = {"Unit 5 课文跟读", "Unit 5 听说训练"};
  const int modules[] = {10, 15};
  // Two contents of one package. The first has readtimes 3 and speekingtype 1, the second 2 and 2;
  // the list later reads these back as fields of each content. Only the first names checked
  // resources.
  for (int i = 0; i < 2; ++i) {
    Json::Value item(Json::objectValue);
    item["packageId"] = "3058";
    item["cId"] = "30585";
    item["moduleId"] = modules[i];
    item["parentVersionId"] = "v3058";
    item["resourceName"] = names[i];
    item["resourceType"] = "4c1e7a52-0b6f-4f0e-9b2d-1a6e8f3c5d01";
    item["versionId"] = "v3058-5" + Text(i);
    item["checkedResource"] = i == 0 ? "1,2,3" : "";
    // requirementContent is a string that holds JSON, not a nested object. The list parses
    // readtimes and speekingtype out of that text.
    item["requirementContent"] = "{\"readtimes\":" + Text(3 - i) + ",\"speekingtype\":" + Text(i + 1) + "}";
    body["contents"].append(item);
  }
  return webapi::CompactJson(body);
}

class HomeworkTest : public service_test::SignedInWorkTest {
 protected:
  // The demo teacher's batches, newest first, as the list pages them.
  Rows StandinBatches() {
    // Rows of batch_id and work_name in the list's order, newest first with batch_id breaking
    // ties, so they can be compared with the pages read.
    return Standin("SELECT batch_id, work_name FROM homework_batches WHERE publish_user_id = " +
                   Text(demo::kTeacherUserId) + " ORDER BY publish_date DESC, batch_id DESC");
  }

  // A demo work with submissions: the first work of the first batch.
  std::string SubmittedWorkId() {
    // Oldest batch first, unlike the list. Homeworks published by a test are newer and cannot
    // change the pick. The result is empty text when no work has submissions, and callers assert
    // it is not.
    Rows rows = Standin(
        "SELECT w.work_id FROM homework_works w JOIN homework_batches b ON b.batch_id = w.batch_id"
        " WHERE b.publish_user_id = " + Text(demo::kTeacherUserId) +
        " AND EXISTS (SELECT 1 FROM homework_submissions s WHERE s.work_id = w.work_id)"
        " ORDER BY b.publish_date, w.work_id LIMIT 1");
    return rows.empty() ? std::string() : rows[0][0];
  }
};

// ---- Publish, list, receivers, submissions, counts -------------------------

TEST_F(HomeworkTest, APublishedHomeworkIsListedFirstWithItsClassesAndReceivers) {
  // The deadline is three days from now: now plus 259200 seconds.
  const std::int64_t deadline = static_cast<std::int64_t>(std::time(nullptr)) + 3 * 24 * 3600;
  const std::string body = WizardBody("第五单元跟读 & 听说#1", deadline);
  std::string message;
  // PublishWork returns success as a bool and fills message; on success, message is the fixed
  // success text.
  ASSERT_TRUE(client_->PublishWork(body, message));
  EXPECT_EQ(message, "作业发布成功!");
  std::vector<standin::testing::RecordedRequest> posted = service_.RequestsTo(kPublishPath);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].method, "POST");
  EXPECT_EQ(posted[0].target, std::string(kPublishPath) + "?" + client_->GetAuthQuery());
  EXPECT_EQ(posted[0].body, body) << "the text goes as UTF-8 bytes, unchanged";

  std::vector<PublishedWorkRecord> records;
  // Starts at -1, so a call that failed to set the page count would show.
  std::int32_t pageCount = -1;
  ASSERT_EQ(client_->GetPublishWorkRecords(records, 1, pageCount), 1);
  EXPECT_EQ(pageCount, 2) << "eleven demo homeworks and the new one, ten a page";
  ASSERT_EQ(records.size(), 10u);
  // The new homework is the newest batch, so it comes first on page 1.
  const PublishedWorkRecord& published = records[0];
  EXPECT_EQ(published.workName, "第五单元跟读 & 听说#1");
  EXPECT_EQ(published.workMessage, "周五前完成，注意\"语调\"。");
  EXPECT_EQ(published.publishUserName, demo::kTeacherName);
  EXPECT_EQ(published.publishUserId, demo::kTeacherUserId);
  EXPECT_EQ(published.effectiveDate, deadline);
  EXPECT_EQ(published.serviceType, demo::kSubscribedServiceId);
  // Receivers are whole classes, so totalNum is the sum of both classes' student counts.
  EXPECT_EQ(published.totalNum, demo::kClasses[0].studentCount + demo::kClasses[2].studentCount);
  ASSERT_EQ(published.workContents.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const WorkInfo4& item = published.workContents[i];
    EXPECT_EQ(item.packageId, "3058");
    EXPECT_EQ(item.cId, "30585");
    EXPECT_EQ(item.moduleId, i == 0 ? 10 : 15);
    EXPECT_EQ(item.versionId, "v3058-5" + Text(i));
    // readtimes and speekingtype come out of each content's requirementContent text. speed is
    // absent there and reads 0. Contents carry no class id or work id of their own, and each takes
    // the homework's service type.
    EXPECT_EQ(item.readtimes, 3 - i);
    EXPECT_EQ(item.speekingtype, i + 1);
    EXPECT_EQ(item.speed, 0);
    EXPECT_EQ(item.serviceType, demo::kSubscribedServiceId);
    EXPECT_EQ(item.classId, 0);
    EXPECT_TRUE(item.workId.empty());
  }
  EXPECT_EQ(published.workContents[0].checkedResource, "1,2,3");
  // One work per receiving class, in class order, each with its own work id.
  ASSERT_EQ(published.workList.size(), 2u);
  EXPECT_EQ(published.workList[0].classId, demo::kClasses[0].classId);
  EXPECT_EQ(published.workList[0].reviceObject, demo::kClasses[0].name);
  EXPECT_EQ(published.workList[1].classId, demo::kClasses[2].classId);
  EXPECT_NE(published.workList[0].workId, published.workList[1].workId);

  // Each receiving class's work is cached with the batch it came in.
  for (const PublishedWorkTarget& target : published.workList) {
    // The list caches each receiving work: its batch id, the batch JSON with the homework name,
    // and the work's own JSON.
    JobCacheRecord cached = LoadMyFixUpJob(target.workId);
    EXPECT_EQ(cached.batchId, published.batchId);
    EXPECT_NE(cached.json.find("第五单元跟读 & 听说#1"), std::string::npos);
    EXPECT_NE(cached.workInfo.find(target.workId), std::string::npos);
    // A work never collected reports the sentinel date with the hour written without its leading
    // zero. GetAddCount also treats that form as the sentinel.
    EXPECT_EQ(GetMyFixUpJobLastRecvDate(target.workId), "1997-07-01 4:25:12") << "never collected here";
  }

  // The receivers of the first class's work are its students.
  std::vector<WorkMemberRecord> members;
  ASSERT_EQ(client_->GetWorkMembers(published.workList[0].workId, members), 1);
  // Expected receivers are class 0's members with user_role 1, ordered by user id and compared as
  // id and name. Each must have state 0.
  Rows expected = Standin("SELECT u.user_id, u.real_name FROM class_members m JOIN users u ON u.user_id = m.user_id"
                          " WHERE m.class_id = " + Text(demo::kClasses[0].classId) +
                          " AND m.user_role = 1 ORDER BY u.user_id");
  Rows read;
  for (const WorkMemberRecord& member : members) {
    read.push_back({Text(member.userId), member.userName});
    EXPECT_EQ(member.state, 0);
  }
  EXPECT_EQ(read, expected);

  // Nothing handed in yet: an empty list, and no new submission.
  service_test::SubmissionCall submitted = service_test::CallForSubmissions(
      [&](std::vector<DoWorkRecord>& works) { return client_->GetStudentSubmitWorks(published.workList[0].workId, works); },
      false);
  EXPECT_EQ(submitted.result, 1);
  EXPECT_TRUE(submitted.rows.empty());
  std::int32_t count = -1;
  // The sentinel date asks for everything, and 0 is the answer for a work nobody has handed in.
  EXPECT_EQ(client_->GetAddCount(published.workList[0].workId, kNoRecvDateText, count), 1);
  EXPECT_EQ(count, 0);
}

TEST_F(HomeworkTest, TheServiceRefusesAHomeworkItCannotPublish) {
  const std::int64_t deadline = static_cast<std::int64_t>(std::time(nullptr)) + 24 * 3600;
  // The good body is parsed once. Each case copies it and changes one thing, so every refusal has
  // a single cause.
  std::optional<Json::Value> parsed = webapi::ParseJsonText(WizardBody("补充练习", deadline));
  ASSERT_TRUE(parsed);
  const Json::Value good = *parsed;
  auto changed = [&](const std::function<void(Json::Value&)>& change) {
    Json::Value body = good;
    change(body);
    return webapi::CompactJson(body);
  };
  struct Case {
    const char* name;
    std::string body;
    std::string message;
  };
  // Each case is refused with the service's own message, which overwrites the marker text in
  // message. The first case is not JSON at all.
  const std::vector<Case> cases{
      {"not JSON", "workName=x", "作业内容格式错误"},
      {"another brand", changed([](Json::Value& b) { b["brandId"] = 1; }), "品牌不存在"},
      {"no name", changed([](Json::Value& b) { b["workName"] = ""; }), "请填写作业名称"},
      {"deadline passed", changed([](Json::Value& b) { b["completeDate"] = 1000; }), "截止时间必须晚于现在"},
      {"no class", changed([](Json::Value& b) { b.removeMember("classList"); }), "请选择布置对象"},
      {"no contents", changed([](Json::Value& b) { b.removeMember("contents"); }), "请选择作业内容"},
      {"a class not taught",
       changed([](Json::Value& b) { b["classList"][0]["key"] = "52099"; }), "您不是该班级的老师"},
      {"a student of no listed class",
       changed([](Json::Value& b) {
         b["publishType"] = 0;
         Json::Value student(Json::objectValue);
         student["key"] = Text(demo::kFirstStudentUserId + 40);  // in the second class
         student["value"] = "某同学";
         b["userList"].append(student);
       }),
       "所选学生不在所选班级中"},
  };
  // Batches are counted before the attempts, so a refused publish that still stored a batch would
  // show.
  const std::size_t before = StandinBatches().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message = "未变";
    EXPECT_FALSE(client_->PublishWork(c.body, message));
    EXPECT_EQ(message, c.message);
  }
  EXPECT_EQ(StandinBatches().size(), before) << "a refused homework leaves nothing behind";
}

TEST_F(HomeworkTest, PickedStudentsReceiveTheHomeworkAlone) {
  std::optional<Json::Value> parsed = webapi::ParseJsonText(WizardBody("课代表加练二", std::time(nullptr) + 3600));
  ASSERT_TRUE(parsed);
  Json::Value body = *parsed;
  // publishType 0 with a userList sends only to the picked students. The class list is cut to its
  // first class, which the receiver text below shows they belong to.
  body["publishType"] = 0;
  body["classList"].resize(1);
  for (std::int64_t userId : {demo::kFirstStudentUserId + 1, demo::kFirstStudentUserId + 4}) {
    Json::Value student(Json::objectValue);
    student["key"] = Text(userId);
    student["value"] = "学生";
    body["userList"].append(student);
  }
  std::string message;
  ASSERT_TRUE(client_->PublishWork(webapi::CompactJson(body), message)) << message;
  std::vector<PublishedWorkRecord> records;
  std::int32_t pageCount = 0;
  ASSERT_EQ(client_->GetPublishWorkRecords(records, 1, pageCount), 1);
  ASSERT_FALSE(records.empty());
  ASSERT_EQ(records[0].workList.size(), 1u);
  EXPECT_EQ(records[0].totalNum, 2);
  // The receiver text is the class name, a blank, then the number of picked students with its
  // suffix; e.g. two picked gives the name followed by " 2人".
  EXPECT_EQ(records[0].workList[0].reviceObject, std::string(demo::kClasses[0].name) + " 2人");
  std::vector<WorkMemberRecord> members;
  ASSERT_EQ(client_->GetWorkMembers(records[0].workList[0].workId, members), 1);
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].userId, demo::kFirstStudentUserId + 1);
  EXPECT_EQ(members[1].userId, demo::kFirstStudentUserId + 4);
}

TEST_F(HomeworkTest, TheDemoHomeworkIsPagedNewestFirstTenAPage) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  // The demo teacher's batch count is fixed. With eleven batches at ten a page, page 1 holds 10,
  // page 2 holds 1, and pageCount is 2 on both.
  const Rows batches = StandinBatches();
  ASSERT_EQ(batches.size(), static_cast<std::size_t>(demo::kDemoTeacherHomeworkCount));
  Rows read;
  for (std::int32_t page : {1, 2}) {
    std::vector<PublishedWorkRecord> records;
    std::int32_t pageCount = 0;
    ASSERT_EQ(client_->GetPublishWorkRecords(records, page, pageCount), 1);
    EXPECT_EQ(pageCount, 2);
    EXPECT_EQ(records.size(), page == 1 ? 10u : 1u);
    for (const PublishedWorkRecord& record : records) read.push_back({Text(record.batchId), record.workName});
  }
  EXPECT_EQ(read, batches) << "the second teacher's homework is not the demo teacher's";
  std::vector<PublishedWorkRecord> none;
  std::int32_t pageCount = 0;
  // A page past the last is still a success, just with no records.
  ASSERT_EQ(client_->GetPublishWorkRecords(none, 3, pageCount), 1);
  EXPECT_TRUE(none.empty());

  // One request per page asked, three in all. The second target ends with brand, page and page
  // size, in that order.
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kListPath);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_TRUE(sent[1].target.ends_with("&brandId=556353970&page=2&pageSize=10")) << sent[1].target;
  // The user log holds the list URL line and the answer JSON line of page 1.
  std::string userLog = testenv::ReadFile(logs.userPath);
  EXPECT_NE(userLog.find("查询我布置的作业:http://work.brelo.example/v5/vestrawork/getPublishWorkRecords?"),
            std::string::npos);
  EXPECT_NE(userLog.find("查询作业列表JSON:{\"data\":{\"page\":1"), std::string::npos);
}

TEST_F(HomeworkTest, OfflineThePublishedListComesFromTheCache) {
  std::vector<PublishedWorkRecord> online;
  std::int32_t onlineCount = 0;
  // Reading page 1 online fills the cache that the offline read uses below.
  ASSERT_EQ(client_->GetPublishWorkRecords(online, 1, onlineCount), 1);
  ASSERT_TRUE(service_.ForgetRequests());
  SetOffline(true);
  std::vector<PublishedWorkRecord> offline;
  std::int32_t offlineCount = 0;
  ASSERT_EQ(client_->GetPublishWorkRecords(offline, 1, offlineCount), 1);
  EXPECT_EQ(offlineCount, 1) << "only the first page was ever cached";
  ASSERT_EQ(offline.size(), online.size());
  for (std::size_t i = 0; i < online.size(); ++i) {
    SCOPED_TRACE(online[i].workName);
    EXPECT_EQ(offline[i].batchId, online[i].batchId);
    EXPECT_EQ(offline[i].workName, online[i].workName);
    // Contents compare equal as whole records, so every field of them survives the cache.
    EXPECT_EQ(offline[i].workContents, online[i].workContents);
    EXPECT_EQ(offline[i].workList.size(), online[i].workList.size());
  }
  // The receivers of a work read before are there offline too.
  std::vector<WorkMemberRecord> members;
  // Receivers are cached only when read online. A work whose members were never read gives 0
  // offline and leaves members empty.
  EXPECT_EQ(client_->GetWorkMembers(online[0].workList[0].workId, members), 0) << "never read online";
  EXPECT_TRUE(service_.RequestsTo(kListPath).empty());
  EXPECT_TRUE(service_.RequestsTo(kMembersPath).empty());
  SetOffline(false);
  std::vector<WorkMemberRecord> onlineMembers;
  // Reading the members online once caches them, and the offline read afterwards returns the same
  // records.
  ASSERT_EQ(client_->GetWorkMembers(online[0].workList[0].workId, onlineMembers), 1);
  SetOffline(true);
  EXPECT_EQ(client_->GetWorkMembers(online[0].workList[0].workId, members), 1);
  EXPECT_EQ(members, onlineMembers);
}

TEST_F(HomeworkTest, SubmissionsAreReadAsTheServiceKeepsThemAndCached) {
  const std::string workId = SubmittedWorkId();
  ASSERT_FALSE(workId.empty());
  // With true, the list starts with one record already in it. The call appends, so that record
  // stays first and the service's rows follow it.
  service_test::SubmissionCall call = service_test::CallForSubmissions(
      [&](std::vector<DoWorkRecord>& works) { return client_->GetStudentSubmitWorks(workId, works); }, true);
  ASSERT_EQ(call.result, 1);
  Rows expected = Standin(
      "SELECT s.do_work_id, s.user_id, u.real_name, json_extract(c.value, '$.moduleId'),"
      " json_extract(c.value, '$.packageId'), json_extract(c.value, '$.cId'), json_extract(c.value, '$.versionId'),"
      " json_extract(c.value, '$.resourceName'), json_extract(c.value, '$.parentVersionId'),"
      " json_extract(c.value, '$.resourceType'), s.work_id, s.work_status, s.submit_date, s.work_long,"
      " s.submit_count, s.actual_score, s.comment_content,"
      " 'http://download.brelo.example/dowork/' || s.do_work_id || '/Res.zip', 1, 0, 0"
      " FROM homework_submissions s JOIN users u ON u.user_id = s.user_id"
      " JOIN homework_works w ON w.work_id = s.work_id JOIN homework_batches b ON b.batch_id = w.batch_id"
      " JOIN json_each(b.contents) c ON c.key = s.content_index"
      " WHERE s.work_id = '" + workId + "' ORDER BY s.submit_date, s.do_work_id");
  ASSERT_GT(expected.size(), 10u);
  ASSERT_EQ(call.rows.size(), expected.size() + 1);
  EXPECT_EQ(call.rows[0][0], "已有的提交") << "appended after what the list held";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i][0]);
    std::vector<std::string> row = call.rows[i + 1];
    // Scores are compared as numbers first, since one score can be written as different texts. The
    // cell is then replaced, so the rest of the row compares as text.
    EXPECT_DOUBLE_EQ(std::stod(row[15]), std::stod(expected[i][15]));
    row[15] = expected[i][15];
    EXPECT_EQ(row, expected[i]);
  }
  // Reading online stored the work's submissions in the local cache.
  EXPECT_FALSE(LoadStudentSubmitWorks(workId).empty());

  SetOffline(true);
  ASSERT_TRUE(service_.ForgetRequests());
  service_test::SubmissionCall offline = service_test::CallForSubmissions(
      [&](std::vector<DoWorkRecord>& works) { return client_->GetStudentSubmitWorks(workId, works); }, false);
  EXPECT_EQ(offline.result, 1);
  // The offline rows are the online ones without the seeded first record: the cache holds only
  // what the service sent.
  EXPECT_EQ(offline.rows, Rows(call.rows.begin() + 1, call.rows.end()));
  EXPECT_TRUE(service_.RequestsTo(kSubmitPath).empty());
}

TEST_F(HomeworkTest, NewSubmissionCountsFollowTheLastReceiveDate) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  const std::string workId = SubmittedWorkId();
  ASSERT_FALSE(workId.empty());
  // Submit dates are stored as seconds, read back as text and parsed with stoll below.
  Rows times = Standin("SELECT submit_date FROM homework_submissions WHERE work_id = '" + workId +
                       "' ORDER BY submit_date");
  ASSERT_GT(times.size(), 4u);
  struct Case {
    std::string lastDate;
    std::int32_t expected;
  };
  // middle is the submission at index size/2, and after counts those strictly later. E.g. six
  // distinct dates give index 3 and after 2.
  const std::int64_t middle = std::stoll(times[times.size() / 2][0]);
  std::int32_t after = 0;
  for (const auto& row : times) after += std::stoll(row[0]) > middle ? 1 : 0;
  // Both forms of the sentinel count every submission. The middle date counts only later ones, and
  // the newest date counts none, so the service compares strictly after.
  const std::vector<Case> cases{
      {kNoRecvDateText, static_cast<std::int32_t>(times.size())},
      {"1997-07-01 4:25:12", static_cast<std::int32_t>(times.size())},
      {standin::ServiceTimeText(middle), after},
      {standin::ServiceTimeText(std::stoll(times.back()[0])), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastDate);
    ASSERT_TRUE(service_.ForgetRequests());
    std::int32_t count = -1;
    ASSERT_EQ(client_->GetAddCount(workId, c.lastDate, count), 1);
    EXPECT_EQ(count, c.expected);
    std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kAddCountPath);
    ASSERT_EQ(sent.size(), 1u);
    // The decoded parameter equals the date sent. The raw target carries the date part, %20 and
    // the time, right after workId, with no raw blank.
    EXPECT_EQ(sent[0].params["lastDate"], c.lastDate);
    EXPECT_EQ(sent[0].target.find(' '), std::string::npos) << "the blank travels percent-encoded";
    EXPECT_NE(sent[0].target.find("&workId=" + workId + "&lastDate=" + c.lastDate.substr(0, 10) + "%20"),
              std::string::npos)
        << sent[0].target;
  }

  // Offline nothing is asked, the count stays and only the URL is logged.
  SetOffline(true);
  ASSERT_TRUE(service_.ForgetRequests());
  // The marker appended to the work id makes this call's URL line findable in the shared log. Its
  // non-ASCII text appears there percent-encoded.
  const std::string marker = "离线计数" + workId;
  // Starts at 77, so an offline call that wrote the count would show.
  std::int32_t count = 77;
  // All three count calls return 0 offline and leave their outputs as they were.
  EXPECT_EQ(client_->GetAddCount(workId + marker, kNoRecvDateText, count), 0);
  std::vector<SelfLearnAddCount> chapters;
  EXPECT_EQ(client_->GetPaperWorkAddCount(1, 2, kNoRecvDateText, count), 0);
  EXPECT_EQ(client_->GetSelfLearnAddCount(3056, demo::kClasses[0].classId, kNoRecvDateText, chapters), 0);
  EXPECT_EQ(count, 77);
  EXPECT_TRUE(chapters.empty());
  EXPECT_TRUE(service_.RequestsTo(kAddCountPath).empty());
  EXPECT_TRUE(service_.RequestsTo(kPaperAddCountPath).empty());
  EXPECT_TRUE(service_.RequestsTo(kSelfLearnAddCountPath).empty());
  std::string userLog = testenv::ReadFile(logs.userPath);
  std::string encodedMarker = UrlEncodeQueryValue(marker);
  std::size_t urlLine = userLog.find("获取学生新提交的作业次数:");
  EXPECT_NE(userLog.find(encodedMarker), std::string::npos);
  EXPECT_NE(urlLine, std::string::npos);
  // After the marker's URL, no answer line follows it.
  EXPECT_EQ(userLog.find("JSON:", userLog.find(encodedMarker)), std::string::npos) << "no answer line offline";
}

TEST_F(HomeworkTest, ReceiversAndCountsOfAnotherTeachersWorkAreRefused) {
  // The second teacher has exactly one work.
  Rows other = Standin("SELECT w.work_id FROM homework_works w JOIN homework_batches b ON b.batch_id = w.batch_id"
                       " WHERE b.publish_user_id = " + Text(demo::kSecondTeacherUserId));
  ASSERT_EQ(other.size(), 1u);
  std::vector<WorkMemberRecord> members;
  // Refused. Neither the caller's list nor the members cache gets anything.
  EXPECT_EQ(client_->GetWorkMembers(other[0][0], members), 0);
  std::int32_t count = 5;
  EXPECT_EQ(client_->GetAddCount(other[0][0], kNoRecvDateText, count), 0);
  // An unparseable date is refused even for the demo teacher's own work, and count keeps the 5 it
  // started with.
  EXPECT_EQ(client_->GetAddCount(SubmittedWorkId(), "昨天", count), 0) << "a date the service cannot read";
  EXPECT_EQ(count, 5);
  EXPECT_TRUE(members.empty());
  EXPECT_TRUE(LoadWorkMembers(other[0][0]).empty());
}

// ---- Answers of every shape ---------------------------------------------------

std::string PageWith(const std::string& pageList) {
  // Wraps a pageList in a successful first page whose pageCount is 4, so a test can vary the list
  // alone.
  return SuccessWithData(R"({"page":1,"pageSize":10,"totalCount":1,"pageCount":4,"pageList":)" + pageList + "}");
}

TEST_F(HomeworkTest, PublishingLooksOnlyAtTheErrorCodeOfAnObject) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    bool expected;
    std::string message;
  };
  // Only a top-level object whose errcode is 0 or absent succeeds, whatever ret and msg say; an
  // empty object counts. Otherwise message is msg when msg is text, or empty when msg is missing
  // or not text. A non-object, non-JSON, empty, or HTTP 500 or 401 answer gives the fixed error
  // text. A 302 answer's body is read like any other.
  const std::vector<Case> cases{
      {"empty object", 200, "{}", true, "作业发布成功!"},
      {"errcode 0 whatever ret and msg say", 200, R"({"errcode":0,"ret":1,"msg":"failed"})", true, "作业发布成功!"},
      {"errcode without msg", 200, R"({"errcode":5})", false, ""},
      {"refused", 200, R"({"ret":1,"errcode":20009,"msg":"作业名称重复"})", false, "作业名称重复"},
      {"errcode a text", 200, R"({"errcode":"E1","msg":"出错了"})", false, "出错了"},
      {"msg an object", 200, R"({"errcode":3,"msg":{}})", false, ""},
      {"top level null", 200, "null", false, "返回错误"},
      {"top level a number", 200, "0", false, "返回错误"},
      {"top level a text", 200, R"("success")", false, "返回错误"},
      {"top level true", 200, "true", false, "返回错误"},
      {"top level an array", 200, "[{}]", false, "返回错误"},
      {"not JSON", 200, "<html>", false, "返回错误"},
      {"empty body", 200, "", false, "返回错误"},
      {"server error", 500, "{}", false, "返回错误"},
      {"token refused", 401, "401", false, "返回错误"},
      {"redirect answer read", 302, R"({"errcode":0})", true, "作业发布成功!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case queues one answer on the publish path. The outcome comes from that answer, not
    // from the body sent.
    ASSERT_TRUE(service_.QueueCannedAnswer(kPublishPath, c.status, c.body));
    std::string message = "未变";
    EXPECT_EQ(client_->PublishWork("{\"workName\":\"x\"}", message), c.expected);
    EXPECT_EQ(message, c.message);
  }
}

TEST_F(HomeworkTest, ThePublishedListReadsEveryMemberAndFailsOnAnyWrongShape) {
  // A batch with two receiving works, a second batch repeating a work id,
  // and every conversion the list makes.
  const std::string body = PageWith(R"([
    {"workName":"甲","publishUserName":"王","workMessage":"m","serviceType":11,"batchId":7,"publishUserId":9,
     "publishDate":1700000000,"effectiveDate":1700400000,"totalNum":3,
     "workContents":[{"moduleId":10,"packageId":3056,"cId":"c1","versionId":"v1","resourceName":"r",
                      "parentVersionId":"p","resourceType":"t","checkedResource":"1",
                      "requirementContent":"{\"readtimes\":2,\"speekingtype\":1,\"speed\":3}"},
                     {"moduleId":15,"packageId":77,"requirementContent":"不是JSON"},
                     {"moduleId":15,"requirementContent":""}],
     "workList":[{"workId":"w1","reviceObject":"一班","classId":"12a"},
                 {"workId":"w2","reviceObject":"二班","classId":"-7"}]},
    {"workName":"乙","batchId":8,"publishDate":1690000000,
     "workList":[{"workId":"w1","reviceObject":"三班","classId":"abc"},{"workId":"w3","classId":52011}]}])");
  ASSERT_TRUE(service_.QueueCannedAnswer(kListPath, 200, body));
  // records starts with one entry. The page is appended, so the two batches land at indexes 1 and
  // 2.
  std::vector<PublishedWorkRecord> records(1);
  std::int32_t pageCount = 0;
  ASSERT_EQ(client_->GetPublishWorkRecords(records, 2, pageCount), 1);
  // The page count is taken from the answer, 4, not from the page asked for.
  EXPECT_EQ(pageCount, 4);
  ASSERT_EQ(records.size(), 3u);
  const PublishedWorkRecord& first = records[1];
  EXPECT_EQ(first.batchId, 7);
  EXPECT_EQ(first.totalNum, 3);
  ASSERT_EQ(first.workContents.size(), 3u);
  // A packageId given as a number comes back as its decimal text, and a missing one reads "0". A
  // requirementContent that is empty or not JSON leaves readtimes and speekingtype at 0. Each
  // content takes the batch's serviceType, here 11.
  EXPECT_EQ(first.workContents[0].packageId, "3056");
  EXPECT_EQ(first.workContents[0].readtimes, 2);
  EXPECT_EQ(first.workContents[0].speekingtype, 1);
  EXPECT_EQ(first.workContents[0].speed, 3);
  EXPECT_EQ(first.workContents[0].serviceType, 11);
  EXPECT_EQ(first.workContents[1].packageId, "77");
  EXPECT_EQ(first.workContents[1].readtimes, 0);
  EXPECT_EQ(first.workContents[2].packageId, "0");
  EXPECT_EQ(first.workContents[2].speekingtype, 0);
  ASSERT_EQ(first.workList.size(), 2u);
  // A class id given as text is read as its leading integer: "12a" gives 12, "-7" gives -7 and
  // "abc" gives 0. A number passes through as it is.
  EXPECT_EQ(first.workList[0].classId, 12);
  EXPECT_EQ(first.workList[1].classId, -7);
  ASSERT_EQ(records[2].workList.size(), 2u);
  EXPECT_EQ(records[2].workList[0].classId, 0);
  EXPECT_EQ(records[2].workList[1].classId, 52011);
  // The repeated work keeps its first batch in the cache.
  EXPECT_EQ(LoadMyFixUpJob("w1").batchId, 7);
  // w3 appears only in the second batch, so it is cached with batch 8.
  EXPECT_EQ(LoadMyFixUpJob("w3").batchId, 8);
  EXPECT_NE(LoadMyFixUpJob("w1").json.find("不是JSON"), std::string::npos) << "contents kept as received";

  struct Case {
    const char* name;
    std::string body;
  };
  // Any of these shapes fails the whole page, even when only one element or field is wrong. A
  // packageId as text fails here, although other text fields are accepted.
  const std::vector<Case> failures{
      {"empty", ""},
      {"not JSON", "{"},
      {"refused", R"({"ret":1,"errcode":20001,"msg":"品牌不存在","data":null})"},
      {"data missing", R"({"ret":0,"errcode":0,"msg":"success"})"},
      {"data null", SuccessWithData("null")},
      {"data an array", SuccessWithData("[]")},
      {"pageList null", SuccessWithData(R"({"pageCount":3,"pageList":null})")},
      {"pageList missing", SuccessWithData(R"({"pageCount":3})")},
      {"pageList an object", SuccessWithData(R"({"pageCount":3,"pageList":{}})")},
      {"pageCount a text", SuccessWithData(R"({"pageCount":"3","pageList":[]})")},
      {"element a number", PageWith("[1]")},
      {"workContents an object", PageWith(R"([{"batchId":1,"workContents":{}}])")},
      {"packageId a text", PageWith(R"([{"batchId":1,"workContents":[{"packageId":"77"}]}])")},
      {"workList element a text", PageWith(R"([{"batchId":1,"workList":["w"]}])")},
      {"workName an array", PageWith(R"([{"workName":[]}])")},
      {"batchId out of range", PageWith(R"([{"batchId":99999999999}])")},
      {"a good batch before a bad one",
       PageWith(R"([{"batchId":9,"workList":[{"workId":"w-kept-out","classId":"1"}]},{"batchId":"x"}])")},
  };
  // kept starts with one record and count with -5. A failure must leave both, and must cache
  // nothing, not even the well-formed batch before a bad one.
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(service_.QueueCannedAnswer(kListPath, 200, c.body));
    std::vector<PublishedWorkRecord> kept(1);
    std::int32_t count = -5;
    EXPECT_EQ(client_->GetPublishWorkRecords(kept, 1, count), 0);
    EXPECT_EQ(kept.size(), 1u);
    EXPECT_EQ(count, -5);
    EXPECT_TRUE(LoadMyFixUpJob("w-kept-out").json.empty()) << "a failed page caches nothing";
  }
  // An empty pageList is a success with no records.
  ASSERT_TRUE(service_.QueueCannedAnswer(kListPath, 200, PageWith("[]")));
  std::vector<PublishedWorkRecord> empty;
  EXPECT_EQ(client_->GetPublishWorkRecords(empty, 1, pageCount), 1);
  EXPECT_TRUE(empty.empty());
}

TEST_F(HomeworkTest, ReceiversSubmissionsAndCountsFailOnEveryWrongShape) {
  // Each list operation starts from one record and reports its cache before and after, plus
  // whether the caller's list changed. The count operations start at -1 and report whether the
  // count was written.
  const std::map<std::string, CannedOperation> operations{
      {kMembersPath,
       {[](ZWebApiObj& client) {
          std::vector<WorkMemberRecord> members(1);
          CallOutcome outcome;
          outcome.cacheBefore = LoadWorkMembers("w9");
          outcome.result = Text(client.GetWorkMembers("w9", members));
          outcome.touchedRecords = members.size() != 1;
          outcome.cacheAfter = LoadWorkMembers("w9");
          return outcome;
        },
        true}},
      {kSubmitPath,
       {[](ZWebApiObj& client) {
          CallOutcome outcome;
          outcome.cacheBefore = LoadStudentSubmitWorks("w9");
          service_test::SubmissionCall call = service_test::CallForSubmissions(
              [&](std::vector<DoWorkRecord>& works) { return client.GetStudentSubmitWorks("w9", works); }, true);
          outcome.result = Text(call.result);
          outcome.touchedRecords = call.rows.size() != 1;
          outcome.cacheAfter = LoadStudentSubmitWorks("w9");
          return outcome;
        },
        true}},
      {kUnitSubmitPath,
       {[](ZWebApiObj& client) {
          CallOutcome outcome;
          outcome.cacheBefore = LoadUnitTestSubmitWorks(52011, 880);
          service_test::SubmissionCall call = service_test::CallForSubmissions(
              [&](std::vector<DoWorkRecord>& works) { return client.GetStudentUnitTestWorks(52011, 880, works); }, true);
          outcome.result = Text(call.result);
          outcome.touchedRecords = call.rows.size() != 1;
          outcome.cacheAfter = LoadUnitTestSubmitWorks(52011, 880);
          return outcome;
        },
        true}},
      {kSelfLearnWorksPath,
       {[](ZWebApiObj& client) {
          CallOutcome outcome;
          outcome.cacheBefore = LoadAutoLearningSubmitWorks(52011, "30561", 3056);
          service_test::SubmissionCall call = service_test::CallForSubmissions(
              [&](std::vector<DoWorkRecord>& works) { return client.GetSelfLearnWorks(52011, "30561", 3056, works); },
              true);
          outcome.result = Text(call.result);
          outcome.touchedRecords = call.rows.size() != 1;
          outcome.cacheAfter = LoadAutoLearningSubmitWorks(52011, "30561", 3056);
          return outcome;
        },
        true}},
      {kAddCountPath,
       {[](ZWebApiObj& client) {
          std::int32_t count = -1;
          int result = client.GetAddCount("w9", kNoRecvDateText, count);
          return Uncached(Text(result), count != -1);
        }}},
      {kPaperAddCountPath,
       {[](ZWebApiObj& client) {
          std::int32_t count = -1;
          int result = client.GetPaperWorkAddCount(880, 52011, kNoRecvDateText, count);
          return Uncached(Text(result), count != -1);
        }}},
      {kSelfLearnAddCountPath,
       {[](ZWebApiObj& client) {
          std::vector<SelfLearnAddCount> counts(1);
          int result = client.GetSelfLearnAddCount(3056, 52011, kNoRecvDateText, counts);
          return Uncached(Text(result), counts.size() != 1);
        }}},
  };
  const std::string refused = R"({"ret":1,"errcode":20004,"msg":"作业不存在","data":[]})";
  std::vector<CannedCase> cases;
  // For the four lists and the chapter counts, an empty array succeeds and changes nothing. Data
  // that is not an array, or that holds a non-object element, fails.
  for (const char* path : {kMembersPath, kSubmitPath, kUnitSubmitPath, kSelfLearnWorksPath, kSelfLearnAddCountPath}) {
    cases.push_back({"empty array", path, SuccessWithData("[]"), "1", false});
    cases.push_back({"data an object", path, SuccessWithData(R"({"userId":1})"), "0"});
    cases.push_back({"data null", path, SuccessWithData("null"), "0"});
    cases.push_back({"element a number", path, SuccessWithData("[3]"), "0"});
  }
  // For all seven operations, these fail: an empty or non-JSON answer, a refusal, missing data, a
  // top-level array, and a msg other than the exact lowercase "success".
  for (const char* path : {kMembersPath, kSubmitPath, kUnitSubmitPath, kSelfLearnWorksPath, kAddCountPath,
                           kPaperAddCountPath, kSelfLearnAddCountPath}) {
    cases.push_back({"empty", path, "", "0"});
    cases.push_back({"not JSON", path, "Token失效", "0"});
    cases.push_back({"refused", path, refused, "0"});
    cases.push_back({"data missing", path, R"({"ret":0,"errcode":0,"msg":"success"})", "0"});
    cases.push_back({"msg in capitals", path, R"({"ret":0,"errcode":0,"msg":"Success","data":[]})", "0"});
    cases.push_back({"top level an array", path, "[]", "0"});
  }
  // Single counts accept a number or null; null still writes the count. Data given as text or as
  // an object fails.
  for (const char* path : {kAddCountPath, kPaperAddCountPath}) {
    cases.push_back({"count", path, SuccessWithData("12"), "1", true});
    cases.push_back({"count 0", path, SuccessWithData("0"), "1", true});
    cases.push_back({"count null", path, SuccessWithData("null"), "1", true});
    cases.push_back({"count a text", path, SuccessWithData(R"("3")"), "0"});
    cases.push_back({"count an object", path, SuccessWithData("{}"), "0"});
  }
  // A userId as text or as a number both succeed. A name that is an object fails the whole list.
  cases.push_back({"members", kMembersPath,
                   SuccessWithData(R"([{"userId":"10023","userName":"李雷"},{"userId":10023,"userName":"韩梅梅"}])"),
                   "1", true});
  cases.push_back({"member name an object", kMembersPath, SuccessWithData(R"([{"userId":1,"userName":{}}])"), "0"});
  // A score as a number succeeds and a score as text fails. In self-study submissions, a packageId
  // given as text fails.
  cases.push_back({"submission", kSubmitPath, SuccessWithData(R"([{"doWorkId":"d1","actualScore":87.5}])"), "1", true});
  cases.push_back({"self-study book id a text", kSelfLearnWorksPath,
                   SuccessWithData(R"([{"doWorkId":"s1","packageId":"3056"}])"), "0"});
  cases.push_back({"score a text", kSubmitPath, SuccessWithData(R"([{"doWorkId":"d1","actualScore":"x"}])"), "0"});
  cases.push_back({"chapters", kSelfLearnAddCountPath,
                   SuccessWithData(R"([{"cId":"c1","addCount":2},{"cId":"c2","addCount":0}])"), "1", true});
  cases.push_back({"addCount a text", kSelfLearnAddCountPath, SuccessWithData(R"([{"cId":"c1","addCount":"2"}])"),
                   "0"});
  service_test::RunCannedCases(service_, *client_, operations, cases);
}

TEST_F(HomeworkTest, MembersSubmissionsAndChapterCountsConvertTheirMembers) {
  ASSERT_TRUE(service_.QueueCannedAnswer(
      kMembersPath, 200,
      SuccessWithData(R"([{"userId":"10023","userName":"李雷"},{"userId":10023},{"userId":" -4x"},{"userId":"abc"}])")));
  std::vector<WorkMemberRecord> members;
  ASSERT_EQ(client_->GetWorkMembers("w1", members), 1);
  ASSERT_EQ(members.size(), 4u);
  // A text userId is read as its leading integer: " -4x" skips the blank and drops the letters to
  // give -4, and "abc" gives 0.
  EXPECT_EQ(members[0], (WorkMemberRecord{10023, "李雷", 0}));
  EXPECT_EQ(members[1].userId, 10023);
  EXPECT_EQ(members[2].userId, -4);
  EXPECT_EQ(members[3].userId, 0);

  ASSERT_TRUE(service_.QueueCannedAnswer(
      kSubmitPath, 200,
      SuccessWithData(R"([{"doWorkId":"d1","userId":5,"actualScore":87.5,"packageId":3056,"codeId":9,"moduleId":10},
                          {"doWorkId":"d2","actualScore":90,"packageId":"3057","commentContent":"读得好 & 有进步#1\n"}])")));
  // false starts from an empty list, so the two rows are the answer's alone.
  service_test::SubmissionCall call = service_test::CallForSubmissions(
      [&](std::vector<DoWorkRecord>& works) { return client_->GetStudentSubmitWorks("w1", works); }, false);
  ASSERT_EQ(call.result, 1);
  ASSERT_EQ(call.rows.size(), 2u);
  // Scores become text as given: 87.5 gives "87.5" and 90 gives "90". A numeric packageId becomes
  // its digits, and the comment text with &, # and a newline arrives unchanged.
  EXPECT_EQ(call.rows[0][15], "87.5");
  EXPECT_EQ(call.rows[1][15], "90");
  EXPECT_EQ(call.rows[0][4], "3056") << "a number read as text";
  EXPECT_EQ(call.rows[1][4], "3057");
  EXPECT_EQ(call.rows[1][16], "读得好 & 有进步#1\n");
  EXPECT_EQ(call.rows[0][18], "1") << "a published homework's submission";
  EXPECT_EQ(call.rows[0][19], "0") << "no class from the call";
  // The code id 9 in the answer is ignored for published homework, so the row's last three cells
  // are kind 1, class 0 and code 0.
  EXPECT_EQ(call.rows[0][20], "0") << "only unit tests read the code id";

  ASSERT_TRUE(service_.QueueCannedAnswer(
      kSelfLearnAddCountPath, 200, SuccessWithData(R"([{"cId":"30561","addCount":4},{"cId":"30562","addCount":1}])")));
  // The chapters are appended after the entry already present.
  std::vector<SelfLearnAddCount> chapters{{"已有", 9}};
  ASSERT_EQ(client_->GetSelfLearnAddCount(3056, 52011, "2023-09-01 08:00:00", chapters), 1);
  EXPECT_EQ(chapters, (std::vector<SelfLearnAddCount>{{"已有", 9}, {"30561", 4}, {"30562", 1}}));
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kSelfLearnAddCountPath);
  ASSERT_EQ(sent.size(), 1u);
  // Query order here is brand, package, class, then the date, with its blank as %20 and colons as
  // %3A.
  EXPECT_TRUE(sent[0].target.ends_with("&brandId=556353970&packageId=3056&classId=52011&lastDate=2023-09-01%2008%3A00%3A00"))
      << sent[0].target;

  ASSERT_TRUE(service_.QueueCannedAnswer(kPaperAddCountPath, 200, SuccessWithData("6")));
  std::int32_t count = 0;
  ASSERT_EQ(client_->GetPaperWorkAddCount(880, 52011, "1997-07-01 14:25:12", count), 1);
  EXPECT_EQ(count, 6);
  sent = service_.RequestsTo(kPaperAddCountPath);
  ASSERT_EQ(sent.size(), 1u);
  // The paper count sends code, class and date first and puts brandId last.
  EXPECT_TRUE(sent[0].target.ends_with("&codeId=880&classId=52011&lastDate=1997-07-01%2014%3A25%3A12&brandId=556353970"))
      << sent[0].target;
}

TEST_F(HomeworkTest, UnitTestsAndBooksArePagedCachedAndReadBackOffline) {
  ASSERT_TRUE(service_.QueueCannedAnswer(
      kUnitTestsPath, 200,
      PageWith(R"([{"codeId":880,"classId":"52011","resourceName":"Unit 1 测试"},{"codeId":881,"classId":"12a"}])")));
  std::vector<UnitTestWorkRecord> tests;
  std::int32_t pageCount = 0;
  ASSERT_EQ(client_->GetClassUnitTestWorks(tests, "52011,52012", 2, 10, pageCount), 1);
  EXPECT_EQ(pageCount, 4);
  // Class id "12a" reads 12, a missing name is empty, and the last two fields stay 0.
  EXPECT_EQ(tests, (std::vector<UnitTestWorkRecord>{{880, 52011, "Unit 1 测试", 0, 0}, {881, 12, "", 0, 0}}));
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kUnitTestsPath);
  ASSERT_EQ(sent.size(), 1u);
  // classIds decodes back with its comma. The unit-test target ends with brand and paging, so
  // classIds sits earlier in the query.
  EXPECT_EQ(sent[0].params["classIds"], "52011,52012");
  EXPECT_TRUE(sent[0].target.ends_with("&brandId=556353970&page=2&pageSize=10")) << sent[0].target;
  // Each unit test is cached under a key made of its code id and class id.
  EXPECT_NE(LoadUnitTestJob(MakeCodeClassKey(880, 52011)).find("Unit 1 测试"), std::string::npos);

  ASSERT_TRUE(service_.QueueCannedAnswer(
      kBooksPath, 200, PageWith(R"([{"productId":3056,"productName":"英语三上","cover":"c.png","classIds":"52011,52012"}])")));
  std::vector<ServiceProductRecord> books;
  ASSERT_EQ(client_->GetSelfLearnBooks(books, "52011,52012", 1, 4, pageCount), 1);
  ASSERT_EQ(books.size(), 1u);
  EXPECT_EQ(books[0].productId, 3056);
  EXPECT_EQ(books[0].productName, "英语三上");
  EXPECT_EQ(books[0].cover, "c.png");
  EXPECT_EQ(books[0].classIds, "52011,52012");
  sent = service_.RequestsTo(kBooksPath);
  ASSERT_EQ(sent.size(), 1u);
  // For books, classIds is part of the ending, with its comma encoded as %2C.
  EXPECT_TRUE(sent[0].target.ends_with("&brandId=556353970&classIds=52011%2C52012&page=1&pageSize=4"))
      << sent[0].target;

  // The page count is taken before the list is looked at.
  struct Case {
    const char* path;
    std::string body;
    std::int32_t pageCount;
  };
  // The page count is written before the list is examined. A null or missing list still leaves 3
  // or 5, and a bad element leaves PageWith's 4. Data that is null stops before any page count, so
  // -1 stays.
  const std::vector<Case> failures{
      {kUnitTestsPath, SuccessWithData(R"({"pageCount":3,"pageList":null})"), 3},
      {kBooksPath, SuccessWithData(R"({"pageCount":5})"), 5},
      {kUnitTestsPath, SuccessWithData("null"), -1},
      {kBooksPath, PageWith(R"([{"productId":"3056"}])"), 4},
      {kUnitTestsPath, PageWith(R"([{"codeId":[]}])"), 4},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.body);
    ASSERT_TRUE(service_.QueueCannedAnswer(c.path, 200, c.body));
    std::int32_t count = -1;
    std::vector<UnitTestWorkRecord> noTests;
    std::vector<ServiceProductRecord> noBooks;
    int result = std::string(c.path) == kUnitTestsPath ? client_->GetClassUnitTestWorks(noTests, "52011", 1, 10, count)
                                                       : client_->GetSelfLearnBooks(noBooks, "52011", 1, 4, count);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count, c.pageCount);
    EXPECT_TRUE(noTests.empty() && noBooks.empty());
  }

  SetOffline(true);
  ASSERT_TRUE(service_.ForgetRequests());
  std::vector<UnitTestWorkRecord> offlineTests;
  // Offline, the cached unit tests come back with a page count of 1 and both records, with no
  // request made.
  ASSERT_EQ(client_->GetClassUnitTestWorks(offlineTests, "52011,52012", 1, 10, pageCount), 1);
  EXPECT_EQ(pageCount, 1);
  EXPECT_EQ(offlineTests.size(), 2u);
  std::vector<ServiceProductRecord> offlineBooks;
  ASSERT_EQ(client_->GetSelfLearnBooks(offlineBooks, "52011,52012", 1, 4, pageCount), 1);
  // The offline books equal the ones read online, field for field.
  EXPECT_EQ(offlineBooks, books);
  EXPECT_TRUE(service_.RequestsTo(kUnitTestsPath).empty());
  EXPECT_TRUE(service_.RequestsTo(kBooksPath).empty());
}

TEST_F(HomeworkTest, UnitTestAndSelfStudySubmissionsCarryTheirClassAndKind) {
  ASSERT_TRUE(service_.QueueCannedAnswer(
      kUnitSubmitPath, 200,
      SuccessWithData(R"([{"doWorkId":"u1","codeId":880,"userId":7,"userName":"小明","packageId":3056,"moduleId":5}])")));
  service_test::SubmissionCall unit = service_test::CallForSubmissions(
      [&](std::vector<DoWorkRecord>& works) { return client_->GetStudentUnitTestWorks(52011, 880, works); }, false);
  ASSERT_EQ(unit.result, 1);
  ASSERT_EQ(unit.rows.size(), 1u);
  EXPECT_EQ(unit.rows[0][0], "u1");
  EXPECT_EQ(unit.rows[0][2], "小明");
  EXPECT_EQ(unit.rows[0][4], "3056");
  // The last three cells of a unit-test submission are kind 2, the class asked for, and the code
  // id.
  EXPECT_EQ((std::vector<std::string>(unit.rows[0].end() - 3, unit.rows[0].end())),
            (std::vector<std::string>{"2", "52011", "880"}));
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kUnitSubmitPath);
  ASSERT_EQ(sent.size(), 1u);
  // The unit-test submission query ends with the class as classIds and then codeId.
  EXPECT_TRUE(sent[0].target.ends_with("&classIds=52011&codeId=880")) << sent[0].target;

  ASSERT_TRUE(service_.QueueCannedAnswer(
      kSelfLearnWorksPath, 200,
      SuccessWithData(R"([{"doWorkId":"s1","packageId":3056,"cId":"30561","codeId":9,"actualScore":90}])")));
  service_test::SubmissionCall self = service_test::CallForSubmissions(
      [&](std::vector<DoWorkRecord>& works) { return client_->GetSelfLearnWorks(52011, "30561", 3056, works); }, false);
  ASSERT_EQ(self.result, 1);
  ASSERT_EQ(self.rows.size(), 1u);
  EXPECT_EQ(self.rows[0][4], "3056");
  EXPECT_EQ(self.rows[0][5], "30561");
  EXPECT_EQ(self.rows[0][15], "90");
  // Self-study submissions are kind 3 with the class asked for. Their code id stays 0 although the
  // answer held 9.
  EXPECT_EQ((std::vector<std::string>(self.rows[0].end() - 3, self.rows[0].end())),
            (std::vector<std::string>{"3", "52011", "0"}))
      << "only unit tests read the code id";
  sent = service_.RequestsTo(kSelfLearnWorksPath);
  ASSERT_EQ(sent.size(), 1u);
  // The self-study query names the chapter as cid, after brand and class, with packageId last.
  EXPECT_TRUE(sent[0].target.ends_with("&brandId=556353970&classId=52011&cid=30561&packageId=3056")) << sent[0].target;

  // Offline both come back from the cache, nothing asked.
  SetOffline(true);
  ASSERT_TRUE(service_.ForgetRequests());
  service_test::SubmissionCall unitOffline = service_test::CallForSubmissions(
      [&](std::vector<DoWorkRecord>& works) { return client_->GetStudentUnitTestWorks(52011, 880, works); }, false);
  service_test::SubmissionCall selfOffline = service_test::CallForSubmissions(
      [&](std::vector<DoWorkRecord>& works) { return client_->GetSelfLearnWorks(52011, "30561", 3056, works); }, false);
  EXPECT_EQ(unitOffline.rows, unit.rows);
  EXPECT_EQ(selfOffline.rows, self.rows);
  // A chapter never read online has no cache, so the offline call gives 0.
  service_test::SubmissionCall otherChapter = service_test::CallForSubmissions(
      [&](std::vector<DoWorkRecord>& works) { return client_->GetSelfLearnWorks(52011, "30562", 3056, works); }, false);
  EXPECT_EQ(otherChapter.result, 0);
  EXPECT_TRUE(service_.RequestsTo(kUnitSubmitPath).empty());
  EXPECT_TRUE(service_.RequestsTo(kSelfLearnWorksPath).empty());
}

}  // namespace
