// The pass driver of the correction manager's tests and benchmarks, as a
// collection job drives a pass: Start, AddWork for every record in list
// order, then one WaitPop per accepted record with the progress
// (100 * finished) / accepted after each, until all are back, the pass is
// stopped, or the caller cancels. A watchdog stops a pass that hangs, so a
// lost result fails a test instead of blocking it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include "correct/correct_mng.h"
#include "records/do_work_record.h"

namespace correct_test {

struct PassOutcome {
  std::vector<int> added;                // AddWork's answer per record, in list order
  std::vector<DoWorkRecord*> delivered;  // in the order WaitPop gave them
  std::vector<int> percents;             // the progress after each result
  int end = 0;                           // 0: every accepted record came back; 1: stopped or cancelled
  bool timedOut = false;                 // the watchdog stopped the pass
  std::size_t Accepted() const;
};

struct PassOptions {
  std::size_t poolThreads = 0;  // 0: processors + 1
  // Asked after each result; true stops the pass as a cancelled collection does.
  std::function<bool()> cancelled;
  std::chrono::seconds watchdog{90};
};

PassOutcome DrivePass(ZCorrectMng& manager, std::vector<DoWorkRecord>& records, const PassOptions& options = {});

}  // namespace correct_test
