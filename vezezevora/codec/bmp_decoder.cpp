// BMP, read as OpenCV 4.6 reads it, quirks included: the readers of the
// common image libraries differ from it (no RLE, different expansion of
// 16-bit pixels, files shorter than their rows accepted), and card scans
// must keep their readings. What OpenCV refuses is refused; what it accepts
// gives its pixels:
// - uncompressed 1, 4, 8, 24 and 32 bits; 16 bits as 5-5-5, or 5-6-5 when
//   the bit fields say so exactly; 32-bit bit fields as plain BGRA;
// - RLE8 and RLE4, where runs fill the rows in order: a delta fills its
//   distance with colour 0, an end of line or (RLE8) of the picture fills
//   the rest;
// - OS/2 headers (12 bytes), always read as grey;
// - any read past the end of the data fails the whole file, even the padding
//   of the last row.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "vezezevora/codec/decoders.h"

namespace image_codec::internal {
namespace {

enum BmpCompression { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

struct PaletteEntry {
  uint8_t b = 0, g = 0, r = 0, a = 0;
};

// Little-endian reads that fail once past the end; a failed stream reads
// zeros and stays failed.
class ByteStream {
 public:
  explicit ByteStream(std::string_view bytes) : bytes_(bytes) {}
  void Skip(int64_t count) { at_ += count; }
  void Seek(int64_t position) { at_ = position; }
  bool Read(void* out, int64_t count) {
    if (failed_ || at_ < 0 || count < 0 || at_ > static_cast<int64_t>(bytes_.size()) ||
        count > static_cast<int64_t>(bytes_.size()) - at_) {
      failed_ = true;
      std::memset(out, 0, static_cast<size_t>(count > 0 ? count : 0));
      return false;
    }
    std::memcpy(out, bytes_.data() + at_, static_cast<size_t>(count));
    at_ += count;
    return true;
  }
  int Byte() {
    uint8_t value = 0;
    Read(&value, 1);
    return value;
  }
  int Word() { return Byte() | (Byte() << 8); }
  int32_t DWord() { return static_cast<int32_t>(static_cast<uint32_t>(Word()) | (static_cast<uint32_t>(Word()) << 16)); }
  bool failed() const { return failed_; }

 private:
  std::string_view bytes_;
  int64_t at_ = 0;
  bool failed_ = false;
};

struct BmpHeader {
  int64_t offset = -1;
  int64_t width = 0;
  int64_t height = 0;
  bool bottomUp = true;
  int bpp = 0;  // 15 for 5-5-5 pixels
  int compression = kRgb;
  bool colour = false;
  std::array<PaletteEntry, 256> palette{};
};

bool IsColourPalette(const BmpHeader& header) {
  for (int i = 0; i < (1 << header.bpp); ++i) {
    const PaletteEntry& entry = header.palette[i];
    if (entry.b != entry.g || entry.b != entry.r) return true;
  }
  return false;
}

bool AcceptedLayout(int bpp, int compression) {
  const bool plain = (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32) && compression == kRgb;
  const bool fields = (bpp == 16 || bpp == 32) && (compression == kRgb || compression == kBitFields);
  return plain || fields || (bpp == 4 && compression == kRle4) || (bpp == 8 && compression == kRle8);
}

// The header of 40 or more bytes (or one cut short at 36 and more).
bool ReadInfoHeader(ByteStream& in, int32_t size, BmpHeader& header) {
  header.width = in.DWord();
  header.height = in.DWord();
  header.bpp = in.DWord() >> 16;
  header.compression = in.DWord();
  in.Skip(12);
  const int32_t coloursUsed = in.DWord();
  in.Skip(size - 36);
  if (header.width <= 0 || header.height == 0 || !AcceptedLayout(header.bpp, header.compression)) return false;
  header.colour = true;
  if (header.bpp <= 8) {
    if (coloursUsed < 0 || coloursUsed > 256) return false;
    in.Read(header.palette.data(), (coloursUsed == 0 ? 1 << header.bpp : coloursUsed) * 4);
    header.colour = IsColourPalette(header);
  } else if (header.bpp == 16 && header.compression == kBitFields) {
    const int32_t red = in.DWord(), green = in.DWord(), blue = in.DWord();
    if (blue == 0x1f && green == 0x3e0 && red == 0x7c00) {
      header.bpp = 15;
    } else if (!(blue == 0x1f && green == 0x7e0 && red == 0xf800)) {
      return false;
    }
  } else if (header.bpp == 16) {
    header.bpp = 15;
  }
  return !in.failed();
}

bool ReadCoreHeader(ByteStream& in, BmpHeader& header) {
  header.width = in.Word();
  header.height = in.Word();
  header.bpp = in.DWord() >> 16;
  if (header.width <= 0 || header.height == 0) return false;
  if (header.bpp != 1 && header.bpp != 4 && header.bpp != 8 && header.bpp != 24 && header.bpp != 32) return false;
  if (header.bpp <= 8) {
    for (int i = 0; i < (1 << header.bpp); ++i) {
      header.palette[i].b = static_cast<uint8_t>(in.Byte());
      header.palette[i].g = static_cast<uint8_t>(in.Byte());
      header.palette[i].r = static_cast<uint8_t>(in.Byte());
    }
  }
  return !in.failed();
}

bool ReadBmpHeader(ByteStream& in, BmpHeader& header) {
  in.Skip(10);
  header.offset = in.DWord();
  const int32_t size = in.DWord();
  if (size <= 0) return false;
  const bool read = size >= 36 ? ReadInfoHeader(in, size, header) : size == 12 && ReadCoreHeader(in, header);
  if (!read) return false;
  header.bottomUp = header.height > 0;
  header.height = header.height < 0 ? -header.height : header.height;
  return true;
}

// Where pixels go: rows in file order, each `rowBytes` long, drawn bottom-up
// unless the header says otherwise.
class PixelTarget {
 public:
  PixelTarget(cv::Mat& image, bool bottomUp)
      : image_(image), bottomUp_(bottomUp), channels_(image.channels()), rowBytes_(image.cols * image.channels()) {}
  uint8_t* Row(int64_t y) { return image_.ptr(static_cast<int>(bottomUp_ ? image_.rows - 1 - y : y)); }
  int channels() const { return channels_; }
  int rowBytes() const { return rowBytes_; }
  int rows() const { return image_.rows; }

 private:
  cv::Mat& image_;
  bool bottomUp_;
  int channels_;
  int rowBytes_;
};

struct Palettes {
  const std::array<PaletteEntry, 256>& colour;
  std::array<uint8_t, 256> grey{};
};

void PutIndex(uint8_t* at, int index, const Palettes& palettes, int channels) {
  if (channels == 1) {
    *at = palettes.grey[index];
  } else {
    const PaletteEntry& entry = palettes.colour[index];
    at[0] = entry.b, at[1] = entry.g, at[2] = entry.r;
  }
}

// Row converters for uncompressed pixels.
void PutPackedRow(uint8_t* out, const uint8_t* in, int width, int bpp, const Palettes& palettes, int channels) {
  for (int x = 0; x < width; ++x) {
    int index = 0;
    if (bpp == 8) index = in[x];
    if (bpp == 4) index = (in[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15;
    if (bpp == 1) index = (in[x / 8] >> (7 - x % 8)) & 1;
    PutIndex(out + x * channels, index, palettes, channels);
  }
}

void PutSixteenBitRow(uint8_t* out, const uint8_t* in, int width, bool fiveSixFive, int channels) {
  for (int x = 0; x < width; ++x) {
    const int pixel = in[2 * x] | (in[2 * x + 1] << 8);
    const int blue = (pixel << 3) & 0xf8;
    const int green = fiveSixFive ? (pixel >> 3) & 0xfc : (pixel >> 2) & 0xf8;
    const int red = fiveSixFive ? (pixel >> 8) & 0xf8 : (pixel >> 7) & 0xf8;
    if (channels == 1) {
      out[x] = GreyOf(blue, green, red);
    } else {
      out[3 * x] = static_cast<uint8_t>(blue), out[3 * x + 1] = static_cast<uint8_t>(green);
      out[3 * x + 2] = static_cast<uint8_t>(red);
    }
  }
}

void PutTrueColourRow(uint8_t* out, const uint8_t* in, int width, int bytesPerPixel, int channels) {
  for (int x = 0; x < width; ++x, in += bytesPerPixel) {
    if (channels == 1) {
      out[x] = GreyOf(in[0], in[1], in[2]);
    } else {
      std::memcpy(out + 3 * x, in, 3);
    }
  }
}

bool ReadUncompressed(ByteStream& in, const BmpHeader& header, const Palettes& palettes, PixelTarget& target) {
  const int width = static_cast<int>(header.width);
  const int bits = header.bpp == 15 ? 16 : header.bpp;
  const int64_t pitch = ((header.width * bits + 7) / 8 + 3) & -4;
  std::vector<uint8_t> row(static_cast<size_t>(pitch));
  for (int y = 0; y < target.rows(); ++y) {
    if (!in.Read(row.data(), pitch)) return false;
    uint8_t* out = target.Row(y);
    if (header.bpp <= 8) PutPackedRow(out, row.data(), width, header.bpp, palettes, target.channels());
    if (header.bpp == 15 || header.bpp == 16) PutSixteenBitRow(out, row.data(), width, header.bpp == 16, target.channels());
    if (header.bpp >= 24) PutTrueColourRow(out, row.data(), width, header.bpp / 8, target.channels());
  }
  return true;
}

// The run-length decoder's position: row y of the file, byte x in it.
struct RunCursor {
  PixelTarget& target;
  int64_t y = 0;
  int64_t x = 0;

  bool Done() const { return y >= target.rows(); }
  // `bytes` bytes of one palette colour, row after row; a full row moves to
  // the next even when nothing is left to fill.
  void Fill(int64_t bytes, int index, const Palettes& palettes) {
    const int step = target.channels();
    do {
      const int64_t end = std::min<int64_t>(x + bytes, target.rowBytes());
      bytes -= end - x;
      for (; x < end; x += step) PutIndex(target.Row(y) + x, index, palettes, step);
      if (x >= target.rowBytes()) {
        x = 0;
        if (++y >= target.rows()) break;
      }
    } while (bytes > 0);
  }
};

bool ReadRle8(ByteStream& in, const Palettes& palettes, RunCursor& at) {
  const int step = at.target.channels();
  const int64_t rowBytes = at.target.rowBytes();
  bool justWrapped = false;  // the last run ended its row exactly
  while (true) {
    const int count = in.Byte(), code = in.Byte();
    if (in.failed()) return false;
    const int64_t rowBefore = at.y;
    if (count != 0) {
      if (at.x + count * step > rowBytes) return false;
      at.Fill(count * step, code, palettes);
      justWrapped = at.y != rowBefore;
      if (at.Done()) return true;
    } else if (code > 2) {
      if (at.x + code * step > rowBytes) return false;
      std::vector<uint8_t> indices(static_cast<size_t>((code + 1) & ~1));
      if (!in.Read(indices.data(), static_cast<int64_t>(indices.size()))) return false;
      for (int i = 0; i < code; ++i, at.x += step) PutIndex(at.target.Row(at.y) + at.x, indices[i], palettes, step);
      justWrapped = false;
    } else {
      // An end of line right after a run that wrapped is already done.
      int64_t skip = rowBytes - at.x;
      if (code != 0 || !justWrapped || skip < rowBytes) {
        int64_t rowsDown = at.target.rows() - at.y;
        if (code == 2) {
          skip = in.Byte() * step;
          rowsDown = in.Byte();
          if (in.failed()) return false;
        }
        if (code != 0) skip += rowsDown * rowBytes;
        if (at.Done()) return true;
        at.Fill(skip, 0, palettes);
        if (at.Done()) return true;
      }
      justWrapped = false;
      if (at.Done()) return true;
    }
  }
}

bool ReadRle4(ByteStream& in, const Palettes& palettes, RunCursor& at) {
  const int step = at.target.channels();
  const int64_t rowBytes = at.target.rowBytes();
  while (true) {
    const int count = in.Byte(), code = in.Byte();
    if (in.failed()) return false;
    if (count != 0) {
      const int64_t end = at.x + count * step;
      if (end > rowBytes) return false;
      for (int t = 0; at.x < end; at.x += step, t ^= 1) {
        PutIndex(at.target.Row(at.y) + at.x, t == 0 ? code >> 4 : code & 15, palettes, step);
      }
    } else if (code > 2) {
      if (at.x + code * step > rowBytes) return false;
      std::vector<uint8_t> packed(static_cast<size_t>((((code + 1) >> 1) + 1) & ~1));
      if (!in.Read(packed.data(), static_cast<int64_t>(packed.size()))) return false;
      for (int i = 0; i < code; ++i, at.x += step) {
        PutIndex(at.target.Row(at.y) + at.x, (packed[i / 2] >> (i % 2 == 0 ? 4 : 0)) & 15, palettes, step);
      }
    } else {
      // Unlike RLE8, every escape here fills along the current row only: a
      // delta's rows are dropped, and a picture that ends early goes on
      // being read past its end, which fails it.
      int64_t skip = rowBytes - at.x;
      if (code == 2) {
        skip = in.Byte() * step;
        in.Byte();
        if (in.failed()) return false;
      }
      at.Fill(skip, 0, palettes);
      if (at.Done()) return true;
    }
  }
}

}  // namespace

cv::Mat DecodeBmp(std::string_view bytes, Colour colour) {
  ByteStream in(bytes);
  BmpHeader header;
  if (!ReadBmpHeader(in, header) || !AcceptableSize(header.width, header.height) || header.offset < 0) return {};
  cv::Mat image(static_cast<int>(header.height), static_cast<int>(header.width),
                CV_8UC(OutputChannels(colour, header.colour ? 3 : 1)));
  Palettes palettes{header.palette};
  if (header.bpp <= 8) {
    for (int i = 0; i < (1 << header.bpp); ++i) {
      const PaletteEntry& entry = header.palette[i];
      palettes.grey[i] = GreyOf(entry.b, entry.g, entry.r);
    }
  }
  PixelTarget target(image, header.bottomUp);
  in.Seek(header.offset);
  RunCursor cursor{target};
  bool read = false;
  if (header.compression == kRle8) {
    read = ReadRle8(in, palettes, cursor);
  } else if (header.compression == kRle4) {
    read = ReadRle4(in, palettes, cursor);
  } else {
    read = ReadUncompressed(in, header, palettes, target);
  }
  return read ? image : cv::Mat();
}

}  // namespace image_codec::internal
