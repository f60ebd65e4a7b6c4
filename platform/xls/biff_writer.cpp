// Buffered record output, RK numbers and the string table's records.
#include "platform/xls/biff_writer.h"

#include <algorithm>
#include <cmath>

namespace xls {
namespace {

constexpr double kRkIntMin = -536870912.0;  // -2^29
constexpr double kRkIntMax = 536870911.0;   // 2^29 - 1

double DecodeRkTimesHundredth(std::uint32_t rk) {
  std::uint32_t plain = rk & ~1u;
  return DecodeRk(plain) * 0.01;
}

// A reader may undo the factor 100 by dividing or by multiplying with 0.01;
// the scaled forms are used only when both give the value back.
bool ReadsBack(std::uint32_t rk, double value) {
  if (DecodeRk(rk) != value) return false;
  return !(rk & 1) || DecodeRkTimesHundredth(rk) == value;
}

// Whether unit i of a wide entry is the high half of a surrogate pair whose
// low half follows: the two go into one record, as readers that decode each
// record's part of a text on its own cannot join them.
bool PairStartsAt(const std::string& entry, std::size_t i, std::size_t chars) {
  auto high_byte = [&](std::size_t unit) { return static_cast<std::uint8_t>(entry[2 + 2 * unit]) & 0xFC; };
  return i + 1 < chars && high_byte(i) == 0xD8 && high_byte(i + 1) == 0xDC;
}

// One pass over the strings in their final order; Out decides what a new
// record, a bucket mark, a string header and characters do. The layout and
// the writing share this pass, so they cannot disagree.
template <class Out>
void EmitStrings(Out& out, const StringTable& strings, const std::vector<std::uint32_t>& remap,
                 std::uint16_t per_bucket) {
  std::size_t used = 8;  // cstTotal and cstUnique
  std::uint32_t written = 0;
  for (std::uint32_t i = 0; i < strings.size(); ++i) {
    if (remap[i] == kUnused) continue;
    const std::string& entry = strings.Entry(i);
    const bool wide = entry[0] != 0;
    const std::size_t unit = wide ? 2 : 1;
    const std::size_t chars = (entry.size() - 1) / unit;
    const std::size_t first = wide && PairStartsAt(entry, 0, chars) ? 4 : unit;
    if (kMaxRecordBody - used < 3 + first) {
      out.NewRecord(false, wide);
      used = 0;
    }
    if (written % per_bucket == 0) out.Mark(used);
    out.StringHeader(static_cast<std::uint16_t>(chars), wide);
    used += 3;
    std::size_t done = 0;
    while (done < chars) {
      std::size_t take = std::min((kMaxRecordBody - used) / unit, chars - done);
      if (wide && take > 0 && take < chars - done && PairStartsAt(entry, done + take - 1, chars)) --take;
      if (take == 0) {
        out.NewRecord(true, wide);
        used = 1;
        continue;
      }
      out.Chars(entry.data() + 1 + done * unit, take * unit);
      used += take * unit;
      done += take;
    }
    ++written;
  }
}

std::uint16_t StringsPerBucket(std::uint32_t unique) {
  return static_cast<std::uint16_t>(std::max<std::uint32_t>(unique / 128 + 1, 8));
}

struct LayoutPass {
  SstLayout& layout;
  std::uint64_t record_start = 0;
  std::uint32_t length = 8;

  void NewRecord(bool resumes_characters, bool) {
    layout.record_lengths.push_back(length);
    record_start += 4 + length;
    length = resumes_characters ? 1 : 0;
  }
  void Mark(std::size_t used) {
    layout.buckets.push_back({record_start + 4 + used, static_cast<std::uint16_t>(4 + used)});
  }
  void StringHeader(std::uint16_t, bool) { length += 3; }
  void Chars(const char*, std::size_t size) { length += static_cast<std::uint32_t>(size); }
};

struct WritePass {
  BiffWriter& out;
  const SstLayout& layout;
  std::size_t record = 0;

  void NewRecord(bool resumes_characters, bool wide) {
    ++record;
    out.Header(kContinue, layout.record_lengths.at(record));
    if (resumes_characters) out.U8(wide ? 1 : 0);
  }
  void Mark(std::size_t) {}
  void StringHeader(std::uint16_t chars, bool wide) {
    out.U16(chars);
    out.U8(wide ? 1 : 0);
  }
  void Chars(const char* bytes, std::size_t size) { out.Bytes(bytes, size); }
};

}  // namespace

double DecodeRk(std::uint32_t rk) {
  double value;
  if (rk & 2) {
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & ~3u) << 32;
    std::memcpy(&value, &bits, 8);
  }
  if (rk & 1) value /= 100;
  return value;
}

std::optional<std::uint32_t> EncodeRk(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  for (std::uint32_t hundred : {0u, 1u}) {
    const double scaled = hundred ? value * 100 : value;
    if (scaled >= kRkIntMin && scaled <= kRkIntMax && scaled == std::floor(scaled) &&
        !(scaled == 0 && std::signbit(scaled))) {
      const auto whole = static_cast<std::int32_t>(scaled);
      const std::uint32_t rk = (static_cast<std::uint32_t>(whole) << 2) | 2u | hundred;
      if (ReadsBack(rk, value)) return rk;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &scaled, 8);
    if ((bits & 0x3FFFFFFFFull) == 0) {
      const std::uint32_t rk = static_cast<std::uint32_t>(bits >> 32) | hundred;
      if (ReadsBack(rk, value)) return rk;
    }
  }
  return std::nullopt;
}

void BiffWriter::Zeros(std::size_t size) {
  static const std::uint8_t kZeros[256] = {};
  while (size > 0) {
    const std::size_t part = std::min(size, sizeof kZeros);
    Put(kZeros, part);
    size -= part;
  }
}

void BiffWriter::Send(const std::uint8_t* bytes, std::size_t size) {
  if (failed_ || size == 0) return;
  if (!sink_.Write(bytes, size)) failed_ = true;
}

bool BiffWriter::Flush() {
  Send(buffer_.data(), buffer_.size());
  buffer_.clear();
  return !failed_;
}

SstLayout LayOutSst(const StringTable& strings, const std::vector<std::uint32_t>& remap) {
  SstLayout layout;
  const auto unique = static_cast<std::uint32_t>(
      std::count_if(remap.begin(), remap.end(), [](std::uint32_t r) { return r != kUnused; }));
  layout.strings_per_bucket = StringsPerBucket(unique);
  LayoutPass pass{layout};
  EmitStrings(pass, strings, remap, layout.strings_per_bucket);
  layout.record_lengths.push_back(pass.length);
  layout.total_size = pass.record_start + 4 + pass.length;
  return layout;
}

void WriteSst(BiffWriter& out, const StringTable& strings, const std::vector<std::uint32_t>& remap,
              const SstLayout& layout, std::uint32_t total) {
  const auto unique = static_cast<std::uint32_t>(
      std::count_if(remap.begin(), remap.end(), [](std::uint32_t r) { return r != kUnused; }));
  out.Header(kSst, layout.record_lengths.at(0));
  out.U32(total);
  out.U32(unique);
  WritePass pass{out, layout};
  EmitStrings(pass, strings, remap, layout.strings_per_bucket);
}

}  // namespace xls
