// The image codec against OpenCV's decoder: every layout of PNG, BMP and
// JPEG it reads gives OpenCV's pixels in both colour modes, damaged and cut
// files give what OpenCV gives (nothing, mostly), and encoding gives
// cv::imencode's bytes.
#include <gtest/gtest.h>

#include <png.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "vezezevora/codec/image_codec.h"
#include "vezezevora/tests/codec_test_files.h"

namespace {

using codec_test::BmpLayout;
using codec_test::DifferenceFromOpenCv;
using codec_test::PngLayout;

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros return from a function returning
// void. A failed encode is reported here and yields an empty string, so the calling test still
// runs.
std::string OpenCvEncoded(const std::string& extension, const cv::Mat& image, const std::vector<int>& params = {}) {
  std::vector<uchar> bytes;
  EXPECT_TRUE(cv::imencode(extension, image, bytes, params)) << extension;
  return std::string(bytes.begin(), bytes.end());
}

// Every layout test runs over all four sizes: an odd 37 x 23, a single pixel, a wide 64 x 9 strip
// and a narrow 5 x 70 one.
const cv::Size kSizes[] = {{37, 23}, {1, 1}, {64, 9}, {5, 70}};

// Whether OpenCV reads the file at all: the tables compare with something.
bool OpenCvReads(const std::string& bytes) {
  // Only the emptiness of the result matters, so the colour mode chosen here does not limit which
  // files count as read.
  return !cv::imdecode(std::vector<uchar>(bytes.begin(), bytes.end()), cv::IMREAD_GRAYSCALE).empty();
}

// Each PNG colour type and bit depth, with and without interlacing or a transparency entry, is
// written by the test helper. It must decode to OpenCV's pixels at every size in kSizes.
TEST(DecodePng, EveryLayoutAsOpenCv) {
  struct Case {
    const char* name;
    PngLayout layout;
  };
  const Case cases[] = {
      {"grey 1-bit", {PNG_COLOR_TYPE_GRAY, 1}},
      {"grey 2-bit", {PNG_COLOR_TYPE_GRAY, 2}},
      {"grey 4-bit", {PNG_COLOR_TYPE_GRAY, 4}},
      {"grey 8-bit", {PNG_COLOR_TYPE_GRAY, 8}},
      {"grey 16-bit", {PNG_COLOR_TYPE_GRAY, 16}},
      {"grey with a transparent level", {PNG_COLOR_TYPE_GRAY, 8, false, true}},
      {"grey interlaced", {PNG_COLOR_TYPE_GRAY, 8, true}},
      {"grey 2-bit interlaced", {PNG_COLOR_TYPE_GRAY, 2, true}},
      {"grey+alpha 8-bit", {PNG_COLOR_TYPE_GRAY_ALPHA, 8}},
      {"grey+alpha 16-bit", {PNG_COLOR_TYPE_GRAY_ALPHA, 16}},
      {"RGB 8-bit", {PNG_COLOR_TYPE_RGB, 8}},
      {"RGB 16-bit", {PNG_COLOR_TYPE_RGB, 16}},
      {"RGB with a transparent colour", {PNG_COLOR_TYPE_RGB, 8, false, true}},
      {"RGB interlaced", {PNG_COLOR_TYPE_RGB, 8, true}},
      {"RGBA 8-bit", {PNG_COLOR_TYPE_RGB_ALPHA, 8}},
      {"RGBA 16-bit interlaced", {PNG_COLOR_TYPE_RGB_ALPHA, 16, true}},
      {"palette 1-bit", {PNG_COLOR_TYPE_PALETTE, 1}},
      {"palette 2-bit", {PNG_COLOR_TYPE_PALETTE, 2}},
      {"palette 4-bit", {PNG_COLOR_TYPE_PALETTE, 4}},
      {"palette 8-bit", {PNG_COLOR_TYPE_PALETTE, 8}},
      {"palette with alphas", {PNG_COLOR_TYPE_PALETTE, 8, false, true}},
      {"palette 4-bit interlaced", {PNG_COLOR_TYPE_PALETTE, 4, true}},
  };
  for (const Case& c : cases) {
    for (const cv::Size& size : kSizes) {
      const std::string png = codec_test::MakePng(size.width, size.height, c.layout, size.area());
      // Asserting that OpenCV reads the file first means the comparison below is between two real
      // pictures, not two refusals.
      ASSERT_TRUE(OpenCvReads(png)) << c.name;
      EXPECT_EQ(DifferenceFromOpenCv(png), "") << c.name << " " << size;
    }
  }
}

TEST(DecodePng, OpenCvsOwnFilesAsOpenCv) {
  struct Case {
    const char* name;
    int type;
    std::vector<int> params;
  };
  const Case cases[] = {
      {"grey", CV_8UC1, {}},
      {"bilevel", CV_8UC1, {cv::IMWRITE_PNG_BILEVEL, 1}},
      {"BGR", CV_8UC3, {}},
      {"BGRA", CV_8UC4, {}},
      {"grey 16-bit", CV_16UC1, {}},
      {"BGR 16-bit", CV_16UC3, {}},
  };
  for (const Case& c : cases) {
    cv::Mat picture = codec_test::Picture(41, 17, CV_MAT_CN(c.type));
    // The scale 257 takes an 8-bit level v to 257·v, so 255 becomes 65535 and the 16-bit file
    // spans its whole range.
    if (CV_MAT_DEPTH(c.type) == CV_16U) picture.convertTo(picture, c.type, 257);
    EXPECT_EQ(DifferenceFromOpenCv(OpenCvEncoded(".png", picture, c.params)), "") << c.name;
  }
}

TEST(DecodeBmp, EveryLayoutAsOpenCv) {
  struct Case {
    const char* name;
    BmpLayout layout;
    // Cases marked false must be refused by OpenCV for every size and seed, and the comparison
    // then requires the codec to refuse them too.
    bool read = true;  // false: OpenCV refuses the layout, and the codec too
  };
  const Case cases[] = {
      {"1-bit colour", {.headerSize = 40, .bitsPerPixel = 1}},
      {"1-bit grey", {.headerSize = 40, .bitsPerPixel = 1, .greyPalette = true}},
      {"4-bit colour", {.headerSize = 40, .bitsPerPixel = 4}},
      {"4-bit grey", {.headerSize = 40, .bitsPerPixel = 4, .greyPalette = true}},
      {"8-bit grey", {.headerSize = 40, .bitsPerPixel = 8, .greyPalette = true}},
      {"8-bit colour", {.headerSize = 40, .bitsPerPixel = 8}},
      {"8-bit, 10 colours used", {.headerSize = 40, .bitsPerPixel = 8, .coloursUsed = 10}},
      {"8-bit grey top-down", {.headerSize = 40, .bitsPerPixel = 8, .topDown = true, .greyPalette = true}},
      {"16-bit plain", {.headerSize = 40, .bitsPerPixel = 16}},
      {"16-bit 5-6-5 fields", {.headerSize = 40, .bitsPerPixel = 16, .compression = 3, .redMask = 0xf800, .greenMask = 0x7e0, .blueMask = 0x1f}},
      {"16-bit 5-5-5 fields", {.headerSize = 40, .bitsPerPixel = 16, .compression = 3, .redMask = 0x7c00, .greenMask = 0x3e0, .blueMask = 0x1f}},
      {"16-bit other fields", {.headerSize = 40, .bitsPerPixel = 16, .compression = 3, .redMask = 0xf00, .greenMask = 0xf0, .blueMask = 0xf}, false},
      {"24-bit", {.headerSize = 40, .bitsPerPixel = 24}},
      {"24-bit top-down", {.headerSize = 40, .bitsPerPixel = 24, .topDown = true}},
      {"32-bit", {.headerSize = 40, .bitsPerPixel = 32}},
      {"32-bit fields", {.headerSize = 40, .bitsPerPixel = 32, .compression = 3}},
      {"32-bit fields, version 4 header", {.headerSize = 108, .bitsPerPixel = 32, .compression = 3}},
      {"32-bit fields, version 5 header top-down", {.headerSize = 124, .bitsPerPixel = 32, .compression = 3, .topDown = true}},
      {"24-bit, version 5 header", {.headerSize = 124, .bitsPerPixel = 24}},
      {"OS/2 1-bit", {.headerSize = 12, .bitsPerPixel = 1}},
      {"OS/2 4-bit", {.headerSize = 12, .bitsPerPixel = 4}},
      {"OS/2 8-bit", {.headerSize = 12, .bitsPerPixel = 8}},
      {"OS/2 24-bit", {.headerSize = 12, .bitsPerPixel = 24}},
      {"RLE8 colour", {.headerSize = 40, .bitsPerPixel = 8, .compression = 1}},
      {"RLE8 grey", {.headerSize = 40, .bitsPerPixel = 8, .compression = 1, .greyPalette = true}},
      {"RLE8 top-down", {.headerSize = 40, .bitsPerPixel = 8, .compression = 1, .topDown = true}},
      {"RLE4 colour", {.headerSize = 40, .bitsPerPixel = 4, .compression = 2}},
      {"RLE4 grey", {.headerSize = 40, .bitsPerPixel = 4, .compression = 2, .greyPalette = true}},
      {"RLE with bits other than its own", {.headerSize = 40, .bitsPerPixel = 24, .compression = 1}, false},
  };
  for (const Case& c : cases) {
    // Counts how many of the twelve files of a layout (four sizes × three seeds) OpenCV reads. The
    // comparison on each file runs whether or not it is read.
    int read = 0;
    for (const cv::Size& size : kSizes) {
      for (uint64_t seed : {1, 2, 3}) {
        const std::string bmp = codec_test::MakeBmp(size.width, size.height, c.layout, seed);
        read += OpenCvReads(bmp);
        EXPECT_EQ(DifferenceFromOpenCv(bmp), "") << c.name << " " << size << " seed " << seed;
      }
    }
    // RLE4 files whose picture ends early are refused by OpenCV: it reads on
    // past their end. Some of each readable layout must be read.
    if (c.read) {
      EXPECT_GT(read, 0) << c.name;
    } else {
      EXPECT_EQ(read, 0) << c.name;
    }
  }
}

TEST(DecodeBmp, OpenCvsOwnFilesAsOpenCv) {
  for (int channels : {1, 3, 4}) {
    EXPECT_EQ(DifferenceFromOpenCv(OpenCvEncoded(".bmp", codec_test::Picture(39, 21, channels))), "") << channels;
  }
}

TEST(DecodeJpeg, EveryLayoutAsOpenCv) {
  struct Case {
    const char* name;
    int pixelFormat;
    int subsampling;
    int flags;
  };
  const Case cases[] = {
      {"grey", TJPF_GRAY, TJSAMP_GRAY, 0},
      {"4:4:4", TJPF_BGR, TJSAMP_444, 0},
      {"4:2:2", TJPF_BGR, TJSAMP_422, 0},
      {"4:2:0", TJPF_BGR, TJSAMP_420, 0},
      {"4:4:0", TJPF_BGR, TJSAMP_440, 0},
      {"4:1:1", TJPF_BGR, TJSAMP_411, 0},
      {"colour as grey", TJPF_BGR, TJSAMP_GRAY, 0},
      {"progressive 4:2:0", TJPF_BGR, TJSAMP_420, TJFLAG_PROGRESSIVE},
      {"progressive grey", TJPF_GRAY, TJSAMP_GRAY, TJFLAG_PROGRESSIVE},
      {"CMYK", TJPF_CMYK, TJSAMP_444, 0},
      {"CMYK 4:2:0", TJPF_CMYK, TJSAMP_420, 0},
  };
  for (const Case& c : cases) {
    for (const cv::Size& size : kSizes) {
      // The picture's channel count follows the TurboJPEG pixel format: 1 for grey, 4 for CMYK, 3
      // for BGR. Every case is written at quality 85.
      const int channels = c.pixelFormat == TJPF_GRAY ? 1 : c.pixelFormat == TJPF_CMYK ? 4 : 3;
      const std::string jpeg =
          codec_test::MakeJpeg(codec_test::Picture(size.width, size.height, channels), c.pixelFormat, c.subsampling, 85, c.flags);
      ASSERT_TRUE(OpenCvReads(jpeg)) << c.name;
      EXPECT_EQ(DifferenceFromOpenCv(jpeg), "") << c.name << " " << size;
    }
  }
}

// Files written by cv::imencode itself, covering restart markers, optimised tables, a very low
// quality and progressive coding.
TEST(DecodeJpeg, OpenCvsOwnFilesAsOpenCv) {
  struct Case {
    const char* name;
    int channels;
    std::vector<int> params;
  };
  const Case cases[] = {
      {"grey", 1, {}},
      {"colour", 3, {}},
      {"restart markers", 3, {cv::IMWRITE_JPEG_RST_INTERVAL, 2}},
      {"optimised tables", 1, {cv::IMWRITE_JPEG_OPTIMIZE, 1}},
      {"quality 5", 3, {cv::IMWRITE_JPEG_QUALITY, 5}},
      {"progressive", 3, {cv::IMWRITE_JPEG_PROGRESSIVE, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DifferenceFromOpenCv(OpenCvEncoded(".jpg", codec_test::Picture(83, 45, c.channels), c.params)), "")
        << c.name;
  }
}

// A frame of a motion-JPEG stream carries no Huffman tables: both read it
// with the standard ones.
TEST(DecodeJpeg, FramesWithoutHuffmanTablesAsOpenCv) {
  std::string jpeg = OpenCvEncoded(".jpg", codec_test::Picture(40, 24, 3));
  // Each pass searches from the start again, since erasing shifts the bytes. The segment's
  // two-byte big-endian length counts itself but not the two marker bytes, so length + 2 bytes go:
  // a length of 31 erases 33.
  for (size_t at = jpeg.find("\xFF\xC4"); at != std::string::npos; at = jpeg.find("\xFF\xC4")) {
    const size_t length = (static_cast<uint8_t>(jpeg[at + 2]) << 8) | static_cast<uint8_t>(jpeg[at + 3]);
    jpeg.erase(at, length + 2);
  }
  // Guards against both decoders refusing the stripped file, which would also give no difference.
  ASSERT_FALSE(image_codec::Decode(jpeg, image_codec::Colour::kGrey).empty());
  EXPECT_EQ(DifferenceFromOpenCv(jpeg), "");
}

// OpenCV copies each JPEG row out of libjpeg's row buffer, so a baseline
// file cut before its first rows are complete comes out as that buffer never
// written: memory of no defined content, the same in every row. The codec
// gives black there. Whether that is the case here.
bool CutBeforeTheFirstRow(const std::string& jpeg) {
  const cv::Mat ours = image_codec::Decode(jpeg, image_codec::Colour::kGrey);
  const cv::Mat theirs = cv::imdecode(std::vector<uchar>(jpeg.begin(), jpeg.end()), cv::IMREAD_GRAYSCALE);
  // Not this case if OpenCV gives nothing, if the sizes differ, or if the codec's result has any
  // pixel other than 0.
  if (theirs.empty() || ours.size() != theirs.size() || cv::countNonZero(ours) != 0) return false;
  // NORM_INF of zero means row y matches row 0 in every byte. Every row must equal the first for
  // the output to be the unwritten buffer repeated.
  for (int y = 1; y < theirs.rows; ++y) {
    if (cv::norm(theirs.row(y), theirs.row(0), cv::NORM_INF) != 0) return false;
  }
  return true;
}

// Files cut at every kind of place and damaged at random places give what
// OpenCV gives: nothing for PNG and BMP, nor for a JPEG read in several
// scans; a baseline JPEG cut in its data gives the rows before the cut with
// the last of them repeated below (black rows when none was complete).
TEST(DecodeBrokenFiles, AsOpenCv) {
  // Ten files at 61 x 53: four JPEG (grey, colour, progressive, restart interval 1), two PNG and
  // four BMP, two of them run-length coded.
  const cv::Mat grey = codec_test::Picture(61, 53, 1);
  const cv::Mat colour = codec_test::Picture(61, 53, 3);
  const std::string files[] = {
      OpenCvEncoded(".jpg", grey),
      OpenCvEncoded(".jpg", colour),
      OpenCvEncoded(".jpg", colour, {cv::IMWRITE_JPEG_PROGRESSIVE, 1}),
      OpenCvEncoded(".jpg", colour, {cv::IMWRITE_JPEG_RST_INTERVAL, 1}),
      OpenCvEncoded(".png", grey),
      codec_test::MakePng(61, 53, {PNG_COLOR_TYPE_RGB, 8, true}, 4),
      OpenCvEncoded(".bmp", grey),
      OpenCvEncoded(".bmp", colour),
      codec_test::MakeBmp(61, 53, {.headerSize = 40, .bitsPerPixel = 8, .compression = 1}, 5),
      codec_test::MakeBmp(61, 53, {.headerSize = 40, .bitsPerPixel = 4, .compression = 2}, 6),
  };
  for (const std::string& file : files) {
    // The kind is taken from the leading bytes only, to label failures and to allow the JPEG
    // exception below.
    const std::string kind = file.substr(0, 2) == "BM" ? "BMP" : file[0] == '\xFF' ? "JPEG" : "PNG";
    int cutsInTheFirstRows = 0;
    // The step 1 + cut / 7 keeps every cut up to 7 and then grows with the position: 7, 9, 11, 13,
    // 15, 18, and so on. The number of cuts grows roughly with the logarithm of the file size.
    for (size_t cut = 0; cut < file.size(); cut += 1 + cut / 7) {
      const std::string bytes = file.substr(0, cut);
      const std::string difference = DifferenceFromOpenCv(bytes);
      // A difference is excused only for a JPEG whose decodes match the unwritten-buffer pattern.
      // Any other difference fails below.
      if (kind == "JPEG" && !difference.empty() && CutBeforeTheFirstRow(bytes)) {
        ++cutsInTheFirstRows;
        continue;
      }
      EXPECT_EQ(difference, "") << kind << " cut at " << cut << " of " << file.size();
    }
    // The excused cuts are counted per file, and at most five may fall before the first complete
    // rows.
    EXPECT_LE(cutsInTheFirstRows, 5) << kind;
    for (uint64_t seed = 0; seed < 40; ++seed) {
      // Forty damaged copies per file. Odd seeds pass 2 and even seeds a third of the file's size
      // as the second argument, while the third cycles through 1 to 4.
      const std::string damaged = codec_test::Damaged(file, seed % 2 ? 2 : file.size() / 3, 1 + seed % 4, seed);
      EXPECT_EQ(DifferenceFromOpenCv(damaged), "") << kind << " damaged, seed " << seed;
    }
  }
}

// Empty input, signatures cut short, other formats, a PNG with one signature byte changed, a PNG
// missing its last byte and a BMP cut to 60 bytes. Each must give an empty Mat in both colour
// modes.
TEST(DecodeBrokenFiles, NothingForOtherBytes) {
  const std::string png = OpenCvEncoded(".png", codec_test::Picture(8, 8, 1));
  const std::string cases[] = {
      "",
      "B",
      "BM",
      "\xFF\xD8",
      "\xFF\xD8\xFF",
      "\x89PNG\r\n\x1A",
      "\x89PNG\r\n\x1A\n",
      "GIF89a" + std::string(40, '\0'),
      "P5\n8 8\n255\n" + std::string(64, 'x'),
      "\x89PNX" + png.substr(4),
      png.substr(0, png.size() - 1),
      OpenCvEncoded(".bmp", codec_test::Picture(8, 8, 3)).substr(0, 60),
  };
  for (const std::string& bytes : cases) {
    for (image_codec::Colour colour : {image_codec::Colour::kGrey, image_codec::Colour::kAsStored}) {
      EXPECT_TRUE(image_codec::Decode(bytes, colour).empty()) << bytes.size() << " bytes";
    }
  }
}

// Qualities 0 and 140 lie outside 1 to 100. The test only requires the same bytes as cv::imencode
// given the same number, so both must treat it alike.
TEST(EncodeJpeg, SameBytesAsOpenCv) {
  struct Case {
    const char* name;
    cv::Mat image;
    int quality;
  };
  const cv::Mat colour = codec_test::Picture(101, 67, 3);
  const Case cases[] = {
      {"grey", codec_test::Picture(101, 67, 1), 95},
      {"colour", colour, 95},
      {"colour with alpha", codec_test::Picture(33, 17, 4), 95},
      {"a region of a larger image", colour(cv::Rect(3, 5, 40, 31)), 95},
      {"one pixel", codec_test::Picture(1, 1, 3), 95},
      {"quality 1", colour, 1},
      {"quality 0", colour, 0},
      {"quality 50", colour, 50},
      {"quality 100", colour, 100},
      {"quality above 100", colour, 140},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> ours;
    ASSERT_TRUE(image_codec::EncodeJpeg(c.image, &ours, c.quality)) << c.name;
    std::vector<uchar> theirs;
    ASSERT_TRUE(cv::imencode(".jpg", c.image, theirs, {cv::IMWRITE_JPEG_QUALITY, c.quality})) << c.name;
    EXPECT_EQ(ours, theirs) << c.name << ": " << ours.size() << " bytes against " << theirs.size();
  }
  // Called without a quality, EncodeJpeg must produce what cv::imencode produces with no
  // parameters.
  std::vector<unsigned char> defaultQuality, theirs;
  ASSERT_TRUE(image_codec::EncodeJpeg(colour, &defaultQuality));
  ASSERT_TRUE(cv::imencode(".jpg", colour, theirs));
  EXPECT_EQ(defaultQuality, theirs);
}

// TurboJPEG would take other coding from these; the crops must not change
// with the environment of the program that loads the library.
TEST(EncodeJpeg, SameBytesWhateverTheEnvironment) {
  const cv::Mat colour = codec_test::Picture(64, 48, 3);
  std::vector<uchar> theirs;
  ASSERT_TRUE(cv::imencode(".jpg", colour, theirs));
  // One variable is set at a time, with "2" for TJ_RESTART and "1" for the others. It is unset
  // before the comparison, so a failure leaves no variable behind for the next one or for later
  // tests.
  for (const char* variable : {"TJ_OPTIMIZE", "TJ_ARITHMETIC", "TJ_PROGRESSIVE", "TJ_RESTART"}) {
    setenv(variable, std::string(variable) == "TJ_RESTART" ? "2" : "1", 1);
    std::vector<unsigned char> ours;
    EXPECT_TRUE(image_codec::EncodeJpeg(colour, &ours));
    unsetenv(variable);
    EXPECT_EQ(ours, theirs) << variable;
  }
}

// Refuses an empty Mat, 16-bit depth, two channels and a null output pointer.
TEST(EncodeJpeg, RefusesWhatItCannotWrite) {
  std::vector<unsigned char> bytes;
  EXPECT_FALSE(image_codec::EncodeJpeg(cv::Mat(), &bytes));
  EXPECT_FALSE(image_codec::EncodeJpeg(cv::Mat(4, 4, CV_16UC1, cv::Scalar(1)), &bytes));
  EXPECT_FALSE(image_codec::EncodeJpeg(cv::Mat(4, 4, CV_8UC2, cv::Scalar(1)), &bytes));
  EXPECT_FALSE(image_codec::EncodeJpeg(cv::Mat(4, 4, CV_8UC1), nullptr));
  // The refused calls with a real vector leave it empty, so a refusal writes no partial bytes
  // there.
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
