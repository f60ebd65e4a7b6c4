// The windows of this process. Internal to platform/win.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win/message.h"
#include "platform/win/thread_queue.h"
#include "platform/win/window.h"

namespace win {

struct WindowRecord {
  WindowInfo info;  // guarded by the table's mutex
  std::atomic<HWND> parent{nullptr};  // changed by SetParent on the owner thread
  DWORD style = 0;
  DWORD exStyle = 0;
  std::shared_ptr<ThreadQueue> owner;
  WndProc proc;
  WindowStateHook hook;  // guarded by the table's mutex
  std::atomic<bool> destroying{false};
  bool IsTopLevel() const { return parent == nullptr; }
};

class WindowTable {
 public:
  static WindowTable& Get();

  HWND Add(std::shared_ptr<WindowRecord> record);
  std::shared_ptr<WindowRecord> Find(HWND hwnd);
  void Remove(HWND hwnd);
  std::vector<std::shared_ptr<WindowRecord>> All();
  std::vector<WindowInfo> TopLevelSnapshot();
  std::vector<HWND> ChildrenOf(HWND hwnd);
  void RemoveOwnedBy(const ThreadQueue* owner);

  std::mutex& Mutex() { return mutex_; }
  // The records while the caller holds Mutex().
  const std::vector<std::shared_ptr<WindowRecord>>& RecordsLocked() const { return records_; }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<WindowRecord>> records_;  // creation order
};

// Monotonic nanoseconds, comparable between the processes of this machine.
std::uint64_t ActivationStamp();

}  // namespace win
