// The data of one archive entry as it is read: stored bytes copied, deflated
// bytes inflated, both checked against the central directory. The sizes there
// are a promise, not a buffer size: input stops at the compressed size,
// output at the uncompressed size, and an entry that holds more or less data,
// or whose CRC-32 differs, ends with an error instead of a short or long file.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class ZipSource;

struct ZipEntryData {
  std::uint64_t offset = 0;  // first byte of the entry's data in the source
  std::uint16_t method = 0;  // 0 stored, 8 deflated
  std::uint16_t flags = 0;
  std::uint32_t compSize = 0;
  std::uint32_t uncompSize = 0;
  std::uint32_t crc = 0;
};

class ZipEntryStream {
 public:
  ZipEntryStream(const ZipSource& source, const ZipEntryData& data);
  ~ZipEntryStream();
  ZipEntryStream(const ZipEntryStream&) = delete;
  ZipEntryStream& operator=(const ZipEntryStream&) = delete;

  // Fills up to size bytes and returns how many. Zero means the entry is over;
  // Result() then tells whether it ended sound.
  std::size_t Read(std::uint8_t* buffer, std::size_t size);
  // kZipMore while data may follow, then kZipOk or the error that ended it.
  std::int32_t Result() const { return result_; }

 private:
  std::size_t ReadStored(std::uint8_t* buffer, std::size_t size);
  std::size_t Inflate(std::uint8_t* buffer, std::size_t size);
  bool RefillInput();
  bool InflateProgressed(int rc) const;
  void FinishDeflate();
  void Finish();
  void Fail(std::int32_t result) { result_ = result; }

  const ZipSource& source_;
  ZipEntryData data_;
  std::uint64_t compRead_ = 0;  // compressed bytes taken from the source
  std::uint64_t produced_ = 0;  // uncompressed bytes handed out
  std::uint32_t crc_ = 0;
  std::int32_t result_;
  z_stream zs_{};
  bool inflating_ = false;
  bool streamEnded_ = false;
  std::vector<std::uint8_t> input_;
};
