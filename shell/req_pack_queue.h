// The request queue that every background-working object owns: any thread
// posts a request record (CReqPack), one worker thread hands the requests in
// posting order to the owner's handler (CPackHandle::OnPackFinish). Results
// go back to the UI thread by posted messages or through the message store.
//
// The waiting list is its own count, so any number of waiting requests is
// handled. Stopping joins the worker while answering messages sent to the
// stopping thread, so a handler blocked in SendMessage to that thread ends
// instead of deadlocking the stop.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace win {
class Thread;
}

// One request; the queue keeps its own copy of what was posted.
struct CReqPack {
  CReqPack() = default;
  CReqPack(std::int32_t type, std::int64_t id, std::int64_t value1, std::string text1 = {});

  // Equal in every field but nExtra and strText5, which ride along only.
  bool IsSame(const CReqPack& other) const;

  std::int32_t nType = 0;  // the owner's request code
  std::int64_t nId = 0;
  std::int64_t nValue1 = 0;
  std::int64_t nValue2 = 0;
  std::string strText1;
  std::string strText2;
  std::string strText3;
  std::string strText4;
  std::int32_t nExtra = 0;
  std::string strText5;
};

// The owner of a queue; its handler runs on the queue's worker thread.
class CPackHandle {
 public:
  virtual ~CPackHandle() = default;
  virtual void OnPackFinish(CReqPack* pack) = 0;
};

class CReqPackQueue {
 public:
  CReqPackQueue();
  // Stops the worker and drops what still waits. An owner stops the worker
  // itself before its own members go, since the handler uses them.
  ~CReqPackQueue();
  CReqPackQueue(const CReqPackQueue&) = delete;
  CReqPackQueue& operator=(const CReqPackQueue&) = delete;

  // The first owner set stays.
  void SetOwner(CPackHandle* owner);

  // True when a worker runs (a second start makes no second worker), false
  // when no thread could be made. A handler may call it on its own queue;
  // there it returns false once the worker has been asked to end.
  bool StartWorkThread();
  // Refused (false, nothing queued) while no worker runs.
  bool PostReqPack(const CReqPack& pack);
  // Whether an equal request (IsSame) waits or is being handled: from its
  // post until its handler returns, without a gap in between.
  bool IsReqPackExist(const CReqPack& pack);
  // Ends the worker after the handler in progress returns; waiting requests
  // stay for the next start. From inside a handler it only asks the worker
  // to end after that handler; the next start or stop reaps it.
  void StopWorkThread();
  // Drops every waiting request (not the one being handled); how many.
  std::size_t ClearReqPacks();

 private:
  enum GetResult { kTaken = 0, kStopped = 2 };

  void WorkerLoop();
  // Waits for the next request and makes it the current one.
  int GetReqPack(CReqPack& out);
  void EndCurrent();
  bool OnWorkerThread() const;  // caller holds mutex_
  void JoinWorker();            // caller holds lifecycle_, not mutex_

  std::atomic<CPackHandle*> owner_{nullptr};
  std::mutex lifecycle_;  // serialises starting and stopping
  // Guards what follows; worker_ changes only under lifecycle_ as well.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<CReqPack> requests_;
  std::unique_ptr<win::Thread> worker_;
  std::thread::id workerId_;
  bool stopRequested_ = false;
  bool handling_ = false;
  CReqPack current_;  // valid while handling_
};
