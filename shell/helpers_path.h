// Folder and file routines: the program's own folders and the user's special
// folders, existence tests, folder creation, deletion of folder trees with
// progress, moving and renaming, and lexical path resolution. Paths use '/';
// routines that take paths from outside count '\' as a separator too, as
// Windows-made data writes them. Links are never followed into other
// folders by the routines that delete.
#pragma once

#include <string>

// Folder of the running program, without a trailing '/'; and its full path.
std::string GetModuleDirectory();
std::string GetModuleFilePath();
// The program folder, computed once.
std::string GetAppDirectory();

// The program's skin folder ("<program folder>/skin/Images1/"), stored once
// at start-up.
void SetSkinImageFolder(const std::string& folder);
std::string GetSkinImageFolder();

// There are no drive letters: the root folder stands for the system drive.
std::string GetSystemDriveLetter();

// The user's Documents folder (XDG), not created.
std::string GetMyDocumentsPath();

// The path with '\' turned into '/', when it exists; else empty. (There are
// no short names to give.)
std::string GetShortPath(const std::string& path);

// False for an empty path and when the path is not there (no such entry, or
// a part of it is not a folder); true otherwise, also when the lookup fails
// for another reason such as missing rights.
bool PathFileExist(const std::string& path);
// True when the path exists and is a folder (a link to a folder counts).
bool IsDirectoryExist(const std::string& path);
bool IsFolderExist(const std::string& path);
// True when the path exists and is a regular file, the kind of entry that
// carried the archive attribute.
bool HasArchiveAttribute(const std::string& path);

// Creates the folder and its missing parents (mode 0700); true when it
// exists afterwards, also when it existed before.
bool CreateDirectories(const std::string& path);
// Creates the folder part of a file path when it is missing; true when
// there is none or it exists afterwards.
bool EnsureParentFolder(const std::string& filePath);

// The part after the last '/' or '\'; empty when there is none.
std::string GetFileNameFromPath(const std::string& path);
// The part before the last '/'; empty when there is none.
std::string GetParentFolder(const std::string& path);

// Deletes every file directly in the folder (not its sub-folders), then
// tries to remove the folder. Always true.
bool DeleteDirectoryFiles(const std::string& folder);

// Number of files in a folder tree; folders are not counted, links are
// counted as files and not followed.
long GetFolderFileCount(const std::string& folder);

// Progress of a folder-tree deletion.
class ZDirNotify {
 public:
  virtual ~ZDirNotify() = default;
  virtual void OnDeleteProgress(long deletedCount, long totalCount) = 0;
  virtual void OnDeleteFail(const std::string& path);
};

// Deletes a folder tree: sub-folders first, each file counted in
// deletedCount and reported with OnDeleteProgress, each failure reported
// with OnDeleteFail; then removes the folder. False for an empty path, the
// root folder, a path that is not a folder (a link to one is not followed)
// and when the folder could not be removed. notify may be null.
bool DeleteFolderFiles(const std::string& folder, long& deletedCount, long totalCount, ZDirNotify* notify);
// Counts the files, then DeleteFolderFiles with that total.
bool DeleteFolder(const std::string& folder, ZDirNotify* notify = nullptr);

// Puts source in the place of target in one step: a reader of target sees
// the old file or the new one, never neither. Across file systems the bytes
// are copied to a temporary name in the target's folder first. False when
// nothing was moved.
bool MoveFileOverwrite(const std::string& source, const std::string& target);

// Every byte from the descriptor `from` (up to its end) written to `to`;
// false at the first failed read or write.
bool CopyFileContent(int from, int to);

// Resolves the path in place, lexically (the current folder is read, never
// changed; links are not looked at): '\' becomes '/', a relative path is
// taken from the current folder, "." and ".." steps are resolved (".." at
// the root stays at the root), doubled separators fold and a trailing '/'
// stays. False for an empty path, a path holding NUL, '*' or '?', or a last
// part holding ':'.
bool MakeFullPath(std::string& path);
// The same for a folder: the result ends with '/'.
bool MakeFullFolderPath(std::string& path);

// Renames the file or folder at path to newName in the same folder. False
// when newName is not a plain name (empty, ".", "..", holding '/', '\' or
// NUL), when the path does not resolve, or when an entry named newName is
// already there; nothing is changed then.
bool RenameFile(const std::string& newName, const std::string& path);

// The version text a program file carries (its version note), with every
// ',' made '.' and every blank made '0'; empty when it has none. The note
// holds one version, so the file and product version are the same text.
std::string GetFileVersion(const std::string& path, bool fileVersion);
