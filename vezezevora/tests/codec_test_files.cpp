/*
 * Builds image files for the codec tests without going through the codec. Picture makes blurred
 * noise with a flat square and a line across it, and MakePng samples from it. MakePng writes PNGs
 * through libpng into a string. MakeBmp lays out BMP headers, masks, palettes and plain or RLE
 * pixels byte by byte. MakeJpeg encodes with TurboJPEG. MakePng and MakeBmp draw all their
 * randomness from one mt19937_64 seeded by the caller, so equal arguments give equal bytes.
 * DifferenceFromOpenCv decodes the same bytes with the codec and with OpenCV in two colour modes
 * and reports any mismatch as text, and Damaged corrupts bytes reproducibly.
 */
#include "vezezevora/tests/codec_test_files.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "vezezevora/codec/image_codec.h"

namespace codec_test {

cv::Mat Picture(int width, int height, int channels, uint64_t seed) {
  cv::Mat noise(height, width, CV_8UC(channels));
  cv::RNG random(seed);
  // For integer matrices the upper bound 256 is exclusive, so every byte value from 0 to 255 can
  // appear.
  random.fill(noise, cv::RNG::UNIFORM, 0, 256);
  cv::Mat picture;
  // A zero kernel size lets OpenCV derive the kernel from sigma 1.5.
  cv::GaussianBlur(noise, picture, cv::Size(0, 0), 1.5);
  // Edges and flat areas, as on a card, beside the smooth noise.
  cv::rectangle(picture, cv::Rect(width / 4, height / 4, width / 3 + 1, height / 3 + 1), cv::Scalar::all(20), -1);
  // The colour has four components, and images with fewer channels use only the leading ones.
  cv::line(picture, cv::Point(0, height - 1), cv::Point(width - 1, 0), cv::Scalar(250, 30, 140, 90), 2);
  return picture;
}

namespace {

// libpng's write callback: the io pointer is the string passed to png_set_write_fn, so each chunk
// is appended to MakePng's result.
void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// Grey and palette images fall to the default: one sample per pixel, the palette index counting as
// one.
int PngChannels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}

}  // namespace

std::string MakePng(int width, int height, const PngLayout& layout, uint64_t seed) {
  std::mt19937_64 random(seed);
  const int channels = PngChannels(layout.colourType);
  // Bits are rounded up to whole bytes: width 5 RGB at 16 bits is 240 bits, so 30 bytes, and width
  // 5 grey at 1 bit is 5 bits, so 1 byte.
  const size_t rowBytes = (static_cast<size_t>(width) * channels * layout.bitDepth + 7) / 8;
  // Samples from a smooth picture so that grey conversions see real colours.
  const cv::Mat picture = Picture(width, height, 4, seed);
  std::vector<std::vector<png_byte>> rows(height, std::vector<png_byte>(rowBytes));
  const int maxValue = (1 << layout.bitDepth) - 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        int value = picture.at<cv::Vec4b>(y, x)[c];
        // Multiplying by 257 stretches 8 bits to 16 (255 becomes 65535), and the XOR then
        // randomises the low byte.
        if (layout.bitDepth == 16) value = value * 257 ^ static_cast<int>(random() & 0xff);
        // Palette indices wrap below the palette size, and grey keeps the top bits: at 2 bits, 200
        // becomes index 0 or grey 3.
        if (layout.bitDepth < 8) value = layout.colourType == PNG_COLOR_TYPE_PALETTE ? value % (maxValue + 1) : value >> (8 - layout.bitDepth);
        const size_t bit = (static_cast<size_t>(x) * channels + c) * layout.bitDepth;
        if (layout.bitDepth == 16) {
          rows[y][bit / 8] = static_cast<png_byte>(value >> 8);
          rows[y][bit / 8 + 1] = static_cast<png_byte>(value);
        } else {
          // Rows start zeroed, so OR packs samples from the most significant bit down; at 2 bits a
          // sample at bit 2 of its byte is shifted left by 4.
          rows[y][bit / 8] |= static_cast<png_byte>(value << (8 - layout.bitDepth - bit % 8));
        }
      }
    }
  }
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on any error, and the result is then an empty string.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendPng, nullptr);
  png_set_IHDR(png, info, width, height, layout.bitDepth, layout.colourType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // All 256 palette colours and alphas are drawn for every layout, though only palette images
  // write any of them.
  std::vector<png_color> palette(256);
  std::vector<png_byte> alphas(256);
  for (int i = 0; i < 256; ++i) {
    palette[i] = {static_cast<png_byte>(random()), static_cast<png_byte>(random()), static_cast<png_byte>(random())};
    alphas[i] = static_cast<png_byte>(random());
  }
  // The palette has exactly 1 << bitDepth entries, which matches the modulo applied to the
  // indices.
  if (layout.colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), 1 << layout.bitDepth);
  if (layout.transparency) {
    // Index, red, green, blue and grey are all 7, so the single transparent colour fits every bit
    // depth from 1 up.
    png_color_16 colour{0, 7, 7, 7, 7};
    const int entries = layout.colourType == PNG_COLOR_TYPE_PALETTE ? 1 << layout.bitDepth : 0;
    // Palette images get one alpha per entry, and other types get no alpha table but the single
    // colour.
    png_set_tRNS(png, info, entries ? alphas.data() : nullptr, entries, entries ? nullptr : &colour);
  }
  png_write_info(png, info);
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

namespace {

// BMP fields are little-endian, low byte first.
void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xffff);
  Put16(out, value >> 16);
}

std::string BmpPalette(const BmpLayout& layout, std::mt19937_64& random) {
  // Above 8 bits there is no palette. Otherwise coloursUsed entries are written, or the full 1 <<
  // bits when it is 0: 4 bits gives 16.
  const int entries = layout.bitsPerPixel > 8 ? 0 : layout.coloursUsed ? layout.coloursUsed : 1 << layout.bitsPerPixel;
  std::string palette;
  for (int i = 0; i < entries; ++i) {
    const int grey = static_cast<int>(random() & 0xff);
    // The grey value is drawn even for colour palettes.
    for (int c = 0; c < 3; ++c) palette += static_cast<char>(layout.greyPalette ? grey : static_cast<int>(random() & 0xff));
    // The 12-byte OS/2 header takes 3-byte entries, and larger headers take 4 with a zero fourth
    // byte.
    if (layout.headerSize != 12) palette += '\0';
  }
  return palette;
}

std::string PlainPixels(int width, int height, int bits, std::mt19937_64& random) {
  // Rows are padded to a multiple of 4 bytes: width 5 at 24 bits is 15 bytes, so 16.
  const size_t pitch = ((static_cast<size_t>(width) * bits + 7) / 8 + 3) & ~size_t{3};
  std::string pixels(pitch * height, '\0');
  for (char& byte : pixels) byte = static_cast<char>(random() & 0xff);
  return pixels;
}

// Runs that stay inside their row, literal runs with their padding, deltas,
// line ends and an end of picture; the literal and run lengths avoid the
// escape codes.
std::string RlePixels(int width, int height, bool fourBit, std::mt19937_64& random) {
  std::string out;
  auto byte = [&](int value) { out += static_cast<char>(value); };
  for (int y = 0; y < height;) {
    int x = 0;
    while (x < width) {
      const int left = width - x;
      const int kind = static_cast<int>(random() % 10);
      if (kind < 5) {
        // The count runs from 1 to min(left, 255), so it is never 0 (an escape) and never passes
        // the row's end.
        const int count = 1 + static_cast<int>(random() % std::min(left, 255));
        byte(count), byte(static_cast<int>(random() & 0xff));
        x += count;
      } else if (kind < 8 && left >= 3) {
        // After a 0 byte, counts 0, 1 and 2 are escapes, so literals start at 3 and reach at most
        // min(left, 255).
        const int count = 3 + static_cast<int>(random() % std::min(left - 2, 253));
        byte(0), byte(count);
        const int data = fourBit ? (count + 1) / 2 : count;
        for (int i = 0; i < data; ++i) byte(static_cast<int>(random() & 0xff));
        // Literal data is padded to an even byte count: 5 pixels at 4 bits take 3 bytes padded to
        // 4, and at 8 bits 5 padded to 6.
        const int padded = fourBit ? (((count + 1) >> 1) + 1) & ~1 : (count + 1) & ~1;
        for (int i = data; i < padded; ++i) byte(0);
        x += count;
      } else if (kind == 8 && left > 1) {
        // The delta moves right by 0 to left - 1 pixels and down by none, so it stays in the row.
        const int dx = static_cast<int>(random() % left);
        byte(0), byte(2), byte(dx), byte(0);
        x += dx;
      } else {
        break;  // end of line
      }
    }
    // Every row ends with an end-of-line mark, including rows cut short by the break.
    byte(0), byte(0);
    ++y;
    // After each row there is a 1-in-16 chance of stopping.
    if (random() % 16 == 0) break;  // end of picture early: the rest is colour 0
  }
  byte(0), byte(1);
  return out;
}

}  // namespace

std::string MakeBmp(int width, int height, const BmpLayout& layout, uint64_t seed) {
  std::mt19937_64 random(seed);
  const std::string palette = BmpPalette(layout, random);
  std::string masks;
  if (layout.redMask || layout.greenMask || layout.blueMask) {
    for (uint32_t mask : {layout.redMask, layout.greenMask, layout.blueMask}) Put32(masks, mask);
  }
  const bool rle = layout.compression == 1 || layout.compression == 2;
  const std::string pixels = rle ? RlePixels(width, height, layout.compression == 2, random)
                                 : PlainPixels(width, height, layout.bitsPerPixel, random);
  // The pixels start after the 14-byte file header, the info header, the masks and the palette.
  const uint32_t offset = 14 + layout.headerSize + static_cast<uint32_t>(masks.size() + palette.size());
  std::string out = "BM";
  Put32(out, offset + static_cast<uint32_t>(pixels.size()));
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, layout.headerSize);
  if (layout.headerSize == 12) {
    // The OS/2 header stores width, height, planes and bits as 16-bit fields.
    Put16(out, width), Put16(out, height), Put16(out, 1), Put16(out, layout.bitsPerPixel);
  } else {
    // A negative height marks rows stored top-down.
    Put32(out, width), Put32(out, static_cast<uint32_t>(layout.topDown ? -height : height));
    Put16(out, 1), Put16(out, layout.bitsPerPixel);
    Put32(out, layout.compression), Put32(out, static_cast<uint32_t>(pixels.size()));
    Put32(out, 2835), Put32(out, 2835), Put32(out, layout.coloursUsed), Put32(out, 0);
    // Version 4 and 5 headers hold the masks themselves (red, green, blue, alpha).
    std::string extra;
    // Headers of 56 bytes or more under bit fields get fixed masks; all other extra bytes stay
    // zero.
    if (layout.headerSize >= 56 && layout.compression == 3) {
      for (uint32_t mask : {0x00ff0000u, 0x0000ff00u, 0x000000ffu, 0xff000000u}) Put32(extra, mask);
    }
    // The extra bytes are padded out to headerSize; for 40 nothing is added.
    extra.resize(layout.headerSize - 40, '\0');
    out += extra;
  }
  return out + masks + palette + pixels;
}

std::string MakeJpeg(const cv::Mat& picture, int pixelFormat, int subsampling, int quality, int flags) {
  tjhandle compressor = tjInitCompress();
  unsigned char* encoded = nullptr;
  unsigned long size = 0;
  // Passing step[0] as the pitch lets padded rows and cut-outs be encoded.
  const int failed = tjCompress2(compressor, picture.data, picture.cols, static_cast<int>(picture.step[0]),
                                 picture.rows, pixelFormat, &encoded, &size, subsampling, quality, flags);
  // A failed compression gives an empty string.
  std::string out = failed ? std::string() : std::string(reinterpret_cast<char*>(encoded), size);
  tjFree(encoded);
  tjDestroy(compressor);
  return out;
}

namespace {

std::string Describe(const cv::Mat& image) {
  std::ostringstream text;
  if (image.empty()) return "empty";
  text << image.cols << "x" << image.rows << " type " << image.type();
  return text.str();
}

// Returns an empty string when both are empty or identical; otherwise a message naming the mode.
std::string Compare(const cv::Mat& ours, const cv::Mat& theirs, const char* mode) {
  std::ostringstream text;
  if (ours.empty() && theirs.empty()) return "";
  if (ours.empty() != theirs.empty() || ours.type() != theirs.type() || ours.size() != theirs.size()) {
    text << mode << ": ours " << Describe(ours) << ", OpenCV " << Describe(theirs);
    return text.str();
  }
  cv::Mat difference;
  cv::absdiff(ours, theirs, difference);
  // countNonZero needs one channel, so the difference is viewed as single-channel samples.
  const int differing = cv::countNonZero(difference.reshape(1));
  if (differing == 0) return "";
  // NORM_INF reports the largest absolute sample difference.
  text << mode << ": " << differing << " samples differ, by up to " << cv::norm(difference, cv::NORM_INF);
  return text.str();
}

}  // namespace

std::string DifferenceFromOpenCv(const std::string& bytes) {
  const std::vector<uchar> buffer(bytes.begin(), bytes.end());
  auto opencv = [&](int flags) {
    try {
      // OpenCV is told not to rotate by EXIF orientation.
      return cv::imdecode(buffer, flags | cv::IMREAD_IGNORE_ORIENTATION);
    } catch (const cv::Exception&) {
      // A decoding exception becomes an empty Mat, which Compare reports as emptiness.
      return cv::Mat();
    }
  };
  std::string grey = Compare(image_codec::Decode(bytes, image_codec::Colour::kGrey), opencv(cv::IMREAD_GRAYSCALE), "grey");
  std::string stored =
      Compare(image_codec::Decode(bytes, image_codec::Colour::kAsStored), opencv(cv::IMREAD_ANYCOLOR), "as stored");
  // "; " is added only when both modes report something.
  return grey + (grey.empty() || stored.empty() ? "" : "; ") + stored;
}

std::string Damaged(std::string bytes, size_t from, int count, uint64_t seed) {
  std::mt19937_64 random(seed);
  // A start at or past the end returns the bytes unchanged, which also avoids a modulo by zero.
  if (bytes.size() <= from) return bytes;
  // XOR with 1 to 255 always changes the chosen byte, but a position hit twice may change back.
  for (int i = 0; i < count; ++i) bytes[from + random() % (bytes.size() - from)] ^= static_cast<char>(1 + random() % 255);
  return bytes;
}

}  // namespace codec_test
