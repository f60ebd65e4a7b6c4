// The answer frame, the block frames with their tile stretch, and box-column
// tracking, on drawn images.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/boxes/box_column_tracking.h"
#include "vezezevora/boxes/frame_finding.h"

namespace {

constexpr int kPaper = 230;
constexpr int kInk = 30;

cv::Mat Paper(int cols, int rows, int level = kPaper) { return cv::Mat(rows, cols, CV_8UC1, cv::Scalar(level)); }

// A frame line `line` thick just inside outer; parts outside are cut off.
void DrawFrame(cv::Mat& image, const cv::Rect& outer, int line, int ink = kInk) {
  const cv::Rect inside(outer.x + line, outer.y + line, outer.width - 2 * line, outer.height - 2 * line);
  cv::Mat ring = Paper(image.cols, image.rows, 0);
  cv::rectangle(ring, outer, cv::Scalar(255), cv::FILLED);
  cv::rectangle(ring, inside, cv::Scalar(0), cv::FILLED);
  image.setTo(cv::Scalar(ink), ring);
}

testing::AssertionResult Near(const cv::Rect& found, const cv::Rect& expected, int tolerance) {
  const int worst = std::max({std::abs(found.x - expected.x), std::abs(found.y - expected.y),
                              std::abs(found.br().x - expected.br().x), std::abs(found.br().y - expected.br().y)});
  if (worst <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "found " << found << ", expected " << expected;
}

// The order the frame rules lean on: with RETR_LIST a hole is listed before
// the outer border around it, and with RETR_CCOMP of two blobs the one the
// raster scan meets later comes first.
TEST(ContourOrder, IsTheOneTheRulesAssume) {
  cv::Mat ring = Paper(60, 40, 0);
  cv::rectangle(ring, cv::Rect(5, 5, 40, 25), cv::Scalar(255), 3);
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(ring, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
  ASSERT_EQ(contours.size(), 2u);
  EXPECT_EQ(cv::boundingRect(contours[0]), cv::Rect(7, 7, 36, 21));
  EXPECT_EQ(cv::boundingRect(contours[1]), cv::Rect(3, 3, 44, 29));

  cv::Mat blobs = Paper(40, 30, 0);
  blobs(cv::Rect(3, 8, 11, 11)).setTo(255);
  blobs(cv::Rect(20, 8, 11, 11)).setTo(255);
  std::vector<cv::Vec4i> hierarchy;
  cv::findContours(blobs, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
  ASSERT_EQ(contours.size(), 2u);
  EXPECT_EQ(cv::boundingRect(contours[0]).x, 20);
}

// ---- FindAnswerFrame --------------------------------------------------------

struct AnswerFrameCase {
  const char* name;
  void (*draw)(cv::Mat&);  // on 300 x 250 paper
  int result;
  cv::Rect expected;  // the outline found, within one pixel
};

const AnswerFrameCase kAnswerFrameCases[] = {
    // The narrowest outline is the inside of the line.
    {"whole frame", [](cv::Mat& m) { DrawFrame(m, {20, 10, 260, 225}, 3); }, 0, {22, 12, 256, 221}},
    // Sides cut off by the image edge are closed by the drawn edge lines.
    {"left side cut off", [](cv::Mat& m) { DrawFrame(m, {-5, 10, 280, 225}, 3); }, 0, {1, 12, 272, 221}},
    {"right side cut off", [](cv::Mat& m) { DrawFrame(m, {20, 10, 290, 225}, 3); }, 0, {22, 12, 277, 221}},
    {"bottom cut off", [](cv::Mat& m) { DrawFrame(m, {20, 10, 260, 250}, 3); }, 0, {22, 12, 256, 237}},
    // The top stays open: only the frame's outer outline is left.
    {"top cut off", [](cv::Mat& m) { DrawFrame(m, {20, -5, 260, 240}, 3); }, 0, {20, 0, 260, 235}},
    // Without a frame of four fifths, the drawn edge lines are the frame.
    {"frame too narrow", [](cv::Mat& m) { DrawFrame(m, {20, 10, 230, 225}, 3); }, 0, {0, 0, 300, 250}},
    {"blank", [](cv::Mat&) {}, 0, {0, 0, 300, 250}},
    // Sides one pixel thick: the hole and the outer border are equally
    // wide, and the hole, listed first, is taken.
    {"equal widths",
     [](cv::Mat& m) {
       DrawFrame(m, {20, 10, 260, 225}, 1);
       m(cv::Rect(20, 10, 260, 6)).setTo(kInk);
       m(cv::Rect(20, 229, 260, 6)).setTo(kInk);
     },
     0,
     {20, 15, 260, 215}},
};

TEST(FindAnswerFrame, FindsTheNarrowestLargeOutline) {
  for (const AnswerFrameCase& c : kAnswerFrameCases) {
    SCOPED_TRACE(c.name);
    cv::Mat image = Paper(300, 250);
    c.draw(image);
    const cv::Mat before = image.clone();
    cv::Rect frame(-9, -9, 1, 1);
    ASSERT_EQ(FindAnswerFrame(image, frame), c.result);
    EXPECT_TRUE(Near(frame, c.expected, c.result == 0 ? 1 : 0));
    EXPECT_EQ(cv::norm(image, before, cv::NORM_INF), 0) << "the image stays as it was";
  }
}

TEST(FindAnswerFrame, RefusesUnusableImagesWithTheRectangleUntouched) {
  const cv::Mat images[] = {cv::Mat(), cv::Mat(50, 50, CV_8UC3, cv::Scalar::all(kPaper)),
                            cv::Mat(50, 50, CV_16UC1, cv::Scalar(kPaper))};
  for (const cv::Mat& image : images) {
    cv::Rect frame(-9, -9, 1, 1);
    EXPECT_EQ(FindAnswerFrame(image, frame), -1);
    EXPECT_EQ(frame, cv::Rect(-9, -9, 1, 1));
  }
  // A tiny image still has its edge lines.
  cv::Rect frame;
  EXPECT_EQ(FindAnswerFrame(Paper(3, 2), frame), 0);
  EXPECT_EQ(frame, cv::Rect(0, 0, 3, 2));
}

// ---- StretchFrameTiles and FindBlockFrames ----------------------------------

TEST(StretchFrameTiles, CoversTheImageFromSevenAndFiveWithWholeFactors) {
  // 23 x 17: tiles at x 7 and 13 (pulled in), y 5 and 7 (pulled in).
  cv::Mat image = Paper(23, 17);
  for (int y = 0; y < image.rows; ++y)
    for (int x = 0; x < image.cols; ++x) image.at<uchar>(y, x) = (x + y) % 2 ? 200 : 100;
  const cv::Mat stretched = StretchFrameTiles(image);
  ASSERT_EQ(stretched.size(), image.size());
  for (int y = 0; y < image.rows; ++y) {
    for (int x = 0; x < image.cols; ++x) {
      // Range 100: the factor is 255 / 100 = 2, so 200 goes to 200, not 255.
      const int expected = x < 7 || y < 5 ? 255 : (image.at<uchar>(y, x) - 100) * 2;
      ASSERT_EQ(stretched.at<uchar>(y, x), expected) << "at " << x << ", " << y;
    }
  }
}

TEST(StretchFrameTiles, StretchesARangeOfTwentyAndLeavesNineteenWhite) {
  // 27 x 15: tiles (7, 5) and (17, 5), side by side.
  cv::Mat image = Paper(27, 15, 100);
  image.at<uchar>(8, 10) = 80;  // range 20: factor 12
  image.at<uchar>(8, 20) = 81;  // range 19
  const cv::Mat stretched = StretchFrameTiles(image);
  EXPECT_EQ(stretched.at<uchar>(8, 10), 0);
  EXPECT_EQ(stretched.at<uchar>(9, 10), 240);
  EXPECT_EQ(stretched.at<uchar>(8, 20), 255);
  EXPECT_EQ(stretched.at<uchar>(9, 20), 255);
}

TEST(StretchFrameTiles, ALaterTileOverwritesTheOverlap) {
  // 23 x 15: tiles at x 7 and 13 share columns 13 .. 16.
  cv::Mat image = Paper(23, 15, 100);
  image.at<uchar>(8, 8) = 60;    // first tile: 100 -> 240
  image.at<uchar>(8, 20) = 140;  // second tile: 100 -> 0
  const cv::Mat stretched = StretchFrameTiles(image);
  EXPECT_EQ(stretched.at<uchar>(10, 10), 240);
  EXPECT_EQ(stretched.at<uchar>(10, 14), 0);
  EXPECT_EQ(stretched.at<uchar>(10, 20), 0);
}

struct BlockFrameCase {
  const char* name;
  int cols, rows;
  int frameInk;  // a 2-pixel frame at (60, 60, 200, 60) on paper 230; 0 for none
  int result;
  std::vector<cv::Rect> present;
  std::vector<cv::Rect> absent;
};

const cv::Rect kBlockFrame(60, 60, 200, 60);
const cv::Rect kBlockHole(61, 61, 198, 58);

const BlockFrameCase kBlockFrameCases[] = {
    {"faint frame of range 20", 400, 300, 210, 0, {kBlockHole, kBlockFrame}, {}},
    {"frame of range 19", 400, 300, 211, -1, {}, {}},
    // Range 200 is only shifted (factor 1): the paper of the frame's tiles
    // stays at 200 beside the white of blank tiles, the threshold takes the
    // steps as ink, and both outlines run along tile edges.
    {"dark frame", 400, 300, kInk, 0, {{66, 64, 192, 52}, {57, 55, 210, 70}}, {kBlockHole, kBlockFrame}},
    {"blank", 400, 300, 0, -1, {}, {}},
    // Smaller than one tile: no frames.
    {"9 columns", 9, 300, 0, -1, {}, {}},
    {"9 rows", 400, 9, 0, -1, {}, {}},
    {"9 x 9", 9, 9, 0, -1, {}, {}},
    {"one tile", 10, 10, 0, -1, {}, {}},
};

TEST(FindBlockFrames, FindsFramesAfterTheTileStretch) {
  for (const BlockFrameCase& c : kBlockFrameCases) {
    SCOPED_TRACE(c.name);
    cv::Mat image = Paper(c.cols, c.rows);
    if (c.frameInk) DrawFrame(image, kBlockFrame, 2, c.frameInk);
    const cv::Mat before = image.clone();
    std::vector<cv::Rect> frames;
    ASSERT_EQ(FindBlockFrames(image, frames), c.result);
    if (c.result != 0) {
      EXPECT_TRUE(frames.empty());
    }
    for (const cv::Rect& r : c.present) EXPECT_NE(std::find(frames.begin(), frames.end(), r), frames.end()) << r;
    for (const cv::Rect& r : c.absent) EXPECT_EQ(std::find(frames.begin(), frames.end(), r), frames.end()) << r;
    EXPECT_EQ(cv::norm(image, before, cv::NORM_INF), 0);
  }
  std::vector<cv::Rect> frames;
  EXPECT_EQ(FindBlockFrames(cv::Mat(), frames), -1);
  EXPECT_EQ(FindBlockFrames(cv::Mat(50, 50, CV_8UC3, cv::Scalar::all(kPaper)), frames), -1);
}

// ---- FindFrameRects ---------------------------------------------------------

struct FrameRectCase {
  const char* name;
  cv::Size size;  // of a frame on 240 x 210: heights 30 .. 70, widths 60 .. 160
  bool kept;
};

const FrameRectCase kFrameRectCases[] = {
    {"height rows / 7", {100, 30}, true},  {"height below", {100, 29}, false},
    {"height rows / 3", {100, 70}, true},  {"height above", {100, 71}, false},
    {"width cols / 4", {60, 50}, true},    {"width below", {59, 50}, false},
    {"width 2 cols / 3", {160, 50}, true}, {"width above", {161, 50}, false},
};

TEST(FindFrameRects, KeepsOutlinesWithinTheBoundsInclusive) {
  for (const FrameRectCase& c : kFrameRectCases) {
    SCOPED_TRACE(c.name);
    cv::Mat image = Paper(240, 210);
    const cv::Rect outer(cv::Point(30, 40), c.size);
    DrawFrame(image, outer, 2);
    std::vector<cv::Rect> frames;
    FindFrameRects(image, 31, frames);
    EXPECT_EQ(std::find(frames.begin(), frames.end(), outer) != frames.end(), c.kept);
  }
}

TEST(FindFrameRects, AppendsAndCountsWhatTheListHolds) {
  const cv::Rect earlier(1, 2, 3, 4);
  std::vector<cv::Rect> frames{earlier};
  EXPECT_EQ(FindFrameRects(Paper(240, 210), 31, frames), 0) << "nothing new, but the list is not empty";
  EXPECT_EQ(frames, std::vector<cv::Rect>{earlier});
  frames.clear();
  EXPECT_EQ(FindFrameRects(Paper(240, 210), 31, frames), -1);

  cv::Mat image = Paper(240, 210);
  DrawFrame(image, {30, 40, 100, 50}, 2);
  frames = {earlier};
  ASSERT_EQ(FindFrameRects(image, 31, frames), 0);
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[0], earlier);
}

TEST(FindFrameRects, RefusesBlockSizesTheThresholdCannotTake) {
  cv::Mat image = Paper(240, 210);
  DrawFrame(image, {30, 40, 100, 50}, 2);
  for (int blockSize : {-3, 0, 1, 2, 30, 482, INT_MAX}) {
    std::vector<cv::Rect> frames;
    EXPECT_EQ(FindFrameRects(image, blockSize, frames), -1) << blockSize;
    EXPECT_TRUE(frames.empty());
  }
}

// ---- TrackBoxColumn and RepeatBoxColumn -------------------------------------

// Solid boxes of ink on 120 x 150 paper.
cv::Mat Boxes(const std::vector<cv::Rect>& boxes) {
  cv::Mat image = Paper(120, 150);
  for (const cv::Rect& b : boxes) cv::rectangle(image, b, cv::Scalar(kInk), cv::FILLED);
  return image;
}

// Five boxes 22 x 10, the first at (40 + dx, 20), each next one dx right
// and pitch down.
std::vector<cv::Rect> Column(int pitch, int dx, int count = 5) {
  std::vector<cv::Rect> boxes;
  for (int k = 0; k < count; ++k) boxes.emplace_back(40 + dx * k, 20 + pitch * k, 22, 10);
  return boxes;
}

// Where the tracker puts a 22 x 15 box over a drawn 22 x 10 one.
std::vector<cv::Rect> Tracked(const std::vector<cv::Rect>& drawn) {
  std::vector<cv::Rect> rects;
  for (const cv::Rect& b : drawn) rects.emplace_back(b.x, b.y - 2, 22, 15);
  return rects;
}

struct TrackCase {
  const char* name;
  std::vector<cv::Rect> drawn;
  cv::Point start;
  cv::Size box;
  int count;
  int result;
  std::vector<cv::Rect> expected;  // on success
};

const cv::Size kKeyBox(22, 15);
const cv::Size kSmallBox(20, 10);  // area 200: blobs of 100 .. 400 pass

std::vector<TrackCase> TrackCases() {
  std::vector<cv::Rect> withGap = Column(18, 0);
  withGap.erase(withGap.begin() + 2);
  std::vector<TrackCase> cases = {
      {"straight column", Column(18, 0), {51, 25}, kKeyBox, 5, 0, Tracked(Column(18, 0))},
      // Pitch 24 against a step of 18: only a centre carried from box to
      // box keeps the later boxes inside their windows.
      {"drifting column", Column(24, 2), {51, 25}, kKeyBox, 5, 0, Tracked(Column(24, 2))},
      {"third box missing", withGap, {51, 25}, kKeyBox, 5, -1, {}},
      {"count 0", {}, {51, 25}, kKeyBox, 0, 0, {}},
      // Blob areas (contour areas: (w - 1) * (h - 1)) against half and twice
      // the box's 200.
      {"area 100 = half", {{55, 55, 11, 11}}, {60, 60}, kSmallBox, 1, 0, {{51, 56, 20, 10}}},
      {"area 99", {{55, 54, 10, 12}}, {60, 60}, kSmallBox, 1, -1, {}},
      {"area 400 = twice", {{47, 52, 26, 17}}, {60, 60}, kSmallBox, 1, 0, {{50, 56, 20, 10}}},
      // The same with one pixel on top: one more unit of area.
      {"area 401", {{47, 52, 26, 17}, {59, 51, 1, 1}}, {60, 60}, kSmallBox, 1, -1, {}},
      // Two blobs of equal area: the first contour, the right one, decides.
      {"tie", {{46, 55, 11, 11}, {63, 55, 11, 11}}, {60, 60}, kSmallBox, 1, 0, {{59, 56, 20, 10}}},
      // Windows past the image edge are clipped; the box is still centred.
      {"at the left edge", {{1, 30, 22, 10}}, {12, 35}, kKeyBox, 1, 0, {{1, 28, 22, 15}}},
      {"at the top edge", {{40, 0, 22, 10}}, {51, 5}, kKeyBox, 1, 0, {{40, -2, 22, 15}}},
      {"at the bottom right corner", {{97, 139, 22, 10}}, {108, 144}, kKeyBox, 1, 0, {{97, 137, 22, 15}}},
      {"column running off the bottom", {{40, 110, 22, 10}, {40, 128, 22, 10}}, {51, 115}, kKeyBox, 4, -1, {}},
      {"window wholly outside", {{1, 30, 22, 10}}, {-50, 35}, kKeyBox, 1, -1, {}},
      {"far-off start", {}, {INT_MAX, INT_MIN}, kKeyBox, 1, -1, {}},
  };
  return cases;
}

TEST(TrackBoxColumn, FollowsTheColumnFromBoxToBox) {
  const BoxStrip earlier{{1, 2, 3, 4}};
  for (const TrackCase& c : TrackCases()) {
    SCOPED_TRACE(c.name);
    const cv::Mat image = Boxes(c.drawn);
    const cv::Mat before = image.clone();
    BoxStrip column = earlier;
    ASSERT_EQ(TrackBoxColumn(image, column, c.start, c.box, c.count, 40, 18), c.result);
    EXPECT_EQ(column, c.result == 0 ? c.expected : earlier);
    EXPECT_EQ(cv::norm(image, before, cv::NORM_INF), 0);
  }
}

TEST(TrackBoxColumn, AreaFixturesHaveTheirAreas) {
  const std::pair<std::vector<cv::Rect>, double> blobs[] = {
      {{{55, 55, 11, 11}}, 100}, {{{55, 54, 10, 12}}, 99}, {{{47, 52, 26, 17}}, 400}, {{{47, 52, 26, 17}, {59, 51, 1, 1}}, 401}};
  for (const auto& [drawn, area] : blobs) {
    cv::Mat ink;
    cv::threshold(Boxes(drawn), ink, 128, 255, cv::THRESH_BINARY_INV);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(ink, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(cv::contourArea(contours[0]), area);
  }
}

TEST(TrackBoxColumn, RefusesUnusableInput) {
  const cv::Mat image = Boxes(Column(18, 0));
  struct Case {
    const char* name;
    cv::Mat image;
    cv::Size box;
    int term, step;
  };
  const Case cases[] = {
      {"empty image", cv::Mat(), kKeyBox, 40, 18},
      {"three channels", cv::Mat(150, 120, CV_8UC3, cv::Scalar::all(kPaper)), kKeyBox, 40, 18},
      {"box without width", image, {0, 15}, 40, 18},
      {"box of negative height", image, {22, -15}, 40, 18},
      {"block size 1", image, kKeyBox, 0, 0},
      {"block size past the image", image, kKeyBox, INT_MAX, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxStrip column{{1, 2, 3, 4}};
    EXPECT_EQ(TrackBoxColumn(c.image, column, {51, 25}, c.box, 5, c.term, c.step), -1);
    EXPECT_EQ(column, (BoxStrip{{1, 2, 3, 4}}));
  }
}

TEST(RepeatBoxColumn, AppendsShiftedCopiesStartingWithTheColumnItself) {
  const BoxStrip column = Tracked(Column(18, 1));
  const BoxStrip before{{0, 0, 5, 5}};
  BoxGrid block{before};
  ASSERT_EQ(RepeatBoxColumn(column, block, 40, 8), 0);
  ASSERT_EQ(block.size(), 9u);
  EXPECT_EQ(block[0], before);
  for (int c = 0; c < 8; ++c) {
    ASSERT_EQ(block[c + 1].size(), 5u);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(block[c + 1][r], column[r] + cv::Point(40 * c, 0)) << c << ", " << r;
  }
  BoxGrid none;
  EXPECT_EQ(RepeatBoxColumn(column, none, 40, 0), 0);
  EXPECT_TRUE(none.empty());
}

}  // namespace
