// Writes every per-user database of the program, through the stores' own
// code, into the folder given: the seeds of the database file fuzzer, so
// its damaged inputs start from the files the program really writes.
//
//   store_seed_maker <folder>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "shell/project_module_controller.h"
#include "store/tests/store_samples.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: store_seed_maker <folder>\n");
    return 2;
  }
  const fs::path out = argv[1];
  std::error_code error;
  const fs::path work = out / ".work";
  fs::remove_all(work, error);
  fs::create_directories(work, error);
  // The stores find their folders under the data home.
  setenv("XDG_DATA_HOME", work.c_str(), 1);
  CProjectModuleController::GetInstance()->projectname = "BreloSeeds";
  int failed = 0;
  for (const store_samples::Store& store : store_samples::Stores()) {
    const fs::path seed = out / (std::string(store.name) + ".db");
    if (!store_samples::WriteSample(store, 1) ||
        !fs::copy_file(store.path(1), seed, fs::copy_options::overwrite_existing, error)) {
      std::fprintf(stderr, "store_seed_maker: %s could not be written\n", store.name);
      ++failed;
    }
  }
  fs::remove_all(work, error);
  return failed == 0 ? 0 : 1;
}
