// BIFF8 record writing for the workbook: a buffered writer that counts
// stream positions, the RK number form, and the layout of the shared string
// table over SST and CONTINUE records. Internal to platform/xls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/xls/xls_workbook.h"

namespace xls {

// Record types written by the workbook.
enum RecordType : std::uint16_t {
  kEof = 0x000A,
  kContinue = 0x003C,
  kCodePage = 0x0042,
  kWindow1 = 0x003D,
  kFont = 0x0031,
  kWsBool = 0x0081,
  kBoundSheet8 = 0x0085,
  kXf = 0x00E0,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kExtSst = 0x00FF,
  kDimensions = 0x0200,
  kNumber = 0x0203,
  kBoolErr = 0x0205,
  kRow = 0x0208,
  kWindow2 = 0x023E,
  kRk = 0x027E,
  kStyle = 0x0293,
  kBof = 0x0809,
};

// The most bytes a record body may hold; longer data goes on in CONTINUE.
inline constexpr std::size_t kMaxRecordBody = 8224;
// The stream is padded to this size so that it never lands in the compound
// file's mini stream, which some readers mishandle.
inline constexpr std::size_t kMinStreamSize = 4096;

// The RK form of the value when it reads back exactly, else nothing.
std::optional<std::uint32_t> EncodeRk(double value);
// The value an RK number stands for.
double DecodeRk(std::uint32_t rk);

// Where a record's bytes go.
class BiffSink {
 public:
  virtual ~BiffSink() = default;
  virtual bool Write(const std::uint8_t* bytes, std::size_t size) = 0;
};

// Buffers records on their way to a sink; after the first failed write it
// drops everything and failed() stays true.
class BiffWriter {
 public:
  explicit BiffWriter(BiffSink& sink) : sink_(sink) { buffer_.reserve(kBufferSize); }

  void Header(std::uint16_t type, std::size_t length) {
    U16(type);
    U16(static_cast<std::uint16_t>(length));
  }
  void U8(std::uint8_t v) { Put(&v, 1); }
  void U16(std::uint16_t v) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    Put(b, 2);
  }
  void U32(std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    Put(b, 4);
  }
  void F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U32(static_cast<std::uint32_t>(bits));
    U32(static_cast<std::uint32_t>(bits >> 32));
  }
  void Bytes(const void* bytes, std::size_t size) { Put(static_cast<const std::uint8_t*>(bytes), size); }
  void Zeros(std::size_t size);

  void Put(const std::uint8_t* bytes, std::size_t size) {
    position_ += size;
    if (buffer_.size() + size > kBufferSize) Flush();
    if (size >= kBufferSize) {
      Send(bytes, size);
      return;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + size);
  }
  // Hands the buffer to the sink; false once any write has failed.
  bool Flush();

  std::uint64_t position() const { return position_; }
  bool failed() const { return failed_; }

 private:
  static constexpr std::size_t kBufferSize = 1 << 16;
  void Send(const std::uint8_t* bytes, std::size_t size);

  BiffSink& sink_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t position_ = 0;
  bool failed_ = false;
};

// The string table's records, laid out before anything is written: the body
// length of the SST record and of each CONTINUE, and where each group of
// strings that EXTSST points to starts. A string's 3-byte header never ends
// a record without its first character, a record never ends between the
// halves of a surrogate pair, and a string whose characters go on in a
// CONTINUE repeats its encoding byte there.
struct SstLayout {
  std::vector<std::uint32_t> record_lengths;
  struct Bucket {
    std::uint64_t offset;          // from the start of the SST record's header
    std::uint16_t in_record;       // from the start of its record's header
  };
  std::vector<Bucket> buckets;
  std::uint16_t strings_per_bucket = 8;
  std::uint64_t total_size = 0;    // SST and CONTINUE records with headers
};

// Lays out the referenced strings in order (remap[i] is the new index of
// entry i, or kUnused).
inline constexpr std::uint32_t kUnused = 0xFFFFFFFF;
SstLayout LayOutSst(const StringTable& strings, const std::vector<std::uint32_t>& remap);
// Writes them following the layout; total is the count of text cells.
void WriteSst(BiffWriter& out, const StringTable& strings, const std::vector<std::uint32_t>& remap,
              const SstLayout& layout, std::uint32_t total);

}  // namespace xls
