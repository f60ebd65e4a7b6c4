// The image codec on the card generator's cards, clean and degraded, at 150
// and 300 dpi: in JPEG, PNG (bilevel when dithered) and BMP they decode to
// OpenCV's grey pixels byte for byte, cut scans included, crops encode to
// OpenCV's bytes, and where the pixels do differ (a JPEG cut before its
// first rows) the readings do not.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <opencv2/imgcodecs.hpp>

#include "testing/test_env.h"
#include "vezezevora/card_image.h"
#include "vezezevora/codec/image_codec.h"
#include "vezezevora/result_codes.h"
#include "vezezevora/tests/cardgen/card_generator.h"
#include "vezezevora/tests/cardgen/card_sets.h"
#include "vezezevora/vezezevora_h.h"

namespace {

struct CardFile {
  std::string name;
  std::string bytes;
};

std::string Bytes(const std::vector<uchar>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The generator's own file of each card (its format turned through PNG,
// JPEG and BMP from card to card) and the card's picture in the other two.
std::vector<CardFile> CardFiles(const std::vector<cardgen::SetEntry>& entries) {
  const cardgen::ImageFormat formats[] = {cardgen::ImageFormat::kPng, cardgen::ImageFormat::kJpeg,
                                          cardgen::ImageFormat::kBmp};
  std::vector<std::vector<CardFile>> perCard(entries.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t k = next++; k < entries.size(); k = next++) {
      cardgen::CardRequest request = entries[k].request;
      if (!request.degrade.dither) request.format = formats[k % 3];
      std::string error;
      const std::optional<cardgen::GeneratedCard> card = cardgen::GenerateCard(request, &error);
      if (!card) continue;  // reported below by the count
      const std::string name = entries[k].fileName;
      perCard[k].push_back({name + " (generator)", Bytes(card->bytes)});
      std::vector<uchar> jpeg, png, bmp;
      cv::imencode(".jpg", card->image, jpeg, {cv::IMWRITE_JPEG_QUALITY, request.jpegQuality});
      cv::imencode(".png", card->image, png);
      cv::imencode(".bmp", card->image, bmp);
      perCard[k].push_back({name + " as JPEG", Bytes(jpeg)});
      perCard[k].push_back({name + " as PNG", Bytes(png)});
      perCard[k].push_back({name + " as BMP", Bytes(bmp)});
    }
  };
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
  std::vector<CardFile> files;
  for (auto& card : perCard) files.insert(files.end(), card.begin(), card.end());
  return files;
}

// Clean cards of every version at both resolutions, and the first strongly
// degraded cards (blur, noise, lighting, streaks, dithering, turns) at each.
std::vector<cardgen::SetEntry> CardSweep() {
  std::vector<cardgen::SetEntry> entries = *cardgen::NamedSet("clean");
  for (int dpi : {150, 300}) {
    const std::vector<cardgen::SetEntry> degraded = *cardgen::NamedSet("degraded", 1, dpi);
    entries.insert(entries.end(), degraded.begin(), degraded.begin() + 8);
  }
  return entries;
}

cv::Mat OpenCvGrey(const std::string& bytes) {
  return cv::imdecode(std::vector<uchar>(bytes.begin(), bytes.end()), cv::IMREAD_GRAYSCALE | cv::IMREAD_IGNORE_ORIENTATION);
}

TEST(CodecCards, DecodeToOpenCvsGreyPixels) {
  const std::vector<cardgen::SetEntry> entries = CardSweep();
  const std::vector<CardFile> files = CardFiles(entries);
  ASSERT_EQ(files.size(), entries.size() * 4);
  int cut = 0;
  for (const CardFile& file : files) {
    std::vector<std::pair<std::string, std::string>> variants = {{file.name, file.bytes}};
    // Scans that stopped early: JPEG keeps the rows before the cut.
    if (file.bytes[0] == '\xFF') {
      for (double share : {0.4, 0.75}) {
        variants.emplace_back(file.name + " cut at " + std::to_string(share), file.bytes.substr(0, file.bytes.size() * share));
      }
    }
    for (const auto& [name, bytes] : variants) {
      const cv::Mat theirs = OpenCvGrey(bytes);
      const cv::Mat ours = image_codec::Decode(bytes, image_codec::Colour::kGrey);
      ASSERT_FALSE(theirs.empty()) << name;
      ASSERT_EQ(ours.type(), CV_8UC1) << name;
      ASSERT_EQ(ours.size(), theirs.size()) << name;
      EXPECT_EQ(cv::countNonZero(ours != theirs), 0) << name;
      cut += name.find(" cut at ") != std::string::npos;
    }
  }
  EXPECT_GT(cut, 0);
}

TEST(CodecCards, CropsEncodeToOpenCvsBytes) {
  cardgen::CardRequest request = cardgen::NamedSet("clean")->back().request;
  std::string error;
  const std::optional<cardgen::GeneratedCard> card = cardgen::GenerateCard(request, &error);
  ASSERT_TRUE(card) << error;
  const cv::Mat& image = card->image;
  // The driver's crops are regions of the straightened card: rows of the
  // whole width, and parts of them.
  for (const cv::Rect& region : {cv::Rect(0, 0, image.cols, image.rows / 3), cv::Rect(17, image.rows / 2, image.cols / 2, 301),
                                 cv::Rect(0, 0, image.cols, image.rows)}) {
    std::vector<unsigned char> ours;
    std::vector<uchar> theirs;
    ASSERT_TRUE(image_codec::EncodeJpeg(image(region), &ours));
    ASSERT_TRUE(cv::imencode(".jpg", image(region), theirs));
    EXPECT_EQ(ours, theirs) << region;
  }
}

// What a recognition of the file at path gives back, as text.
std::string Reading(const std::string& path) {
  CVezezeVoraH object;
  object.SetWorkDir(testenv::MakeTempDir("work").c_str(), 1);
  CardResultRecord record;
  std::string answerCode;
  const int result = object.Recognize(path.c_str(), std::vector<cv::Point2f>(4, cv::Point2f(0, 0)), &record, &answerCode);
  std::string text = "result " + std::to_string(result) + " version " + std::to_string(record.version) + " code " +
                     answerCode + " crops " + std::to_string(record.answerfilelist.size()) + " answers";
  for (const auto& [question, options] : record.answers) {
    for (const auto& [option, marked] : options) text += marked ? " " + std::to_string(question) + ":" + std::to_string(option) : "";
  }
  return text;
}

// The one place the pixels differ: a JPEG cut before its first rows were
// complete. OpenCV hands out its row buffer unwritten there; the codec gives
// black. Neither is a card, and both read as none.
TEST(CodecCards, ReadingsUnchangedWhereThePixelsDiffer) {
  std::vector<cardgen::SetEntry> entries = *cardgen::NamedSet("clean");
  for (size_t k : {size_t{0}, entries.size() - 1}) {
    cardgen::CardRequest request = entries[k].request;
    request.format = cardgen::ImageFormat::kJpeg;
    std::string error;
    const std::optional<cardgen::GeneratedCard> card = cardgen::GenerateCard(request, &error);
    ASSERT_TRUE(card) << error;
    const std::string whole = Bytes(card->bytes);
    const std::string folder = testenv::MakeTempDir("cards");
    // The headers and the first bytes of the scan.
    const size_t scan = whole.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    const size_t header = (static_cast<uint8_t>(whole[scan + 2]) << 8) | static_cast<uint8_t>(whole[scan + 3]);
    const std::string cut = whole.substr(0, scan + 2 + header + 4);
    const cv::Mat ours = image_codec::Decode(cut, image_codec::Colour::kGrey);
    const cv::Mat theirs = OpenCvGrey(cut);
    ASSERT_EQ(ours.size(), theirs.size());
    ASSERT_EQ(cv::countNonZero(ours), 0) << entries[k].fileName;
    // OpenCV's pixels, read back unchanged from a lossless file.
    std::vector<uchar> png;
    ASSERT_TRUE(cv::imencode(".png", theirs, png));
    testenv::WriteFile(folder + "/opencv.png", Bytes(png));
    testenv::WriteFile(folder + "/cut.jpg", cut);
    const std::string reading = Reading(folder + "/cut.jpg");
    EXPECT_EQ(reading, Reading(folder + "/opencv.png")) << entries[k].fileName;
    EXPECT_NE(reading.find("result " + std::to_string(kResultNoCorners) + " "), std::string::npos) << reading;
    // The whole card reads as it did.
    testenv::WriteFile(folder + "/whole.jpg", whole);
    ASSERT_TRUE(cv::imencode(".png", OpenCvGrey(whole), png));
    testenv::WriteFile(folder + "/whole-opencv.png", Bytes(png));
    EXPECT_EQ(Reading(folder + "/whole.jpg"), Reading(folder + "/whole-opencv.png")) << entries[k].fileName;
  }
}

}  // namespace
