// The installation worker where other processes take part: a child that
// meets a full disk or a folder it may not write, which registers nothing;
// a program running from the folder through a reinstall; and the built
// `update` finding what was installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/process.h"
#include "platform/win/registry.h"
#include "setup/install/install_register.h"
#include "setup/install/tests/worker_test_support.h"
#include "setup/update/update_check.h"
#include "shell/install_manifest.h"
#include "shell/project_module_controller.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace install::testing {
namespace {

namespace fs = std::filesystem;

struct ChildRun {
  int code = -1;
  std::string printed;
};

ChildRun RunProgram(const std::vector<std::string>& argv) {
  const std::string outPath = testenv::MakeTempDir("out") + "/stdout.txt";
  int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  win::StartOptions options;
  options.stdOutput = out;
  options.environment = testenv::ChildSanitizerEnvironment();
  win::Process process = win::Process::Start(argv, options);
  close(out);
  ChildRun run;
  if (!process.IsValid()) return run;
  if (process.Wait(120000) != WAIT_OBJECT_0) {
    process.Terminate(99);
    process.Wait();
  }
  run.code = process.ExitCode().value_or(-1);
  run.printed = testenv::ReadFile(outPath);
  return run;
}

ChildRun InstallInChild(const std::string& payload, const std::string& folder, std::vector<std::string> limits) {
  const std::string file = testenv::MakeTempDir("payload") + "/payload.zip";
  testenv::WriteFile(file, payload);
  std::vector<std::string> argv{testenv::BuildPath(INSTALL_CHILD), file, folder};
  argv.insert(argv.end(), limits.begin(), limits.end());
  return RunProgram(argv);
}

void ExpectNothingRegistered(const std::string& folder) {
  std::vector<win::RegValue> values;
  EXPECT_EQ(win::RegListValues(UninstallKey(), values), win::RegStatus::kNotFound);
  EXPECT_FALSE(fs::exists(folder + "/" + kInstalledFilesName));
  EXPECT_FALSE(fs::exists(MenuFolder(CProjectModuleController::GetInstance()->brandname)));
}

using InstallWorkerProcess = FreshHome;

TEST_F(InstallWorkerProcess, AFullDiskFailsTheInstallAndRegistersNothing) {
  const std::string folder = home_ + "/Brelo";
  const std::string payload =
      Payload(ziptest::Of({File("brelo", "small", S_IFREG | 0755), File("big.so", ziptest::NoiseBytes(1 << 20, 7))}));
  ChildRun run = InstallInChild(payload, folder, {"--fsize", "65536"});
  EXPECT_EQ(run.code, 1) << run.printed;
  EXPECT_NE(run.printed.find("写入文件:" + folder + "/big.so 失败"), std::string::npos) << run.printed;
  ExpectNothingRegistered(folder);
  // No half-written file under the entry's name.
  EXPECT_FALSE(fs::exists(folder + "/big.so"));

  // Without the limit the same child installs.
  ChildRun whole = InstallInChild(payload, folder, {});
  EXPECT_EQ(whole.code, 0) << whole.printed;
  EXPECT_EQ(update::GetMainProgramPath(), folder + "/brelo");
}

TEST_F(InstallWorkerProcess, AFolderTheUserMayNotWriteFailsTheInstall) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to start a child as another user";
  // Reachable by everyone, writable by root only; outside our private
  // folder, which the other user cannot enter.
  char pattern[] = "/tmp/brelo-unwritable-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string parent = pattern;
  struct Remover {
    std::string path;
    ~Remover() { fs::remove_all(path); }
  } remover{parent};
  ASSERT_EQ(chmod(parent.c_str(), 0755), 0);
  const std::string folder = parent + "/Brelo";
  ChildRun run = InstallInChild(Payload(ziptest::Of({File("brelo", "x", S_IFREG | 0755)})), folder,
                                {"--uid", "65534"});
  EXPECT_EQ(run.code, 1) << run.printed;
  EXPECT_NE(run.printed.find("创建文件夹:" + folder + " 失败"), std::string::npos) << run.printed;
  EXPECT_TRUE(testenv::FolderEntries(parent).empty());
  ExpectNothingRegistered(folder);
}

std::string ExeTarget(pid_t pid) {
  std::error_code ec;
  return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
}

TEST_F(InstallWorkerProcess, AProgramRunningFromTheFolderRunsOnThroughAReinstall) {
  const std::string folder = home_ + "/Brelo";
  const std::string oldProgram = testenv::ReadFile("/bin/sleep");
  ASSERT_FALSE(oldProgram.empty());
  ASSERT_EQ(Install(Payload(ziptest::Of({File("brelo", oldProgram, S_IFREG | 0755)})), folder).result, 0u);

  win::Process running = win::Process::Start({folder + "/brelo", "300"});
  ASSERT_TRUE(running.IsValid());
  const pid_t pid = running.Pid();
  for (int i = 0; i < 500 && ExeTarget(pid) != folder + "/brelo"; ++i) usleep(10000);
  ASSERT_EQ(ExeTarget(pid), folder + "/brelo");

  const std::string newProgram = oldProgram + "new version";
  Outcome again = Install(Payload(ziptest::Of({File("brelo", newProgram, S_IFREG | 0755)})), folder);
  EXPECT_EQ(again.result, 0u) << again.failure;
  EXPECT_EQ(testenv::ReadFile(folder + "/brelo"), newProgram);
  // Still running, from its old file, which the new one replaced by name.
  EXPECT_EQ(running.Wait(0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(ExeTarget(pid), folder + "/brelo (deleted)");
  EXPECT_EQ(testenv::ReadFile("/proc/" + std::to_string(pid) + "/exe"), oldProgram);
  running.Terminate(0);
  running.Wait();
}

TEST_F(InstallWorkerProcess, TheUpdaterFindsTheInstallAndItsVersion) {
  standin::testing::StandinServiceProcess service;
  ASSERT_TRUE(service.IsRunning()) << service.error();
  const std::string folder = home_ + "/.local/share/Brelo";
  const std::string installed = testenv::ReadFile(testenv::BuildPath(STUB_2009));
  ASSERT_EQ(Install(Payload(ziptest::Of({File("brelo", installed, S_IFREG | 0755)})), folder).result, 0u);

  const std::string release = testenv::MakeTempDir("release") + "/Brelo";
  fs::create_directories(release);
  testenv::WriteFile(release + "/brelo", installed);
  // 44: a forced update is needed, which `update` answers only for an
  // install it found, by its version (2.0.0.9): 33 for a lowest below it.
  const std::pair<const char*, int> cases[] = {{"2.0.1.0", 44}, {"2.0.0.0", 33}};
  for (const auto& [lowest, code] : cases) {
    SCOPED_TRACE(lowest);
    ASSERT_EQ(service.PublishRelease({"--from", release, "--version", "2.0.1.0", "--lowest", lowest}), 0);
    ChildRun run = RunProgram({testenv::BuildPath(UPDATE_PROGRAM), "Cmd_IsNeedForceUpdata"});
    EXPECT_EQ(run.code, code) << run.printed;
  }
}

}  // namespace
}  // namespace install::testing
