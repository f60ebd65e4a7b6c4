// ZUserObj: the signed-in teacher inside the main program. One object lives
// for the whole process (GetUserObj); every page, window and agent reaches it
// directly. It owns the job queue, whose one worker runs sign-in, work
// collection, local deletion and the unread-message query; it keeps the
// windows that receive its results; it runs the timer that queues the
// unread-message query; and it holds what the web service client asks of
// the signed-in teacher.
//
// Results reach windows only as posted messages, except the refused-token
// notice 2060, which is sent and waited for. The registry of windows is
// copied under its lock before a walk, so windows may come and go on their
// own threads while a worker walks it, and no lock is held during a send.
//
// The class is shared by the features built on the user object: members are
// grouped by the feature that owns them, and each feature adds its own group.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/types.h"
#include "shell/helpers_path.h"
#include "shell/req_pack_queue.h"
#include "shell/ztimer.h"
#include "userdata/class_obj.h"
#include "userdata/locked_db_obj.h"
#include "userdata/system_setting.h"
#include "userdata/user_info.h"

class ZUserObj : public CPackHandle, public ZDirNotify, public ITimer {
 public:
  // Codes of the jobs the worker runs.
  static constexpr std::int32_t kJobLogin = 100;
  static constexpr std::int32_t kJobRecvMyFixUpJob = 101;
  static constexpr std::int32_t kJobRecvUnitTest = 102;
  static constexpr std::int32_t kJobRecvAutoLearning = 103;
  static constexpr std::int32_t kJobDeleteLocalMyJob = 104;
  static constexpr std::int32_t kJobDeleteLocalUnitTest = 105;
  static constexpr std::int32_t kJobQueryUnreadMsgCount = 106;

  // Messages the registered windows receive.
  static constexpr UINT kMsgLoginSucceeded = 1124;
  static constexpr UINT kMsgLoginEnded = 1125;  // lParam -1 offline, 10004 wrong password, 10005 other
  static constexpr UINT kMsgCorrectProgress = 1127;
  static constexpr UINT kMsgRecvStopped = 1128;
  static constexpr UINT kMsgRecvFailed = 1129;
  static constexpr UINT kMsgFolderDeleteProgress = 1130;  // wParam folder-operation number, lParam percent
  static constexpr UINT kMsgLocalDeleteDone = 1131;
  static constexpr UINT kMsgUnreadMsgCount = 1132;  // wParam the count
  static constexpr UINT kMsgTokenInvalid = 2060;    // sent, not posted

  // The unread-message query runs first after this delay, then every period.
  static constexpr UINT kFirstUnreadQueryDelayMs = 10'000;
  static constexpr UINT kUnreadQueryPeriodMs = 900'000;

  // The web service client sits above this library in the build, so the
  // user object reaches the two calls it makes of it through these hooks,
  // which the client sets when it is made.
  // true when the query succeeded; count is the number of unread messages.
  using UnreadMsgCountQuery = std::function<bool(const std::string& brandIdText, long& count)>;
  // Deletes the client when it exists.
  using WebClientRelease = std::function<void()>;

  ZUserObj();
  // Sets the exit flag, stops the worker, releases the web client and
  // deletes the class objects. The program stops the worker and the timer
  // on the UI thread before it ends (StopWorkThread, KillUnreadMsgTimer);
  // the destructor of the process-wide object runs after the UI thread's
  // message queue has gone.
  ~ZUserObj() override;
  ZUserObj(const ZUserObj&) = delete;
  ZUserObj& operator=(const ZUserObj&) = delete;

  // ---- Lifecycle, flags and hooks -------------------------------------
  // 1 once the program ends or a sign-in was abandoned; long work stops then.
  int GetExitFlag() const { return exitFlag_.load(); }
  void SetExitFlag(int flag) { exitFlag_.store(flag); }
  // 1 when the program runs from a removable drive, else the offline flag
  // (1 after a sign-in that fell back to the local data).
  int IsOffline() const;
  void SetOfflineFlag(int flag) { offlineFlag_.store(flag); }
  // 1 when the program folder is on a removable drive (asked every time).
  int IsUDiskMode() const;
  void SetUnreadMsgCountQuery(UnreadMsgCountQuery query);
  void SetWebClientRelease(WebClientRelease release);

  // ---- Job queue --------------------------------------------------------
  // Starts the worker when none runs; true when one runs.
  bool StartWorkThread();
  // Ends the worker after the job in progress; waiting jobs stay queued.
  // The calling thread keeps answering messages sent to it meanwhile.
  void StopWorkThread();
  // Queues a job, starting the worker first when none runs. Jobs run one
  // at a time, in the order they were queued.
  bool PostJob(const CReqPack& job);
  // Whether an equal job waits or is being run.
  bool IsJobQueued(const CReqPack& job);
  // The dispatcher, on the worker: runs the handler of the job's code. A
  // code without a handler is written to the user log and dropped.
  void OnPackFinish(CReqPack* job) override;

  // ---- Registered windows -----------------------------------------------
  // Only the main frame and the sign-in window register, each for as long
  // as its window lives. Adding a window twice keeps one entry.
  void AddRegisteredWindow(HWND window);
  void RemoveRegisteredWindow(HWND window);
  std::vector<HWND> GetRegisteredWindows() const;
  // Posts to every registered window that still exists; the result of the
  // last post, 0 when there is no window.
  int PostToWindows(UINT message, WPARAM wParam, LPARAM lParam);
  // Sends 2060 (wParam 0, lParam 0) to every registered window that still
  // exists and waits for each answer; from any thread.
  void NotifyTokenInvalid();

  // ---- Unread-message timer (UI thread) ---------------------------------
  // Keeps the brand id text and, when no timer runs, starts the timer.
  void StartTimer(const std::string& brandIdText);
  // A tick of the timer (other ids are ignored): the first one stretches
  // the period to kUnreadQueryPeriodMs; every one queues job 106.
  void OnTimer(UINT_PTR timerId, DWORD tickTime) override;
  void KillUnreadMsgTimer();
  UINT_PTR GetUnreadMsgTimerId() const { return unreadMsgTimer_.nTimerId; }
  std::string GetBrandIdText() const;
  // Job 106: asks the web client for the unread count and posts 1132 with
  // it when it is at least 1. Always true.
  bool DoQueryUnreadMsgCount();

  // ---- Folder deletion progress -----------------------------------------
  // Posts 1130 with the folder-operation number and the percent done.
  void OnDeleteProgress(long deletedCount, long totalCount) override;
  // The id of the delete task that is running; 0 until the first one.
  void SetFolderOperationNumber(int number) { folderOperationNumber_.store(number); }
  int GetFolderOperationNumber() const { return folderOperationNumber_.load(); }

  // ---- The signed-in teacher --------------------------------------------
  // Copies, taken and replaced under a lock: workers and the UI thread
  // read them while the sign-in job writes them.
  sUserInfo GetUserInfo() const;
  void SetUserInfo(const sUserInfo& info);
  std::int32_t GetUserId() const;
  // The name and head image remembered by a sign-in without the service;
  // only those two texts (realName, avatar) of the record are used.
  void SetLoginAccount(const std::string& name, const std::string& headImagePath);
  sUserInfo GetLoginAccount() const;
  // The phone bound to the account; empty until a binding call reports it.
  std::string GetBoundMobile() const;
  void SetBoundMobile(const std::string& mobile);

  // ---- Sign-in (job 100) ------------------------------------------------
  // Keeps account and password and queues job 100 with the authentication
  // text (the sign-in window passes an empty one); the outcome reaches the
  // registered windows as 1124 or 1125.
  void Login(const std::string& account, const std::string& password, const std::string& authText);

  // ---- Settings file (user_obj_settings.cpp) ----------------------------
  // Writes the settings to "<documents project folder>/<user id>/SystemSettingconfig.xml".
  void SaveSystemSetting();
  // Reads them from "<documents project folder>/<account>/SystemSettingconfig.xml".
  void LoadSystemSetting(const std::string& account);
  SystemSettingInfo GetSystemSetting() const;
  void SetSystemSetting(const sSystemSetting& setting);
  // Lists the display modes into the settings record.
  void EnumDisplayModes();

  // ---- Exam results database "AnswerItemV3.db" (user_obj_settings.cpp) -
  // Opens "<data path>/<user id>/AnswerItemV3.db", making the folder.
  void OpenAnswerItemDb();
  ZLockedDbObj& GetAnswerItemDb() { return answerItemDb_; }

  // ---- Answer-card database update (user_obj_vora_db.cpp) ---------------
  // Compares "mksd.db" of the program folder with the published digest and
  // downloads the new file when they differ; blocks until done.
  void UpdateVezezeVoraDb();
  // Fetches and reads the update description; false when it cannot be read.
  bool GetVezezeVoraDbUpdateInfo(std::string& md5, std::string& downUrl);

  // ---- Classes ----------------------------------------------------------
  void AddClassObj(std::unique_ptr<ZClassObj> classObj);
  std::size_t GetClassCount() const;
  // Deletes every class object and empties the list.
  void DeleteClassObjects();

 private:
  void LogDroppedJob(const CReqPack& job);
  void ReleaseWebClient();

  std::atomic<int> exitFlag_{0};
  std::atomic<int> offlineFlag_{0};
  std::atomic<int> folderOperationNumber_{0};

  mutable std::mutex classesLock_;
  std::vector<std::unique_ptr<ZClassObj>> classes_;

  // Guards the records, texts and hooks below it.
  mutable std::mutex dataLock_;
  sUserInfo userInfo_;
  sUserInfo loginAccount_;
  std::string boundMobile_;
  std::string brandIdText_;
  UnreadMsgCountQuery unreadMsgCountQuery_;
  WebClientRelease webClientRelease_;

  mutable std::mutex settingsLock_;
  SystemSettingInfo settings_;

  ZLockedDbObj answerItemDb_;

  mutable std::mutex windowsLock_;
  std::vector<HWND> registeredWindows_;

  CReqPackQueue jobQueue_;

  // UI thread only.
  ZTimer unreadMsgTimer_;
  bool unreadPeriodSet_ = false;
};

// The process-wide user object.
ZUserObj& GetUserObj();
