// Box contrast, marked options and block reading against a key column, on
// drawn boxes: the trimmed level, the choice of the background, blob
// acceptance, the marking rule against the key boxes' medians, and boxes
// at the image's edge.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/boxes/box_contrast.h"
#include "vezezevora/boxes/key_column_reading.h"
#include "vezezevora/boxes/marked_options.h"

namespace {

constexpr int kPaper = 230;
constexpr int kInk = 30;

cv::Mat Row(const std::vector<int>& values) {
  cv::Mat m(1, static_cast<int>(values.size()), CV_8UC1);
  for (size_t k = 0; k < values.size(); ++k) m.at<uint8_t>(0, static_cast<int>(k)) = static_cast<uint8_t>(values[k]);
  return m;
}

cv::Mat Binary(int cols, int rows) { return cv::Mat::zeros(rows, cols, CV_8UC1); }

// A filled ink rectangle of width x height pixels at (x, y): its contour
// runs through the outer pixels' centres, so its area is (width - 1) x
// (height - 1).
void Ink(cv::Mat& binary, int x, int y, int width, int height) {
  binary(cv::Rect(x, y, width, height)).setTo(255);
}

// ---------------------------------------------------------------- contrast

TEST(TrimmedLevel, MiddleThreeFifthsRoundedHalfUp) {
  struct Case {
    const char* what;
    std::vector<int> values;
    int level;
    int nonZeroLevel;
  };
  const Case cases[] = {
      {"five values: positions 1 to 3", {50, 10, 40, 20, 30}, 30, 30},
      {"two values: position 0 only", {20, 10}, 10, 10},
      {"one value has no middle", {77}, 0, 0},
      {"ten values 1..10: (3+..+8) / 6 = 5.5 rounds up", {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 6, 6},
      {"zeros count in the plain level only", {0, 0, 10, 20, 30, 40, 50}, 15, 30},
      {"only zeros", {0, 0, 0, 0, 0}, 0, 0},
      {"nothing", {}, 0, 0},
  };
  for (const Case& c : cases) {
    const cv::Mat row = c.values.empty() ? cv::Mat() : Row(c.values);
    EXPECT_EQ(TrimmedLevel(row), c.level) << c.what;
    EXPECT_EQ(NonZeroTrimmedLevel(row), c.nonZeroLevel) << c.what;
  }
}

TEST(DecideBoxMeasure, DarkestSurroundOnlyWhenUnevenAndNearTheBlob) {
  struct Case {
    const char* what;
    std::vector<int> halves;
    std::vector<int> bands;
    int ring;
    int blob;
    BoxMeasure expected;
  };
  const Case cases[] = {
      {"halves spread 30, darkest 5 above the blob", {100, 110, 130, 0}, {120, 120, 120, 120}, 120, 95, {100, 5}},
      {"halves spread 30, darkest 15 above the blob", {100, 110, 130, 0}, {120, 120, 120, 120}, 120, 85, {120, 35}},
      {"darkest half 9 above the blob", {130, 100, 125, 110}, {}, 120, 91, {100, 9}},
      {"darkest half 10 above the blob", {130, 100, 125, 110}, {}, 120, 90, {120, 30}},
      {"darkest half equal to the blob", {130, 100, 125, 110}, {}, 120, 100, {100, 0}},
      {"darkest half below the blob", {130, 100, 125, 110}, {}, 120, 101, {120, 19}},
      {"halves spread exactly 25", {100, 125, 110, 110}, {}, 120, 95, {100, 5}},
      {"only two halves", {100, 130, 0, 0}, {100, 130, 0, 0}, 120, 95, {0, 0}},
      {"even halves, bands spread 30", {110, 120, 115, 124}, {90, 120, 0, 0}, 118, 85, {90, 5}},
      {"even halves, bands spread 25", {110, 120, 115, 124}, {115, 90, 0, 0}, 118, 85, {90, 5}},
      {"even halves, bands spread 24", {110, 120, 115, 124}, {114, 90, 0, 0}, 118, 85, {118, 33}},
      {"even halves, one band", {110, 120, 115, 124}, {90, 0, 0, 0}, 118, 85, {118, 33}},
      {"even halves and bands", {110, 120, 115, 124}, {110, 112, 115, 118}, 118, 85, {118, 33}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecideBoxMeasure(c.halves, c.bands, c.ring, c.blob), c.expected) << c.what;
  }
}

// A 200 x 200 gray image of paper with one box at (90, 90), 20 x 20, whose
// blob is found in the mark image; spacing 20 x 20 boxes at pitch 35 leaves
// a surround of 10 pixels on each side.
struct DrawnBox {
  cv::Mat gray = cv::Mat(200, 200, CV_8UC1, cv::Scalar(kPaper));
  cv::Mat mark = Binary(200, 200);
  cv::Rect box = cv::Rect(90, 90, 20, 20);

  BoxMeasure Measure(int pitch = 35) const {
    BlockMeasures out;
    InspectionContext context;
    EXPECT_EQ(MeasureGroupContrast(gray, out, mark, {{box}}, context, 20, 20, pitch, pitch), 0);
    EXPECT_EQ(out.size(), 1u);
    if (out.size() != 1 || out[0].size() != 1) return {-1, -1};
    return out[0][0];
  }
};

TEST(MeasureGroupContrast, DrawnSurrounds) {
  struct Case {
    const char* what;
    void (*draw)(DrawnBox&);
    BoxMeasure expected;
  };
  const Case cases[] = {
      {"dark mark on paper", [](DrawnBox& d) {
         d.gray(d.box).setTo(kInk);
         Ink(d.mark, 90, 90, 20, 20);
       }, {kPaper, kPaper - kInk}},
      {"no ink in the mark image", [](DrawnBox& d) { d.gray(d.box).setTo(kInk); }, {0, 0}},
      {"blob half the box wide", [](DrawnBox& d) {
         d.gray(d.box).setTo(kInk);
         Ink(d.mark, 95, 90, 10, 20);
       }, {0, 0}},
      {"blob just over half the box wide", [](DrawnBox& d) {
         d.gray(d.box).setTo(kInk);
         Ink(d.mark, 95, 90, 11, 20);
       }, {kPaper, kPaper - kInk}},
      {"surround no brighter than the blob", [](DrawnBox& d) {
         d.gray.setTo(kInk);
         Ink(d.mark, 90, 90, 20, 20);
       }, {0, 0}},
      // Left of x = 100 the surround is 100, right of it 130: halves 100,
      // 130, 115, 115.
      {"uneven halves, darkest 5 above the blob", [](DrawnBox& d) {
         d.gray(cv::Rect(0, 0, 100, 200)).setTo(100);
         d.gray(cv::Rect(100, 0, 100, 200)).setTo(130);
         d.gray(d.box).setTo(95);
         Ink(d.mark, 90, 90, 20, 20);
       }, {100, 5}},
      {"uneven halves, darkest 15 above the blob: the ring", [](DrawnBox& d) {
         d.gray(cv::Rect(0, 0, 100, 200)).setTo(100);
         d.gray(cv::Rect(100, 0, 100, 200)).setTo(130);
         d.gray(d.box).setTo(85);
         Ink(d.mark, 90, 90, 20, 20);
       }, {115, 30}},
      // Only the band just left of the box is dark: halves 178, 200, 200, 200.
      {"even halves, one dark band", [](DrawnBox& d) {
         d.gray.setTo(200);
         d.gray(cv::Rect(80, 90, 10, 20)).setTo(100);
         d.gray(d.box).setTo(95);
         Ink(d.mark, 90, 90, 20, 20);
       }, {100, 5}},
      // The printed box sits 4 pixels right of the given rectangle, with the
      // dark band just left of the printed box: found only once the box is
      // moved onto its blob.
      {"box moved onto its blob", [](DrawnBox& d) {
         d.gray.setTo(200);
         d.gray(cv::Rect(84, 90, 10, 20)).setTo(100);
         d.gray(cv::Rect(94, 90, 20, 20)).setTo(95);
         Ink(d.mark, 94, 90, 20, 20);
       }, {100, 5}},
      // The paper inside the box around a smaller mark is blanked, so the
      // surround is the darker paper outside the box only.
      {"paper inside the box is no surround", [](DrawnBox& d) {
         d.gray.setTo(150);
         d.gray(d.box).setTo(kPaper);
         d.gray(cv::Rect(93, 93, 14, 14)).setTo(kInk);
         Ink(d.mark, 93, 93, 14, 14);
       }, {150, 150 - kInk}},
  };
  for (const Case& c : cases) {
    DrawnBox d;
    c.draw(d);
    EXPECT_EQ(d.Measure(), c.expected) << c.what;
  }
}

TEST(MeasureGroupContrast, BlobCentreMustLieInsideTheBox) {
  // A 6 x 6 box lets a blob wider than half of it sit in the grown window
  // with its centre right of the box.
  struct Case {
    const char* what;
    int inkX;
    bool measured;
  };
  const Case cases[] = {{"centred", 40, true}, {"centre at x + w", 43, false}, {"centre at x + w - 1", 42, true}};
  for (const Case& c : cases) {
    cv::Mat gray(100, 100, CV_8UC1, cv::Scalar(kPaper));
    cv::Mat mark = Binary(100, 100);
    gray(cv::Rect(c.inkX, 40, 6, 6)).setTo(kInk);
    Ink(mark, c.inkX, 40, 6, 6);
    BlockMeasures out;
    InspectionContext context;
    ASSERT_EQ(MeasureGroupContrast(gray, out, mark, {{cv::Rect(40, 40, 6, 6)}}, context, 6, 6, 20, 20), 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0][0].contrast != 0, c.measured) << c.what;
    if (c.measured) {
      EXPECT_EQ(out[0][0], (BoxMeasure{kPaper, kPaper - kInk})) << c.what;
    }
  }
}

TEST(MeasureGroupContrast, BoxesAtTheImageEdgeAreMeasuredOnWhatIsInside) {
  // Darker paper outside the boxes, lighter paper inside them around the
  // mark: if a clipped surround blanked the box at the wrong place, the
  // lighter paper would raise the ring level.
  cv::Mat gray(100, 120, CV_8UC1, cv::Scalar(150));
  cv::Mat mark = Binary(120, 100);
  const BoxStrip strip = {cv::Rect(0, 0, 20, 20), cv::Rect(100, 80, 20, 20), cv::Rect(-6, 40, 20, 20)};
  for (const cv::Rect& box : strip) {
    const cv::Rect inside = box & cv::Rect(0, 0, 120, 100);
    gray(inside).setTo(kPaper);
  }
  // The third box lies partly left of the image; its mark is cut by the edge.
  for (const cv::Rect& ink : {cv::Rect(3, 3, 14, 14), cv::Rect(103, 83, 14, 14), cv::Rect(0, 42, 12, 16)}) {
    gray(ink).setTo(kInk);
    Ink(mark, ink.x, ink.y, ink.width, ink.height);
  }
  BlockMeasures out;
  InspectionContext context;
  ASSERT_EQ(MeasureGroupContrast(gray, out, mark, {strip}, context, 20, 20, 35, 35), 0);
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].size(), 3u);
  EXPECT_EQ(out[0][0], (BoxMeasure{150, 150 - kInk})) << "top-left corner";
  EXPECT_EQ(out[0][1], (BoxMeasure{150, 150 - kInk})) << "bottom-right corner";
  EXPECT_EQ(out[0][2], (BoxMeasure{150, 150 - kInk})) << "box reaching past the left edge";
}

TEST(MeasureBoxContrasts, OneResultPerBlockInGridOrder) {
  cv::Mat gray(100, 200, CV_8UC1, cv::Scalar(kPaper));
  cv::Mat mark = Binary(200, 100);
  // Marks of three darknesses tell the boxes apart.
  const cv::Rect a(10, 10, 20, 20), b(60, 10, 20, 20), c(110, 60, 20, 20), empty(160, 60, 20, 20);
  gray(a).setTo(30);
  gray(b).setTo(60);
  gray(c).setTo(90);
  for (const cv::Rect& r : {a, b, c}) Ink(mark, r.x, r.y, r.width, r.height);
  const BoxGrid blockA = {BoxStrip{a}};
  const BoxGrid blockB = {BoxStrip{b, empty}};
  const BoxGrid blockC = {BoxStrip{c}, BoxStrip{}};
  const ExpandedGrid grid = {{blockA, blockB}, {}, {blockC}};
  std::vector<BlockMeasures> out(1);  // appended to
  ASSERT_EQ(MeasureBoxContrasts(out, gray, mark, grid, 20, 20, 50, 50), 0);
  const std::vector<BlockMeasures> expected = {
      BlockMeasures{},
      BlockMeasures{{BoxMeasure{kPaper, kPaper - 30}}},
      BlockMeasures{{BoxMeasure{kPaper, kPaper - 60}, BoxMeasure{0, 0}}},
      BlockMeasures{{BoxMeasure{kPaper, kPaper - 90}}, {}},
  };
  EXPECT_EQ(out, expected);
}

TEST(MeasureBoxContrasts, RejectsImagesItCannotMeasure) {
  const cv::Mat gray(50, 50, CV_8UC1, cv::Scalar(kPaper));
  const ExpandedGrid grid = {{{{cv::Rect(10, 10, 20, 20)}}}};
  const cv::Mat bad[] = {cv::Mat(), Binary(50, 49), cv::Mat(50, 50, CV_8UC3, cv::Scalar::all(0))};
  for (const cv::Mat& mark : bad) {
    std::vector<BlockMeasures> out;
    EXPECT_EQ(MeasureBoxContrasts(out, gray, mark, grid, 20, 20, 35, 35), -1);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(MeasureBoxContrasts(out, mark, gray, grid, 20, 20, 35, 35), -1);
    EXPECT_TRUE(out.empty());
  }
}

TEST(MeasureGroupContrast, HostileBoxesAndSpacingDoNotCrash) {
  cv::Mat gray(40, 40, CV_8UC1, cv::Scalar(kPaper));
  cv::Mat mark = Binary(40, 40);
  gray(cv::Rect(10, 10, 20, 20)).setTo(kInk);
  Ink(mark, 10, 10, 20, 20);
  const BoxStrip strip = {cv::Rect(10, 10, 20, 20),           cv::Rect(INT_MAX - 5, INT_MAX - 5, 100, 100),
                          cv::Rect(-50, -50, 10, 10),         cv::Rect(10, 10, -20, -20),
                          cv::Rect(INT_MIN, 0, INT_MAX, INT_MAX)};
  for (const int pitch : {INT_MIN, -100, 0, INT_MAX}) {
    BlockMeasures out;
    InspectionContext context;
    ASSERT_EQ(MeasureGroupContrast(gray, out, mark, {strip}, context, 20, 20, pitch, pitch), 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].size(), strip.size()) << "one pair per rectangle, pitch " << pitch;
  }
}

// ---------------------------------------------------------- marked options

TEST(IsMarkedAgainst, ThresholdsOfTheReference) {
  struct Case {
    const char* what;
    BlobSize blob;
    BlobSize reference;
    bool marked;
  };
  const BlobSize ref{200, 20, 10};
  const Case cases[] = {
      {"three fifths of the area", {120, 1, 1}, ref, true},
      {"just under: wide and tall enough", {119, 14, 6}, ref, true},
      {"just under: too narrow", {119, 13, 6}, ref, false},
      {"just under: height half the reference", {119, 14, 5}, ref, false},
      {"a third of the area, whatever its size", {66, 100, 100}, ref, false},
      {"just over a third, wide and tall", {67, 14, 6}, ref, true},
      // Key boxes without ink: every inked option passes, an empty one not.
      {"reference 0: empty option", {0, 0, 0}, {0, 0, 0}, false},
      {"reference 0: one-pixel area", {1, 2, 2}, {0, 0, 0}, true},
      {"reference 1: empty option", {0, 0, 0}, {1, 2, 2}, false},
      {"reference 1: inked option", {3, 2, 3}, {1, 2, 2}, true},
      {"reference 2: one-pixel area", {1, 1, 1}, {2, 3, 2}, true},
      {"area 0 of a wide line", {0, 30, 1}, {2, 3, 2}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsMarkedAgainst(c.blob, c.reference), c.marked) << c.what;
}

TEST(MedianBlobSize, EachFieldSortedByItself) {
  EXPECT_EQ(MedianBlobSize({{400, 5, 9}, {16, 21, 1}, {900, 7, 30}, {100, 13, 4}, {36, 11, 20}}),
            (BlobSize{100, 11, 9}))
      << "five: the third-smallest of each";
  EXPECT_EQ(MedianBlobSize({{40, 4, 1}, {10, 3, 4}, {30, 2, 2}, {20, 1, 3}}), (BlobSize{30, 3, 3}))
      << "four: the upper middle";
  EXPECT_EQ(MedianBlobSize({{7, 8, 9}}), (BlobSize{7, 8, 9}));
}

TEST(MeasureBoxBlob, LargestContourAndItsBoundingSize) {
  cv::Mat binary = Binary(100, 60);
  Ink(binary, 10, 10, 11, 13);  // area 120
  Ink(binary, 24, 12, 3, 3);    // a speck within the grown window
  EXPECT_EQ(MeasureBoxBlob(binary, cv::Rect(10, 10, 14, 14)), (BlobSize{120, 11, 13}));
  EXPECT_EQ(MeasureBoxBlob(binary, cv::Rect(60, 10, 20, 20)), (BlobSize{})) << "no contour";
  EXPECT_EQ(MeasureBoxBlob(binary, cv::Rect(200, 10, 20, 20)), (BlobSize{})) << "outside the image";
  // A hollow outline: the outer contour is larger than its hole.
  cv::rectangle(binary, cv::Rect(60, 20, 21, 11), cv::Scalar(255));
  EXPECT_EQ(MeasureBoxBlob(binary, cv::Rect(60, 20, 21, 11)), (BlobSize{200, 21, 11}));
}

TEST(MeasureBoxBlob, FirstListedContourWinsATie) {
  // Two blobs of area 96 in one window: 5 x 25 on top, 13 x 9 below. The
  // contour search lists the one its scan meets last first.
  cv::Mat binary = Binary(60, 60);
  Ink(binary, 10, 5, 5, 25);
  Ink(binary, 10, 40, 13, 9);
  EXPECT_EQ(MeasureBoxBlob(binary, cv::Rect(10, 5, 40, 45)), (BlobSize{96, 13, 9}));
  // Swapped, the tall one is met last.
  binary.setTo(0);
  Ink(binary, 10, 5, 13, 9);
  Ink(binary, 10, 24, 5, 25);
  EXPECT_EQ(MeasureBoxBlob(binary, cv::Rect(10, 5, 40, 45)), (BlobSize{96, 5, 25}));
}

// Strips of a key box and four options, 20 x 20 boxes 30 apart, the strip
// s at x = 10 + 30 s, box k at y = 10 + 30 k.
BoxStrip StripAt(int x0, int s, int boxes = 5) {
  BoxStrip strip;
  for (int k = 0; k < boxes; ++k) strip.emplace_back(x0 + 30 * s, 10 + 30 * k, 20, 20);
  return strip;
}

TEST(DecideBlockMarks, WordsOfDrawnStrips) {
  cv::Mat reference = Binary(200, 170);
  cv::Mat option = Binary(200, 170);
  BoxGrid block;
  for (int s = 0; s < 4; ++s) block.push_back(StripAt(10, s));
  block.push_back({block[0][0] + cv::Point(120, 0)});  // a strip of its key box only
  // Key boxes 11 x 11 (area 100) in the reference image only.
  for (const BoxStrip& strip : block) Ink(reference, strip[0].x, strip[0].y, 11, 11);
  // Strip 0: options 1, 2 and 4 at 11 x 11. Strip 1: option 3 a narrow
  // 4 x 15 blob (area 42: under 60, over 33, width under 7): not marked
  // against the key boxes, marked if those were measured in the option
  // image (where they are empty). Strip 2: option 1 of area 60 exactly.
  for (const int k : {1, 2, 4}) Ink(option, block[0][k].x, block[0][k].y, 11, 11);
  Ink(option, block[1][3].x, block[1][3].y, 4, 15);
  Ink(option, block[2][1].x, block[2][1].y, 7, 11);
  WordList words = {-7};
  InspectionContext context;
  ASSERT_EQ(DecideBlockMarks(option, words, reference, block, context), 0);
  EXPECT_EQ(words, (WordList{-7, 2 + 4 + 16, 0, 2, 0, 0}));
}

TEST(ReadMarkedOptions, EveryBlockJudgedByItsOwnKeyBoxes) {
  cv::Mat reference = Binary(400, 340);
  cv::Mat option = Binary(400, 340);
  // Block row 0: a block of small key boxes (7 x 7, area 36) and one of
  // large ones (21 x 21, area 400); block row 1: one more of small ones.
  // Every option 2 holds the same 11 x 11 blob (area 100): marked against
  // the small keys (100 >= 21), not against the large (100 < 240, 100 < 133).
  const BoxGrid small = {StripAt(10, 0), StripAt(10, 1)};
  const BoxGrid large = {StripAt(200, 0), StripAt(200, 1), StripAt(200, 2)};
  BoxGrid lower = {StripAt(10, 0), StripAt(10, 1)};
  for (BoxStrip& strip : lower) {
    for (cv::Rect& box : strip) box.y += 160;
  }
  for (const BoxGrid* block : std::vector<const BoxGrid*>{&small, &large, &lower}) {
    const int side = block == &large ? 21 : 7;
    for (const BoxStrip& strip : *block) {
      Ink(reference, strip[0].x, strip[0].y, side, side);
      Ink(option, strip[2].x, strip[2].y, 11, 11);
    }
  }
  const ExpandedGrid grid = {{small, large}, {}, {lower, {}}};
  WordList words;
  ASSERT_EQ(ReadMarkedOptions(words, reference, option, grid), 0);
  EXPECT_EQ(words, (WordList{4, 4, 0, 0, 0, 4, 4}));
}

TEST(ReadMarkedOptions, KeyBoxesWithoutInkLeaveEmptyOptionsUnmarked) {
  // Reference area 0 passes every area; only inked options may count.
  cv::Mat reference = Binary(100, 170);
  cv::Mat option = Binary(100, 170);
  const BoxGrid block = {StripAt(10, 0), StripAt(10, 1)};
  Ink(option, block[0][2].x, block[0][2].y, 3, 3);
  const ExpandedGrid grid = {{block}};
  WordList words;
  ASSERT_EQ(ReadMarkedOptions(words, reference, option, grid), 0);
  EXPECT_EQ(words, (WordList{4, 0}));
}

TEST(ReadMarkedOptions, BoxesPastTheImageEdgeReadAlone) {
  // The last strip's boxes reach past the right and bottom edges: the
  // grown windows are clipped instead of failing the whole call.
  cv::Mat reference = Binary(80, 150);
  cv::Mat option = Binary(80, 150);
  const BoxGrid block = {StripAt(10, 0), StripAt(10, 1), StripAt(70, 0)};  // x = 70: 10 of 20 inside
  for (const BoxStrip& strip : block) Ink(reference, strip[0].x, strip[0].y, 10, 11);
  Ink(option, block[2][1].x, block[2][1].y, 10, 11);
  Ink(option, block[2][4].x, block[2][4].y, 10, 11);  // y = 130: 20 rows inside
  Ink(option, block[0][3].x, block[0][3].y, 10, 11);
  const ExpandedGrid grid = {{block}};
  WordList words;
  ASSERT_NO_THROW(ReadMarkedOptions(words, reference, option, grid));
  EXPECT_EQ(words, (WordList{8, 0, 2 + 16}));
}

TEST(ReadMarkedOptions, EmptyShapesAndBadImages) {
  const cv::Mat image = Binary(60, 60);
  WordList words;
  EXPECT_EQ(ReadMarkedOptions(words, image, image, {}), 0);
  EXPECT_EQ(ReadMarkedOptions(words, image, image, {{}, {BoxGrid{}}}), 0) << "a block without strips";
  EXPECT_TRUE(words.empty());
  EXPECT_EQ(ReadMarkedOptions(words, image, image, {{BoxGrid{BoxStrip{}}}}), 0) << "an empty strip";
  EXPECT_EQ(words, WordList{0});
  // 40 options: those past bit 31 cannot be held.
  BoxStrip tall;
  for (int k = 0; k < 40; ++k) tall.emplace_back(10, 10, 20, 20);
  words.clear();
  cv::Mat inked = Binary(60, 60);
  Ink(inked, 10, 10, 20, 20);
  EXPECT_EQ(ReadMarkedOptions(words, inked, inked, {{BoxGrid{tall}}}), 0);
  EXPECT_EQ(words, WordList{static_cast<StripWord>(0xFFFFFFFEu)});

  const cv::Mat bad[] = {cv::Mat(), Binary(60, 59), cv::Mat(60, 60, CV_8UC3, cv::Scalar::all(0))};
  const ExpandedGrid grid = {{{StripAt(10, 0)}}};
  for (const cv::Mat& other : bad) {
    words.clear();
    EXPECT_EQ(ReadMarkedOptions(words, image, other, grid), -1);
    EXPECT_EQ(ReadMarkedOptions(words, other, image, grid), -1);
    EXPECT_TRUE(words.empty());
  }
}

// ------------------------------------------------ reading against the key

// A block of columns of five 31 x 31 boxes, 45 apart, column c at
// x = 10 + 45 c, row r at y = 10 + 45 r.
BoxGrid ColumnsOfFive(int columns) {
  BoxGrid block(columns);
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < 5; ++r) block[c].emplace_back(10 + 45 * c, 10 + 45 * r, 31, 31);
  }
  return block;
}

TEST(ReadColumnsAgainstKey, MediansOfTheKeyColumnDecide) {
  cv::Mat key = Binary(200, 240);
  cv::Mat option = Binary(200, 240);
  const BoxGrid block = ColumnsOfFive(3);
  // Key areas 400, 16, 900, 100, 36: A0 = 100 (third-smallest), W0 = H0 = 11.
  const int sides[] = {21, 5, 31, 11, 7};
  for (int r = 0; r < 5; ++r) Ink(key, block[0][r].x, block[0][r].y, sides[r], sides[r]);
  struct Mark {
    int width, height;
  };
  // Column 1: area 60 = (3 x A0) / 5 filled; area 33 = A0 / 3 not; area 50
  // only 6 wide (under 7) not; area 42, 8 x 7 (over 33, 8 >= 7, 7 > 5)
  // filled; row 4 empty. With A0 = 400 row 0 would fail, with A0 = 36 row 2
  // would pass.
  const Mark column1[] = {{7, 11}, {4, 12}, {6, 11}, {8, 7}, {0, 0}};
  for (int r = 0; r < 5; ++r) {
    if (column1[r].width > 0) Ink(option, block[1][r].x, block[1][r].y, column1[r].width, column1[r].height);
  }
  // Column 2: the key column's own marks drawn in the option image are
  // read there; nothing in column 2's key image matters.
  Ink(option, block[2][2].x, block[2][2].y, 31, 31);
  Ink(key, block[2][0].x, block[2][0].y, 31, 31);
  WordList words = {5};
  ASSERT_EQ(ReadColumnsAgainstKey(words, key, option, block), 0);
  EXPECT_EQ(words, (WordList{5, 1 + 8, 4}));
}

TEST(ReadColumnsAgainstKey, ShapesWithoutWords) {
  const cv::Mat image = Binary(200, 240);
  struct Case {
    const char* what;
    BoxGrid block;
  };
  const Case cases[] = {
      {"a single column", ColumnsOfFive(1)},
      {"no columns", {}},
      {"an empty key column", {{}, ColumnsOfFive(2)[1]}},
  };
  for (const Case& c : cases) {
    WordList words;
    EXPECT_EQ(ReadColumnsAgainstKey(words, image, image, c.block), 0) << c.what;
    EXPECT_TRUE(words.empty()) << c.what;
  }
}

TEST(ReadColumnsAgainstKey, EmptyKeyBoxesAndBoxesPastTheEdge) {
  // No ink in the key column: A0 = 0. The option column's last box reaches
  // past the bottom edge and is inked on what lies inside.
  cv::Mat key = Binary(100, 220);
  cv::Mat option = Binary(100, 220);
  const BoxGrid block = ColumnsOfFive(2);  // row 4 at y = 190: 30 of 31 rows inside
  Ink(option, block[1][1].x, block[1][1].y, 5, 5);
  Ink(option, block[1][4].x, block[1][4].y, 31, 30);
  WordList words;
  ASSERT_NO_THROW(ReadColumnsAgainstKey(words, key, option, block));
  EXPECT_EQ(words, (WordList{2 + 16}));

  words.clear();
  EXPECT_EQ(ReadColumnsAgainstKey(words, key, Binary(100, 219), block), -1);
  EXPECT_EQ(ReadColumnsAgainstKey(words, cv::Mat(), cv::Mat(), block), -1);
  EXPECT_TRUE(words.empty());
}

TEST(MeasureBlockBoxes, ReplacesTheListWithOnePairPerBox) {
  cv::Mat gray(240, 200, CV_8UC1, cv::Scalar(kPaper));
  cv::Mat binary = Binary(200, 240);
  const BoxGrid block = ColumnsOfFive(2);
  const cv::Rect filled = block[1][3];
  gray(filled).setTo(kInk);
  Ink(binary, filled.x, filled.y, filled.width, filled.height);
  BlockMeasures out = {{{1, 1}}, {{2, 2}}, {{3, 3}}};
  ASSERT_EQ(MeasureBlockBoxes(out, binary, gray, block, cv::Size(31, 31), cv::Point(45, 45)), 0);
  BlockMeasures expected(2, std::vector<BoxMeasure>(5));
  expected[1][3] = {kPaper, kPaper - kInk};
  EXPECT_EQ(out, expected);

  const BlockMeasures before = out;
  EXPECT_EQ(MeasureBlockBoxes(out, Binary(200, 239), gray, block, cv::Size(31, 31), cv::Point(45, 45)), -1);
  EXPECT_EQ(out, before) << "left untouched on failure";
}

}  // namespace
