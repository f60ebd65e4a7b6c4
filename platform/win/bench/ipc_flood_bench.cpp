// Idle connections flooding this process's message socket: 300 of one
// process (or 10 of each of 30 processes) that connect and never send, each
// made again at once when the listener drops it, for 30 s
// (BRELO_FLOOD_SECONDS), while another process posts a ping every 2 s.
// Prints each ping's delay from just before its post to its window
// procedure (goal: at most 2 s each), this process's CPU time over the
// flood and the listener thread's share of it, and what the flood did.
// Runs in a private runtime folder of its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/ipc.h"
#include "platform/win/message.h"
#include "platform/win/process.h"
#include "platform/win/tests/ipc_flood_peer.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "testing/tree_paths.h"

namespace {

using namespace win;

constexpr UINT kBenchPing = WM_USER + 1;  // as win_message_peer posts it
constexpr int kPostIntervalMs = 2000;
constexpr UINT_PTR kTimeUp = 1;
constexpr UINT_PTR kGiveUp = 2;

int FloodSeconds() {
  const char* text = std::getenv("BRELO_FLOOD_SECONDS");
  int seconds = text ? std::atoi(text) : 0;
  return seconds > 0 ? seconds : 30;
}

long long MonotonicMicros() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

double ProcessCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// CPU milliseconds of each thread of this process, by thread id.
std::map<int, double> ThreadCpuMs() {
  std::map<int, double> threads;
  const double msPerTick = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return threads;
  while (dirent* entry = readdir(dir)) {
    const int tid = std::atoi(entry->d_name);
    if (tid <= 0) continue;
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(in, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    // After the name: state, then fields 4..13, then utime and stime.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) utime = std::stoull(field);
      if (i == 15) stime = std::stoull(field);
    }
    threads[tid] = static_cast<double>(utime + stime) * msPerTick;
  }
  closedir(dir);
  return threads;
}

void BM_IdleFlood(benchmark::State& state) {
  const int processes = static_cast<int>(state.range(0));
  const int clients = static_cast<int>(state.range(1));
  const int seconds = FloodSeconds();
  const int pings = std::max(1, seconds * 1000 / kPostIntervalMs);
  const std::string peer = testenv::BuildPath(WIN_MESSAGE_PEER);
  for (auto _ : state) {
    // The loop waits for messages only, as an idle program's would, so the
    // CPU time is the listener's and the deliveries'.
    std::vector<double> delaysMs;
    bool timeUp = false;
    HWND hwnd = CreateMessageWindow({"FloodBench", "", nullptr, WS_VISIBLE, 0}, [&](HWND h, UINT msg, WPARAM id, LPARAM l) -> LRESULT {
      if (msg == kBenchPing) {
        delaysMs.push_back(static_cast<double>(MonotonicMicros() - l) / 1000.0);
        if (timeUp && delaysMs.size() == static_cast<std::size_t>(pings)) PostQuitMessage(0);
      } else if (msg == WM_TIMER && id == kTimeUp) {
        KillTimer(h, kTimeUp);
        timeUp = true;
        if (delaysMs.size() == static_cast<std::size_t>(pings)) PostQuitMessage(0);
      } else if (msg == WM_TIMER && id == kGiveUp) {
        PostQuitMessage(0);
      }
      return 0;
    });
    ipctest::FloodPeer flood(peer, getpid(), processes, clients, seconds + 60);
    if (!flood.Started()) {
      state.SkipWithError("the flood did not start");
      break;
    }
    PumpMessagesUntil([] { return false; }, 1000);  // the flood at full strength first
    const ipc::Stats& stats = ipc::GetStats();
    const auto dropsBefore = stats.connectionsDropped.load();
    const auto lateBefore = stats.headersLate.load();
    const double cpuBefore = ProcessCpuMs();
    const auto threadsBefore = ThreadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    Process sender = Process::Start({peer, "post", "FloodBench", "", std::to_string(pings), std::to_string(kPostIntervalMs)});
    SetTimer(hwnd, kTimeUp, static_cast<UINT>(seconds * 1000));
    SetTimer(hwnd, kGiveUp, static_cast<UINT>((seconds + 30) * 1000));
    RunMessageLoop();
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpuMs = ProcessCpuMs() - cpuBefore;
    const auto threadsAfter = ThreadCpuMs();
    const bool floodAlive = flood.Running();
    const auto totals = flood.Stop();
    sender.Wait(5000);
    DestroyWindow(hwnd);

    std::printf("\n%d process(es) x %d idle clients, %d s, a ping every %d ms\n", processes, clients, seconds,
                kPostIntervalMs);
    std::printf("  pings arrived: %zu of %d; delays (ms):", delaysMs.size(), pings);
    for (double d : delaysMs) std::printf(" %.1f", d);
    const double maxDelay = delaysMs.empty() ? -1 : *std::max_element(delaysMs.begin(), delaysMs.end());
    std::printf("\n  longest delay: %.1f ms (goal <= 2000)\n", maxDelay);
    std::printf("  this process's CPU over %.1f s: %.0f ms (%.1f%% of one core)\n", wallMs / 1000, cpuMs,
                100.0 * cpuMs / wallMs);
    for (const auto& [tid, after] : threadsAfter) {
      const auto before = threadsBefore.find(tid);
      const double used = after - (before == threadsBefore.end() ? 0 : before->second);
      if (used > 0) std::printf("    thread %d%s: %.0f ms\n", tid, tid == getpid() ? " (main)" : "", used);
    }
    std::printf("  flood still running at the end: %s; connections made %ld, dropped %ld\n", floodAlive ? "yes" : "no",
                totals ? totals->connects : -1L, totals ? totals->drops : -1L);
    std::printf("  listener: %llu dropped over the per-process limit, %llu closed without a header in time\n",
                static_cast<unsigned long long>(stats.connectionsDropped.load() - dropsBefore),
                static_cast<unsigned long long>(stats.headersLate.load() - lateBefore));
    state.counters["pings"] = static_cast<double>(delaysMs.size());
    state.counters["max_delay_ms"] = maxDelay;
    state.counters["cpu_ms"] = cpuMs;
    state.counters["flood_drops"] = totals ? static_cast<double>(totals->drops) : -1;
  }
}
BENCHMARK(BM_IdleFlood)->Args({1, 300})->Args({30, 10})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/brelo-flood-bench-XXXXXX";
  if (!mkdtemp(root.data())) return 2;
  setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return 0;
}
