// Collection of submitted work (jobs 101 to 103): the receive map the pages
// start, stop and read, and the one job body the three kinds share: fetch,
// take back the stored corrections, correct, merge into the collected-work
// details, store, announce and register the folder for copying.
//
// Sections: the receive map; starting and stopping; the job; copy tasks.
#include <cinttypes>
#include <cstdio>
#include <utility>

#include "service/web_api_obj.h"
#include "shell/helpers_data_paths.h"
#include "shell/helpers_text.h"
#include "shell/log_file.h"
#include "shell/project_module_controller.h"
#include "userdata/user_obj.h"
#include "store/work_records_db.h"
#include "userdata/work_synchroniz_mng.h"

// What one run of a collection job needs to know of its kind.
struct ZUserObj::RecvJob {
  // Selects the fetch, the stored-result table and the detail key used in every branch of
  // RunRecvJob.
  std::int32_t kind = 0;
  // The same key that StartRecv used, so the job finds the entry that was made for it.
  std::string key;  // the receive-map key
  std::string workKey;  // kinds 1 and 3: the work id or self-study key of the details and results
  // Used for unit tests and self-study; a homework job leaves it 0 and never reads it.
  std::int32_t classId = 0;
  std::int32_t codeId = 0;
  // Used only by self-study, together with packageId.
  std::string cid;
  std::int32_t packageId = 0;
  // The three log lines are built once per run. The stop line is written instead of the end line
  // when correction does not return 0.
  std::string startLine;
  std::string endLine;
  std::string stopLine;
};

namespace {

// Both values are widened to long to match the %ld marks. Text longer than 255 bytes is cut by
// snprintf.
std::string Format(const char* pattern, std::int32_t first, std::int32_t second) {
  char text[256];
  std::snprintf(text, sizeof text, pattern, static_cast<long>(first), static_cast<long>(second));
  return text;
}

// Each mark's first occurrence is replaced in turn, so the marks must come in the order %ld, %s,
// %ld. With class 7, cid "ab" and package 9, "ClassID=%ld lpstrCid=%s lpstrPackageID=%ld" becomes
// "ClassID=7 lpstrCid=ab lpstrPackageID=9".
std::string FormatSelfStudy(const char* pattern, std::int32_t classId, const std::string& cid,
                            std::int32_t packageId) {
  // The cid comes from the service: no fixed buffer.
  std::string text = pattern;
  auto replace = [&text](const std::string& mark, const std::string& value) {
    const std::size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), value);
  };
  replace("%ld", std::to_string(classId));
  replace("%s", cid);
  replace("%ld", std::to_string(packageId));
  return text;
}

}  // namespace

// ---- The receive map -----------------------------------------------------------

int ZUserObj::GetRecvDetail(const std::string& key, RecvDetail& out) const {
  // The entry is copied under the lock, so the caller holds a snapshot that later job steps do not
  // change.
  std::lock_guard lock(recvLock_);
  auto found = recvDetails_.find(key);
  if (found == recvDetails_.end()) return 0;
  out = found->second;
  return 1;
}

// A homework's receive key is its bare work id, as StartRecvMyFixUpJob sets it.
int ZUserObj::GetRecvState(const std::string& workId, RecvDetail& out) const { return GetRecvDetail(workId, out); }

int ZUserObj::GetUnitTestRecvDetail(std::int32_t classId, std::int32_t codeId, RecvDetail& out) const {
  return GetRecvDetail(MakeRecvDetailKey(classId, codeId), out);
}

// A linear scan that returns the first entry with the task id. It returns 0 once the entry has
// been cleared.
int ZUserObj::FindRecvDetailByOwner(std::int32_t taskId, RecvDetail& out) const {
  std::lock_guard lock(recvLock_);
  for (const auto& [key, detail] : recvDetails_) {
    if (detail.nTaskId == taskId) {
      out = detail;
      return 1;
    }
  }
  return 0;
}

// The change runs while recvLock_ is held. It returns false when no entry carries the task id, and
// then nothing is changed.
bool ZUserObj::ChangeRecvDetail(std::int32_t taskId, const std::function<void(RecvDetail&)>& change) {
  std::lock_guard lock(recvLock_);
  for (auto& [key, detail] : recvDetails_) {
    if (detail.nTaskId == taskId) {
      change(detail);
      return true;
    }
  }
  return false;
}

// Stored under recvLock_ because ReplaceStoredResults copies it under the same lock while a job
// may be running.
void ZUserObj::SetResultSaveHookForTesting(ResultSaveHook hook) {
  std::lock_guard lock(recvLock_);
  resultSaveHook_ = std::move(hook);
}

void ZUserObj::ClearRecvDetailsForTesting() {
  std::lock_guard lock(recvLock_);
  recvDetails_.clear();
}

// ---- Starting and stopping ---------------------------------------------------------

void ZUserObj::StartRecv(const std::string& key, const RecvDetail& fresh, std::int32_t tag, const CReqPack& job) {
  {
    // Only the map update is locked. The job is posted after the lock is released.
    std::lock_guard lock(recvLock_);
    auto found = recvDetails_.find(key);
    if (found == recvDetails_.end()) {
      RecvDetail detail = fresh;
      detail.nTag = tag;
      recvDetails_.emplace(key, std::move(detail));
    } else {
      // A key already present keeps its task id and its tag. Only the progress fields are reset
      // for the new run.
      RecvDetail& detail = found->second;
      // One collection of a homework at a time.
      if (detail.nState != RecvDetail::kStateEnded && detail.nState != RecvDetail::kStateFailed) return;
      detail.nProgress = 0;
      detail.nState = RecvDetail::kStateWaiting;
      detail.nDetailCount = 0;
      detail.nStudentCount = 0;
      detail.bCancel = 0;
    }
  }
  PostJob(job);
}

void ZUserObj::StartRecvMyFixUpJob(const std::string& workId, std::int32_t tag) {
  // The work id serves as the map key, as the detail's text and as the job's text, so Do, Get and
  // Stop all reach the same entry.
  StartRecv(workId, RecvDetail(0, 0, workId, RecvDetail::kKindMyFixUpJob), tag,
            CReqPack(kJobRecvMyFixUpJob, 0, 0, workId));
}

void ZUserObj::StartRecvUnitTest(std::int32_t classId, std::int32_t codeId) {
  CReqPack job(kJobRecvUnitTest, classId, codeId);
  // The job carries class and code in its two numbers. The key is built from the same pair as in
  // DoRecvUnitTest.
  StartRecv(MakeRecvDetailKey(classId, codeId), RecvDetail(classId, codeId, {}, RecvDetail::kKindUnitTest), 0, job);
}

void ZUserObj::StartRecvAutoLearning(std::int32_t classId, std::int32_t packageId, const std::string& cid) {
  // The key combines class, package and cid. The job carries the cid as text, so
  // DoRecvAutoLearning can rebuild the same key.
  const std::string key = MakeRecordKey(classId, packageId, cid);
  StartRecv(key, RecvDetail(0, 0, key, RecvDetail::kKindAutoLearning), 0,
            CReqPack(kJobRecvAutoLearning, classId, packageId, cid));
}

// Marking the entry ended lets StartRecv begin it again at once. An unknown key posts nothing.
void ZUserObj::StopRecv(const std::string& key) {
  std::int32_t taskId = 0;
  {
    std::lock_guard lock(recvLock_);
    auto found = recvDetails_.find(key);
    if (found == recvDetails_.end()) return;
    found->second.bCancel = 1;
    found->second.nState = RecvDetail::kStateEnded;
    taskId = found->second.nTaskId;
  }
  // The message carries zero counts, the same as a job that ends without a completed correction.
  PostToWindows(kMsgRecvStopped, static_cast<WPARAM>(taskId), 0);
}

void ZUserObj::StopRecvMyFixUpJob(const std::string& workId) { StopRecv(workId); }

void ZUserObj::StopRecvUnitTest(std::int32_t classId, std::int32_t codeId) {
  StopRecv(MakeRecvDetailKey(classId, codeId));
}

void ZUserObj::StopRecvAutoLearning(std::int32_t classId, std::int32_t packageId, const std::string& cid) {
  StopRecv(MakeRecordKey(classId, packageId, cid));
}

// ---- The job -------------------------------------------------------------------------

int ZUserObj::DoRecvMyFixUpJob(const std::string& workId) {
  RecvJob job;
  job.kind = RecvDetail::kKindMyFixUpJob;
  job.key = workId;
  // The work id doubles as the details key and the stored-results key.
  job.workKey = workId;
  job.startLine = "-----------------开始收取作业:WorkID=" + workId;
  job.endLine = "-----------------收取作业完成:WorkID=" + workId;
  job.stopLine = "-----------------取消收取作业:WorkID=" + workId;
  return RunRecvJob(job);
}

int ZUserObj::DoRecvUnitTest(std::int32_t classId, std::int32_t codeId) {
  RecvJob job;
  job.kind = RecvDetail::kKindUnitTest;
  job.key = MakeRecvDetailKey(classId, codeId);
  job.classId = classId;
  job.codeId = codeId;
  // The class and code ids reach snprintf as long values through Format.
  job.startLine = Format("-----------------开始收取单元测试作业:ClassID=%ld  CodeID=%ld", classId, codeId);
  job.endLine = Format("-----------------结束收取单元测试作业:ClassID=%ld  CodeID=%ld", classId, codeId);
  job.stopLine = Format("-----------------取消收取单元测试作业:ClassID=%ld  CodeID=%ld", classId, codeId);
  return RunRecvJob(job);
}

int ZUserObj::DoRecvAutoLearning(std::int32_t classId, const std::string& cid, std::int32_t packageId) {
  RecvJob job;
  job.kind = RecvDetail::kKindAutoLearning;
  job.key = MakeRecordKey(classId, packageId, cid);
  // Self-study details and results are filed under the record key rather than a work id; lines
  // further down stamp it on every record.
  job.workKey = job.key;
  job.classId = classId;
  job.cid = cid;
  job.packageId = packageId;
  job.startLine = FormatSelfStudy("-----------------开始收取自主练习作业:ClassID=%ld  lpstrCid=%s  lpstrPackageID=%ld",
                                  classId, cid, packageId);
  job.endLine = FormatSelfStudy("-----------------结束收取自主练习作业:ClassID=%ld  lpstrCid=%s  lpstrPackageID=%ld",
                                classId, cid, packageId);
  job.stopLine = FormatSelfStudy("-----------------取消收取自主练习作业:ClassID=%ld  lpstrCid=%s  lpstrPackageID=%ld",
                                 classId, cid, packageId);
  return RunRecvJob(job);
}

int ZUserObj::RunRecvJob(const RecvJob& job) {
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  // Without a client the job returns 0 and writes no start line; the entry stays waiting.
  if (!client) return 0;
  UserLog().WriteLog(job.startLine);

  // Found, not cancelled, and marked collecting in one step, so a stop
  // either comes first and the job returns, or comes later and is seen.
  std::int32_t taskId = 0;
  bool cancelled = false;
  {
    std::lock_guard lock(recvLock_);
    auto found = recvDetails_.find(job.key);
    // A key that was cleared since the start also returns 0.
    if (found == recvDetails_.end()) return 0;
    RecvDetail& detail = found->second;
    cancelled = detail.bCancel != 0;
    if (!cancelled) detail.nState = RecvDetail::kStateCollecting;
    taskId = detail.nTaskId;
  }
  // A stop that came first has already posted its message, so this path ends silently and returns
  // 1.
  if (cancelled) return 1;
  // The student count comes from the class for unit tests and self-study. An unknown class gives
  // 0.
  if (job.kind != RecvDetail::kKindMyFixUpJob) {
    std::shared_ptr<ZClassObj> classObj = GetClassById(job.classId);
    const std::int32_t students = classObj ? static_cast<std::int32_t>(classObj->GetStudentCount()) : 0;
    ChangeRecvDetail(taskId, [students](RecvDetail& d) { d.nStudentCount = students; });
  }

  std::vector<DoWorkRecord> records;
  int fetched = 0;
  switch (job.kind) {
    case RecvDetail::kKindMyFixUpJob:
      fetched = client->GetStudentSubmitWorks(job.workKey, records);
      break;
    case RecvDetail::kKindUnitTest:
      fetched = client->GetStudentUnitTestWorks(job.classId, job.codeId, records);
      break;
    default:
      fetched = client->GetSelfLearnWorks(job.classId, job.cid, job.packageId, records);
      break;
  }
  // The last-receive date moves only on a fetch result of 1 while online, so a failed or offline
  // fetch keeps the earlier date.
  if (fetched == 1 && !IsOffline()) {
    const std::string now = GetCurrentTimeString();
    if (job.kind == RecvDetail::kKindMyFixUpJob)
      UpdateMyFixUpJobLastRecvDate(job.workKey, now);
    else if (job.kind == RecvDetail::kKindUnitTest)
      UpdateUnitTestJobLastRecvDate(MakeCodeClassKey(job.codeId, job.classId), now);
    else
      SaveAutoLearningLastRecvDate(job.classId, job.packageId, now);
  }
  // The checked event goes out whatever the fetch returned, carrying whatever records it produced.
  if (job.kind == RecvDetail::kKindMyFixUpJob) NotifyWorkChecked(job.workKey, records);
  if (job.kind == RecvDetail::kKindAutoLearning) {
    // Fetched self-study records are renamed to the record key, so the merge and the storage file
    // them together.
    for (DoWorkRecord& record : records) record.strWorkId = job.workKey;
  }

  // The correction stored on this computer wins; status and the teacher's
  // comment come fresh from the service.
  const std::int32_t teacherId = GetUserId();
  // A stored correction replaces the fetched record entirely, except for status and comment. Take
  // a stored record with status 1 and a fetched one with status 3: the result is the stored record
  // with status 3. An empty or unparsable stored text keeps the fetched record.
  for (DoWorkRecord& record : records) {
    std::string stored;
    if (job.kind == RecvDetail::kKindMyFixUpJob)
      stored = LoadMyFixUpJobCorrectResult(record.strDoWorkId);
    else if (job.kind == RecvDetail::kKindUnitTest)
      stored = LoadUnitTestCorrectResult(record.strDoWorkId);
    else
      stored = LoadAutoLearningCorrectResult(record.strDoWorkId);
    if (stored.empty()) continue;
    const std::int32_t status = record.nWorkStatus;
    std::string comment = record.strCommentContent;
    DoWorkRecord restored;
    if (!restored.FromJson(stored, teacherId)) continue;
    record = std::move(restored);
    record.nWorkStatus = status;
    record.strCommentContent = std::move(comment);
    // The stored JSON may carry another work id, so self-study records are stamped again.
    if (job.kind == RecvDetail::kKindAutoLearning) record.strWorkId = job.workKey;
  }

  // A result of 0 counts as completed below: the end line, the counts and the copy task depend on
  // it.
  const int result = CorrectRecvWork(records, taskId);

  // The details are read back after the merge, so they also hold entries kept from earlier
  // collections, not only this fetch.
  std::vector<DoWorkRecord> details;
  if (job.kind == RecvDetail::kKindUnitTest) {
    MergeUnitTestDetails(job.classId, job.codeId, records);
    workDetails_.CopyDetails(MakeUnitTestDetailKey(job.classId, job.codeId), details);
  } else {
    MergeWorkDetails(job.workKey, records);
    workDetails_.CollectWorkDetails(job.workKey, details);
  }

  // Counts the details whose resource status is kResNotReceived; the count is sent in the end
  // message.
  std::int32_t received = 0;
  for (const DoWorkRecord& detail : details) {
    if (detail.nResRecvStatu == kResNotReceived) ++received;
  }
  // Results are replaced whether or not correction completed. A failure is only logged, inside.
  ReplaceStoredResults(job, details);

  // A homework's count stays 0 and is not written into its entry below.
  std::int32_t detailCount = 0;
  if (job.kind == RecvDetail::kKindUnitTest)
    detailCount = workDetails_.CountUnitTestDetails(job.classId, job.codeId);
  else if (job.kind == RecvDetail::kKindAutoLearning)
    detailCount = static_cast<std::int32_t>(workDetails_.CountWorkDetails(job.workKey));
  // The copy task exists before the end is seen: a page that reacts to the
  // end (or to the ended state) finds it.
  if (result == 0 && !IsRunFromRemovableDisk()) {
    // A copy task is registered only for a completed correction that left at least one detail, and
    // never when running from a removable disk.
    if (job.kind == RecvDetail::kKindMyFixUpJob && workDetails_.CountWorkDetails(job.workKey) > 0)
      RegisterPulledWork(job.workKey);
    else if (job.kind == RecvDetail::kKindUnitTest && workDetails_.CountUnitTestDetails(job.classId, job.codeId) > 0)
      RegisterPulledUnitTest(job.classId, job.codeId);
  }
  // The entry ends here on both paths, after any copy task exists.
  ChangeRecvDetail(taskId, [&](RecvDetail& d) {
    if (job.kind != RecvDetail::kKindMyFixUpJob) d.nDetailCount = detailCount;
    d.nState = RecvDetail::kStateEnded;
  });

  // The log is whole before a page hears of the end.
  if (result == 0) {
    UserLog().WriteLog(job.endLine);
    // The detail total goes in the bits above 16 and the counted value in the low 16. For 30
    // details and 4 counted, (30 << 16) | 4 = 1966084.
    const LPARAM counts = (static_cast<LPARAM>(details.size()) << 16) | static_cast<LPARAM>(received);
    PostToWindows(kMsgRecvStopped, static_cast<WPARAM>(taskId), counts);
  } else {
    UserLog().WriteLog(job.stopLine);
    PostToWindows(kMsgRecvStopped, static_cast<WPARAM>(taskId), 0);
  }
  // Returns 1 for both a completed and a stopped run.
  return 1;
}

// The hook is copied under recvLock_ and then called without that lock, while the database section
// is held.
bool ZUserObj::ReplaceStoredResults(const RecvJob& job, const std::vector<DoWorkRecord>& details) {
  ResultSaveHook hook;
  {
    std::lock_guard lock(recvLock_);
    hook = resultSaveHook_;
  }
  // The section is held for the whole replacement and the deletes and saves
  // are single statements, so they all join this one transaction: a crash
  // or a failed save leaves the previous results.
  ZLockedDbObj& handle = WorkRecordsDb();
  ZAutoLock lock(&handle.section);
  ZDbTransaction transaction(handle.db);
  // If no transaction could begin, nothing is deleted and the job keeps the previous results.
  bool ok = transaction.IsActive();
  if (ok) {
    if (job.kind == RecvDetail::kKindMyFixUpJob)
      DeleteMyFixUpJobCorrectResults(job.workKey);
    else if (job.kind == RecvDetail::kKindUnitTest)
      DeleteUnitTestCorrectResults(job.codeId, job.classId);
    else
      DeleteAutoLearningCorrectResults(job.workKey);
    std::size_t saved = 0;
    for (const DoWorkRecord& detail : details) {
      // Another work type is never stored, as SaveCorrectResult says.
      const bool storable = detail.eWorkType == kWorkTypeMyJob || detail.eWorkType == kWorkTypeUnitTest ||
                            detail.eWorkType == kWorkTypeAutoLearning;
      if (storable && !SaveCorrectResult(detail, job.workKey)) {
        ok = false;
        break;
      }
      ++saved;
      if (hook) hook(saved);
    }
    // A commit happens only when every save succeeded.
    ok = ok && ZDbObj::IsOk(transaction.Commit());
  }
  if (!ok) UserLog().WriteLog("保存批阅结果失败,保留原有结果:" + job.key);
  return ok;
}

// All submission ids go to the service in one call. Without a client nothing is sent.
void ZUserObj::NotifyWorkChecked(const std::string& workId, const std::vector<DoWorkRecord>& records) {
  std::vector<std::string> doWorkIds;
  doWorkIds.reserve(records.size());
  for (const DoWorkRecord& record : records) doWorkIds.push_back(record.strDoWorkId);
  if (ZWebApiObj* client = ZWebApiObj::GetInstance()) client->WorkEventTrigger(workId, doWorkIds);
}

// ---- Copy tasks ------------------------------------------------------------------------

void ZUserObj::RegisterPulledWork(const std::string& workId) {
  PublishedWorkRecord published;
  // This needs the published record that GetPublishWorkRecords kept. Without it the work gets no
  // copy task.
  if (!workDetails_.GetPublishWorkRecord(workId, published)) return;
  for (const PublishedWorkTarget& target : published.workList) {
    // Only the first target listing this work id is used, and the loop returns after adding it.
    if (target.workId != workId) continue;
    sWorkSyncInfo task;
    task.strTitle = published.workName;
    task.strTarget = target.reviceObject;
    task.strFolder = GetHomeworkFolder(GetUserId(), 1, workId);
    task.strWorkId = workId;
    task.nKind = ZWorkSynchronizMng::kKindPublished;
    GetWorkSynchronizMng().AddPulledWork(task);
    return;
  }
}

void ZUserObj::RegisterPulledUnitTest(std::int32_t classId, std::int32_t codeId) {
  ClassRecord classRecord;
  sWorkSyncInfo task;
  // The title is taken from the details. When the class record cannot be found, the target stays
  // empty and the task is still added.
  task.strTitle = workDetails_.GetUnitTestResourceName(classId, codeId);
  if (GetClassRecord(classId, classRecord)) task.strTarget = classRecord.className;
  task.strFolder = GetUnitTestFolder(GetUserId(), classId, codeId);
  task.nClassID = classId;
  task.nCodeID = codeId;
  task.nKind = ZWorkSynchronizMng::kKindUnitTest;
  GetWorkSynchronizMng().AddPulledWork(task);
}
