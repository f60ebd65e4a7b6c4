// The pass driver of the tests and benchmarks; see correct_mng_pass.h.
#include "correct/tests/correct_mng_pass.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace correct_test {

// Counts the records AddWork took, which are those with answer 1.
std::size_t PassOutcome::Accepted() const { return static_cast<std::size_t>(std::count(added.begin(), added.end(), 1)); }

PassOutcome DrivePass(ZCorrectMng& manager, std::vector<DoWorkRecord>& records, const PassOptions& options) {
  PassOutcome outcome;
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  bool timedOut = false;
  // On timeout the watchdog unlocks before stopping the manager, so the main thread can still take
  // the lock to set done.
  std::thread watchdog([&] {
    std::unique_lock guard(lock);
    if (!ended.wait_for(guard, options.watchdog, [&] { return done; })) {
      timedOut = true;
      guard.unlock();
      manager.Stop();
    }
  });

  manager.Start(options.poolThreads);
  for (DoWorkRecord& record : records) outcome.added.push_back(manager.AddWork(&record));
  const std::size_t count = outcome.Accepted();
  std::size_t finished = 0;
  while (finished < count) {
    DoWorkRecord* record = nullptr;
    int result = manager.WaitPop(record);
    // A stop, including one from the watchdog, ends the pass early.
    if (result == ZCorrectMng::kPassStopped) {
      outcome.end = 1;
      break;
    }
    // Other results still count toward progress but deliver no record.
    if (result == ZCorrectMng::kResultTaken) outcome.delivered.push_back(record);
    ++finished;
    // Integer division: with 3 accepted, 100, 200 and 300 divided by 3 give 33, 66 and 100.
    outcome.percents.push_back(static_cast<int>(100 * finished / count));
    // Cancellation is checked only while results remain, so the last result never turns into a
    // stop.
    if (finished < count && options.cancelled && options.cancelled()) {
      manager.Stop();
      outcome.end = 1;
      break;
    }
  }

  {
    std::lock_guard guard(lock);
    done = true;
  }
  ended.notify_all();
  watchdog.join();
  outcome.timedOut = timedOut;
  return outcome;
}

}  // namespace correct_test
