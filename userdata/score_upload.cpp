// The upload routines of the four work types, their bodies and the image
// upload; see score_upload.h.
#include "userdata/score_upload.h"

#include <atomic>
#include <charconv>
#include <optional>
#include <utility>

#include <json/value.h>

#include "platform/sqlbox/db_obj.h"
#include "service/json_text.h"
#include "service/web_api_corrections.h"
#include "service/web_api_hosts.h"
#include "service/web_api_obj.h"
#include "shell/log_file.h"
#include "store/setting_db.h"
#include "userdata/user_obj.h"

namespace {

// A function-local static, so the lock exists before the first call that needs it.
std::mutex& SharedUpLoaderLock() {
  static std::mutex lock;
  return lock;
}

// Empty until SharedUpLoader first runs, and empty again after ReleaseSharedUpLoader until the
// next call makes a fresh uploader.
std::shared_ptr<IUpLoader>& SharedUpLoaderSlot() {
  static std::shared_ptr<IUpLoader> uploader;
  return uploader;
}

// Atomic, so a test can change the limit while uploads on other threads read it without taking a
// lock.
std::atomic<long long>& WaitLimitMs() {
  static std::atomic<long long> limit{120'000};
  return limit;
}

Json::Value Real(float value) { return Json::Value(static_cast<double>(value)); }

// strCodeId as a decimal integer; 0 when it is not one whole.
std::int32_t CodeIdOf(const std::string& text) {
  // std::from_chars accepts only digits with an optional leading '-'. "123" gives 123. "12a" stops
  // early, so end misses the text's end and the result is 0. An empty text, "+5", " 5" or a value
  // beyond 32 bits sets an error and also gives 0.
  std::int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

}  // namespace

std::string ScoreImageUploadPath(std::int32_t studentId) {
  // For example, studentId 42 gives "/pelio/im/42?surfix=jpg", which the caller appends to the
  // user host.
  return "/pelio/im/" + std::to_string(studentId) + "?surfix=jpg";
}

// ---- Bodies ------------------------------------------------------------------

std::string BuildCorrectPaperJson(const CorrectPaperInfo& info) { return webapi::UnitTestCorrectBody(info); }

std::string BuildListenSpeakUploadJson(const ListenSpeakScores& scores) {
  return webapi::ListenSpeakCorrectBody(scores);
}

std::string BuildOnlineAnswerUploadJson(const OnlineAnswerScores& scores) {
  return webapi::OnlineAnswerCorrectBody(scores);
}

std::string BuildVideoWorkUploadJson(const VideoExplainScores& scores) {
  // Each content item writes its own versionId field, not the key it is stored under.
  Json::Value body(Json::objectValue);
  body["doWorkId"] = scores.strDoWorkID;
  body["submitUserId"] = scores.nSubmitUserID;
  body["codeId"] = scores.nCodeID;
  body["actualScore"] = Real(scores.fActualScore);
  Json::Value contents(Json::arrayValue);
  for (const auto& [versionId, item] : scores.mapContentItem) {
    Json::Value out(Json::objectValue);
    out["versionId"] = item.versionId;
    out["masteredStatus"] = item.masteredStatus;
    out["learnCount"] = item.learnCount;
    Json::Value records(Json::arrayValue);
    for (const LearnRecordEntry& record : item.learnRecods) {
      Json::Value entry(Json::objectValue);
      entry["count"] = record.count;
      entry["type"] = record.type;
      records.append(std::move(entry));
    }
    out["learnRecods"] = std::move(records);
    contents.append(std::move(out));
  }
  body["correctContents"] = std::move(contents);
  return webapi::CompactJson(body);
}

// ---- Answer-card results -------------------------------------------------------

float SumPaperScore(const UnitTestCorrectResult& result) {
  // For example, A side 10, C side 5 and subjective scores 3 and 4 give 22. The sum is taken in
  // float.
  float sum = result.nScoreOfPicA + result.nScoreOfPicC;
  for (const RationalClozeItem& item : result.RationalClozes) sum += item.DecideScore;
  return sum;
}

std::int32_t AssessPaperScore(float score, float fullMarks) {
  // The comparisons are exact and the order matters. With full marks 10: 0 gives 2, 7.5 gives 3,
  // 10 gives 1, and 12 or NaN give 4. With full marks 0, a score of 0 gives 2 because the first
  // test wins.
  if (score == 0.0f) return 2;
  if (score > 0.0f && score < fullMarks) return 3;
  if (score == fullMarks) return 1;
  return 4;
}

void FillPaperQuestionResults(const std::string& doWorkId, UnitTestCorrectResult& result, ZDbObj& uploadDb) {
  std::vector<PaperQuestionItem>& questions = result.ReferAnswer.AnswersObj;
  // A subjective entry with no question of its Sid changes nothing. The break leaves later
  // questions sharing that Sid untouched.
  for (const RationalClozeItem& entry : result.RationalClozes) {
    for (PaperQuestionItem& question : questions) {
      if (question.nSid != entry.Sid) continue;
      question.fDecideScore = entry.DecideScore;
      question.nAssess = AssessPaperScore(entry.DecideScore, question.nScore);
      question.strUserAnswer = LoadUploadUrl(uploadDb, doWorkId, kUploadDescribPicB);
      break;
    }
  }
  // Only the first type-6 question takes the C side's score and addresses; any later type-6
  // question keeps its values.
  for (PaperQuestionItem& question : questions) {
    if (question.nQtype != 6) continue;
    question.fDecideScore = result.nScoreOfPicC;
    question.nAssess = AssessPaperScore(result.nScoreOfPicC, question.nScore);
    question.strUserAnswer = LoadUploadUrl(uploadDb, doWorkId, kUploadDescribPicC);
    question.strDoodelUrl = LoadUploadUrl(uploadDb, doWorkId, kUploadDescribDoodle);
    break;
  }
}

CorrectPaperInfo MakeCorrectPaperInfo(const DoWorkRecord& record) {
  const UnitTestCorrectResult& result = record.scorrectresult;
  CorrectPaperInfo info;
  info.doWorkId = record.strDoWorkId;
  info.submitUserId = record.nUserId;
  info.codeId = CodeIdOf(result.ReferAnswer.strCodeId);
  info.actualScore = SumPaperScore(result);
  // One item per question, in AnswersObj order. The upload routine runs FillPaperQuestionResults
  // first, so the scores and addresses copied here are already filled in.
  for (const PaperQuestionItem& question : result.ReferAnswer.AnswersObj) {
    sWorkCorrectContent item;
    item.versionId = question.strVersionId;
    item.userAnswer = question.strUserAnswer;
    item.doodleUrl = question.strDoodelUrl;
    item.showId = question.strShowId;
    item.score = question.fDecideScore;
    item.assess = question.nAssess;
    item.sid = question.nSid;
    info.correctContents.push_back(std::move(item));
  }
  return info;
}

// ---- Image upload ---------------------------------------------------------------

std::shared_ptr<IUpLoader> SharedUpLoader() {
  // Creating the uploader under the lock keeps two threads from each making their own.
  std::lock_guard hold(SharedUpLoaderLock());
  std::shared_ptr<IUpLoader>& slot = SharedUpLoaderSlot();
  if (!slot) slot = std::make_shared<IUpLoader>();
  return slot;
}

void ReleaseSharedUpLoader() {
  // Moving the slot out empties it, so a later SharedUpLoader builds a new uploader.
  std::shared_ptr<IUpLoader> last;
  {
    std::lock_guard hold(SharedUpLoaderLock());
    last = std::move(SharedUpLoaderSlot());
  }
  // Destroyed here, outside the lock, when no upload holds it.
}

void SetSyncUploadWaitLimit(std::chrono::milliseconds limit) { WaitLimitMs().store(limit.count()); }

std::chrono::milliseconds GetSyncUploadWaitLimit() { return std::chrono::milliseconds(WaitLimitMs().load()); }

// Every object on the shared uploader is registered, so each receives the notices of all tasks.
// Signal keeps only those matching its own id.
ZSyncUploadObj::ZSyncUploadObj() : uploader_(SharedUpLoader()) { uploader_->RegisterNotify(this); }

ZSyncUploadObj::~ZSyncUploadObj() {
  // After this no notice reaches the object.
  uploader_->UnRegisterNotify(this);
  // UploadFile resets taskId_ to 0 on every path that stored an id, so this Stop runs only if the
  // object goes while an upload of its own is still waiting.
  std::lock_guard hold(lock_);
  if (taskId_ != 0) uploader_->Stop(taskId_);
  taskId_ = 0;
}

std::string ZSyncUploadObj::UploadFile(const std::string& url, const std::string& localPath) {
  std::unique_lock hold(lock_);
  // The outcome is reset before the checks, so a call that does not start reports kNotStarted.
  outcome_ = Outcome::kNotStarted;
  // The wait below releases lock_, so a second call on this object from another thread arrives
  // here and returns empty.
  if (taskId_ != 0) return {};
  uploader_->StartWork();
  // The flags are cleared before the new id is stored, so a previous task's notice cannot satisfy
  // this wait.
  signalled_ = false;
  finished_ = false;
  // The notice thread takes lock_ before it compares ids, so a notice of
  // this task waits until its id is stored.
  taskId_ = uploader_->UploadFileToURL(url, localPath);
  // An id of 0 means the uploader took no task; the outcome stays kNotStarted.
  if (taskId_ == 0) return {};
  const std::int64_t id = taskId_;
  // wait_for rechecks signalled_ after every wake-up. It returns false only when the limit passes
  // without a matching notice.
  const bool ended = ended_.wait_for(hold, GetSyncUploadWaitLimit(), [this] { return signalled_; });
  std::string answer;
  if (ended) {
    uploader_->GetRespond(id, answer);
    outcome_ = finished_ ? Outcome::kAnswered : Outcome::kFailed;
    if (!finished_) answer.clear();
  } else {
    outcome_ = Outcome::kTimedOut;
  }
  // Stop runs after an answer, a failure and a time-out alike. Clearing taskId_ then makes any
  // late notice of this id fail the match in Signal.
  uploader_->Stop(id);
  taskId_ = 0;
  return answer;
}

void ZSyncUploadObj::OnUpLoadFinish(std::int64_t id) { Signal(id, true); }

void ZSyncUploadObj::OnUpLoadFail(std::int64_t id) { Signal(id, false); }

void ZSyncUploadObj::Signal(std::int64_t id, bool finished) {
  {
    std::lock_guard hold(lock_);
    // Id 0 and notices of other objects' tasks are ignored.
    if (id == 0 || id != taskId_) return;
    signalled_ = true;
    finished_ = finished;
  }
  // Notifying after the lock is released lets the waiting thread retake lock_ at once.
  ended_.notify_all();
}

std::string ReadImageUploadAnswer(const std::string& answer) {
  // For example, {"info":{"url":"x"}} gives "x". A missing info object, a url that is not a string
  // or text that does not parse give empty.
  if (answer.empty()) return {};
  std::optional<Json::Value> root = webapi::ParseJsonText(answer);
  if (!root || !root->isObject()) return {};
  const Json::Value& info = (*root)["info"];
  if (!info.isObject() || !info["url"].isString()) return {};
  return info["url"].asString();
}

// ---- The routines ---------------------------------------------------------------

std::string ZUserObj::UploadDoodleImage(std::int32_t studentId, const std::string& localPath) {
  // Callers that need not tell a time-out from a failure use this overload.
  bool timedOut = false;
  return UploadDoodleImage(studentId, localPath, timedOut);
}

std::string ZUserObj::UploadDoodleImage(std::int32_t studentId, const std::string& localPath, bool& timedOut) {
  ZSyncUploadObj upload;
  const std::string answer = upload.UploadFile(webapi::UserHost() + ScoreImageUploadPath(studentId), localPath);
  // Only a time-out sets the flag. A failed or unstarted upload leaves it false and yields an
  // empty address.
  timedOut = upload.LastOutcome() == ZSyncUploadObj::Outcome::kTimedOut;
  if (timedOut) UserLog().WriteLog("------------上传图片超时:" + localPath);
  return ReadImageUploadAnswer(answer);
}

namespace {

// Steps 1 and 2 of the content routines: 0 for no record or another
// module, 3 when the service holds the correction already.
std::optional<int> ContentUploadPrecheck(DoWorkRecord* record, std::int32_t moduleId) {
  // An optional holding 0 still has a value, so the caller returns 0. Only nullopt lets the
  // routine go on to post.
  if (!record || record->nModuleId != moduleId) return 0;
  if (record->nWorkStatus == kWorkStatusChecked) {
    record->eUploadStatus = kUploadDone;
    return kUploadDone;
  }
  return std::nullopt;
}

}  // namespace

int ZUserObj::FinishContentUpload(DoWorkRecord* record, bool accepted) {
  // Reached when the client is missing or the service did not answer 1. The work status is left
  // unchanged.
  if (!accepted) {
    record->eUploadStatus = kUploadFailed;
    return kUploadFailed;
  }
  // UpdateWorkDetail stores the checked status, so a later run stops at the precheck instead of
  // posting again.
  record->nWorkStatus = kWorkStatusChecked;
  record->eUploadStatus = kUploadDone;
  UpdateWorkDetail(*record);
  return kUploadDone;
}

int ZUserObj::UploadListenSpeakScore(DoWorkRecord* record) {
  if (std::optional<int> early = ContentUploadPrecheck(record, kModuleListenSpeak)) return *early;
  ListenSpeakScores& scores = record->AnswersContentOfTingShuoMoKao.scores;
  // The totals are summed into scores before the body is built from them.
  SumContentScores(scores);
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  return FinishContentUpload(record, client && client->CorrectListenSpeak(BuildListenSpeakUploadJson(scores)) == 1);
}

int ZUserObj::UploadOnlineAnswerScore(DoWorkRecord* record) {
  if (std::optional<int> early = ContentUploadPrecheck(record, kModuleOnlineAnswer)) return *early;
  OnlineAnswerScores& scores = record->AnswersContentOfOnlineAnswer.scores;
  SumContentScores(scores);
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  return FinishContentUpload(record, client && client->SaveCorrectAnswer(BuildOnlineAnswerUploadJson(scores)) == 1);
}

int ZUserObj::UploadVideoWorkScore(DoWorkRecord* record) {
  if (std::optional<int> early = ContentUploadPrecheck(record, kModuleVideoExplain)) return *early;
  VideoExplainScores& scores = record->AnswersContentOfVideoExplan.scores;
  // The mastery figures are computed into scores first, so the logged body carries them.
  GetMasteredRate(scores);
  // Built for the operation the service does not offer yet; nothing is sent.
  const std::string body = BuildVideoWorkUploadJson(scores);
  UserLog().WriteLog("------------微课作业批阅结果无上传接口:" + body);
  record->eUploadStatus = kUploadFailed;
  return kUploadFailed;
}

int ZUserObj::UploadMyFixUpJobScore(DoWorkRecord* record) {
  // A null record returns 0 before the upload database is opened.
  if (!record) return 0;
  ZDbObj uploadDb;
  // Once opened, the database is closed at the end of every path.
  OpenUploadDb(uploadDb, GetUploadDbPath(GetUserId()));
  int result = kUploadFailed;
  if (record->nWorkStatus == kWorkStatusChecked) {
    record->eUploadStatus = kUploadDone;
    result = kUploadDone;
  } else {
    UnitTestCorrectResult& card = record->scorrectresult;
    // Each image kind paired with its local path. The kind is the description its address is
    // stored under.
    const std::pair<const char*, const std::string*> images[] = {
        {kUploadDescribPicB, &card.strPicBLocalPath},
        {kUploadDescribPicC, &card.strPicCLocalPath},
        {kUploadDescribDoodle, &card.strPicCGraffitiPath},
    };
    bool timedOut = false;
    for (const auto& [describ, path] : images) {
      // An address stored by an earlier attempt skips that image, so a retry uploads only the ones
      // still missing.
      if (!LoadUploadUrl(uploadDb, record->strDoWorkId, describ).empty()) continue;
      bool thisTimedOut = false;
      // A failed upload stores no address, and the loop goes on with the next image.
      const std::string url = UploadDoodleImage(record->nUserId, *path, thisTimedOut);
      timedOut = timedOut || thisTimedOut;
      if (!url.empty()) SaveUploadRecord(uploadDb, record->strDoWorkId, describ, url);
    }
    // Any time-out skips the post entirely, so the result stays failed.
    if (!timedOut) {
      FillPaperQuestionResults(record->strDoWorkId, card, uploadDb);
      ZWebApiObj* client = ZWebApiObj::GetInstance();
      // The order matters: the question results are filled from the stored addresses before the
      // card is converted and its body built.
      if (client && client->CorrectPaper(BuildCorrectPaperJson(MakeCorrectPaperInfo(*record))) == 1) {
        record->nWorkStatus = kWorkStatusChecked;
        record->eUploadStatus = kUploadDone;
        UpdateWorkDetail(*record);
        SaveCorrectResult(*record, {});
        result = kUploadDone;
      }
    }
    // Every path without a successful post marks the record failed.
    if (result != kUploadDone) record->eUploadStatus = kUploadFailed;
  }
  uploadDb.Close();
  return result;
}
