// The window table and the window state operations of window.h.
#include "platform/win/window.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "platform/win/ipc.h"
#include "platform/win/window_table.h"

namespace win {

// Activations are ordered by a compare-exchange loop that stores max(now, last + 1); a failed
// exchange reloads previous and tries again. With last 500 and now 500, the call stores and
// returns 501, and the next call in that nanosecond gets 502.
std::uint64_t ActivationStamp() {
  timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  static std::atomic<std::uint64_t> last{0};
  // Strictly increasing within the process, so two activations in the same
  // nanosecond still order.
  std::uint64_t now = static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
  std::uint64_t previous = last.load();
  while (!last.compare_exchange_weak(previous, std::max(now, previous + 1))) {
  }
  return std::max(now, previous + 1);
}

WindowTable& WindowTable::Get() {
  static auto* table = new WindowTable;  // never destroyed: threads may outlive static destruction
  return *table;
}

// The handle is the pid in the upper 32 bits and a per-process counter in the lower. Pid 4242 with
// counter 7 gives (4242 << 32) | 7, which ProcessIdOfWindow splits back. The counter starts at 1,
// so a fresh handle's low half is nonzero.
HWND WindowTable::Add(std::shared_ptr<WindowRecord> record) {
  static std::atomic<std::uint32_t> nextNumber{1};
  auto value = (static_cast<std::uint64_t>(getpid()) << 32) | nextNumber++;
  HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
  std::lock_guard lock(mutex_);
  record->info.hwnd = hwnd;
  record->info.pid = getpid();
  records_.push_back(std::move(record));
  return hwnd;
}

// Searches linearly in creation order. The returned shared_ptr keeps the record alive even if
// Remove runs concurrently.
std::shared_ptr<WindowRecord> WindowTable::Find(HWND hwnd) {
  std::lock_guard lock(mutex_);
  for (auto& record : records_)
    if (record->info.hwnd == hwnd) return record;
  return nullptr;
}

void WindowTable::Remove(HWND hwnd) {
  std::lock_guard lock(mutex_);
  std::erase_if(records_, [hwnd](const auto& record) { return record->info.hwnd == hwnd; });
}

std::vector<std::shared_ptr<WindowRecord>> WindowTable::All() {
  std::lock_guard lock(mutex_);
  // Returns a copy of the pointers taken under the lock, so callers can iterate without holding
  // it.
  return records_;
}

// Collects top-level windows that are not being destroyed, copying their info under the lock.
std::vector<WindowInfo> WindowTable::TopLevelSnapshot() {
  std::lock_guard lock(mutex_);
  std::vector<WindowInfo> windows;
  for (auto& record : records_)
    if (record->IsTopLevel() && !record->destroying) windows.push_back(record->info);
  return windows;
}

std::vector<HWND> WindowTable::ChildrenOf(HWND hwnd) {
  std::lock_guard lock(mutex_);
  std::vector<HWND> children;
  for (auto& record : records_)
    if (record->parent == hwnd) children.push_back(record->info.hwnd);
  return children;
}

// Whether a top-level window is among those removed is decided before erasing. The publish happens
// after the lock is released; removing only children never triggers it.
void WindowTable::RemoveOwnedBy(const ThreadQueue* owner) {
  bool hadTopLevel = false;
  {
    std::lock_guard lock(mutex_);
    for (auto& record : records_)
      if (record->owner.get() == owner && record->IsTopLevel()) hadTopLevel = true;
    std::erase_if(records_, [owner](const auto& record) { return record->owner.get() == owner; });
  }
  if (hadTopLevel) ipc::PublishWindows();
}

void ForgetWindowsOf(const ThreadQueue* queue) { WindowTable::Get().RemoveOwnedBy(queue); }

// A low half of zero marks an invalid handle, null included. Otherwise the upper half is the pid
// that Add stored.
int ProcessIdOfWindow(HWND hwnd) {
  auto value = reinterpret_cast<std::uintptr_t>(hwnd);
  if ((value & 0xFFFFFFFFu) == 0) return 0;
  return static_cast<int>(value >> 32);
}

bool IsLocalWindow(HWND hwnd) { return hwnd && ProcessIdOfWindow(hwnd) == getpid(); }

namespace {

// Reads one field of a window of this or another process.
template <typename Field>
auto ReadInfo(HWND hwnd, Field field) -> decltype(field(std::declval<const WindowInfo&>())) {
  // Find takes the table mutex itself, so the lock is taken only after it returns; locking a
  // std::mutex twice on one thread deadlocks. An unknown window yields a default value: an empty
  // text, false or 0.
  if (IsLocalWindow(hwnd)) {
    auto& table = WindowTable::Get();
    if (auto record = table.Find(hwnd)) {
      std::lock_guard lock(table.Mutex());
      return field(record->info);
    }
    return {};
  }
  if (auto info = ipc::RemoteWindow(hwnd)) return field(*info);
  return {};
}

// Changes a local window's state under the table lock and publishes the
// change when other processes can see the window.
template <typename Change>
bool ChangeInfo(HWND hwnd, Change change) {
  // Only local windows can change. A remote or unknown handle returns false and nothing is
  // touched.
  auto& table = WindowTable::Get();
  auto record = IsLocalWindow(hwnd) ? table.Find(hwnd) : nullptr;
  if (!record) return false;
  {
    std::lock_guard lock(table.Mutex());
    change(record->info);
  }
  // Children are not in the published list, so only top-level changes are published, and only
  // after the lock is released.
  if (record->IsTopLevel()) ipc::PublishWindows();
  return true;
}

// The hook is copied under the lock and called outside it, so a hook may call back into these
// functions. When called off the owner thread, the call is posted to the owner's queue, so the
// hook runs on that thread.
void NotifyStateHook(HWND hwnd, int showCmd) {
  auto& table = WindowTable::Get();
  auto record = table.Find(hwnd);
  if (!record) return;
  WindowStateHook hook;
  {
    std::lock_guard lock(table.Mutex());
    hook = record->hook;
  }
  if (!hook) return;
  if (record->owner->IsCurrentThread())
    hook(hwnd, showCmd);
  else
    record->owner->Post({nullptr, 0, 0, 0, [hook, hwnd, showCmd] { hook(hwnd, showCmd); }});
}

// SW_RESTORE undoes one step at a time. A window both minimized and maximized first loses
// minimized; a second restore then clears maximized. SW_MINIMIZE leaves maximized set, so a
// restore returns to the maximized state.
void ApplyShowCommand(WindowInfo& info, int showCmd) {
  switch (showCmd) {
    case SW_HIDE:
      info.visible = false;
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      info.visible = true;
      info.minimized = true;
      break;
    case SW_SHOWMAXIMIZED:
      info.visible = true;
      info.minimized = false;
      info.maximized = true;
      break;
    case SW_RESTORE:
      info.visible = true;
      if (info.minimized)
        info.minimized = false;
      else
        info.maximized = false;
      break;
    case SW_SHOWNORMAL:
      info.visible = true;
      info.minimized = false;
      info.maximized = false;
      break;
    default:  // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE
      info.visible = true;
      break;
  }
}

}  // namespace

bool SetWindowText(HWND hwnd, const std::string& text) {
  return ChangeInfo(hwnd, [&](WindowInfo& info) { info.title = text; });
}

std::string GetWindowText(HWND hwnd) {
  return ReadInfo(hwnd, [](const WindowInfo& info) { return info.title; });
}

std::string GetClassName(HWND hwnd) {
  return ReadInfo(hwnd, [](const WindowInfo& info) { return info.className; });
}

HWND GetParent(HWND hwnd) {
  auto record = IsLocalWindow(hwnd) ? WindowTable::Get().Find(hwnd) : nullptr;
  return record ? record->parent.load() : nullptr;
}

std::vector<HWND> GetChildren(HWND hwnd) { return WindowTable::Get().ChildrenOf(hwnd); }

// Only the owner thread may reparent a window, and the new parent must belong to that same thread.
bool SetParent(HWND hwnd, HWND newParent) {
  auto& table = WindowTable::Get();
  auto record = IsLocalWindow(hwnd) ? table.Find(hwnd) : nullptr;
  if (!record || record->destroying || !record->owner->IsCurrentThread()) return false;
  std::shared_ptr<WindowRecord> parentRecord;
  if (newParent) {
    parentRecord = IsLocalWindow(newParent) ? table.Find(newParent) : nullptr;
    // Messages to a child run on its parent's thread, as its surface does.
    if (!parentRecord || parentRecord->destroying || parentRecord->owner != record->owner) return false;
  }
  bool wasTopLevel = false;
  {
    std::lock_guard lock(table.Mutex());
    // A window under itself would never be destroyed nor shown.
    for (auto ancestor = parentRecord; ancestor;) {
      if (ancestor == record) return false;
      HWND up = ancestor->parent;
      ancestor = nullptr;
      if (up)
        for (auto& candidate : table.RecordsLocked())
          if (candidate->info.hwnd == up) ancestor = candidate;
    }
    wasTopLevel = record->IsTopLevel();
    record->parent = newParent;
  }
  // Other processes see top-level windows only.
  if (wasTopLevel != record->IsTopLevel()) ipc::PublishWindows();
  return true;
}

bool SetProp(HWND hwnd, const std::string& name, std::intptr_t value) {
  return ChangeInfo(hwnd, [&](WindowInfo& info) { info.props[name] = value; });
}

std::intptr_t GetProp(HWND hwnd, const std::string& name) {
  return ReadInfo(hwnd, [&](const WindowInfo& info) -> std::intptr_t {
    auto it = info.props.find(name);
    return it == info.props.end() ? 0 : it->second;
  });
}

bool RemoveProp(HWND hwnd, const std::string& name) {
  bool found = false;
  bool ok = ChangeInfo(hwnd, [&](WindowInfo& info) { found = info.props.erase(name) > 0; });
  return ok && found;
}

// The return value is the earlier visibility, not success: showing a hidden window returns false.
// For a remote window, the request goes through ipc and its result is returned.
bool ShowWindow(HWND hwnd, int showCmd) {
  if (hwnd && !IsLocalWindow(hwnd)) return ipc::RemoteControl(hwnd, ControlOp::ShowWindow, showCmd);
  bool wasVisible = false;
  if (!ChangeInfo(hwnd, [&](WindowInfo& info) {
        wasVisible = info.visible;
        ApplyShowCommand(info, showCmd);
      }))
    return false;
  NotifyStateHook(hwnd, showCmd);
  return wasVisible;
}

bool IsWindowVisible(HWND hwnd) {
  // For another process's window, only its own flag can be checked.
  if (!IsLocalWindow(hwnd)) return HasVisibleFlag(hwnd);
  auto& table = WindowTable::Get();
  // Parents are local windows of the same thread (SetParent and creation see to it).
  for (HWND at = hwnd; at;) {
    auto record = table.Find(at);
    if (!record) return false;
    // The lock is taken after Find, which locks on its own. A missing ancestor counts as hidden.
    std::lock_guard lock(table.Mutex());
    if (!record->info.visible) return false;
    at = record->parent;
  }
  return true;
}

bool HasVisibleFlag(HWND hwnd) {
  return ReadInfo(hwnd, [](const WindowInfo& info) { return info.visible; });
}

bool IsIconic(HWND hwnd) {
  return ReadInfo(hwnd, [](const WindowInfo& info) { return info.minimized; });
}

bool IsZoomed(HWND hwnd) {
  return ReadInfo(hwnd, [](const WindowInfo& info) { return info.maximized; });
}

bool SetForegroundWindow(HWND hwnd) {
  if (hwnd && !IsLocalWindow(hwnd)) return ipc::RemoteControl(hwnd, ControlOp::SetForeground, 0);
  // The fresh stamp puts this window first in EnumTopLevelWindows.
  if (!ChangeInfo(hwnd, [](WindowInfo& info) { info.activation = ActivationStamp(); })) return false;
  NotifyStateHook(hwnd, kStateActivate);
  return true;
}

// Returns the most recently activated visible top-level window, or null when none is visible.
HWND GetForegroundWindow() {
  for (const WindowInfo& info : EnumTopLevelWindows())
    if (info.visible) return info.hwnd;
  return nullptr;
}

// A handle that is not in the table is silently ignored.
void SetWindowStateHook(HWND hwnd, WindowStateHook hook) {
  auto& table = WindowTable::Get();
  if (auto record = table.Find(hwnd)) {
    std::lock_guard lock(table.Mutex());
    record->hook = std::move(hook);
  }
}

// On equal stamps, stable_sort keeps local windows ahead of remote ones, and remote ones in the
// order ipc returned them.
std::vector<WindowInfo> EnumTopLevelWindows() {
  std::vector<WindowInfo> windows = WindowTable::Get().TopLevelSnapshot();
  std::vector<WindowInfo> remote = ipc::RemoteWindows();
  windows.insert(windows.end(), remote.begin(), remote.end());
  std::stable_sort(windows.begin(), windows.end(),
                   [](const WindowInfo& a, const WindowInfo& b) { return a.activation > b.activation; });
  return windows;
}

std::optional<WindowInfo> GetWindowInfo(HWND hwnd) {
  // Remote handles are looked up through ipc. Local records are copied under the lock.
  if (!IsLocalWindow(hwnd)) return ipc::RemoteWindow(hwnd);
  auto& table = WindowTable::Get();
  auto record = table.Find(hwnd);
  if (!record) return std::nullopt;
  std::lock_guard lock(table.Mutex());
  return record->info;
}

// Returns the first match in most-recent-activation order, over local and remote top-level windows
// alike.
HWND FindWindow(const char* className, const char* title) {
  for (const WindowInfo& info : EnumTopLevelWindows()) {
    if (className && info.className != className) continue;
    if (title && info.title != title) continue;
    return info.hwnd;
  }
  return nullptr;
}

}  // namespace win
