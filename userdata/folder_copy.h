// Incremental folder mirroring for the copy to a removable drive: the files
// of a folder tree are listed with the MD5 of their content, and only the
// files that the destination lacks or holds with other content are written.
// Nothing at the destination is deleted.
//
// Every file goes to a temporary name in its destination folder and is
// renamed into place once written and flushed, so a drive pulled out midway
// holds the old file or the new one, never half of one. Executable bits
// travel with the content where the destination's file system keeps them.
// Folders whose name begins with '.' are not copied, and links to folders
// are never followed (a link to a file is copied as the file it names).
//
// Error codes are those the copy's callers tell apart: 2 a file or folder
// that is not there, 3 a path through something that is not a folder; any
// other failure gives its errno value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::int32_t kCopyErrorFileNotFound = 2;
inline constexpr std::int32_t kCopyErrorPathNotFound = 3;

// The progress of a folder copy: files done of the files to copy.
class ZFolderNotify {
 public:
  virtual ~ZFolderNotify() = default;
  virtual void OnFolderProgress(std::int32_t done, std::int32_t total) = 0;
};

// One file of a listed tree: its path below the tree's folder ('/'
// separated) and the MD5 text of its content (empty when unreadable or
// empty, which makes it count as changed).
struct FolderFileEntry {
  std::string strRelPath;
  std::string strMd5;

  bool operator==(const FolderFileEntry&) const = default;
};
using FolderFileList = std::vector<FolderFileEntry>;

// Mirrors source into destination: 0 when every step succeeded, -1 for an
// empty text, equal texts or a destination inside the source, else the last
// error met (a failing file does not stop the others). notify, when given,
// hears (i + 1, n) after each of the n changed files.
std::int32_t CopyFolder(const std::string& destination, const std::string& source, ZFolderNotify* notify);

// Every file below folder (one trailing '/' or '\' dropped); 0 for an empty
// folder text, else 1, also when the folder is missing (no files then).
std::int32_t ListFolderFiles(const std::string& folder, FolderFileList& files);
// Appends the files below folder, their relative paths under prefix.
void FindFilesRecursive(const std::string& folder, const std::string& prefix, FolderFileList& files);
// 1 and the entry when the list holds relPath (exact text), else 0.
std::int32_t FindFileEntry(const FolderFileList& files, const std::string& relPath, FolderFileEntry& out);
// The source entries the destination lacks or holds with another or an
// empty MD5, in the source's order.
void CollectChangedFiles(const FolderFileList& source, const FolderFileList& destination, FolderFileList& changed);

// Writes a copy of the file at source to destination through a temporary
// name in destination's folder (which must exist); 0 or the error.
std::int32_t CopyFileReplacing(const std::string& source, const std::string& destination);
// A temporary name beside path, for writers that fill it themselves and
// then rename it into place (a database copy); the empty text on failure.
// The file is created (empty, mode 0600) so that the name is taken.
std::string MakeTemporaryBeside(const std::string& path);
// Renames temporary onto path (removing temporary on failure); 0 or the error.
std::int32_t ReplaceWithTemporary(const std::string& temporary, const std::string& path);

// The error code of an errno value, as above; 0 stays 0.
std::int32_t CopyErrorFromErrno(int error);
