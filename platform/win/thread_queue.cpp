/*
 * Drives one thread's message queue from that thread's GLib main context. Other threads put posted
 * and sent messages under a mutex and write to an eventfd; a custom GSource polls that fd, and its
 * dispatch runs one round: sent messages first, then the posted messages present at the start,
 * then due timers. Timers live in a map touched only by the owner thread. Each thread's queue is
 * made on first use, listed in a global registry of weak references for WakeAll, and shut down by
 * a thread-local holder when the thread ends, which answers every waiting sender with 0.
 */
#include "platform/win/thread_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include "platform/win/clock.h"

namespace win {

namespace {

// Allocated once and never freed, so it outlives static destruction and stays usable from
// thread-exit destructors.
std::mutex& RegistryMutex() {
  static auto* m = new std::mutex;
  return *m;
}

std::vector<std::weak_ptr<ThreadQueue>>& Registry() {
  static auto* queues = new std::vector<std::weak_ptr<ThreadQueue>>;
  return *queues;
}

// Shuts the queue down when its thread ends.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    if (queue) queue->Shutdown();
  }
};

// Destroyed when the thread exits, which calls Shutdown on the thread's queue.
thread_local QueueHolder t_holder;

// The GLib source that runs the queue inside its thread's main context.
struct QueueSource {
  GSource base;
  ThreadQueue* queue;
};

// Ready at once when messages wait; otherwise the poll timeout becomes the delay to the next
// timer, capped at G_MAXINT, or -1 to wait only for the eventfd when no timer exists.
gboolean SourcePrepare(GSource* source, gint* timeout) {
  ThreadQueue* queue = reinterpret_cast<QueueSource*>(source)->queue;
  if (queue->HasWork()) {
    *timeout = 0;
    return TRUE;
  }
  long delay = queue->NextTimerDelayMs();
  *timeout = delay < 0 ? -1 : static_cast<gint>(std::min<long>(delay, G_MAXINT));
  return delay == 0;
}

gboolean SourceCheck(GSource* source) {
  ThreadQueue* queue = reinterpret_cast<QueueSource*>(source)->queue;
  // Runs after the poll; reading the eventfd resets its counter so the fd stops reporting readable
  // until the next Wake.
  queue->DrainWake();
  return queue->HasWork() || queue->NextTimerDelayMs() == 0;
}

gboolean SourceDispatch(GSource* source, GSourceFunc, gpointer) {
  reinterpret_cast<QueueSource*>(source)->queue->DispatchRound();
  return G_SOURCE_CONTINUE;
}

GSourceFuncs g_queueSourceFuncs = {SourcePrepare, SourceCheck, SourceDispatch, nullptr, nullptr, nullptr};

// On Linux the main thread's thread id equals the process id.
bool IsMainThread() { return gettid() == getpid(); }

}  // namespace

void SentMessage::Complete(LRESULT value) {
  // Only the first call takes effect, whether it comes from the receiving thread or from Shutdown;
  // later calls return at once.
  if (claimed_.exchange(true)) return;
  result_ = value;
  done_.store(true);  // after the result, so a waiter that sees it reads the result
  if (onComplete) onComplete(value);
  if (auto queue = waiter.lock()) queue->Wake();
}

ThreadQueue::ThreadQueue() : threadId_(std::this_thread::get_id()) {
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

ThreadQueue::~ThreadQueue() {
  if (wakeFd_ >= 0) close(wakeFd_);
}

std::shared_ptr<ThreadQueue> ThreadQueue::Current() {
  if (!t_holder.queue) {
    t_holder.queue = std::make_shared<ThreadQueue>();
    std::lock_guard lock(RegistryMutex());
    auto& registry = Registry();
    // Entries of threads that have ended are pruned here, so the registry does not grow with every
    // short-lived thread.
    std::erase_if(registry, [](const auto& weak) { return weak.expired(); });
    registry.push_back(t_holder.queue);
  }
  return t_holder.queue;
}

std::shared_ptr<ThreadQueue> ThreadQueue::CurrentIfAny() { return t_holder.queue; }

void ThreadQueue::WakeAll() {
  // Strong references are gathered under the registry lock and woken after it is released.
  std::vector<std::shared_ptr<ThreadQueue>> queues;
  {
    std::lock_guard lock(RegistryMutex());
    for (auto& weak : Registry())
      if (auto queue = weak.lock()) queues.push_back(queue);
  }
  for (auto& queue : queues) queue->Wake();
}

void ThreadQueue::Wake() {
  // Adds 1 to the eventfd counter; with a non-blocking fd a failed write is ignored because the fd
  // is already readable.
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
}

void ThreadQueue::DrainWake() {
  std::uint64_t value;
  // Reading resets the counter to 0; when it is already 0 the read fails with EAGAIN, which is
  // ignored.
  [[maybe_unused]] ssize_t n = read(wakeFd_, &value, sizeof value);
}

bool ThreadQueue::Post(PostedMessage message) {
  {
    std::lock_guard lock(mutex_);
    // After Shutdown alive_ is false, so nothing is queued for a thread that will never read it.
    if (!alive_) return false;
    posted_.push_back(std::move(message));
  }
  Wake();
  return true;
}

bool ThreadQueue::Send(std::shared_ptr<SentMessage> message) {
  {
    std::lock_guard lock(mutex_);
    if (!alive_) return false;
    sent_.push_back(std::move(message));
  }
  Wake();
  return true;
}

bool ThreadQueue::HasWork() {
  std::lock_guard lock(mutex_);
  return !posted_.empty() || !sent_.empty();
}

void ThreadQueue::DeliverSent(SentMessage& message) {
  if (message.task) {
    message.task();
    message.Complete(0);
    return;
  }
  LPARAM lParam = message.lParam;
  COPYDATASTRUCT copyData;
  // The COPYDATASTRUCT is rebuilt on this thread's stack around the owned bytes, so lParam stays
  // valid only while the window procedure runs.
  if (message.ownsCopyData) {
    copyData.dwData = message.copyDataTag;
    copyData.cbData = static_cast<DWORD>(message.copyData.size());
    copyData.lpData = message.copyData.data();
    lParam = reinterpret_cast<LPARAM>(&copyData);
  }
  message.Complete(DeliverToWindow(message.hwnd, message.msg, message.wParam, lParam, message.fromOtherProcess));
}

bool ThreadQueue::DispatchPendingSends() {
  bool any = false;
  for (;;) {
    std::shared_ptr<SentMessage> message;
    {
      std::lock_guard lock(mutex_);
      if (sent_.empty()) break;
      message = std::move(sent_.front());
      sent_.pop_front();
    }
    any = true;
    // A message already completed elsewhere is removed without being delivered.
    if (!message->IsDone()) DeliverSent(*message);
  }
  return any;
}

bool ThreadQueue::DispatchOnePosted() {
  PostedMessage message;
  {
    std::lock_guard lock(mutex_);
    if (posted_.empty()) return false;
    message = std::move(posted_.front());
    posted_.pop_front();
  }
  if (message.task) {
    message.task();
  } else if (message.msg == WM_QUIT) {
    // A WM_QUIT without a task is not delivered to any window; it only sets the pending quit.
    PostQuit(static_cast<int>(message.wParam));
  } else if (message.hwnd) {
    DeliverToWindow(message.hwnd, message.msg, message.wParam, message.lParam, message.fromOtherProcess);
  }
  return true;
}

void ThreadQueue::DispatchRound() {
  // Sends are answered before each posted message as well, so a sender never waits behind a long
  // run of posted work; a pending quit ends the round.
  DispatchPendingSends();
  // Only what was queued when the round began, so a message that posts
  // itself again cannot starve the other sources of the loop.
  std::size_t count;
  {
    std::lock_guard lock(mutex_);
    count = posted_.size();
  }
  while (count-- > 0 && !quitPending_) {
    DispatchPendingSends();
    if (!DispatchOnePosted()) break;
  }
  if (!quitPending_) DispatchDueTimers();
}

long ThreadQueue::NextTimerDelayMs() {
  if (timers_.empty()) return -1;
  std::uint64_t now = GetClock().NowMs();
  std::uint64_t next = UINT64_MAX;
  for (auto& [key, timer] : timers_) next = std::min(next, timer.dueMs);
  // For timers due at 1000 and 1500 ms, now 900 gives 100 and now 1200 gives 0; longer delays are
  // capped at 2^30 ms.
  return next <= now ? 0 : static_cast<long>(std::min<std::uint64_t>(next - now, 1u << 30));
}

void ThreadQueue::DispatchDueTimers() {
  std::uint64_t now = GetClock().NowMs();
  // Due keys are collected first because a callback may add or remove timers while the map is
  // walked.
  std::vector<TimerKey> due;
  for (auto& [key, timer] : timers_)
    if (timer.dueMs <= now) due.push_back(key);
  for (const TimerKey& key : due) {
    auto it = timers_.find(key);  // an earlier callback may have killed it
    if (it == timers_.end()) continue;
    // Ticks do not pile up: a late timer fires once and starts over.
    it->second.dueMs = now + std::max<UINT>(it->second.elapseMs, 1);
    TimerCallback callback = it->second.callback;
    // The tick is the clock's milliseconds truncated to 32 bits, so it wraps.
    DWORD tick = static_cast<DWORD>(now);
    if (callback)
      callback(key.first, WM_TIMER, key.second, tick);
    else if (key.first)
      DeliverToWindow(key.first, WM_TIMER, key.second, 0);
  }
}

UINT_PTR ThreadQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TimerCallback callback) {
  // One counter for all threads, so thread timer ids are unique across the process.
  static std::atomic<UINT_PTR> nextThreadTimerId{0x7000};
  // A thread timer keeps its id only when it replaces one of the thread's
  // timers; otherwise it gets a new one, as Windows does.
  if (!hwnd && (id == 0 || !timers_.count({nullptr, id}))) id = nextThreadTimerId++;
  Timer timer{hwnd, id, elapseMs, GetClock().NowMs() + std::max<UINT>(elapseMs, 1), std::move(callback)};
  timers_[{hwnd, id}] = std::move(timer);
  // Ensures the queue's source is attached to a context, so the new timer is polled.
  Context();
  Wake();
  // Returns the id, except that a window timer set with id 0 returns 1.
  return hwnd && id == 0 ? 1 : id;
}

bool ThreadQueue::KillTimer(HWND hwnd, UINT_PTR id) { return timers_.erase({hwnd, id}) > 0; }

void ThreadQueue::KillWindowTimers(HWND hwnd) {
  std::erase_if(timers_, [hwnd](const auto& entry) { return entry.first.first == hwnd; });
}

void ThreadQueue::PostQuit(int exitCode) {
  // Setting the code before the flag lets a reader of the flag see the code; DispatchRound stops
  // handing out work while the flag is set.
  quitCode_ = exitCode;
  quitPending_ = true;
  Wake();
}

int ThreadQueue::TakeQuit() {
  quitPending_ = false;
  return quitCode_.load();
}

GMainContext* ThreadQueue::Context() {
  if (context_) return context_;
  // Uses the thread's default context if one is pushed, the global default on the main thread, and
  // otherwise a new context pushed as this thread's default and popped again in Shutdown.
  GMainContext* context = g_main_context_get_thread_default();
  if (context) {
    context_ = g_main_context_ref(context);
  } else if (IsMainThread()) {
    context_ = g_main_context_ref(g_main_context_default());
  } else {
    context_ = g_main_context_new();
    g_main_context_push_thread_default(context_);
    ownsContext_ = true;
  }
  source_ = g_source_new(&g_queueSourceFuncs, sizeof(QueueSource));
  reinterpret_cast<QueueSource*>(source_)->queue = this;
  g_source_set_can_recurse(source_, TRUE);  // modal loops run inside dispatch
  g_source_add_unix_fd(source_, wakeFd_, G_IO_IN);
  g_source_attach(source_, context_);
  return context_;
}

// Order matters: intake is closed under the lock first, then waiting senders are answered with 0,
// then timers, windows, the source and the context are released.
void ThreadQueue::Shutdown() {
  std::deque<std::shared_ptr<SentMessage>> pending;
  {
    std::lock_guard lock(mutex_);
    alive_ = false;
    pending.swap(sent_);
    posted_.clear();
  }
  for (auto& message : pending) message->Complete(0);
  timers_.clear();
  ForgetWindowsOf(this);
  if (source_) {
    g_source_destroy(source_);
    g_source_unref(source_);
    source_ = nullptr;
  }
  if (context_) {
    if (ownsContext_) g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
    context_ = nullptr;
  }
}

}  // namespace win
