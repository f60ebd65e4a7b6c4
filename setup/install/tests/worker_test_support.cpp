// What the worker's tests share (see worker_test_support.h).
#include "setup/install/tests/worker_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/win/message.h"
#include "platform/win/shell_folders.h"
#include "setup/install/install_register.h"
#include "setup/update/file_swap.h"
#include "setup/update/update_check.h"
#include "shell/install_manifest.h"
#include "shell/project_module_controller.h"
#include "standins/uninstall/remove_install.h"
#include "testing/test_env.h"

namespace install::testing {

// The mode is stored as given, file-type bits included, as callers pass them (S_IFREG or S_IFLNK
// plus permissions).
ziptest::Entry File(std::string name, std::string data, int mode) {
  ziptest::Entry entry;
  entry.name = std::move(name);
  entry.data = std::move(data);
  entry.mode = mode;
  return entry;
}

// The name is kept as passed, trailing slash included; only the dir flag marks it as a folder.
ziptest::Entry Folder(std::string name) {
  ziptest::Entry entry;
  entry.name = std::move(name);
  entry.dir = true;
  return entry;
}

// Writes the archive to a file, then returns its bytes as the payload string.
std::string Payload(const ziptest::Recipe& recipe) { return testenv::ReadFile(ziptest::MakeArchive(recipe)); }

void FreshHome::SetUp() {
  // The brand singleton must load before any test reads brand fields.
  ASSERT_TRUE(CProjectModuleController::GetInstance()->Load(CProjectModuleController::kInstallerResourceId));
  home_ = testenv::MakeTempDir("home");
  const std::pair<const char*, std::string> vars[] = {
      {"HOME", home_},
      {"XDG_DATA_HOME", home_ + "/.local/share"},
      {"XDG_CONFIG_HOME", home_ + "/.config"},
      {"XDG_CACHE_HOME", home_ + "/.cache"},
  };
  // The old value of each variable is saved before overriding it; an unset variable is saved as an
  // empty string.
  for (const auto& [name, value] : vars) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? old : "");
    setenv(name, value.c_str(), 1);
  }
}

// An empty saved value is unset again, so a variable that was set to "" before the test ends up
// unset.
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
  // The window records each progress message's parameters in order and takes the done message's
  // WPARAM as the result.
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
    // The worker lives in its own scope so that its destructor, which waits for the request in
    // progress, runs before the final pump.
    ZInstallObj worker;
    worker.m_nDesktopShortcut = desktop;
    worker.m_nAutoRun = autoRun;
    worker.SetPayloadForTest(payload);
    outcome.started = worker.Start(folder, window);
    if (outcome.started) {
      // Pumps only if Start accepted the request, for at most 60 seconds.
      EXPECT_TRUE(win::PumpMessagesUntil([&] { return outcome.done; }, 60000));
    }
    // Read while the worker still exists.
    outcome.failure = worker.LastFailure();
  }
  // Progress posted before 2035 has arrived with it.
  win::PumpMessages();
  // The window is destroyed only after the last pump, so no posted message is lost.
  win::DestroyWindow(window);
  return outcome;
}

// The same key the updater reads, derived from the loaded projectname.
std::string UninstallKey() { return update::UninstallKeyPath(CProjectModuleController::GetInstance()->projectname); }

int ModeOf(const std::string& path) {
  struct stat info {};
  // lstat reports a link itself rather than its target; -1 means the path does not exist.
  if (lstat(path.c_str(), &info) != 0) return -1;
  return static_cast<int>(info.st_mode & 07777);
}

std::vector<std::string> Names(const std::string& folder) { return testenv::FolderEntries(folder); }

// Lines are relative paths: links show their target, folders end in "/", and files carry their
// content and, optionally, their mode.
std::string FolderListing(const std::string& folder, bool modes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A missing folder lists as "-\n", which the uninstall step expects.
  if (!fs::exists(fs::symlink_status(folder, ec))) return "-\n";
  std::vector<std::string> lines;
  // Iteration stops quietly at the first error, so an unreadable part shortens the listing instead
  // of throwing.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::string line = fs::relative(it->path(), folder).string();
    if (it->is_symlink()) {
      line += " -> " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      line += "/";
    } else {
      if (modes) line += " " + std::to_string(ModeOf(it->path().string()));
      line += " " + ziptest::Content(testenv::ReadFile(it->path().string()));
    }
    lines.push_back(line);
  }
  // Sorting makes the listing independent of directory iteration order.
  std::sort(lines.begin(), lines.end());
  std::ostringstream text;
  for (const std::string& line : lines) text << line << "\n";
  return text.str();
}

namespace {

// The version's last character seeds the noise, so v1's and v2's main programs differ. v1 alone
// has old.txt and v2 alone lib/new.so.
std::string PayloadOf(const std::string& version) {
  return Payload(ziptest::Of({
      File("brelo", version + " " + ziptest::NoiseBytes(60000, static_cast<std::uint32_t>(version.back())),
           S_IFREG | 0755),
      File("uninstall", "#!/bin/sh\n# " + version + "\n", S_IFREG | 0755),
      File("config/address.db", version + " addresses", S_IFREG | 0640),
      Folder("Down/"),
      File(version == "v1" ? "old.txt" : "lib/new.so", version + " only", S_IFREG | 0644),
  }));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> WalkInstallLife(const std::string& folder, bool modes) {
  std::vector<std::pair<std::string, std::string>> steps;
  // Each step records its name and the folder's listing at that moment.
  auto step = [&](const char* name) { steps.emplace_back(name, FolderListing(folder, modes)); };

  Outcome first = Install(PayloadOf("v1"), folder);
  EXPECT_EQ(first.result, 0u) << first.failure;
  step("installed");

  // Everything of the second install is unpacked when its desktop entry
  // fails, a file standing where the desktop folder was: every file it
  // replaced gets its old bytes back.
  const std::string desktop = win::DesktopFolder();
  std::error_code ec;
  // The desktop folder is moved aside and a file put in its place, so the second install fails
  // only after unpacking everything.
  std::filesystem::rename(desktop, desktop + ".aside", ec);
  EXPECT_FALSE(ec) << ec.message();
  testenv::WriteFile(desktop, "in the way");
  Outcome failed = Install(PayloadOf("v2"), folder);
  EXPECT_EQ(failed.result, 1u);
  EXPECT_NE(failed.failure.find(DesktopShortcutPath(CProjectModuleController::GetInstance()->brandname)),
            std::string::npos)
      << failed.failure;
  std::filesystem::remove(desktop, ec);
  std::filesystem::rename(desktop + ".aside", desktop, ec);
  EXPECT_FALSE(ec) << ec.message();
  step("install over taken back");
  // The taken-back install must list exactly like the first one, modes included when asked.
  EXPECT_EQ(steps.back().second, steps.front().second) << "every earlier file byte for byte";

  Outcome over = Install(PayloadOf("v2"), folder);
  EXPECT_EQ(over.result, 0u) << over.failure;
  step("installed over");
  EXPECT_EQ(testenv::ReadFile(folder + "/config/address.db"), "v2 addresses");

  // An update: its checked downloads beside their targets, the main program
  // last; a folder where one belongs stops the swap midway.
  using Downloads = std::vector<std::pair<std::string, std::string>>;
  // Writes each download beside its target under kTemporarySuffix and returns the swap items in
  // the given order.
  auto stage = [&](const Downloads& downloads) {
    std::vector<update::SwapItem> items;
    for (const auto& [name, bytes] : downloads) {
      testenv::WriteFile(folder + "/" + name + update::kTemporarySuffix, bytes);
      items.push_back({folder + "/" + name + update::kTemporarySuffix, folder + "/" + name});
    }
    return items;
  };
  // "Down" is a folder from the payload, so its swap fails before brelo, the last item, is
  // reached.
  const Downloads blocked{{"config/address.db", "v3 addresses"}, {"extra.txt", "v3 extra"},
                          {"Down", "v3 cannot land"}, {"brelo", "v3 brelo"}};
  const std::string installedOver = steps.back().second;
  std::string error;
  EXPECT_FALSE(update::SwapFilesIn(stage(blocked), &error));
  step("update put back");
  // Every file as it was; the downloads stay for the next run.
  for (const auto& [name, bytes] : blocked) {
    const std::string temporary = folder + "/" + name + update::kTemporarySuffix;
    EXPECT_EQ(testenv::ReadFile(temporary), bytes) << temporary;
    std::filesystem::remove(temporary, ec);
  }
  EXPECT_EQ(FolderListing(folder, modes), installedOver);

  const std::vector<update::SwapItem> items =
      stage({{"config/address.db", "v3 addresses"}, {"extra.txt", "v3 extra"}, {"brelo", "v3 brelo"}});
  EXPECT_TRUE(update::SwapFilesIn(items, &error)) << error;
  // Only extra.txt is new; it is merged into the list of installed files so the removal also takes
  // it.
  EXPECT_TRUE(MergeInstalledFiles(folder, {"extra.txt"}));
  step("updated");
  EXPECT_EQ(testenv::ReadFile(folder + "/brelo"), "v3 brelo");

  uninstall::RemovalReport report;
  EXPECT_TRUE(uninstall::RemoveInstall(folder, uninstall::InstallNames::FromBrand(), report))
      << uninstall::DescribeProblems(report);
  step("uninstalled");
  // After removal the folder is gone altogether.
  EXPECT_EQ(steps.back().second, "-\n");
  return steps;
}

}  // namespace install::testing
