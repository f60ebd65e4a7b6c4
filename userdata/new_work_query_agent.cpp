// The new-work query agent and the process-wide new-work listener set; see
// new_work_query_agent.h.
#include "userdata/new_work_query_agent.h"

#include <cstdio>
#include <set>

#include "platform/win/clock.h"
#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "shell/msg_store.h"

namespace {

// One counter for the whole process: pages match 3005's wParam against the
// ids they were given, whichever agent answered.
std::atomic<std::int64_t> g_lastRequestId{1000};

std::atomic<ZNewWorkQueryAgent*> g_liveAgent{nullptr};

struct ListenerSet {
  // Recursive: a listener may unregister itself, or register a new row,
  // from inside its own call on the UI thread.
  std::recursive_mutex lock;
  std::set<INewWorkQueryNotify*> listeners;
};

ListenerSet& Listeners() {
  static ListenerSet set;
  return set;
}

std::int64_t NextRequestId() { return ++g_lastRequestId; }

// Unsigned arithmetic keeps the age right across the tick count's wrap.
bool IsFresh(DWORD timeStamp) {
  return static_cast<DWORD>(win::GetTickCount() - timeStamp) < ZNewWorkQueryAgent::kCacheLifetimeMs;
}

std::uint32_t LowPart(std::int64_t id) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(id)); }
std::uint32_t HighPart(std::int64_t id) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(id) >> 32); }

}  // namespace

// ---- Listeners ------------------------------------------------------------------

void RegisterNewWorkNotify(INewWorkQueryNotify* listener) {
  if (!listener) return;
  ListenerSet& set = Listeners();
  std::lock_guard lock(set.lock);
  set.listeners.insert(listener);
}

void UnRegisterNewWorkNotify(INewWorkQueryNotify* listener) {
  ListenerSet& set = Listeners();
  std::lock_guard lock(set.lock);
  set.listeners.erase(listener);
}

void DispatchNewWorkResult(WPARAM wParam, WPARAM high, LPARAM lParam) {
  ListenerSet& set = Listeners();
  // Held for the whole dispatch: a listener unregistering on another thread
  // waits until no call of it can still be on its way.
  std::lock_guard lock(set.lock);
  const std::vector<INewWorkQueryNotify*> snapshot(set.listeners.begin(), set.listeners.end());
  for (INewWorkQueryNotify* listener : snapshot) {
    if (!set.listeners.contains(listener)) continue;  // removed by an earlier call
    listener->OnNewWorkQueryResult(static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(high),
                                   static_cast<std::int32_t>(lParam));
  }
}

// ---- The agent --------------------------------------------------------------------

ZNewWorkQueryAgent::ZNewWorkQueryAgent() {
  queue_.SetOwner(this);
  g_liveAgent.store(this);
}

ZNewWorkQueryAgent::~ZNewWorkQueryAgent() {
  ZNewWorkQueryAgent* self = this;
  g_liveAgent.compare_exchange_strong(self, nullptr);
  // The handler uses the caches: the worker ends before they do.
  queue_.StopWorkThread();
}

ZNewWorkQueryAgent& GetNewWorkQueryAgent() {
  static ZNewWorkQueryAgent agent;
  return agent;
}

void StopNewWorkQueryAgent() {
  if (ZNewWorkQueryAgent* agent = g_liveAgent.load()) agent->StopWorkThread();
}

std::int64_t ZNewWorkQueryAgent::LastRequestId() { return g_lastRequestId.load(); }

void ZNewWorkQueryAgent::SetLastRequestIdForTesting(std::int64_t id) { g_lastRequestId.store(id); }

std::string ZNewWorkQueryAgent::UnitTestKey(std::int32_t codeId, std::int32_t classId) {
  char key[64];
  std::snprintf(key, sizeof key, "CodeID=%ld@ClassID=%ld", static_cast<long>(codeId), static_cast<long>(classId));
  return key;
}

std::string ZNewWorkQueryAgent::SelfLearnKey(std::int32_t productId, std::int32_t classId) {
  char key[64];
  std::snprintf(key, sizeof key, "ProductID=%ld@ClassID=%ld", static_cast<long>(productId),
                static_cast<long>(classId));
  return key;
}

std::int64_t ZNewWorkQueryAgent::QueryWorkAddCount(const std::string& workId, const std::string& lastDate) {
  if (!queue_.StartWorkThread()) return 0;
  CReqPack pack(kRequestWorkAddCount, NextRequestId(), 0, workId);
  pack.strText2 = lastDate;
  return queue_.PostReqPack(pack) ? pack.nId : 0;
}

std::int64_t ZNewWorkQueryAgent::QueryUnitTestAddCount(std::int32_t codeId, std::int32_t classId,
                                                       const std::string& lastDate) {
  if (!queue_.StartWorkThread()) return 0;
  CReqPack pack(kRequestUnitTestAddCount, codeId, classId, lastDate);
  pack.nValue2 = NextRequestId();
  return queue_.PostReqPack(pack) ? pack.nValue2 : 0;
}

std::int64_t ZNewWorkQueryAgent::QuerySelfLearnAddCount(std::int32_t productId, std::int32_t classId,
                                                        const std::string& lastDate) {
  if (!queue_.StartWorkThread()) return 0;
  CReqPack pack(kRequestSelfLearnAddCount, productId, classId, lastDate);
  pack.nValue2 = NextRequestId();
  return queue_.PostReqPack(pack) ? pack.nValue2 : 0;
}

void ZNewWorkQueryAgent::StopWorkThread() { queue_.StopWorkThread(); }

void ZNewWorkQueryAgent::HandlePack(CReqPack* pack) {
  if (!pack) return;
  switch (pack->nType) {
    case kRequestWorkAddCount: {
      const std::string workId = pack->strText1;
      const std::string lastDate = pack->strText2;
      AnswerCount(workId, pack->nId, [&](std::int32_t& count) {
        return ZWebApiObj::GetInstance()->GetAddCount(workId, lastDate, count) == 1;
      });
      return;
    }
    case kRequestUnitTestAddCount: {
      const auto codeId = static_cast<std::int32_t>(pack->nId);
      const auto classId = static_cast<std::int32_t>(pack->nValue1);
      const std::string lastDate = pack->strText1;
      AnswerCount(UnitTestKey(codeId, classId), pack->nValue2, [&](std::int32_t& count) {
        return ZWebApiObj::GetInstance()->GetPaperWorkAddCount(codeId, classId, lastDate, count) == 1;
      });
      return;
    }
    case kRequestSelfLearnAddCount:
      AnswerSelfLearn(static_cast<std::int32_t>(pack->nId), static_cast<std::int32_t>(pack->nValue1), pack->strText1,
                      pack->nValue2);
      return;
    default:
      return;
  }
}

void ZNewWorkQueryAgent::AnswerCount(const std::string& key, std::int64_t requestId,
                                     const std::function<bool(std::int32_t&)>& ask) {
  WorkAddCountEntry cached;
  bool found = false;
  {
    std::lock_guard lock(countLock_);
    if (auto it = countCache_.find(key); it != countCache_.end()) {
      cached = it->second;
      found = true;
    }
  }
  if (found && IsFresh(cached.timeStamp)) {
    PostResult(LowPart(requestId), HighPart(requestId), cached.valid ? cached.count : 0);
    return;
  }
  // The service is asked with no lock held: a reset on the UI thread never
  // waits for the network.
  std::int32_t count = 0;
  if (!ask(count)) return;
  // Stored before the post: whoever reads the count and asks again at once
  // gets this entry, aged from the answer, not from some later moment.
  {
    std::lock_guard lock(countLock_);
    countCache_[key] = WorkAddCountEntry{key, count, win::GetTickCount(), 1};
  }
  PostResult(LowPart(requestId), HighPart(requestId), count);
}

void ZNewWorkQueryAgent::AnswerSelfLearn(std::int32_t productId, std::int32_t classId, const std::string& lastDate,
                                         std::int64_t requestId) {
  const std::string key = SelfLearnKey(productId, classId);
  bool fresh = false;
  {
    std::lock_guard lock(selfLearnLock_);
    auto it = selfLearnCache_.find(key);
    fresh = it != selfLearnCache_.end() && IsFresh(it->second.timeStamp);
  }
  if (!fresh) {
    std::vector<SelfLearnAddCount> results;
    if (ZWebApiObj::GetInstance()->GetSelfLearnAddCount(productId, classId, lastDate, results) != 1) return;
    std::lock_guard lock(selfLearnLock_);
    selfLearnCache_[key] = SelfLearnCountEntry{key, win::GetTickCount(), std::move(results)};
  }
  AnnounceSelfLearn(key, requestId);
}

void ZNewWorkQueryAgent::AnnounceSelfLearn(const std::string& key, std::int64_t requestId) {
  sMsgInfo msg;
  msg.strName = kSelfLearnResultMsg;
  msg.strParam = key;
  msg.nKey = static_cast<std::int32_t>(LowPart(requestId));
  std::lock_guard lock(postLock_);
  // Posted, not sent: the worker never waits for the UI thread. Without a
  // main window nobody could take the record, so none is stored.
  if (!mainWindow_) return;
  const WPARAM stored = ZMsgObj::StoreMsg(msg);
  if (!win::PostMessage(mainWindow_, kMsgStoreMessage, stored, 0)) {
    sMsgInfo dropped;
    ZMsgObj::TakeMsg(stored, dropped);
  }
}

void ZNewWorkQueryAgent::PostResult(std::uint32_t requestIdLow, std::uint32_t /*requestIdHigh*/, std::int32_t count) {
  std::lock_guard lock(postLock_);
  if (mainWindow_)
    win::PostMessage(mainWindow_, kMsgNewWorkResult, static_cast<WPARAM>(requestIdLow), static_cast<LPARAM>(count));
}

void ZNewWorkQueryAgent::SetMainWindow(HWND hwnd) {
  std::lock_guard lock(postLock_);
  mainWindow_ = hwnd;
}

HWND ZNewWorkQueryAgent::GetMainWindow() const {
  std::lock_guard lock(postLock_);
  return mainWindow_;
}

int ZNewWorkQueryAgent::GetSelfLearnCountCache(const std::string& key, SelfLearnCountEntry& out) const {
  std::lock_guard lock(selfLearnLock_);
  auto it = selfLearnCache_.find(key);
  if (it == selfLearnCache_.end()) return 0;
  out = it->second;
  return 1;
}

void ZNewWorkQueryAgent::ResetUnitTestCount(std::int32_t codeId, std::int32_t classId) {
  std::lock_guard lock(countLock_);
  if (auto it = countCache_.find(UnitTestKey(codeId, classId)); it != countCache_.end()) it->second.valid = 0;
}

void ZNewWorkQueryAgent::ForgetCountsForTesting() {
  {
    std::lock_guard lock(countLock_);
    countCache_.clear();
  }
  std::lock_guard lock(selfLearnLock_);
  selfLearnCache_.clear();
}
