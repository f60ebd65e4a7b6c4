// The corner operations: marks found on generated cards in canonical order,
// their JSON form, the inspection window (through a recording display), and
// images that cannot be loaded or hold no marks.
#include <gtest/gtest.h>

#include <limits>

#include <opencv2/imgcodecs.hpp>

#include "testing/test_env.h"
#include "vezezevora/common/inspection_display.h"
#include "vezezevora/corner_operations.h"
#include "vezezevora/result_codes.h"
#include "vezezevora/tests/cardgen/card_generator.h"
#include "vezezevora/tests/marksight_test_support.h"
#include "vezezevora/vezezevora_h.h"
#include "vezezevora/tests/recording_display.h"

namespace {

using marksight_test::EncodeImage;
using marksight_test::LoopbackServer;
using marksight_test::ScopedWorkingDirectory;
using marksight_test::UniformImage;

using marksight_test::RecordingDisplay;

// Swaps the process-wide inspection display for a recording one for each test and puts the
// previous display back afterwards, so windows, shown images and key waits are counted rather than
// put on screen.
class CornerWindow : public testing::Test {
 protected:
  void SetUp() override { previous_ = InstallInspectionDisplay(display_); }
  void TearDown() override { InstallInspectionDisplay(previous_); }
  std::shared_ptr<RecordingDisplay> display_ = std::make_shared<RecordingDisplay>();
  std::shared_ptr<InspectionDisplay> previous_;
};

// The suffix from the last dot, e.g. ".bmp", picks the encoder, so the file's bytes match its
// name.
std::string WriteImage(const std::string& name, const cv::Mat& image) {
  const std::string path = testenv::MakeTempDir("img") + "/" + name;
  testenv::WriteFile(path, EncodeImage(name.substr(name.rfind('.')), image));
  return path;
}

TEST(FindCorners, FindsTheFourMarksInCanonicalOrder) {
  for (int rotate : {0, 90, 180}) {
    cardgen::CardRequest request;
    request.version = "3";
    request.dpi = 150;
    request.degrade.rotate = rotate;
    request.seed = 21;
    std::string error;
    const auto card = cardgen::GenerateCard(request, &error);
    ASSERT_TRUE(card) << error;
    const std::string path = testenv::MakeTempDir("card") + "/card.png";
    testenv::WriteFile(path, std::string(card->bytes.begin(), card->bytes.end()));

    CVezezeVoraH object;
    // Seeded with one stale point to show that a successful search replaces the list rather than
    // appending to it.
    std::vector<cv::Point2f> points = {{1, 1}};
    EXPECT_EQ(object.FindCorners(path.c_str(), &points), 0);
    ASSERT_EQ(points.size(), 4u);
    // The contour search works on a copy reduced to a shorter side of 800.
    const double reduction = std::max(1.0, std::min(card->truth.imageWidth, card->truth.imageHeight) / 800.0);
    for (size_t i = 0; i < 4; ++i) {
      const cv::Point2d expected = card->truth.cornersInImageOrder[i];
      EXPECT_NEAR(points[i].x, expected.x, reduction + 1) << rotate << " corner " << i;
      EXPECT_NEAR(points[i].y, expected.y, reduction + 1) << rotate << " corner " << i;
    }
  }
}

TEST(FindCorners, ImageWithoutMarksEmptiesTheList) {
  const std::string path = WriteImage("white.png", UniformImage(300, 400, 255));
  CVezezeVoraH object;
  std::vector<cv::Point2f> points = {{1, 2}, {3, 4}};
  EXPECT_EQ(object.FindCorners(path.c_str(), &points), -1);
  EXPECT_TRUE(points.empty());
  std::string json;
  EXPECT_EQ(object.FindCornersJson(path.c_str(), &json), -1);
  // The JSON form is still written, as an empty points array.
  EXPECT_EQ(json, "{ \"points\": [] }");
}

TEST(FindCorners, UnloadableImageIs1000AndKeepsTheList) {
  const std::string folder = testenv::MakeTempDir("img");
  testenv::WriteFile(folder + "/gif.png", "GIF89a....");
  CVezezeVoraH object;
  // Three ways an image can fail to load: the file is absent, it has GIF bytes under a .png name,
  // or the path is a folder. All three give kResultImageNotLoaded.
  for (const std::string& path : {folder + "/missing.png", folder + "/gif.png", folder}) {
    std::vector<cv::Point2f> points = {{1, 2}, {3, 4}};
    EXPECT_EQ(object.FindCorners(path.c_str(), &points), kResultImageNotLoaded) << path;
    EXPECT_EQ(points, (std::vector<cv::Point2f>{{1, 2}, {3, 4}}));
  }
  std::string json;
  EXPECT_EQ(object.FindCornersJson((folder + "/missing.png").c_str(), &json), kResultImageNotLoaded);
  EXPECT_EQ(json, "{ \"points\": [] }");
}

TEST(CornerPointsJson, SixDecimalsAndNoTrailingComma) {
  // Each coordinate is printed with six decimals, so 1e6f becomes 1000000.000000. Entries are
  // joined by a bare comma, and an empty list still keeps the braces and the key.
  EXPECT_EQ(CornerPointsJson({}), "{ \"points\": [] }");
  EXPECT_EQ(CornerPointsJson({{1.5f, 2.25f}}), "{ \"points\": [{\"x\":1.500000, \"y\":2.250000}] }");
  EXPECT_EQ(CornerPointsJson({{10, 20}, {-0.125f, 1e6f}, {3, 4}, {5, 6}}),
            "{ \"points\": [{\"x\":10.000000, \"y\":20.000000},{\"x\":-0.125000, \"y\":1000000.000000},"
            "{\"x\":3.000000, \"y\":4.000000},{\"x\":5.000000, \"y\":6.000000}] }");
}

TEST_F(CornerWindow, LandscapeImageIsShownTurnedToPortraitWithThePolygon) {
  const std::string path = WriteImage("wide.png", UniformImage(400, 200, 255));
  CVezezeVoraH object;
  EXPECT_EQ(object.ShowCorners(path.c_str(), {{100, 50}, {300, 50}, {200, 150}}), 0);
  ASSERT_EQ(display_->windows, std::vector<std::string>{"Image"});
  EXPECT_EQ(display_->keyWaits, 1);
  const cv::Mat& shown = display_->images[0];
  // The 400 x 200 image turned upright is 200 wide and 400 tall; scaling it to 800 rows doubles it
  // to 400 x 800.
  ASSERT_EQ(shown.size(), cv::Size(400, 800));
  // A quarter turn clockwise takes (x, y) to (199 - y, x); then x2.
  auto shownAt = [&](int x, int y) { return shown.at<uchar>(2 * x, 2 * (199 - y)); };
  EXPECT_LT(shownAt(200, 50), 128);   // top edge of the triangle
  EXPECT_LT(shownAt(150, 100), 128);  // its left edge
  EXPECT_LT(shownAt(50, 25), 128);    // the line to the origin
  // The polygon is only outlined, so pixels inside and outside it keep the background value 255.
  EXPECT_EQ(shownAt(200, 100), 255);  // inside
  EXPECT_EQ(shownAt(350, 20), 255);   // outside
}

TEST_F(CornerWindow, PortraitImageIsShownUprightAt800Rows) {
  const std::string path = WriteImage("tall.bmp", UniformImage(100, 400, 200));
  CVezezeVoraH object;
  EXPECT_EQ(object.ShowCorners(path.c_str(), {{10, 10}, {90, 10}, {90, 390}, {10, 390}}), 0);
  ASSERT_EQ(display_->images.size(), 1u);
  const cv::Mat& shown = display_->images[0];
  ASSERT_EQ(shown.size(), cv::Size(200, 800));
  // Row 400 is y = 200 doubled and column 20 is x = 10 doubled, so it lies on the left edge.
  // Column 100 (x = 50) lies inside the unfilled rectangle and keeps the value 200.
  EXPECT_LT(shown.at<uchar>(400, 20), 100);  // the left edge x = 10 at y = 200
  EXPECT_EQ(shown.at<uchar>(400, 100), 200);
}

TEST_F(CornerWindow, NothingIsShownWithoutPointsOrImage) {
  const std::string path = WriteImage("tall.png", UniformImage(100, 400, 200));
  CVezezeVoraH object;
  // An empty point list, a missing file and a null path all return 0 and leave the display unused:
  // no window and no key wait.
  EXPECT_EQ(object.ShowCorners(path.c_str(), {}), 0);
  EXPECT_EQ(object.ShowCorners("/missing.png", {{1, 1}}), 0);
  EXPECT_EQ(object.ShowCorners(nullptr, {{1, 1}}), 0);
  EXPECT_TRUE(display_->windows.empty());
  EXPECT_EQ(display_->keyWaits, 0);
}

TEST_F(CornerWindow, PointsFarOutsideOrNotNumbersAreDrawnClipped) {
  const std::string path = WriteImage("tall.png", UniformImage(100, 400, 200));
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  CVezezeVoraH object;
  // Huge, infinite and NaN coordinates must neither stop the drawing nor change the shown size,
  // which stays 200 x 800.
  EXPECT_EQ(object.ShowCorners(path.c_str(), {{1e30f, -1e30f}, {inf, nan}, {-inf, 5}, {50, 1e9f}}), 0);
  ASSERT_EQ(display_->images.size(), 1u);
  EXPECT_EQ(display_->images[0].size(), cv::Size(200, 800));
}

TEST_F(CornerWindow, AddressIsFetchedIntoItsOwnSubfolder) {
  // The download is saved under the current directory, so running in a scratch directory lets the
  // test list exactly what each call left there.
  ScopedWorkingDirectory cwd;
  LoopbackServer server([](const httplib::Request&, httplib::Response& response) {
    response.set_content(EncodeImage(".png", UniformImage(100, 400, 200)), "image/png");
  });
  CVezezeVoraH object;
  EXPECT_EQ(object.ShowCorners((server.base() + "/c.png").c_str(), {{5, 5}}), 0);
  EXPECT_EQ(display_->images.size(), 1u);
  // ShowCorners' download gets a subfolder of its own, and FindCorners' download below adds a
  // second one, "0", beside it.
  EXPECT_EQ(testenv::FolderEntries(cwd.path()), std::vector<std::string>{"15186"});
  std::vector<cv::Point2f> points = {{7, 7}};
  // The fetched image loads but is uniform, so the result is -1 for no marks rather than the
  // not-loaded code.
  EXPECT_EQ(object.FindCorners((server.base() + "/c.png").c_str(), &points), -1);  // loaded, no marks
  EXPECT_EQ(testenv::FolderEntries(cwd.path()), (std::vector<std::string>{"0", "15186"}));
}

TEST_F(CornerWindow, CloseWindowsClosesThroughTheDisplay) {
  CVezezeVoraH object;
  object.CloseWindows();
  EXPECT_EQ(display_->closes, 1);
}

}  // namespace
