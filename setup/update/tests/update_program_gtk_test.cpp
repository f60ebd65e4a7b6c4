// The program `update` on an X display (Xvfb in CI): started from its own
// folder it moves into the private work folder and its copy runs from there
// with the copied libraries; started there, it copies nothing again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/tests/local_servers.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/win/process.h"
#include "platform/win/registry.h"
#include "platform/win/version_stamp.h"
#include "platform/win/window.h"
#include "platform/win/shell_folders.h"
#include "setup/update/tests/update_program_support.h"
#include "setup/update/update_check.h"
#include "shell/project_module_controller.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

// The programs started here show GTK windows: under AddressSanitizer they
// take the slow unwinder, so the leak suppressions of GTK's own allocations
// match and a program that ends well ends with 0.
void GiveChildrenTheSlowUnwinder() {
  for (const auto& [name, value] : testenv::ChildSanitizerEnvironment()) setenv(name.c_str(), value.c_str(), 1);
}

using std::chrono::milliseconds;
using update_test::ExeOf;
using update_test::Running;

struct FileId {
  ino_t inode = 0;
  std::int64_t modified = 0;
  bool operator==(const FileId&) const = default;
};

std::vector<FileId> Ids(const std::string& folder) {
  std::vector<FileId> ids;
  for (const std::string& name : testenv::FolderEntries(folder)) {
    struct stat st {};
    stat((folder + "/" + name).c_str(), &st);
    ids.push_back({st.st_ino, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
  }
  return ids;
}

class UpdateProgramGtkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GiveChildrenTheSlowUnwinder();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
    // The window's check fails at once: the page without an update.
    server_.server().Get("/brelo/updatedesc.xml",
                         [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
    server_.Start();
  }

  const std::string work_ = win::CacheHome() + "/Brelo";
  http::testing::LocalHttpServer server_;
  http::testing::ScopedEnv address_{"BRELO_SERVICE_ADDRESS", "127.0.0.1:" + std::to_string(server_.port())};
};

TEST_F(UpdateProgramGtkTest, TheCopyRunsFromTheWorkFolderWithItsLibrariesAndDoesNotCopyAgain) {
  const std::string copy = work_ + "/update";
  win::Process first = win::Process::Start({testenv::BuildPath(UPDATE_PROGRAM)});
  ASSERT_TRUE(first.IsValid());
  ASSERT_EQ(first.Wait(30000), WAIT_OBJECT_0);
  EXPECT_EQ(first.ExitCode(), 0);

  std::vector<pid_t> copies;
  for (int i = 0; i < 500 && copies.empty(); ++i) {
    copies = Running(copy);
    std::this_thread::sleep_for(milliseconds(10));
  }
  ASSERT_EQ(copies.size(), 1u) << "the copy does not run from " << work_;
  // Its window is up: it settled and did not end.
  const bool shown = update_test::WaitUntil(
      [&] {
        for (const win::WindowInfo& window : win::EnumTopLevelWindows()) {
          if (window.pid == copies[0] && window.visible) return true;
        }
        return false;
      },
      std::chrono::seconds(60));
  ASSERT_TRUE(shown) << "the copy showed no window";
  ASSERT_EQ(ExeOf(copies[0]), copy);
  const std::string maps = testenv::ReadFile("/proc/" + std::to_string(copies[0]) + "/maps");
  for (const char* library : {"libbrelo_toolkit.so", "libbrelo_toolkit_gtk.so", "libbrelo_win.so"}) {
    EXPECT_NE(maps.find(work_ + "/" + library), std::string::npos) << library;
  }
  EXPECT_EQ(maps.find(testenv::BuildPath("platform")), std::string::npos) << "a library of the build was loaded";
  kill(copies[0], SIGKILL);  // started by this test, through the program

  // Started from the work folder, it stays there and copies nothing.
  const std::vector<FileId> before = Ids(work_);
  win::StartOptions options;
  options.workingFolder = work_;
  win::Process second = win::Process::Start({copy}, options);
  ASSERT_TRUE(second.IsValid());
  EXPECT_EQ(second.Wait(1500), WAIT_TIMEOUT) << "it ended instead of showing its window";
  EXPECT_EQ(ExeOf(second.Pid()), copy);
  EXPECT_EQ(Running(copy), std::vector<pid_t>{second.Pid()});
  EXPECT_EQ(Ids(work_), before);
  second.Terminate(0);
  second.Wait();
}

// Updates from start to end against the stand-in's release: the copy
// opens on "update available", "立即更新" is clicked through the X server,
// the worker does its flow and the window closes by itself.
class UpdateProgramEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    GiveChildrenTheSlowUnwinder();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
    ASSERT_EQ(xinput::OpenTestDisplay(), "");
    ASSERT_TRUE(Brand().Load(CProjectModuleController::kUpdaterResourceId));
    // The copy outlives the program that started it: it becomes our
    // child, so its end can be read.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // Installed: 2.0.0.9 with an old config file.
    std::filesystem::create_directories(install_ + "/config");
    std::filesystem::copy_file(testenv::BuildPath(STUB_2009), install_ + "/brelo");
    testenv::WriteFile(install_ + "/config/a.txt", "old");
    const std::string key = update::UninstallKeyPath(Brand().projectname);
    ASSERT_EQ(win::RegSetText(key, "DisplayName", Brand().brandname), win::RegStatus::kOk);
    ASSERT_EQ(win::RegSetText(key, "InstallPath", install_), win::RegStatus::kOk);
  }

  // A copy that a failure left with its window up, and the `brelo` it
  // may have started: both started through this test.
  void TearDown() override {
    for (const std::string& program : {work_ + "/update", install_ + "/brelo"}) {
      for (const pid_t pid : Running(program)) {
        kill(pid, SIGKILL);
        update_test::WaitForChild(pid, std::chrono::seconds(10));
      }
    }
  }

  static CProjectModuleController& Brand() { return *CProjectModuleController::GetInstance(); }

  // Publishes the release folder, its sizes stated as `sizes` says
  // (`standin-service release --sizes`), and starts the stand-in with it.
  void Publish(const std::string& lowest, const std::string& sizes = "exact") {
    const std::string data = testenv::MakeTempDir("svc");
    win::Process publish =
        win::Process::Start({testenv::BuildPath(STANDIN_SERVICE), "release", "--data", data, "--from", release_,
                             "--version", "2.0.1.0", "--lowest", lowest, "--sizes", sizes});
    ASSERT_TRUE(publish.IsValid());
    ASSERT_EQ(publish.Wait(60000), WAIT_OBJECT_0);
    ASSERT_EQ(publish.ExitCode(), 0);
    standin::testing::StandinServiceProcess::Options options;
    options.dataFolder = data;
    service_ = std::make_unique<standin::testing::StandinServiceProcess>(options);
    ASSERT_TRUE(service_->IsRunning()) << service_->error();
  }

  std::size_t Descriptions() { return service_->RequestsTo("/brelo/updatedesc.xml").size(); }

  // Starts `update` as `brelo` does after a 44, keeps a screenshot of the
  // copy's window and checks its page (a forced update's has no "下次再说"),
  // clicks "立即更新" and waits for the copy to end.
  void RunAndClick(const std::string& artifact, bool forced) {
    win::Process first = win::Process::Start({testenv::BuildPath(UPDATE_PROGRAM), "Cmd_StartForceUpdata"});
    ASSERT_TRUE(first.IsValid());
    ASSERT_EQ(first.Wait(30000), WAIT_OBJECT_0);
    const pid_t copy = update_test::WaitForOne(work_ + "/update");
    ASSERT_GT(copy, 0);
    ASSERT_TRUE(update_test::WaitUntil([&] { return Descriptions() > 0; }, std::chrono::seconds(10)));
    ASSERT_EQ(Descriptions(), 1u);

    const RECT window = update_test::UpdateWindowOnScreen();
    GdkPixbuf* shot = update_test::ShootPaintedUpdateWindow(window, artifact);
    ASSERT_NE(shot, nullptr) << "the window was not painted";
    const std::string problem = update_test::UpdatePageProblem(shot, forced);
    g_object_unref(shot);
    ASSERT_EQ(problem, "");
    update_test::ClickUpdateNow(window);

    const int status = update_test::WaitForChild(copy, std::chrono::seconds(30));
    // Ended by itself with 0: not killed at exit by a signal.
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the window did not close after the update: " << update_test::DescribeStatus(status);
    // The window's check, the second one on the click, the worker's own.
    EXPECT_EQ(Descriptions(), 3u);
  }

  const std::string install_ = testenv::MakeTempDir("inst") + "/Brelo";
  const std::string release_ = testenv::MakeTempDir("rel") + "/Brelo";
  const std::string work_ = win::CacheHome() + "/Brelo";
  std::unique_ptr<standin::testing::StandinServiceProcess> service_;
};

TEST_F(UpdateProgramEndToEnd, AnOptionalUpdateDownloadsWhatChangedIntoTheWorkFolder) {
  std::filesystem::create_directories(release_ + "/config");
  std::filesystem::copy_file(testenv::BuildPath(STUB_2009), release_ + "/brelo");
  testenv::WriteFile(release_ + "/config/a.txt", "new");
  testenv::WriteFile(release_ + "/b.txt", "added");
  Publish("2.0.0.0");
  RunAndClick("update_program_available", false);

  EXPECT_EQ(testenv::ReadFile(work_ + "/DownFileList/Brelo/config/a.txt"), "new");
  EXPECT_EQ(testenv::ReadFile(work_ + "/DownFileList/Brelo/b.txt"), "added");
  EXPECT_FALSE(std::filesystem::exists(work_ + "/DownFileList/Brelo/brelo"));
  EXPECT_NE(testenv::ReadFile(work_ + "/ZengLiang.cf").find("DownFileList"), std::string::npos);
  // An optional update leaves the install alone.
  EXPECT_EQ(testenv::ReadFile(install_ + "/config/a.txt"), "old");
  EXPECT_FALSE(std::filesystem::exists(install_ + "/b.txt"));
}

// The release's `brelo` carries a new version note: `brelo` is told 44,
// the update replaces the install's files and starts the new `brelo` there.
// So it does when the service's list states no sizes, or 0.
class UpdateProgramListedSizes : public UpdateProgramEndToEnd, public ::testing::WithParamInterface<const char*> {};

TEST_P(UpdateProgramListedSizes, AForcedUpdateReplacesTheInstallAndStartsTheNewBrelo) {
  std::filesystem::create_directories(release_ + "/config");
  std::filesystem::copy_file(testenv::BuildPath(NEW_BRELO), release_ + "/brelo");
  testenv::WriteFile(release_ + "/config/a.txt", "new");
  Publish("2.0.1.0", GetParam());
  win::Process question = win::Process::Start({testenv::BuildPath(UPDATE_PROGRAM), "Cmd_IsNeedForceUpdata"});
  ASSERT_EQ(question.Wait(30000), WAIT_OBJECT_0);
  EXPECT_EQ(question.ExitCode(), 44);
  ASSERT_TRUE(service_->ForgetRequests());

  const std::string report = testenv::MakeTempDir("report") + "/brelo.txt";
  http::testing::ScopedEnv reportTo("RELAUNCH_REPORT", report);
  RunAndClick(std::string("update_program_forced_") + GetParam(), true);

  EXPECT_EQ(win::ReadVersionStamp(install_ + "/brelo"), "2.0.1.0");
  EXPECT_EQ(testenv::ReadFile(install_ + "/config/a.txt"), "new");
  // The new `brelo` ran from the install, in its folder.
  for (int i = 0; i < 500 && testenv::ReadFile(report).empty(); ++i) std::this_thread::sleep_for(milliseconds(10));
  EXPECT_EQ(testenv::ReadFile(report), install_ + "/brelo\n" + install_ + "\n1\n");
}

INSTANTIATE_TEST_SUITE_P(Stated, UpdateProgramListedSizes, ::testing::Values("exact", "none", "zero"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
