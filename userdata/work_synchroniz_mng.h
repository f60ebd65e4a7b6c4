// ZWorkSynchronizMng: the copy manager, which copies the program and the
// homework data to a USB disk. Until the copying itself is built it keeps
// what the main frame reads of it: the target drive, the waiting copy
// requests, the copy tasks with their states, and whether a copy started.
// Safe from any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "shell/req_pack_queue.h"

class ZWorkSynchronizMng {
 public:
  // States of a copy task; 3 and 4 are the finished ones.
  static constexpr std::int32_t kTaskWaiting = 0;
  static constexpr std::int32_t kTaskDone = 3;
  static constexpr std::int32_t kTaskFailed = 4;

  // The drive the copy goes to; empty while no USB disk is known.
  std::string GetTargetDrive() const;
  void SetTargetDrive(const std::string& drive);

  // Copy requests wait here until the copy worker takes them.
  void PostRequest(const CReqPack& request);
  bool HasWaitingRequests() const;

  void AddTask(std::int32_t state);
  std::vector<std::int32_t> GetTaskStates() const;
  std::int32_t GetTaskCount() const;
  // Every task that has not finished (state neither 3 nor 4) goes back to
  // waiting; returns 1.
  int ResetPendingTasks();

  // 1 once a copy was started (or nothing is left to ask about at exit).
  std::int32_t GetCopyStarted() const;
  void SetCopyStarted(std::int32_t started);

 private:
  mutable std::mutex lock_;
  std::string targetDrive_;
  std::vector<CReqPack> waiting_;
  std::vector<std::int32_t> taskStates_;
  std::int32_t copyStarted_ = 0;
};

// The process-wide copy manager.
ZWorkSynchronizMng& GetWorkSynchronizMng();
