// A download that the file size limit stops (as a full disk would): in a
// child process under RLIMIT_FSIZE the task ends with 3, keeps what it could
// write and leaves no descriptor open behind it.
#include "setup/update/download_task.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/http/tests/local_servers.h"
#include "testing/test_env.h"

namespace update {
namespace {

constexpr std::size_t kLimit = 64 * 1024;
constexpr std::size_t kBodySize = 3 * kLimit;

int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
  }
  return count - 1;  // the directory's own
}

// The child's findings as its exit code: 0 when all held, else the first
// that did not.
int RunLimited(const std::string& url, const std::string& folder) {
  // The signal would end the process; ignored, the write fails with EFBIG.
  signal(SIGXFSZ, SIG_IGN);
  // The first transfer opens what the process keeps (libcurl and its
  // globals), so the count is taken after it.
  ZDownLoadTask warm;
  if (warm.Download(url + "?small", folder + "/small", false) != ZDownLoadTask::kOk) return 10;
  rlimit limit{kLimit, kLimit};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
  int before = OpenDescriptors();
  ZDownLoadTask task;
  int result = task.Download(url, folder + "/big", false);
  if (result != ZDownLoadTask::kFileFailed) return 20 + result;
  if (OpenDescriptors() != before) return 30;
  if (task.done() != static_cast<std::int64_t>(kLimit)) return 31;
  if (testenv::ReadFile(folder + "/big") != http::testing::PatternBytes(kLimit)) return 32;
  return 0;
}

TEST(DownloadTaskFileSizeTest, AWriteTheLimitRefusesEndsWithThreeAndReleasesEverything) {
  http::testing::LocalHttpServer server;
  server.server().Get("/big", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(http::testing::PatternBytes(request.has_param("small") ? 100 : kBodySize),
                         "application/octet-stream");
  });
  server.Start();
  std::string folder = testenv::MakeTempDir("limited");
  std::string url = server.Url("/big");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(RunLimited(url, folder));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "20 + n: result n; 30: a descriptor left open; 31/32: what was written";
}

}  // namespace
}  // namespace update
