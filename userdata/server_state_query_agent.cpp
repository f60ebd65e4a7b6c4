// The service-state query agent; see server_state_query_agent.h.
#include "userdata/server_state_query_agent.h"

#include "service/web_api_obj.h"
#include "shell/msg_store.h"
#include "userdata/class_obj.h"

namespace {

// The process-wide agent while it lives. Only it: another agent made and
// ended (a test's own) must neither take its place nor clear it, or the
// process-wide worker would outlive the stops meant for it and deliver to
// receivers already gone.
std::atomic<ZServerStateQueryAgent*> g_liveStateAgent{nullptr};

}  // namespace

ZServerStateQueryAgent::ZServerStateQueryAgent() { queue_.SetOwner(this); }

ZServerStateQueryAgent::~ZServerStateQueryAgent() {
  ZServerStateQueryAgent* self = this;
  g_liveStateAgent.compare_exchange_strong(self, nullptr);
  queue_.StopWorkThread();
}

void StopServerStateQueryAgent() {
  if (ZServerStateQueryAgent* agent = g_liveStateAgent.load()) agent->StopWorkThread();
}

ZServerStateQueryAgent& GetServerStateQueryAgent() {
  static ZServerStateQueryAgent agent;
  static const bool registered = [] {
    g_liveStateAgent.store(&agent);
    return true;
  }();
  (void)registered;
  return agent;
}

std::int32_t ZServerStateQueryAgent::QueryServiceState(const std::string& userIds) {
  if (!queue_.StartWorkThread()) return 0;
  const std::int32_t requestId = ++requestCounter_;
  if (!queue_.PostReqPack(CReqPack(kRequestQueryState, requestId, 0, userIds))) return 0;
  return requestId;
}

int ZServerStateQueryAgent::GetServiceState(std::int32_t resultKey, std::vector<UserServiceState>& out) {
  std::lock_guard lock(storeLock_);
  auto found = results_.find(resultKey);
  if (found == results_.end()) return 0;
  out = std::move(found->second);
  results_.erase(found);
  return 1;
}

std::int32_t ZServerStateQueryAgent::StoreResult(const std::vector<UserServiceState>& results) {
  std::lock_guard lock(storeLock_);
  const std::int32_t key = ++lastResultKey_;
  results_[key] = results;
  return key;
}

void ZServerStateQueryAgent::StopWorkThread() { queue_.StopWorkThread(); }

void ZServerStateQueryAgent::OnPackFinish(CReqPack* pack) {
  if (!pack || pack->nType != kRequestQueryState) return;
  std::vector<UserServiceState> results;
  // A failed call announces an empty list all the same, so the class
  // waiting for it is not left waiting.
  ZWebApiObj::GetInstance()->GetServiceState(pack->strText1, results);
  const std::int32_t key = StoreResult(results);

  sMsgInfo announcement;
  announcement.strName = kServiceStateResultMsg;
  announcement.nKey = static_cast<std::int32_t>(pack->nId);
  announcement.nData1 = static_cast<std::uintptr_t>(key);
  ZMsgObj::SendMsg(announcement);
  lastAnnounced_.store(announcement.nKey);
}
