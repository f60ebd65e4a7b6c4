// Reading one entry's data with its size and CRC-32 checks (see
// zip_entry_stream.h).
#include "shell/zip_entry_stream.h"

#include <algorithm>

#include "shell/zip_reader.h"
#include "shell/zip_source.h"

namespace {

constexpr std::size_t kInputChunk = 16384;
constexpr std::uint16_t kFlagEncrypted = 0x1;

}  // namespace

ZipEntryStream::ZipEntryStream(const ZipSource& source, const ZipEntryData& data)
    : source_(source), data_(data), crc_(crc32(0, nullptr, 0)), result_(kZipMore) {
  if (data_.flags & kFlagEncrypted) {
    Fail(kZipInflateFailed);  // no password support: the bytes cannot be decompressed
  } else if (data_.method == 0) {
    if (data_.compSize != data_.uncompSize) Fail(kZipSizeMismatch);
  } else if (data_.method == 8) {
    inflating_ = inflateInit2(&zs_, -MAX_WBITS) == Z_OK;
    if (!inflating_) Fail(kZipInflateFailed);
    input_.resize(kInputChunk);
  } else {
    Fail(kZipLocalMismatch);
  }
}

ZipEntryStream::~ZipEntryStream() {
  if (inflating_) inflateEnd(&zs_);
}

std::size_t ZipEntryStream::Read(std::uint8_t* buffer, std::size_t size) {
  std::size_t total = 0;
  while (result_ == kZipMore && total < size) {
    std::uint64_t left = data_.uncompSize - produced_;
    if (left == 0) {
      Finish();
      break;
    }
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size - total, left));
    std::size_t got = data_.method == 0 ? ReadStored(buffer + total, want) : Inflate(buffer + total, want);
    crc_ = crc32_z(crc_, buffer + total, got);
    produced_ += got;
    total += got;
    if (got == 0 && result_ == kZipMore) Fail(kZipInflateFailed);  // no progress: never spin
  }
  return total;
}

std::size_t ZipEntryStream::ReadStored(std::uint8_t* buffer, std::size_t size) {
  if (!source_.ReadAt(data_.offset + compRead_, buffer, size)) {
    Fail(kZipReadFailed);
    return 0;
  }
  compRead_ += size;
  return size;
}

// Z_BUF_ERROR only means "feed me" once the input is used up; with input
// left it means the stream is stuck.
bool ZipEntryStream::InflateProgressed(int rc) const {
  return rc == Z_OK || (rc == Z_BUF_ERROR && zs_.avail_in == 0);
}

bool ZipEntryStream::RefillInput() {
  std::uint64_t left = data_.compSize - compRead_;
  if (left == 0) return false;
  std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(kInputChunk, left));
  if (!source_.ReadAt(data_.offset + compRead_, input_.data(), chunk)) {
    Fail(kZipReadFailed);
    return false;
  }
  compRead_ += chunk;
  zs_.next_in = input_.data();
  zs_.avail_in = static_cast<uInt>(chunk);
  return true;
}

std::size_t ZipEntryStream::Inflate(std::uint8_t* buffer, std::size_t size) {
  zs_.next_out = buffer;
  zs_.avail_out = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
  uInt before = zs_.avail_out;
  while (zs_.avail_out > 0 && result_ == kZipMore && !streamEnded_) {
    if (zs_.avail_in == 0 && !RefillInput()) {
      if (result_ == kZipMore) Fail(kZipInflateFailed);  // data ends inside the stream
      break;
    }
    int rc = inflate(&zs_, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      streamEnded_ = true;
    } else if (!InflateProgressed(rc)) {
      Fail(kZipInflateFailed);
    }
  }
  std::size_t got = before - zs_.avail_out;
  if (streamEnded_ && result_ == kZipMore && produced_ + got < data_.uncompSize) Fail(kZipSizeMismatch);
  return got;
}

// All declared bytes are out: the deflate stream must end here, with no
// more output, and use up exactly the declared compressed bytes.
void ZipEntryStream::FinishDeflate() {
  std::uint8_t probe[64];
  while (!streamEnded_ && result_ == kZipMore) {
    if (zs_.avail_in == 0 && !RefillInput()) {
      if (result_ == kZipMore) Fail(kZipInflateFailed);
      return;
    }
    zs_.next_out = probe;
    zs_.avail_out = sizeof probe;
    int rc = inflate(&zs_, Z_NO_FLUSH);
    if (zs_.avail_out != sizeof probe) {
      Fail(kZipSizeMismatch);  // more data than the header declares
    } else if (rc == Z_STREAM_END) {
      streamEnded_ = true;
    } else if (!InflateProgressed(rc)) {
      Fail(kZipInflateFailed);
    }
  }
  if (result_ == kZipMore && (zs_.avail_in != 0 || compRead_ != data_.compSize)) Fail(kZipSizeMismatch);
}

void ZipEntryStream::Finish() {
  if (data_.method == 8) FinishDeflate();
  if (result_ != kZipMore) return;
  result_ = crc_ == data_.crc ? kZipOk : kZipCrcMismatch;
}
