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
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "correct/correct_context.h"
#include "platform/win/types.h"
#include "service/book_records.h"
#include "service/class_record.h"
#include "service/homework_records.h"
#include "service/new_class_record.h"
#include "records/school_record.h"
#include "service/service_state_records.h"
#include "service/service_user_link.h"
#include "shell/helpers_path.h"
#include "shell/req_pack_queue.h"
#include "shell/ztimer.h"
#include "store/auto_lock.h"
#include "userdata/class_obj.h"
#include "userdata/delete_task.h"
#include "store/locked_db_obj.h"
#include "userdata/recv_detail.h"
#include "userdata/school_obj.h"
#include "store/system_setting.h"
#include "userdata/upload_socre_synchroniz_mgr.h"
#include "records/user_info.h"
#include "userdata/work_details.h"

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
  static constexpr UINT kMsgLoginEnded = 1125;  // lParam one of kLoginEnded* below
  // lParam of 1125. Signed in from local data (a removable drive, or the
  // service unreachable); the windows take it as success.
  static constexpr LPARAM kLoginEndedOffline = -1;
  // The service refused the password ("用户密码错误"), or offline the
  // record's hash did not match it.
  static constexpr LPARAM kLoginEndedWrongPassword = 10004;
  // Any other failure.
  static constexpr LPARAM kLoginEndedOther = 10005;
  // Offline: no usable sign-in record names the account here (none, or a
  // link, a folder or an unreadable file in its place); one online sign-in
  // on this computer writes it (a drive gets it with the next copy).
  static constexpr LPARAM kLoginEndedNoRecord = 10006;
  // Offline: the record of the user is damaged (cut, too large, of a hash
  // cost or a user that no sign-in wrote); one online sign-in rewrites it.
  static constexpr LPARAM kLoginEndedDamagedRecord = 10007;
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

  // The two calls the user object makes of the web client, held as steps
  // the tests of the job queue and of the ending replace with their own.
  // The process-wide object starts with the client's (GetUserObj); objects
  // the tests make start with none.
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
  // A new sign-in clears the flag of an abandoned one, never that of the
  // ending program (SetShutdown).
  int GetExitFlag() const { return exitFlag_.load(); }
  void SetExitFlag(int flag) { exitFlag_.store(flag); }
  // The program is ending: the exit flag is 1 from now on.
  void SetShutdown();
  bool IsShuttingDown() const { return shutdown_.load(); }
  // 1 when the program runs from a removable drive, else the offline flag
  // (1 after a sign-in that fell back to the local data).
  int IsOffline() const;
  void SetOfflineFlag(int flag) { offlineFlag_.store(flag); }
  // 1 when the program folder is on a removable drive (asked every time).
  int IsUDiskMode() const;
  // Returns the query it replaces, so a test can put it back.
  UnreadMsgCountQuery SetUnreadMsgCountQuery(UnreadMsgCountQuery query);
  void SetWebClientRelease(WebClientRelease release);

  // ---- Job queue --------------------------------------------------------
  // Starts the worker when none runs; true when one runs.
  bool StartWorkThread();
  // Ends the worker after the job in progress, and the service-state
  // agent's worker after its query; waiting jobs stay queued. The calling
  // thread keeps answering messages sent to it meanwhile. The program calls
  // it before it ends: threads must not be joined after main returns.
  void StopWorkThread();
  // Queues a job, starting the worker first when none runs. Jobs run one
  // at a time, in the order they were queued.
  bool PostJob(const CReqPack& job);
  // Whether an equal job waits or is being run.
  bool IsJobQueued(const CReqPack& job);
  // The dispatcher, on the worker: runs the handler of the job's code. A
  // code without a handler is written to the user log and dropped.
  void OnPackFinish(CReqPack* job) override;

  // ---- Copy to a removable drive -----------------------------------------
  // The first USB disk with removable media: its mount point into drive and
  // 1 (written to the user log), or 0 with drive unchanged.
  std::int32_t OnUDiskArrived(std::string& drive);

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
  // Posts 1130 with the folder-operation number and the percent done, and
  // keeps the percent in that delete task.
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

  // ---- Sign-in (job 100, user_obj_login.cpp) ----------------------------
  // Keeps account and password and queues job 100 with the authentication
  // text (the sign-in window passes an empty one); the outcome reaches the
  // registered windows as 1124 or 1125. typedAccount is what the teacher
  // typed when it differs from the account the service is asked with (a
  // phone number looked up to its user id): the offline sign-in's record is
  // kept under it.
  void Login(const std::string& account, const std::string& password, const std::string& authText,
             const std::string& typedAccount = {});
  // Job 100, on the worker: 1 signed in with the service, 0 otherwise (also
  // after an offline sign-in, which posts 1125 with -1). Offline, only the
  // record of an earlier online sign-in opens a teacher's data, and only
  // with the password it hashed: a wrong one gets 10004, an account without
  // a usable record 10006, a damaged record 10007; the data stays as it is.
  int DoLogin(const std::string& account, const std::string& password, const std::string& authText);
  // After a successful sign-in: keeps the record, opens the per-user
  // databases, writes the settings, loads services, schools and classes,
  // checks the answer-card database, lists display modes, posts 1124. A
  // database that does not open is left as it is, written to the user log
  // and kept for TakeUnopenedDbs.
  void InitUserData(const sUserInfo& info);
  // A per-user database (file name) the sign-in could not open: written to
  // the user log and kept until taken.
  void LogUnopenedDb(const std::string& name, std::int32_t userId);
  // The databases the last sign-in could not open, in the order tried;
  // handed over once, for the main frame to tell the teacher.
  std::vector<std::string> TakeUnopenedDbs();
  // The schools, then the classes (emptied first) with their members.
  void LoadSchoolsAndClasses();
  // A new token for the stored account, kept as the remembered token.
  bool ReLogin();
  // A changed password also replaces the offline sign-in's record of it.
  int SetPassword(const std::string& oldPassword, const std::string& newPassword);
  // Makes a service the teacher's and, when it is among the services, the
  // current one. 0 when the service refused.
  int SetSubscribeService(std::int32_t serviceType);
  // Gives an answer-card submission to a student at the service.
  void ReportWorkUserInfo(const std::string& doWorkId, std::int32_t userId, const std::string& userName);
  // [{"doWorkId":..,"userId":..,"userName":..}] and a line feed.
  static std::string MakeWorkUserInfoBody(const std::string& doWorkId, std::int32_t userId,
                                          const std::string& userName);
  std::string GetAccount() const;
  std::vector<VpaneServiceRecord> GetServices() const;
  VpaneServiceRecord GetCurrentService() const;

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

  // ---- Classes and schools (user_obj_classes.cpp) -----------------------
  // One lock guards both lists; every answer is a copy. Web calls run
  // with no lock held.
  void AddClassObj(std::unique_ptr<ZClassObj> classObj);
  std::size_t GetClassCount() const;
  // Drops every class object and empties the list (a worker still using
  // one keeps it until it is done).
  void DeleteClassObjects();
  // Appends a copy of every class's record, deleting the classes first
  // when emptyFirst is set and fetching the list when there is none. 1, or
  // 0 when the list had to be fetched and could not be.
  int RefreshClassList(std::vector<ClassRecord>& out, bool emptyFirst);
  // The teacher's classes of the service whose role has the teacher bit,
  // with their details, appended as class objects. 1/0.
  int FetchClassList();
  // 1 and a class object added, or 1 and nothing when the id is there.
  int AppendClassObj(const ClassRecord& record);
  // The class of an id, shared; null when there is none.
  std::shared_ptr<ZClassObj> GetClassById(std::int32_t classId) const;
  bool GetClassRecord(std::int32_t classId, ClassRecord& out) const;
  // Copies of a class's students without fetching; 0 when no class has the id.
  int CopyClassStudents(std::vector<ZStudentObj>& out, std::int32_t classId) const;
  // Copies of a class's students, fetched first when it has none; 0 when
  // no class has the id.
  int GetClassStudents(std::vector<ZStudentObj>& out, std::int32_t classId);
  int FindClassStudent(std::int32_t classId, std::int32_t userId, ZStudentObj& out) const;
  // The members of a class fetched again; 0 when no class has the id or
  // the service gave no members in three tries.
  int FetchClassMembers(std::int32_t classId);
  // Creates a class at the service and, on "success", appends it (class
  // type 6, role 2) without fetching the list; the result text otherwise.
  std::string CreateClass(const ClassCreateParams& params, NewClassRecord& created);
  // Adds a user to a class as a student; empty when no class has the id.
  std::string ApplyJoinClass(std::int32_t classId, std::int32_t userId);
  // 0 on success, -1 otherwise; forwards to the school directory.
  int SearchSchool(std::int32_t& total, const std::string& areaCode, std::vector<SchoolRecord>& schools,
                   std::int32_t page, const std::string& words, std::int32_t pageSize);
  // Copies of the schools, fetched when there are none.
  void GetSchoolList(std::vector<SchoolRecord>& out);
  // 1 with the school copied out, fetching the list once when it is missing.
  int FindSchoolById(std::int32_t schoolId, SchoolRecord& out);
  int FetchSchoolList();
  void DeleteSchoolObjects();
  std::size_t GetSchoolCount() const;
  // Hands a service-state announcement to the classes: 0 when one took it.
  int DispatchServiceState(const sMsgInfo& msg);

  // ---- Service operations pages call (user_obj_service_ops.cpp) ---------
  // The students who received a published work, each with state 2 when
  // its entry of the service type is VIP, 1 when it has another entry of
  // that type; cached per work for the process.
  void GetWorkMembers(const std::string& workId, std::vector<WorkMemberRecord>& members, std::int32_t classId,
                      std::int32_t serviceType);
  // Tests only: the next GetWorkMembers of every work asks the service.
  void ForgetWorkMembersForTesting();
  bool GetBookCatalogues(std::vector<CatalogueNode>& nodes, const std::string& packageId,
                         const std::string& chapterId);
  bool GetBookResources(std::vector<BookResourceRecord>& resources, const std::string& packageId,
                        const std::string& chapterId);
  // The teacher's comment on submissions (ids joined by ","), sent on the
  // calling thread: "success", the service's refusal, or a connection
  // error text. Nothing is stored here; the caller keeps the comment.
  std::string SubmitComment(const std::string& doWorkIds, const std::string& comment);

  // ---- Collected-work details (user_obj_details.cpp) --------------------
  ZWorkDetails& WorkDetails() { return workDetails_; }
  // Merges under the details' lock (the rules in merge_rules.h), then sends
  // the service the reports of the unit-test rule, with no lock held.
  void MergeWorkDetails(const std::string& workId, const std::vector<DoWorkRecord>& records);
  void MergeUnitTestDetails(std::int32_t classId, std::int32_t codeId, const std::vector<DoWorkRecord>& records);
  int GetWorkDetails(const std::string& workId, const std::string& versionId, std::vector<DoWorkRecord>& out);
  int GetUnitTestDetails(std::int32_t classId, std::int32_t codeId, std::vector<DoWorkRecord>& out);
  void UpdateWorkDetail(const DoWorkRecord& record);
  int GetPublishWorkRecord(const std::string& workId, PublishedWorkRecord& out) const;
  // A page of the teacher's published homework (the vector emptied first);
  // on 1 each record is kept under the work id of every class it lists.
  int GetPublishWorkRecords(std::vector<PublishedWorkRecord>& records, std::int32_t page, std::int32_t& pageCount);
  // A page of the unit tests of the classes (ids joined by ","), the vector
  // emptied first; the web client's answer, 0 without one.
  int GetClassUnitTestWorks(std::vector<UnitTestWorkRecord>& tests, const std::string& classIds, std::int32_t page,
                            std::int32_t pageSize, std::int32_t& pageCount);

  // ---- Collection: jobs 101 to 103 (user_obj_recv.cpp) ------------------
  // The receive map holds one RecvDetail per collection (keys: the work id,
  // MakeRecvDetailKey, the self-study key). One lock guards it: the worker
  // changes fields under it and pages only ever get copies.
  //
  // Start a collection (UI thread): a new record, or one that ended (state
  // 2 or 3) reset with its task id and tag kept, queues the job; a record
  // waiting or collecting is left alone.
  void StartRecvMyFixUpJob(const std::string& workId, std::int32_t tag);
  void StartRecvUnitTest(std::int32_t classId, std::int32_t codeId);
  void StartRecvAutoLearning(std::int32_t classId, std::int32_t packageId, const std::string& cid);
  // Marks the collection stopped (cancel flag, state 2) under the receive
  // lock and posts 1128 with lParam 0; nothing without a record.
  void StopRecvMyFixUpJob(const std::string& workId);
  void StopRecvUnitTest(std::int32_t classId, std::int32_t codeId);
  void StopRecvAutoLearning(std::int32_t classId, std::int32_t packageId, const std::string& cid);
  // Copies of a record: 1 found, 0 absent.
  int GetRecvState(const std::string& workId, RecvDetail& out) const;
  int GetRecvDetail(const std::string& key, RecvDetail& out) const;
  int GetUnitTestRecvDetail(std::int32_t classId, std::int32_t codeId, RecvDetail& out) const;
  // The first record in key order with that task id (wParam of 1127/1128).
  int FindRecvDetailByOwner(std::int32_t taskId, RecvDetail& out) const;
  // Jobs 101 to 103 on the worker: 1 handled, 0 not run (no web client, or
  // no record for the key).
  int DoRecvMyFixUpJob(const std::string& workId);
  int DoRecvUnitTest(std::int32_t classId, std::int32_t codeId);
  int DoRecvAutoLearning(std::int32_t classId, const std::string& cid, std::int32_t packageId);
  // Tells the service which submissions of the work were collected.
  void NotifyWorkChecked(const std::string& workId, const std::vector<DoWorkRecord>& records);
  // Hands the copy manager the collected folder of a published homework
  // (needs its record in the published-work cache) or of a unit test.
  void RegisterPulledWork(const std::string& workId);
  void RegisterPulledUnitTest(std::int32_t classId, std::int32_t codeId);
  // Tests only: called on the worker after each result stored while a
  // collection replaces its stored results, with the number stored so far.
  using ResultSaveHook = std::function<void(std::size_t saved)>;
  void SetResultSaveHookForTesting(ResultSaveHook hook);
  // Tests only: empties the receive map, as a process starts, so a case
  // run after another in one process finds none of its records.
  void ClearRecvDetailsForTesting();

  // ---- Correction drive and re-correction (user_obj_correct.cpp) --------
  // Stores the record's correction result in the table of its work type
  // (the key is the work id of a published homework; the other kinds make
  // their own). True when the row was stored; nothing for another type.
  bool SaveCorrectResult(const DoWorkRecord& record, const std::string& key);
  // Corrects a collection's records in place through a correction manager
  // of its own, posting 1127 (wParam the task id, lParam the percent of the
  // accepted records done) after each. 0 when all came back (also for none),
  // 1 when stopped by the exit flag or the teacher, or when no record of the
  // receive map has the task id.
  int CorrectRecvWork(std::vector<DoWorkRecord>& records, std::int32_t taskId);
  // Corrects each record on the calling thread; no downloads.
  void CorrectOneDetail(std::vector<DoWorkRecord>& records);
  // Rebuild a homework's collected-work details from the stored results,
  // when it has none in memory; on the calling page's thread.
  void RecorrectMyFixUpJob(const std::string& workId);
  void RecorrectUnitTest(std::int32_t classId, std::int32_t codeId);
  void RecorrectAutoLearning(const std::string& key);
  // RecorrectAutoLearning, then the number of details of the key.
  int RecorrectAutoLearningByKey(const std::string& key);
  // What the correction engine is told of the signed-in teacher: the id as
  // it is now, IsOffline asked when it matters, the exam database.
  CorrectContext MakeCorrectContext();
  // Tests only: the correction each record gets instead of CorrectWork
  // (null restores it).
  using Correction = std::function<int(DoWorkRecord*)>;
  void SetCorrectionForTesting(Correction correction);

  // ---- Local delete: jobs 104 and 105 (user_obj_delete.cpp) -------------
  // The checking pages delete the local copy of a collected homework or unit
  // test on the worker: its folder (1130 after each file), its copy task,
  // its details and its correction results (from a removable drive its
  // cached rows too), then 1131; both carry the task id as wParam. A task
  // stays listed until the page finishes it or a cancel takes it; a new
  // start of a listed folder runs the job again without a new task. A work
  // id that would leave its folder starts nothing: false, and a line in the
  // user log.
  bool StartDeleteLocalMyJob(const std::string& workId, std::int32_t tag);
  bool StartDeleteLocalUnitTest(std::int32_t classId, std::int32_t codeId);
  // Takes a task that has not begun off the list, so that its job does
  // nothing and a new start begins afresh: 1. A task that runs or ended
  // stays as it is, and so does a missing one: 0.
  int CancelDeleteLocalMyJob(const std::string& workId);
  int CancelDeleteLocalUnitTest(std::int32_t classId, std::int32_t codeId);
  // 1 with a copy of the folder's task, else 0.
  int GetDeleteLocalMyJobState(const std::string& workId, DeleteTask& out);
  int GetDeleteLocalUnitTestState(std::int32_t classId, std::int32_t codeId, DeleteTask& out);
  // Forgets the folder's task; 1.
  int FinishDeleteLocalMyJob(const std::string& workId);
  int FinishDeleteLocalUnitTest(std::int32_t classId, std::int32_t codeId);

  // The delete-task list, keyed by folder; one lock for every call. A
  // folder that has a task keeps it unchanged; an empty folder gets none.
  // The id of the folder's task, 0 for an empty folder.
  std::int32_t AddDeleteTask(const std::string& folder, const std::string& workId, std::int32_t tag);
  std::int32_t AddDeleteTask(const std::string& folder, std::int32_t classId, std::int32_t codeId);
  // Removes a waiting task; 1 when the folder had one, else 0.
  int CancelDeleteTask(const std::string& folder);
  int SetDeleteTaskState(const std::string& folder, std::int32_t state);
  // Kept so that a list rebuilt while the task runs shows how far it got.
  void SetDeleteTaskPercent(std::int32_t taskId, std::int32_t percent);
  int GetDeleteTask(const std::string& folder, DeleteTask& out);
  // The first task in folder order with that id (the wParam of 1130 and
  // 1131); 1 with a copy, else 0.
  int GetDeleteTaskByOwner(std::int32_t taskId, DeleteTask& out);
  int RemoveDeleteTask(const std::string& folder);
  // 1 when no task waits or runs (the copy to a USB disk asks first).
  int IsDeleteIdle();
  // Tests only: empties the list, as a process starts, so a case run after
  // another in one process finds none of its tasks.
  void ClearDeleteTasksForTesting();

  // Jobs 104 and 105, on the worker, each queued for the task id of its
  // start. When the folder's task is gone or is another one (cancelled,
  // then started again) the job does nothing and posts nothing; otherwise
  // it ends in state 2 with 1131, whatever could not be deleted.
  void DoDeleteLocalMyJob(const std::string& workId, std::int32_t taskId);
  void DoDeleteLocalUnitTest(std::int32_t classId, std::int32_t codeId, std::int32_t taskId);

  // The teacher recalls a published work: DelWork at the service, then the
  // local folder, its copy task, the details of every resource of the
  // published record, its rows and the record. 0 changes nothing (the
  // service refused, no client, or a work id that would leave its folder).
  int DeleteMyFixUpJob(const std::string& workId);

  // ---- Score upload (upload_socre_synchroniz_mgr.cpp, score_upload.cpp) --
  // The checking pages queue corrections with the manager; its worker runs
  // the routine of the record's work type on its own copy of the record.
  CUploadSocreSynchronizMgr& UploadSocreSynchronizMgr() { return uploadMgr_; }
  // Each takes the record to change in place: 0 no record or another work
  // type, 3 uploaded (or held by the service already: nWorkStatus 4, no
  // request), 4 failed. On success the record is checked (nWorkStatus 4)
  // and stored into the details; the answer card's result is saved too.
  int UploadMyFixUpJobScore(DoWorkRecord* record);    // module 5
  int UploadListenSpeakScore(DoWorkRecord* record);   // module 15
  int UploadVideoWorkScore(DoWorkRecord* record);     // module 123: no operation yet, always 4
  int UploadOnlineAnswerScore(DoWorkRecord* record);  // module 124
  // Uploads a card's image for the student to the image server: its
  // address, or empty (also when the wait for the transfer timed out,
  // which timedOut tells).
  std::string UploadDoodleImage(std::int32_t studentId, const std::string& localPath);
  std::string UploadDoodleImage(std::int32_t studentId, const std::string& localPath, bool& timedOut);


 private:
  static std::unique_ptr<ZMsgObj> MakeServiceStateReceiver(ZUserObj& owner);
  // The relation cache, work records and settings databases of the user,
  // each failure kept by LogUnopenedDb; the sign-in goes on without it.
  void OpenUserDatabases(std::int32_t userId);
  // The offline road of job 100 (user_obj_login.cpp).
  int SignInOffline(const std::string& account, const std::string& password);
  void OpenOfflineUserData(std::int32_t userId);
  void RememberSignIn(std::int32_t userId, const std::string& account, const std::string& password);
  std::string TypedAccount() const;
  void LogDroppedJob(const CReqPack& job);
  void ReleaseWebClient();

  // The process-wide object: the one the service asks about the teacher,
  // and the owner of the web client. Objects the tests make are neither,
  // so making and ending them never changes what the service sees.
  struct ProcessWide {};
  explicit ZUserObj(ProcessWide);
  friend ZUserObj& GetUserObj();

  std::atomic<int> exitFlag_{0};
  std::atomic<bool> shutdown_{false};
  std::atomic<int> offlineFlag_{0};
  std::atomic<int> folderOperationNumber_{0};

  // Guards the class and school lists.
  mutable std::mutex classesLock_;
  std::vector<std::shared_ptr<ZClassObj>> classes_;
  std::vector<ZSchoolObj> schools_;
  // Takes the service-state announcements for the classes.
  std::unique_ptr<ZMsgObj> serviceStateReceiver_;

  ZWorkDetails workDetails_;

  // Collection state (user_obj_recv.cpp).
  struct RecvJob;
  // Queues the job unless the key's record is waiting or collecting.
  void StartRecv(const std::string& key, const RecvDetail& fresh, std::int32_t tag, const CReqPack& job);
  void StopRecv(const std::string& key);
  int RunRecvJob(const RecvJob& job);
  // Applies change to the record with the task id under the lock; false
  // when there is none.
  bool ChangeRecvDetail(std::int32_t taskId, const std::function<void(RecvDetail&)>& change);
  // Deletes the stored results of the collection and stores details in one
  // transaction; false (the old results kept) when any step failed.
  bool ReplaceStoredResults(const RecvJob& job, const std::vector<DoWorkRecord>& details);
  Correction GetCorrection();

  mutable std::mutex recvLock_;
  std::map<std::string, RecvDetail> recvDetails_;
  ResultSaveHook resultSaveHook_;
  Correction correction_;

  // Delete tasks (user_obj_delete.cpp).
  // Re-entrant: a job's first step holds it across two of the list's calls.
  ZCriticalSection deleteTasksLock_;
  std::map<std::string, DeleteTask> deleteTasks_;
  // The frame of jobs 104 and 105: false when the folder has no task of
  // that id; else state 1, the id as the folder-operation number, and the
  // folder deleted. The end sets state 2 and posts 1131.
  bool BeginDeleteJob(const std::string& folder, std::int32_t taskId);
  void EndDeleteJob(const std::string& folder, std::int32_t taskId);

  std::mutex workMembersLock_;
  std::map<std::string, std::vector<WorkMemberRecord>> workMembers_;

  // Guards the records, texts and hooks below it.
  mutable std::mutex dataLock_;
  sUserInfo userInfo_;
  sUserInfo loginAccount_;
  std::string boundMobile_;
  std::string account_;
  std::string password_;
  std::string typedAccount_;
  std::vector<VpaneServiceRecord> services_;
  VpaneServiceRecord currentService_;
  std::string brandIdText_;
  UnreadMsgCountQuery unreadMsgCountQuery_;
  WebClientRelease webClientRelease_;
  std::vector<std::string> unopenedDbs_;

  mutable std::mutex settingsLock_;
  SystemSettingInfo settings_;

  ZLockedDbObj answerItemDb_;

  mutable std::mutex windowsLock_;
  std::vector<HWND> registeredWindows_;

  CReqPackQueue jobQueue_;

  // UI thread only.
  ZTimer unreadMsgTimer_;
  bool unreadPeriodSet_ = false;

  // The service's link to this object, in the process-wide object only.
  // Just before the score upload, so it is uninstalled after that worker
  // ends and before the records it reads go (user_obj.cpp).
  std::unique_ptr<webapi::ServiceUserLink> serviceLink_;

  // Score upload. Last, so its worker ends before the members it uses go.
  int FinishContentUpload(DoWorkRecord* record, bool accepted);
  CUploadSocreSynchronizMgr uploadMgr_{*this};
};

// The process-wide user object.
ZUserObj& GetUserObj();
