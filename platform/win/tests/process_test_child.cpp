// Helper program for the process tests. Modes (argv[1]):
//   exit <n>      exits with n
//   sleep         waits for a signal forever
//   read-stdin    reads standard input to its end, then exits 0
//   report        prints what it was given, one "key=value" line each
//   pid-reuse     checks in a private pid namespace that a handle whose pid
//                 was reused signals nobody (exit 0; 77: no namespace here)
#include <dirent.h>
#include <fcntl.h>
#include <linux/sched.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/command_line.h"
#include "platform/win/process.h"

namespace {

constexpr int kNoNamespace = 77;

std::string ReadWhole(const char* path) {
  std::string bytes;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char chunk[4096];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(got));
  close(fd);
  return bytes;
}

std::string OpenDescriptors() {
  std::string list;
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return "?";
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(dir)) continue;
    list += (list.empty() ? "" : ",") + std::string(entry->d_name);
  }
  closedir(dir);
  return list;
}

int Report(int argc, char** argv) {
  std::string text = win::GetCommandText(argc, argv);
  std::string cmdline = ReadWhole("/proc/self/cmdline");
  for (char& c : cmdline) {
    if (c == '\0') c = '|';
  }
  char cwd[PATH_MAX] = "?";
  if (!getcwd(cwd, sizeof cwd)) std::strcpy(cwd, "?");
  const char* value = std::getenv("TEST_VALUE");
  std::printf("text=%s\n", text.c_str());
  for (int i = 1; i < argc; ++i) std::printf("arg=%s\n", argv[i]);
  std::printf("cmdline=%s\n", cmdline.c_str());
  std::printf("cwd=%s\n", cwd);
  std::printf("value=%s\n", value ? value : "(unset)");
  std::printf("handed-over=%s\n", std::getenv(win::kCommandTextVariable) ? "set" : "unset");
  std::printf("fds=%s\n", OpenDescriptors().c_str());
  return 0;
}

bool WriteProcFile(const char* path, const std::string& text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

// A process of ours with exactly this pid, made by clone3's set_tid.
pid_t StartDecoyWithPid(pid_t wanted) {
  pid_t tids[1] = {wanted};
  clone_args args{};
  args.exit_signal = SIGCHLD;
  args.set_tid = reinterpret_cast<__u64>(tids);
  args.set_tid_size = 1;
  long pid = syscall(SYS_clone3, &args, sizeof args);
  if (pid == 0) {
    for (;;) pause();
  }
  return static_cast<pid_t>(pid);
}

// Runs as pid 1 of the new namespace, where we may choose pids.
int CheckPidReuse(const char* self) {
  win::Process child = win::Process::Start({self, "exit", "7"});
  if (!child.IsValid()) return 10;
  pid_t pid = child.Pid();
  // Reap it behind the handle's back, then hand its pid to another process.
  if (waitpid(pid, nullptr, 0) != pid) return 11;
  pid_t decoy = StartDecoyWithPid(pid);
  if (decoy != pid) return kNoNamespace;

  bool terminated = child.Terminate(4);
  siginfo_t info{};
  waitid(P_PID, decoy, &info, WEXITED | WNOHANG | WNOWAIT);
  bool decoyAlive = info.si_pid == 0;
  DWORD waited = child.Wait(5000);
  std::optional<int> code = child.ExitCode();
  kill(decoy, SIGKILL);
  waitpid(decoy, nullptr, 0);

  if (terminated) return 12;
  if (!decoyAlive) return 13;
  if (waited != WAIT_OBJECT_0) return 14;
  if (code != -1) return 15;
  return 0;
}

int PidReuse(const char* self) {
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) return kNoNamespace;
  if (!WriteProcFile("/proc/self/setgroups", "deny") ||
      !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
    return kNoNamespace;
  }
  pid_t init = fork();
  if (init < 0) return kNoNamespace;
  if (init == 0) _exit(CheckPidReuse(self));
  int status = 0;
  if (waitpid(init, &status, 0) != init || !WIFEXITED(status)) return 20;
  return WEXITSTATUS(status);
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "exit" && argc > 2) return std::atoi(argv[2]);
  if (mode == "sleep") {
    for (;;) pause();
  }
  if (mode == "read-stdin") {
    char chunk[256];
    while (read(0, chunk, sizeof chunk) > 0) {
    }
    return 0;
  }
  if (mode == "report") return Report(argc, argv);
  // _exit: a sanitizer's leak check at exit cannot stop the world from
  // inside the user namespace, and there is nothing of ours to check.
  if (mode == "pid-reuse") _exit(PidReuse(argv[0]));
  std::fprintf(stderr, "unknown mode\n");
  return 2;
}
