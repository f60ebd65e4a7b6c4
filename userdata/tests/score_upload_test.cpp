// The score upload without a network: the bodies of the four work types as
// the service takes them, the card's total and assessments, the questions
// filled from the scores and the addresses in a real Upload.db, and the
// manager's queue, states, cancels and listeners driven by a routine of the
// test's own that it can hold while "uploading".
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/sqlbox/db_obj.h"
#include "testing/test_env.h"
#include "userdata/score_upload.h"
#include "store/setting_db.h"
#include "userdata/upload_socre_synchroniz_mgr.h"
#include "userdata/user_obj.h"

namespace {

// ---- Bodies ----------------------------------------------------------------------

UnitTestCorrectResult SampleCard() {
  // Builds the card the body and fill tests share: side A 10, picture C 8.5, two subjective
  // entries, and four questions. One question is objective, two belong to the entries, and one is
  // a writing question of 15 full marks.
  UnitTestCorrectResult card;
  card.nScoreOfPicA = 10.0f;
  card.nScoreOfPicC = 8.5f;
  // The fifth values, 2.0 and 1.5, are the scores the sum adds: 10 + 8.5 + 2.0 + 1.5 = 22.0, and
  // 18.5 once the entries are cleared. The first value matches each entry to the question with
  // that sid.
  card.RationalClozes = {{21, 3.0f, "a,b", "21", 2.0f, 0}, {22, 2.0f, "c", "22", 1.5f, 0}};
  card.ReferAnswer.strCodeId = "12";
  const auto question = [](std::int32_t sid, float score, std::int32_t qtype, const char* versionId,
                           const char* showId) {
    PaperQuestionItem item;
    item.nSid = sid;
    item.nScore = score;
    item.nQtype = qtype;
    item.strVersionId = versionId;
    item.strShowId = showId;
    return item;
  };
  // Built with the default question type, so the fill tests can check that this question comes
  // back unchanged.
  const PaperQuestionItem objective = question(1, 1.0f, PaperQuestionItem{}.nQtype, "q1", "1");
  const PaperQuestionItem cloze21 = question(21, 3.0f, 3, "q21", "21");
  const PaperQuestionItem cloze22 = question(22, 2.0f, 3, "q22", "22");
  // Type 6 is the one the fill treats as the writing question: it takes picture C's score, picture
  // C's address and the doodle.
  const PaperQuestionItem writing = question(30, 15.0f, 6, "q30", "作文");
  card.ReferAnswer.AnswersObj = {objective, cloze21, cloze22, writing};
  return card;
}

// Only the body is under test here, so the writing question's results are set by hand rather than
// filled. Every object's keys come out in alphabetical order and items in question order. The card
// total becomes actualScore, the text codeId "12" the number 12, and unfilled questions go out
// with assess 4, a 0.0 score and empty addresses.
TEST(ScoreUploadBodies, PaperBodyHoldsTheTotalAndOneItemPerQuestion) {
  DoWorkRecord record;
  record.nModuleId = kModuleUnitTest;
  record.strDoWorkId = "d1";
  record.nUserId = 7;
  record.scorrectresult = SampleCard();
  record.scorrectresult.ReferAnswer.AnswersObj[3].strUserAnswer = "http://i/c.jpg";
  record.scorrectresult.ReferAnswer.AnswersObj[3].strDoodelUrl = "http://i/d.jpg";
  record.scorrectresult.ReferAnswer.AnswersObj[3].fDecideScore = 8.5f;
  record.scorrectresult.ReferAnswer.AnswersObj[3].nAssess = 3;
  EXPECT_EQ(BuildCorrectPaperJson(MakeCorrectPaperInfo(record)),
            R"({"actualScore":22.0,"codeId":12,"correctContents":[)"
            R"({"assess":4,"doodleUrl":"","score":0.0,"showId":"1","sid":1,"userAnswer":"","versionId":"q1"},)"
            R"({"assess":4,"doodleUrl":"","score":0.0,"showId":"21","sid":21,"userAnswer":"","versionId":"q21"},)"
            R"({"assess":4,"doodleUrl":"","score":0.0,"showId":"22","sid":22,"userAnswer":"","versionId":"q22"},)"
            R"({"assess":3,"doodleUrl":"http://i/d.jpg","score":8.5,"showId":"作文","sid":30,)"
            R"("userAnswer":"http://i/c.jpg","versionId":"q30"}],"doWorkId":"d1","submitUserId":7})");
}

TEST(ScoreUploadBodies, CodeIdThatIsNoWholeNumberIsSentAsZero) {
  // Each text fails to read as a whole number: empty, trailing letters, no digits, a fraction, and
  // a value too large for the field. The test expects 0 for all of them, while a negative whole
  // number is kept.
  for (const char* text : {"", "12a", "x", "1.5", "99999999999"}) {
    DoWorkRecord record;
    record.scorrectresult.ReferAnswer.strCodeId = text;
    EXPECT_EQ(MakeCorrectPaperInfo(record).codeId, 0) << text;
  }
  DoWorkRecord record;
  record.scorrectresult.ReferAnswer.strCodeId = "-3";
  EXPECT_EQ(MakeCorrectPaperInfo(record).codeId, -3);
}

TEST(ScoreUploadBodies, ContentBodiesOfTheThreeOtherTypes) {
  ListenSpeakScores listen;
  listen.strDoWorkID = "L1";
  listen.nSubmitUserID = 8;
  listen.nCodeID = 3;
  // The fields are versionId, score, assess and answers. v2 goes in first yet the body lists v1
  // first, so items go out ordered by key. The score 2.456 is written as 2.46, and the total 1.0 +
  // 2.46 comes out as the float 3.46 widened to double, 3.4600000381469727.
  listen.mapContentItem["v2"] = {"v2", 2.456f, 1, {{"hello", 1}}};
  listen.mapContentItem["v1"] = {"v1", 1.0f, 2, {}};
  SumContentScores(listen);
  EXPECT_EQ(BuildListenSpeakUploadJson(listen),
            R"({"actualScore":3.4600000381469727,"codeId":3,"correctContents":[)"
            R"({"answers":[],"assess":2,"score":1.0,"versionId":"v1"},)"
            R"({"answers":[{"answerType":1,"content":"hello"}],"assess":1,"score":2.46,"versionId":"v2"}],)"
            R"("doWorkId":"L1","submitUserId":8})");

  // Unlike the other bodies, this one has no codeId or submitUserId key, and each answer carries
  // its own assess and score.
  OnlineAnswerScores online;
  online.strDoWorkID = "O1";
  online.mapContentItem["a"] = {"a", 4.0f, 3, {{"x", 2, 1, 0.5f}}};
  SumContentScores(online);
  EXPECT_EQ(BuildOnlineAnswerUploadJson(online),
            R"({"actualScore":4.0,"correctContents":[{"answers":[{"answerType":2,"assess":1,"content":"x",)"
            R"("score":0.5}],"assess":3,"score":4.0,"versionId":"a"}],"doWorkId":"O1"})");

  VideoExplainScores video;
  video.strDoWorkID = "V1";
  video.nSubmitUserID = 9;
  // With no items the rate is 1.0, so an empty list counts as fully mastered.
  GetMasteredRate(video);
  EXPECT_EQ(BuildVideoWorkUploadJson(video),
            R"({"actualScore":1.0,"codeId":0,"correctContents":[],"doWorkId":"V1","submitUserId":9})")
      << "no item: all mastered, and an empty list";
  video.mapContentItem["b"] = {"b", 0, 2, {}};
  // Learn records are count then type. One of the two items has masteredStatus 1, so the rate is 1
  // / 2 = 0.5.
  video.mapContentItem["a"] = {"a", 1, 3, {{2, 1}, {1, 4}}};
  GetMasteredRate(video);
  EXPECT_EQ(BuildVideoWorkUploadJson(video),
            R"({"actualScore":0.5,"codeId":0,"correctContents":[)"
            R"({"learnCount":3,"learnRecods":[{"count":2,"type":1},{"count":1,"type":4}],"masteredStatus":1,"versionId":"a"},)"
            R"({"learnCount":2,"learnRecods":[],"masteredStatus":0,"versionId":"b"}],)"
            R"("doWorkId":"V1","submitUserId":9})");
}

// ---- Totals and assessments -----------------------------------------------------

TEST(ScoreUploadCard, AssessmentOfAScoreAgainstFullMarks) {
  // Each case is score, full marks, expected assessment. A score of 0 gives 2, even against 0 full
  // marks; a score strictly between 0 and full gives 3 (0.01 and 2.5 of 5); exactly full gives 1.
  // A score above full, negative or NaN gives 4.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::tuple<float, float, std::int32_t>> cases = {
      {0.0f, 5.0f, 2},  {2.5f, 5.0f, 3}, {5.0f, 5.0f, 1},  {5.5f, 5.0f, 4},
      {-1.0f, 5.0f, 4}, {0.0f, 0.0f, 2}, {nan, 5.0f, 4},   {0.01f, 5.0f, 3},
  };
  for (const auto& [score, full, assess] : cases)
    EXPECT_EQ(AssessPaperScore(score, full), assess) << score << " of " << full;
}

TEST(ScoreUploadCard, SumAddsSideAThePictureAndEverySubjectiveScore) {
  UnitTestCorrectResult card = SampleCard();
  EXPECT_FLOAT_EQ(SumPaperScore(card), 22.0f);
  card.RationalClozes.clear();
  EXPECT_FLOAT_EQ(SumPaperScore(card), 18.5f);
  EXPECT_FLOAT_EQ(SumPaperScore(UnitTestCorrectResult{}), 0.0f);
}

// Each case gets a fresh Upload.db under a user folder named 7 in a new temporary directory. It
// holds the three addresses of submission d1 plus one picture-B address of another submission, so
// a fill that mixed submissions would show it.
class FillQuestionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(OpenUploadDb(db_, testenv::MakeTempDir("upload") + "/7/Upload.db"), 0);
    ASSERT_TRUE(SaveUploadRecord(db_, "d1", kUploadDescribPicB, "http://i/b.jpg"));
    ASSERT_TRUE(SaveUploadRecord(db_, "d1", kUploadDescribPicC, "http://i/c.jpg"));
    ASSERT_TRUE(SaveUploadRecord(db_, "d1", kUploadDescribDoodle, "http://i/d.jpg"));
    ASSERT_TRUE(SaveUploadRecord(db_, "other", kUploadDescribPicB, "http://i/other.jpg"));
  }
  ZDbObj db_;
};

// Entry 21 scores 2.0 of 3.0 and is assessed 3; entry 22, raised to 2.0 of 2.0, is assessed 1; the
// writing question's 8.5 of 15 is assessed 3. Both subjective questions take the picture-B address
// and no doodle, while the writing question takes picture C and the doodle. Entry 99 has no
// question and is skipped.
TEST_F(FillQuestionsTest, ScoresAssessmentsAndAddressesReachTheirQuestions) {
  UnitTestCorrectResult card = SampleCard();
  card.RationalClozes.push_back({99, 1.0f, "", "99", 1.0f, 0});  // no question of that sid
  card.RationalClozes[1].DecideScore = 2.0f;                      // full marks
  FillPaperQuestionResults("d1", card, db_);
  const auto& q = card.ReferAnswer.AnswersObj;
  ASSERT_EQ(q.size(), 4u) << "an entry without its question adds none";
  EXPECT_EQ(q[0], SampleCard().ReferAnswer.AnswersObj[0]) << "objective questions stay";
  EXPECT_FLOAT_EQ(q[1].fDecideScore, 2.0f);
  EXPECT_EQ(q[1].nAssess, 3);
  EXPECT_EQ(q[1].strUserAnswer, "http://i/b.jpg");
  EXPECT_EQ(q[1].strDoodelUrl, "");
  EXPECT_EQ(q[2].nAssess, 1);
  EXPECT_EQ(q[2].strUserAnswer, "http://i/b.jpg");
  EXPECT_FLOAT_EQ(q[3].fDecideScore, 8.5f);
  EXPECT_EQ(q[3].nAssess, 3);
  EXPECT_EQ(q[3].strUserAnswer, "http://i/c.jpg");
  EXPECT_EQ(q[3].strDoodelUrl, "http://i/d.jpg");
}

// With the writing question removed and an id that has no stored addresses, the subjective score
// still reaches its question while its address stays empty.
TEST_F(FillQuestionsTest, WithoutAWritingQuestionOnlyTheSubjectiveOnesChange) {
  UnitTestCorrectResult card = SampleCard();
  card.ReferAnswer.AnswersObj.pop_back();
  FillPaperQuestionResults("unknown", card, db_);
  EXPECT_FLOAT_EQ(card.ReferAnswer.AnswersObj[1].fDecideScore, 2.0f);
  EXPECT_EQ(card.ReferAnswer.AnswersObj[1].strUserAnswer, "") << "no address stored for that submission";
}

// With no entries, only the writing question changes. Its 16 of 15 full marks is written as 16,
// not clamped, and is assessed 4 as out of range.
TEST_F(FillQuestionsTest, WithoutSubjectiveEntriesOnlyTheWritingChanges) {
  UnitTestCorrectResult card = SampleCard();
  card.RationalClozes.clear();
  card.nScoreOfPicC = 16.0f;  // above full marks
  FillPaperQuestionResults("d1", card, db_);
  const auto& q = card.ReferAnswer.AnswersObj;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(q[k], SampleCard().ReferAnswer.AnswersObj[k]) << k;
  EXPECT_EQ(q[3].nAssess, 4);
  EXPECT_FLOAT_EQ(q[3].fDecideScore, 16.0f);
}

// Only an object whose info member is an object holding a string url yields that url, with
// non-ASCII text intact. A number url, a string info, a url at the top level, an array, text that
// is not JSON and an empty answer all give an empty string.
TEST(ScoreUploadCard, ImageServerAnswerIsReadAsUtf8AndCheckedForItsShape) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"info":{"url":"http://i/图片.jpg"}})", "http://i/图片.jpg"},
      {R"({"info":{"url":7}})", ""},
      {R"({"info":"http://i/a.jpg"})", ""},
      {R"({"url":"http://i/a.jpg"})", ""},
      {R"([{"info":{"url":"a"}}])", ""},
      {"not json", ""},
      {"", ""},
  };
  for (const auto& [answer, url] : cases) EXPECT_EQ(ReadImageUploadAnswer(answer), url) << answer;
}

// ---- The manager ---------------------------------------------------------------

struct Notice {
  std::string doWorkId;
  int state = 0;
  int progress = 0;
  // The defaulted equality lets WaitFor and the vector comparisons match notices field by field.
  bool operator==(const Notice&) const = default;
};

// Lets gtest print a Notice when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Notice& n) {
  return out << "{" << n.doWorkId << "," << n.state << "," << n.progress << "}";
}

// Records every notice it gets, in order. When given a shared vector it also appends each notice
// there with its tag, so a test with several listeners can see the order the manager reached them
// in.
class RecordingListener : public UploadSynchronizNotify {
 public:
  explicit RecordingListener(std::vector<std::pair<int, Notice>>* shared = nullptr, int tag = 0)
      : shared_(shared), tag_(tag) {}
  void OnUploadNotify(const std::string& doWorkId, int state, int progress) override {
    {
      std::lock_guard hold(lock_);
      got_.push_back({doWorkId, state, progress});
      if (shared_) shared_->push_back({tag_, got_.back()});
    }
    // Notified after the lock is released, so a woken WaitFor can take the lock at once.
    changed_.notify_all();
  }
  std::vector<Notice> Got() {
    std::lock_guard hold(lock_);
    return got_;
  }
  // Returns true as soon as a matching notice has been recorded, before or during the wait. It
  // returns false after 20 seconds, so a missing notice fails the assertion instead of hanging the
  // test.
  bool WaitFor(const Notice& notice) {
    std::unique_lock hold(lock_);
    return changed_.wait_for(hold, std::chrono::seconds(20), [&] {
      for (const Notice& n : got_)
        if (n == notice) return true;
      return false;
    });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Notice> got_;
  std::vector<std::pair<int, Notice>>* shared_;
  int tag_;
};

// A routine the test lets go on: each call waits for the gate.
class GatedRoutine {
 public:
  // Records the request code and id, wakes WaitEntered, then blocks until Open. The gate never
  // closes again, so every later call passes straight through. Ids beginning with fail report
  // kUploadFailed; all others report kUploadDone.
  int operator()(std::int32_t code, DoWorkRecord* record) {
    std::unique_lock hold(lock_);
    calls_.push_back({code, record->strDoWorkId});
    entered_.notify_all();
    opened_.wait(hold, [&] { return open_; });
    return record->strDoWorkId.starts_with("fail") ? kUploadFailed : kUploadDone;
  }
  void Open() {
    {
      std::lock_guard hold(lock_);
      open_ = true;
    }
    opened_.notify_all();
  }
  // True once at least count calls have entered the routine, false after 20 seconds.
  bool WaitEntered(std::size_t count) {
    std::unique_lock hold(lock_);
    return entered_.wait_for(hold, std::chrono::seconds(20), [&] { return calls_.size() >= count; });
  }
  std::vector<std::pair<std::int32_t, std::string>> Calls() {
    std::lock_guard hold(lock_);
    return calls_;
  }

 private:
  std::mutex lock_;
  std::condition_variable entered_, opened_;
  bool open_ = false;
  std::vector<std::pair<std::int32_t, std::string>> calls_;
};

// A record with just an id and a module; the module chooses the manager's request code.
DoWorkRecord Record(const std::string& doWorkId, std::int32_t moduleId = kModuleUnitTest) {
  DoWorkRecord record;
  record.strDoWorkId = doWorkId;
  record.nModuleId = moduleId;
  return record;
}

// Every upload the manager makes goes through gate_, which the test keeps shut to see the states
// while an upload is in hand.
class UploadMgrTest : public ::testing::Test {
 protected:
  UploadMgrTest() {
    mgr_.SetUploadRoutineForTesting([this](std::int32_t code, DoWorkRecord* record) { return gate_(code, record); });
    mgr_.RegisterNotify(&listener_);
  }
  // The gate is opened first so an upload still blocked in it can return, letting StopWorkThread
  // join the worker.
  ~UploadMgrTest() override {
    gate_.Open();
    mgr_.StopWorkThread();
  }

  // Declared before mgr_, so it is destroyed after the manager whose routine calls it.
  GatedRoutine gate_;
  CUploadSocreSynchronizMgr mgr_{GetUserObj()};
  RecordingListener listener_;
};

TEST_F(UploadMgrTest, StatesWhileWaitingRunningAndAfter) {
  DoWorkRecord first = Record("a");
  EXPECT_EQ(mgr_.AddUploadTask(first), 1);
  EXPECT_EQ(first.eUploadStatus, kUploadQueued) << "the caller's record too";
  // The worker takes a at once; the test waits until it is inside the routine and the start
  // notice, state 2, has been sent.
  ASSERT_TRUE(gate_.WaitEntered(1));
  ASSERT_TRUE(listener_.WaitFor({"a", 2, 0}));

  // The upload runs with no lock held: these answer while it is held.
  int state = -1;
  EXPECT_EQ(mgr_.GetUploadState("a", state), 1);
  EXPECT_EQ(state, kUploadRunning);
  EXPECT_EQ(mgr_.CancelUploadTask("a"), 0) << "a running upload cannot be cancelled";
  DoWorkRecord again = Record("a");
  // Adding the running id again still answers 1, but the routine's calls below show no second
  // upload was queued.
  EXPECT_EQ(mgr_.AddUploadTask(again), 1);

  DoWorkRecord second = Record("b", kModuleListenSpeak);
  mgr_.AddUploadTask(second);
  EXPECT_EQ(mgr_.GetUploadState("b", state), 1);
  EXPECT_EQ(state, kUploadQueued);
  DoWorkRecord failing = Record("fail-1", kModuleOnlineAnswer);
  mgr_.AddUploadTask(failing);

  // Opening the gate lets a, b and fail-1 run in the order they were added. fail-1 is last, so its
  // failure notice, state 4, means every notice has arrived.
  gate_.Open();
  ASSERT_TRUE(listener_.WaitFor({"fail-1", 4, 0}));
  EXPECT_EQ(listener_.Got(), (std::vector<Notice>{{"a", 2, 0}, {"a", 3, 0}, {"b", 2, 0}, {"b", 3, 0},
                                                  {"fail-1", 2, 0}, {"fail-1", 4, 0}}));
  // Each module maps to its own request code: unit test, listen-speak and online answer here, and
  // video work in the cancel test.
  EXPECT_EQ(gate_.Calls(), (std::vector<std::pair<std::int32_t, std::string>>{
                               {CUploadSocreSynchronizMgr::kReqUnitTest, "a"},
                               {CUploadSocreSynchronizMgr::kReqListenSpeak, "b"},
                               {CUploadSocreSynchronizMgr::kReqOnlineAnswer, "fail-1"}}))
      << "adding a running upload again posts nothing";
  state = -1;
  EXPECT_EQ(mgr_.GetUploadState("a", state), 0) << "a finished entry is gone";
  EXPECT_EQ(state, -1);
  EXPECT_EQ(mgr_.GetUploadState("fail-1", state), 0) << "a failed one too: the page may add it again";
}

// A cancelled waiting entry turns to kUploadNotQueued and stays. When the worker reaches it, the
// worker sends state 0 without calling the routine, and the same record can be added again.
TEST_F(UploadMgrTest, CancelledWaitingEntryIsAnnouncedAsZeroAndCanBeQueuedAgain) {
  DoWorkRecord blocker = Record("a");
  mgr_.AddUploadTask(blocker);
  ASSERT_TRUE(gate_.WaitEntered(1));
  DoWorkRecord waiting = Record("w", kModuleVideoExplain);
  mgr_.AddUploadTask(waiting);
  EXPECT_EQ(mgr_.CancelUploadTask("w"), 1);
  EXPECT_EQ(mgr_.CancelUploadTask("W"), 0) << "ids compare exactly";
  EXPECT_EQ(mgr_.CancelUploadTask("none"), 0);
  int state = -1;
  EXPECT_EQ(mgr_.GetUploadState("w", state), 1);
  EXPECT_EQ(state, kUploadNotQueued);
  gate_.Open();
  ASSERT_TRUE(listener_.WaitFor({"w", 0, 0}));
  EXPECT_EQ(mgr_.GetUploadState("w", state), 1) << "a cancelled entry stays";
  EXPECT_EQ(state, kUploadNotQueued);
  EXPECT_EQ(gate_.Calls().size(), 1u) << "no routine ran for it";

  // The record added first is reused; it uploads with the video work request code.
  mgr_.AddUploadTask(waiting);
  ASSERT_TRUE(listener_.WaitFor({"w", 3, 0}));
  EXPECT_EQ(gate_.Calls().back(), (std::pair<std::int32_t, std::string>{CUploadSocreSynchronizMgr::kReqVideoWork, "w"}));
}

// HasWaitingRequests counts the entry the routine is holding as well as queued ones, but not a
// cancelled entry.
TEST_F(UploadMgrTest, WaitingRequestsAreTheQueuedOnesAndTheUploadInHand) {
  EXPECT_FALSE(mgr_.HasWaitingRequests());
  DoWorkRecord running = Record("a");
  mgr_.AddUploadTask(running);
  ASSERT_TRUE(gate_.WaitEntered(1));
  EXPECT_TRUE(mgr_.HasWaitingRequests()) << "the upload in hand counts";

  DoWorkRecord waiting = Record("b", kModuleListenSpeak);
  mgr_.AddUploadTask(waiting);
  EXPECT_EQ(mgr_.CancelUploadTask("b"), 1);
  EXPECT_TRUE(mgr_.HasWaitingRequests()) << "a is still being uploaded";

  gate_.Open();
  ASSERT_TRUE(listener_.WaitFor({"a", 3, 0}));
  EXPECT_FALSE(mgr_.HasWaitingRequests()) << "an uploaded and a cancelled entry hold nothing";
}

// An empty id gets the caller's record marked queued but creates no entry. A follow-read record, a
// module with no routine, is stored as queued and never taken, yet it does not hold back the
// record added after it.
TEST_F(UploadMgrTest, RecordsWithoutIdOrRoutineAreNeverUploaded) {
  DoWorkRecord noId = Record("");
  mgr_.AddUploadTask(noId);
  EXPECT_EQ(noId.eUploadStatus, kUploadQueued);
  DoWorkRecord followRead = Record("f", kModuleFollowRead);
  mgr_.AddUploadTask(followRead);
  int state = -1;
  EXPECT_EQ(mgr_.GetUploadState("", state), 0);
  EXPECT_EQ(mgr_.GetUploadState("f", state), 1);
  EXPECT_EQ(state, kUploadQueued) << "waits for ever";
  // A later upload passes it: the queue holds nothing for it.
  DoWorkRecord later = Record("later");
  mgr_.AddUploadTask(later);
  gate_.Open();
  ASSERT_TRUE(listener_.WaitFor({"later", 3, 0}));
  EXPECT_EQ(gate_.Calls().size(), 1u);
  EXPECT_EQ(mgr_.GetUploadState("f", state), 1);
  EXPECT_EQ(state, kUploadQueued);
}

// Listeners are reached in the order of their addresses, which the test turns into low and high. A
// second registration of two and a null pointer add nothing. ReportUploadProgress sends state 2
// with a percentage: 3 of 7 gives 42 (300 / 7 truncated), a total of 0 or -1 gives 100, and 1 of 2
// gives 50.
TEST_F(UploadMgrTest, ListenersInMapOrderAndGoneAfterUnregister) {
  std::vector<std::pair<int, Notice>> order;
  RecordingListener one(&order, 1), two(&order, 2);
  // The fixture's listener is removed first, so it must receive none of these notices.
  mgr_.UnRegisterNotify(&listener_);
  mgr_.RegisterNotify(&one);
  mgr_.RegisterNotify(&two);
  mgr_.RegisterNotify(&two);
  mgr_.RegisterNotify(nullptr);
  mgr_.ReportUploadProgress("p", 3, 7);
  mgr_.ReportUploadProgress("p", 5, 0);
  mgr_.ReportUploadProgress("p", 5, -1);
  const int low = &one < &two ? 1 : 2;
  const int high = 3 - low;
  EXPECT_EQ(order, (std::vector<std::pair<int, Notice>>{{low, {"p", 2, 42}},
                                                        {high, {"p", 2, 42}},
                                                        {low, {"p", 2, 100}},
                                                        {high, {"p", 2, 100}},
                                                        {low, {"p", 2, 100}},
                                                        {high, {"p", 2, 100}}}));
  // After removal, two receives nothing more; its count stays at the three notices above.
  mgr_.UnRegisterNotify(&two);
  mgr_.ReportUploadProgress("q", 1, 2);
  EXPECT_EQ(two.Got().size(), 3u);
  EXPECT_EQ(one.Got().back(), (Notice{"q", 2, 50}));
  EXPECT_TRUE(listener_.Got().empty());
  // one and two live on this test's stack while the manager outlives the test body, so both are
  // removed before they go.
  mgr_.UnRegisterNotify(&one);
}

// A listener that calls back into the manager from its notice: no lock of
// the manager is held then.
class CallingBackListener : public UploadSynchronizNotify {
 public:
  // Asks the manager for the notified entry's state from inside each notice, and removes itself
  // from inside the done notice. Both calls must therefore work while the manager is delivering.
  explicit CallingBackListener(CUploadSocreSynchronizMgr& mgr) : mgr_(mgr) {}
  void OnUploadNotify(const std::string& doWorkId, int state, int) override {
    int stored = -1;
    const int found = mgr_.GetUploadState(doWorkId, stored);
    {
      std::lock_guard hold(lock_);
      seen_.push_back({state, found, stored});
    }
    if (state == kUploadDone) mgr_.UnRegisterNotify(this);
    changed_.notify_all();
  }
  // True once two notices, the start and the end, have been seen; false after 20 seconds.
  bool WaitDone() {
    std::unique_lock hold(lock_);
    return changed_.wait_for(hold, std::chrono::seconds(20), [&] { return seen_.size() >= 2; });
  }
  // Public so the test can read seen_ under lock_ after the worker is joined.
  std::vector<std::tuple<int, int, int>> seen_;
  std::mutex lock_;
  std::condition_variable changed_;
  CUploadSocreSynchronizMgr& mgr_;
};

TEST_F(UploadMgrTest, ListenerMayCallTheManagerFromItsNotice) {
  CallingBackListener back(mgr_);
  mgr_.RegisterNotify(&back);
  // The gate opens before the add, so the routine returns at once and only the start and done
  // notices need waiting for.
  gate_.Open();
  DoWorkRecord record = Record("cb");
  mgr_.AddUploadTask(record);
  ASSERT_TRUE(back.WaitDone());
  // The worker may still be leaving the last notice: joined before the
  // listener on this stack goes.
  mgr_.StopWorkThread();
  std::lock_guard hold(back.lock_);
  // At the start notice the entry is found as running, state 2. At the done notice it is already
  // gone: found is 0 and stored stays -1, so the entry is removed before the done notice goes out.
  EXPECT_EQ(back.seen_, (std::vector<std::tuple<int, int, int>>{{2, 1, 2}, {3, 0, -1}}));
}

}  // namespace
