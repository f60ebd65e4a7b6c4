// A listener for the tests of the transfer library: records every notice
// with the thread it came on, and waits until a condition on them holds.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace transferd_test {

struct Notice {
  std::int64_t id;
  bool finished;
  std::thread::id thread;
};

class NoticeLog {
 public:
  void Add(std::int64_t id, bool finished) {
    {
      std::lock_guard guard(mutex_);
      notices_.push_back({id, finished, std::this_thread::get_id()});
    }
    changed_.notify_all();
  }
  std::vector<Notice> All() const {
    std::lock_guard guard(mutex_);
    return notices_;
  }
  // How many notices each id received.
  std::map<std::int64_t, int> Counts() const {
    std::map<std::int64_t, int> counts;
    for (const Notice& notice : All()) ++counts[notice.id];
    return counts;
  }
  bool WaitFor(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::unique_lock guard(mutex_);
    return changed_.wait_for(guard, limit, [&] { return notices_.size() >= count; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Notice> notices_;
};

}  // namespace transferd_test
