// Skins and pictures read from a ZIP archive, for windows whose resources
// ship as one archive. The archive is opened and indexed once; entries
// whose names are absolute, climb out (".."), are links, could not be
// decoded exactly, or are larger than kMaxEntryBytes are left out of the
// index, so they read as missing. An entry whose data fails its CRC also
// reads as missing. Names are found exactly and then without regard to
// ASCII case, as skins written on Windows expect. Reads may come from any
// thread (the image cache decodes off the UI thread).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/toolkit/resource_source.h"
#include "shell/zip_archive.h"

class ZipResourceSource : public toolkit::IResourceSource {
 public:
  static constexpr std::uint32_t kMaxEntryBytes = 16 * 1024 * 1024;

  // Null, with the reason on stderr, when the archive cannot be opened.
  static std::shared_ptr<ZipResourceSource> Open(const std::string& archivePath);
  // An archive already in memory (a resource linked into the program). The
  // bytes are read in place, so they must stay for the process's life; id
  // names the archive in Id() and in messages. Null, with the reason on
  // stderr, when they hold no readable archive.
  static std::shared_ptr<ZipResourceSource> OpenBytes(std::string_view bytes, std::string id);
  // Makes Open the toolkit's way to open skin archives
  // (CPaintManagerUI::SetResourceZip). Programs call it at start-up.
  static void Install();

  std::string Id() const override { return "zip:" + path_; }
  bool Read(const std::string& name, std::string* bytes) const override;
  bool Exists(const std::string& name) const override;

  // How many entries the index holds (refused ones left out).
  std::size_t IndexedCount() const { return exact_.size(); }

 private:
  explicit ZipResourceSource(std::string path) : path_(std::move(path)) {}
  bool Index();
  std::int32_t Find(const std::string& name) const;  // -1 when not indexed

  std::string path_;  // absolute
  mutable std::mutex mutex_;  // the archive reads through one stream
  mutable CZipArchive archive_;
  std::map<std::string, std::int32_t> exact_;
  std::map<std::string, std::int32_t> folded_;  // the first of names equal but for case
};
