// Installing a payload beside `unzip` of the same archive on the same disk,
// each followed by a syncfs (the install syncs before it registers). The
// payload is $INSTALL_BENCH_PAYLOAD (the product's, say) or the unpacking
// benchmark's archive of 2,000 files; it is unpacked in a folder beside it.
// HOME and the XDG folders are a private folder, so registering touches
// nothing of the user's. Goal: the install at most 1.3 times the unzip.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win/message.h"
#include "setup/install/install_obj.h"
#include "shell/project_module_controller.h"
#include "testing/tree_paths.h"

namespace {

namespace fs = std::filesystem;

bool Run(const std::vector<std::string>& argv) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    syncfs(fd);
    close(fd);
  }
}

struct Bench {
  std::string archive;
  std::string bytes;
  std::string work;  // beside the archive: the same disk
  bool ok = false;

  Bench() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/install-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    work = pattern;
    if (const char* given = std::getenv("INSTALL_BENCH_PAYLOAD")) {
      archive = given;
    } else {
      archive = work + "/payload.zip";
      if (!Run({"/usr/bin/python3", testenv::SourcePath(ZIP_BENCH_ARCHIVE_SCRIPT), archive})) return;
    }
    std::ifstream in(archive, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
      const std::string folder = work + "/home/" + name;
      fs::create_directories(folder);
      setenv(name, folder.c_str(), 1);
    }
    ok = !bytes.empty() && CProjectModuleController::GetInstance()->Load(CProjectModuleController::kInstallerResourceId);
  }
  ~Bench() {
    std::error_code ec;
    fs::remove_all(work, ec);
  }
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

void Clear(const std::string& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  SyncFolder(fs::path(folder).parent_path().string());
}

void BM_Install(benchmark::State& state) {
  Bench& bench = TheBench();
  if (!bench.ok) return state.SkipWithError("no payload");
  const std::string folder = bench.work + "/installed/Brelo";
  for (auto _ : state) {
    WPARAM result = 99;
    HWND window = win::CreateMessageWindow({"InstallBench", "wizard"}, [&](HWND, UINT msg, WPARAM w, LPARAM) {
      if (msg == install::WM_INSTALL_DONE) result = w;
      return LRESULT{0};
    });
    {
      install::ZInstallObj worker;
      worker.SetPayloadForTest(bench.bytes);
      worker.Start(folder, window);
      win::PumpMessagesUntil([&] { return result != 99; });
    }
    state.PauseTiming();
    win::DestroyWindow(window);
    if (result != 0) state.SkipWithError("the install failed");
    Clear(folder);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Install)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnzipProgram(benchmark::State& state) {
  Bench& bench = TheBench();
  if (!bench.ok) return state.SkipWithError("no payload");
  const std::string folder = bench.work + "/unzipped/Brelo";
  for (auto _ : state) {
    fs::create_directories(folder);
    const bool ok = Run({"/usr/bin/unzip", "-q", "-o", bench.archive, "-d", folder});
    SyncFolder(folder);
    state.PauseTiming();
    if (!ok) state.SkipWithError("unzip failed");
    Clear(folder);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UnzipProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
