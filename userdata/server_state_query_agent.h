// ZServerStateQueryAgent: asks the service in the background which services
// the members of a class have opened. A class queues the user ids of its
// members; the agent's worker calls the web client, stores the answer under
// a new result key and announces it through the message store with the
// record "查询用户服务开通状态结果" (nKey = request id, nData1 = result key).
// The class whose pending request id matches takes the results out, once.
//
// One agent lives in the process (GetServerStateQueryAgent); its worker
// starts with the first query.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "service/service_state_records.h"
#include "shell/req_pack_queue.h"

class ZServerStateQueryAgent : public CPackHandle {
 public:
  static constexpr std::int32_t kRequestQueryState = 123;

  ZServerStateQueryAgent();
  ~ZServerStateQueryAgent() override;
  ZServerStateQueryAgent(const ZServerStateQueryAgent&) = delete;
  ZServerStateQueryAgent& operator=(const ZServerStateQueryAgent&) = delete;

  // Queues the query of a comma-separated user id list and returns its
  // request id (101 first); 0 when no worker could be started.
  std::int32_t QueryServiceState(const std::string& userIds);
  // The results stored under a key, taken out: 1, or 0 when the key is
  // unknown or was taken before.
  int GetServiceState(std::int32_t resultKey, std::vector<UserServiceState>& out);
  // Stores a copy of results under the next key (1 first) and returns it.
  std::int32_t StoreResult(const std::vector<UserServiceState>& results);

  // The request id of the query announced last; 0 before the first. Ids
  // grow, so a query is done once this reaches its id.
  std::int32_t GetLastAnnouncedRequest() const { return lastAnnounced_.load(); }

  void OnPackFinish(CReqPack* pack) override;
  // Ends the worker after the query in progress; queued queries stay.
  void StopWorkThread();

 private:
  std::atomic<std::int32_t> requestCounter_{100};
  std::atomic<std::int32_t> lastAnnounced_{0};
  std::mutex storeLock_;
  std::map<std::int32_t, std::vector<UserServiceState>> results_;
  std::int32_t lastResultKey_ = 0;
  CReqPackQueue queue_;
};

ZServerStateQueryAgent& GetServerStateQueryAgent();
// Ends the process-wide agent's worker when that agent exists (still or
// already); for owners of receivers that end before the process does.
// Other agents are left alone.
void StopServerStateQueryAgent();
