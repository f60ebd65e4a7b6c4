// ZNewWorkQueryAgent: counts in the background how many submissions arrived
// since the teacher last collected, for a published work (request 1981), a
// unit test of a class (1982) and the self-study work of a book in a class
// (1983). Its worker answers from a cache at most 299,999 ms old, or asks
// the web client. Counts of 1981 and 1982 reach the main window as 3005
// (wParam = the request id's low 32 bits, lParam = the count), which hands
// them to every registered INewWorkQueryNotify; a 1983 answer stays in the
// self-study cache and is announced through the message store as
// "自主学习新增作业查询结果" (strParam = the key, nKey = the request id).
// A failed web call posts and stores nothing.
//
// One agent lives in the process (GetNewWorkQueryAgent); its worker starts
// with the first query and is stopped by the program's shutdown.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/types.h"
#include "service/homework_records.h"
#include "shell/req_pack_queue.h"

// The new self-study submissions of one chapter, as the self-study page reads them.
using NewWorkCountEntry = SelfLearnAddCount;

// Requests 1981 and 1982 cache one count per key.
struct WorkAddCountEntry {
  std::string key;
  std::int32_t count = 0;
  DWORD timeStamp = 0;  // win::GetTickCount() when stored
  std::int32_t valid = 0;  // 1 when stored; a reset clears it and the count answers 0
};

// Request 1983 caches the per-chapter answer per key.
struct SelfLearnCountEntry {
  std::string key;
  DWORD timeStamp = 0;
  std::vector<NewWorkCountEntry> results;
};

// Listens for the counts of requests 1981 and 1982, on the UI thread.
// Listeners unregister themselves before they go.
class INewWorkQueryNotify {
 public:
  virtual ~INewWorkQueryNotify() = default;
  virtual void OnNewWorkQueryResult(std::uint32_t requestIdLow, std::uint32_t requestIdHigh, std::int32_t count) = 0;
};

void RegisterNewWorkNotify(INewWorkQueryNotify* listener);
void UnRegisterNewWorkNotify(INewWorkQueryNotify* listener);
// The main frame's answer to 3005: every registered listener, in the set's
// order, gets (wParam, high, lParam). A listener may register or unregister
// listeners (itself too) from its call; one removed is not called after.
void DispatchNewWorkResult(WPARAM wParam, WPARAM high, LPARAM lParam);

class ZNewWorkQueryAgent : public CPackHandle {
 public:
  static constexpr std::int32_t kRequestWorkAddCount = 1981;
  static constexpr std::int32_t kRequestUnitTestAddCount = 1982;
  static constexpr std::int32_t kRequestSelfLearnAddCount = 1983;
  static constexpr UINT kMsgNewWorkResult = 3005;
  // A cached answer serves while younger than this.
  static constexpr DWORD kCacheLifetimeMs = 300000;
  static constexpr char kSelfLearnResultMsg[] = "自主学习新增作业查询结果";

  ZNewWorkQueryAgent();
  ~ZNewWorkQueryAgent() override;
  ZNewWorkQueryAgent(const ZNewWorkQueryAgent&) = delete;
  ZNewWorkQueryAgent& operator=(const ZNewWorkQueryAgent&) = delete;

  // Each queues its request and returns the request id (1001 first in the
  // process, one counter for every agent and kind); 0 when no worker could
  // be started.
  std::int64_t QueryWorkAddCount(const std::string& workId, const std::string& lastDate);
  std::int64_t QueryUnitTestAddCount(std::int32_t codeId, std::int32_t classId, const std::string& lastDate);
  std::int64_t QuerySelfLearnAddCount(std::int32_t productId, std::int32_t classId, const std::string& lastDate);

  // Runs one request on the calling thread; other codes are ignored.
  void HandlePack(CReqPack* pack);
  void OnPackFinish(CReqPack* pack) override { HandlePack(pack); }

  // Posts 3005 (wParam = requestIdLow, lParam = count) to the main window
  // when one is set.
  void PostResult(std::uint32_t requestIdLow, std::uint32_t requestIdHigh, std::int32_t count);

  // The window that receives 3005 and the self-study announcements; null
  // until the main frame's window initialisation sets it. Posts to a window
  // that has gone fail and are dropped.
  void SetMainWindow(HWND hwnd);
  HWND GetMainWindow() const;

  // Copies the self-study answer of a key out: 1, or 0 when there is none.
  int GetSelfLearnCountCache(const std::string& key, SelfLearnCountEntry& out) const;
  // The cached count of the unit test answers 0 until the entry ages out.
  void ResetUnitTestCount(std::int32_t codeId, std::int32_t classId);
  // Tests only: forgets every cached answer, as a process starts, so the
  // next query of each key asks the service.
  void ForgetCountsForTesting();

  // Ends the worker after the request in progress; queued requests stay.
  void StopWorkThread();

  static std::string UnitTestKey(std::int32_t codeId, std::int32_t classId);
  static std::string SelfLearnKey(std::int32_t productId, std::int32_t classId);

  // The last request id handed out in the process (1000 before the first).
  static std::int64_t LastRequestId();
  // Moves the process-wide counter, so a test reaches ids past 32 bits.
  static void SetLastRequestIdForTesting(std::int64_t id);

 private:
  void AnswerCount(const std::string& key, std::int64_t requestId, const std::function<bool(std::int32_t&)>& ask);
  void AnswerSelfLearn(std::int32_t productId, std::int32_t classId, const std::string& lastDate,
                       std::int64_t requestId);
  void AnnounceSelfLearn(const std::string& key, std::int64_t requestId);

  mutable std::mutex postLock_;  // guards mainWindow_ and every post
  HWND mainWindow_ = nullptr;
  // The UI thread resets entries while the worker inserts them.
  mutable std::mutex countLock_;
  std::map<std::string, WorkAddCountEntry> countCache_;
  mutable std::mutex selfLearnLock_;
  std::map<std::string, SelfLearnCountEntry> selfLearnCache_;
  CReqPackQueue queue_;
};

ZNewWorkQueryAgent& GetNewWorkQueryAgent();
// Ends the agent's worker when the agent exists; the program's shutdown
// calls it, since a worker must not be joined after main returns.
void StopNewWorkQueryAgent();
