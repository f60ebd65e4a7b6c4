// Uploading the teacher's correction of one submission: the bodies of the
// four work types, the totals and per-question results of an answer card,
// and the image upload of its scans and drawing. The score upload manager
// (upload_socre_synchroniz_mgr.h) runs the routines, which are members of
// the user object (ZUserObj::UploadMyFixUpJobScore and its three
// siblings), on its worker.
//
// The bodies of the answer card, listening-speaking and online-answer
// uploads are the service client's (service/web_api_corrections.h); the
// video body is built here, as no service operation takes it yet.
//
// Images go through ZSyncUploadObj on the one process-wide uploader. Its
// wait for the transfer's notice is bounded: a time-out stops the task and
// makes the unit-test routine report a failure without posting the paper,
// since a paper posted without its images would be taken as checked and
// never sent again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "correct/correct_result_json.h"
#include "records/do_work_record.h"
#include "platform/transferd/up_loader.h"
#include "service/correction_records.h"

class ZDbObj;

// The answer card's correction as it is posted.
using CorrectPaperInfo = WorkCorrectResult;

// Image kinds remembered in Upload.db with each uploaded address.
inline constexpr char kUploadDescribPicB[] = "B卡";
inline constexpr char kUploadDescribPicC[] = "C卡";
inline constexpr char kUploadDescribDoodle[] = "涂鸦";

// The image server's path for a student's image, after the host.
std::string ScoreImageUploadPath(std::int32_t studentId);

// ---- Bodies ------------------------------------------------------------------
std::string BuildCorrectPaperJson(const CorrectPaperInfo& info);
std::string BuildListenSpeakUploadJson(const ListenSpeakScores& scores);
std::string BuildOnlineAnswerUploadJson(const OnlineAnswerScores& scores);
// {"doWorkId", "submitUserId", "codeId", "actualScore", "correctContents":
//  [{"versionId", "masteredStatus", "learnCount", "learnRecods": [{"count", "type"}]}]}
std::string BuildVideoWorkUploadJson(const VideoExplainScores& scores);

// ---- Answer-card results -------------------------------------------------------
// nScoreOfPicA + nScoreOfPicC + every subjective question's DecideScore.
float SumPaperScore(const UnitTestCorrectResult& result);
// A score against the question's full marks: 0 gives 2, between 0 and full
// gives 3, full gives 1, anything else (negative, above, not a number) 4.
std::int32_t AssessPaperScore(float score, float fullMarks);
// Copies the given scores into the paper's questions with their
// assessments and the image addresses stored for the submission: each
// subjective entry into the first question of its Sid (with the B side's
// address), the written expression into the first question of type 6
// (with the C side's and the drawing's).
void FillPaperQuestionResults(const std::string& doWorkId, UnitTestCorrectResult& result, ZDbObj& uploadDb);
// The posted form of a card: codeId is strCodeId read as a decimal (0 when
// it is not one), the total is SumPaperScore, one item per question.
CorrectPaperInfo MakeCorrectPaperInfo(const DoWorkRecord& record);

// ---- Image upload ---------------------------------------------------------------
// The process-wide uploader, made on first use. Release it before the
// program ends (its threads must not be joined after main returns); an
// upload still running keeps its own reference until it returns.
std::shared_ptr<IUpLoader> SharedUpLoader();
void ReleaseSharedUpLoader();

// How long ZSyncUploadObj waits for a transfer's notice (default two
// minutes); tests shorten it.
void SetSyncUploadWaitLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds GetSyncUploadWaitLimit();

// One blocking upload on the shared uploader. A notice that arrives before
// UploadFileToURL has returned its id is kept: the id is stored under the
// same lock the notices take.
class ZSyncUploadObj : public ZUpLoadNotify {
 public:
  enum class Outcome { kNotStarted, kAnswered, kFailed, kTimedOut };

  ZSyncUploadObj();
  ~ZSyncUploadObj() override;
  ZSyncUploadObj(const ZSyncUploadObj&) = delete;
  ZSyncUploadObj& operator=(const ZSyncUploadObj&) = delete;

  // The server's answer; empty when the upload did not start, failed
  // without an answer or timed out (the task is stopped then).
  std::string UploadFile(const std::string& url, const std::string& localPath);
  Outcome LastOutcome() const { return outcome_; }

  void OnUpLoadFinish(std::int64_t id) override;
  void OnUpLoadFail(std::int64_t id) override;

 private:
  void Signal(std::int64_t id, bool finished);

  std::shared_ptr<IUpLoader> uploader_;
  std::mutex lock_;
  std::condition_variable ended_;
  std::int64_t taskId_ = 0;
  bool signalled_ = false;
  bool finished_ = false;
  Outcome outcome_ = Outcome::kNotStarted;
};

// The address in the image server's answer {"info":{"url":...}} (UTF-8);
// empty for any other answer.
std::string ReadImageUploadAnswer(const std::string& answer);
