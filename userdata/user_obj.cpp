// The user object's core: its lifecycle, the job dispatcher, the registered
// windows, the unread-message timer and the records the web client reads.
#include "userdata/user_obj.h"

#include <algorithm>
#include <utility>

#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "shell/log_file.h"
#include "shell/project_module_controller.h"
#include "userdata/server_state_query_agent.h"
#include "userdata/work_synchroniz_mng.h"

namespace {

// The user object as the service's link (service/service_user_link.h),
// installed for as long as it lives. The process-wide object is a
// function-local static that ends after main returns; its destructor stops
// the workers that call the service, and this member ends after them and
// before the records it reads. Whoever asks still later gets the answers of
// no link rather than an object that is gone.
class ServiceLink final : public webapi::ServiceUserLink {
 public:
  explicit ServiceLink(ZUserObj& user) : user_(user) { webapi::SetServiceUserLink(this); }
  ~ServiceLink() override { webapi::RemoveServiceUserLink(this); }
  ServiceLink(const ServiceLink&) = delete;
  ServiceLink& operator=(const ServiceLink&) = delete;

  bool IsOffline() const override { return user_.IsOffline() != 0; }
  void NotifyTokenInvalid() override { user_.NotifyTokenInvalid(); }
  std::int32_t SignedInUserId() const override { return user_.GetUserId(); }
  void SetBoundMobile(const std::string& mobile) override { user_.SetBoundMobile(mobile); }

 private:
  ZUserObj& user_;
};

bool AskServiceForUnreadCount(const std::string& brandIdText, long& count) {
  std::int32_t unread = 0;
  if (ZWebApiObj::GetInstance()->GetNoReadMsgCount(unread, brandIdText) != 1) return false;
  count = unread;
  return true;
}

}  // namespace

ZUserObj::ZUserObj() : serviceStateReceiver_(MakeServiceStateReceiver(*this)), unreadMsgTimer_(this) {
  jobQueue_.SetOwner(this);
  // The copy manager is made before the process-wide user object is done,
  // so it ends after it: the destructor below may still stop its worker.
  GetWorkSynchronizMng();
}

ZUserObj::~ZUserObj() {
  SetShutdown();
  // Also ends the agent's worker: no announcement may reach the classes
  // while they go.
  StopWorkThread();
  serviceStateReceiver_.reset();
  ReleaseWebClient();
  // The client's release may have queued work through its own callbacks.
  SetExitFlag(1);
  StopWorkThread();
  DeleteClassObjects();
  // Only the table entry goes here: this may run after the UI thread's
  // message queue has ended, and a tick that still comes finds nothing.
  if (unreadMsgTimer_.nTimerId) ZTimer::RemoveTimer(unreadMsgTimer_.nTimerId);
  unreadMsgTimer_.nTimerId = 0;
  unreadMsgTimer_.pOwner = nullptr;
}

ZUserObj::ZUserObj(ProcessWide) : ZUserObj() {
  SetUnreadMsgCountQuery(AskServiceForUnreadCount);
  SetWebClientRelease(ZWebApiObj::ReleaseCurrentInstance);
  serviceLink_ = std::make_unique<ServiceLink>(*this);
}

ZUserObj& GetUserObj() {
  static ZUserObj userObj{ZUserObj::ProcessWide{}};
  return userObj;
}

// ---- Lifecycle, flags and hooks -------------------------------------------

void ZUserObj::SetShutdown() {
  shutdown_.store(true);
  exitFlag_.store(1);
}

int ZUserObj::IsOffline() const { return IsRunFromRemovableDisk() ? 1 : offlineFlag_.load(); }

int ZUserObj::IsUDiskMode() const { return IsPortableProgramFolder(GetModuleDirectory()) ? 1 : 0; }

ZUserObj::UnreadMsgCountQuery ZUserObj::SetUnreadMsgCountQuery(UnreadMsgCountQuery query) {
  std::lock_guard lock(dataLock_);
  return std::exchange(unreadMsgCountQuery_, std::move(query));
}

void ZUserObj::SetWebClientRelease(WebClientRelease release) {
  std::lock_guard lock(dataLock_);
  webClientRelease_ = std::move(release);
}

void ZUserObj::ReleaseWebClient() {
  WebClientRelease release;
  {
    std::lock_guard lock(dataLock_);
    release = std::move(webClientRelease_);
    webClientRelease_ = nullptr;
  }
  if (release) release();
}

// ---- Job queue ---------------------------------------------------------------

bool ZUserObj::StartWorkThread() { return jobQueue_.StartWorkThread(); }

void ZUserObj::StopWorkThread() {
  jobQueue_.StopWorkThread();
  // The copy to a removable drive is background work of the teacher's too.
  GetWorkSynchronizMng().StopWorkThread();
  // The service-state queries of the classes are the user object's
  // background work too; the next query starts that worker again.
  StopServerStateQueryAgent();
  // So does the score upload's worker; its next task starts it again.
  uploadMgr_.StopWorkThread();
}

bool ZUserObj::PostJob(const CReqPack& job) { return jobQueue_.StartWorkThread() && jobQueue_.PostReqPack(job); }

bool ZUserObj::IsJobQueued(const CReqPack& job) { return jobQueue_.IsReqPackExist(job); }

void ZUserObj::OnPackFinish(CReqPack* job) {
  if (!job) return;
  switch (job->nType) {
    case kJobLogin: {
      std::string account;
      std::string password;
      {
        std::lock_guard lock(dataLock_);
        account = account_;
        password = password_;
      }
      DoLogin(account, password, job->strText1);
      return;
    }
    case kJobRecvMyFixUpJob:
      DoRecvMyFixUpJob(job->strText1);
      return;
    case kJobRecvUnitTest:
      DoRecvUnitTest(static_cast<std::int32_t>(job->nId), static_cast<std::int32_t>(job->nValue1));
      return;
    case kJobRecvAutoLearning:
      DoRecvAutoLearning(static_cast<std::int32_t>(job->nId), job->strText1, static_cast<std::int32_t>(job->nValue1));
      return;
    case kJobDeleteLocalMyJob:
      DoDeleteLocalMyJob(job->strText1, static_cast<std::int32_t>(job->nValue2));
      return;
    case kJobDeleteLocalUnitTest:
      DoDeleteLocalUnitTest(static_cast<std::int32_t>(job->nId), static_cast<std::int32_t>(job->nValue1),
                            static_cast<std::int32_t>(job->nValue2));
      return;
    case kJobQueryUnreadMsgCount:
      DoQueryUnreadMsgCount();
      return;
    default:
      LogDroppedJob(*job);
      return;
  }
}

void ZUserObj::LogDroppedJob(const CReqPack& job) {
  UserLog().WriteLog("任务队列:没有处理的任务代码:" + std::to_string(job.nType));
}

// ---- Registered windows -----------------------------------------------------

void ZUserObj::AddRegisteredWindow(HWND window) {
  if (!window) return;
  std::lock_guard lock(windowsLock_);
  if (std::find(registeredWindows_.begin(), registeredWindows_.end(), window) == registeredWindows_.end())
    registeredWindows_.push_back(window);
}

void ZUserObj::RemoveRegisteredWindow(HWND window) {
  std::lock_guard lock(windowsLock_);
  std::erase(registeredWindows_, window);
}

std::vector<HWND> ZUserObj::GetRegisteredWindows() const {
  std::lock_guard lock(windowsLock_);
  return registeredWindows_;
}

int ZUserObj::PostToWindows(UINT message, WPARAM wParam, LPARAM lParam) {
  int result = 0;
  for (HWND window : GetRegisteredWindows()) {
    if (win::IsWindow(window)) result = win::PostMessage(window, message, wParam, lParam) ? 1 : 0;
  }
  return result;
}

void ZUserObj::NotifyTokenInvalid() {
  // Sent from a copy of the registry with no lock held: the window's thread
  // may be adding or removing a window while it answers.
  for (HWND window : GetRegisteredWindows()) {
    if (win::IsWindow(window)) win::SendMessage(window, kMsgTokenInvalid, 0, 0);
  }
}

// ---- Unread-message timer -----------------------------------------------------

void ZUserObj::StartTimer(const std::string& brandIdText) {
  {
    std::lock_guard lock(dataLock_);
    brandIdText_ = brandIdText;
  }
  if (unreadMsgTimer_.nTimerId) return;
  unreadMsgTimer_.pOwner = this;
  unreadMsgTimer_.SetTimer(kFirstUnreadQueryDelayMs);
}

void ZUserObj::OnTimer(UINT_PTR timerId, DWORD) {
  if (timerId == 0 || timerId != unreadMsgTimer_.nTimerId) return;
  if (!unreadPeriodSet_) {
    unreadPeriodSet_ = true;
    // The shared timer table changes a period by a kill and a new set.
    unreadMsgTimer_.KillTimer();
    unreadMsgTimer_.pOwner = this;
    unreadMsgTimer_.SetTimer(kUnreadQueryPeriodMs);
  }
  PostJob(CReqPack(kJobQueryUnreadMsgCount, 0, 0));
}

void ZUserObj::KillUnreadMsgTimer() {
  if (unreadMsgTimer_.nTimerId) unreadMsgTimer_.KillTimer();
}

std::string ZUserObj::GetBrandIdText() const {
  std::lock_guard lock(dataLock_);
  return brandIdText_;
}

bool ZUserObj::DoQueryUnreadMsgCount() {
  UnreadMsgCountQuery query;
  std::string brandIdText;
  {
    std::lock_guard lock(dataLock_);
    query = unreadMsgCountQuery_;
    brandIdText = brandIdText_;
  }
  long count = 0;
  if (query && query(brandIdText, count) && count > 0)
    PostToWindows(kMsgUnreadMsgCount, static_cast<WPARAM>(count), 0);
  return true;
}

// ---- Folder deletion progress -------------------------------------------------

void ZUserObj::OnDeleteProgress(long deletedCount, long totalCount) {
  // A folder with nothing to count is done; files that arrived after the
  // count would take the share past 100.
  std::int64_t percent = 100;
  if (totalCount > 0) {
    const std::int64_t share = static_cast<std::int64_t>(deletedCount) * 100 / static_cast<std::int64_t>(totalCount);
    percent = std::clamp<std::int64_t>(share, 0, 100);
  }
  const int taskId = GetFolderOperationNumber();
  SetDeleteTaskPercent(taskId, static_cast<std::int32_t>(percent));
  PostToWindows(kMsgFolderDeleteProgress, static_cast<WPARAM>(taskId), static_cast<LPARAM>(percent));
}

// ---- The signed-in teacher ------------------------------------------------------

sUserInfo ZUserObj::GetUserInfo() const {
  std::lock_guard lock(dataLock_);
  return userInfo_;
}

void ZUserObj::SetUserInfo(const sUserInfo& info) {
  std::lock_guard lock(dataLock_);
  userInfo_ = info;
}

std::int32_t ZUserObj::GetUserId() const {
  std::lock_guard lock(dataLock_);
  return userInfo_.userId;
}

void ZUserObj::SetLoginAccount(const std::string& name, const std::string& headImagePath) {
  std::lock_guard lock(dataLock_);
  loginAccount_.realName = name;
  loginAccount_.avatar = headImagePath;
}

sUserInfo ZUserObj::GetLoginAccount() const {
  std::lock_guard lock(dataLock_);
  return loginAccount_;
}

std::string ZUserObj::GetBoundMobile() const {
  std::lock_guard lock(dataLock_);
  return boundMobile_;
}

void ZUserObj::SetBoundMobile(const std::string& mobile) {
  std::lock_guard lock(dataLock_);
  boundMobile_ = mobile;
}
