// What the worker's tests share (see worker_test_support.h).
#include "setup/install/tests/worker_test_support.h"

#include <cstdlib>

#include "platform/win/message.h"
#include "setup/update/update_check.h"
#include "shell/project_module_controller.h"
#include "testing/test_env.h"

namespace install::testing {

ziptest::Entry File(std::string name, std::string data, int mode) {
  ziptest::Entry entry;
  entry.name = std::move(name);
  entry.data = std::move(data);
  entry.mode = mode;
  return entry;
}

ziptest::Entry Folder(std::string name) {
  ziptest::Entry entry;
  entry.name = std::move(name);
  entry.dir = true;
  return entry;
}

std::string Payload(const ziptest::Recipe& recipe) { return testenv::ReadFile(ziptest::MakeArchive(recipe)); }

void FreshHome::SetUp() {
  ASSERT_TRUE(CProjectModuleController::GetInstance()->Load(CProjectModuleController::kInstallerResourceId));
  home_ = testenv::MakeTempDir("home");
  const std::pair<const char*, std::string> vars[] = {
      {"HOME", home_},
      {"XDG_DATA_HOME", home_ + "/.local/share"},
      {"XDG_CONFIG_HOME", home_ + "/.config"},
      {"XDG_CACHE_HOME", home_ + "/.cache"},
  };
  for (const auto& [name, value] : vars) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? old : "");
    setenv(name, value.c_str(), 1);
  }
}

void FreshHome::TearDown() {
  for (const auto& [name, value] : saved_) {
    if (value.empty()) {
      unsetenv(name.c_str());
    } else {
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
}

Outcome Install(const std::string& payload, const std::string& folder, int desktop, int autoRun) {
  Outcome outcome;
  HWND window = win::CreateMessageWindow({"InstallWorkerTest", "wizard"}, [&](HWND, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_INSTALL_PROGRESS) outcome.progress.emplace_back(w, l);
    if (msg == WM_INSTALL_DONE) {
      outcome.done = true;
      outcome.result = w;
    }
    return LRESULT{0};
  });
  EXPECT_NE(window, nullptr);
  {
    ZInstallObj worker;
    worker.m_nDesktopShortcut = desktop;
    worker.m_nAutoRun = autoRun;
    worker.SetPayloadForTest(payload);
    outcome.started = worker.Start(folder, window);
    if (outcome.started) {
      EXPECT_TRUE(win::PumpMessagesUntil([&] { return outcome.done; }, 60000));
    }
    outcome.failure = worker.LastFailure();
  }
  // Progress posted before 2035 has arrived with it.
  win::PumpMessages();
  win::DestroyWindow(window);
  return outcome;
}

std::string UninstallKey() { return update::UninstallKeyPath(CProjectModuleController::GetInstance()->projectname); }

int ModeOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return -1;
  return static_cast<int>(info.st_mode & 07777);
}

std::vector<std::string> Names(const std::string& folder) { return testenv::FolderEntries(folder); }

}  // namespace install::testing
