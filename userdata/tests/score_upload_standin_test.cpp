// The score upload routines against the stand-in: the demo teacher's unit
// test hand-ins uploaded with their scans and drawing through the image
// server and a real Upload.db, the paper posted with the images' addresses
// and stored; listening-speaking and online answers posted with canned
// answers; and the bounded wait of the image upload, under the stand-in's
// hold and delay controls.
#include <gtest/gtest.h>

#include <json/json.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sqlbox/db_obj.h"
#include "service/json_text.h"
#include "service/service_http.h"
#include "service/tests/service_test_support.h"
#include "service/web_api_obj.h"
#include "standins/service/demo_data.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "userdata/score_upload.h"
#include "store/setting_db.h"
#include "userdata/tests/user_obj_login_support.h"
#include "userdata/tests/user_obj_test_support.h"
#include "userdata/user_obj.h"
#include "store/work_records_db.h"

namespace {

namespace demo = standin::demo;

// Every hand-in listed in SetUp comes from this class and unit test, and Marked stamps both ids on
// each record it returns.
constexpr std::int32_t kClassId = demo::kClasses[0].classId;
constexpr std::int32_t kCodeId = static_cast<std::int32_t>(demo::kFirstUnitTestCodeId);
constexpr std::int32_t kTeacher = demo::kTeacherUserId;
constexpr char kPaperPath[] = "/v1/vestrawork/examination/correct_paper";
constexpr char kListenPath[] = "/v1/vestrawork/examination/correct_listenspeak";
constexpr char kOnlinePath[] = "/v5/vestrawork/saveCorrectAnswer";

// Image uploads of one student's hand-in go to this path. The cases count these requests and hold,
// delay or fail them.
std::string ImagePath(std::int32_t studentId) { return "/pelio/im/" + std::to_string(studentId); }

// A body that is not JSON yields a null value, so the field checks that follow fail on defaults
// instead of throwing.
Json::Value Parse(const std::string& text) {
  std::optional<Json::Value> value = webapi::ParseJsonText(text);
  return value ? *value : Json::Value();
}

// Records every state notice per doWorkId under a lock and wakes anyone waiting on it, so the
// test's thread can wait for an upload to end.
class Listener : public UploadSynchronizNotify {
 public:
  void OnUploadNotify(const std::string& doWorkId, int state, int) override {
    {
      std::lock_guard hold(lock_);
      states_[doWorkId].push_back(state);
    }
    // Notifies after the lock is released, so a woken waiter does not block again on it.
    changed_.notify_all();
  }
  // Returns a copy, so the caller reads it without holding the lock. An unknown id gets an empty
  // list inserted.
  std::vector<int> StatesOf(const std::string& doWorkId) {
    std::lock_guard hold(lock_);
    return states_[doWorkId];
  }
  // True once the newest state seen for the id is anything but kUploadRunning. False if that has
  // not happened within 60 s.
  bool WaitForEnd(const std::string& doWorkId) {
    std::unique_lock hold(lock_);
    // The predicate is checked before the first wait, so an end that was already recorded returns
    // at once.
    return changed_.wait_for(hold, std::chrono::seconds(60), [&] {
      const std::vector<int>& got = states_[doWorkId];
      return !got.empty() && got.back() != kUploadRunning;
    });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::map<std::string, std::vector<int>> states_;
};

class ScoreUploadStandin : public ::testing::Test {
 protected:
  void SetUp() override {
    service_test::LoadLinkedBrand();
    if (HasFatalFailure()) return;
    // Upload.db keeps the addresses of the images sent: each case sends its own.
    userdata_test::StartWithoutLocalWork();
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    service_test::OpenServiceLogs();
    ZWebApiObj* client = signin_test::DemoTeacherClient();
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(OpenWorkRecordsDb(kTeacher));
    ASSERT_EQ(client->GetStudentUnitTestWorks(kClassId, kCodeId, listed_), 1);
    ASSERT_GE(listed_.size(), 3u);
    // The listener is registered last, so it sees only the notices of the case's own uploads.
    GetUserObj().UploadSocreSynchronizMgr().RegisterNotify(&listener_);
  }

  // Undoes SetUp. The wait limit goes back to two minutes because cases lower it to 300 ms or 50
  // ms, and the setting outlives the case.
  void TearDown() override {
    GetUserObj().UploadSocreSynchronizMgr().UnRegisterNotify(&listener_);
    GetUserObj().StopWorkThread();
    ReleaseSharedUpLoader();
    SetSyncUploadWaitLimit(std::chrono::minutes(2));
    CloseWorkRecordsDb();
  }

  // A listed hand-in, marked: scans and a drawing of its own on disk, two
  // subjective questions and a written expression scored.
  DoWorkRecord Marked(std::size_t index) {
    // at() throws if fewer hand-ins were listed than the index asks for.
    DoWorkRecord record = listed_.at(index);
    record.nModuleId = kModuleUnitTest;
    record.eWorkType = kWorkTypeUnitTest;
    record.nClassID = kClassId;
    record.nCodeId = kCodeId;
    // An unchecked status. The refused-paper case expects it to survive a failed upload, and the
    // checked-submission case replaces it with kWorkStatusChecked.
    record.nWorkStatus = 2;
    // Each call gets a temp folder of its own, so two marked records never share image files.
    const std::string folder = testenv::MakeTempDir("card");
    UnitTestCorrectResult& card = record.scorrectresult;
    card.strPicBLocalPath = folder + "/B.jpg";
    card.strPicCLocalPath = folder + "/C.jpg";
    card.strPicCGraffitiPath = folder + "/Doodle.png";
    // Each file starts with fixed header bytes and ends with the doWorkId, so every image's
    // content differs and a served copy can be compared with its file.
    testenv::WriteFile(card.strPicBLocalPath, "\xff\xd8\xff side B of " + record.strDoWorkId);
    testenv::WriteFile(card.strPicCLocalPath, "\xff\xd8\xff side C of " + record.strDoWorkId);
    testenv::WriteFile(card.strPicCGraffitiPath, "\x89PNG drawing of " + record.strDoWorkId);
    card.nScoreOfPicA = 10.0f;
    card.nScoreOfPicC = 8.5f;
    card.RationalClozes = {{21, 3.0f, "", "21", 2.0f, 0}, {22, 2.0f, "", "22", 2.0f, 0}};
    card.ReferAnswer.strCodeId = std::to_string(kCodeId);
    // Four questions, so the posted paper must carry four correctContents items. Sid 21 gets side
    // B's address, sid 30 gets side C's and the drawing's, and sid 1 none.
    for (auto [sid, qtype, full] : {std::tuple{1, 0, 1.0f}, {21, 3, 3.0f}, {22, 3, 2.0f}, {30, 6, 15.0f}}) {
      PaperQuestionItem q;
      q.nSid = sid;
      q.nQtype = qtype;
      q.nScore = full;
      q.strVersionId = "q" + std::to_string(sid);
      q.strShowId = std::to_string(sid);
      card.ReferAnswer.AnswersObj.push_back(q);
    }
    return record;
  }

  // The address Upload.db keeps for this hand-in and image kind. The failed-image and timeout
  // cases expect an empty string when nothing was sent.
  static std::string Stored(const std::string& doWorkId, const char* describ) {
    ZDbObj db;
    OpenUploadDb(db, GetUploadDbPath(kTeacher));
    return LoadUploadUrl(db, doWorkId, describ);
  }

  // Runs the record through the manager; the states its listener saw.
  std::vector<int> UploadThroughManager(DoWorkRecord& record) {
    // AddUploadTask returns before the upload ends, so the ending is awaited through the listener.
    // EXPECT is used rather than ASSERT, so the states are still returned on a timeout.
    GetUserObj().UploadSocreSynchronizMgr().AddUploadTask(record);
    EXPECT_TRUE(listener_.WaitForEnd(record.strDoWorkId));
    return listener_.StatesOf(record.strDoWorkId);
  }

  // A linear search by sid that returns nullptr when the sid is absent. Later lookups dereference
  // it directly, after one ASSERT_NE has shown the list is sane.
  const Json::Value* PaperItem(const Json::Value& body, int sid) {
    for (const Json::Value& item : body["correctContents"])
      if (item["sid"].asInt() == sid) return &item;
    return nullptr;
  }

  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
  std::vector<DoWorkRecord> listed_;
  Listener listener_;
};

TEST_F(ScoreUploadStandin, FirstUploadSendsThreeImagesAndTheirAddressesSecondSendsNone) {
  DoWorkRecord record = Marked(0);
  ASSERT_TRUE(service_.ForgetRequests());
  EXPECT_EQ(UploadThroughManager(record), (std::vector<int>{2, 3}));
  EXPECT_EQ(record.eUploadStatus, kUploadQueued) << "the page's record says waiting until a notice comes";

  const std::string b = Stored(record.strDoWorkId, kUploadDescribPicB);
  const std::string c = Stored(record.strDoWorkId, kUploadDescribPicC);
  const std::string d = Stored(record.strDoWorkId, kUploadDescribDoodle);
  // The addresses are on the download host, and side B and side C differ because they are two
  // distinct images.
  for (const std::string* url : {&b, &c, &d}) EXPECT_TRUE(url->starts_with("http://download.brelo.example/")) << *url;
  EXPECT_NE(b, c);
  EXPECT_EQ(webapi::HttpGet(b), testenv::ReadFile(record.scorrectresult.strPicBLocalPath)) << "served as uploaded";
  EXPECT_EQ(webapi::HttpGet(d), testenv::ReadFile(record.scorrectresult.strPicCGraffitiPath));
  // One request per image: side B, side C and the drawing.
  const auto images = service_.RequestsTo(ImagePath(record.nUserId));
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0].params.at("surfix"), "jpg");

  const auto posts = service_.RequestsTo(kPaperPath);
  ASSERT_EQ(posts.size(), 1u);
  const Json::Value body = Parse(posts[0].body);
  EXPECT_EQ(body["doWorkId"].asString(), record.strDoWorkId);
  EXPECT_EQ(body["submitUserId"].asInt(), record.nUserId);
  EXPECT_EQ(body["codeId"].asInt(), kCodeId);
  EXPECT_DOUBLE_EQ(body["actualScore"].asDouble(), 22.5);
  ASSERT_EQ(body["correctContents"].size(), 4u);
  ASSERT_NE(PaperItem(body, 21), nullptr);
  EXPECT_EQ((*PaperItem(body, 21))["userAnswer"].asString(), b);
  EXPECT_EQ((*PaperItem(body, 21))["assess"].asInt(), 3);
  EXPECT_EQ((*PaperItem(body, 22))["assess"].asInt(), 1);
  EXPECT_EQ((*PaperItem(body, 30))["userAnswer"].asString(), c);
  EXPECT_EQ((*PaperItem(body, 30))["doodleUrl"].asString(), d);
  EXPECT_EQ((*PaperItem(body, 1))["userAnswer"].asString(), "");

  // Stored as checked, with the addresses in its questions.
  DoWorkRecord stored;
  // Read back from the work records db, which is where a successful paper post leaves the hand-in
  // marked checked and done.
  ASSERT_TRUE(stored.FromJson(LoadUnitTestCorrectResult(record.strDoWorkId), kTeacher));
  EXPECT_EQ(stored.nWorkStatus, kWorkStatusChecked);
  EXPECT_EQ(stored.eUploadStatus, kUploadDone);
  EXPECT_EQ(stored.scorrectresult.ReferAnswer.AnswersObj[3].strDoodelUrl, d);

  // Uploaded again (the teacher marked it anew): the paper only.
  DoWorkRecord again = Marked(0);
  again.scorrectresult.nScoreOfPicC = 15.0f;
  EXPECT_EQ(GetUserObj().UploadMyFixUpJobScore(&again), kUploadDone);
  EXPECT_EQ(service_.RequestsTo(ImagePath(record.nUserId)).size(), 3u) << "no image sent twice";
  const auto reposts = service_.RequestsTo(kPaperPath);
  ASSERT_EQ(reposts.size(), 2u);
  const Json::Value second = Parse(reposts[1].body);
  EXPECT_EQ((*PaperItem(second, 30))["userAnswer"].asString(), c);
  EXPECT_EQ((*PaperItem(second, 30))["assess"].asInt(), 1);
}

TEST_F(ScoreUploadStandin, FailedImageLeavesItsAddressEmptyAndThePaperIsPostedAnyway) {
  DoWorkRecord record = Marked(1);
  ASSERT_TRUE(service_.ForgetRequests());
  // Only one canned failure is queued, so only the first image request fails. The checks show that
  // is side B, while side C still gets an address.
  ASSERT_TRUE(service_.QueueCannedAnswer(ImagePath(record.nUserId), 500, "disk full", "text/plain"));
  EXPECT_EQ(UploadThroughManager(record), (std::vector<int>{2, 3}));
  EXPECT_EQ(Stored(record.strDoWorkId, kUploadDescribPicB), "");
  EXPECT_NE(Stored(record.strDoWorkId, kUploadDescribPicC), "");
  const auto posts = service_.RequestsTo(kPaperPath);
  ASSERT_EQ(posts.size(), 1u);
  // The paper is still posted, with an empty answer where side B's address would be.
  EXPECT_EQ((*PaperItem(Parse(posts[0].body), 21))["userAnswer"].asString(), "");
}

TEST_F(ScoreUploadStandin, CheckedSubmissionReportsUploadedWithoutARequest) {
  // The doWorkId gets a suffix per module, so each round's states sit under an id of their own in
  // the listener.
  for (std::int32_t module : {kModuleUnitTest, kModuleListenSpeak, kModuleOnlineAnswer, kModuleVideoExplain}) {
    SCOPED_TRACE(module);
    DoWorkRecord record = Marked(2);
    record.nModuleId = module;
    record.strDoWorkId += "-" + std::to_string(module);
    record.nWorkStatus = kWorkStatusChecked;
    ASSERT_TRUE(service_.ForgetRequests());
    EXPECT_EQ(UploadThroughManager(record), (std::vector<int>{2, 3}));
    EXPECT_TRUE(service_.RequestsTo("").empty());
  }
}

TEST_F(ScoreUploadStandin, RefusedPaperFailsAndLeavesTheRecordUnchecked) {
  DoWorkRecord record = Marked(2);
  // A refusal with a nonzero ret fails the upload: the status stays unchecked and no corrected
  // result is stored.
  ASSERT_TRUE(service_.QueueCannedAnswer(kPaperPath, 200, R"({"ret":1,"errcode":3,"msg":"no","data":0})"));
  EXPECT_EQ(GetUserObj().UploadMyFixUpJobScore(&record), kUploadFailed);
  EXPECT_EQ(record.eUploadStatus, kUploadFailed);
  EXPECT_EQ(record.nWorkStatus, 2);
  EXPECT_EQ(LoadUnitTestCorrectResult(record.strDoWorkId), "");
}

// The first image request is held, so the upload stays running while the page queries and cancels.
// Cancelling the running task returns 0 and lets it finish. Cancelling a queued one returns 1 and
// ends it with a single state.
TEST_F(ScoreUploadStandin, PageCallsAnswerWhileAnUploadIsOnItsWay) {
  DoWorkRecord record = Marked(0);
  DoWorkRecord next = Marked(1);
  CUploadSocreSynchronizMgr& mgr = GetUserObj().UploadSocreSynchronizMgr();
  ASSERT_TRUE(service_.HoldNext(ImagePath(record.nUserId)));
  mgr.AddUploadTask(record);
  ASSERT_TRUE(service_.WaitUntilHeld(ImagePath(record.nUserId)));
  int state = -1;
  EXPECT_EQ(mgr.GetUploadState(record.strDoWorkId, state), 1);
  EXPECT_EQ(state, kUploadRunning);
  EXPECT_EQ(mgr.CancelUploadTask(record.strDoWorkId), 0);
  mgr.AddUploadTask(next);
  EXPECT_EQ(mgr.GetUploadState(next.strDoWorkId, state), 1);
  EXPECT_EQ(state, kUploadQueued);
  EXPECT_EQ(mgr.CancelUploadTask(next.strDoWorkId), 1);
  // Exactly one held request shows that no later image went out while the page calls ran.
  EXPECT_EQ(service_.HeldCount(ImagePath(record.nUserId)), 1) << "all of it while the image was held";
  ASSERT_TRUE(service_.Release(ImagePath(record.nUserId)));
  ASSERT_TRUE(listener_.WaitForEnd(record.strDoWorkId));
  ASSERT_TRUE(listener_.WaitForEnd(next.strDoWorkId));
  EXPECT_EQ(listener_.StatesOf(record.strDoWorkId), (std::vector<int>{2, 3}));
  EXPECT_EQ(listener_.StatesOf(next.strDoWorkId), (std::vector<int>{0})) << "a cancel of a waiting entry";
}

TEST_F(ScoreUploadStandin, MissingNoticeTimesOutToFailedWithoutPostingThePaper) {
  // With the image held past the 300 ms limit, the wait times out. No address is stored and no
  // paper is posted. The held request is released at the end so it does not outlive the case.
  SetSyncUploadWaitLimit(std::chrono::milliseconds(300));
  DoWorkRecord record = Marked(1);
  ASSERT_TRUE(service_.ForgetRequests());
  ASSERT_TRUE(service_.HoldNext(ImagePath(record.nUserId)));
  EXPECT_EQ(UploadThroughManager(record), (std::vector<int>{2, 4}));
  EXPECT_TRUE(service_.RequestsTo(kPaperPath).empty());
  EXPECT_EQ(Stored(record.strDoWorkId, kUploadDescribPicB), "");
  ASSERT_TRUE(service_.Release(ImagePath(record.nUserId)));
}

TEST_F(ScoreUploadStandin, SlowImageServerWithinTheLimitGivesItsAddress) {
  // Every image request is answered 400 ms late. A 20 s limit gets the address, and a 50 ms limit
  // times out with an empty string.
  ASSERT_TRUE(service_.DelayRequests("/pelio/im/", std::chrono::milliseconds(400)));
  const std::string file = testenv::MakeTempDir("img") + "/B.jpg";
  testenv::WriteFile(file, "\xff\xd8\xff slow");
  struct Case {
    std::chrono::milliseconds limit;
    bool answered;
  };
  for (const Case& c : {Case{std::chrono::seconds(20), true}, Case{std::chrono::milliseconds(50), false}}) {
    SetSyncUploadWaitLimit(c.limit);
    // Set to the opposite of the expected result, so the check proves the call writes the flag
    // itself.
    bool timedOut = !c.answered;
    const std::string url = GetUserObj().UploadDoodleImage(7, file, timedOut);
    EXPECT_EQ(!url.empty(), c.answered) << c.limit.count();
    EXPECT_EQ(timedOut, !c.answered) << c.limit.count();
  }
  ASSERT_TRUE(service_.DelayRequests("/pelio/im/", std::chrono::milliseconds(0)));
  EXPECT_EQ(GetUserObj().UploadDoodleImage(7, file + ".missing"), "") << "a file that is not there";
}

// The listen-speak scores 1.25 + 2.5 are summed into fActualScore as 3.75, and the posted body
// must equal BuildListenSpeakUploadJson of the summed scores.
TEST_F(ScoreUploadStandin, ContentWorkPostsItsSummedBodyOrFails) {
  DoWorkRecord listen;
  listen.nModuleId = kModuleListenSpeak;
  listen.strDoWorkId = "L-1";
  ListenSpeakScores& ls = listen.AnswersContentOfTingShuoMoKao.scores;
  ls.strDoWorkID = "L-1";
  ls.mapContentItem["v1"] = {"v1", 1.25f, 1, {{"hi", 1}}};
  ls.mapContentItem["v2"] = {"v2", 2.5f, 3, {}};
  ASSERT_TRUE(service_.QueueCannedAnswer(kListenPath, 200, R"({"ret":0,"errcode":0,"msg":"success","data":1})"));
  EXPECT_EQ(GetUserObj().UploadListenSpeakScore(&listen), kUploadDone);
  EXPECT_EQ(listen.nWorkStatus, kWorkStatusChecked);
  EXPECT_FLOAT_EQ(ls.fActualScore, 3.75f);
  const auto posted = service_.RequestsTo(kListenPath);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].body, BuildListenSpeakUploadJson(ls));

  DoWorkRecord online;
  online.nModuleId = kModuleOnlineAnswer;
  online.strDoWorkId = "O-1";
  online.AnswersContentOfOnlineAnswer.scores.mapContentItem["a"] = {"a", 4.0f, 1, {}};
  // ret 0 with data 0 still counts as a failure for the online upload, so the record stays
  // unchecked.
  ASSERT_TRUE(service_.QueueCannedAnswer(kOnlinePath, 200, R"({"ret":0,"data":0})"));
  EXPECT_EQ(GetUserObj().UploadOnlineAnswerScore(&online), kUploadFailed);
  EXPECT_EQ(online.nWorkStatus, 0);
  EXPECT_EQ(online.eUploadStatus, kUploadFailed);

  DoWorkRecord video;
  video.nModuleId = kModuleVideoExplain;
  ASSERT_TRUE(service_.ForgetRequests());
  EXPECT_EQ(GetUserObj().UploadVideoWorkScore(&video), kUploadFailed) << "no operation takes it";
  EXPECT_TRUE(service_.RequestsTo("").empty());
  EXPECT_FLOAT_EQ(video.AnswersContentOfVideoExplan.scores.fActualScore, 1.0f);

  // An online record passed to the listen-speak upload returns 0, the same as a null record.
  EXPECT_EQ(GetUserObj().UploadListenSpeakScore(&online), 0) << "another type";
  EXPECT_EQ(GetUserObj().UploadOnlineAnswerScore(nullptr), 0);
  EXPECT_EQ(GetUserObj().UploadMyFixUpJobScore(nullptr), 0);
}

}  // namespace
