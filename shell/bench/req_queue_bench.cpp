// Throughput of the request queue: requests per second from PostReqPack to
// the owner's handler. Each iteration posts a batch and waits until the
// handler has seen all of it; "check" asks IsReqPackExist before each post,
// as owners do, which searches the waiting list.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "shell/req_pack_queue.h"

namespace {

class CountingOwner : public CPackHandle {
 public:
  explicit CountingOwner(CReqPackQueue& queue) { queue.SetOwner(this); }

  void OnPackFinish(CReqPack* pack) override {
    benchmark::DoNotOptimize(pack->nId);
    std::lock_guard lock(mutex_);
    if (++handled_ == expected_) done_.notify_one();
  }

  void Expect(std::int64_t count) {
    std::lock_guard lock(mutex_);
    handled_ = 0;
    expected_ = count;
  }

  void WaitForAll() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return handled_ >= expected_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  std::int64_t handled_ = 0;
  std::int64_t expected_ = 0;
};

void BM_PostToHandler(benchmark::State& state) {
  const std::int64_t batch = state.range(0);
  const bool check = state.range(1) != 0;
  CReqPackQueue queue;
  CountingOwner owner(queue);
  if (!queue.StartWorkThread()) {
    state.SkipWithError("no worker thread");
    return;
  }
  std::int64_t nextId = 0;
  for (auto _ : state) {
    owner.Expect(batch);
    for (std::int64_t i = 0; i < batch; ++i) {
      CReqPack pack(1981, nextId++, 0, "class 1024 product 7");
      if (check && queue.IsReqPackExist(pack)) continue;
      queue.PostReqPack(pack);
    }
    owner.WaitForAll();
  }
  queue.StopWorkThread();
  state.SetItemsProcessed(state.iterations() * batch);
}

BENCHMARK(BM_PostToHandler)
    ->ArgNames({"batch", "check"})
    ->ArgsProduct({{1, 100, 10'000}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
