// ZCorrectMng: one automatic correction pass over collected submissions.
// For each record it makes sure the package "Res.zip" lies in the
// submission's folder (downloading it to "Res.temp" first when it is
// missing or empty), corrects the record on a pool of processors + 1
// threads and hands the corrected record back through a blocking result
// queue, in the order the corrections finished.
//
// The pass driver (a collection job of the user object) owns the records
// and keeps them alive until the manager is destroyed:
//   Start; AddWork for every record; then one WaitPop per accepted record
//   (AddWork 1), posting progress (100 * k) / accepted after each; on
//   WaitPop 1, or when the user cancels (after Stop), it destroys the
//   manager and ends the pass.
// A record whose download fails or cannot start is corrected all the same,
// without its package, so every accepted record yields one result.
//
// Threads: the driver's (Start, AddWork, WaitPop, Stop, destruction), the
// downloader's notice thread, the pool threads and the pack thread, which
// alone fills the result queue. The record, task and download locks are
// never held together.
//
// Not here: the corrections themselves (CorrectWork and what it calls).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "correct/correct_work.h"
#include "platform/transferd/down_loader.h"
#include "shell/req_pack_queue.h"
#include "shell/task_pool.h"
#include "shell/wait_queue.h"

class ZCorrectMng : public ZDownLoadNotify, public CorrectNotify, public CPackHandle {
 public:
  using Correction = ZCorrectObj::Correction;

  // The request the pool posts to the pack thread for a corrected record.
  static constexpr std::int32_t kReqCorrectFinished = 1002;
  // Downloads running at once.
  static constexpr int kParallelDownloads = 10;

  // What WaitPop answers.
  enum WaitResult { kResultTaken = 0, kPassStopped = 1, kNothingYet = 2 };

  // Registers with its downloader; no thread starts yet. The packages go to
  // the student work folders of teacherId; every task runs `correct` on its
  // record (the program's: CorrectWorkFor the same teacher).
  ZCorrectMng(std::int32_t teacherId, Correction correct);
  // Abandons what still waits, lets running corrections finish, then frees
  // the tasks. A correction that finishes meanwhile is delivered nowhere.
  ~ZCorrectMng() override;
  ZCorrectMng(const ZCorrectMng&) = delete;
  ZCorrectMng& operator=(const ZCorrectMng&) = delete;

  // Starts processors + 1 pool threads (or poolThreads, when not 0), the
  // pack thread and the downloader. A pool that has threads keeps them.
  void Start(std::size_t poolThreads = 0);

  // 1 when the record was taken into the pass (its correction queued, or its
  // package download started), 0 when nothing was queued: a null record,
  // no package address, no data root, no work folder for the record (its
  // work type or ids), a key already in this pass, or a stopped pass.
  int AddWork(DoWorkRecord* record);

  // Abandons the pass: waiting corrections are dropped (running ones go
  // on), no further download notice is taken, queued results are dropped
  // and every present and later WaitPop answers kPassStopped.
  void Stop();

  // Blocks until a corrected record (kResultTaken, in out) or the stop.
  int WaitPop(DoWorkRecord*& out);

  // The key of a record within a pass: "ClassID=%ld@CodeID=%ld@DoworkID=%s"
  // for a unit test, "WorkID=%s@ClassID=%ld@DoworkID=%s" otherwise.
  static std::string WorkKeyOf(const DoWorkRecord& record);
  // The package's path after its download: the downloaded file's name with
  // everything from its last '.' replaced by ".zip" (or ".zip" appended).
  static std::string PackagePathOf(const std::string& downloadedPath);

  // ZDownLoadNotify, on the downloader's notice thread.
  void OnDownLoadFinish(std::int64_t id) override;
  void OnDownLoadFail(std::int64_t id) override;
  // CorrectNotify, on a pool thread.
  void OnCorrectFinish(DoWorkRecord* record) override;
  // CPackHandle, on the pack thread.
  void OnPackFinish(CReqPack* pack) override;

 protected:
  // Called after a download has started and before its id is stored, with
  // the download lock held; a notice of that id waits until it returns.
  virtual void OnDownStarted(std::int64_t /*id*/) {}

 private:
  // Takes the download's id out of the download map and queues the
  // correction of its record, if the pass still holds it.
  void CorrectDownloaded(std::int64_t id);
  // Makes the record's task and hands it to the pool, under the task lock.
  void QueueCorrection(const std::string& key, DoWorkRecord* record);

  std::int32_t teacherId_;
  Correction correct_;
  IDownLoader downloader_;
  ZTaskPool pool_;
  CReqPackQueue packQueue_;
  ZWaitQueue results_;

  std::mutex recordLock_;
  std::map<std::string, DoWorkRecord*> records_;  // accepted and not yet delivered
  std::set<std::string> passKeys_;               // every key accepted in this pass
  bool stopped_ = false;

  std::mutex taskLock_;
  std::map<std::string, std::unique_ptr<ZCorrectObj>> tasks_;  // kept until the pool has stopped

  std::mutex downloadLock_;
  std::map<std::int64_t, std::string> downloads_;  // download id to work key
};
