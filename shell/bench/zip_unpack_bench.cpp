// Speed of unpacking a homework-sized archive: 2,000 files, about 50 MB.
// The archive is made once by zip_make_bench_archive.py in a private temp
// folder, or taken from $ZIP_BENCH_ARCHIVE (then files are unpacked beside
// it, so compare.py can time unzip and bsdtar on the same disk).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/unzip.h"
#include "shell/zip_reader.h"
#include "testing/tree_paths.h"

namespace {

namespace fs = std::filesystem;

std::string MakeWorkFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp; mkdtemp fills in the X's in place, so pattern
  // names the new folder, or empty is returned on failure.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zip-bench-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : "";
}

bool RunArchiveScript(const std::string& out) {
  const std::string script = testenv::SourcePath(ZIP_BENCH_ARCHIVE_SCRIPT);
  pid_t pid = fork();
  if (pid == 0) {
    // If exec fails, the child leaves at once with 127, and _exit keeps it from running the
    // parent's exit handlers or flushing its copied buffers.
    execl("/usr/bin/python3", "python3", script.c_str(), out.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  // True only when fork succeeded and the script exited normally with 0; a signal or a nonzero
  // status means no archive.
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct BenchArchive {
  std::string path;
  std::string workFolder;
  bool ownsWorkFolder = false;

  BenchArchive() {
    if (const char* given = std::getenv("ZIP_BENCH_ARCHIVE")) {
      path = given;
      // A given archive is used as is, and output goes to bench-out beside it.
      workFolder = fs::path(path).parent_path().string() + "/bench-out";
      return;
    }
    workFolder = MakeWorkFolder();
    ownsWorkFolder = !workFolder.empty();
    path = workFolder + "/bench.zip";
    // An empty path is what both benchmarks test to skip with an error.
    if (!ownsWorkFolder || !RunArchiveScript(path)) path.clear();
  }
  ~BenchArchive() {
    std::error_code ec;
    fs::remove_all(ownsWorkFolder ? workFolder : workFolder, ec);
  }
};

const BenchArchive& Archive() {
  // Made on first use and shared by both benchmarks, so the script runs at most once per process.
  static BenchArchive archive;
  return archive;
}

std::int64_t UncompressedBytes(const std::string& path) {
  std::int64_t total = 0;
  ZipHandle* h = ZipOpen(path);
  ZipEntry entry;
  // Index -1 is read first, and its nIndex is then taken as the count of entries.
  ZipGetEntry(h, -1, &entry);
  for (std::int32_t i = 0, n = entry.nIndex; i < n; ++i) {
    // Entries that fail to read are left out of the total.
    if (ZipGetEntry(h, i, &entry) == kZipOk) total += entry.nUncompSize;
  }
  ZipClose(h);
  return total;
}

void BM_UnzipFileToFolder(benchmark::State& state) {
  const BenchArchive& archive = Archive();
  if (archive.path.empty()) return state.SkipWithError("no benchmark archive");
  std::string target = archive.workFolder + "/unpacked";
  for (auto _ : state) {
    UnzipResult result = UnzipFileToFolder(archive.path, target);
    // Checking the result and deleting the output are kept out of the timing, so each iteration
    // times only unpacking into an empty target.
    state.PauseTiming();
    if (!result) state.SkipWithError(result.strMessage.c_str());
    std::error_code ec;
    fs::remove_all(target, ec);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * UncompressedBytes(archive.path));
}
BENCHMARK(BM_UnzipFileToFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

// Inflating and checking alone, without writing files.
void BM_ReadAllEntries(benchmark::State& state) {
  const BenchArchive& archive = Archive();
  if (archive.path.empty()) return state.SkipWithError("no benchmark archive");
  std::vector<char> buffer(256 * 1024);
  for (auto _ : state) {
    ZipHandle* h = ZipOpen(archive.path);
    ZipEntry entry;
    ZipGetEntry(h, -1, &entry);
    for (std::int32_t i = 0, n = entry.nIndex; i < n; ++i) {
      std::uint32_t got = 0;
      // Each entry is read in 256 KiB chunks until the call stops answering kZipMore; the data is
      // thrown away.
      while (ZipReadEntry(h, i, buffer.data(), static_cast<std::uint32_t>(buffer.size()), &got) == kZipMore) {
      }
    }
    ZipClose(h);
  }
  state.SetBytesProcessed(state.iterations() * UncompressedBytes(archive.path));
}
BENCHMARK(BM_ReadAllEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
