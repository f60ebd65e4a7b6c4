// The main of a benchmark program that works against the stand-in service:
// private HOME and XDG folders (its databases and the stand-in's state stay
// out of the developer's own), the brand record, the stand-in on loopback,
// then the benchmarks. Header only: only benchmark programs include it, and
// they bring the benchmark library.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "shell/project_module_controller.h"
#include "standins/service/testing/standin_service_process.h"

namespace standin::testing {

// A fresh folder under $TMPDIR (or /tmp) holding HOME and the XDG folders,
// which the environment now names; empty when it could not be made.
inline std::string UsePrivateBenchFolders(const std::string& program) {
  const char* tmp = std::getenv("TMPDIR");
  std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + program + "-XXXXXX";
  if (!mkdtemp(root.data())) return {};
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    std::string folder = root + "/" + name;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return {};
    setenv(name, folder.c_str(), 1);
  }
  return root;
}

// Runs the program's benchmarks with the stand-in up. `ready` runs first,
// given the stand-in, and answers why the benchmarks cannot run (empty:
// they can); `done` runs after them, while the stand-in still answers. 0
// when they ran, else 1 with the reason on stderr.
inline int RunBenchmarksWithStandin(int argc, char** argv, const std::string& program,
                                    const std::function<std::string(StandinServiceProcess&)>& ready,
                                    const std::function<void()>& done = {}) {
  std::string root = UsePrivateBenchFolders(program);
  if (root.empty() || !CProjectModuleController::GetInstance()->LoadFromResource()) {
    std::fprintf(stderr, "%s: no private folder or no brand record\n", program.c_str());
    return 1;
  }
  int rc = 1;
  {
    StandinServiceProcess service;
    std::string why = service.IsRunning() ? (ready ? ready(service) : std::string()) : service.error();
    if (!why.empty()) {
      std::fprintf(stderr, "%s: %s\n", program.c_str(), why.c_str());
    } else {
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      if (done) done();
      rc = 0;
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return rc;
}

// The same for a `ready` that does not need the stand-in itself.
inline int RunBenchmarksAgainstStandin(int argc, char** argv, const std::string& program,
                                       const std::function<std::string()>& ready = {},
                                       const std::function<void()>& done = {}) {
  return RunBenchmarksWithStandin(
      argc, argv, program, [&ready](StandinServiceProcess&) { return ready ? ready() : std::string(); }, done);
}

}  // namespace standin::testing
