// The installation worker where other processes take part: a child that
// meets a full disk or a folder it may not write, which registers nothing;
// a program running from the folder through a reinstall; the built
// `update` finding what was installed; and an install's life on a FAT file
// system mounted from an image.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/process.h"
#include "platform/win/registry.h"
#include "setup/install/install_path.h"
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

ChildRun RunProgram(const std::vector<std::string>& argv, bool withErrors = false) {
  const std::string outPath = testenv::MakeTempDir("out") + "/stdout.txt";
  int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  win::StartOptions options;
  options.stdOutput = out;
  if (withErrors) options.stdError = out;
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

// The first of the system's programs found by that name, or empty.
std::string SystemProgram(const std::string& name) {
  for (const char* folder : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
    if (access((folder + name).c_str(), X_OK) == 0) return folder + name;
  }
  return "";
}

bool IsMountPoint(const std::string& path) {
  std::istringstream table(testenv::ReadFile("/proc/self/mountinfo"));
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    if (fields >> id >> parent >> device >> root >> point && point == path) return true;
  }
  return false;
}

// A small FAT file system for one test: the kernel's vfat on a loop device
// where the kernel has it, else exFAT through FUSE (a kernel may have
// neither built in, as CI's has not). Both refuse hard links.
class FatMount {
 public:
  FatMount() = default;
  FatMount(const FatMount&) = delete;
  FatMount& operator=(const FatMount&) = delete;
  ~FatMount() {
    if (IsMountPoint(point_)) RunProgram({SystemProgram("umount"), point_});
    if (fuse_.IsValid() && fuse_.Wait(30000) != WAIT_OBJECT_0) {
      fuse_.Terminate(9);
      fuse_.Wait();
    }
    if (!loop_.empty()) RunProgram({SystemProgram("losetup"), "-d", loop_});
  }

  // Empty when mounted; otherwise why not.
  std::string Mount() {
    if (geteuid() != 0) return "mounting a file system image needs root";
    const std::string dir = testenv::MakeTempDir("fat");
    const std::string image = dir + "/fat.img";
    point_ = dir + "/mnt";
    testenv::WriteFile(image, "");
    if (mkdir(point_.c_str(), 0755) != 0 || truncate(image.c_str(), 32 << 20) != 0) return "cannot make the image";
    std::string why = MountVfat(image);
    if (why.empty()) return "";
    const std::string exfat = MountExfat(image);
    if (exfat.empty()) return "";
    return "no FAT file system could be mounted: vfat: " + why + "; exFAT: " + exfat;
  }

  const std::string& Point() const { return point_; }
  const std::string& Kind() const { return kind_; }

 private:
  std::string MountVfat(const std::string& image) {
    const std::string mkfs = SystemProgram("mkfs.vfat");
    if (mkfs.empty()) return "no mkfs.vfat (dosfstools)";
    ChildRun made = RunProgram({mkfs, image}, true);
    if (made.code != 0) return made.printed;
    ChildRun mounted = RunProgram({SystemProgram("mount"), "-t", "vfat", "-o", "loop", image, point_}, true);
    if (mounted.code != 0 || !IsMountPoint(point_)) return mounted.printed;
    kind_ = "vfat";
    return "";
  }

  std::string MountExfat(const std::string& image) {
    const std::string mkfs = SystemProgram("mkfs.exfat");
    const std::string fuse = SystemProgram("mount.exfat-fuse");
    if (mkfs.empty() || fuse.empty()) return "no mkfs.exfat or mount.exfat-fuse (exfatprogs, exfat-fuse)";
    if (access("/dev/fuse", R_OK | W_OK) != 0) return "no /dev/fuse";
    ChildRun made = RunProgram({mkfs, image}, true);
    if (made.code != 0) return made.printed;
    ChildRun loop = RunProgram({SystemProgram("losetup"), "--find", "--show", image});
    if (loop.code != 0 || loop.printed.empty()) return "no loop device: " + loop.printed;
    loop_ = loop.printed.substr(0, loop.printed.find('\n'));
    // In the foreground (its debug mode), so its pid is ours to wait for.
    const std::string log = testenv::MakeTempDir("fuse") + "/exfat.log";
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    win::StartOptions options;
    options.stdOutput = out;
    options.stdError = out;
    fuse_ = win::Process::Start({fuse, "-d", loop_, point_}, options);
    close(out);
    if (!fuse_.IsValid()) return "mount.exfat-fuse did not start";
    // Mounted, or the daemon gave up (30 s at most).
    for (int i = 0; i < 3000 && !IsMountPoint(point_) && fuse_.Wait(10) == static_cast<DWORD>(WAIT_TIMEOUT); ++i) {
    }
    if (!IsMountPoint(point_)) return testenv::ReadFile(log).substr(0, 400);
    kind_ = "exFAT (FUSE)";
    return "";
  }

  std::string point_;
  std::string loop_;
  std::string kind_;
  win::Process fuse_;
};

using InstallWorkerProcess = FreshHome;

// The same life as on this file system, on one without hard links: the old
// bytes are kept by copies, and each step ends alike (modes aside, which
// FAT does not keep).
TEST_F(InstallWorkerProcess, OnAFatFileSystemEveryStepEndsAsOnThisOne) {
  FatMount fat;
  const std::string why = fat.Mount();
  if (!why.empty()) GTEST_SKIP() << why;
  RecordProperty("file_system", fat.Kind());
  testenv::WriteFile(fat.Point() + "/probe", "x");
  ASSERT_NE(link((fat.Point() + "/probe").c_str(), (fat.Point() + "/probe2").c_str()), 0)
      << fat.Kind() << " was to refuse hard links";
  ASSERT_EQ(unlink((fat.Point() + "/probe").c_str()), 0);
  // The wizard's check finds the folder writable without unnamed files.
  EXPECT_EQ(CheckInstallFolder(fat.Point() + "/Brelo", 1 << 20), "");

  const auto here = WalkInstallLife(home_ + "/Brelo", /*modes=*/false);
  const auto onFat = WalkInstallLife(fat.Point() + "/Brelo", /*modes=*/false);
  ASSERT_EQ(onFat.size(), here.size());
  for (std::size_t i = 0; i < here.size(); ++i) {
    EXPECT_EQ(onFat[i].first, here[i].first);
    EXPECT_EQ(onFat[i].second, here[i].second) << fat.Kind() << ", " << here[i].first;
  }
  EXPECT_TRUE(testenv::FolderEntries(fat.Point()).empty()) << "nothing left beside the folder";
}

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
