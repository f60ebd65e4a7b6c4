// Writes unpacked files and folders under one target folder and nowhere else.
// Paths are walked part by part from the target's descriptor without
// following links, so neither the archive nor a link already lying in the
// target can lead a write outside it. A file appears under its name only
// once it is complete: its bytes go to a temporary name that is renamed into
// place on Commit, or removed on Abort.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The temporaries a writer leaves when its process is killed mid-file:
// ".unzip-<pid>-<n>.tmp".
bool IsUnzipTemporaryName(std::string_view name);

// Removes, in folder and every folder below it (no link followed), the
// temporaries whose process no longer runs; what could not go, as paths.
std::vector<std::string> SweepUnzipTemporaries(const std::string& folder);

// Files and folders changed for one task, so that a later failure can take
// them back: files added go, files replaced get their old bytes back (kept
// meanwhile as a second link or, where the file system has none, a copy;
// named as the temporaries above), folders made go.
class FileJournal {
 public:
  // Makes path with its missing parents, noting each one made.
  bool MakeFolders(const std::string& path);
  // Before path is written or replaced by a rename: keeps its old bytes,
  // or notes that it is new. False when the old bytes cannot be kept.
  bool NoteFile(const std::string& path);
  // Newest change first; what could not be put back, as paths.
  std::vector<std::string> Undo();
  // Drops the old bytes kept for Undo; the changes stand.
  void Keep();

  // Notes a folder made by other means.
  void NoteMadeFolder(const std::string& path);

 private:
  enum class Kind { kAddedFile, kReplacedFile, kMadeFolder };
  struct Change {
    Kind kind;
    std::string path;
    std::string saved;  // the old bytes' temporary path
  };
  std::vector<Change> changes_;
};

class ZipFolderWriter {
 public:
  // With a journal, each change is noted in it (and a replaced file's old
  // bytes kept) until the journal's owner keeps or undoes them.
  explicit ZipFolderWriter(std::string folder, FileJournal* journal = nullptr);
  ~ZipFolderWriter();
  ZipFolderWriter(const ZipFolderWriter&) = delete;
  ZipFolderWriter& operator=(const ZipFolderWriter&) = delete;

  // Creates the target folder with its missing parents and opens it.
  bool Open();

  // relative: "a/b" under the target (checked by SafeRelativePath before).
  bool MakeFolder(std::string_view relative);

  // Starts the file "a/b/c.txt"; its folders are made as needed. One file
  // is written at a time, with no MakeFolder until Commit or Abort.
  bool BeginFile(std::string_view relative);
  bool Write(const void* data, std::size_t size);
  // The file's permission bits (set exactly, the umask aside).
  bool SetMode(unsigned mode);
  // Puts the file in place, replacing a file (or link) of that name.
  bool Commit();
  void Abort();

 private:
  int OpenFolder(std::string_view relative);  // owned by the cache; -1 on failure
  void ForgetCachedFolder();

  std::string folder_;
  FileJournal* journal_ = nullptr;
  std::string fileRelative_;
  int rootFd_ = -1;
  std::string cachedPath_;
  int cachedFd_ = -1;
  // The file being written.
  int fileFd_ = -1;
  int fileFolderFd_ = -1;
  std::string fileName_;
  std::string tempName_;
};
