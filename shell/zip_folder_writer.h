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

class ZipFolderWriter {
 public:
  explicit ZipFolderWriter(std::string folder);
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
  int rootFd_ = -1;
  std::string cachedPath_;
  int cachedFd_ = -1;
  // The file being written.
  int fileFd_ = -1;
  int fileFolderFd_ = -1;
  std::string fileName_;
  std::string tempName_;
};
