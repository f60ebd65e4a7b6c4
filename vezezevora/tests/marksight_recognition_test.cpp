// The recognition driver end to end on generated cards: written-answer
// cards in every orientation give their two crops with the right names and
// sizes, a card without a version mark is not read, and bad corners,
// images and folders give their result codes (the readings of code and
// answer cards: marksight_card_readings_cards_test).
#include <gtest/gtest.h>

#include <limits>
#include <regex>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "testing/test_env.h"
#include "vezezevora/recognition_driver.h"
#include "vezezevora/tests/marksight_test_support.h"
#include "vezezevora/result_codes.h"
#include "vezezevora/tests/cardgen/card_generator.h"
#include "vezezevora/vezezevora_h.h"

namespace {

struct WrittenCard {
  // The generated card, with its image, encoded bytes and truth.
  cardgen::GeneratedCard card;
  // The file the bytes were written to, in its own temporary folder.
  std::string path;
};

// Each call writes a fresh file in a new temporary folder; the default seed 3 makes the card
// reproducible, and the rotation is applied by the generator.
WrittenCard MakeCard(const std::string& version, int dpi, int rotate, uint64_t seed = 3,
                     cardgen::ImageFormat format = cardgen::ImageFormat::kPng) {
  cardgen::CardRequest request;
  request.version = version;
  request.dpi = dpi;
  request.seed = seed;
  request.format = format;
  request.degrade.rotate = rotate;
  std::string error;
  std::optional<cardgen::GeneratedCard> card = cardgen::GenerateCard(request, &error);
  EXPECT_TRUE(card) << error;
  // The extension follows the encoding, so the file name matches its contents.
  const char* extension = format == cardgen::ImageFormat::kJpeg ? ".jpg" : ".png";
  const std::string path = testenv::MakeTempDir("card") + "/card" + extension;
  testenv::WriteFile(path, std::string(card->bytes.begin(), card->bytes.end()));
  return {std::move(*card), path};
}

// Throws on an unknown name, so a test fails with that name rather than reading a wrong area.
const cardgen::WrittenAreaTruth& Area(const cardgen::CardTruth& truth, const std::string& name) {
  for (const cardgen::WrittenAreaTruth& area : truth.writtenAreas) {
    if (area.name == name) return area;
  }
  throw std::runtime_error("no written area " + name);
}

// Four zero points ask Recognize to find the corners itself; the other tests with this value
// succeed on cards and give 1001 on a blank image.
std::vector<cv::Point2f> ZeroCorners() { return std::vector<cv::Point2f>(4, cv::Point2f(0, 0)); }

// The mean grey of the darkest row within tolerance of row y, over the
// middle half of the width.
double DarkestRowNear(const cv::Mat& image, double y, double tolerance) {
  cv::Mat rowMeans;
  // Reducing along dimension 1 gives one mean per row, taken over the columns from a quarter to
  // three quarters of the width. For example, at width 400 those are columns 100 to 299.
  cv::reduce(image(cv::Rect(image.cols / 4, 0, image.cols / 2, image.rows)), rowMeans, 1, cv::REDUCE_AVG, CV_32F);
  double darkest = 255;
  // The window is clamped to the image rows. darkest starts at 255, so a window that falls outside
  // the image gives 255 and fails the later below-128 check.
  for (int row = std::max(0, static_cast<int>(y - tolerance)); row <= y + tolerance && row < image.rows; ++row) {
    darkest = std::min<double>(darkest, rowMeans.at<float>(row));
  }
  return darkest;
}

// The crops of a clean written-answer card in one orientation.
struct CropCase {
  std::string version;
  int dpi;
  int rotate;
};

// Lets gtest print each parameter readably in failure messages and test listings.
void PrintTo(const CropCase& c, std::ostream* out) {
  *out << "version " << c.version << ", " << c.dpi << " dpi, turned " << c.rotate;
}

class WrittenAnswerCards : public testing::TestWithParam<CropCase> {};

TEST_P(WrittenAnswerCards, GiveTwoCropsOfTheAnswerAreas) {
  const CropCase& c = GetParam();
  const WrittenCard written = MakeCard(c.version, c.dpi, c.rotate);
  const cardgen::CardTruth& truth = written.card.truth;
  CVezezeVoraH object;
  const std::string workDir = testenv::MakeTempDir("work");
  // Job id 12 becomes the first field of each crop file name.
  ASSERT_EQ(object.SetWorkDir(workDir.c_str(), 12), 0);

  CardResultRecord record;
  // Stale values in the record show that Recognize replaces the file list and resets is7s5float.
  // The preset answer code shows that a written-answer card leaves it alone.
  record.answerfilelist = {"stale.jpg"};
  record.is7s5float = 9;
  std::string answerCode = "untouched";
  ASSERT_EQ(object.Recognize(written.path.c_str(), ZeroCorners(), &record, &answerCode), 0);
  // Both "2" and "2.1" cards report version 2.
  EXPECT_EQ(record.version, 2);
  EXPECT_EQ(record.is7s5float, 0);
  EXPECT_EQ(answerCode, "untouched");
  EXPECT_TRUE(record.answers.empty());

  ASSERT_EQ(record.answerfilelist.size(), 2u);
  // Dots in the version are escaped so "2.1" matches literally. Group 1 captures the middle number
  // and group 2 the crop index. For example, "12_<n>_<n>_<n>_2.1_1.jpg" matches.
  const std::regex name("12_[0-9]+_([0-9]+)_[0-9]+_" + std::regex_replace(c.version, std::regex("\\."), "\\.") +
                        "_([12])\\.jpg");
  std::smatch upperMatch;
  std::smatch lowerMatch;
  ASSERT_TRUE(std::regex_match(record.answerfilelist[0], upperMatch, name)) << record.answerfilelist[0];
  ASSERT_TRUE(std::regex_match(record.answerfilelist[1], lowerMatch, name)) << record.answerfilelist[1];
  EXPECT_EQ(upperMatch[2], "1");
  EXPECT_EQ(lowerMatch[2], "2");
  // Dropping the last six characters ("_1.jpg" or "_2.jpg") leaves the shared part, which must be
  // equal for both crops.
  EXPECT_EQ(record.answerfilelist[0].substr(0, record.answerfilelist[0].size() - 6),
            record.answerfilelist[1].substr(0, record.answerfilelist[1].size() - 6));  // one stamp
  // Only the two crops are written to the work folder.
  EXPECT_EQ(testenv::FolderEntries(workDir),
            (std::vector<std::string>{record.answerfilelist[0], record.answerfilelist[1]}));

  // The straightened card is portrait with the source's longer side as its
  // height r x 800; the crops are two thirds of that wide. Their heights
  // follow from the printed version row (centre y, height h): the upper
  // crop (y - h + 6) x r, the lower one r x (800 - y - k) from (y + 10) x r,
  // k 30 on "2" and 10 on "2.1".
  const int height = std::max(truth.imageWidth, truth.imageHeight);
  // r scales layout units to straightened pixels. For example, a 1200-pixel longer side gives r =
  // 1.5.
  const double r = height / 800.0;
  const double rowY = truth.versionRow.CentreY();
  const double k = c.version == "2.1" ? 10 : 30;
  const cv::Mat upper = cv::imread(workDir + "/" + record.answerfilelist[0], cv::IMREAD_GRAYSCALE);
  const cv::Mat lower = cv::imread(workDir + "/" + record.answerfilelist[1], cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(upper.empty());
  ASSERT_FALSE(lower.empty());
  // 0.6666666865348816f is the float nearest 2/3, and the product is truncated. For example, 1200
  // gives 800.00002, which truncates to 800.
  EXPECT_EQ(upper.cols, static_cast<int>(static_cast<float>(height) * 0.6666666865348816f));
  EXPECT_EQ(lower.cols, upper.cols);
  // The row is measured on the 680 x 800 card, within two units of print.
  const double tolerance = 2.5 * r + 1;
  EXPECT_NEAR(upper.rows, (rowY - truth.versionRow.height + 6) * r, tolerance);
  EXPECT_NEAR(upper.rows, Area(truth, "upper").crop.height * r, tolerance);
  EXPECT_NEAR(lower.rows, (800 - rowY - k) * r, tolerance);

  // Upright and cut where the truth says: each area's frame top lies at its
  // distance from the crop's top edge.
  EXPECT_LT(DarkestRowNear(upper, (Area(truth, "upper").frame.y - Area(truth, "upper").crop.y) * r, tolerance), 128);
  EXPECT_LT(DarkestRowNear(lower, (Area(truth, "lower").frame.y - Area(truth, "lower").crop.y) * r, tolerance), 128);
}

// All four turns at 150 dpi for both versions, plus one 300-dpi case per version.
INSTANTIATE_TEST_SUITE_P(Orientations, WrittenAnswerCards,
                         testing::Values(CropCase{"2", 150, 0}, CropCase{"2", 150, 90}, CropCase{"2", 150, 180},
                                         CropCase{"2", 150, 270}, CropCase{"2.1", 150, 0},
                                         CropCase{"2.1", 150, 90}, CropCase{"2.1", 150, 180},
                                         CropCase{"2.1", 150, 270}, CropCase{"2", 300, 0}, CropCase{"2.1", 300, 90}),
                         [](const testing::TestParamInfo<CropCase>& info) {
                           // gtest parameter names accept only letters, digits and underscores, so
                           // "2.1" becomes "2_1".
                           std::string version = info.param.version == "2.1" ? "2_1" : info.param.version;
                           return "v" + version + "_dpi" + std::to_string(info.param.dpi) + "_rot" +
                                  std::to_string(info.param.rotate);
                         });

TEST(WrittenAnswerCard, TurnedCardsGiveTheSameCropsAsTheUprightOne) {
  std::vector<cv::Mat> uppers;
  for (int rotate : {0, 90, 180, 270}) {
    // The same seed gives the same card in each turn, so the upper crops should match.
    const WrittenCard written = MakeCard("2.1", 150, rotate, 11);
    CVezezeVoraH object;
    const std::string workDir = testenv::MakeTempDir("work");
    object.SetWorkDir(workDir.c_str(), 0);
    CardResultRecord record;
    ASSERT_EQ(object.Recognize(written.path.c_str(), ZeroCorners(), &record, nullptr), 0) << rotate;
    // With job id 0 the name has only three numeric fields before the version, where job id 12
    // added a leading "12_".
    EXPECT_TRUE(std::regex_match(record.answerfilelist[0], std::regex("[0-9]+_[0-9]+_[0-9]+_2\\.1_1\\.jpg")))
        << record.answerfilelist[0];
    uppers.push_back(cv::imread(workDir + "/" + record.answerfilelist[0], cv::IMREAD_GRAYSCALE));
  }
  for (size_t i = 1; i < uppers.size(); ++i) {
    // Crop sizes can differ slightly between turns, so only the shared top-left region is
    // compared.
    const cv::Size common(std::min(uppers[0].cols, uppers[i].cols), std::min(uppers[0].rows, uppers[i].rows));
    const double difference = cv::norm(uppers[0](cv::Rect({0, 0}, common)), uppers[i](cv::Rect({0, 0}, common)),
                                       cv::NORM_L1) / common.area();
    EXPECT_LT(difference, 20) << "turn " << i * 90;
  }
}

TEST(WrittenAnswerCard, GivenCornersInAnyOrderAreUsed) {
  const WrittenCard written = MakeCard("2", 150, 0, 5, cardgen::ImageFormat::kJpeg);
  const auto& c = written.card.truth.corners;
  // The truth corners are passed in the order 2, 0, 3, 1, so Recognize must order them itself.
  const std::vector<cv::Point2f> scrambled = {cv::Point2f(c[2].x, c[2].y), cv::Point2f(c[0].x, c[0].y),
                                              cv::Point2f(c[3].x, c[3].y), cv::Point2f(c[1].x, c[1].y)};
  CVezezeVoraH object;
  const std::string workDir = testenv::MakeTempDir("work");
  object.SetWorkDir(workDir.c_str(), 0);
  CardResultRecord record;
  EXPECT_EQ(object.Recognize(written.path.c_str(), scrambled, &record, nullptr), 0);
  EXPECT_EQ(record.answerfilelist.size(), 2u);
}

TEST(UnreadCards, CardWithoutVersionMarkGivesMinusOne) {
  // A version "1" card whose bars are then painted white.
  WrittenCard written = MakeCard("1", 150, 0);
  // Paint the version bars out, in image pixels.
  cv::Mat image = written.card.image.clone();
  const cv::Matx33d& toImage = written.card.truth.cardToImage;
  for (const cardgen::CardRect& bar : written.card.truth.versionBars) {
    // Each bar is widened by 4 card units on every side. Only two opposite corners are mapped
    // through cardToImage, giving an axis-aligned white box in the image.
    std::vector<cv::Point2d> corners = {{bar.x - 4, bar.y - 4}, {bar.Right() + 4, bar.Bottom() + 4}};
    std::vector<cv::Point2d> mapped;
    cv::perspectiveTransform(corners, mapped, toImage);
    cv::rectangle(image, cv::Point(mapped[0]), cv::Point(mapped[1]), cv::Scalar(255), cv::FILLED);
  }
  const std::string path = testenv::MakeTempDir("card") + "/blank.png";
  ASSERT_TRUE(cv::imwrite(path, image));
  CVezezeVoraH object;
  CardResultRecord record;
  // With no version mark, Recognize returns kResultFailed and the version stays 0.
  EXPECT_EQ(object.Recognize(path.c_str(), ZeroCorners(), &record, nullptr), kResultFailed);
  EXPECT_EQ(record.version, 0);
}

TEST(RecognizeByAddress, CardFetchedFromALoopbackServerIsRead) {
  const WrittenCard written = MakeCard("2.1", 150, 90, 17, cardgen::ImageFormat::kJpeg);
  const std::string bytes(written.card.bytes.begin(), written.card.bytes.end());
  marksight_test::ScopedWorkingDirectory cwd;
  marksight_test::LoopbackServer server([&bytes](const httplib::Request&, httplib::Response& response) {
    response.set_content(bytes, "image/jpeg");
  });
  // Shell syntax in the address reaches the server as part of the target
  // and runs nothing here.
  const std::string targets[] = {"/cards/card.jpg", "/cards/card.jpg;touch shell_ran&touch shell_ran_too&"};
  for (const std::string& target : targets) {
    CVezezeVoraH object;
    const std::string workDir = testenv::MakeTempDir("work");
    object.SetWorkDir(workDir.c_str(), 0);
    CardResultRecord record;
    EXPECT_EQ(object.Recognize((server.base() + target).c_str(), ZeroCorners(), &record, nullptr), 0) << target;
    EXPECT_EQ(record.version, 2);
    EXPECT_EQ(testenv::FolderEntries(workDir).size(), 2u);

    std::vector<cv::Point2f> points;
    // FindCorners fetches the address again, which is why each target is fetched twice.
    EXPECT_EQ(object.FindCorners((server.base() + target).c_str(), &points), 0);
    ASSERT_EQ(points.size(), 4u);
    // Within the contour search's reduction factor and a pixel, in order.
    const cv::Mat& image = written.card.image;
    // The bound is the short side over 800, at least 1, plus one pixel. For example, a 1600-pixel
    // short side allows 3 pixels.
    const double bound = std::max(1.0, std::min(image.cols, image.rows) / 800.0) + 1.0;
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_LE(cv::norm(cv::Point2d(points[k]) - written.card.truth.cornersInImageOrder[k]), bound) << k;
    }
  }
  EXPECT_EQ(server.targets().size(), 2 * std::size(targets));
  // Only the download folder, emptied again.
  EXPECT_EQ(testenv::FolderEntries(cwd.path()), std::vector<std::string>{"0"});
  EXPECT_TRUE(testenv::FolderEntries(cwd.path() + "/0").empty());
}

TEST(RecognizeCorners, WrongCountsAndBadPointsAre1001) {
  const WrittenCard written = MakeCard("2", 150, 0);
  const auto& c = written.card.truth.corners;
  const cv::Point2f p0(c[0].x, c[0].y), p1(c[1].x, c[1].y), p2(c[2].x, c[2].y), p3(c[3].x, c[3].y);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The cases are an empty list, three points, five points, three zero points (not the four-zero
  // search request), a NaN, an infinity, all NaN, and repeated corners. Each must give
  // kResultNoCorners.
  const std::vector<std::vector<cv::Point2f>> cases = {
      {},
      {p0, p1, p2},
      {p0, p1, p2, p3, p0},
      {ZeroCorners()[0], {0, 0}, {0, 0}},
      {p0, p1, p2, cv::Point2f(nan, 5)},
      {p0, cv::Point2f(inf, 1), p2, p3},
      {cv::Point2f(nan, nan), cv::Point2f(nan, nan), cv::Point2f(nan, nan), cv::Point2f(nan, nan)},
      {p0, p0, p0, p1},  // not four distinct corners once ordered
  };
  CVezezeVoraH object;
  // A work folder is set, so a case accepted by mistake could go on to write crops.
  object.SetWorkDir(testenv::MakeTempDir("work").c_str(), 0);
  for (size_t i = 0; i < cases.size(); ++i) {
    CardResultRecord record;
    EXPECT_EQ(object.Recognize(written.path.c_str(), cases[i], &record, nullptr), kResultNoCorners) << i;
  }
}

TEST(RecognizeCorners, ImageWithoutMarksIs1001) {
  const std::string path = testenv::MakeTempDir("card") + "/white.png";
  ASSERT_TRUE(cv::imwrite(path, cv::Mat(400, 300, CV_8UC1, cv::Scalar(255))));
  CVezezeVoraH object;
  // Null record and answer-code pointers are passed; the call fails before anything is stored.
  EXPECT_EQ(object.Recognize(path.c_str(), ZeroCorners(), nullptr, nullptr), kResultNoCorners);
}

TEST(RecognizeImage, UnloadableImagesAre1000) {
  const std::string folder = testenv::MakeTempDir("card");
  testenv::WriteFile(folder + "/text.png", "plain text");
  CVezezeVoraH object;
  // A missing file, a text file with a .png name, a folder and, below, a null path all give 1000.
  for (const std::string& path : {folder + "/missing.png", folder + "/text.png", folder}) {
    EXPECT_EQ(object.Recognize(path.c_str(), ZeroCorners(), nullptr, nullptr), kResultImageNotLoaded) << path;
  }
  EXPECT_EQ(object.Recognize(nullptr, ZeroCorners(), nullptr, nullptr), kResultImageNotLoaded);
}

TEST(RecognizeJson, MissingFileGivesRet1000WithAnEmptyRecord) {
  CVezezeVoraH object;
  std::string json = "old";
  EXPECT_EQ(object.RecognizeJson("/nonexistent/card.png", &json), kResultImageNotLoaded);
  // ret mirrors the return code, and data holds the record with every field empty.
  EXPECT_EQ(json,
            "{\"ret\":1000,\"msg\":\"\",\"data\":{\"answercode\":\"\",\"version\":0,\"is7s5float\":0,"
            "\"answers\":[],\"answers_7s5\":[],\"answerfilelist\":[]}}");
}

TEST(RecognizeJson, WrittenAnswerCardListsItsCrops) {
  const WrittenCard written = MakeCard("2", 150, 0);
  CVezezeVoraH object;
  // Job id 4 becomes the "4_" prefix of both crop names.
  object.SetWorkDir(testenv::MakeTempDir("work").c_str(), 4);
  std::string json;
  ASSERT_EQ(object.RecognizeJson(written.path.c_str(), &json), 0);
  EXPECT_TRUE(std::regex_match(json, std::regex("\\{\"ret\":0,\"msg\":\"\",\"data\":\\{\"answercode\":\"\","
                                                "\"version\":2,\"is7s5float\":0,\"answers\":\\[\\],"
                                                "\"answers_7s5\":\\[\\],\"answerfilelist\":\\[\"4_[0-9_]+_2_1\\.jpg\","
                                                "\"4_[0-9_]+_2_2\\.jpg\"\\]\\}\\}")))
      << json;
}

TEST(AnswerCrops, FolderThatCannotBeWrittenIs30001) {
  const WrittenCard written = MakeCard("2", 150, 0);
  CVezezeVoraH object;
  const std::string parent = testenv::MakeTempDir("work");
  // Two missing levels make SetWorkDir fail, but the path is still stored. Recognize then cannot
  // write its crops, returns 30001, leaves the preset list alone and creates nothing under the
  // parent.
  EXPECT_EQ(object.SetWorkDir((parent + "/missing/deeper").c_str(), 0), -1);
  CardResultRecord record;
  record.answerfilelist = {"kept.jpg"};
  EXPECT_EQ(object.Recognize(written.path.c_str(), ZeroCorners(), &record, nullptr), kResultCropsNotWritten);
  EXPECT_EQ(record.answerfilelist, std::vector<std::string>{"kept.jpg"});
  EXPECT_TRUE(testenv::FolderEntries(parent).empty());
}

TEST(AnswerCrops, EmptyCropsAreAFailureAndWriteNothing) {
  // Crop names are appended straight to this folder text, hence the trailing slash.
  const std::string workDir = testenv::MakeTempDir("work") + "/";
  const CropDestination destination{workDir, ""};
  // A 1200-row straightened image over the 800-row layout gives r = 1.5; the card is the 680 x 800
  // layout image.
  const cv::Mat straight(1200, 900, CV_8UC1, cv::Scalar(128));
  const cv::Mat card(800, 680, CV_8UC1, cv::Scalar(128));
  struct Case {
    cv::Mat straight;
    int rowY;
    int rowHeight;
  };
  // The first three cases make a crop height zero or negative, and the one-row image leaves no
  // width. Each must fail without writing a file or filling the list.
  const Case cases[] = {
      {straight, 10, 16},    // upper crop height (10 - 16 + 6) x r = 0
      {straight, 5, 40},     // upper height negative
      {straight, 770, 14},   // lower crop height 800 - 770 - 30 = 0
      {straight(cv::Rect(0, 0, 900, 1)), 300, 14},  // a one-row image narrows to no width
  };
  for (const Case& c : cases) {
    CardResultRecord record;
    EXPECT_EQ(WriteAnswerCrops(c.straight, card, "2", c.rowY, c.rowHeight, destination, record),
              kResultCropsNotWritten)
        << c.rowY << " " << c.rowHeight;
    EXPECT_TRUE(record.answerfilelist.empty());
  }
  EXPECT_TRUE(testenv::FolderEntries(workDir).empty());

  CardResultRecord record;
  // Version 2.1 with row 300 and height 14 gives an upper crop of (300 - 14 + 6) x 1.5 = 438 rows
  // and a lower one of (800 - 300 - 10) x 1.5 = 735 rows, both 800 wide, two thirds of 1200.
  ASSERT_EQ(WriteAnswerCrops(straight, card, "2.1", 300, 14, destination, record), 0);
  const cv::Mat upper = cv::imread(workDir + record.answerfilelist[0], cv::IMREAD_GRAYSCALE);
  const cv::Mat lower = cv::imread(workDir + record.answerfilelist[1], cv::IMREAD_GRAYSCALE);
  EXPECT_EQ(upper.size(), cv::Size(800, static_cast<int>(292 * 1.5f)));
  EXPECT_EQ(lower.size(), cv::Size(800, static_cast<int>(1.5f * (800 - 300 - 10))));
}

TEST(StretchContrast, SpreadsRangesOfFiftyOrMore) {
  struct Case {
    int low;
    int high;
    bool stretched;
  };
  // A range of 49 is left unchanged and a range of 50 is stretched; a flat image (7..7) is also
  // unchanged.
  for (const Case& c : {Case{100, 149, false}, Case{100, 150, true}, Case{0, 255, true}, Case{7, 7, false}}) {
    cv::Mat image(1, 4, CV_8UC1);
    image.at<uchar>(0) = c.low;
    image.at<uchar>(1) = c.high;
    image.at<uchar>(2) = (c.low + c.high) / 2;
    image.at<uchar>(3) = c.low + 1;
    const cv::Mat out = StretchContrast(image);
    if (!c.stretched) {
      EXPECT_EQ(cv::norm(out, image, cv::NORM_INF), 0) << c.low << ".." << c.high;
      continue;
    }
    const int range = c.high - c.low;
    EXPECT_EQ(out.at<uchar>(0), 0);
    EXPECT_EQ(out.at<uchar>(1), 255);
    // low + 1 must map to 255 / range rounded to nearest. For example, a range of 50 gives (510 +
    // 50) / 100 = 5, and 255 gives 1.
    EXPECT_EQ(out.at<uchar>(3), (255 * 2 + range) / (2 * range)) << "rounded to nearest";
  }
}

TEST(ResizeToLayout, GivesTheLayoutSize) {
  SheetLayout layout;
  InitSheetLayout640x945(layout);
  // Any input size is resized to 640 x 945. A uniform grey of 9 stays 9 everywhere, so no border
  // or interpolation artefacts appear.
  const cv::Mat resized = ResizeToLayout(layout, cv::Mat(100, 80, CV_8UC1, cv::Scalar(9)));
  EXPECT_EQ(resized.size(), cv::Size(640, 945));
  EXPECT_EQ(cv::norm(resized, cv::Mat(945, 640, CV_8UC1, cv::Scalar(9)), cv::NORM_INF), 0);
}

}  // namespace
