// The correction operations against the stand-in service: a unit test's
// reference answers (compared with the stand-in's own paper) and their cache
// with the offline road; a homework published, handed in, corrected and read
// back; demo submissions corrected, posted and read back
// intact (Chinese, "&", "#" and line breaks in the texts); refusals and
// answers of every wrong shape for each operation; the three bodies written
// exactly, also under a comma-decimal locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <ctime>
#include <locale>
#include <map>
#include <string>
#include <vector>

#include "records/do_work_record.h"
#include "service/json_text.h"
#include "service/tests/canned_answer_table.h"
#include "standins/service/testing/demo_publish.h"
#include "service/tests/service_test_support.h"
#include "service/web_api_corrections.h"
#include "store/work_records_db.h"
#include "testing/locales.h"

namespace {

using service_test::CallOutcome;
using service_test::CannedCase;
using service_test::CannedOperation;
using service_test::SuccessWithData;
using service_test::Uncached;
using Rows = std::vector<std::vector<std::string>>;
namespace demo = standin::demo;

// Seven endpoint paths: the first four are result and reference reads, the last three are
// correction posts; the tests use them both to pick recorded requests out of the service and to
// key canned answers.
constexpr char kPaperAnswersPath[] = "/v1/vestrawork/examination/get_paper_answers";
constexpr char kCardResultPath[] = "/v1/vestrawork/examination/work_correct_contents";
constexpr char kListenResultPath[] = "/v1/vestrawork/examination/listen_work_correct_contents";
constexpr char kOnlineResultPath[] = "/v5/vestrawork/getWorkAnswers";
constexpr char kCorrectPaperPath[] = "/v1/vestrawork/examination/correct_paper";
constexpr char kCorrectListenPath[] = "/v1/vestrawork/examination/correct_listenspeak";
constexpr char kSaveAnswerPath[] = "/v5/vestrawork/saveCorrectAnswer";

// kFirstCode is the demo's first unit-test code id, narrowed to the int32 the records use; the
// expected body "codeId":7001 for CardResult below only holds while that id is 7001.
constexpr std::int32_t kFirstClass = 52011;
constexpr std::int32_t kFirstCode = static_cast<std::int32_t>(demo::kFirstUnitTestCodeId);
// Texts a teacher's marks carry: characters that a form or URL would cut.
constexpr char kAwkwardText[] = "Tom & Amy #2\n第二行：很好！";

// ---- Records made by the tests ------------------------------------------------

WorkCorrectResult CardResult(const std::string& doWorkId, std::int32_t userId) {
  // A unit-test correction with two questions; the second puts kAwkwardText in the answer and "&"
  // and "#" in the doodle URL, so any form or URL cutting would show in the read-back.
  WorkCorrectResult result;
  result.doWorkId = doWorkId;
  result.submitUserId = userId;
  result.codeId = kFirstCode;
  result.actualScore = 8.5f;
  // Aggregate order, as the expected body shows: version id, user answer, doodle URL, show id,
  // score, then two ints that come out as assess and sid.
  result.correctContents = {{"v-1", "A", "", "1", 2.0f, 1, 1},
                            {"v-2", kAwkwardText, "https://img.example/d&x#1.png", "2", 1.5f, 2, 2}};
  return result;
}

// Items go in as "r-2" then "r-1"; the map orders them by key, so the body lists "r-1" first.
// "r-1" has three answers, the last with empty content and type 0.
ListenSpeakItemScore ListenResult(const std::string& doWorkId, std::int32_t userId) {
  ListenSpeakItemScore scores;
  scores.strDoWorkID = doWorkId;
  scores.nSubmitUserID = userId;
  scores.nCodeID = 0;
  scores.fActualScore = 12.25f;
  scores.mapContentItem["r-2"] = {"r-2", 6.0f, 1, {}};
  scores.mapContentItem["r-1"] = {"r-1", 7.25f, 2, {{"I'm Amy.", 1}, {kAwkwardText, 2}, {"", 0}}};
  return scores;
}

// Online results carry no user or code id; each item holds one answer whose score matches the item
// score.
OnlineAnswerItemScore OnlineResult(const std::string& doWorkId) {
  OnlineAnswerItemScore scores;
  scores.strDoWorkID = doWorkId;
  scores.fActualScore = 4.5f;
  scores.mapContentItem["q-1"] = {"q-1", 2.0f, 1, {{"Let's", 1, 1, 2.0f}}};
  scores.mapContentItem["q-2"] = {"q-2", 0.5f, 2, {{kAwkwardText, 2, 2, 0.5f}}};
  return scores;
}

// What a read-back gives of what was sent: the service keeps the items,
// not the submission's head, and sends listening scores rounded.
template <typename Item>
std::map<std::string, Item> ItemsOf(const ContentItemScore<Item>& scores) {
  // Only the map is compared, so do-work id, user id and total score never enter the equality.
  // Every score sent here is already whole cents (6.0, 7.25, 2.0, 0.5), so the service's rounding
  // leaves them equal.
  return scores.mapContentItem;
}

// ---- Bodies -------------------------------------------------------------------

TEST(CorrectionBodiesTest, BodiesAreCompactSortedAndCarryEveryList) {
  // `empty` has no items, so its body must still carry "correctContents":[] rather than drop the
  // key.
  WorkCorrectResult empty;
  empty.doWorkId = "d1";
  empty.submitUserId = 7;
  empty.codeId = 9;
  empty.actualScore = 0.5f;
  ListenSpeakItemScore listen;
  listen.strDoWorkID = "d2";
  listen.nSubmitUserID = 3;
  listen.nCodeID = 4;
  listen.fActualScore = 2.0f;
  // 7.456 is expected as 7.46 in the body; item "a" carries a quote that must come out as \"
  // inside its content.
  listen.mapContentItem["b"] = {"b", 7.456f, 1, {}};
  listen.mapContentItem["a"] = {"a", 1.0f, 2, {{"x\"y", 1}}};
  OnlineAnswerItemScore online;
  online.strDoWorkID = "d3";
  online.fActualScore = 1.5f;
  // The item score 0.126 is expected rounded to 0.13, while the answer's own 0.25 is written as it
  // stands.
  online.mapContentItem["q"] = {"q", 0.126f, 1, {{"z", 2, 1, 0.25f}}};
  struct Case {
    const char* name;
    std::string body;
    std::string expected;
  } cases[] = {
      {"unit test without questions", webapi::UnitTestCorrectBody(empty),
       R"({"actualScore":0.5,"codeId":9,"correctContents":[],"doWorkId":"d1","submitUserId":7})"},
      {"unit test with questions, texts as they stand", webapi::UnitTestCorrectBody(CardResult("d", 5)),
       R"({"actualScore":8.5,"codeId":7001,"correctContents":[{"assess":1,"doodleUrl":"","score":2.0,"showId":"1","sid":1,"userAnswer":"A","versionId":"v-1"},)"
       R"({"assess":2,"doodleUrl":"https://img.example/d&x#1.png","score":1.5,"showId":"2","sid":2,"userAnswer":"Tom & Amy #2\n第二行：很好！","versionId":"v-2"}],"doWorkId":"d","submitUserId":5})"},
      {"listening: items by version id, scores to cents, empty answers as []", webapi::ListenSpeakCorrectBody(listen),
       R"({"actualScore":2.0,"codeId":4,"correctContents":[{"answers":[{"answerType":1,"content":"x\"y"}],"assess":2,"score":1.0,"versionId":"a"},{"answers":[],"assess":1,"score":7.46,"versionId":"b"}],"doWorkId":"d2","submitUserId":3})"},
      {"online answer: no user or code id; answer scores as they stand", webapi::OnlineAnswerCorrectBody(online),
       R"({"actualScore":1.5,"correctContents":[{"answers":[{"answerType":2,"assess":1,"content":"z","score":0.25}],"assess":1,"score":0.13,"versionId":"q"}],"doWorkId":"d3"})"},
  };
  // Each body must match byte for byte: keys in sorted order, no spaces, non-ASCII text and "\n"
  // written as shown in the expected strings.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.body, c.expected);
  }
}

// Worked cases: 7.456 gives 7.46; 0.004 falls to 0.0; 99.995f carries into 100.0; -1.236 gives
// -1.24, so a negative rounds by its size; 1e9 must come back without a loss of digits.
TEST(CorrectionBodiesTest, ScoresRoundToCents) {
  struct Case {
    float score;
    double expected;
  } cases[] = {{7.456f, 7.46}, {7.0f, 7.0}, {0.004f, 0.0}, {99.995f, 100.0}, {-1.236f, -1.24}, {1e9f, 1e9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    EXPECT_DOUBLE_EQ(webapi::RoundedToCents(c.score), c.expected);
  }
}

// Bodies and one listening read are made first under the default locales, so they are the baseline
// the comma-locale results must equal.
TEST(CorrectionBodiesTest, BodiesDoNotFollowTheProcessLocale) {
  const std::string bodyInC = webapi::ListenSpeakCorrectBody(ListenResult("d", 1)) +
                              webapi::UnitTestCorrectBody(CardResult("d", 1)) +
                              webapi::OnlineAnswerCorrectBody(OnlineResult("d"));
  ListenSpeakItemScore readInC;
  ASSERT_TRUE(webapi::ReadListenCorrectContentsAnswer(SuccessWithData(R"([{"versionId":"a","score":7.25}])"), readInC));

  const std::string name = testenv::CommaDecimalLocale();
  // The skip comes before any locale is changed, so skipping leaves nothing to restore.
  if (name.empty()) GTEST_SKIP() << "no comma-decimal locale is installed and localedef could not make one";
  ASSERT_NE(std::setlocale(LC_ALL, name.c_str()), nullptr);
  // Both the C library and the C++ global locale are switched; `before` keeps the old global so it
  // can be put back.
  std::locale before = std::locale::global(std::locale(name));
  char printed[16];
  // "%.2f" of 7.456 under the new locale is kept to prove, further down, that this locale really
  // writes "7,46".
  std::snprintf(printed, sizeof printed, "%.2f", 7.456);
  const std::string probe = printed;
  // Results are kept in locals and checked only after both locales are back, so no assertion can
  // return while the comma locale is in force.
  const std::string bodyInLocale = webapi::ListenSpeakCorrectBody(ListenResult("d", 1)) +
                                   webapi::UnitTestCorrectBody(CardResult("d", 1)) +
                                   webapi::OnlineAnswerCorrectBody(OnlineResult("d"));
  const double rounded = webapi::RoundedToCents(7.456f);
  // Answers are read under the C library's locale that the toolkit sets up
  // (jsoncpp's reader follows the C++ global locale, which stays classic).
  std::locale::global(before);
  ListenSpeakItemScore readInLocale;
  const bool read =
      webapi::ReadListenCorrectContentsAnswer(SuccessWithData(R"([{"versionId":"a","score":7.25}])"), readInLocale);
  // The C library goes back to "C" only after the read, so the read ran with the comma locale
  // still set in the C library.
  std::setlocale(LC_ALL, "C");

  EXPECT_EQ(probe, "7,46") << "the locale does not write a decimal comma, so it proves nothing";
  EXPECT_EQ(bodyInLocale, bodyInC);
  EXPECT_DOUBLE_EQ(rounded, 7.46);
  EXPECT_TRUE(read);
  EXPECT_EQ(readInLocale, readInC);
}

// ---- Against the stand-in -----------------------------------------------------

class CorrectionsTest : public service_test::SignedInWorkTest {
 protected:
  // A demo submission to the teacher's own homework: do-work id, work id.
  Rows OwnHomeworkSubmission() {
    // Joins hand-ins to their work and batch and keeps those published by the demo teacher; the
    // lowest do-work id is taken so runs pick the same row. Columns come back as strings: do-work
    // id, work id, user id.
    return Standin(
        "SELECT s.do_work_id, s.work_id, s.user_id FROM homework_submissions s JOIN homework_works w"
        " ON w.work_id = s.work_id JOIN homework_batches b ON b.batch_id = w.batch_id WHERE b.publish_user_id = " +
        std::to_string(demo::kTeacherUserId) + " ORDER BY s.do_work_id LIMIT 1");
  }
  // Same join for the second demo teacher; only the do-work id is needed, to be used as work the
  // signed-in teacher does not own.
  Rows OtherTeachersSubmission() {
    return Standin(
        "SELECT s.do_work_id FROM homework_submissions s JOIN homework_works w ON w.work_id = s.work_id"
        " JOIN homework_batches b ON b.batch_id = w.batch_id WHERE b.publish_user_id = " +
        std::to_string(demo::kSecondTeacherUserId) + " ORDER BY s.do_work_id LIMIT 1");
  }
  // module_id is cast to text so rows compare with the string ids in the expected rows; ORDER BY
  // keeps the comparison independent of insert order.
  Rows Stored() {
    return Standin("SELECT do_work_id, CAST(module_id AS TEXT) FROM correction_results ORDER BY 1, 2");
  }
};

TEST_F(CorrectionsTest, ReferenceAnswersAreThePapersAndAreCachedForOfflineUse) {
  // The paper is found through the resource's version id plus "-card", the same version id the
  // client must report.
  Rows paper = Standin(
      "SELECT r.version_id, r.resource_name, r.resource_type, p.paper_json FROM unit_tests t"
      " JOIN chapter_resources r ON r.resource_id = t.resource_id JOIN papers p ON p.version_id = r.version_id || '-card'"
      " WHERE t.code_id = " +
      std::to_string(kFirstCode) + " LIMIT 1");
  ASSERT_EQ(paper.size(), 1u);
  std::optional<Json::Value> questions = webapi::ParseJsonText(paper[0][3]);
  ASSERT_TRUE(questions);
  const Json::Value& list = (*questions)["questions"];
  // At least two questions, so the per-item loop checks more than one position.
  ASSERT_GT(list.size(), 1u);

  ReferAnswerRecord record;
  record.AnswersObj.push_back(PaperQuestionItem());  // items already there stay
  // The record already holds one item; GetPaperAnswers appends after it, so question i lands at
  // index i + 1 and the size is one more than the paper's.
  ASSERT_EQ(client_->GetPaperAnswers(kFirstCode, record), 1);
  EXPECT_EQ(record.strVersionId, paper[0][0] + "-card");
  EXPECT_EQ(record.strResourceName, paper[0][1]);
  EXPECT_EQ(record.strResourceType, paper[0][2]);
  EXPECT_EQ(record.strCodeId, std::to_string(kFirstCode));
  ASSERT_EQ(record.AnswersObj.size(), list.size() + 1);
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(i);
    const PaperQuestionItem& item = record.AnswersObj[i + 1];
    EXPECT_EQ(item.nSid, list[i]["sid"].asInt());
    EXPECT_FLOAT_EQ(item.nScore, list[i]["score"].asFloat());
    EXPECT_EQ(item.nQtype, list[i]["qtype"].asInt());
    EXPECT_EQ(item.nIsObjective, list[i]["isObjective"].asInt());
    EXPECT_EQ(item.strShowId, list[i]["showId"].asString());
    ASSERT_EQ(item.vtAnswer.size(), list[i]["answer"].size());
    EXPECT_EQ(item.vtAnswer.front(), list[i]["answer"][0].asString());
    // Every item comes back marked not yet assessed, whatever the paper holds.
    EXPECT_EQ(item.nAssess, kAssessNotYet);
  }
  // The answers are cached by code id; the cached text must contain the "-card" version id.
  const std::string cached = LoadUnitTestReferAnswers(kFirstCode);
  EXPECT_NE(cached.find(paper[0][0] + "-card"), std::string::npos);

  // Offline the cached answer serves and nothing is asked or rewritten.
  ASSERT_TRUE(service_.ForgetRequests());
  SetOffline(true);
  ReferAnswerRecord offline;
  ASSERT_EQ(client_->GetPaperAnswers(kFirstCode, offline), 1);
  // `offline` started empty, so it holds only the cached questions, without the extra item pushed
  // into `record`.
  EXPECT_EQ(offline.AnswersObj, std::vector<PaperQuestionItem>(record.AnswersObj.begin() + 1, record.AnswersObj.end()));
  ReferAnswerRecord none;
  // A code id never cached returns 0 offline instead of asking the service.
  EXPECT_EQ(client_->GetPaperAnswers(kFirstCode + 999, none), 0);
  EXPECT_TRUE(service_.RequestsTo(kPaperAnswersPath).empty());
  EXPECT_EQ(LoadUnitTestReferAnswers(kFirstCode), cached);
  // The result reads have no offline road: they still ask.
  WorkCorrectResult result;
  // An unknown do-work id fails, but exactly one request reaches the service, unlike the offline
  // paper read.
  EXPECT_EQ(client_->GetWorkCorrectContents("nothing", result), 0);
  EXPECT_EQ(service_.RequestsTo(kCardResultPath).size(), 1u);
}

TEST_F(CorrectionsTest, DemoSubmissionsAreCorrectedAndReadBackIntact) {
  // The service logs are opened before any call, so the user log read at the end holds this test's
  // lines.
  service_test::OpenedLogs logs = service_test::OpenServiceLogs();
  Rows own = OwnHomeworkSubmission();
  ASSERT_EQ(own.size(), 1u);
  // The submission as the teacher's client lists it.
  std::vector<DoWorkRecord> works;
  // The hand-in is looked up by work id, then matched by do-work id, so its user id comes from the
  // client's own listing.
  ASSERT_EQ(client_->GetStudentSubmitWorks(own[0][1], works), 1);
  auto work = std::find_if(works.begin(), works.end(),
                           [&](const DoWorkRecord& w) { return w.strDoWorkId == own[0][0]; });
  ASSERT_NE(work, works.end());
  // A unit-test hand-in from kFirstClass for kFirstCode; its row is matched in the client's
  // listing the same way.
  Rows unitTest = Standin("SELECT do_work_id, user_id FROM unit_test_submissions WHERE class_id = " +
                          std::to_string(kFirstClass) + " AND code_id = " + std::to_string(kFirstCode) +
                          " ORDER BY do_work_id LIMIT 1");
  ASSERT_EQ(unitTest.size(), 1u);
  std::vector<DoWorkRecord> cards;
  ASSERT_EQ(client_->GetStudentUnitTestWorks(kFirstClass, kFirstCode, cards), 1);
  auto card = std::find_if(cards.begin(), cards.end(),
                           [&](const DoWorkRecord& w) { return w.strDoWorkId == unitTest[0][0]; });
  ASSERT_NE(card, cards.end());

  // Corrections the demo data holds already stay as they are.
  const Rows storedBefore = Stored();
  // Nothing corrected yet reads as no items.
  WorkCorrectResult notYet = CardResult(card->strDoWorkId, card->nUserId);
  ASSERT_EQ(client_->GetWorkCorrectContents(card->strDoWorkId, notYet), 1);
  EXPECT_TRUE(notYet.correctContents.empty());

  const WorkCorrectResult sentCard = CardResult(card->strDoWorkId, card->nUserId);
  const ListenSpeakItemScore sentListen = ListenResult(work->strDoWorkId, work->nUserId);
  const OnlineAnswerItemScore sentOnline = OnlineResult(work->strDoWorkId);
  // Forgetting first makes each post path below hold exactly one request.
  ASSERT_TRUE(service_.ForgetRequests());
  EXPECT_EQ(client_->CorrectPaper(webapi::UnitTestCorrectBody(sentCard)), 1);
  EXPECT_EQ(client_->CorrectListenSpeak(webapi::ListenSpeakCorrectBody(sentListen)), 1);
  EXPECT_EQ(client_->SaveCorrectAnswer(webapi::OnlineAnswerCorrectBody(sentOnline)), 1);
  // Only the online answer is posted with a content type of its own.
  struct Sent {
    const char* path;
    bool json;
  } sent[] = {{kCorrectPaperPath, false}, {kCorrectListenPath, false}, {kSaveAnswerPath, true}};
  for (const Sent& s : sent) {
    SCOPED_TRACE(s.path);
    std::vector<standin::testing::RecordedRequest> requests = service_.RequestsTo(s.path);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].contentType.rfind("application/json", 0) == 0, s.json) << requests[0].contentType;
    // The text must appear JSON-escaped ("\n" as backslash-n) with "&" and "#" untouched, so the
    // body was not form-encoded.
    EXPECT_NE(requests[0].body.find("Tom & Amy #2\\n第二行"), std::string::npos) << requests[0].body;
  }

  WorkCorrectResult card2;
  // A stale empty item goes in first; equality with what was sent proves the read replaced the
  // list.
  card2.correctContents.push_back({});  // replaced, not added to
  ASSERT_EQ(client_->GetWorkCorrectContents(card->strDoWorkId, card2), 1);
  EXPECT_EQ(card2.correctContents, sentCard.correctContents);
  ListenSpeakItemScore listen;
  ASSERT_EQ(client_->GetListenWorkCorrectContents(work->strDoWorkId, listen), 1);
  EXPECT_EQ(ItemsOf(listen), ItemsOf(sentListen));
  OnlineAnswerItemScore online;
  ASSERT_EQ(client_->GetWorkAnswers(work->strDoWorkId, online), 1);
  EXPECT_EQ(ItemsOf(online), ItemsOf(sentOnline));
  // One stored row for the unit-test card and two for the homework hand-in, with the module ids
  // the service records; earlier demo corrections are added and the whole set sorted like
  // Stored().
  Rows expected{{card->strDoWorkId, "5"}, {work->strDoWorkId, "15"}, {work->strDoWorkId, "124"}};
  expected.insert(expected.end(), storedBefore.begin(), storedBefore.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Stored(), expected);

  // Posts log the body with the request and the success; result reads log
  // the request line only.
  const std::string log = testenv::ReadFile(logs.userPath);
  // Each listed log message must appear: three post requests' success lines, the unit-test post's
  // request and JSON lines, and the online read's request line.
  for (const char* line : {"提交单元测试批阅结果:", "提交单元测试批阅结果JSON:", "提交单元测试批阅结果成功",
                           "提交听说模考批阅结果成功", "提交线上作答批阅结果成功", "获取在线作答批改结果:"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line;
  }
  // The unit-test post logs its URL with the query and its body after "-Body:", starting with the
  // 8.5 score.
  EXPECT_NE(log.find("/examination/correct_paper?"), std::string::npos);
  EXPECT_NE(log.find("-Body:{\"actualScore\":8.5"), std::string::npos);
  // The online result read logs its request line but no JSON line.
  EXPECT_EQ(log.find("获取在线作答批改结果JSON"), std::string::npos);
}

// The teacher's whole road with one homework: published as the wizard sends
// it, listed, handed in by demo students (the stand-in's simulate command),
// corrected, and the correction read back.
TEST_F(CorrectionsTest, APublishedHomeworkIsHandedInCorrectedAndReadBack) {
  // The title carries "&", "#" and non-ASCII text; it must come back unchanged in the published
  // list.
  const demo::DemoClass& target = demo::kClasses[1];
  const std::string body = standin::testing::DemoPublishBody({"Unit 6 听说 & 复习#2", {target}});
  std::string message;
  ASSERT_TRUE(client_->PublishWork(body, message)) << message;

  std::vector<PublishedWorkRecord> published;
  std::int32_t pageCount = 0;
  // Page 1 is read and its first record must be the homework just published, with one work for the
  // one class.
  ASSERT_EQ(client_->GetPublishWorkRecords(published, 1, pageCount), 1);
  ASSERT_FALSE(published.empty());
  ASSERT_EQ(published[0].workName, "Unit 6 听说 & 复习#2");
  ASSERT_EQ(published[0].workList.size(), 1u);
  const std::string workId = published[0].workList[0].workId;

  std::vector<DoWorkRecord> handedIn;
  ASSERT_EQ(client_->GetStudentSubmitWorks(workId, handedIn), 1);
  // Before simulated hand-ins the new work lists no submissions.
  EXPECT_TRUE(handedIn.empty());
  // The newest homework is handed in first.
  ASSERT_EQ(service_.SimulateHandIns(), 0);
  ASSERT_EQ(client_->GetStudentSubmitWorks(workId, handedIn), 1);
  ASSERT_FALSE(handedIn.empty());
  const DoWorkRecord& work = handedIn.front();

  const ListenSpeakItemScore sent = ListenResult(work.strDoWorkId, work.nUserId);
  ASSERT_EQ(client_->CorrectListenSpeak(webapi::ListenSpeakCorrectBody(sent)), 1);
  ListenSpeakItemScore readBack;
  ASSERT_EQ(client_->GetListenWorkCorrectContents(work.strDoWorkId, readBack), 1);
  EXPECT_EQ(ItemsOf(readBack), ItemsOf(sent));

  // Listed again, the corrected hand-in reads as checked, the others not.
  EXPECT_NE(work.nWorkStatus, kWorkStatusChecked);
  std::vector<DoWorkRecord> listed;
  ASSERT_EQ(client_->GetStudentSubmitWorks(workId, listed), 1);
  ASSERT_EQ(listed.size(), handedIn.size());
  for (const DoWorkRecord& again : listed) {
    // Each listed hand-in reads as checked exactly when it is the one just corrected.
    EXPECT_EQ(again.nWorkStatus == kWorkStatusChecked, again.strDoWorkId == work.strDoWorkId) << again.strDoWorkId;
  }
}

TEST_F(CorrectionsTest, TheServiceRefusesCorrectionsOfWorkThatIsNotTheTeachers) {
  // Stored rows are taken first so that none of the refused calls may add one.
  const Rows storedBefore = Stored();
  Rows other = OtherTeachersSubmission();
  ASSERT_EQ(other.size(), 1u);
  struct Case {
    const char* name;
    // Each case runs one client call and must get 0; lambdas capture `other` by reference, so it
    // has to outlive the loop.
    std::function<int()> run;
  } cases[] = {
      {"another teacher's submission", [&] { return client_->CorrectPaper(webapi::UnitTestCorrectBody(CardResult(other[0][0], 1))); }},
      {"no such submission", [&] { return client_->CorrectListenSpeak(webapi::ListenSpeakCorrectBody(ListenResult("nope", 1))); }},
      {"a body that is no correction", [&] { return client_->SaveCorrectAnswer("[1,2]"); }},
      {"reading another teacher's result", [&] {
         WorkCorrectResult result;
         return client_->GetWorkCorrectContents(other[0][0], result);
       }},
      {"reference answers of no unit test", [&] {
         ReferAnswerRecord record;
         // Code id 1 is taken as a unit test with no paper.
         return client_->GetPaperAnswers(1, record);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run(), 0);
  }
  EXPECT_EQ(Stored(), storedBefore);
}

TEST_F(CorrectionsTest, AnswersOfEveryShapeAreJudgedByTheOperationsRules) {
  // Reports the result as text and whether the record differs from a default one, so a partly
  // written record shows up.
  auto paper = [](ZWebApiObj& client) {
    ReferAnswerRecord record;
    int result = client.GetPaperAnswers(kFirstCode, record);
    return Uncached(std::to_string(result), record != ReferAnswerRecord());
  };
  // Starts with one stale item and reports whether the read changed it, which separates "emptied"
  // from "left as it was".
  auto card = [](ZWebApiObj& client) {
    WorkCorrectResult result;
    result.correctContents.push_back({"old", "", "", "", 0, 0, 9});
    const WorkCorrectResult before = result;
    int done = client.GetWorkCorrectContents("d", result);
    return Uncached(std::to_string(done), result != before);
  };
  auto listen = [](ZWebApiObj& client) {
    ListenSpeakItemScore scores;
    int done = client.GetListenWorkCorrectContents("d", scores);
    return Uncached(std::to_string(done), !scores.mapContentItem.empty());
  };
  auto online = [](ZWebApiObj& client) {
    OnlineAnswerItemScore scores;
    int done = client.GetWorkAnswers("d", scores);
    return Uncached(std::to_string(done), !scores.mapContentItem.empty());
  };
  // Wraps any of the three posts: it sends "{}" and reports only the result, since posts fill no
  // record.
  auto post = [](int (ZWebApiObj::*send)(const std::string&)) {
    return [send](ZWebApiObj& client) { return Uncached(std::to_string((client.*send)("{}"))); };
  };
  std::map<std::string, CannedOperation> operations{
      {kPaperAnswersPath, {paper}},
      {kCardResultPath, {card}},
      {kListenResultPath, {listen}},
      {kOnlineResultPath, {online}},
      {kCorrectPaperPath, {post(&ZWebApiObj::CorrectPaper)}},
      {kCorrectListenPath, {post(&ZWebApiObj::CorrectListenSpeak)}},
      {kSaveAnswerPath, {post(&ZWebApiObj::SaveCorrectAnswer)}},
  };
  // The shared reference-answer head; each case appends its own "answers" and the closing brace.
  const std::string head = R"({"versionId":"v","resourceName":"n","resourceType":"t","codeId":7001,"cardTypeId":"1")";
  // Each case names its path, the answer served, the expected result and, where given, whether the
  // record changed. Worked examples: a paper whose answers are not a list returns 0 yet changed
  // the record; "data":null on a card read returns 1 and empties it; posts go by data alone, so
  // ret 1 with data 1 returns 1 while data 2 or the text "1" return 0; an online read with errcode
  // 3 returns 0.
  std::vector<CannedCase> cases{
      {"answers", kPaperAnswersPath, SuccessWithData(head + R"(,"answers":[{"sid":1,"answer":"A"}]})"), "1", true},
      {"no answers", kPaperAnswersPath, SuccessWithData(head + R"(,"answers":[]})"), "1", true},
      // The header is written before the answers are found wanting.
      {"answers not a list", kPaperAnswersPath, SuccessWithData(head + R"(,"answers":{}})"), "0", true},
      {"data null", kPaperAnswersPath, SuccessWithData("null"), "0"},
      {"refused", kPaperAnswersPath, R"({"ret":1,"errcode":20004,"msg":"试卷不存在","data":null})", "0"},
      {"no data", kPaperAnswersPath, R"({"ret":0,"errcode":0,"msg":"success"})", "0"},
      {"msg not success", kPaperAnswersPath, R"({"ret":0,"errcode":0,"msg":"ok","data":{}})", "0"},
      {"question of the wrong kind", kPaperAnswersPath, SuccessWithData(head + R"(,"answers":[{"sid":[1]}]})"), "0", true},
      {"not JSON", kPaperAnswersPath, "Token失效", "0"},
      {"empty", kPaperAnswersPath, "", "0"},
      {"items replace the list", kCardResultPath, SuccessWithData(R"([{"sid":3,"userAnswer":"B","score":1.5}])"), "1", true},
      {"data null empties it", kCardResultPath, SuccessWithData("null"), "1", true},
      {"no data empties it", kCardResultPath, R"({"ret":0,"errcode":0,"msg":"success"})", "0", true},
      {"refused leaves it", kCardResultPath, R"({"ret":1,"errcode":5,"msg":"no","data":[]})", "0"},
      {"no ret", kCardResultPath, R"({"errcode":0,"msg":"success","data":[]})", "0"},
      {"item not an object", kCardResultPath, SuccessWithData("[1]"), "0", true},
      {"data a number", kCardResultPath, SuccessWithData("3"), "0", true},
      {"items", kListenResultPath, SuccessWithData(R"([{"versionId":"a","answers":[{"content":"x"}]}])"), "1", true},
      {"answers not a list", kListenResultPath, SuccessWithData(R"([{"versionId":"a","answers":"x"}])"), "1", true},
      {"empty data", kListenResultPath, SuccessWithData("[]"), "1"},
      {"answer of the wrong kind", kListenResultPath, SuccessWithData(R"([{"versionId":"a","answers":[{"content":{}}]}])"), "0"},
      {"top-level null", kListenResultPath, "null", "0"},
      {"items", kOnlineResultPath, SuccessWithData(R"([{"versionId":"a","answers":[{"content":"x","score":1}]}])"), "1", true},
      {"refused", kOnlineResultPath, R"({"ret":0,"errcode":3,"msg":"success","data":[{"versionId":"a"}]})", "0"},
      {"data 1", kCorrectPaperPath, R"({"ret":1,"errcode":5,"msg":"失败","data":1})", "1"},
      {"data true", kCorrectPaperPath, R"({"data":true})", "1"},
      {"data 2", kCorrectPaperPath, R"({"ret":0,"errcode":0,"msg":"success","data":2})", "0"},
      {"data 0", kCorrectListenPath, SuccessWithData("0"), "0"},
      {"no data", kCorrectListenPath, R"({"ret":0,"errcode":0,"msg":"success"})", "0"},
      {"data a text", kCorrectListenPath, SuccessWithData(R"("1")"), "0"},
      {"data 1.0", kSaveAnswerPath, SuccessWithData("1.0"), "1"},
      {"data a list", kSaveAnswerPath, SuccessWithData("[1]"), "0"},
      {"top-level list", kSaveAnswerPath, "[1]", "0"},
      {"not JSON", kSaveAnswerPath, "Token失效", "0"},
  };
  // Each case pairs with the operation of its path in `operations`.
  service_test::RunCannedCases(service_, *client_, operations, cases);
}

TEST(CorrectionAnswersTest, ListeningItemsKeepTheFirstOfAVersionAndTheirAnswersInOrder) {
  ListenSpeakItemScore scores;
  // A "z" item is already present before the read.
  scores.mapContentItem["z"] = {"z", 9.0f, 1, {}};
  ASSERT_TRUE(webapi::ReadListenCorrectContentsAnswer(
      SuccessWithData(R"([{"versionId":"a","score":1.5,"assess":1,"answers":[{"content":"一","answerType":1},)"
                      R"({"content":"二","answerType":2},{"content":"三","answerType":3}]},)"
                      R"({"versionId":"a","score":9},{"versionId":"z","score":0}])"),
      scores));
  // Two items: the second "a" (score 9) is ignored, and the answer's "z" with score 0 does not
  // overwrite the existing 9.0.
  ASSERT_EQ(scores.mapContentItem.size(), 2u);
  EXPECT_EQ(scores.mapContentItem["z"].nScore, 9.0f);
  // The first "a" keeps its score, its assess and its three answers in the order sent.
  EXPECT_EQ(scores.mapContentItem["a"], (AnswerContentItem<AnswerTextItem>{"a", 1.5f, 1, {{"一", 1}, {"二", 2}, {"三", 3}}}));
}

}  // namespace
