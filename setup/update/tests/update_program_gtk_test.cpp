// The program `update` on an X display (Xvfb in CI): started from its own
// folder it moves into the private work folder and its copy runs from there
// with the copied libraries; started there, it copies nothing again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/tests/local_servers.h"
#include "platform/win/process.h"
#include "platform/win/shell_folders.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

using std::chrono::milliseconds;

std::string ExeOf(pid_t pid) {
  char target[PATH_MAX] = {};
  ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// Our processes that run the given program file.
std::vector<pid_t> Running(const std::string& program) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = std::atoi(name.c_str());
    if (ExeOf(pid) == program) found.push_back(pid);
  }
  return found;
}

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
  // Its window is up once it has settled: it did not end.
  std::this_thread::sleep_for(milliseconds(1500));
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

}  // namespace
