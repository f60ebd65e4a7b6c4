// The operations that change published homework, against the stand-in
// service: the "checkWork" event, answer cards assigned to a student or
// rejected, comments stored and read back intact, and withdrawal, which
// removes the work from the service's lists and (only when the service
// accepted it) from the teacher's local cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "records/do_work_record.h"
#include "service/json_text.h"
#include "service/tests/canned_answer_table.h"
#include "service/tests/service_test_support.h"
#include "service/web_api_events.h"
#include "store/work_records_db.h"

namespace {

using service_test::CannedCase;
using service_test::CannedOperation;
using service_test::SuccessWithData;
using service_test::Uncached;
using Rows = std::vector<std::vector<std::string>>;
namespace demo = standin::demo;

// Paths of the five endpoints. Recorded requests and canned answers are matched by these exact
// texts, so each must equal the path the client sends, version prefix included, or the checks find
// nothing.
constexpr char kEventPath[] = "/v5/vestrawork/workEventTriggler";
constexpr char kUserInfoPath[] = "/v1/vestrawork/update_work_user_info";
constexpr char kStatusPath[] = "/v1/vestrawork/update_unit_test_work_status";
constexpr char kCommentPath[] = "/v1/vestrawork/comment";
constexpr char kDelWorkPath[] = "/v2/vestrawork/del_work";

std::string Text(std::int64_t number) { return std::to_string(number); }

// What the teacher's withdrawal does with the answer: local work goes only
// with the service's yes.
int WithdrawWork(ZWebApiObj& client, const std::string& workId, std::int32_t batchId) {
  // DelWork's result is returned unchanged. The cached work is deleted only when it is exactly 1,
  // so a 0 or any other value leaves the cached row in place.
  int result = client.DelWork(workId);
  if (result == 1) DeleteMyFixUpJob(workId, batchId);
  return result;
}

class WorkEventsTest : public service_test::SignedInWorkTest {
 protected:
  // The newest of the demo teacher's works that has submissions, with its
  // batch: it is on the first page of the list.
  Rows NewestSubmittedWork() {
    // Column 0 is the work id and column 1 its batch id. Ordering by publish date and then batch
    // id, both newest first, matches the list. Work id breaks ties inside a batch, so the same
    // work is picked on every run.
    return Standin(
        "SELECT w.work_id, w.batch_id FROM homework_works w JOIN homework_batches b ON b.batch_id = w.batch_id"
        " WHERE b.publish_user_id = " +
        Text(demo::kTeacherUserId) +
        " AND EXISTS (SELECT 1 FROM homework_submissions s WHERE s.work_id = w.work_id)"
        " ORDER BY b.publish_date DESC, b.batch_id DESC, w.work_id LIMIT 1");
  }

  Rows Submissions(const std::string& workId) {
    // Each row holds do_work_id, user_id and comment_content, in submit order with do_work_id
    // breaking ties. Indexes 0 and 1 therefore name the same two submissions on every read. The
    // work id is pasted into the SQL text as it is.
    return Standin("SELECT do_work_id, user_id, comment_content FROM homework_submissions WHERE work_id = '" +
                   workId + "' ORDER BY submit_date, do_work_id");
  }
};

// ---- Withdrawal -------------------------------------------------------------

TEST_F(WorkEventsTest, AWithdrawnWorkLeavesTheServicesListsAndTheLocalCache) {
  // The logs are opened before any call, so the withdrawal's URL line and answer line land in the
  // file that is read near the end.
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  Rows work = NewestSubmittedWork();
  ASSERT_EQ(work.size(), 1u);
  const std::string workId = work[0][0];
  const std::int32_t batchId = std::stoi(work[0][1]);
  std::vector<PublishedWorkRecord> page;
  std::int32_t pageCount = 0;
  // Reading the first page is what puts the work into the local cache. Without it the cache check
  // just below fails before the withdrawal is ever tried.
  ASSERT_EQ(client_->GetPublishWorkRecords(page, 1, pageCount), 1);
  ASSERT_FALSE(LoadMyFixUpJob(workId).json.empty()) << "the list cached the work";
  ASSERT_FALSE(Submissions(workId).empty());

  // The withdrawal goes through WithdrawWork, so the local deletion depends on the same answer the
  // client received.
  EXPECT_EQ(WithdrawWork(*client_, workId, batchId), 1);
  EXPECT_TRUE(LoadMyFixUpJob(workId).json.empty());
  const std::string where = " WHERE work_id = '" + workId + "'";
  // The work, its receivers and its submissions are checked table by table. When one is left
  // behind, the failure names that table.
  for (const char* table : {"homework_works", "homework_receivers", "homework_submissions"}) {
    EXPECT_EQ(Standin(std::string("SELECT COUNT(*) FROM ") + table + where)[0][0], "0") << table;
  }
  std::vector<DoWorkRecord> submissions;
  // Here 0 means the service no longer answers for the work at all; it is not an empty submission
  // list.
  EXPECT_EQ(client_->GetStudentSubmitWorks(workId, submissions), 0) << "the service no longer knows the work";
  std::vector<PublishedWorkRecord> after;
  ASSERT_EQ(client_->GetPublishWorkRecords(after, 1, pageCount), 1);
  for (const PublishedWorkRecord& record : after) {
    for (const PublishedWorkTarget& target : record.workList) EXPECT_NE(target.workId, workId);
  }

  // Exactly one withdrawal request is sent. It is a GET whose target is the path, then the auth
  // query, then workId appended last.
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kDelWorkPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[0].host, "work.brelo.example");
  const std::string target = std::string(kDelWorkPath) + "?" + client_->GetAuthQuery() + "&workId=" + workId;
  EXPECT_EQ(sent[0].target, target);
  // The user log must hold the full withdrawal URL line and the start of the answer line. Both are
  // searched by fixed text, so changing the log wording breaks these checks.
  const std::string log = testenv::ReadFile(logs.userPath);
  EXPECT_NE(log.find("撤回作业:http://work.brelo.example" + target), std::string::npos);
  EXPECT_NE(log.find("撤回作业结果JSON:{"), std::string::npos);

  // Withdrawing it again is refused, and another teacher's work is not his.
  EXPECT_EQ(client_->DelWork(workId), 0);
  Rows foreign = Standin(
      "SELECT w.work_id FROM homework_works w JOIN homework_batches b ON b.batch_id = w.batch_id"
      " WHERE b.publish_user_id != " +
      Text(demo::kTeacherUserId) + " LIMIT 1");
  if (!foreign.empty()) {
    // The call is refused with 0, and the other teacher's work row is still present afterwards.
    EXPECT_EQ(client_->DelWork(foreign[0][0]), 0);
    EXPECT_EQ(Standin("SELECT COUNT(*) FROM homework_works WHERE work_id = '" + foreign[0][0] + "'")[0][0], "1");
  }
}

// The answer decides alone whether local work is deleted: a refusal of any
// kind, even one that carries a non-zero "data", keeps it.
TEST_F(WorkEventsTest, OnlyAnAcceptedWithdrawalDeletesLocalWork) {
  // The operation stores a cached row for w-local under batch 7, withdraws it, and reports the
  // result text together with whether the row is now gone. A case's last field marks the answers
  // after which the row must be gone.
  std::map<std::string, CannedOperation> operations;
  operations[kDelWorkPath] = {[](ZWebApiObj& client) {
    JobCacheRecord row;
    row.json = R"({"batchId":7,"workList":[{"workId":"w-local"}]})";
    row.workInfo = R"({"workId":"w-local"})";
    row.batchId = 7;
    row.createTime = 1700000000;
    EXPECT_TRUE(SaveMyFixUpJob(WorkRecordsDb(), {{"w-local", row}}));
    int result = WithdrawWork(client, "w-local", 7);
    return Uncached(Text(result), LoadMyFixUpJob("w-local").json.empty());
  }};
  // From this table, a yes needs ret and errcode both to be the number 0, a msg to be present but
  // not necessarily "success", and data to be a non-zero number or true. Data given as text, an
  // object, null, false or 0 is a refusal and keeps the row. So is a missing field, a ret given as
  // text, an empty or non-JSON answer, or a top level that is not an object.
  const std::vector<CannedCase> cases{
      {"done", kDelWorkPath, SuccessWithData("1"), "1", true},
      {"data any non-zero number", kDelWorkPath, SuccessWithData("5"), "1", true},
      {"data true", kDelWorkPath, SuccessWithData("true"), "1", true},
      {"msg not success", kDelWorkPath, R"({"ret":0,"errcode":0,"msg":"ok","data":1})", "1", true},
      {"ret 1 with data 5", kDelWorkPath, R"({"ret":1,"errcode":0,"msg":"作业不存在","data":5})", "0"},
      {"errcode not 0 with data 1", kDelWorkPath, R"({"ret":0,"errcode":20004,"msg":"success","data":1})", "0"},
      {"data 0", kDelWorkPath, SuccessWithData("0"), "0"},
      {"data false", kDelWorkPath, SuccessWithData("false"), "0"},
      {"data null", kDelWorkPath, SuccessWithData("null"), "0"},
      {"data a text", kDelWorkPath, SuccessWithData(R"("1")"), "0"},
      {"data an object", kDelWorkPath, SuccessWithData(R"({"n":1})"), "0"},
      {"data missing", kDelWorkPath, R"({"ret":0,"errcode":0,"msg":"success"})", "0"},
      {"msg missing", kDelWorkPath, R"({"ret":0,"errcode":0,"data":1})", "0"},
      {"ret missing", kDelWorkPath, R"({"errcode":0,"msg":"success","data":1})", "0"},
      {"ret a text", kDelWorkPath, R"({"ret":"0","errcode":0,"msg":"success","data":1})", "0"},
      {"empty", kDelWorkPath, "", "0"},
      {"not JSON", kDelWorkPath, "<html>502</html>", "0"},
      {"token refused", kDelWorkPath, "401", "0"},
      {"top level null", kDelWorkPath, "null", "0"},
      {"top level an array", kDelWorkPath, R"([{"ret":0,"errcode":0,"msg":"success","data":1}])", "0"},
  };
  service_test::RunCannedCases(service_, *client_, operations, cases);
}

// ---- Comments ---------------------------------------------------------------

TEST_F(WorkEventsTest, ACommentReachesTheSubmissionsIntactAndIsReadBack) {
  Rows work = NewestSubmittedWork();
  ASSERT_EQ(work.size(), 1u);
  const std::string workId = work[0][0];
  // before holds every submission of the work. After each comment, the rows not named in the call
  // can then be checked as unchanged.
  const Rows before = Submissions(workId);
  ASSERT_GE(before.size(), 2u);
  // Two do-work ids joined by a comma, the form the comment call takes when one comment goes to
  // several submissions.
  const std::string ids = before[0][0] + "," + before[1][0];
  // These hold characters that need encoding in a query: ampersand, hash, percent, plus, equals,
  // semicolon, LF and CRLF. The last is the empty text, which must also be stored and so replaces
  // the comment written before it.
  const std::vector<std::string> comments{
      "读得很好 & 继续努力 #2\n下次注意语调\r\n加油!",
      "100% right? a=b+c;d",
      "",
  };
  for (const std::string& comment : comments) {
    SCOPED_TRACE(comment);
    // Recorded requests are cleared each round, so exactly one comment request is expected per
    // comment.
    ASSERT_TRUE(service_.ForgetRequests());
    EXPECT_EQ(client_->CommentWork(ids, comment), "success");
    Rows after = Submissions(workId);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0][2], comment);
    EXPECT_EQ(after[1][2], comment);
    for (std::size_t i = 2; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]) << "not named, not changed";

    // The comment goes as a POST with an empty body. Ids and content travel in the query and
    // decode back equal. The raw target holds no hash and no newline, so both were
    // percent-encoded.
    std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kCommentPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].body, "") << "no body: the query carries both";
    EXPECT_EQ(sent[0].params["doWorkIds"], ids);
    EXPECT_EQ(sent[0].params["content"], comment);
    EXPECT_EQ(sent[0].target.find('#'), std::string::npos);
    EXPECT_EQ(sent[0].target.find('\n'), std::string::npos);

    std::vector<DoWorkRecord> read;
    // The submissions are read back through the client and mapped by do-work id, so the check does
    // not depend on the order of the answer.
    ASSERT_EQ(client_->GetStudentSubmitWorks(workId, read), 1);
    std::map<std::string, std::string> byId;
    for (const DoWorkRecord& record : read) byId[record.strDoWorkId] = record.strCommentContent;
    EXPECT_EQ(byId[before[0][0]], comment);
    EXPECT_EQ(byId[before[1][0]], comment);
  }

  // A submission that is not the teacher's: the service's own words, and
  // nothing changes, not even the submissions named beside it.
  const Rows kept = Submissions(workId);
  // One unknown id in the list fails the whole call with the service's msg, and the known id
  // beside it keeps its earlier comment. An empty id list gets its own refusal text. kept is
  // compared whole to show nothing changed.
  EXPECT_EQ(client_->CommentWork(before[0][0] + ",no-such-submission", "不该保存"), "作业不存在");
  EXPECT_EQ(client_->CommentWork("", "不该保存"), "缺少参数doWorkIds");
  EXPECT_EQ(Submissions(workId), kept);
}

TEST_F(WorkEventsTest, TheDemoTeachersEarlierCommentIsReadBack) {
  // The demo data holds exactly two commented submissions, and both belong to one work.
  Rows commented = Standin("SELECT work_id, do_work_id FROM homework_submissions WHERE comment_content != ''"
                           " ORDER BY do_work_id");
  ASSERT_EQ(commented.size(), 2u);
  ASSERT_EQ(commented[0][0], commented[1][0]);
  std::vector<DoWorkRecord> read;
  ASSERT_EQ(client_->GetStudentSubmitWorks(commented[0][0], read), 1);
  std::vector<std::string> withComment;
  for (const DoWorkRecord& record : read) {
    if (!record.strCommentContent.empty()) {
      // Every non-empty comment read back must be the demo comment.
      EXPECT_EQ(record.strCommentContent, demo::kDemoComment);
      withComment.push_back(record.strDoWorkId);
    }
  }
  // The ids are sorted because the answer's order need not follow the do_work_id order of the
  // query.
  std::sort(withComment.begin(), withComment.end());
  EXPECT_EQ(withComment, (std::vector<std::string>{commented[0][1], commented[1][1]}));
  // The only stored event in the demo data is one checkWork for that same work.
  EXPECT_EQ(Standin("SELECT work_id, event_name FROM work_events"), (Rows{{commented[0][0], "checkWork"}}));
}

TEST_F(WorkEventsTest, ACommentsResultIsTheServicesMsgOrTheFailuresText) {
  std::map<std::string, CannedOperation> operations;
  operations[kCommentPath] = {[](ZWebApiObj& client) { return Uncached(client.CommentWork("d1,d2", "好")); }};
  // The result is the msg exactly as given, whatever ret and errcode say. A refused answer whose
  // msg is "success" returns "success", and case differences pass through. A missing ret, errcode
  // or msg, an object msg, or a top level that is not an object gives the format-error text. A
  // number msg comes back as its digits, e.g. 7 gives "7". Empty and non-JSON answers each give
  // their own fixed text.
  const std::vector<CannedCase> cases{
      {"success", kCommentPath, SuccessWithData("2"), "success"},
      {"success without data", kCommentPath, R"({"ret":0,"errcode":0,"msg":"success"})", "success"},
      {"msg differs in case", kCommentPath, R"({"ret":0,"errcode":0,"msg":"SUCCESS"})", "SUCCESS"},
      {"refused", kCommentPath, R"({"ret":1,"errcode":20004,"msg":"作业不存在"})", "作业不存在"},
      {"refused saying success", kCommentPath, R"({"ret":1,"errcode":3,"msg":"success"})", "success"},
      {"empty", kCommentPath, "", "连接服务器失败"},
      {"not JSON", kCommentPath, "<html>", "JSON解析失败"},
      {"ret missing", kCommentPath, R"({"errcode":0,"msg":"success"})", "服务器应答格式错误"},
      {"errcode missing", kCommentPath, R"({"ret":0,"msg":"success"})", "服务器应答格式错误"},
      {"msg missing", kCommentPath, R"({"ret":0,"errcode":0})", "服务器应答格式错误"},
      {"msg a number, read as text", kCommentPath, R"({"ret":0,"errcode":0,"msg":7})", "7"},
      {"msg an object", kCommentPath, R"({"ret":0,"errcode":0,"msg":{"t":"success"}})", "服务器应答格式错误"},
      {"top level null", kCommentPath, "null", "服务器应答格式错误"},
      {"top level a text", kCommentPath, R"("success")", "服务器应答格式错误"},
  };
  service_test::RunCannedCases(service_, *client_, operations, cases);
}

// ---- The check event ------------------------------------------------------

TEST_F(WorkEventsTest, TheCheckEventCarriesTheCollectedSubmissionsAndIsStored) {
  // The logs are opened first, so every send's URL and body line can be found afterwards.
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  Rows work = NewestSubmittedWork();
  ASSERT_EQ(work.size(), 1u);
  const std::string workId = work[0][0];
  const Rows submissions = Submissions(workId);
  struct Case {
    std::vector<std::string> ids;
    std::string body;
  };
  // Each case lists the ids to send and the exact compact body expected: eventArgs first, with
  // addDoWorkIds before workId, then eventName. An empty id list still sends an empty array.
  const std::vector<Case> cases{
      {{submissions[0][0], submissions[1][0]},
       R"({"eventArgs":{"addDoWorkIds":[")" + submissions[0][0] + R"(",")" + submissions[1][0] +
           R"("],"workId":")" + workId + R"("},"eventName":"checkWork"})"},
      {{}, R"({"eventArgs":{"addDoWorkIds":[],"workId":")" + workId + R"("},"eventName":"checkWork"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ASSERT_TRUE(service_.ForgetRequests());
    // WorkEventTrigger returns nothing. The recorded request, the stored row and the log are the
    // only effects to check.
    client_->WorkEventTrigger(workId, c.ids);
    std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kEventPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, c.body);
    EXPECT_EQ(sent[0].contentType, "application/json");
    EXPECT_EQ(sent[0].target, std::string(kEventPath) + "?" + client_->GetAuthQuery());
    // Newest event first. It must hold the teacher, the event name, the work and the id array as
    // compact JSON, rebuilt here from the expected body; e.g. the empty case stores [].
    Rows stored = Standin("SELECT user_id, event_name, work_id, do_work_ids FROM work_events ORDER BY event_id DESC");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored[0], (std::vector<std::string>{Text(demo::kTeacherUserId), "checkWork", workId,
                                                   webapi::CompactJson(webapi::ParseJsonText(c.body).value()
                                                                           ["eventArgs"]["addDoWorkIds"])}));
    const std::string log = testenv::ReadFile(logs.userPath);
    // The log line is the full URL, then "-Body:", then the body, with no blank between them.
    EXPECT_NE(log.find("发送检查作业通知:http://work.brelo.example" + sent[0].target + "-Body:" + c.body),
              std::string::npos);
  }
  // The answer line has been written at least once across both sends.
  EXPECT_NE(testenv::ReadFile(logs.userPath).find("发送检查作业通知结果JSON:{"), std::string::npos);

  // A refused or broken answer is swallowed: the call just returns.
  const std::size_t storedBefore = Standin("SELECT event_id FROM work_events").size();
  client_->WorkEventTrigger("no-such-work", {"x"});
  for (const char* answer : {"", "{", "null", R"({"ret":1,"errcode":2,"msg":"忙","data":"x"})"}) {
    // With a canned answer queued, nothing is stored, as the final count shows. Each of these
    // answers is empty, cut off, null, or a refusal, and WorkEventTrigger still returns normally
    // after each.
    ASSERT_TRUE(service_.QueueCannedAnswer(kEventPath, 200, answer));
    client_->WorkEventTrigger(workId, {"x"});
  }
  EXPECT_EQ(Standin("SELECT event_id FROM work_events").size(), storedBefore);
}

// ---- Answer cards -----------------------------------------------------------

TEST_F(WorkEventsTest, AnswerCardsAreAssignedToAStudentOrRejectedWithAReason) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  Rows work = NewestSubmittedWork();
  ASSERT_EQ(work.size(), 1u);
  const Rows submissions = Submissions(work[0][0]);
  // The other user is neither the first submission's owner nor the teacher, with the lowest id
  // picked, so the assignment shows a real change of owner.
  Rows other = Standin("SELECT user_id, real_name FROM users WHERE user_id != " + submissions[0][1] +
                       " AND user_id != " + Text(demo::kTeacherUserId) + " ORDER BY user_id LIMIT 1");
  ASSERT_EQ(other.size(), 1u);
  // The body is a JSON array of objects, each naming the do-work id, the new user id as a number,
  // and that user's name.
  const std::string body = R"([{"doWorkId":")" + submissions[0][0] + R"(","userId":)" + other[0][0] +
                           R"(,"userName":")" + other[0][1] + R"("}])";
  // 1 means accepted. The request carries the body unchanged, an assignment row is stored, and the
  // submission's own user_id becomes the new student's.
  EXPECT_EQ(client_->UpdateWorkUserInfo(body), 1);
  EXPECT_EQ(service_.RequestsTo(kUserInfoPath).at(0).body, body);
  EXPECT_EQ(Standin("SELECT user_id, user_name FROM submission_assignments WHERE do_work_id = '" +
                    submissions[0][0] + "'"),
            (Rows{{other[0][0], other[0][1]}}));
  EXPECT_EQ(Submissions(work[0][0])[0][1], other[0][0]) << "the submission is the student's now";
  // An unknown user id, an empty array and non-JSON text are each refused with 0.
  EXPECT_EQ(client_->UpdateWorkUserInfo(R"([{"doWorkId":"d","userId":999999999,"userName":"无此人"}])"), 0);
  EXPECT_EQ(client_->UpdateWorkUserInfo("[]"), 0);
  EXPECT_EQ(client_->UpdateWorkUserInfo("不是JSON"), 0);

  const std::vector<std::string> reasons{"答题卡学生ID未填涂或图片无法识别", "非班级学生", "答题卡B面图片无法识别"};
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    const std::string key = "card-" + Text(static_cast<std::int64_t>(i));
    EXPECT_EQ(client_->UpdateUnitTestWorkStatus(key, reasons[i]), 1);
    const std::string sent = service_.RequestsTo(kStatusPath).back().body;
    // The body is a one-element array holding key and value.
    EXPECT_EQ(sent, R"([{"key":")" + key + R"(","value":")" + reasons[i] + R"("}])");
    EXPECT_EQ(Standin("SELECT reason FROM submission_rejections WHERE do_work_id = '" + key + "'"),
              (Rows{{reasons[i]}}));
    // In this log line the URL is followed directly by "Body:", without the dash the event log
    // uses.
    EXPECT_NE(testenv::ReadFile(logs.userPath).find("上传无效作业:http://work.brelo.example" +
                                                     std::string(kStatusPath) + "?" + client_->GetAuthQuery() +
                                                     "Body:" + sent),
              std::string::npos);
  }
  EXPECT_EQ(client_->UpdateUnitTestWorkStatus("", "非班级学生"), 0) << "the service refuses an empty key";
}

TEST_F(WorkEventsTest, AnswerCardCallsSucceedOnlyWhenDataIsOne) {
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  const std::string parseFailed = "上传无效作业结果解析失败";
  const std::string succeeded = "上传无效作业成功";
  // Counts every occurrence of a line in the whole log. Searching again from one past each hit
  // also finds overlapping ones; e.g. "aa" in "aaa" counts 2.
  auto count = [&](const std::string& line) {
    const std::string log = testenv::ReadFile(logs.userPath);
    std::size_t n = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  };
  std::map<std::string, CannedOperation> operations;
  operations[kUserInfoPath] = {[](ZWebApiObj& client) {
    return Uncached(Text(client.UpdateWorkUserInfo(R"([{"doWorkId":"d","userId":1,"userName":"名"}])")));
  }};
  // The rejection also shows which of its two result lines it wrote.
  operations[kStatusPath] = {[&](ZWebApiObj& client) {
    // Counts are taken before and after the call. The log keeps every earlier case's lines, so
    // only the difference shows which result line this call wrote.
    const std::size_t failedBefore = count(parseFailed);
    const std::size_t doneBefore = count(succeeded);
    std::string result = Text(client.UpdateUnitTestWorkStatus("d", "非班级学生"));
    if (count(parseFailed) != failedBefore) result += " logged failure";
    if (count(succeeded) != doneBefore) result += " logged success";
    return Uncached(result);
  }};
  std::vector<CannedCase> cases;
  for (const char* path : {kUserInfoPath, kStatusPath}) {
    const bool status = std::string(path) == kStatusPath;
    const std::string failed = status ? "0 logged failure" : "0";
    // Both paths share these cases. Success needs data 1 or true, with or without ret, errcode and
    // msg. Data 0, 2, text or missing, a top-level array, and null all give 0. Only the rejection
    // call logs: the success line after a yes, and the parse-failure line only for an empty or
    // non-JSON answer. Other refusals write neither line.
    const std::vector<CannedCase> each{
        {"data 1", path, SuccessWithData("1"), status ? "1 logged success" : "1"},
        {"data 1 without the convention", path, R"({"data":1})", status ? "1 logged success" : "1"},
        {"data true", path, SuccessWithData("true"), status ? "1 logged success" : "1"},
        {"data 0", path, SuccessWithData("0"), "0"},
        {"data 2", path, SuccessWithData("2"), "0"},
        {"data a text", path, SuccessWithData(R"("1")"), "0"},
        {"data missing", path, R"({"ret":0,"errcode":0,"msg":"success"})", "0"},
        {"top level an array", path, R"([{"data":1}])", "0"},
        {"top level null", path, "null", "0"},
        {"empty", path, "", failed},
        {"not JSON", path, "<html>", failed},
    };
    // The rejection path's cases follow the assignment path's cases in one table.
    cases.insert(cases.end(), each.begin(), each.end());
  }
  service_test::RunCannedCases(service_, *client_, operations, cases);
}

}  // namespace
