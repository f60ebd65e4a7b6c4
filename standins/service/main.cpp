// standin-service: the homework service as the client meets it, on one port
// for every host of the brand (told apart by the Host header), its state in
// SQLite under the data folder, filled with demo data on first start. The
// first line on stdout is the port it listens on. `simulate --data DIR`
// instead hands in a few demo students' work and prints how many; `release
// --data DIR --from FOLDER --version V ...` publishes a program release on
// the update host (update_release.h).
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "standins/service/demo_data.h"
#include "standins/service/simulate_submissions.h"
#include "standins/service/standin_brand.h"
#include "standins/service/standin_options.h"
#include "standins/service/standin_server.h"
#include "standins/service/standin_store.h"
#include "standins/service/update_release.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "standin-service: %s\n", message.c_str());
  return 2;
}

// A test that dies must not leave its stand-in behind.
bool FollowParent() {
  pid_t parent = getppid();
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) return false;
  return getppid() == parent;
}

bool MakeDataFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "simulate") {
    return standin::RunSimulateCommand(std::vector<std::string>(argv + 2, argv + argc));
  }
  if (argc > 1 && std::string(argv[1]) == "release") {
    return standin::RunReleaseCommand(std::vector<std::string>(argv + 2, argv + argc));
  }
  std::string error;
  std::optional<standin::StandinOptions> options =
      standin::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!options) return Fail(error + "\nusage: standin-service --data DIR [--port N] [--bind ADDRESS] "
                                    "[--test-control] [--log-requests] [--exit-with-parent]\n"
                                    "       standin-service simulate --data DIR\n"
                                    "       standin-service release --data DIR --from FOLDER --version V ...");
  if (options->exitWithParent && !FollowParent()) return Fail("the starting process is gone");

  // Termination is taken by a thread of its own, which stops the server
  // cleanly; every other thread inherits the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  std::optional<standin::BrandInfo> brand = standin::LoadLinkedBrand();
  if (!brand) return Fail("no brand record is linked in");
  if (!MakeDataFolder(options->dataFolder)) return Fail("cannot make the data folder " + options->dataFolder);
  std::unique_ptr<standin::StandinStore> store =
      standin::StandinStore::Open(options->dataFolder + "/standin.db", &error);
  if (!store) return Fail("cannot open the state: " + error);
  if (!standin::demo::SeedIfEmpty(*store, *brand, static_cast<std::int64_t>(std::time(nullptr))))
    return Fail("cannot write the demo data: " + store->LastError());

  standin::StandinServer server(*store, *brand, {options->testControl, options->logRequests});
  int port = server.Bind(options->bindAddress, options->port);
  if (port < 0) return Fail("cannot listen on " + options->bindAddress + ":" + std::to_string(options->port));
  std::printf("%d\n", port);
  std::fflush(stdout);

  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
  });
  stopper.detach();
  return server.Run() ? 0 : 1;
}
