// The reader behind a ZipHandle: finds the end record, walks the central
// directory entry by entry, checks each entry's local header against it and
// hands out the entry's data through a ZipEntryStream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/zip_entry_stream.h"
#include "shell/zip_names.h"
#include "shell/zip_reader.h"
#include "shell/zip_source.h"

class CZipArchive {
 public:
  CZipArchive();
  ~CZipArchive();

  std::int32_t OpenFile(const std::string& path);
  std::int32_t OpenMemory(const void* data, std::size_t size);

  std::int32_t EntryCount() const { return static_cast<std::int32_t>(entryCount_); }
  std::int32_t GetEntry(std::int32_t index, ZipEntry* entry);
  std::int32_t ReadEntry(std::int32_t index, void* buffer, std::uint32_t size, std::uint32_t* bytesRead);
  void CloseEntry();

 private:
  struct CentralEntry {
    std::uint16_t versionMadeBy = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t dosTime = 0;  // date in the high half
    std::uint32_t crc = 0;
    std::uint32_t compSize = 0;
    std::uint32_t uncompSize = 0;
    std::uint32_t externalAttr = 0;
    std::uint32_t localOffset = 0;
    std::uint64_t nextPosition = 0;
    std::string name;  // as stored
  };

  std::int32_t Open();
  std::int32_t FindEndRecord(std::uint64_t* position);
  std::int32_t ReadEndRecord(std::uint64_t position);
  std::int32_t ReadCentral(std::uint64_t position, CentralEntry* entry) const;
  std::int32_t SeekCentral(std::int32_t index);
  std::int32_t ReadLocal(const CentralEntry& central, ZipEntry* entry, ZipEntryData* data);

  ZipSource source_;
  ZipNameDecoder names_;
  std::uint32_t entryCount_ = 0;
  std::uint64_t centralStart_ = 0;  // both shifted by the data in front of the archive
  std::uint64_t centralEnd_ = 0;
  std::uint64_t shift_ = 0;
  std::int32_t currentIndex_ = -1;  // central entry decoded in current_
  CentralEntry current_;
  std::int32_t openIndex_ = -1;
  std::unique_ptr<ZipEntryStream> stream_;
  std::int32_t cachedIndex_ = -1;
  ZipEntry cached_;
  ZipEntryData cachedData_;
};
