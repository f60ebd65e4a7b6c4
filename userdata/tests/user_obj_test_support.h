// What the user object's tests share: a message window on the calling
// thread that records what reaches it, waits that pump that thread's
// messages until a condition holds, and a gate that holds the worker.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/message.h"
#include "shell/project_module_controller.h"
#include "userdata/user_obj.h"

namespace userdata_test {

struct Received {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Received&) const = default;
};

// A window owned by the thread that makes it; onMessage, when set, runs
// inside the window procedure.
class RecordingWindow {
 public:
  explicit RecordingWindow(std::function<void(const Received&)> onMessage = {})
      : onMessage_(std::move(onMessage)) {
    hwnd = win::CreateMessageWindow({"UserObjTestWindow", "", nullptr, 0, 0},
                                    [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
                                      Received got{msg, wParam, lParam};
                                      {
                                        std::lock_guard lock(mutex_);
                                        received_.push_back(got);
                                      }
                                      if (onMessage_) onMessage_(got);
                                      return 0;
                                    });
  }
  ~RecordingWindow() { Destroy(); }
  RecordingWindow(const RecordingWindow&) = delete;
  RecordingWindow& operator=(const RecordingWindow&) = delete;

  void Destroy() {
    if (hwnd) win::DestroyWindow(hwnd);
    hwnd = nullptr;
  }

  // The messages numbered msg received so far, in order.
  std::vector<Received> Got(UINT msg) const {
    std::lock_guard lock(mutex_);
    std::vector<Received> matching;
    for (const Received& r : received_)
      if (r.msg == msg) matching.push_back(r);
    return matching;
  }

  HWND hwnd = nullptr;

 private:
  std::function<void(const Received&)> onMessage_;
  mutable std::mutex mutex_;
  std::vector<Received> received_;
};

// The user object lives for the process and the work root is found once a
// process, in the first case's tree: run whole, a case would find what an
// earlier one collected, listed for deletion or wrote below the data path.
// A case that expects none of it, as in a process of its own, calls this
// first (after the brand is loaded, which names the data path).
inline void StartWithoutLocalWork() {
  const CProjectModuleController& brand = *CProjectModuleController::GetInstance();
  if (!brand.projectname.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(brand.GetDataPath(), ec);
  }
  ZUserObj& user = GetUserObj();
  user.ClearRecvDetailsForTesting();
  user.ClearDeleteTasksForTesting();
  user.WorkDetails().ClearDetails();
  user.SetFolderOperationNumber(0);
}

// Pumps the calling thread's messages until done() holds; false after a
// generous bound of real time (tests may run on a manual clock), so a fault
// fails the test instead of hanging it.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::steady_clock::duration bound = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  win::PumpMessagesUntil([&] { return done() || std::chrono::steady_clock::now() > deadline; });
  return done();
}

// Holds the user object's worker inside a job until Open, so that what is
// queued behind it waits: the unread-message query's hook blocks there, and
// the hook it replaced is put back when the gate goes.
class WorkerGate {
 public:
  WorkerGate() {
    previous_ = GetUserObj().SetUnreadMsgCountQuery([this](const std::string&, long&) {
      std::unique_lock lock(mutex_);
      entered_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return open_; });
      left_ = true;
      changed_.notify_all();
      return false;
    });
    EXPECT_TRUE(GetUserObj().PostJob(CReqPack(ZUserObj::kJobQueryUnreadMsgCount, 0, 0)));
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(changed_.wait_for(lock, std::chrono::seconds(30), [this] { return entered_; }));
  }
  // Waits until the worker has left the hook, which lives in this object.
  ~WorkerGate() {
    Open();
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return left_ || !entered_; });
    }
    GetUserObj().SetUnreadMsgCountQuery(std::move(previous_));
  }
  WorkerGate(const WorkerGate&) = delete;
  WorkerGate& operator=(const WorkerGate&) = delete;

  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  ZUserObj::UnreadMsgCountQuery previous_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool open_ = false;
  bool left_ = false;
};

}  // namespace userdata_test
