// The receiver registry, the store of records waiting for delivery and the
// copy-data text registry: three process-wide maps, each under its own
// lock, never held while a receiver runs. They are never destroyed, so
// receivers that are static objects may unregister at process exit.
#include "shell/msg_store.h"

#include <atomic>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

#include "platform/win/message.h"

namespace {

// Receivers by id; a destroyed receiver is erased, so a lookup by its old id gives null.
struct ReceiverRegistry {
  std::mutex mutex;
  std::map<std::int32_t, ZMsgObj*> byId;
  std::int32_t nextId = 100;
};

struct MessageStore {
  std::mutex mutex;
  std::map<WPARAM, sMsgInfo> byId;
  // Ids start after 0, so 0 never names a stored record and DispatchMsg can use 0 for no reply.
  WPARAM lastId = 0;
};

struct CopyDataTexts {
  std::mutex mutex;
  std::map<std::int32_t, std::string> byId;
  std::int32_t nextId = 100;
};

ReceiverRegistry& Receivers() {
  static auto* registry = new ReceiverRegistry;
  return *registry;
}

MessageStore& Store() {
  static auto* store = new MessageStore;
  return *store;
}

CopyDataTexts& Texts() {
  static auto* texts = new CopyDataTexts;
  return *texts;
}

// Atomic because SendMsg reads it on any thread while the UI thread sets it.
std::atomic<HWND> g_mainWnd{nullptr};

std::int32_t Register(ZMsgObj* receiver) {
  ReceiverRegistry& registry = Receivers();
  std::lock_guard lock(registry.mutex);
  std::int32_t id = registry.nextId++;
  registry.byId.emplace(id, receiver);
  return id;
}

ZMsgObj* FindReceiver(std::int32_t id) {
  ReceiverRegistry& registry = Receivers();
  std::lock_guard lock(registry.mutex);
  auto found = registry.byId.find(id);
  return found == registry.byId.end() ? nullptr : found->second;
}

// A copy of the ids, ascending and so in registration order, taken under the lock so that
// receivers later run without it.
std::vector<std::int32_t> ReceiverIds() {
  ReceiverRegistry& registry = Receivers();
  std::lock_guard lock(registry.mutex);
  std::vector<std::int32_t> ids;
  ids.reserve(registry.byId.size());
  for (const auto& entry : registry.byId) ids.push_back(entry.first);
  return ids;
}

}  // namespace

ZMsgObj::ZMsgObj() : nMsgId(Register(this)) {}

ZMsgObj::~ZMsgObj() {
  ReceiverRegistry& registry = Receivers();
  std::lock_guard lock(registry.mutex);
  registry.byId.erase(nMsgId);
}

void ZMsgObj::OnMsg(sMsgInfo*) {}

int ZMsgObj::OnBroadcastMsg(sMsgInfo*) { return 1; }

void ZMsgObj::Broadcast(sMsgInfo& msg) {
  // Each receiver is looked up again just before its call: an earlier one
  // may have destroyed it. Receivers made during the walk miss this record.
  for (std::int32_t id : ReceiverIds()) {
    ZMsgObj* receiver = FindReceiver(id);
    // The first receiver answering 0 ends the walk; later ones never see the record.
    if (receiver && receiver->OnBroadcastMsg(&msg) == 0) return;
  }
}

void ZMsgObj::SendMsg(const sMsgInfo& msg) {
  HWND mainWnd = GetMainWnd();
  if (!mainWnd) {
    // Broadcast may change the record and msg is const, so the receivers get a copy.
    sMsgInfo copy = msg;
    Broadcast(copy);
    return;
  }
  WPARAM id = StoreMsg(msg);
  LRESULT ignored = 0;
  // INFINITE waits until the UI thread has answered; only a failed send takes the record back, so
  // the store does not keep it.
  if (!win::SendMessageTimeout(mainWnd, kMsgStoreMessage, id, 0, SMTO_NORMAL, INFINITE, &ignored)) {
    sMsgInfo undelivered;
    TakeMsg(id, undelivered);  // its data pointer dies with the sender's wait
  }
}

WPARAM ZMsgObj::StoreMsg(const sMsgInfo& msg) {
  MessageStore& store = Store();
  std::lock_guard lock(store.mutex);
  WPARAM id = ++store.lastId;
  store.byId.emplace(id, msg);
  return id;
}

bool ZMsgObj::TakeMsg(WPARAM id, sMsgInfo& out) {
  MessageStore& store = Store();
  std::lock_guard lock(store.mutex);
  auto found = store.byId.find(id);
  if (found == store.byId.end()) return false;
  out = std::move(found->second);
  store.byId.erase(found);
  return true;
}

LRESULT ZMsgObj::DispatchMsg(LPARAM key, WPARAM id) {
  sMsgInfo msg;
  // Taking removes the record, so a second dispatch of the same id finds nothing and returns 0.
  if (!TakeMsg(id, msg)) return 0;
  if (key == 0) {
    Broadcast(msg);
    return 0;
  }
  // LPARAM can be wider than the receiver ids; without this check a key such as 2^32 + 100 would
  // be cut down to receiver 100.
  if (key < std::numeric_limits<std::int32_t>::min() || key > std::numeric_limits<std::int32_t>::max()) return 0;
  ZMsgObj* receiver = FindReceiver(static_cast<std::int32_t>(key));
  if (!receiver) return 0;
  receiver->OnMsg(&msg);
  // The reply is stored as a new record; its id becomes the window procedure's result, nonzero
  // because ids start at 1.
  return msg.bReply ? static_cast<LRESULT>(StoreMsg(msg)) : 0;
}

void ZMsgObj::ClearMsgStore() {
  MessageStore& store = Store();
  std::lock_guard lock(store.mutex);
  store.byId.clear();
}

bool ZMsgObj::ResetNumberingForTesting() {
  ReceiverRegistry& registry = Receivers();
  // The receivers' lock is held to the end so no receiver registers meanwhile; locks are taken in
  // the order receivers, store, texts, and every other function here takes only one of them.
  std::lock_guard receiversLock(registry.mutex);
  if (!registry.byId.empty()) return false;
  registry.nextId = 100;
  {
    MessageStore& store = Store();
    std::lock_guard lock(store.mutex);
    store.byId.clear();
    store.lastId = 0;
  }
  CopyDataTexts& texts = Texts();
  std::lock_guard lock(texts.mutex);
  texts.byId.clear();
  texts.nextId = 100;
  return true;
}

void ZMsgObj::SetMainWnd(HWND hwnd) { g_mainWnd.store(hwnd); }

HWND ZMsgObj::GetMainWnd() { return g_mainWnd.load(); }

std::int32_t SaveCopyDataString(const std::string& text) {
  CopyDataTexts& texts = Texts();
  std::lock_guard lock(texts.mutex);
  std::int32_t id = texts.nextId++;
  texts.byId.emplace(id, text);
  return id;
}

std::string TakeCopyDataString(std::int32_t id, bool remove) {
  CopyDataTexts& texts = Texts();
  std::lock_guard lock(texts.mutex);
  auto found = texts.byId.find(id);
  if (found == texts.byId.end()) return {};
  // Copied before the erase so removing does not invalidate what is returned; without remove the
  // text can be read again.
  std::string text = found->second;
  if (remove) texts.byId.erase(found);
  return text;
}
