// Writing under the target folder without leaving it (see zip_folder_writer.h).
#include "shell/zip_folder_writer.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/keep_old_bytes.h"

namespace {

// O_NOFOLLOW makes openat fail when the part is a symbolic link, and O_DIRECTORY makes it fail on
// anything that is not a folder, so each step of a walk lands on a real folder.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// An empty, "." or ".." part names the folder itself or its parent rather than a child, so a walk
// refuses it here whatever the caller checked before.
bool IsPlainPart(std::string_view part) { return !part.empty() && part != "." && part != ".."; }

// Opens (making it when missing, noted in made) the folder part inside
// parent; a link in its place makes the open fail instead of being followed.
int OpenOrMakeFolder(int parent, const std::string& part, bool& made) {
  made = false;
  int fd = openat(parent, part.c_str(), kFolderFlags);
  // Any error other than a missing entry (a link, a file, no permission) goes back as -1 with
  // errno set, and nothing is made.
  if (fd >= 0 || errno != ENOENT) return fd;
  // EEXIST means the folder appeared between the open and mkdirat; made stays false, and the
  // second open applies the same no-follow check.
  if (mkdirat(parent, part.c_str(), 0777) == 0) made = true;
  else if (errno != EEXIST) return -1;
  return openat(parent, part.c_str(), kFolderFlags);
}

constexpr std::string_view kTempPrefix = ".unzip-";
constexpr std::string_view kTempSuffix = ".tmp";

// The pid in a temporary's name; 0 when the name is not one.
pid_t TemporaryOwner(std::string_view name) {
  // Example: ".unzip-4211-7.tmp" is cut down to "4211-7", with the pid before the first dash and
  // the counter after it.
  if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return 0;
  name = name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - kTempSuffix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size()) return 0;
  pid_t pid = 0;
  unsigned counter = 0;
  const char* end = name.data() + name.size();
  auto first = std::from_chars(name.data(), name.data() + dash, pid);
  auto second = std::from_chars(name.data() + dash + 1, end, counter);
  // Each number must use up its whole span, so "12a-3" or "12-3x" give 0.
  if (first.ptr != name.data() + dash || second.ptr != end || pid <= 0) return 0;
  return pid;
}

// Signal 0 sends nothing and only tests the pid; EPERM means the process exists under another
// user, so it counts as running, and its temporaries stay.
bool IsRunning(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// The atomic counter keeps names apart within one process, across threads too; the pid keeps
// processes apart and lets a later sweep tell whose file it is.
std::string TempNameFor() {
  static std::atomic<unsigned> counter{0};
  return ".unzip-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
}

}  // namespace

bool IsUnzipTemporaryName(std::string_view name) { return TemporaryOwner(name) != 0; }

std::vector<std::string> SweepUnzipTemporaries(const std::string& folder) {
  std::vector<std::string> stayed;
  std::error_code ec;
  namespace fs = std::filesystem;
  // An error ends the walk without a report. By default the iterator does not descend through
  // links to folders.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t owner = TemporaryOwner(it->path().filename().string());
    // This process's own files and those of live processes may still be in use; the file-type test
    // comes last, so only candidate names cost a stat.
    if (owner == 0 || owner == getpid() || IsRunning(owner) || !it->is_regular_file(ec)) continue;
    if (unlink(it->path().c_str()) != 0 && errno != ENOENT) stayed.push_back(it->path().string());
  }
  return stayed;
}

// Example: for "/t/a/b" with only "/t" present, missing becomes {"/t/a", "/t/a/b"}.
bool FileJournal::MakeFolders(const std::string& path) {
  // Each missing level, outermost first, so Undo takes the innermost first.
  std::error_code ec;
  std::vector<std::string> missing;
  for (std::filesystem::path up = path; !up.empty() && up != up.root_path() && !std::filesystem::exists(up, ec);
       up = up.parent_path())
    missing.insert(missing.begin(), up.string());
  for (const std::string& level : missing) {
    if (mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) return false;
    NoteMadeFolder(level);
  }
  // When path already exists as a file, nothing is made, and this check turns that into false.
  return std::filesystem::is_directory(path, ec);
}

void FileJournal::NoteMadeFolder(const std::string& path) { changes_.push_back({Kind::kMadeFolder, path, {}}); }

bool FileJournal::NoteFile(const std::string& path) {
  // The old bytes are kept in path's own folder, so renaming them back stays on one file system;
  // with no '/', npos + 1 wraps to 0 and folder is empty.
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  // The loop reads a 0 as old bytes kept under saved, ENOENT as no file at path yet, and EEXIST as
  // a taken temporary name, which tries the next counter; other errors, or 100 taken names, give
  // false.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string saved = folder + TempNameFor();
    if (KeepOldBytes(path, saved) == 0) {
      changes_.push_back({Kind::kReplacedFile, path, saved});
      return true;
    }
    if (errno == ENOENT) {
      changes_.push_back({Kind::kAddedFile, path, {}});
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Going newest first puts files back before their folders are removed, and inner folders, noted
// after outer ones, are removed first, so rmdir finds them empty unless something outside the
// journal was added.
std::vector<std::string> FileJournal::Undo() {
  std::vector<std::string> failed;
  for (auto change = changes_.rbegin(); change != changes_.rend(); ++change) {
    const char* path = change->path.c_str();
    bool ok = true;
    switch (change->kind) {
      case Kind::kAddedFile: ok = unlink(path) == 0 || errno == ENOENT; break;
      case Kind::kReplacedFile: ok = rename(change->saved.c_str(), path) == 0; break;
      case Kind::kMadeFolder: ok = rmdir(path) == 0 || errno == ENOENT; break;
    }
    if (!ok) failed.push_back(change->path);
  }
  // Changes are dropped even when some failed, so a second Undo does not retry them.
  changes_.clear();
  return failed;
}

// Only replaced files have kept bytes to delete; unlink errors are ignored.
void FileJournal::Keep() {
  for (const Change& change : changes_) {
    if (change.kind == Kind::kReplacedFile) unlink(change.saved.c_str());
  }
  changes_.clear();
}

ZipFolderWriter::ZipFolderWriter(std::string folder, FileJournal* journal)
    : folder_(std::move(folder)), journal_(journal) {}

// ForgetCachedFolder runs before rootFd_ is closed, and it leaves the root alone when the cache
// holds it.
ZipFolderWriter::~ZipFolderWriter() {
  Abort();
  ForgetCachedFolder();
  if (rootFd_ >= 0) close(rootFd_);
}

bool ZipFolderWriter::Open() {
  std::error_code ec;
  // The result of making the folder is not checked; the open below decides success. The target
  // itself is opened following links; only the parts below it are walked without.
  if (journal_) journal_->MakeFolders(folder_);
  else std::filesystem::create_directories(folder_, ec);
  rootFd_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return rootFd_ >= 0;
}

void ZipFolderWriter::ForgetCachedFolder() {
  // An empty relative path caches rootFd_ itself, which must stay open.
  if (cachedFd_ >= 0 && cachedFd_ != rootFd_) close(cachedFd_);
  cachedFd_ = -1;
  cachedPath_.clear();
}

// Entries of one folder usually follow each other, so the last folder opened
// is kept.
int ZipFolderWriter::OpenFolder(std::string_view relative) {
  if (rootFd_ < 0) return -1;
  if (cachedFd_ >= 0 && relative == cachedPath_) return cachedFd_;
  ForgetCachedFolder();
  // Each part is opened inside the previous folder, which is then closed unless it is the root.
  // Example: "a/b" opens "a" in the root, then "b" in "a", closes "a", and caches "b".
  int fd = rootFd_;
  std::size_t start = 0;
  while (start < relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    std::string part(relative.substr(start, end - start));
    bool made = false;
    // An empty part, as in "a//b" or a trailing '/', is refused here.
    int next = IsPlainPart(part) ? OpenOrMakeFolder(fd, part, made) : -1;
    if (fd != rootFd_) close(fd);
    if (next < 0) return -1;
    if (made && journal_) {
      // The journal gets the full path up to this part, e.g. folder_ + "/a/b" when "b" of "a/b"
      // was made.
      journal_->NoteMadeFolder(folder_ + "/" + std::string(relative.substr(0, end)));
    }
    fd = next;
    start = end + 1;
  }
  cachedFd_ = fd;
  cachedPath_ = relative;
  return fd;
}

bool ZipFolderWriter::MakeFolder(std::string_view relative) { return OpenFolder(relative) >= 0; }

bool ZipFolderWriter::BeginFile(std::string_view relative) {
  // Any file still open is dropped first, so one writer holds at most one temporary.
  Abort();
  std::size_t slash = relative.rfind('/');
  // With no '/', the file goes straight into the target, whose relative path is empty.
  std::string_view folder = slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
  std::string_view name = slash == std::string_view::npos ? relative : relative.substr(slash + 1);
  if (!IsPlainPart(name)) return false;
  int folderFd = OpenFolder(folder);
  if (folderFd < 0) return false;
  for (int attempt = 0; attempt < 100 && fileFd_ < 0; ++attempt) {
    tempName_ = TempNameFor();
    // O_EXCL with O_NOFOLLOW never opens an existing file or link at the temporary name; EEXIST
    // moves on to the next counter, up to 100 tries, and any other error stops.
    fileFd_ = openat(folderFd, tempName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fileFd_ < 0 && errno != EEXIST) break;
  }
  if (fileFd_ < 0) return false;
  // This descriptor is borrowed from the folder cache; an OpenFolder for another folder would
  // close it, hence no MakeFolder until Commit or Abort.
  fileFolderFd_ = folderFd;
  fileName_ = name;
  fileRelative_ = relative;
  return true;
}

bool ZipFolderWriter::Write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    // write may take fewer bytes than asked, so the loop goes on; EINTR is retried, and a result
    // of 0 counts as failure so the loop cannot spin.
    ssize_t n = write(fileFd_, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// fchmod acts on the open temporary, and the umask applies only at creation, so the bits are set
// exactly.
bool ZipFolderWriter::SetMode(unsigned mode) { return fileFd_ >= 0 && fchmod(fileFd_, mode) == 0; }

bool ZipFolderWriter::Commit() {
  if (fileFd_ < 0) return false;
  // close can report a delayed write error, so its result counts toward success.
  bool ok = close(fileFd_) == 0;
  fileFd_ = -1;
  // The final path is noted before the rename, so the old file's bytes are kept before they are
  // replaced.
  ok = ok && (!journal_ || journal_->NoteFile(folder_ + "/" + fileRelative_));
  // Both names are in one folder descriptor; renameat replaces whatever has the final name, a link
  // included, without following it.
  ok = ok && renameat(fileFolderFd_, tempName_.c_str(), fileFolderFd_, fileName_.c_str()) == 0;
  // On any failure the temporary is removed, so nothing is left under the temporary name.
  if (!ok) unlinkat(fileFolderFd_, tempName_.c_str(), 0);
  tempName_.clear();
  return ok;
}

void ZipFolderWriter::Abort() {
  if (fileFd_ < 0) return;
  close(fileFd_);
  fileFd_ = -1;
  unlinkat(fileFolderFd_, tempName_.c_str(), 0);
  tempName_.clear();
}
