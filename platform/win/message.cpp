// Creating and destroying message targets, posting and sending messages,
// and the message loops of a thread.
#include "platform/win/message.h"

#include <poll.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_set>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/ipc.h"
#include "platform/win/window_table.h"

namespace win {

namespace {

// Upper bound on each sleep in PumpMessagesUntil, so done() is checked again at least this often.
constexpr long kRecheckMs = 10;

// Milliseconds left until deadline on the clock; -1 for no deadline.
long Remaining(std::uint64_t deadline, bool infinite) {
  if (infinite) return -1;
  std::uint64_t now = GetClock().NowMs();
  // Clamped to INT_MAX because callers pass it to poll as an int. For example, deadline 5000 and
  // now 4990 give 10; once now reaches the deadline the result is 0, which callers treat as timed
  // out.
  return now >= deadline ? 0 : static_cast<long>(std::min<std::uint64_t>(deadline - now, INT_MAX));
}

// Handles of other processes are never looked up in the local table; null also for a destroyed
// window.
std::shared_ptr<WindowRecord> LocalRecord(HWND hwnd) {
  return IsLocalWindow(hwnd) ? WindowTable::Get().Find(hwnd) : nullptr;
}

// Read by the socket listener for every frame, written at start-up.
struct PointerMessageTable {
  std::shared_mutex mutex;
  std::unordered_set<UINT> messages;
};

PointerMessageTable& PointerMessages() {
  // Allocated and never freed, so it outlives static destruction and stays usable by threads still
  // running at exit.
  static auto* table = new PointerMessageTable;
  return *table;
}

// The origin of the message being delivered on this thread.
thread_local bool t_deliveringFromOtherProcess = false;

}  // namespace

void DeclarePointerMessage(UINT msg) {
  auto& table = PointerMessages();
  // Writers take the lock exclusively; readers share it through IsPointerMessage.
  std::unique_lock lock(table.mutex);
  table.messages.insert(msg);
}

bool IsPointerMessage(UINT msg) {
  auto& table = PointerMessages();
  std::shared_lock lock(table.mutex);
  return table.messages.count(msg) != 0;
}

bool CurrentMessageFromOtherProcess() { return t_deliveringFromOtherProcess; }

LRESULT DeliverToWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool fromOtherProcess) {
  auto record = LocalRecord(hwnd);
  // Returns 0 without calling anything when the window is unknown, owned by another thread, or has
  // no procedure.
  if (!record || !record->owner->IsCurrentThread() || !record->proc) return 0;
  // Restored afterwards, also when the procedure throws, so the outer
  // message answers again once a nested one is through.
  struct OriginScope {
    bool saved = t_deliveringFromOtherProcess;
    explicit OriginScope(bool origin) { t_deliveringFromOtherProcess = origin; }
    ~OriginScope() { t_deliveringFromOtherProcess = saved; }
  } scope(fromOtherProcess);
  return record->proc(hwnd, msg, wParam, lParam);
}

HWND CreateMessageWindow(const WindowDesc& desc, WndProc proc) {
  auto record = std::make_shared<WindowRecord>();
  record->info.className = desc.className;
  record->info.title = desc.title;
  record->info.visible = (desc.style & WS_VISIBLE) != 0;
  record->info.activation = ActivationStamp();
  record->parent = desc.parent;
  record->style = desc.style;
  record->exStyle = desc.exStyle;
  record->owner = ThreadQueue::Current();
  record->proc = std::move(proc);
  bool topLevel = record->IsTopLevel();
  HWND hwnd = WindowTable::Get().Add(record);
  // WM_CREATE comes after Add, so the procedure can already use its handle. A -1 answer removes
  // the window again before it is ever published.
  if (DeliverToWindow(hwnd, WM_CREATE, 0, 0) == -1) {
    WindowTable::Get().Remove(hwnd);
    return nullptr;
  }
  // Only top-level windows change what other processes can see, so child windows skip the publish.
  if (topLevel) ipc::PublishWindows();
  return hwnd;
}

bool DestroyWindow(HWND hwnd) {
  auto record = LocalRecord(hwnd);
  // The exchange makes a repeated call, such as one from the procedure during WM_DESTROY, return
  // false instead of running the teardown twice.
  if (!record || !record->owner->IsCurrentThread() || record->destroying.exchange(true)) return false;
  DeliverToWindow(hwnd, WM_DESTROY, 0, 0);
  // Children are destroyed, each recursively, between the parent's WM_DESTROY and its
  // WM_NCDESTROY.
  for (HWND child : WindowTable::Get().ChildrenOf(hwnd)) DestroyWindow(child);
  DeliverToWindow(hwnd, WM_NCDESTROY, 0, 0);
  // Timers are killed only after WM_NCDESTROY, so none fires for a handle no longer in the table.
  record->owner->KillWindowTimers(hwnd);
  WindowTable::Get().Remove(hwnd);
  if (record->IsTopLevel()) ipc::PublishWindows();
  return true;
}

bool IsWindow(HWND hwnd) {
  if (!hwnd) return false;
  // A local handle counts only while its record is in the table; any other handle is asked of the
  // ipc layer.
  if (IsLocalWindow(hwnd)) return LocalRecord(hwnd) != nullptr;
  return ipc::RemoteWindow(hwnd).has_value();
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) return false;  // its bytes live only as long as a send
  // A null handle posts a thread message to the caller's own queue.
  if (!hwnd) return ThreadQueue::Current()->Post({nullptr, msg, wParam, lParam, {}});
  if (!IsLocalWindow(hwnd)) return ipc::RemotePost(hwnd, msg, wParam, lParam);
  auto record = LocalRecord(hwnd);
  return record && record->owner->Post({hwnd, msg, wParam, lParam, {}});
}

bool PostTask(HWND hwnd, std::function<void()> fn) {
  auto record = LocalRecord(hwnd);
  // The task travels as an entry with no window and message 0. It is false when hwnd is not a live
  // window of this process.
  return record && record->owner->Post({nullptr, 0, 0, 0, std::move(fn)});
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  SendMessageTimeout(hwnd, msg, wParam, lParam, SMTO_NORMAL, INFINITE, &result);
  return result;
}

bool SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                        LRESULT* result) {
  LRESULT ignored = 0;
  // A null result pointer is redirected here, so the writes below never need a check.
  if (!result) result = &ignored;
  *result = 0;
  // The flags argument is unnamed and has no effect; only the time-out limits a send.
  if (hwnd && !IsLocalWindow(hwnd)) return ipc::RemoteSend(hwnd, msg, wParam, lParam, timeoutMs, result);
  auto record = LocalRecord(hwnd);
  if (!record) return false;
  // A send on the owner's own thread is a direct call that does not queue.
  if (record->owner->IsCurrentThread()) {
    *result = DeliverToWindow(hwnd, msg, wParam, lParam);
    return true;
  }
  auto sent = std::make_shared<SentMessage>();
  sent->hwnd = hwnd;
  sent->msg = msg;
  sent->wParam = wParam;
  sent->lParam = lParam;
  if (msg == WM_COPYDATA && lParam) {
    // Copied, so a receiver that answers after our time-out reads live bytes.
    auto* copyData = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    auto* bytes = static_cast<const std::uint8_t*>(copyData->lpData);
    sent->ownsCopyData = true;
    sent->copyDataTag = copyData->dwData;
    if (bytes) sent->copyData.assign(bytes, bytes + copyData->cbData);
  }
  sent->waiter = ThreadQueue::Current();
  if (!record->owner->Send(sent)) return false;
  // While waiting, this thread answers messages sent to it. On time-out the shared SentMessage
  // stays alive for a receiver that answers late.
  if (!WaitProcessingSends([&] { return sent->IsDone(); }, timeoutMs)) return false;
  *result = sent->Result();
  return true;
}

void PostQuitMessage(int exitCode) { ThreadQueue::Current()->PostQuit(exitCode); }

bool WaitProcessingSends(const std::function<bool()>& done, DWORD timeoutMs, const int* fds, int fdCount) {
  auto queue = ThreadQueue::Current();
  bool infinite = timeoutMs == INFINITE;
  std::uint64_t deadline = GetClock().NowMs() + (infinite ? 0 : timeoutMs);
  // Slot 0 is the queue's wake descriptor and the caller's descriptors follow; a negative fdCount
  // counts as none.
  std::vector<pollfd> polls(1 + std::max(fdCount, 0));
  polls[0] = {queue->WakeFd(), POLLIN, 0};
  for (int i = 0; i < fdCount; ++i) polls[1 + i] = {fds[i], POLLIN, 0};
  for (;;) {
    // Pending sends are answered before done() is checked, every round.
    queue->DispatchPendingSends();
    if (done()) return true;
    long remaining = Remaining(deadline, infinite);
    if (remaining == 0) return false;
    // Only the wake descriptor is drained. A readable caller descriptor just ends the sleep so
    // done() is checked again.
    if (poll(polls.data(), polls.size(), static_cast<int>(remaining)) > 0 && (polls[0].revents & POLLIN))
      queue->DrainWake();
  }
}

bool PumpMessages() {
  auto queue = ThreadQueue::Current();
  GMainContext* context = queue->Context();
  // Non-blocking iterations continue until one dispatches nothing or a quit becomes pending.
  while (!queue->QuitPending() && g_main_context_iteration(context, FALSE)) {
  }
  return !queue->QuitPending();
}

bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  auto queue = ThreadQueue::Current();
  GMainContext* context = queue->Context();
  bool infinite = timeoutMs == INFINITE;
  std::uint64_t deadline = GetClock().NowMs() + (infinite ? 0 : timeoutMs);
  while (!done()) {
    long remaining = Remaining(deadline, infinite);
    if (remaining == 0 || queue->QuitPending()) return false;
    // done() may turn true without a message (another thread, another
    // process), so it is looked at again after a short wait at most.
    guint wait = static_cast<guint>(infinite ? kRecheckMs : std::min<long>(remaining, kRecheckMs));
    // The one-shot timeout source makes the blocking iteration return after at most wait
    // milliseconds. It is destroyed whether it fired or not, so none piles up across rounds.
    GSource* timeout = g_timeout_source_new(wait);
    g_source_set_callback(timeout, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(timeout, context);
    g_main_context_iteration(context, TRUE);
    g_source_destroy(timeout);
    g_source_unref(timeout);
  }
  return true;
}

int RunMessageLoop() {
  auto queue = ThreadQueue::Current();
  GMainContext* context = queue->Context();
  while (!queue->QuitPending()) g_main_context_iteration(context, TRUE);
  // TakeQuit hands back the exit code given to PostQuitMessage.
  return queue->TakeQuit();
}

LRESULT ModalLoop::Run() {
  auto queue = ThreadQueue::Current();
  GMainContext* context = queue->Context();
  running_ = true;
  ended_ = false;
  while (!ended_ && !queue->QuitPending()) g_main_context_iteration(context, TRUE);
  running_ = false;
  return result_;
}

void ModalLoop::End(LRESULT result) {
  result_ = result;
  ended_ = true;
  // Wakes the queue of the calling thread, when it has one, so a blocked iteration returns and
  // sees ended_.
  if (auto queue = ThreadQueue::CurrentIfAny()) queue->Wake();
}

}  // namespace win
