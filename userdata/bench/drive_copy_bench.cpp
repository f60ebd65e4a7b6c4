// A second copy of an unchanged 200 MB tree to the drive: the copy only
// reads and digests both trees and writes nothing, so its time is set
// against md5sum digesting the same two trees (the tree is made once in a
// private temporary folder; both runs find it in the page cache).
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

#include "userdata/folder_copy.h"

// posix_spawnp passes this environment on, so md5sum is found through PATH and runs with the same
// settings.
extern char** environ;

namespace {

constexpr int kFolders = 10;
constexpr int kFilesPerFolder = 20;
// 10 folders × 20 files × 1 MiB gives 200 MiB per tree.
constexpr std::size_t kFileBytes = 1 << 20;  // 200 files of 1 MiB

struct Trees {
  std::string root;
  std::string source;
  std::string destination;
  std::vector<std::string> files;  // both trees' files, for md5sum
};

Trees& Prepared() {
  // The static is built once, on whichever first call comes from the two benchmarks or from main's
  // cleanup. If no benchmark ran, main builds the trees only to delete them.
  static Trees trees = [] {
    Trees t;
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp rewrites the XXXXXX in the string
    // itself, which then names the root.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/brelo-copy-bench-XXXXXX";
    // An empty root is the signal both benchmarks check to skip.
    if (!mkdtemp(pattern.data())) return t;
    t.root = pattern;
    t.source = t.root + "/source";
    t.destination = t.root + "/drive/copy";
    // The fixed seed makes every run write the same bytes. Each 64-bit draw fills 8 bytes, and 1
    // MiB is a multiple of 8.
    std::mt19937_64 random(20261213);
    std::string bytes(kFileBytes, '\0');
    for (int f = 0; f < kFolders; ++f) {
      const std::string folder = t.source + "/folder" + std::to_string(f);
      std::filesystem::create_directories(folder);
      for (int i = 0; i < kFilesPerFolder; ++i) {
        for (std::size_t b = 0; b < bytes.size(); b += 8) {
          const std::uint64_t value = random();
          bytes.replace(b, 8, reinterpret_cast<const char*>(&value), 8);
        }
        const std::string relative = "/folder" + std::to_string(f) + "/file" + std::to_string(i) + ".bin";
        FILE* out = std::fopen((t.source + relative).c_str(), "wb");
        if (!out) return Trees{};
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        t.files.push_back(t.source + relative);
        // Each file is listed under both trees, so md5sum reads the same 400 MiB the copy
        // compares.
        t.files.push_back(t.destination + relative);
      }
    }
    // The first copy happens here, so every timed copy finds an unchanged destination.
    if (CopyFolder(t.destination, t.source, nullptr) != 0) return Trees{};
    return t;
  }();
  return trees;
}

void BM_SecondCopyOfAnUnchangedTree(benchmark::State& state) {
  Trees& trees = Prepared();
  if (trees.root.empty()) {
    state.SkipWithError("cannot make the trees");
    return;
  }
  for (auto _ : state) {
    // A failed copy marks the error, and the loop goes on.
    if (CopyFolder(trees.destination, trees.source, nullptr) != 0) state.SkipWithError("the copy failed");
  }
  // Per iteration this is 2 × 10 × 20 × 1048576 = 419,430,400 bytes.
  state.SetBytesProcessed(state.iterations() * 2 * kFolders * kFilesPerFolder * static_cast<std::int64_t>(kFileBytes));
}
BENCHMARK(BM_SecondCopyOfAnUnchangedTree)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_Md5sumOverBothTrees(benchmark::State& state) {
  Trees& trees = Prepared();
  if (trees.root.empty()) {
    state.SkipWithError("cannot make the trees");
    return;
  }
  std::vector<char*> argv;
  std::string program = "md5sum";
  argv.push_back(program.data());
  for (std::string& file : trees.files) argv.push_back(file.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // md5sum's digest lines go to /dev/null, so printing them adds no time.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    int status = 0;
    // A spawn error, a wrong pid from waitpid, an abnormal end or a nonzero exit code stops the
    // loop.
    if (posix_spawnp(&pid, "md5sum", &actions, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("md5sum failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  state.SetBytesProcessed(state.iterations() * 2 * kFolders * kFilesPerFolder * static_cast<std::int64_t>(kFileBytes));
}
BENCHMARK(BM_Md5sumOverBothTrees)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Removal errors land in ignored instead of throwing.
  if (!Prepared().root.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(Prepared().root, ignored);
  }
  return 0;
}
