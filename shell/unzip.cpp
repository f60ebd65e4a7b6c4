// Unpacking an archive into a folder (see unzip.h).
#include "shell/unzip.h"

#include <sys/stat.h>

#include <memory>
#include <optional>

#include "shell/zip_folder_writer.h"
#include "shell/zip_names.h"
#include "shell/zip_reader.h"

namespace {

// 256 KiB chunks: one buffer, allocated once, is reused for every file.
constexpr std::size_t kCopyBufferSize = 256 * 1024;

// The checked form of one entry, made before anything is written; path has been through
// SafeRelativePath.
struct PlannedEntry {
  std::int32_t index = 0;
  std::string name;  // as the archive has it, for messages
  std::string path;  // relative to the target folder
  bool isFolder = false;
  std::uint32_t unixMode = 0;
};

// A type of 0, an entry with no Unix mode, counts as plain; S_IFLNK or S_IFIFO returns true.
bool IsLinkOrSpecial(std::uint32_t unixMode) {
  std::uint32_t type = unixMode & S_IFMT;
  return type != 0 && type != S_IFREG && type != S_IFDIR;
}

// "a/b/c.txt" gives "a/b"; a top-level name gives an empty string.
std::string ParentOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

struct HandleCloser {
  void operator()(ZipHandle* handle) const { ZipClose(handle); }
};

// folder_, progress_ and options_ are references, so an Unpacker must finish within the call that
// builds it, as both overloads do by calling Run at once.
class Unpacker {
 public:
  Unpacker(ZipHandle* archive, const std::string& folder, const UnzipProgress& progress,
           const UnzipOptions& options)
      : archive_(archive), folder_(folder), writer_(folder, options.journal), progress_(progress), options_(options) {}

  UnzipResult Run() {
    ZipEntry info;
    // Index -1 asks for the archive-wide record, whose nIndex is used as the entry count, the same
    // way GetZipRootFolder reads it.
    ZipGetEntry(archive_, -1, &info);
    count_ = info.nIndex;
    // The && order means the target is opened only after every entry passes, and the buffer is
    // allocated only after that.
    result_.bOk = Plan() && OpenTarget() && ExtractAll();
    return result_;
  }

 private:
  // Every entry is judged before the first byte is written, so a hostile
  // archive leaves nothing behind.
  bool Plan() {
    for (std::int32_t index = 0; index < count_; ++index) {
      ZipEntry entry;
      if (std::int32_t rc = ZipGetEntry(archive_, index, &entry); rc != kZipOk) {
        return Fail(UnzipError::kBadEntry, index, "", "压缩包已损坏", rc);
      }
      if (IsLinkOrSpecial(entry.nUnixMode)) {
        return Fail(UnzipError::kLinkEntry, index, entry.strName, "压缩包中含有链接或特殊文件:" + entry.strName);
      }
      std::optional<std::string> path = SafeRelativePath(entry.strName);
      // Either the directory attribute or a trailing '/' makes an entry a folder.
      bool isFolder = (entry.nAttr & kZipAttrDirectory) || entry.strName.ends_with('/');
      // A folder whose path comes out empty is accepted, but a file with an empty path is not.
      if (entry.bNameLossy || !path || (!isFolder && path->empty())) {
        return Fail(UnzipError::kUnsafeName, index, entry.strName, "压缩包中的文件名不安全:" + entry.strName);
      }
      plan_.push_back({index, entry.strName, std::move(*path), isFolder, entry.nUnixMode});
    }
    return true;
  }

  // A failure here is the target folder itself, so nEntry stays -1.
  bool OpenTarget() { return writer_.Open() || FolderFailed(folder_); }

  bool ExtractAll() {
    buffer_.resize(kCopyBufferSize);
    for (const PlannedEntry& entry : plan_) {
      if (!(entry.isFolder ? MakeFolder(entry) : ExtractFile(entry))) return false;
    }
    return true;
  }

  bool MakeFolder(const PlannedEntry& entry) {
    if (writer_.MakeFolder(entry.path)) return true;
    return FolderFailed(folder_ + "/" + entry.path, entry.index);
  }

  bool ExtractFile(const PlannedEntry& entry) {
    std::string parent = ParentOf(entry.path);
    if (!writer_.MakeFolder(parent)) return FolderFailed(folder_ + "/" + parent, entry.index);
    // A file that cannot be started, such as one with a folder in the way, is skipped while
    // unpacking goes on; a copy failure stops everything.
    if (!writer_.BeginFile(entry.path)) {
      result_.vecSkipped.push_back(entry.path);
    } else if (!CopyEntry(entry)) {
      writer_.Abort();
      return false;
    } else if (!SetMode(entry) || !writer_.Commit()) {
      writer_.Abort();
      result_.vecSkipped.push_back(entry.path);
    }
    // Progress runs for written and skipped files alike, with the 0-based index and a count that
    // includes folders.
    if (progress_) progress_(entry.index, count_);
    return true;
  }

  bool SetMode(const PlannedEntry& entry) {
    // A mode of 0 comes from an archive made elsewhere: nothing to apply.
    if (!options_.applyUnixModes || entry.unixMode == 0) return true;
    return writer_.SetMode(entry.unixMode & 0777);
  }

  bool CopyEntry(const PlannedEntry& entry) {
    for (;;) {
      std::uint32_t got = 0;
      std::int32_t rc = ZipReadEntry(archive_, entry.index, buffer_.data(),
                                     static_cast<std::uint32_t>(buffer_.size()), &got);
      // Bytes that came back are written before rc is checked; if rc turns out to be an error,
      // Abort discards them.
      if (got > 0 && !writer_.Write(buffer_.data(), got)) {
        return Fail(UnzipError::kWriteFailed, entry.index, entry.name,
                    "写入文件:" + folder_ + "/" + entry.path + " 失败");
      }
      if (rc == kZipOk) return true;
      // kZipMore means the buffer was filled and more remains, so the loop reads again.
      if (rc != kZipMore) {
        return Fail(UnzipError::kDamagedEntry, entry.index, entry.name, "压缩包中的文件已损坏:" + entry.name, rc);
      }
    }
  }

  bool FolderFailed(const std::string& path, std::int32_t index = -1) {
    return Fail(UnzipError::kFolderFailed, index, "", "创建文件夹:" + path + " 失败");
  }

  // Fail always returns false, so callers can return it directly; zipResult stays kZipOk when the
  // reader did not cause the failure.
  bool Fail(UnzipError error, std::int32_t index, const std::string& name, std::string message,
            std::int32_t zipResult = kZipOk) {
    result_.error = error;
    result_.nEntry = index;
    result_.strEntryName = name;
    result_.strMessage = std::move(message);
    result_.nZipResult = zipResult;
    return false;
  }

  ZipHandle* archive_;
  const std::string& folder_;
  ZipFolderWriter writer_;
  const UnzipProgress& progress_;
  const UnzipOptions& options_;
  std::int32_t count_ = 0;
  std::vector<PlannedEntry> plan_;
  std::vector<std::uint8_t> buffer_;
  UnzipResult result_;
};

}  // namespace

UnzipResult UnzipFileToFolder(const std::string& zipPath, const std::string& folder,
                              const UnzipProgress& progress) {
  std::unique_ptr<ZipHandle, HandleCloser> archive(ZipOpen(zipPath));
  if (!archive) {
    UnzipResult result;
    result.error = UnzipError::kOpenFailed;
    // The message stays empty for an open failure, and only the reader's code is kept.
    result.nZipResult = ZipLastResult();
    return result;
  }
  // The path overload always uses default options: no modes and no journal.
  return Unpacker(archive.get(), folder, progress, UnzipOptions()).Run();
}

UnzipResult UnzipFileToFolder(ZipBytes bytes, const std::string& folder, const UnzipProgress& progress,
                              const UnzipOptions& options) {
  std::unique_ptr<ZipHandle, HandleCloser> archive(ZipOpenMemory(bytes.bytes.data(), bytes.bytes.size()));
  if (!archive) {
    UnzipResult result;
    result.error = UnzipError::kOpenFailed;
    result.nZipResult = ZipLastResult();
    return result;
  }
  return Unpacker(archive.get(), folder, progress, options).Run();
}

std::string GetZipRootFolder(const std::string& zipPath) {
  std::unique_ptr<ZipHandle, HandleCloser> archive(ZipOpen(zipPath));
  ZipEntry first;
  // An entry count below 1 means an empty archive, which gives "".
  if (!archive || ZipGetEntry(archive.get(), -1, &first) != kZipOk || first.nIndex < 1) return "";
  if (ZipGetEntry(archive.get(), 0, &first) != kZipOk) return "";
  // find returns npos when there is no '/', so substr keeps the whole name: "readme.txt" stays as
  // it is and "unit1/task.json" gives "unit1".
  return first.strName.substr(0, first.strName.find('/'));
}
