// The worker's scan of an install folder (500 files, 130 MB, in nested
// folders) set against md5sum digesting the same files: the scan is the
// digests plus a walk, so it should cost about what md5sum does (the tree is
// made once in a private temporary folder; both runs find it in the page
// cache).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "setup/update/update_obj.h"

// Handed to posix_spawnp below, so md5sum runs with this process's environment.
extern char** environ;

namespace {

constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 25;
// 130 << 20 is 136314880 bytes; split over 500 files, this gives a mean of 272629 bytes per file.
constexpr std::int64_t kTotalBytes = 130LL << 20;

struct Tree {
  std::string root;
  std::string install;
  std::vector<std::string> files;
  std::int64_t bytes = 0;
};

// The static is built on the first call only, so both benchmarks and main share one tree. An empty
// root tells every caller the setup failed.
Tree& Prepared() {
  static Tree tree = [] {
    Tree t;
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp rewrites the XXXXXX in place, which is why it is given pattern.data().
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/brelo-scan-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) return t;
    t.root = pattern;
    t.install = t.root + "/Brelo";
    // A fixed seed writes the same bytes on every run.
    std::mt19937_64 random(20261215);
    const int count = kFolders * kFilesPerFolder;
    // Sizes spread around the mean, as program files are.
    const std::int64_t mean = kTotalBytes / count;
    std::string bytes;
    for (int f = 0; f < kFolders; ++f) {
      const std::string folder = t.install + "/part" + std::to_string(f) + "/sub";
      std::filesystem::create_directories(folder);
      for (int i = 0; i < kFilesPerFolder; ++i) {
        // Even-numbered files get 136314 bytes and odd-numbered ones 408943. With 13 even and 12
        // odd files per folder, the 20 folders hold 133587960 bytes, and t.bytes records that sum.
        const std::int64_t size = i % 2 == 0 ? mean / 2 : mean + mean / 2;
        bytes.resize(static_cast<std::size_t>(size));
        // Filled in 8-byte words; the last size % 8 bytes (2 or 7 here) keep whatever the buffer
        // held.
        for (std::size_t b = 0; b + 8 <= bytes.size(); b += 8) {
          const std::uint64_t value = random();
          bytes.replace(b, 8, reinterpret_cast<const char*>(&value), 8);
        }
        const std::string path = folder + "/file" + std::to_string(i) + ".bin";
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) return Tree{};
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        t.files.push_back(path);
        t.bytes += size;
      }
    }
    return t;
  }();
  return tree;
}

void BM_ScanLocalFiles(benchmark::State& state) {
  Tree& tree = Prepared();
  if (tree.root.empty()) {
    state.SkipWithError("cannot make the tree");
    return;
  }
  for (auto _ : state) {
    std::vector<update::sUpdateFileItem> items;
    update::ScanLocalFiles(tree.install, items);
    // Each pass must return one item per written file, 500 in all.
    if (items.size() != tree.files.size()) state.SkipWithError("the scan missed files");
    benchmark::DoNotOptimize(items);
  }
  // Both benchmarks report the same byte count, so their throughputs compare directly.
  state.SetBytesProcessed(state.iterations() * tree.bytes);
}
BENCHMARK(BM_ScanLocalFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_Md5sumOverTheTree(benchmark::State& state) {
  Tree& tree = Prepared();
  if (tree.root.empty()) {
    state.SkipWithError("cannot make the tree");
    return;
  }
  // The pointers point into the strings of the static tree, so they stay valid for every spawn.
  std::vector<char*> argv;
  std::string program = "md5sum";
  argv.push_back(program.data());
  for (std::string& file : tree.files) argv.push_back(file.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // md5sum's digest lines go to /dev/null, keeping output cost out of the timing.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    // A spawn failure, a failed wait, a signal or a nonzero exit stops the benchmark rather than
    // timing a broken run.
    if (posix_spawnp(&pid, "md5sum", &actions, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("md5sum failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  state.SetBytesProcessed(state.iterations() * tree.bytes);
}
BENCHMARK(BM_Md5sumOverTheTree)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!Prepared().root.empty()) {
    std::error_code ignored;
    // Errors are collected in ignored instead of thrown, so cleanup never fails the exit.
    std::filesystem::remove_all(Prepared().root, ignored);
  }
  return 0;
}
