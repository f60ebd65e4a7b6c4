// The real tasklane from its start to a painted task page, and what its
// processes hold in memory then. The stand-in service plays the tools host;
// this program plays the main program's window ("ZMainFrame" + project,
// empty title) and starts tasklane with a word resource's command text
// through the environment, as the wizard does. A page script waits for the
// page's list (the chosen word ticked) and two animation frames, then
// answers through the page's own path: the main window's WM_COPYDATA is the
// end of a run. While the page's SendMessage waits for that answer, the page
// is still shown and both processes are alive: their memory is read then.
//
// tasklane gets GDK_GL=disable and WEBKIT_DISABLE_COMPOSITING_MODE=1, as the
// tests give it, unless this program's environment sets them.
//
// Where the page's web process started against the host window is
// reported too: tasklane starts it before the window, and the page runs in
// it (one web process at the painted page).
//
// Cold: fresh XDG_CACHE_HOME and XDG_DATA_HOME for each start. Warm: one
// pair of folders, started once before the counted starts. Goals: median
// start to painted page at most 900 ms; the UI process at most 150 MB
// resident, the web process at most 200 MB.
//
// Needs a display; without one, run_tasklane_bench.sh starts a private Xvfb.
#include <benchmark/benchmark.h>
#include <json/json.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "browser/components/bench/sample_spread.h"
#include "browser/host/tests/tools_items.h"
#include "platform/win/codepage.h"
#include "platform/win/message.h"
#include "platform/win/process.h"
#include "platform/win/window.h"
#include "shell/project_module_controller.h"
#include "standins/service/testing/standin_bench_main.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/tree_paths.h"

namespace {

constexpr int kColdRuns = 6;
constexpr int kWarmRuns = 12;
constexpr DWORD kStartLimitMs = 60000;
constexpr DWORD kEndLimitMs = 20000;
constexpr char kWordsPath[] = "/v1/tools/followread_words";
constexpr char kWordsVersion[] = "v3058-202";
constexpr char kProject[] = "测速班";
constexpr char kMarksTag[] = "@marks:";
// The host window's class, as tasklane names it; its title is the project.
constexpr char kHostWindowClass[] = "pelioVestraBrowser";

using Clock = std::chrono::steady_clock;

double EpochMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Waits for the list with the chosen word ticked and two animation frames
// (the second runs only after the frame holding the list was produced),
// then answers as 确定 does, with the page's own time marks (epoch ms) as
// one element more. Heirloom joins the elements with ',', so the marks use
// ';' and '='.
constexpr char kPageScript[] = R"JS((function () {
  var marks = { script: performance.timeOrigin + performance.now() };
  function at(name) { marks[name] = performance.timeOrigin + performance.now(); }
  function answer() {
    at('painted');
    var t = performance.timing;
    marks.navigation = t.navigationStart;
    marks.loadEvent = t.loadEventEnd || t.loadEventStart;
    var ids = [];
    var boxes = document.querySelectorAll('.item input');
    for (var i = 0; i < boxes.length; ++i) {
      if (boxes[i].checked) ids.push(boxes[i].parentNode.getAttribute('data-id'));
    }
    var text = [];
    for (var name in marks) text.push(name + '=' + marks[name]);
    ids.push('@marks:' + text.join(';'));
    window.external.invoke('SelectContentOK', ids);
  }
  function listed() {
    var items = document.querySelectorAll('.item');
    return items.length > 0 && items[0].querySelector('input').checked;
  }
  function wait() {
    if (!listed()) {
      setTimeout(wait, 2);
      return;
    }
    at('listed');
    requestAnimationFrame(function () { requestAnimationFrame(answer); });
  }
  wait();
})();
)JS";

struct Memory {
  double rssMb = -1;
  double pssMb = -1;
  double cpuMs = -1;  // user and system time since the process began
  double startEpochMs = -1;  // when it began, to the kernel's tick
  std::vector<std::pair<double, std::string>> largest;  // resident MB by mapped file, largest first
};

// "<key>: <n> kB" of a /proc file, in MB; -1 when absent.
double ProcKbField(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size() + 1, key + ":") == 0) return std::atof(line.c_str() + key.size() + 1) / 1024.0;
  }
  return -1;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadSmall(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

// The parent pid from /proc/<pid>/stat (the name field may hold spaces).
pid_t ParentOf(pid_t pid) {
  const std::string stat = ReadSmall("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(stat.substr(close + 2));
  char state = 0;
  pid_t parent = -1;
  rest >> state >> parent;
  return parent;
}

// The numbers of /proc/<pid>/stat, each at its field number (1 based); the
// pid, the name (which may hold spaces) and the state are left as zeros.
std::vector<unsigned long long> StatFields(pid_t pid) {
  const std::string stat = ReadSmall("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  std::vector<unsigned long long> fields(4, 0);
  if (close == std::string::npos || close + 4 > stat.size()) return {};
  std::istringstream rest(stat.substr(close + 4));
  unsigned long long value = 0;
  while (rest >> value) fields.push_back(value);
  return fields;
}

// utime + stime (fields 14 and 15) in milliseconds; -1 when unreadable.
double CpuMsOf(pid_t pid) {
  const std::vector<unsigned long long> fields = StatFields(pid);
  if (fields.size() < 16) return -1;
  return static_cast<double>(fields[14] + fields[15]) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The start (field 22, ticks of the boot-time clock) on the wall clock.
double StartEpochMsOf(pid_t pid) {
  const std::vector<unsigned long long> fields = StatFields(pid);
  timespec boot{};
  if (fields.size() < 23 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return -1;
  const double bootMs = static_cast<double>(boot.tv_sec) * 1000.0 + static_cast<double>(boot.tv_nsec) / 1e6;
  const double startMs = static_cast<double>(fields[22]) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  return EpochMs() - (bootMs - startMs);
}

// Resident MB of each mapped file (anonymous memory as "[anonymous]"),
// the largest kLargest of them.
constexpr std::size_t kLargest = 6;
std::vector<std::pair<double, std::string>> LargestMappings(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  std::map<std::string, double> byFile;
  std::string line, current;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const bool header = std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ');
    if (header) {
      std::istringstream fields(line);
      std::string range, perms, offset, device, inode;
      fields >> range >> perms >> offset >> device >> inode;
      std::getline(fields >> std::ws, current);
      if (current.empty()) current = "[anonymous]";
      current = current.substr(current.rfind('/') + 1);
    } else if (line.compare(0, 4, "Rss:") == 0) {
      byFile[current] += std::atof(line.c_str() + 4) / 1024.0;
    }
  }
  std::vector<std::pair<double, std::string>> largest;
  for (const auto& [file, mb] : byFile) largest.emplace_back(mb, file);
  std::sort(largest.rbegin(), largest.rend());
  if (largest.size() > kLargest) largest.resize(kLargest);
  return largest;
}

Memory MemoryOf(pid_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  return {ProcKbField(base + "/status", "VmRSS"), ProcKbField(base + "/smaps_rollup", "Pss"), CpuMsOf(pid),
          StartEpochMsOf(pid), LargestMappings(pid)};
}

// Every process below root, with its name (comm).
std::vector<std::pair<pid_t, std::string>> DescendantsOf(pid_t root) {
  std::map<pid_t, pid_t> parents;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      const pid_t pid = std::atoi(entry->d_name);
      if (pid > 0) parents[pid] = ParentOf(pid);
    }
    closedir(proc);
  }
  std::vector<std::pair<pid_t, std::string>> found;
  std::vector<pid_t> frontier{root};
  while (!frontier.empty()) {
    const pid_t parent = frontier.back();
    frontier.pop_back();
    for (const auto& [pid, itsParent] : parents) {
      if (itsParent != parent) continue;
      found.emplace_back(pid, ReadSmall("/proc/" + std::to_string(pid) + "/comm"));
      frontier.push_back(pid);
    }
  }
  return found;
}

// This program is the children's subreaper (main): WebKit's processes that
// outlive tasklane become our children. Waits for each to leave, ends any
// still there after the limit, and reaps them by pid (a zombie keeps its pid,
// so nothing else can be hit). Others of our children (the stand-in service,
// tasklane, held by win::Process) are not touched.
void EndOrphanedWebKitProcesses() {
  const Clock::time_point limit = Clock::now() + std::chrono::milliseconds(kEndLimitMs);
  for (;;) {
    std::vector<pid_t> left;
    for (const auto& [pid, name] : DescendantsOf(getpid())) {
      if (ParentOf(pid) == getpid() && name.rfind("WebKit", 0) == 0) left.push_back(pid);
    }
    for (auto it = left.begin(); it != left.end();) {
      it = waitpid(*it, nullptr, WNOHANG) == *it ? left.erase(it) : it + 1;
    }
    if (left.empty()) return;
    if (Clock::now() >= limit) {
      for (pid_t pid : left) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
      return;
    }
    usleep(10000);
  }
}

struct Run {
  bool ok = false;
  std::string error;
  double startToPaintedMs = 0;
  Memory host, web, network;
  std::map<std::string, double> marks;  // epoch ms
  double spawnEpochMs = 0;
  double windowEpochMs = -1;  // when the host window was first seen (looked for every 10 ms at most)
  int webProcesses = 0;       // at the painted page
};

// The marks element of an answer ("a=1;b=2"), and the answer without it.
std::pair<std::string, std::map<std::string, double>> SplitAnswer(const std::string& text) {
  std::map<std::string, double> marks;
  const std::size_t at = text.find(kMarksTag);
  if (at == std::string::npos) return {text, marks};
  std::string ids = text.substr(0, at);
  if (!ids.empty() && ids.back() == ',') ids.pop_back();
  std::istringstream fields(text.substr(at + sizeof kMarksTag - 1));
  std::string field;
  while (std::getline(fields, field, ';')) {
    const std::size_t equals = field.find('=');
    if (equals != std::string::npos) marks[field.substr(0, equals)] = std::atof(field.c_str() + equals + 1);
  }
  return {ids, marks};
}

// The caller's value of the variable, else the fallback: the tests' drawing
// settings unless the caller asks for others (WEBKIT_DISABLE_COMPOSITING_MODE=0
// measures WebKit's compositing mode).
std::string EnvironmentOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

struct Setup {
  std::string commandText;
  std::string chosenId;
  std::string scriptPath;
  std::string root;  // private folders of this program
};
Setup g_setup;

// One start of tasklane with these cache and data folders; the host and its
// WebKit processes have ended when it returns.
Run StartOnce(const std::string& cacheHome, const std::string& dataHome) {
  Run run;
  std::optional<std::string> answer;
  Clock::time_point answered;
  pid_t hostPid = -1;

  HWND frame = win::CreateMessageWindow(
      {std::string("ZMainFrame") + kProject, "", nullptr, 0, 0}, [&](HWND, UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
        if (msg != WM_COPYDATA || answer) return 0;
        answered = Clock::now();
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        std::string text = win::Utf16LeBytesToUtf8(data->lpData, data->cbData).value_or("<not UTF-16>");
        answer = text.substr(0, text.find('\0'));
        // The web process waits for this answer: the page is still shown.
        if (hostPid > 0) {
          run.host = MemoryOf(hostPid);
          for (const auto& [pid, name] : DescendantsOf(hostPid)) {
            if (name.rfind("WebKitWebProces", 0) == 0) {
              run.web = MemoryOf(pid);
              ++run.webProcesses;
            }
            if (name.rfind("WebKitNetworkPr", 0) == 0) run.network = MemoryOf(pid);
          }
        }
        return 1;
      });
  if (!frame) {
    run.error = "no main window";
    return run;
  }

  win::StartOptions options;
  options.secretCommandText = g_setup.commandText;
  options.environment = {{"BRELO_TASKLANE_SCRIPT", g_setup.scriptPath},
                         {"XDG_CACHE_HOME", cacheHome},
                         {"XDG_DATA_HOME", dataHome},
                         {"GDK_GL", EnvironmentOr("GDK_GL", "disable")},
                         {"WEBKIT_DISABLE_COMPOSITING_MODE", EnvironmentOr("WEBKIT_DISABLE_COMPOSITING_MODE", "1")}};
  const std::string errors = g_setup.root + "/tasklane-stderr.txt";
  const int errorFd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  options.stdError = errorFd;
  run.spawnEpochMs = EpochMs();
  const Clock::time_point spawned = Clock::now();
  win::Process host = win::Process::Start({testenv::BuildPath(BRELO_TASKLANE)}, options);
  if (errorFd >= 0) close(errorFd);
  if (!host.IsValid()) {
    win::DestroyWindow(frame);
    run.error = "tasklane did not start: errno " + std::to_string(host.Error());
    return run;
  }
  hostPid = host.Pid();

  win::PumpMessagesUntil(
      [&] {
        if (run.windowEpochMs < 0 && win::FindWindow(kHostWindowClass, kProject)) run.windowEpochMs = EpochMs();
        return answer.has_value() || host.Wait(0) == WAIT_OBJECT_0;
      },
      kStartLimitMs);
  // The host leaves by itself once the page has answered.
  const bool ended =
      win::PumpMessagesUntil([&] { return host.Wait(0) == WAIT_OBJECT_0; }, answer ? kEndLimitMs : 0);
  if (!ended) {
    host.Terminate(4);
    host.Wait();
  }
  win::DestroyWindow(frame);
  EndOrphanedWebKitProcesses();

  if (!answer) {
    run.error = "the page never answered; tasklane's standard error:\n" + ReadAll(errors);
    return run;
  }
  auto [ids, marks] = SplitAnswer(*answer);
  if (ids != g_setup.chosenId) {
    run.error = "the page answered [" + ids + "], not the chosen word " + g_setup.chosenId;
    return run;
  }
  if (!ended) {
    run.error = "the host did not end after the answer";
    return run;
  }
  run.marks = std::move(marks);
  run.startToPaintedMs = std::chrono::duration<double, std::milli>(answered - spawned).count();
  run.ok = run.host.rssMb > 0 && run.web.rssMb > 0;
  if (!run.ok) run.error = "the host or its web process was not found at the answer";
  return run;
}

// The median of one figure over the runs.
template <typename Of>
SampleSpread SpreadBy(const std::vector<Run>& runs, Of of) {
  std::vector<double> values;
  for (const Run& run : runs) {
    const double value = of(run);
    if (value >= 0) values.push_back(value);
  }
  return SpreadOf(values);
}

// Milliseconds between two marks of a run (the spawn included); -1 when
// the page did not give one of them.
double Between(const Run& run, const std::string& from, const std::string& to) {
  auto mark = [&](const std::string& name) -> double {
    if (name == "spawn") return run.spawnEpochMs;
    if (name == "webStart") return run.web.startEpochMs;
    if (name == "window") return run.windowEpochMs;
    auto it = run.marks.find(name);
    return it == run.marks.end() || it->second <= 0 ? -1 : it->second;
  };
  const double a = mark(from), b = mark(to);
  return a < 0 || b < 0 ? -1 : b - a;
}

void Report(benchmark::State& state, const char* label, const std::vector<Run>& runs, double first) {
  const SampleSpread total = SpreadBy(runs, [](const Run& r) { return r.startToPaintedMs; });
  state.counters["median_ms"] = total.median;
  state.counters["p90_ms"] = total.p90;
  std::printf("tasklane start to painted task page, %s, %zu runs: median %.0f ms, 90th percentile %.0f ms", label,
              runs.size(), total.median, total.p90);
  if (first >= 0) std::printf(", first start of the folders %.0f ms", first);
  std::printf(" (goal: median <= 900 ms)\n");
  // Each run as it came: a median hides runs that waited on WebKit's
  // timeouts (half a second each).
  std::printf("  each run, start to painted page (ms):");
  for (const Run& run : runs) std::printf(" %.0f", run.startToPaintedMs);
  std::printf("\n");
  // The steps, each a median of its own: they need not add up to the total.
  const double toNavigation = SpreadBy(runs, [](const Run& r) { return Between(r, "spawn", "navigation"); }).median;
  const double toWebStart = SpreadBy(runs, [](const Run& r) { return Between(r, "spawn", "webStart"); }).median;
  const double webToNavigation =
      SpreadBy(runs, [](const Run& r) { return Between(r, "webStart", "navigation"); }).median;
  const double load = SpreadBy(runs, [](const Run& r) { return Between(r, "navigation", "loadEvent"); }).median;
  const double list = SpreadBy(runs, [](const Run& r) { return Between(r, "loadEvent", "listed"); }).median;
  const double frames = SpreadBy(runs, [](const Run& r) { return Between(r, "listed", "painted"); }).median;
  const double toFrame = SpreadBy(runs, [](const Run& r) {
                           return r.marks.count("painted") ? r.startToPaintedMs - Between(r, "spawn", "painted") : -1;
                         }).median;
  std::printf("  steps (medians): spawn to the page's navigation %.0f ms (spawn to the web process's start %.0f ms, "
              "then to the navigation %.0f ms), page load %.0f ms, words fetched and listed %.0f ms, two frames %.0f "
              "ms, answer to the main window %.1f ms\n",
              toNavigation, toWebStart, webToNavigation, load, list, frames, toFrame);
  // Start times are the kernel's, in ticks of 10 ms; the window is looked
  // for every 10 ms at most: what is less than that apart is a tie.
  std::vector<double> leads;  // window seen less web process start: negative when the process came later
  int webProcessesMost = 0;
  for (const Run& r : runs) {
    if (r.windowEpochMs > 0 && r.web.startEpochMs > 0) leads.push_back(r.windowEpochMs - r.web.startEpochMs);
    webProcessesMost = std::max(webProcessesMost, r.webProcesses);
  }
  const auto webFirst = std::count_if(leads.begin(), leads.end(), [](double lead) { return lead > 0; });
  std::printf("  the page's web process against the host window: spawn to the window seen %.0f ms (median), the web "
              "process started %.0f ms before it (median; negative: after), first in %td of %zu runs; at most %d web "
              "process(es) at the painted page\n",
              SpreadBy(runs, [](const Run& r) { return Between(r, "spawn", "window"); }).median,
              SpreadOf(leads).median, webFirst, leads.size(), webProcessesMost);
  const SampleSpread hostRss = SpreadBy(runs, [](const Run& r) { return r.host.rssMb; });
  const SampleSpread hostPss = SpreadBy(runs, [](const Run& r) { return r.host.pssMb; });
  const SampleSpread webRss = SpreadBy(runs, [](const Run& r) { return r.web.rssMb; });
  const SampleSpread webPss = SpreadBy(runs, [](const Run& r) { return r.web.pssMb; });
  const SampleSpread netRss = SpreadBy(runs, [](const Run& r) { return r.network.rssMb; });
  const SampleSpread netPss = SpreadBy(runs, [](const Run& r) { return r.network.pssMb; });
  state.counters["ui_rss_mb"] = hostRss.median;
  state.counters["web_rss_mb"] = webRss.median;
  std::printf("  memory at the painted page (median / 90th percentile): UI process VmRSS %.1f / %.1f MB, PSS %.1f / "
              "%.1f MB (goal <= 150 MB); web process VmRSS %.1f / %.1f MB, PSS %.1f / %.1f MB (goal <= 200 MB); "
              "network process VmRSS %.1f MB, PSS %.1f MB\n",
              hostRss.median, hostRss.p90, hostPss.median, hostPss.p90, webRss.median, webRss.p90, webPss.median,
              webPss.p90, netRss.median, netPss.median);
  std::printf("  processor time up to the painted page (medians): UI process %.0f ms, web process %.0f ms, network "
              "process %.0f ms\n",
              SpreadBy(runs, [](const Run& r) { return r.host.cpuMs; }).median,
              SpreadBy(runs, [](const Run& r) { return r.web.cpuMs; }).median,
              SpreadBy(runs, [](const Run& r) { return r.network.cpuMs; }).median);
  if (runs.empty()) return;
  for (const auto& [name, memory] : {std::pair{"UI", &runs.back().host}, std::pair{"web", &runs.back().web}}) {
    std::printf("  largest resident mappings of the %s process (last run):", name);
    for (const auto& [mb, file] : memory->largest) std::printf(" %s %.1f MB;", file.c_str(), mb);
    std::printf("\n");
  }
}

std::string NewFolder(const std::string& name) {
  std::string folder = g_setup.root + "/" + name + "-XXXXXX";
  return mkdtemp(folder.data()) ? folder : std::string();
}

// Each start with new cache and data folders.
void BM_StartToPaintedPageCold(benchmark::State& state) {
  std::vector<Run> runs;
  for (auto _ : state) {
    for (int i = 0; i < kColdRuns; ++i) {
      const std::string cache = NewFolder("cold-cache"), data = NewFolder("cold-data");
      Run run = StartOnce(cache, data);
      std::error_code ignored;
      std::filesystem::remove_all(cache, ignored);
      std::filesystem::remove_all(data, ignored);
      if (!run.ok) {
        state.SkipWithError(run.error.c_str());
        return;
      }
      runs.push_back(std::move(run));
    }
  }
  Report(state, "cold (new cache and data folders each start)", runs, -1);
}
BENCHMARK(BM_StartToPaintedPageCold)->Iterations(1)->Unit(benchmark::kMillisecond);

// Later starts with the folders a first start has filled.
void BM_StartToPaintedPageWarm(benchmark::State& state) {
  const std::string cache = NewFolder("warm-cache"), data = NewFolder("warm-data");
  std::vector<Run> runs;
  double first = -1;
  for (auto _ : state) {
    Run run = StartOnce(cache, data);
    if (!run.ok) {
      state.SkipWithError(run.error.c_str());
      return;
    }
    first = run.startToPaintedMs;
    for (int i = 0; i < kWarmRuns; ++i) {
      run = StartOnce(cache, data);
      if (!run.ok) {
        state.SkipWithError(run.error.c_str());
        return;
      }
      runs.push_back(std::move(run));
    }
  }
  Report(state, "warm (the same folders, after a first start)", runs, first);
}
BENCHMARK(BM_StartToPaintedPageWarm)->Iterations(1)->Unit(benchmark::kMillisecond);

// The command text, the chosen word and the page script; why not, else.
std::string Prepare(standin::testing::StandinServiceProcess& service) {
  const tasklanetest::ToolsItems listed = tasklanetest::FetchToolsItems(service, kWordsPath, kWordsVersion);
  if (listed.authQuery.empty()) return "the demo teacher could not sign in at the stand-in";
  if (!listed.answered) return "the stand-in did not answer the words request";
  const Json::Value& words = listed.items;
  if (!words.isArray() || words.empty()) return "the stand-in listed no words: " + listed.body;
  g_setup.chosenId = words[0]["id"].asString();
  g_setup.commandText =
      tasklanetest::ChooserCommandText(kWordsPath, listed.authQuery, kWordsVersion, g_setup.chosenId, kProject, "0");
  g_setup.scriptPath = g_setup.root + "/painted.js";
  std::ofstream(g_setup.scriptPath) << kPageScript;
  if (ReadAll(g_setup.scriptPath) != kPageScript) return "the page script could not be written";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::fprintf(stderr, "tasklane_bench: no display (run_tasklane_bench.sh starts a private Xvfb)\n");
    return 1;
  }
  const std::string root = standin::testing::UsePrivateBenchFolders("tasklane_bench");
  if (root.empty() || !CProjectModuleController::GetInstance()->LoadFromResource()) {
    std::fprintf(stderr, "tasklane_bench: no private folder or no brand record\n");
    return 1;
  }
  g_setup.root = root;
  // WebKit's processes outliving tasklane come to us, to be ended by pid.
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    std::fprintf(stderr, "tasklane_bench: cannot become the subreaper of tasklane's processes\n");
    return 1;
  }
  int rc = 1;
  {
    standin::testing::StandinServiceProcess service;
    const std::string why = service.IsRunning() ? Prepare(service) : service.error();
    if (!why.empty()) {
      std::fprintf(stderr, "tasklane_bench: %s\n", why.c_str());
    } else {
      std::printf("load average at the start: %s\n", ReadSmall("/proc/loadavg").c_str());
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      std::printf("load average at the end: %s\n", ReadSmall("/proc/loadavg").c_str());
      rc = 0;
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return rc;
}
