// The real `brelo` updated end to end on an X display (Xvfb in CI): an
// install copied from the build, a forced release of the next version on
// the stand-in whose `brelo` differs only in its version note. `brelo` is
// told 44 and starts `update`, whose copy shows the page without
// "下次再说"; "立即更新" is clicked through the X server, the worker replaces
// `brelo` and starts it, and the new `brelo` (asked 33 now) reaches its
// sign-in window at the new version.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/win/process.h"
#include "platform/win/registry.h"
#include "platform/win/shell_folders.h"
#include "platform/win/version_stamp.h"
#include "platform/win/window.h"
#include "setup/update/tests/update_program_support.h"
#include "setup/update/update_check.h"
#include "setup/update/window_module.h"
#include "shell/log_file.h"
#include "shell/project_module_controller.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

CProjectModuleController& Brand() { return *CProjectModuleController::GetInstance(); }

// The next version with the text's length: its last digit raised.
std::string NextVersionOfSameLength(std::string version) {
  if (version.empty() || version.back() < '0' || version.back() > '8') return "";
  ++version.back();
  return version;
}

class BreloUpdateEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
    ASSERT_EQ(xinput::OpenTestDisplay(), "");
    ASSERT_TRUE(Brand().Load(CProjectModuleController::kUpdaterResourceId));
    // The copy of `update` and the `brelo` it starts outlive their
    // parents: they become our children, so their ends can be read.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ASSERT_TRUE(service_.IsRunning()) << service_.error();

    // The install: what `brelo` needs up to its sign-in window. The
    // libraries are found by the programs' absolute run path; the skin is
    // the build's.
    const std::string bin = fs::path(testenv::BuildPath(BRELO_PROGRAM)).parent_path();
    fs::create_directories(install_ + "/config");
    fs::copy_file(bin + "/brelo", install_ + "/brelo");
    fs::copy_file(bin + "/update", install_ + "/update");
    fs::copy_file(bin + "/" + update::kWindowModule, install_ + "/" + update::kWindowModule);
    fs::copy_file(bin + "/config/address.db", install_ + "/config/address.db");
    fs::create_directory_symlink(testenv::BuildPath(SKIN_FOLDER), install_ + "/skin");
    const std::string key = update::UninstallKeyPath(Brand().projectname);
    ASSERT_EQ(win::RegSetText(key, "DisplayName", Brand().brandname), win::RegStatus::kOk);
    ASSERT_EQ(win::RegSetText(key, "InstallPath", install_), win::RegStatus::kOk);

    // The release: the same files, `brelo` with the next version's note.
    installed_ = win::ReadVersionStamp(install_ + "/brelo").value_or("");
    next_ = NextVersionOfSameLength(installed_);
    ASSERT_NE(next_, "") << "the build's version " << installed_;
    fs::create_directories(release_ + "/config");
    fs::copy_file(bin + "/update", release_ + "/update");
    fs::copy_file(bin + "/" + update::kWindowModule, release_ + "/" + update::kWindowModule);
    fs::copy_file(bin + "/config/address.db", release_ + "/config/address.db");
    ASSERT_EQ(update_test::CopyWithVersionNote(bin + "/brelo", release_ + "/brelo", installed_, next_), "");
    std::string printed;
    ASSERT_EQ(service_.PublishRelease({"--from", release_, "--version", next_, "--lowest", next_}, &printed), 0)
        << printed;
  }

  // Starts the install's `brelo` as a teacher does, its output (and that
  // of what it starts) kept. The UI script runs only in a `brelo` that goes
  // on to its sign-in window: it photographs it.
  win::Process StartBrelo() {
    const std::string folder = testenv::MakeTempDir("brelo");
    const std::string script = "wait ZLoginDlg 90000\npainted ZLoginDlg signin-window-painted\n";
    testenv::WriteFile(folder + "/script.txt", script + "shot ZLoginDlg " + signInShot_ + "\n");
    output_ = folder + "/output.txt";
    const int out = open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    win::StartOptions options;
    options.environment = testenv::ChildSanitizerEnvironment();
    options.environment.emplace_back("BRELO_UI_SCRIPT", folder + "/script.txt");
    options.environment.emplace_back("GDK_GL", "disable");
    options.stdOutput = out;
    options.stdError = out;
    win::Process brelo = win::Process::Start({install_ + "/brelo"}, options);
    close(out);
    return brelo;
  }

  // Whatever of the chain a failure left running: the copy of `update` and
  // a `brelo` of the install, started through this test.
  void TearDown() override {
    for (const std::string& program : {work_ + "/update", install_ + "/brelo"}) {
      for (const pid_t pid : update_test::Running(program)) {
        kill(pid, SIGKILL);
        update_test::WaitForChild(pid, 10s);
      }
    }
  }

  std::string Output() const { return "\n--- brelo, update and the new brelo said:\n" + testenv::ReadFile(output_); }

  // A visible sign-in window of the process.
  static bool ShowsSignIn(pid_t pid) {
    for (const win::WindowInfo& window : win::EnumTopLevelWindows())
      if (window.className == "ZLoginDlg" && window.visible && window.pid == pid) return true;
    return false;
  }

  standin::testing::StandinServiceProcess service_;
  const std::string install_ = testenv::MakeTempDir("inst") + "/Brelo";
  const std::string release_ = testenv::MakeTempDir("rel") + "/Brelo";
  const std::string work_ = win::CacheHome() + "/Brelo";
  const std::string signInShot_ = toolkit::testing::ArtifactPath("brelo_update_new_signin.png");
  std::string installed_;
  std::string next_;
  std::string output_;
};

TEST_F(BreloUpdateEndToEnd, AForcedReleaseReplacesBreloWhichRestartsAtTheNewVersionToItsSignIn) {
  fs::remove(signInShot_);
  win::Process first = StartBrelo();
  ASSERT_TRUE(first.IsValid());
  // Told 44, it starts `update` for the window and quits.
  ASSERT_EQ(first.Wait(60000), WAIT_OBJECT_0) << Output();
  EXPECT_EQ(first.ExitCode(), 0) << Output();
  // Its start log (each start writes it anew).
  const std::string firstLog = testenv::ReadFile(StartupLogPath(Brand().projectname));
  EXPECT_NE(firstLog.find("需要更新"), std::string::npos) << firstLog;
  EXPECT_EQ(firstLog.find("不需更新"), std::string::npos) << firstLog;

  const pid_t copy = update_test::WaitForOne(work_ + "/update", 30s);
  ASSERT_GT(copy, 0) << "no copy of update runs from " << work_ << Output();
  const RECT window = update_test::UpdateWindowOnScreen();
  GdkPixbuf* shot = update_test::ShootPaintedUpdateWindow(window, "brelo_update_forced_window", 60s);
  ASSERT_NE(shot, nullptr) << "the update window was not painted" << Output();
  const std::string problem = update_test::UpdatePageProblem(shot, true);
  g_object_unref(shot);
  ASSERT_EQ(problem, "");
  update_test::ClickUpdateNow(window);

  const int status = update_test::WaitForChild(copy, 90s);
  if (status == -1) {
    // What the screen shows instead, for the person reading the failure.
    const SIZE screen = xinput::ScreenSize();
    if (GdkPixbuf* stuck = xinput::Screenshot(RECT{0, 0, screen.cx, screen.cy})) {
      xinput::SavePng(stuck, toolkit::testing::ArtifactPath("brelo_update_stuck.png"));
      g_object_unref(stuck);
    }
  }
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the window did not close after the update: " << update_test::DescribeStatus(status) << Output();
  EXPECT_EQ(win::ReadVersionStamp(install_ + "/brelo"), next_);
  // Only the changed file came down.
  EXPECT_FALSE(service_.RequestsTo("/brelo/files/brelo").empty());
  EXPECT_TRUE(service_.RequestsTo("/brelo/files/update").empty());
  EXPECT_TRUE(service_.RequestsTo("/brelo/files/config/address.db").empty());

  // The new `brelo`, started by the worker from the install.
  const pid_t brelo = update_test::WaitForOne(install_ + "/brelo", 30s);
  ASSERT_GT(brelo, 0) << "no brelo runs from " << install_ << Output();
  EXPECT_EQ(win::ReadVersionStamp("/proc/" + std::to_string(brelo) + "/exe"), next_);
  const bool signedIn = update_test::WaitUntil(
      [&] { return fs::exists(signInShot_) && ShowsSignIn(brelo); }, 90s);
  EXPECT_TRUE(signedIn) << "the new brelo did not show its sign-in window" << Output();
  EXPECT_EQ(update_test::ExeOf(brelo), install_ + "/brelo");

  // Asked again at its start, `update` said no.
  const std::string secondLog = testenv::ReadFile(StartupLogPath(Brand().projectname));
  EXPECT_NE(secondLog.find("不需更新"), std::string::npos) << secondLog;
  EXPECT_EQ(secondLog.find("需要更新"), std::string::npos) << secondLog;

  ASSERT_EQ(kill(brelo, SIGTERM), 0);
  const int ended = update_test::WaitForChild(brelo, 30s);
  EXPECT_TRUE(ended != -1 && WIFSIGNALED(ended) && WTERMSIG(ended) == SIGTERM)
      << "the new brelo, sent SIGTERM: " << update_test::DescribeStatus(ended);
}

}  // namespace
