// The correction drive of the collection jobs, the re-correction of work
// already on disk, and the store of correction results.
#include <utility>

#include "correct/correct_mng.h"
#include "correct/correct_work.h"
#include "shell/helpers_data_paths.h"
#include "shell/log_file.h"
#include "userdata/user_obj.h"
#include "store/work_records_db.h"

// The `key` argument is used only for my-job records. Unit tests are stored under their code and
// class ids, and auto-learning builds its own key from class, package and cid. Unknown work types
// save nothing and return false.
bool ZUserObj::SaveCorrectResult(const DoWorkRecord& record, const std::string& key) {
  switch (record.eWorkType) {
    case kWorkTypeMyJob:
      return SaveMyFixUpJobCorrectResult(WorkRecordsDb(), record.strDoWorkId, key, record.GetVersionId(),
                                         record.ToJson(), record.bIsValide);
    case kWorkTypeUnitTest:
      return SaveUnitTestCorrectResult(WorkRecordsDb(), record.strDoWorkId, record.nCodeId, record.nClassID,
                                       record.ToJson(), record.bIsValide);
    case kWorkTypeAutoLearning:
      return SaveAutoLearningCorrectResult(record.strDoWorkId,
                                           MakeWorkKey(record.nClassID, record.strPackageId, record.strCId),
                                           record.ToJson(), record.bIsValide);
    default:
      return false;
  }
}

// Once set to a non-empty value, this override is what `GetCorrection` returns, instead of one
// built from a context.
void ZUserObj::SetCorrectionForTesting(Correction correction) {
  std::lock_guard lock(recvLock_);
  correction_ = std::move(correction);
}

CorrectContext ZUserObj::MakeCorrectContext() {
  CorrectContext context;
  context.teacherId = GetUserId();
  // A context serves one pass or re-correction, which ends before this object.
  context.isOffline = [this] { return IsOffline() != 0; };
  context.answerItemDb = &GetAnswerItemDb();
  return context;
}

ZUserObj::Correction ZUserObj::GetCorrection() {
  {
    std::lock_guard lock(recvLock_);
    // The check is made under `recvLock_`, but the default correction is built after the lock is
    // released.
    if (correction_) return correction_;
  }
  return CorrectWorkFor(MakeCorrectContext());
}

// ---- The correction drive ---------------------------------------------------------

int ZUserObj::CorrectRecvWork(std::vector<DoWorkRecord>& records, std::int32_t taskId) {
  RecvDetail detail;
  // A missing detail returns 1, the same value as the cancel path. Empty records return 0 only
  // once the detail exists.
  if (!FindRecvDetailByOwner(taskId, detail)) {
    UserLog().WriteLog("停止作业批阅:NULL == pDetail");
    return 1;
  }
  if (records.empty()) return 0;

  // The manager is started before any work is added to it.
  ZCorrectMng manager(GetUserId(), GetCorrection());
  manager.Start();
  // A record the manager refuses (no package address, a do-work id twice)
  // yields no result: waiting for it would hang the job.
  std::size_t accepted = 0;
  for (DoWorkRecord& record : records) accepted += manager.AddWork(&record) == 1 ? 1 : 0;
  if (accepted == 0) return 0;

  std::size_t done = 0;
  for (;;) {
    DoWorkRecord* corrected = nullptr;
    const int waited = manager.WaitPop(corrected);
    if (waited == ZCorrectMng::kPassStopped) return 0;
    // Woken without a record: nothing finished.
    if (waited != ZCorrectMng::kResultTaken) continue;
    ++done;
    // Integer division rounds down: with 3 accepted records, the first result gives 33, the second
    // 66 and the third 100.
    const auto progress = static_cast<std::int32_t>(done * 100 / accepted);
    bool cancelled = false;
    // One callback both stores the progress and reads the cancel flag.
    ChangeRecvDetail(taskId, [&](RecvDetail& d) {
      d.nProgress = progress;
      cancelled = d.bCancel != 0;
    });
    PostToWindows(kMsgCorrectProgress, static_cast<WPARAM>(taskId), progress);
    // Completion is checked before cancel and exit, so the last result returns 0 even if a cancel
    // arrived meanwhile. A cancel is only seen after some result arrives.
    if (done == accepted) return 0;
    if (GetExitFlag() == 1 || cancelled) {
      // Only this path stops the manager explicitly; on completion it is simply destroyed at scope
      // exit.
      manager.Stop();
      UserLog().WriteLog("停止作业批阅:TRUE == m_bStopRecv || pDetail->IsHadCancle()");
      return 1;
    }
  }
}

// Records are corrected one after another on the calling thread, all with the single correction
// fetched once before the loop.
void ZUserObj::CorrectOneDetail(std::vector<DoWorkRecord>& records) {
  const Correction correction = GetCorrection();
  for (DoWorkRecord& record : records) {
    ZCorrectObj task(nullptr, &record, correction);
    task.Run();
  }
}

// ---- Re-correction ------------------------------------------------------------------

namespace {

// A record that was never unpacked: its module's main description is not known yet.
bool MainJsonFileMissing(const DoWorkRecord& record) {
  switch (record.nModuleId) {
    case kModuleListenSpeak:
      return record.AnswersContentOfTingShuoMoKao.strMainJsonFile.empty();
    case kModuleFollowRead:
      return record.AnswersContentOfTongBuGenDu.strMainJsonFile.empty();
    case kModuleVideoExplain:
      return record.AnswersContentOfVideoExplan.strMainJsonFile.empty();
    case kModuleOnlineAnswer:
      return record.AnswersContentOfOnlineAnswer.strMainJsonFile.empty();
    default:
      return false;
  }
}

// The valid rows that parse, and whether any of them needs saving again.
std::vector<DoWorkRecord> ReadStoredRecords(const std::vector<CorrectResultRow>& rows, std::int32_t teacherId,
                                            bool* needsSaving) {
  std::vector<DoWorkRecord> records;
  for (const CorrectResultRow& row : rows) {
    // Rows with validate 0 are skipped, and rows whose JSON fails to parse are dropped silently.
    if (row.validate == 0) continue;
    DoWorkRecord record;
    if (!record.FromJson(row.json, teacherId)) continue;
    if (needsSaving && MainJsonFileMissing(record)) *needsSaving = true;
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace

void ZUserObj::RecorrectMyFixUpJob(const std::string& workId) {
  // Details already merged under this id mean the stored results are not read or corrected again.
  if (workDetails_.CountWorkDetails(workId) > 0) return;
  bool needsSaving = false;
  std::vector<DoWorkRecord> records =
      ReadStoredRecords(LoadMyFixUpJobCorrectResults(workId), GetUserId(), &needsSaving);
  CorrectOneDetail(records);
  MergeWorkDetails(workId, records);
  // Records are written back only when at least one of them lacked its module's main description
  // before correction. In that case every record is saved.
  if (!needsSaving) return;
  for (const DoWorkRecord& record : records) SaveCorrectResult(record, workId);
}

void ZUserObj::RecorrectAutoLearning(const std::string& key) {
  // Same flow as `RecorrectMyFixUpJob`, but saved records get their key rebuilt from their own
  // fields by `SaveCorrectResult`.
  if (workDetails_.CountWorkDetails(key) > 0) return;
  bool needsSaving = false;
  std::vector<DoWorkRecord> records =
      ReadStoredRecords(LoadAutoLearningCorrectResults(key), GetUserId(), &needsSaving);
  CorrectOneDetail(records);
  MergeWorkDetails(key, records);
  if (!needsSaving) return;
  for (const DoWorkRecord& record : records) SaveCorrectResult(record, key);
}

int ZUserObj::RecorrectAutoLearningByKey(const std::string& key) {
  RecorrectAutoLearning(key);
  // If details already existed, the existing count is returned. The count is 0 when no stored row
  // was valid and parsed.
  return workDetails_.CountWorkDetails(key);
}

void ZUserObj::RecorrectUnitTest(std::int32_t classId, std::int32_t codeId) {
  if (workDetails_.CountUnitTestDetails(classId, codeId) > 0) return;
  std::vector<DoWorkRecord> records =
      ReadStoredRecords(LoadUnitTestCorrectResults(codeId, classId), GetUserId(), nullptr);
  CorrectOneDetail(records);
  MergeUnitTestDetails(classId, codeId, records);
}
