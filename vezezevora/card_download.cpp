// Fetching an image given by address. Each call gets a folder of its own
// (mkdtemp), so two objects fetching the same name at the same time never
// read each other's bytes, and the address only ever reaches wget as one
// argument.
#include "vezezevora/card_download.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so that wget runs with the caller's environment.
extern char** environ;

namespace {

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "./<n>", made when missing; mkdir failing because another object made it
// first is fine.
std::string EnsureDownloadFolder(uint32_t number) {
  const std::string folder = "./" + std::to_string(number);
  // The result of mkdir is ignored and the second IsDirectory check decides, so losing a race to
  // another process that creates the folder still succeeds.
  if (!IsDirectory(folder)) mkdir(folder.c_str(), 0755);
  return IsDirectory(folder) ? folder : std::string();
}

std::string MakePrivateFolder(const std::string& parent) {
  std::string pattern = parent + "/fetch-XXXXXX";
  // mkdtemp replaces the six X's in place and creates the folder with mode 0700, so pattern itself
  // becomes the new folder's path.
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

void RunWget(const std::string& address, const std::string& localPath) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return;
  // wget reads /dev/null instead of the caller's standard input.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::string program = "wget";
  std::string quiet = "-q";
  std::string url = address;
  std::string output = "-O";
  std::string target = localPath;
  // argv needs non-const char*, which is why the strings are local copies; the address stays one
  // element.
  char* argv[] = {program.data(), quiet.data(), url.data(), output.data(), target.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "wget", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return;
  int status = 0;
  // The wait is retried only when a signal interrupts it; the exit status left in status is never
  // read.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool IsImageAddress(const char* image) {
  return image && std::strlen(image) > 7 && std::strncmp(image, "http://", 7) == 0;
}

std::string DownloadFileName(const std::string& address) {
  const size_t slash = address.rfind('/');
  std::string name = slash == std::string::npos ? address : address.substr(slash + 1);
  if (name.empty() || name == "." || name == ".." || name.size() > NAME_MAX) return {};
  return name;
}

DownloadedImage DownloadCardImage(const std::string& address, const RecognitionContext& context) {
  DownloadedImage result;
  const std::string name = DownloadFileName(address);
  if (name.empty()) return result;
  const std::string parent = EnsureDownloadFolder(context.downloadFolder);
  if (parent.empty()) return result;
  result.folder = MakePrivateFolder(parent);
  if (result.folder.empty()) return result;
  // The path is set even when wget fails, and folder is already filled in, so the destructor still
  // removes the private folder.
  result.path = result.folder + "/" + name;
  RunWget(address, result.path);
  return result;
}

LocalCardImage::LocalCardImage(const char* image, const RecognitionContext& context) {
  if (!image) return;
  if (!IsImageAddress(image)) {
    // A local path gets no private folder, so the destructor deletes nothing of the caller's.
    path_ = image;
    return;
  }
  DownloadedImage downloaded = DownloadCardImage(image, context);
  path_ = std::move(downloaded.path);
  privateFolder_ = std::move(downloaded.folder);
}

LocalCardImage::~LocalCardImage() {
  if (privateFolder_.empty()) return;
  std::error_code ignored;
  // The error_code form keeps the destructor from throwing when the removal fails.
  std::filesystem::remove_all(privateFolder_, ignored);
}
