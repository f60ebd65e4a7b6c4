// Relaunching from the work folder (the libraries a maps text names, the
// copy under temporary names, the start, the failures that leave nothing
// behind) and the running-program prompts, answered by a script while a
// peer holds the mutexes.
#include "setup/update/relaunch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/message_box.h"
#include "platform/http/tests/local_servers.h"
#include "platform/win/named_mutex.h"
#include "setup/update/window/update_app.h"
#include "shell/project_module_controller.h"
#include "testing/peer_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace update {
namespace {

using std::chrono::milliseconds;

// Input lines follow the /proc/<pid>/maps layout, with the path starting after the inode field.
TEST(BreloLibrariesInMaps, TakesEachLoadedBreloLibraryOnce) {
  const std::string maps =
      "55d0c0a00000-55d0c0a80000 r--p 00000000 08:01 131 /opt/brelo/update\n"
      "7f10a0000000-7f10a0100000 r--p 00000000 08:01 200 /opt/brelo/libbrelo_toolkit.so\n"
      "7f10a0100000-7f10a0200000 r-xp 00100000 08:01 200 /opt/brelo/libbrelo_toolkit.so\n"
      "7f10a0300000-7f10a0400000 r--p 00000000 08:01 201 /opt/brelo/libbrelo_win.so\n"
      "7f10a0500000-7f10a0600000 r--p 00000000 08:01 300 /usr/lib/x86_64-linux-gnu/libgtk-3.so.0.2406.32\n"
      "7f10a0600000-7f10a0700000 r--p 00000000 08:01 301 /usr/lib/libbrelo_old.so.1\n"
      "7f10a0700000-7f10a0800000 r--p 00000000 08:01 302 /opt/brelo/libbrelo_gone.so (deleted)\n"
      "7f10a0800000-7f10a0900000 r--p 00000000 08:01 303 /opt/my libs/libbrelo_toolkit_gtk.so\n"
      "7f10a0900000-7f10a0a00000 rw-p 00000000 00:00 0 \n"
      "7ffd1c000000-7ffd1c021000 rw-p 00000000 00:00 0                          [stack]\n"
      "7f10a0b00000-7f10a0c00000 r--p 00000000 08:01 304 /opt/brelo/mylibbrelo_x.so\n"
      "7f10a0c00000-7f10a0d00000 r--p 00000000 08:01 305 /opt/brelo/libbrelo_.so";
  // Each library is taken once, in first-seen order; toolkit is on two lines but listed once.
  // Names must start with "libbrelo_" and end in ".so". That drops libgtk, ".so.1",
  // "mylibbrelo_x.so" and the "(deleted)" line. A path with a space is kept whole, and
  // "libbrelo_.so" with nothing after the underscore still counts.
  EXPECT_EQ(BreloLibrariesInMaps(maps),
            (std::vector<std::string>{"/opt/brelo/libbrelo_toolkit.so", "/opt/brelo/libbrelo_win.so",
                                      "/opt/my libs/libbrelo_toolkit_gtk.so", "/opt/brelo/libbrelo_.so"}));
  // Empty text gives an empty list.
  EXPECT_TRUE(BreloLibrariesInMaps("").empty());
}

class RelaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = testenv::MakeTempDir("install");
    work_ = testenv::MakeTempDir("work");
    // The work folder is private to the user, and the copies made in it are expected at 0700 as
    // well.
    ASSERT_EQ(chmod(work_.c_str(), 0700), 0);
    program_ = source_ + "/update";
    // The program is the report child built with the tests, so starting it writes the report file.
    std::filesystem::copy_file(testenv::BuildPath(REPORT_CHILD), program_);
    for (const char* name : {"libbrelo_a.so", "libbrelo_b.so"}) {
      testenv::WriteFile(source_ + "/" + name, std::string("library ") + name);
      libraries_.push_back(source_ + "/" + name);
    }
    // The report lives in its own folder, so its existence alone shows that something was started.
    report_ = testenv::MakeTempDir("report") + "/report.txt";
  }

  // What the started copy reported: exe, working folder, argument count.
  // The file is there before its lines are: they are waited for.
  std::vector<std::string> WaitForReport() {
    std::string text;
    // Tries up to 500 times, 10 ms apart (about 5 s), until three newline-ended lines have
    // arrived.
    for (int i = 0; i < 500; ++i) {
      text = testenv::ReadFile(report_);
      if (std::count(text.begin(), text.end(), '\n') >= 3) break;
      std::this_thread::sleep_for(milliseconds(10));
    }
    std::vector<std::string> lines;
    // Each line the child writes ends in a newline, so every line is cut at its own '\n'.
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }

  std::string source_, work_, program_, report_;
  std::vector<std::string> libraries_;
};

TEST_F(RelaunchTest, CopiesProgramAndLibrariesPrivatelyAndStartsTheCopyThere) {
  // RELAUNCH_REPORT is set for this scope, and the started copy inherits it from this process's
  // environment.
  http::testing::ScopedEnv report("RELAUNCH_REPORT", report_);
  ASSERT_EQ(RelaunchInto(work_, program_, libraries_), Relaunch::kStarted);
  // The copy runs as work_/update, with work_ as its working folder and an argument count of 1,
  // meaning no arguments were passed.
  EXPECT_EQ(WaitForReport(), (std::vector<std::string>{work_ + "/update", work_, "1"}));
  // Only the final names: no temporary file stays.
  EXPECT_EQ(testenv::FolderEntries(work_), (std::vector<std::string>{"libbrelo_a.so", "libbrelo_b.so", "update"}));
  // The program and both libraries must each be at 0700 with the same bytes as their source.
  for (const std::string& name : {std::string("update"), std::string("libbrelo_a.so"), std::string("libbrelo_b.so")}) {
    SCOPED_TRACE(name);
    struct stat st {};
    ASSERT_EQ(stat((work_ + "/" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(testenv::ReadFile(work_ + "/" + name), testenv::ReadFile(source_ + "/" + name));
  }
}

TEST_F(RelaunchTest, ACopyAlreadyInTheWorkFolderCopiesNothing) {
  http::testing::ScopedEnv report("RELAUNCH_REPORT", report_);
  std::filesystem::copy_file(program_, work_ + "/update");
  // The program already runs from the work folder, so nothing is copied, no library appears there
  // and nothing is started.
  EXPECT_EQ(RelaunchInto(work_, work_ + "/update", libraries_), Relaunch::kAlreadyThere);
  EXPECT_EQ(testenv::FolderEntries(work_), std::vector<std::string>{"update"});
  // 50 ms gives a wrongly started child time to write; the missing report shows nothing ran.
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_FALSE(std::filesystem::exists(report_));
}

TEST_F(RelaunchTest, AnyFailureStartsNothingAndLeavesNothingBehind) {
  http::testing::ScopedEnv report("RELAUNCH_REPORT", report_);
  struct Case {
    const char* what;
    std::string work;
    std::string program;
    std::vector<std::string> libraries;
  };
  // This library is never created, so reading it must fail.
  const std::string gone = source_ + "/libbrelo_gone.so";
  const Case cases[] = {
      {"no work folder", "", program_, libraries_},
      {"a library that cannot be read", work_, program_, {libraries_[0], gone}},
      {"a program that cannot be read", work_, source_ + "/missing", libraries_},
      {"a work folder that is not there", work_ + "/missing", program_, libraries_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RelaunchInto(c.work, c.program, c.libraries), Relaunch::kNotDone);
    EXPECT_TRUE(testenv::FolderEntries(work_).empty());
  }
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_FALSE(std::filesystem::exists(report_));
}

// ---- the running-program prompts ----

class ProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each probe test starts from the updater's brand record, and the load must succeed.
    ASSERT_TRUE(CProjectModuleController::GetInstance()->Load(CProjectModuleController::kUpdaterResourceId));
  }

  // A peer that holds the mutex for `ms`, once it holds it.
  static std::unique_ptr<testenv::PeerProcess> Hold(const std::string& name, int ms) {
    // Starts the holder with the mutex name and duration, then polls up to 500 times, 10 ms apart,
    // until the mutex exists. The probe then sees it held from its first look.
    auto peer = std::make_unique<testenv::PeerProcess>(
        std::vector<std::string>{testenv::BuildPath(MUTEX_HOLDER), name, std::to_string(ms)});
    for (int i = 0; i < 500 && !win::NamedMutex::Exists(name); ++i) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_TRUE(win::NamedMutex::Exists(name));
    return peer;
  }

  // firstGrace is how long the first look waits for a program that is quitting. Polling every 20
  // ms keeps the tests fast.
  static ProbeOptions Quick(milliseconds grace = milliseconds(300)) {
    ProbeOptions options;
    options.firstGrace = grace;
    options.pollEvery = milliseconds(20);
    return options;
  }

  // Every prompt must be a Retry/Cancel box; the texts are returned in the order they were shown.
  static std::vector<std::string> Texts(const desktop::MessageBoxScript& script) {
    std::vector<std::string> texts;
    for (const desktop::MessageBoxRequest& request : script.Requests()) {
      EXPECT_EQ(request.type, desktop::MB_RETRYCANCEL);
      texts.push_back(request.text);
    }
    return texts;
  }

  // kInstance and kBrowser are the mutex names probed; kCloseBrelo and kCloseBrowser are the
  // prompt texts expected for each.
  static constexpr char kInstance[] = "Brelo@Instance";
  static constexpr char kBrowser[] = "Global\\DorvikBrowserUniqueMutex";
  static constexpr char kCloseBrelo[] = "请关闭贝乐英语程序后再更新!";
  static constexpr char kCloseBrowser[] = "请关闭Pelio浏览器后再更新!";
};

TEST_F(ProbeTest, NothingRunningAsksNothing) {
  // The script records every box that is shown, and none is expected here.
  desktop::MessageBoxScript script;
  EXPECT_TRUE(WaitForRunningPrograms(Quick()));
  EXPECT_TRUE(script.Requests().empty());
}

TEST_F(ProbeTest, ARunningBreloKeepsThePromptUpUntilCancel) {
  auto peer = Hold(kInstance, 60000);
  // The answers are used in order. Each retry looks again while the peer still holds the mutex,
  // and the cancel ends the wait with false, so there are three prompts.
  desktop::MessageBoxScript script({desktop::IDRETRY, desktop::IDRETRY, desktop::IDCANCEL});
  EXPECT_FALSE(WaitForRunningPrograms(Quick()));
  EXPECT_EQ(Texts(script), std::vector<std::string>(3, kCloseBrelo));
}

TEST_F(ProbeTest, RetryAfterBreloEndedGoesOn) {
  int probes = 0;
  ProbeOptions options = Quick(milliseconds(0));
  // Running for the first look and the first retry.
  options.isRunning = [&](const std::string& name) { return name == kInstance && probes++ < 2; };
  desktop::MessageBoxScript script({desktop::IDRETRY, desktop::IDRETRY});
  EXPECT_TRUE(WaitForRunningPrograms(options));
  EXPECT_EQ(Texts(script), std::vector<std::string>(2, kCloseBrelo));
  EXPECT_EQ(script.AnswersLeft(), 0u);
}

TEST_F(ProbeTest, TheFirstProbeWaitsForABreloThatIsQuitting) {
  // The peer lets go after 400 ms, well inside the 3000 ms grace, so the first look waits it out
  // and never prompts.
  auto peer = Hold(kInstance, 400);
  desktop::MessageBoxScript script;
  EXPECT_TRUE(WaitForRunningPrograms(Quick(milliseconds(3000))));
  EXPECT_TRUE(script.Requests().empty());
}

TEST_F(ProbeTest, TheBrowserIsAskedForAfterBrelo) {
  auto browser = Hold(kBrowser, 60000);
  {
    // With only the browser's mutex held, every prompt names the browser.
    desktop::MessageBoxScript script({desktop::IDRETRY, desktop::IDCANCEL});
    EXPECT_FALSE(WaitForRunningPrograms(Quick()));
    EXPECT_EQ(Texts(script), std::vector<std::string>(2, kCloseBrowser));
  }
  auto brelo = Hold(kInstance, 60000);
  desktop::MessageBoxScript script({desktop::IDRETRY});
  // With both held, the zero grace makes the first look prompt at once, and Brelo's prompt comes
  // before the browser's.
  EXPECT_FALSE(WaitForRunningPrograms(Quick(milliseconds(0))));
  // Retry on brelo's prompt, then the script's cancel there.
  EXPECT_EQ(Texts(script), std::vector<std::string>(2, kCloseBrelo));
}

}  // namespace
}  // namespace update
