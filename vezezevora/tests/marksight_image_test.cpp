// Loading card images: JPEG, PNG and BMP by signature only, the pixel limit
// read from the header before decoding, and everything else refused
// without a crash or a stall.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "testing/test_env.h"
#include "vezezevora/card_image.h"

namespace {

cv::Mat Gradient(int width, int height) {
  cv::Mat image(height, width, CV_8UC1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.at<uchar>(y, x) = static_cast<uchar>((x * 7 + y * 3) % 256);
  }
  return image;
}

std::string Encoded(const std::string& extension, const cv::Mat& image) {
  std::vector<uchar> bytes;
  EXPECT_TRUE(cv::imencode(extension, image, bytes)) << extension;
  return std::string(bytes.begin(), bytes.end());
}

std::string WriteTemp(const std::string& name, const std::string& bytes) {
  const std::string path = testenv::MakeTempDir("img") + "/" + name;
  testenv::WriteFile(path, bytes);
  return path;
}

class CardImageLimit : public testing::Test {
 protected:
  void TearDown() override { SetCardImagePixelLimit(saved_); }
  const uint64_t saved_ = CardImagePixelLimit();
};

// Each gradient is also turned into a three-channel copy, so both the grey and the colour paths
// must come back as the single-channel original: exactly for PNG and BMP, within 40 grey levels
// for lossy JPEG.
TEST(CardImage, LoadsJpegPngAndBmpAsGrey) {
  const cv::Mat original = Gradient(37, 23);
  cv::Mat colour;
  cv::cvtColor(original, colour, cv::COLOR_GRAY2BGR);
  // An encoded grey image of 37 x 23 pixels is written under each extension and loaded back.
  for (const char* extension : {".png", ".bmp", ".jpg"}) {
    for (const cv::Mat& source : {original, colour}) {
      const std::string path = WriteTemp(std::string("card") + extension, Encoded(extension, source));
      const cv::Mat loaded = LoadCardImage(path);
      ASSERT_EQ(loaded.type(), CV_8UC1) << extension;
      ASSERT_EQ(loaded.size(), original.size()) << extension;
      const double worst = cv::norm(loaded, original, cv::NORM_INF);
      EXPECT_LE(worst, std::string(extension) == ".jpg" ? 40 : 0) << extension;
    }
  }
}

TEST(CardImage, HeaderGivesFormatAndSize) {
  struct Case {
    const char* extension;
    CardImageFormat format;
  };
  for (const Case& c : {Case{".jpg", CardImageFormat::Jpeg}, Case{".png", CardImageFormat::Png},
                        Case{".bmp", CardImageFormat::Bmp}}) {
    // The odd sizes 301 x 97 would expose a header reader that swapped width and height or rounded
    // them.
    const auto header = ReadCardImageHeader(Encoded(c.extension, Gradient(301, 97)));
    ASSERT_TRUE(header) << c.extension;
    EXPECT_EQ(header->format, c.format);
    EXPECT_EQ(header->width, 301u);
    EXPECT_EQ(header->height, 97u);
  }
}

TEST(CardImage, OtherFormatsAreRefusedEvenWhenTheDecoderKnowsThem) {
  const cv::Mat image = Gradient(16, 16);
  // Each format is skipped when this OpenCV cannot encode it, and otherwise must still be readable
  // by imread, so an empty LoadCardImage result shows refusal by signature rather than a decoder
  // failing.
  for (const char* extension : {".tiff", ".pgm", ".ppm", ".webp", ".jp2", ".exr", ".hdr", ".ras", ".pfm"}) {
    std::vector<uchar> bytes;
    bool encoded = false;
    try {
      cv::Mat source = image;
      // These encoders take floating-point data, so the gradient is scaled to 0..1; HDR also needs
      // three channels.
      if (std::string(extension) == ".exr" || std::string(extension) == ".hdr" || std::string(extension) == ".pfm") {
        image.convertTo(source, CV_32F, 1 / 255.0);
        if (std::string(extension) == ".hdr") cv::cvtColor(source, source, cv::COLOR_GRAY2BGR);
      }
      encoded = cv::imencode(extension, source, bytes);
    } catch (const cv::Exception&) {
    }
    if (!encoded) continue;  // this OpenCV cannot write it; nothing to refuse
    const std::string path = WriteTemp(std::string("card") + extension, std::string(bytes.begin(), bytes.end()));
    ASSERT_FALSE(cv::imread(path, cv::IMREAD_GRAYSCALE).empty()) << extension << " is decodable";
    EXPECT_TRUE(LoadCardImage(path).empty()) << extension;
  }
}

TEST(CardImage, BrokenAndOddFilesGiveNothing) {
  const std::string jpeg = Encoded(".jpg", Gradient(64, 64));
  const std::string png = Encoded(".png", Gradient(64, 64));
  const std::string bmp = Encoded(".bmp", Gradient(64, 64));
  // Each entry is a truncated, zero-filled or foreign-signature file; the failure message gives
  // its size, since the bytes themselves are mostly unprintable.
  const std::string cases[] = {
      "",
      "\xFF\xD8\xFF",
      jpeg.substr(0, 20),
      png.substr(0, 30),
      png.substr(0, png.size() / 2),
      bmp.substr(0, 30),
      "BM" + std::string(100, '\0'),
      "\x89PNG\r\n\x1A\n" + std::string(30, '\xff'),
      "GIF89a" + std::string(40, '\0'),
      "not an image at all",
  };
  for (const std::string& bytes : cases) {
    EXPECT_TRUE(LoadCardImage(WriteTemp("broken", bytes)).empty()) << bytes.size();
  }
  // The JPEG decoder makes up the missing end of a cut scan; what comes back
  // still has the size the header declares.
  const cv::Mat cut = LoadCardImage(WriteTemp("cut.jpg", jpeg.substr(0, jpeg.size() / 3)));
  EXPECT_EQ(cut.size(), cv::Size(64, 64));
}

// A FIFO, a folder, a missing file, an empty path and an endless device must all be refused before
// any read could block or run forever.
TEST(CardImage, PathsThatAreNotRegularFilesGiveNothing) {
  const std::string folder = testenv::MakeTempDir("img");
  const std::string fifo = folder + "/pipe.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(LoadCardImage(fifo).empty());  // refused, not waited on
  EXPECT_TRUE(LoadCardImage(folder).empty());
  EXPECT_TRUE(LoadCardImage(folder + "/missing.png").empty());
  EXPECT_TRUE(LoadCardImage("").empty());
  EXPECT_TRUE(LoadCardImage("/dev/zero").empty());
}

// The fixture puts the saved limit back afterwards. With a limit of 400 pixels, 20 x 20 = 400
// still loads, while 21 x 20 = 420 is refused, so the limit is inclusive.
TEST_F(CardImageLimit, ImagesAboveTheLimitAreNotDecoded) {
  SetCardImagePixelLimit(400);
  for (const char* extension : {".png", ".jpg", ".bmp"}) {
    EXPECT_FALSE(LoadCardImage(WriteTemp(std::string("ok") + extension, Encoded(extension, Gradient(20, 20)))).empty())
        << extension;
    EXPECT_TRUE(LoadCardImage(WriteTemp(std::string("big") + extension, Encoded(extension, Gradient(21, 20)))).empty())
        << extension;
  }
}

TEST(CardImage, HugeDeclaredSizesAreRefusedUnread) {
  // A PNG header declaring 100000 x 100000 pixels, and a BMP declaring
  // 2^31 rows top-down: refused from the header alone.
  std::string png = Encoded(".png", Gradient(8, 8));
  const char big[] = {0x00, 0x01, static_cast<char>(0x86), static_cast<char>(0xA0)};
  // In PNG, bytes 16 and 20 hold the big-endian width and height of the IHDR chunk; both are
  // overwritten.
  png.replace(16, 4, big, 4);
  png.replace(20, 4, big, 4);
  EXPECT_TRUE(LoadCardImage(WriteTemp("huge.png", png)).empty());

  std::string bmp = Encoded(".bmp", Gradient(8, 8));
  const char lowest[] = {0x00, 0x00, 0x00, static_cast<char>(0x80)};
  // Byte 22 of a BMP holds its signed little-endian height. These bytes make it the most negative
  // int32, a top-down image whose row count, 2^31, is what the header must report.
  bmp.replace(22, 4, lowest, 4);
  const auto header = ReadCardImageHeader(bmp);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->height, 1ull << 31);
  EXPECT_TRUE(LoadCardImage(WriteTemp("huge.bmp", bmp)).empty());
}

TEST(CardImage, TopDownBmpLoadsUpright) {
  const cv::Mat original = Gradient(16, 8);
  std::string bmp = Encoded(".bmp", original);
  // Declare the rows top-down and reverse them to match.
  const int32_t negative = -8;
  bmp.replace(22, 4, reinterpret_cast<const char*>(&negative), 4);
  // Byte 10 of a BMP gives the offset at which the pixel rows begin.
  uint32_t offset = 0;
  std::memcpy(&offset, bmp.data() + 10, sizeof offset);
  // Rows of 16 one-byte grey pixels are already a multiple of four bytes, so they carry no
  // padding.
  const size_t stride = 16;
  std::string rows = bmp.substr(offset, stride * 8);
  // Row y of the rewritten data is taken from row 7 - y of the original bottom-up data. An exact
  // match with the original therefore shows that the negative height was honoured and the image
  // was not flipped.
  for (int y = 0; y < 8; ++y) rows.replace(y * stride, stride, bmp.substr(offset + (7 - y) * stride, stride));
  bmp.replace(offset, rows.size(), rows);
  const cv::Mat loaded = LoadCardImage(WriteTemp("topdown.bmp", bmp));
  ASSERT_FALSE(loaded.empty());
  EXPECT_EQ(cv::norm(loaded, original, cv::NORM_INF), 0);
}

}  // namespace
