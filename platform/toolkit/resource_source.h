// Where a window's skin files and pictures come from: a folder, or (through
// a plug that shell/ installs) a ZIP archive. Names are relative, with '/'
// or '\' between parts; a source answers only for names inside itself.
// Sources are shared between the windows built from them and may be read
// from any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace toolkit {

class IResourceSource {
 public:
  virtual ~IResourceSource() = default;
  // Tells sources apart in the image cache: a folder's absolute path, or
  // "zip:" and the archive's absolute path.
  virtual std::string Id() const = 0;
  // The whole entry; false (bytes untouched) when it is missing, refused or
  // unreadable.
  virtual bool Read(const std::string& name, std::string* bytes) const = 0;
  virtual bool Exists(const std::string& name) const = 0;
};

using ResourceSourcePtr = std::shared_ptr<const IResourceSource>;

// Files under one folder. Names that climb out of it ("..") or are
// absolute are refused; links inside the folder are followed as files.
class FolderResourceSource : public IResourceSource {
 public:
  explicit FolderResourceSource(std::string folder);
  std::string Id() const override { return folder_; }
  bool Read(const std::string& name, std::string* bytes) const override;
  bool Exists(const std::string& name) const override;
  const std::string& Folder() const { return folder_; }  // with a trailing '/'

 private:
  std::string PathOf(const std::string& name) const;  // empty when refused
  std::string folder_;
};

// A name with '\' turned to '/' and a leading "./" dropped; empty when it
// is empty, absolute or holds a ".." part.
std::string NormalizeResourceName(const std::string& name);

// The toolkit reads no archives itself: a program (or test) installs a
// factory that opens one by path. Null when none is installed or the
// archive cannot be opened (the factory logs why).
using ZipSourceFactory = std::function<ResourceSourcePtr(const std::string& archivePath)>;
void SetZipSourceFactory(ZipSourceFactory factory);
ResourceSourcePtr OpenZipSource(const std::string& archivePath);

}  // namespace toolkit
