// ZUpdateObj: the update worker. The window posts request 100; the worker
// thread checks again which update is due and runs one of four flows:
//   forced, file list   download every changed file, check each against the
//                       list's MD5, then swap them all into the install
//                       folder (all or none) and start `brelo` again;
//   forced, package     download the setup package, check its size and the
//                       description's MD5 (when it gives one), start it;
//   optional, file list download the changed files into the work folder's
//                       "DownFileList" and leave the marker "ZengLiang.cf";
//   optional, package   download the package into "Down" and leave
//                       "QuanLiang.cf".
// Progress goes to the window as 1126 (file i of N, or bytes of the
// package), the end as 1127: wParam the check result; lParam the forced
// flow's result (1 done, 0 failed), 0 when the description could not be
// fetched or an optional flow found too little room on the disk (the
// window then shows FailureText), else 1.
//
// Downloads wait beside their targets as "<target>temp". Each is bounded by
// its listed size when the list gives one and never runs past a ceiling
// (update_plan.h); a part below its bound is continued by a later run, any
// other is dropped. A file is used only when its MD5 matches the list's;
// the package only when its MD5 matches the description's, or, when the
// description gives none, its size the description's and the server's.
// Names from the server, and the room the known sizes need on the disk,
// are checked before anything is written.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/transferd/down_loader.h"
#include "platform/win/types.h"
#include "setup/update/update_check.h"
#include "setup/update/update_plan.h"
#include "shell/req_pack_queue.h"

class CLogFile;

namespace update {

// The update log in the user's Documents folder; each forced flow empties it.
inline constexpr char kUpdateLogName[] = "VestraUpdateLog.txt";

class ZUpdateObj : public CPackHandle, public ZDownLoadNotify {
 public:
  static constexpr UINT kMsgProgress = 1126;
  static constexpr UINT kMsgFinished = 1127;
  static constexpr std::int32_t kRequestRunUpdate = 100;

  ZUpdateObj();
  // Waits for a running flow to end.
  ~ZUpdateObj() override;

  // Keeps the first window given, starts the worker once and queues 100.
  void Start(HWND window);
  // Returns once the flow in progress has ended; requests still waiting are
  // not run. The program calls it before it ends.
  void Stop();

  void OnPackFinish(CReqPack* pack) override;
  void OnDownLoadProgress(std::int64_t id, std::int64_t done, std::int64_t total) override;
  void OnDownLoadFinish(std::int64_t) override {}
  void OnDownLoadFail(std::int64_t) override {}

  // GetInstallFolder() of update_check.h, kept after its first non-empty
  // answer.
  std::string GetInstallFolder();

  // What the window tells the teacher about the last run's failure, when
  // it has more to say than that the update failed (too little room on the
  // disk); empty otherwise. From any thread.
  std::string FailureText();

  // The flows; 1 for success, 0 for failure.
  int ForcedIncrementalUpdate(sUpdateInfo info);
  int ForcedFullUpdate(sUpdateInfo info);
  int PrepareIncrementalUpdate(sUpdateInfo info);
  int PrepareFullUpdate(sUpdateInfo info);

 private:
  // Request 100 on the worker thread.
  void RunUpdate();
  // The item's file into temporary (continued when a part is there), kept
  // only when its MD5 matches.
  bool DownloadChecked(const sUpdateFileItem& item, const std::string& temporary);
  // Every planned file beside its target, each checked again once all are
  // there; failures are logged.
  bool DownloadPlan(const std::vector<PlannedFile>& plan, CLogFile& log);
  // The package into the Down folder under its own name; *target its path.
  bool DownloadPackage(const sUpdateInfo& info, CLogFile* log, std::string* target);
  // Whether bytes more fit in folder's volume; if not, logged and kept for
  // the window.
  bool HasRoomFor(const std::string& folder, std::int64_t bytes, CLogFile* log);
  void Post(UINT msg, WPARAM wParam, LPARAM lParam);

  std::mutex folderLock_;
  std::string installFolder_;
  std::mutex windowLock_;
  HWND window_ = nullptr;
  std::string failureText_;  // under windowLock_
  CReqPackQueue queue_;
};

// The process's one update object.
ZUpdateObj& GetUpdateObj();

// Every file below the install folder (folders starting with '.' skipped),
// named as the file list names them ("<folder name>\a\b") with its MD5.
void ScanLocalFiles(const std::string& installFolder, std::vector<sUpdateFileItem>& items);
// The server's items that have no local file of exactly that name, or
// whose MD5 text differs exactly.
void DiffFileLists(const std::vector<sUpdateFileItem>& local, const std::vector<sUpdateFileItem>& server,
                   std::vector<sUpdateFileItem>& result);

}  // namespace update
