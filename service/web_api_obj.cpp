// The client object and its guarded state; see web_api_obj.h.
#include "service/web_api_obj.h"

namespace {

std::mutex g_instanceLock;
std::atomic<ZWebApiObj*> g_instance{nullptr};

}  // namespace

// The acquire load lets later callers skip the lock; the second load under the lock stops two
// first callers from both making a client, and the release store publishes the finished object.
ZWebApiObj* ZWebApiObj::GetInstance() {
  ZWebApiObj* client = g_instance.load(std::memory_order_acquire);
  if (client) return client;
  std::lock_guard guard(g_instanceLock);
  client = g_instance.load(std::memory_order_relaxed);
  if (!client) {
    client = new ZWebApiObj();
    g_instance.store(client, std::memory_order_release);
  }
  return client;
}

void ZWebApiObj::ReleaseInstance(ZWebApiObj* client) {
  if (!client) return;
  {
    std::lock_guard guard(g_instanceLock);
    ZWebApiObj* expected = client;
    // The global is cleared only while it still holds this client, so freeing an older pointer
    // leaves a newer instance in place.
    g_instance.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
  }
  delete client;
}

// With no client made, the null pointer makes ReleaseInstance return at once and nothing is
// created.
void ZWebApiObj::ReleaseCurrentInstance() { ReleaseInstance(g_instance.load(std::memory_order_acquire)); }

// The copy is taken under stateLock_, so a later SetAuthQuery cannot change the text the caller
// holds.
std::string ZWebApiObj::GetAuthQuery() const {
  std::lock_guard guard(stateLock_);
  return authQuery_;
}

TokenRecord ZWebApiObj::GetTokenInfo() const {
  std::lock_guard guard(stateLock_);
  return tokenInfo_;
}

sUserInfo ZWebApiObj::CopyUserInfo() const {
  std::lock_guard guard(stateLock_);
  return userInfo_;
}

std::string ZWebApiObj::GetAccount() const {
  std::lock_guard guard(stateLock_);
  return account_;
}

void ZWebApiObj::SetAuthQuery(std::string query) {
  std::lock_guard guard(stateLock_);
  authQuery_ = std::move(query);
}

void ZWebApiObj::SetTokenInfo(const TokenRecord& token) {
  std::lock_guard guard(stateLock_);
  tokenInfo_ = token;
}

void ZWebApiObj::SetUserInfo(const sUserInfo& info) {
  std::lock_guard guard(stateLock_);
  userInfo_ = info;
}

void ZWebApiObj::SetAccount(std::string account) {
  std::lock_guard guard(stateLock_);
  account_ = std::move(account);
}
