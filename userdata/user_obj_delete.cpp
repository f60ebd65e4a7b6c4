// Local delete of a collected homework or unit test (jobs 104 and 105), the
// list of delete tasks the checking pages watch, and the recall of a
// published work at the service with everything kept of it here.
#include <algorithm>

#include "service/web_api_obj.h"
#include "shell/helpers_data_paths.h"
#include "shell/helpers_path.h"
#include "shell/log_file.h"
#include "shell/project_module_controller.h"
#include "userdata/user_obj.h"
#include "store/work_records_db.h"
#include "userdata/work_synchroniz_mng.h"

namespace {

std::string MyJobFolder(std::int32_t userId, const std::string& workId) {
  return GetHomeworkFolder(userId, 1, workId);
}

// The job carries the id of the task it was started for, so that the job of
// a cancelled task leaves a later task of the same folder to its own job.
CReqPack DeleteJob(std::int32_t type, std::int64_t id, std::int64_t value1, std::int32_t taskId,
                   const std::string& text = {}) {
  CReqPack job(type, id, value1, text);
  job.nValue2 = taskId;
  return job;
}

// The publishing batch of a work: the published record's when the online
// page cached one, else the one stored with the work's row, so the batch
// row goes with its last work either way.
std::int32_t BatchOfWork(const std::string& workId, const PublishedWorkRecord* record) {
  if (record && record->batchId != 0) return record->batchId;
  return LoadMyFixUpJob(workId).batchId;
}

// Forgets the details of every resource of the work's published record and
// the record itself.
void RemoveWorkDetailsAndRecord(ZWorkDetails& details, const std::string& workId) {
  PublishedWorkRecord record;
  if (details.GetPublishWorkRecord(workId, record)) {
    for (const WorkInfo4& content : record.workContents) details.RemoveWorkDetails(workId, content.versionId);
  }
  details.RemovePublishWorkRecord(workId);
}

}  // namespace

// ---- Page operations ------------------------------------------------------------

bool ZUserObj::StartDeleteLocalMyJob(const std::string& workId, std::int32_t tag) {
  const std::string folder = MyJobFolder(GetUserId(), workId);
  if (folder.empty()) {
    UserLog().WriteLog("删除本地作业:作业ID不能作为文件夹名:" + workId);
    return false;
  }
  const std::int32_t taskId = AddDeleteTask(folder, workId, tag);
  return PostJob(DeleteJob(kJobDeleteLocalMyJob, 0, 0, taskId, workId));
}

bool ZUserObj::StartDeleteLocalUnitTest(std::int32_t classId, std::int32_t codeId) {
  const std::string folder = GetUnitTestFolder(GetUserId(), classId, codeId);
  if (folder.empty()) {
    UserLog().WriteLog("删除本地单元测试:没有文件夹:" + std::to_string(classId) + "_" + std::to_string(codeId));
    return false;
  }
  const std::int32_t taskId = AddDeleteTask(folder, classId, codeId);
  return PostJob(DeleteJob(kJobDeleteLocalUnitTest, classId, codeId, taskId));
}

int ZUserObj::CancelDeleteLocalMyJob(const std::string& workId) {
  return CancelDeleteTask(MyJobFolder(GetUserId(), workId));
}

int ZUserObj::CancelDeleteLocalUnitTest(std::int32_t classId, std::int32_t codeId) {
  return CancelDeleteTask(GetUnitTestFolder(GetUserId(), classId, codeId));
}

int ZUserObj::GetDeleteLocalMyJobState(const std::string& workId, DeleteTask& out) {
  return GetDeleteTask(MyJobFolder(GetUserId(), workId), out);
}

int ZUserObj::GetDeleteLocalUnitTestState(std::int32_t classId, std::int32_t codeId, DeleteTask& out) {
  return GetDeleteTask(GetUnitTestFolder(GetUserId(), classId, codeId), out);
}

int ZUserObj::FinishDeleteLocalMyJob(const std::string& workId) {
  return RemoveDeleteTask(MyJobFolder(GetUserId(), workId));
}

int ZUserObj::FinishDeleteLocalUnitTest(std::int32_t classId, std::int32_t codeId) {
  return RemoveDeleteTask(GetUnitTestFolder(GetUserId(), classId, codeId));
}

// ---- The delete-task list -----------------------------------------------------------

std::int32_t ZUserObj::AddDeleteTask(const std::string& folder, const std::string& workId, std::int32_t tag) {
  if (folder.empty()) return 0;
  ZAutoLock lock(&deleteTasksLock_);
  auto found = deleteTasks_.find(folder);
  if (found != deleteTasks_.end()) return found->second.nTaskId;
  DeleteTask task;
  task.strWorkId = workId;
  task.nTag = tag;
  task.strFolder = folder;
  return deleteTasks_.emplace(folder, task).first->second.nTaskId;
}

std::int32_t ZUserObj::AddDeleteTask(const std::string& folder, std::int32_t classId, std::int32_t codeId) {
  if (folder.empty()) return 0;
  ZAutoLock lock(&deleteTasksLock_);
  auto found = deleteTasks_.find(folder);
  if (found != deleteTasks_.end()) return found->second.nTaskId;
  DeleteTask task;
  task.nClassID = classId;
  task.nCodeID = codeId;
  task.strFolder = folder;
  return deleteTasks_.emplace(folder, task).first->second.nTaskId;
}

int ZUserObj::CancelDeleteTask(const std::string& folder) {
  ZAutoLock lock(&deleteTasksLock_);
  auto found = deleteTasks_.find(folder);
  // A deletion under way cannot be stopped, and one that ended has nothing
  // left to stop: the page keeps showing it to its end.
  if (found == deleteTasks_.end() || found->second.nState != DeleteTask::kStateWaiting) return 0;
  deleteTasks_.erase(found);
  return 1;
}

int ZUserObj::SetDeleteTaskState(const std::string& folder, std::int32_t state) {
  ZAutoLock lock(&deleteTasksLock_);
  auto found = deleteTasks_.find(folder);
  if (found == deleteTasks_.end()) return 0;
  found->second.nState = state;
  return 1;
}

void ZUserObj::SetDeleteTaskPercent(std::int32_t taskId, std::int32_t percent) {
  ZAutoLock lock(&deleteTasksLock_);
  for (auto& entry : deleteTasks_)
    if (entry.second.nTaskId == taskId) entry.second.nPercent = percent;
}

int ZUserObj::GetDeleteTask(const std::string& folder, DeleteTask& out) {
  ZAutoLock lock(&deleteTasksLock_);
  auto found = deleteTasks_.find(folder);
  if (found == deleteTasks_.end()) return 0;
  out = found->second;
  return 1;
}

int ZUserObj::GetDeleteTaskByOwner(std::int32_t taskId, DeleteTask& out) {
  ZAutoLock lock(&deleteTasksLock_);
  auto found = std::find_if(deleteTasks_.begin(), deleteTasks_.end(),
                            [&](const auto& entry) { return entry.second.nTaskId == taskId; });
  if (found == deleteTasks_.end()) return 0;
  out = found->second;
  return 1;
}

int ZUserObj::RemoveDeleteTask(const std::string& folder) {
  ZAutoLock lock(&deleteTasksLock_);
  deleteTasks_.erase(folder);
  return 1;
}

int ZUserObj::IsDeleteIdle() {
  ZAutoLock lock(&deleteTasksLock_);
  const bool busy = std::any_of(deleteTasks_.begin(), deleteTasks_.end(), [](const auto& entry) {
    return entry.second.nState == DeleteTask::kStateWaiting || entry.second.nState == DeleteTask::kStateDeleting;
  });
  return busy ? 0 : 1;
}

void ZUserObj::ClearDeleteTasksForTesting() {
  ZAutoLock lock(&deleteTasksLock_);
  deleteTasks_.clear();
}

// ---- Jobs 104 and 105 -------------------------------------------------------------------

bool ZUserObj::BeginDeleteJob(const std::string& folder, std::int32_t taskId) {
  if (folder.empty()) return false;
  {
    // One step, so a cancel lands either before the job (nothing happens)
    // or after it began (refused, and the job ends all the same).
    ZAutoLock lock(&deleteTasksLock_);
    DeleteTask task;
    if (!GetDeleteTask(folder, task) || task.nTaskId != taskId) return false;
    SetDeleteTaskState(folder, DeleteTask::kStateDeleting);
  }
  SetFolderOperationNumber(taskId);
  // A folder that is missing, or files that stay, do not stop the job.
  DeleteFolder(folder, this);
  return true;
}

void ZUserObj::EndDeleteJob(const std::string& folder, std::int32_t taskId) {
  SetDeleteTaskState(folder, DeleteTask::kStateDone);
  PostToWindows(kMsgLocalDeleteDone, static_cast<WPARAM>(taskId), 0);
}

void ZUserObj::DoDeleteLocalMyJob(const std::string& workId, std::int32_t taskId) {
  const std::string folder = MyJobFolder(GetUserId(), workId);
  if (!BeginDeleteJob(folder, taskId)) return;

  GetWorkSynchronizMng().RemovePulledWork(workId);
  RemoveWorkDetailsAndRecord(workDetails_, workId);
  // The rows stay on the local disk, where the lists read them; the
  // program on a USB disk holds only the rows of what was copied.
  if (IsRunFromRemovableDisk()) {
    ::DeleteMyFixUpJob(workId, BatchOfWork(workId, nullptr));
    DeleteWorkMembers(workId);
    DeleteStudentSubmitWorks(workId);
  }
  DeleteMyFixUpJobCorrectResults(workId);

  EndDeleteJob(folder, taskId);
}

void ZUserObj::DoDeleteLocalUnitTest(std::int32_t classId, std::int32_t codeId, std::int32_t taskId) {
  const std::string folder = GetUnitTestFolder(GetUserId(), classId, codeId);
  if (!BeginDeleteJob(folder, taskId)) return;

  GetWorkSynchronizMng().RemovePulledUnitTest(classId, codeId);
  workDetails_.RemoveUnitTestDetails(classId, codeId);
  if (IsRunFromRemovableDisk()) {
    DeleteUnitTestJob(MakeCodeClassKey(codeId, classId));
    DeleteUnitTestSubmitWorks(classId, codeId);
    DeleteUnitTestReferAnswers(codeId);
  }
  DeleteUnitTestCorrectResults(codeId, classId);

  EndDeleteJob(folder, taskId);
}

// ---- Recalling a published work -----------------------------------------------------------

int ZUserObj::DeleteMyFixUpJob(const std::string& workId) {
  const std::string folder = MyJobFolder(GetUserId(), workId);
  if (folder.empty()) {
    // Checked before the service is asked: a recall must not be done
    // there and left half done here.
    UserLog().WriteLog("撤回作业:作业ID不能作为文件夹名:" + workId);
    return 0;
  }
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  if (!client || client->DelWork(workId) != 1) return 0;

  DeleteFolder(folder, this);
  GetWorkSynchronizMng().RemovePulledWork(workId);

  PublishedWorkRecord record;
  const bool cached = workDetails_.GetPublishWorkRecord(workId, record) != 0;
  if (cached) {
    for (const WorkInfo4& content : record.workContents) workDetails_.RemoveWorkDetails(workId, content.versionId);
  }
  ::DeleteMyFixUpJob(workId, BatchOfWork(workId, cached ? &record : nullptr));
  DeleteWorkMembers(workId);
  DeleteStudentSubmitWorks(workId);
  DeleteMyFixUpJobCorrectResults(workId);
  workDetails_.RemovePublishWorkRecord(workId);
  return 1;
}
