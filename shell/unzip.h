// Unpacking a whole archive into a folder (homework packages), and telling
// an archive's root folder. Unpacking runs on the caller's thread, as a rule
// a worker: it shows nothing itself and reports a failure through its result,
// whose message text the UI thread shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

// Posted to the progress window after each file entry: wParam is the entry's
// index, lParam the number of entries in the archive (folders included).
inline constexpr UINT WM_UNZIP_PROGRESS = 0x7F2;

enum class UnzipError {
  kNone,
  kOpenFailed,    // missing, unreadable or not an archive (no message text)
  kBadEntry,      // an entry's directory record or local header is damaged
  kUnsafeName,    // absolute, with "..", unreadable or too long a name
  kLinkEntry,     // a link or another special file
  kFolderFailed,  // a folder cannot be created
  kDamagedEntry,  // data that does not inflate, or a wrong size or CRC-32
  kWriteFailed,   // a file's bytes could not be written (disk full)
};

struct UnzipResult {
  bool bOk = false;
  UnzipError error = UnzipError::kNone;
  std::int32_t nZipResult = 0;  // the reader's code behind the error, if any
  std::int32_t nEntry = -1;     // index of the entry that stopped the unpacking
  std::string strEntryName;
  std::string strMessage;  // for the user; empty when nothing should be shown
  // Files whose name could not be created (a folder in the way, say); they
  // are left out and the unpacking goes on.
  std::vector<std::string> vecSkipped;

  explicit operator bool() const { return bOk; }
};

using UnzipProgress = std::function<void(std::int32_t index, std::int32_t count)>;

// An archive held in memory (a program's own resource, say): read in place,
// never copied as a whole. The bytes must outlive the call.
struct ZipBytes {
  std::string_view bytes;
};

class FileJournal;

struct UnzipOptions {
  // Each file takes its entry's permission bits (rwx of owner, group and
  // others; setuid, setgid and sticky never), so programs stay runnable.
  // Without it, or for an entry that carries no Unix mode, a file gets
  // 0666 less the umask.
  bool applyUnixModes = false;
  // Notes every change for a later Undo or Keep (shell/zip_folder_writer.h).
  FileJournal* journal = nullptr;
};

// Unpacks every entry under folder (created when missing). Before anything
// is written, every entry is checked: a name that would leave the folder, a
// link or a damaged directory stops the unpacking with nothing written. An
// entry whose data turns out damaged stops it too; its file never appears,
// the files before it stay. progress is called after each file entry.
UnzipResult UnzipFileToFolder(const std::string& zipPath, const std::string& folder,
                              const UnzipProgress& progress = {});
// The same, posting WM_UNZIP_PROGRESS to wnd (when not null).
UnzipResult UnzipFileToFolder(const std::string& zipPath, const std::string& folder, HWND wnd);
inline UnzipResult UnzipFileToFolder(const std::string& zipPath, const std::string& folder, std::nullptr_t) {
  return UnzipFileToFolder(zipPath, folder, UnzipProgress());
}
// The same from memory. A file already in place is replaced by a rename, so
// a program running from it runs on with its old file.
UnzipResult UnzipFileToFolder(ZipBytes archive, const std::string& folder, const UnzipProgress& progress = {},
                              const UnzipOptions& options = {});

// The first entry's name up to its first '/' (the whole name when it has
// none); empty when the archive cannot be opened or has no entries.
std::string GetZipRootFolder(const std::string& zipPath);
