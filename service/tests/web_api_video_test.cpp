// The video-work and work-content operations against the stand-in service:
// what a class studied by itself and the video works it was given, the
// students' first scores and answer items as the service keeps them, the
// resources of a work and the order of a paper's questions; the service's
// refusals, values that reach it intact, and answers of every shape under
// this family's success rule ("msg" alone decides).
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "service/tests/canned_answer_table.h"
#include "service/tests/service_test_support.h"
#include "standins/service/demo_messages_video.h"

namespace {

using service_test::CannedCase;
using service_test::CannedOperation;
using service_test::StandinRows;
using service_test::StandinTest;
using service_test::SuccessWithData;
using Rows = std::vector<std::vector<std::string>>;
namespace demo = standin::demo;

constexpr char kSelfLearnPath[] = "/v5/vestrawork/getVideoWorkSelfLearnRecords";
constexpr char kSelfFirstScorePath[] = "/v5/vestrawork/getFirstVideoWorkLearnSelfScore";
constexpr char kSelfAnswersPath[] = "/v5/vestrawork/getSelfLearnVideoWorkAnswers";
constexpr char kPublishPath[] = "/v5/vestrawork/getVideoWorkPublishRecords";
constexpr char kContentsPath[] = "/v5/vestrawork/getWorkContents";
constexpr char kWorkFirstScorePath[] = "/v5/vestrawork/getFirstWorkScore";
constexpr char kWorkAnswersPath[] = "/v5/vestrawork/getUserVideoWorkAnswers";
constexpr char kOrderPath[] = "/v1/package/examinationOrder";
// Appended right after the auth query on every vestrawork request; the question-order request on
// the message host carries no such pair.
constexpr char kBrandPair[] = "&brandId=556353970";
// The first demo class's id as text, used as the class in the self-study test and as the other
// teacher's forbidden class in the refusal test.
const std::string kFirstClass = std::to_string(demo::kClasses[0].classId);

std::string Text(std::int64_t number) { return std::to_string(number); }
// Wraps a string id in single quotes so it compares as an SQL text literal; numeric ids such as
// class and user ids are spliced in bare.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

class VideoWorkTest : public StandinTest {
 protected:
  // Every test depends on the token obtained here, since each request target embeds
  // GetAuthQuery().
  void SetUp() override {
    StandinTest::SetUp();
    // If the base setup already failed fatally, the service or client may not be usable, so
    // signing in is skipped rather than run against them.
    if (HasFatalFailure()) return;
    TokenRecord token;
    ASSERT_EQ(client_->RequestToken(demo::kTeacherAccount, demo::kTeacherPassword, token), "success");
  }

  Rows Standin(const std::string& sql) { return StandinRows(service_, sql); }

  // Per student who tried the resource there, the first (or latest)
  // attempt's user, name and score, as the store holds them.
  Rows StoredAttempts(const std::string& classId, const std::string& workId, const std::string& versionId,
                      bool first) {
    // An empty workId selects self-study attempts, matching the work_id = '' filter used when
    // listing self-study resources. The fourth column is the chosen done_at and no caller reads
    // it. Rows are ordered by user_id because callers compare them with the service's list
    // position by position.
    return Standin(std::string("SELECT a.user_id, u.real_name, a.actual_score, ") + (first ? "MIN" : "MAX") +
                   "(a.done_at) FROM video_attempts a JOIN users u ON u.user_id = a.user_id WHERE a.class_id = " +
                   classId + " AND a.work_id = " + Quoted(workId) + " AND a.version_id = " + Quoted(versionId) +
                   " GROUP BY a.user_id ORDER BY a.user_id");
  }

  void ExpectScores(const std::vector<UserFirstScoreRecord>& scores, const Rows& stored) {
    // Comparison is by index, so the service must list students in the same user_id order as the
    // stored rows, not just the same set.
    ASSERT_EQ(scores.size(), stored.size());
    for (std::size_t i = 0; i < scores.size(); ++i) {
      EXPECT_EQ(scores[i].userId, stored[i][0]);
      EXPECT_EQ(scores[i].userName, stored[i][1]);
      // The stored text is parsed as a double and narrowed to float, so "87.5" equals 87.5f
      // exactly, as the record's float field would be.
      EXPECT_EQ(scores[i].actualScore, static_cast<float>(std::stod(stored[i][2])));
    }
  }

  // Every student's latest score, and the items he reached in paper order
  // with the ways he learnt each (only ways used) adding up to the learn
  // count; an item he never reached has no answer item.
  void ExpectAnswers(const std::vector<UserVideoAnswersRecord>& answers, const std::string& classId,
                     const std::string& workId, const std::string& versionId) {
    // Answers carry each student's latest attempt score, whereas the first-score calls are checked
    // against the earliest attempt.
    const Rows latest = StoredAttempts(classId, workId, versionId, false);
    ASSERT_EQ(answers.size(), latest.size());
    // Guards against an empty list matching an empty store, which would leave the item checks
    // below unexercised.
    ASSERT_FALSE(answers.empty());
    for (std::size_t i = 0; i < answers.size(); ++i) {
      const UserVideoAnswersRecord& student = answers[i];
      SCOPED_TRACE(student.userId);
      EXPECT_EQ(student.userId, latest[i][0]);
      EXPECT_EQ(student.userName, latest[i][1]);
      EXPECT_EQ(student.actualScore, static_cast<float>(std::stod(latest[i][2])));
      // One row per item of this resource that the student has a state for, in the paper's
      // order_no order. An item without a state row is expected to have no answer item.
      const Rows states = Standin(
          "SELECT s.item_version_id, s.mastered_status, s.watch_count, s.follow_count, s.answer_count"
          " FROM video_item_states s JOIN video_resource_items i ON i.item_version_id = s.item_version_id"
          " WHERE i.version_id = " + Quoted(versionId) + " AND s.user_id = " + student.userId +
          " AND s.class_id = " + classId + " AND s.work_id = " + Quoted(workId) + " ORDER BY i.order_no");
      ASSERT_EQ(student.userAnswers.size(), states.size());
      for (std::size_t k = 0; k < states.size(); ++k) {
        const VideoWorkAnswerItem& item = student.userAnswers[k];
        EXPECT_EQ(item.versionId, states[k][0]);
        EXPECT_EQ(Text(item.masteredStatus), states[k][1]);
        std::vector<LearnRecordEntry> ways;
        // Learn types 1, 2 and 3 read columns 2, 3 and 4 (watch, follow, answer counts). For
        // example, counts 2, 0, 1 give ways {{2,1},{1,3}} with the unused type 2 dropped, and a
        // learn count of 3.
        for (std::int32_t type = 1; type <= 3; ++type) {
          std::int32_t count = std::stoi(states[k][1 + static_cast<std::size_t>(type)]);
          if (count > 0) ways.push_back({count, type});
        }
        EXPECT_EQ(item.learnRecods, ways);
        std::int32_t total = 0;
        for (const LearnRecordEntry& way : ways) total += way.count;
        EXPECT_EQ(item.learnCount, total);
      }
    }
  }
};

TEST_F(VideoWorkTest, WhatAClassStudiedByItselfIsReadAsTheServiceKeepsIt) {
  // Opened before any call so the user log read at the end covers every request this test makes.
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  std::vector<VideoSelfLearnRecord> resources;
  ASSERT_EQ(client_->GetVideoWorkSelfLearnRecords(kFirstClass, resources), 1);
  // Self-study resources are those with an attempt whose work_id is empty for this class, each
  // listed once and ordered by version_id.
  const Rows stored = Standin(
      "SELECT DISTINCT r.version_id, r.resource_name, r.package_id, r.c_id FROM video_resources r"
      " WHERE r.version_id IN (SELECT version_id FROM video_attempts WHERE work_id = '' AND class_id = " +
      kFirstClass + ") ORDER BY r.version_id");
  Rows read;
  for (const VideoSelfLearnRecord& r : resources) read.push_back({r.versionId, r.resourceName, r.packageId, r.cId});
  ASSERT_EQ(read, stored);
  // The demo first class has exactly two self-study resources; the loop below therefore makes two
  // requests per path, which is what the later checks count.
  ASSERT_EQ(read.size(), 2u);
  std::vector<standin::testing::RecordedRequest> sent = service_.RequestsTo(kSelfLearnPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].host, "work.brelo.example");
  EXPECT_EQ(sent[0].target,
            std::string(kSelfLearnPath) + "?" + client_->GetAuthQuery() + kBrandPair + "&classId=" + kFirstClass);

  for (const VideoSelfLearnRecord& resource : resources) {
    SCOPED_TRACE(resource.versionId);
    std::vector<UserFirstScoreRecord> scores;
    ASSERT_EQ(client_->GetFirstVideoWorkLearnSelfScore(kFirstClass, resource.versionId, resource.packageId,
                                                       resource.cId, scores),
              1);
    ExpectScores(scores, StoredAttempts(kFirstClass, "", resource.versionId, true));
    std::vector<UserVideoAnswersRecord> answers;
    ASSERT_EQ(client_->GetSelfLearnVideoWorkAnswers(kFirstClass, resource.versionId, resource.packageId,
                                                    resource.cId, answers),
              1);
    ExpectAnswers(answers, kFirstClass, "", resource.versionId);
  }
  // The query names the c id "cid"; the answers call it "cId".
  const std::string pairs = std::string(kBrandPair) + "&classId=" + kFirstClass + "&versionId=" +
                            resources[0].versionId + "&packageId=" + resources[0].packageId +
                            "&cid=" + resources[0].cId;
  // Each path was requested once per resource; only the first request, made for resources[0], is
  // checked against the expected pairs.
  for (const char* path : {kSelfFirstScorePath, kSelfAnswersPath}) {
    sent = service_.RequestsTo(path);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].target, std::string(path) + "?" + client_->GetAuthQuery() + pairs);
  }
  std::string userLog = testenv::ReadFile(logs.userPath);
  // A user log mentioning any vestrawork path fails the test.
  EXPECT_EQ(userLog.find("vestrawork/get"), std::string::npos) << "the family logs nothing";
}

TEST_F(VideoWorkTest, TheWorksOfAClassTheirResourcesScoresAnswersAndQuestionOrder) {
  // Every demo class is walked, so each teacher-visible class's works, contents and per-resource
  // data are compared with the store.
  for (const demo::DemoClass& taught : demo::kClasses) {
    const std::string classId = Text(taught.classId);
    SCOPED_TRACE(classId);
    std::vector<VideoWorkPublishRecord> works;
    ASSERT_EQ(client_->GetVideoWorkPublishRecords(classId, works), 1);
    // The service must list a class's works newest first by publication time.
    const Rows storedWorks = Standin("SELECT work_id, work_name FROM video_works WHERE class_id = " + classId +
                                     " ORDER BY published_at DESC");
    Rows readWorks;
    for (const VideoWorkPublishRecord& w : works) readWorks.push_back({w.workId, w.workName});
    ASSERT_EQ(readWorks, storedWorks);
    // Ensures each class has works so the nested checks actually run.
    ASSERT_FALSE(works.empty());

    for (const VideoWorkPublishRecord& work : works) {
      std::vector<WorkContentRecord> contents;
      ASSERT_EQ(client_->GetWorkContents(work.workId, contents), 1);
      // A work's contents are its resources joined from video_resources, in the work's own
      // position order.
      const Rows storedContents = Standin(
          "SELECT r.package_id, r.c_id, r.module_id, r.version_id, r.parent_version_id, r.resource_type,"
          " r.resource_name FROM video_work_contents c JOIN video_resources r ON r.version_id = c.version_id"
          " WHERE c.work_id = " + Quoted(work.workId) + " ORDER BY c.position");
      Rows readContents;
      for (const WorkContentRecord& c : contents) {
        readContents.push_back(
            {c.packageId, c.cId, c.moduleId, c.versionId, c.parentVersionId, c.resourceType, c.resourceName});
      }
      ASSERT_EQ(readContents, storedContents);

      for (const WorkContentRecord& content : contents) {
        SCOPED_TRACE(work.workId + " " + content.versionId);
        std::vector<UserFirstScoreRecord> scores;
        ASSERT_EQ(client_->GetFirstWorkScore(work.workId, content.versionId, content.parentVersionId,
                                             content.resourceType, scores),
                  1);
        // Scores for a work resource come from attempts filtered by this class and work as well as
        // the version.
        ExpectScores(scores, StoredAttempts(classId, work.workId, content.versionId, true));
        std::vector<UserVideoAnswersRecord> answers;
        ASSERT_EQ(client_->GetUserVideoWorkAnswers(work.workId, content.versionId, answers), 1);
        ExpectAnswers(answers, classId, work.workId, content.versionId);

        std::vector<ExaminationOrderItem> order;
        ASSERT_EQ(client_->GetExaminationOrder(content.versionId, order), 1);
        // The paper's question order is the resource's items by order_no; orderNo is turned into
        // text below so it can be compared with the store's row.
        const Rows storedOrder = Standin(
            "SELECT item_version_id, question_id, order_no FROM video_resource_items WHERE version_id = " +
            Quoted(content.versionId) + " ORDER BY order_no");
        Rows readOrder;
        for (const ExaminationOrderItem& item : order) {
          readOrder.push_back({item.versionId, item.questionId, Text(item.orderNo)});
        }
        EXPECT_EQ(readOrder, storedOrder);
      }
    }
  }
  // The first request about the first demo work (its first resource):
  // pairs in their order; the question order goes to the message host
  // without the brand.
  const demo::DemoVideoWork& work = demo::kVideoWorks[0];
  const demo::DemoVideoResource& resource = demo::kVideoResources[static_cast<std::size_t>(work.resources[0])];
  // Returns the target of the first recorded request whose decoded parameter key equals value.
  // When none matches, it returns "no request", so a missing request shows up as a readable
  // mismatch instead of an out-of-range access.
  auto targetOf = [&](const char* path, const char* key, const std::string& value) {
    for (const standin::testing::RecordedRequest& request : service_.RequestsTo(path)) {
      auto found = request.params.find(key);
      if (found != request.params.end() && found->second == value) return request.target;
    }
    return std::string("no request");
  };
  // Shared beginning of the three vestrawork targets for this work; each operation then appends
  // its own pairs.
  const std::string prefix = "?" + client_->GetAuthQuery() + kBrandPair + "&workId=" + work.workId;
  EXPECT_EQ(targetOf(kContentsPath, "workId", work.workId), kContentsPath + prefix);
  EXPECT_EQ(targetOf(kWorkFirstScorePath, "workId", work.workId),
            kWorkFirstScorePath + prefix + "&versionId=" + resource.versionId + "&parentVersionId=" +
                resource.parentVersionId + "&resourceType=" + demo::kVideoMessageResourceType);
  EXPECT_EQ(targetOf(kWorkAnswersPath, "workId", work.workId),
            kWorkAnswersPath + prefix + "&versionId=" + resource.versionId);
  EXPECT_EQ(targetOf(kOrderPath, "versionId", resource.versionId),
            std::string(kOrderPath) + "?" + client_->GetAuthQuery() + "&versionId=" + resource.versionId);
  // The question order goes to the message host, unlike the work host checked in the self-study
  // test.
  EXPECT_EQ(service_.RequestsTo(kOrderPath).at(0).host, "msg.brelo.example");
}

// The service refuses what the teacher may not see or what is not where the
// call says; values with "&", "#", blanks or Chinese reach it as they are.
TEST_F(VideoWorkTest, RefusalsAppendNothingAndValuesReachTheServiceIntact) {
  // The first demo resource's own version and parent are reused, so each case differs from a valid
  // call in a single argument.
  const demo::DemoVideoResource& own = demo::kVideoResources[0];
  const char* work = demo::kVideoWorks[0].workId;
  // Holds "&", "#", blanks and Chinese. Unencoded, "&workId=" would split off a second pair, but
  // the service must receive the whole string as one workId.
  const std::string odd = "vw52011a&workId=vw52014a #片";
  // The first-score calls of self-study (class, version, package, c id)
  // and of a work (work, version, parent version, resource type).
  struct Case {
    const char* name;
    bool selfStudy;
    std::array<std::string, 4> args;
    const char* key;
    std::string sent;
  };
  // Each case names the parameter that is out of place and the exact value the service must have
  // decoded for it.
  const std::vector<Case> cases{
      {"a class unknown", true, {"99999", "vr3a0101", "pk3a", "c3a01"}, "classId", "99999"},
      {"a resource of another book", true, {kFirstClass, "vr3a0101", "pk4a", "c3a01"}, "packageId", "pk4a"},
      {"a work unknown", false, {odd, own.versionId, own.parentVersionId, "video"}, "workId", odd},
      {"a resource not in the work", false, {work, "vr3a0301", "u3a03", "video"}, "versionId", "vr3a0301"},
      {"another parent", false, {work, own.versionId, "u3a02 & u3a01", "video"}, "parentVersionId", "u3a02 & u3a01"},
      {"another type", false, {work, own.versionId, own.parentVersionId, "视频#2"}, "resourceType", "视频#2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears earlier recordings so the one request found below belongs to this case.
    ASSERT_TRUE(service_.ForgetRequests());
    // Pre-filled with one record: a refusal must neither append to the list nor clear it, so its
    // size stays 1.
    std::vector<UserFirstScoreRecord> scores{{"1", "已有的学生", 1.0f}};
    const auto& [first, second, third, fourth] = c.args;
    EXPECT_EQ(c.selfStudy ? client_->GetFirstVideoWorkLearnSelfScore(first, second, third, fourth, scores)
                          : client_->GetFirstWorkScore(first, second, third, fourth, scores),
              0);
    EXPECT_EQ(scores.size(), 1u);
    std::vector<standin::testing::RecordedRequest> sent =
        service_.RequestsTo(c.selfStudy ? kSelfFirstScorePath : kWorkFirstScorePath);
    ASSERT_EQ(sent.size(), 1u);
    // params holds the service's decoded values, so this checks the value arrived intact rather
    // than how it was encoded.
    EXPECT_EQ(sent[0].params[c.key], c.sent);
  }

  // A paper the service does not know, a class of another teacher.
  std::vector<ExaminationOrderItem> order;
  // A paper id with "#" is still sent whole, as the next check shows, and the refusal leaves the
  // list empty.
  EXPECT_EQ(client_->GetExaminationOrder("vr9z#1", order), 0);
  EXPECT_EQ(service_.RequestsTo(kOrderPath).back().params["versionId"], "vr9z#1");
  EXPECT_TRUE(order.empty());
  ZWebApiObj& other = service_test::FreshClient();
  // Cleared so that after the signed-in user changes, the rest of the test can only go through the
  // second teacher's client.
  client_ = nullptr;
  service_test::BecomeSignedInUser(demo::kSecondTeacherUserId);
  TokenRecord token;
  ASSERT_EQ(other.RequestToken(demo::kSecondTeacherAccount, demo::kSecondTeacherPassword, token), "success");
  std::vector<VideoWorkPublishRecord> works;
  // The first class belongs to the first teacher, so the second teacher's listing and the first
  // teacher's work contents are both refused.
  EXPECT_EQ(other.GetVideoWorkPublishRecords(kFirstClass, works), 0);
  std::vector<WorkContentRecord> contents;
  EXPECT_EQ(other.GetWorkContents(work, contents), 0);
  EXPECT_TRUE(works.empty() && contents.empty());
  // The sixth demo work belongs to the second teacher's own class, so the same call succeeds for
  // it.
  EXPECT_EQ(other.GetWorkContents(demo::kVideoWorks[5].workId, contents), 1) << "a work of the teacher's own class";
  EXPECT_FALSE(contents.empty());
}

// What the answer readers make of each element: a student without answer
// items, an item without learn records, scores as floats, ids as text.
TEST_F(VideoWorkTest, AnswerElementsAreReadWithTheirListsLeftOutOrGiven) {
  struct Case {
    const char* name;
    std::string data;
    int result;
    std::vector<UserVideoAnswersRecord> records;
  };
  // Missing lists and scalars default to empty, "" or 0; numeric ids become text; an integer score
  // becomes a float. A wrong type anywhere fails the whole call and appends nothing, even for a
  // well-formed earlier student.
  const std::vector<Case> cases{
      {"no answer items", R"([{"userId":2000001,"userName":"李雨萱","actualScore":87.5}])", 1,
       {{"2000001", "李雨萱", 87.5f, {}}}},
      {"an integer score", R"([{"userId":"s7","actualScore":90,"userAnswers":null}])", 1, {{"s7", "", 90.0f, {}}}},
      {"an item without learn records",
       R"([{"userId":1,"userAnswers":[{"versionId":"v1","masteredStatus":1,"learnCount":3}]}])", 1,
       {{"1", "", 0.0f, {{"v1", 1, 3, {}}}}}},
      {"items with learn records",
       R"([{"userId":1,"userAnswers":[{"versionId":"v1","learnCount":3,)"
       R"("learnRecods":[{"count":2,"type":1},{"count":1,"type":3}]},{"versionId":"v2","learnRecods":[]}]},)"
       R"({"userId":2}])",
       1,
       {{"1", "", 0.0f, {{"v1", 0, 3, {{2, 1}, {1, 3}}}, {"v2", 0, 0, {}}}}, {"2", "", 0.0f, {}}}},
      {"score a text", R"([{"userId":1,"actualScore":"87.5"}])", 0, {}},
      {"answer items an object", R"([{"userId":1,"userAnswers":{"versionId":"v1"}}])", 0, {}},
      {"an answer item a text", R"([{"userId":1,"userAnswers":["v1"]}])", 0, {}},
      {"learn records a text", R"([{"userId":1,"userAnswers":[{"learnRecods":"2"}]}])", 0, {}},
      {"a learn count a text", R"([{"userId":1,"userAnswers":[{"learnRecods":[{"count":"2"}]}]}])", 0, {}},
      {"a later student malformed", R"([{"userId":1},{"userId":{}}])", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Queues one canned reply for the next request to this path, so each case's call receives
    // exactly this body.
    ASSERT_TRUE(service_.QueueCannedAnswer(kWorkAnswersPath, 200, SuccessWithData(c.data)));
    std::vector<UserVideoAnswersRecord> answers;
    // The list starts empty for each case, so the expected records are exactly what the call
    // appended.
    EXPECT_EQ(client_->GetUserVideoWorkAnswers("w", "v", answers), c.result);
    EXPECT_EQ(answers, c.records);
  }

  // The question order: ids may come as numbers; the place must be a number.
  ASSERT_TRUE(service_.QueueCannedAnswer(kOrderPath, 200,
                                         SuccessWithData(R"([{"versionId":"q2","questionId":40002,"orderNo":2}])")));
  std::vector<ExaminationOrderItem> order;
  ASSERT_EQ(client_->GetExaminationOrder("v", order), 1);
  // The numeric questionId 40002 is read as the text "40002", while orderNo stays an integer.
  EXPECT_EQ(order, (std::vector<ExaminationOrderItem>{{"q2", "40002", 2}}));
  ASSERT_TRUE(service_.QueueCannedAnswer(kOrderPath, 200, SuccessWithData(R"([{"orderNo":"2"}])")));
  // A text orderNo is refused, and the record from the previous call remains, so a failed call
  // leaves the list untouched.
  EXPECT_EQ(client_->GetExaminationOrder("v", order), 0);
  EXPECT_EQ(order.size(), 1u);

  // A list the caller did not empty keeps the earlier answer's records.
  ASSERT_TRUE(service_.QueueCannedAnswer(kPublishPath, 200, SuccessWithData(R"([{"workId":"a","workName":"甲"}])")));
  // The two queued replies are consumed in order, one per call below.
  ASSERT_TRUE(service_.QueueCannedAnswer(kPublishPath, 200, SuccessWithData(R"([{"workId":7,"workName":"乙"}])")));
  std::vector<VideoWorkPublishRecord> works;
  ASSERT_EQ(client_->GetVideoWorkPublishRecords(kFirstClass, works), 1);
  ASSERT_EQ(client_->GetVideoWorkPublishRecords(kFirstClass, works), 1);
  // The second call appends after the first call's record instead of replacing it, and its numeric
  // workId 7 becomes "7".
  EXPECT_EQ(works, (std::vector<VideoWorkPublishRecord>{{"a", "甲"}, {"7", "乙"}}));
}

// Every operation with answers of every shape under the family's rule: the
// codes are read but do not decide, "msg" must be exactly "success", "data"
// must be there and be null or an array of objects.
TEST_F(VideoWorkTest, EachOperationSucceedsOnMsgAloneAndRefusesMalformedAnswers) {
  // Runs an operation on a list holding one record already; the outcome is
  // the result and how many records it appended.
  auto outcome = [](int result, std::size_t size) {
    // Renders "result +appended": for example, result 1 with a final list of three records gives
    // "1 +2". The second argument is true whenever records were appended.
    return service_test::Uncached(Text(result) + " +" + Text(static_cast<std::int64_t>(size) - 1), size != 1);
  };
  // Keyed by request path; each operation starts from a one-element list, so outcome can tell
  // appended records from the initial one.
  std::map<std::string, CannedOperation> operations;
  operations[kSelfLearnPath] = {[&](ZWebApiObj& c) {
    std::vector<VideoSelfLearnRecord> list(1);
    int result = c.GetVideoWorkSelfLearnRecords("1", list);
    return outcome(result, list.size());
  }};
  operations[kSelfFirstScorePath] = {[&](ZWebApiObj& c) {
    std::vector<UserFirstScoreRecord> list(1);
    int result = c.GetFirstVideoWorkLearnSelfScore("1", "v", "p", "c", list);
    return outcome(result, list.size());
  }};
  operations[kSelfAnswersPath] = {[&](ZWebApiObj& c) {
    std::vector<UserVideoAnswersRecord> list(1);
    int result = c.GetSelfLearnVideoWorkAnswers("1", "v", "p", "c", list);
    return outcome(result, list.size());
  }};
  operations[kPublishPath] = {[&](ZWebApiObj& c) {
    std::vector<VideoWorkPublishRecord> list(1);
    int result = c.GetVideoWorkPublishRecords("1", list);
    return outcome(result, list.size());
  }};
  operations[kContentsPath] = {[&](ZWebApiObj& c) {
    std::vector<WorkContentRecord> list(1);
    int result = c.GetWorkContents("w", list);
    return outcome(result, list.size());
  }};
  operations[kWorkFirstScorePath] = {[&](ZWebApiObj& c) {
    std::vector<UserFirstScoreRecord> list(1);
    int result = c.GetFirstWorkScore("w", "v", "p", "t", list);
    return outcome(result, list.size());
  }};
  operations[kWorkAnswersPath] = {[&](ZWebApiObj& c) {
    std::vector<UserVideoAnswersRecord> list(1);
    int result = c.GetUserVideoWorkAnswers("w", "v", list);
    return outcome(result, list.size());
  }};
  operations[kOrderPath] = {[&](ZWebApiObj& c) {
    std::vector<ExaminationOrderItem> list(1);
    int result = c.GetExaminationOrder("v", list);
    return outcome(result, list.size());
  }};

  // A text member of each operation's records, to be given an object.
  const std::map<std::string, std::string> textMember{
      {kSelfLearnPath, "cId"},       {kSelfFirstScorePath, "userName"}, {kSelfAnswersPath, "userId"},
      {kPublishPath, "workName"},    {kContentsPath, "moduleId"},       {kWorkFirstScorePath, "userId"},
      {kWorkAnswersPath, "userName"}, {kOrderPath, "questionId"},
  };
  struct Shape {
    const char* name;
    std::string body;
    const char* expected;
  };
  // Non-zero ret and errcode still succeed as long as both are present as numbers: "ret missing"
  // and "ret a text" fail. "msg" must match "success" exactly, and null or empty data succeeds
  // while appending nothing.
  const std::vector<Shape> shapes{
      {"codes other than 0", R"({"ret":7,"errcode":3,"msg":"success","data":[{}]})", "1 +1"},
      {"two elements", SuccessWithData("[{},{}]"), "1 +2"},
      {"data null", SuccessWithData("null"), "1 +0"},
      {"data empty", SuccessWithData("[]"), "1 +0"},
      {"empty", "", "0 +0"},
      {"token refused", "401", "0 +0"},
      {"not JSON", "<html>502</html>", "0 +0"},
      {"top level null", "null", "0 +0"},
      {"top level an array", R"([{"msg":"success","data":[]}])", "0 +0"},
      {"msg differs in case", R"({"ret":0,"errcode":0,"msg":"Success","data":[{}]})", "0 +0"},
      {"msg another text", R"({"ret":0,"errcode":0,"msg":"查询成功","data":[{}]})", "0 +0"},
      {"ret missing", R"({"errcode":0,"msg":"success","data":[{}]})", "0 +0"},
      {"errcode missing", R"({"ret":0,"msg":"success","data":[{}]})", "0 +0"},
      {"msg missing", R"({"ret":0,"errcode":0,"data":[{}]})", "0 +0"},
      {"ret a text", R"({"ret":"7","errcode":0,"msg":"success","data":[{}]})", "0 +0"},
      {"data missing", R"({"ret":0,"errcode":0,"msg":"success"})", "0 +0"},
      {"data an object", SuccessWithData("{}"), "0 +0"},
      {"data a number", SuccessWithData("1"), "0 +0"},
      {"an element a number", SuccessWithData("[{},1]"), "0 +0"},
      {"an element an array", SuccessWithData("[[]]"), "0 +0"},
  };
  std::vector<CannedCase> cases;
  for (const auto& [path, member] : textMember) {
    for (const Shape& shape : shapes) {
      // True only for shapes that append records; "0 +0" and "1 +0" leave the list at its single
      // initial record.
      bool fills = std::string(shape.expected) != "0 +0" && std::string(shape.expected) != "1 +0";
      cases.push_back({shape.name, path, shape.body, shape.expected, fills});
    }
    // A well-formed first element does not save the answer: an object in a text member of a later
    // element fails the whole call.
    cases.push_back({"a text member an object", path, SuccessWithData(R"([{"extra":1},{")" + member + R"(":{}}])"),
                     "0 +0"});
    // A number where text is expected is accepted and read as text, appending one record.
    cases.push_back({"a text member a number", path, SuccessWithData(R"([{")" + member + R"(":12}])"), "1 +1", true});
  }
  // Runs each of the 20 shapes plus the two member cases for each of the 8 paths, 176 cases in
  // all.
  service_test::RunCannedCases(service_, *client_, operations, cases);
}

}  // namespace
