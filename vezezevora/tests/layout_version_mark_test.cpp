// The version mark: bars found per band, grouped into a row, and turned into
// a version text with the card's orientation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/common/inspection_display.h"
#include "vezezevora/layout/version_mark.h"
#include "vezezevora/tests/corners_test_drawing.h"
#include "vezezevora/tests/recording_display.h"

namespace {

using Bars = std::vector<std::pair<int, int>>;

// The version starts as "unset", so a call that returns text without writing it fails the check in
// Read.
struct Outputs {
  std::string version = "unset";
  unsigned char flip = 0;
  int32_t rowY = 0;
  int32_t rowHeight = 0;
};

Outputs Read(cv::Mat& card) {
  RecognitionContext context;
  Outputs out;
  // ReadVersionMark both returns the version and writes it through the reference. The two must
  // agree.
  std::string returned = ReadVersionMark(context, card, out.version, out.flip, out.rowY, out.rowHeight);
  EXPECT_EQ(returned, out.version) << "the text is returned and written alike";
  return out;
}

struct RowCase {
  const char* name;
  Bars bars;  // (x, width), 20 pixels high
  int top;
  const char* version;
  bool flip;
};

// Row y of an accepted row, on the card as it is after the call.
int ExpectedRowY(int top, bool flip) { return flip ? 800 - (top + 10) : top + 10; }

// The bars are 20 high. Two bars pass when their widths are equal or when the narrow one is no
// more than half the wide one, which gives "2.1" with the flip set by which side is narrow. A
// ratio between half and four-fifths is refused, as is a gap outside 11 to 49: a gap of 10 is 350
// - (40 + 300).
TEST(ReadVersionMark, RowsOfBars) {
  const RowCase cases[] = {
      {"one bar of three quarters", {{80, 520}}, 200, "1", false},
      {"one bar too short", {{80, 500}}, 200, "", false},
      {"one long bar beside a stub", {{10, 600}, {630, 40}}, 200, "1", false},
      {"two equal", {{40, 300}, {360, 290}}, 200, "2", false},
      {"two equal in the lower half", {{40, 300}, {360, 290}}, 600, "2", true},
      {"narrow left is upside down", {{40, 150}, {210, 380}}, 200, "2.1", true},
      {"narrow right is upright", {{40, 380}, {440, 150}}, 600, "2.1", false},
      {"exactly half keeps 2", {{40, 400}, {460, 200}}, 200, "2", false},
      {"between half and four fifths", {{40, 350}, {410, 250}}, 200, "", false},
      {"narrower than a quarter", {{40, 500}, {560, 110}}, 200, "", false},
      {"gap of 10 is too small", {{40, 300}, {350, 300}}, 200, "", false},
      {"gap of 11", {{40, 280}, {331, 280}}, 200, "2", false},
      {"gap of 49", {{40, 280}, {369, 280}}, 200, "2", false},
      {"gap of 50 is too large", {{40, 280}, {370, 280}}, 200, "", false},
      {"three equal", {{40, 180}, {240, 180}, {440, 180}}, 200, "3", false},
      {"three uneven", {{40, 120}, {180, 200}, {400, 200}}, 200, "", false},
      {"four", {{20, 140}, {180, 140}, {340, 140}, {500, 140}}, 200, "4", false},
      {"five", {{30, 110}, {160, 110}, {290, 110}, {420, 110}, {550, 110}}, 200, "5", false},
      // The first bar the contour search lists is under 100 wide, from
      // whichever end it lists them.
      {"first listed under 100", {{20, 99}, {131, 130}, {273, 130}, {415, 130}, {557, 99}}, 200, "", false},
      {"all at least 100", {{20, 100}, {132, 130}, {274, 130}, {416, 130}, {558, 100}}, 200, "5", false},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    cv::Mat card = testdraw::VersionCard(c.bars, c.top);
    cv::Mat before = card.clone();
    Outputs out = Read(card);
    EXPECT_EQ(out.version, c.version);
    if (out.version.empty()) {
      // A refused row leaves the card's pixels untouched.
      EXPECT_EQ(cv::countNonZero(card != before), 0) << "nothing found, nothing turned";
      continue;
    }
    EXPECT_EQ(out.flip, c.flip ? 1 : 0);
    EXPECT_EQ(out.rowY, ExpectedRowY(c.top, c.flip));
    EXPECT_EQ(out.rowHeight, 20);
    cv::Mat expected;
    // cv::flip with -1 turns the card by half a turn. The card must match that only when the row
    // read as upside down.
    cv::flip(before, expected, -1);
    EXPECT_EQ(cv::countNonZero(card != (c.flip ? expected : before)), 0) << "turned only when upside down";
  }
}

TEST(ReadVersionMark, BlankCardLeavesTheOutputsAlone) {
  cv::Mat card(800, 680, CV_8UC1, cv::Scalar(255));
  RecognitionContext context;
  std::string version = "x";
  unsigned char flip = 3;
  int32_t rowY = -7;
  int32_t rowHeight = 11;
  EXPECT_EQ(ReadVersionMark(context, card, version, flip, rowY, rowHeight), "");
  EXPECT_EQ(version, "");
  EXPECT_EQ(flip, 3);
  EXPECT_EQ(rowY, -7);
  EXPECT_EQ(rowHeight, 11);
}

TEST(ReadVersionMark, SecondPassDecidesWhenTheFirstReadsNoKnownVersion) {
  // Five bars, two of them 6 pixels apart: the first pass closes that gap
  // and sees four bars, "4"; without morphology the gap is too small and the
  // row is refused, and that second answer is the one returned.
  const Bars bars = {{30, 110}, {146, 110}, {276, 110}, {406, 110}, {536, 110}};
  cv::Mat card = testdraw::VersionCard(bars, 200);
  RecognitionContext context;
  Outputs first;
  cv::Mat copy = card.clone();
  // The same copy is scanned with and without morphology. The first pass merges the close pair
  // into four bars, and the second refuses the row.
  EXPECT_EQ(ScanVersionBands(context, copy, first.version, first.flip, first.rowY, first.rowHeight, true), "4");
  EXPECT_EQ(ScanVersionBands(context, copy, first.version, first.flip, first.rowY, first.rowHeight, false), "");
  EXPECT_EQ(Read(card).version, "");
}

TEST(ReadVersionMark, HeightsOfOneRowMustBeAlike) {
  // Bars 30 and 11 high: 11 < 2 * 30 / 5 = 12, so the row is refused; 12
  // passes.
  for (int lowHeight : {11, 12}) {
    cv::Mat card(800, 680, CV_8UC1, cv::Scalar(255));
    cv::rectangle(card, cv::Rect(40, 200, 300, 30), cv::Scalar(0), cv::FILLED);
    cv::rectangle(card, cv::Rect(360, 215 - lowHeight / 2, 290, lowHeight), cv::Scalar(0), cv::FILLED);
    EXPECT_EQ(Read(card).version, lowHeight == 11 ? "" : "2") << "low bar " << lowHeight;
  }
}

using marksight_test::RecordingDisplay;

// Only EXPECT checks come before the restore, so the previous display is always put back for later
// tests.
TEST(ReadVersionMark, DisplayFlagReportsAndShowsTheRow) {
  auto recorder = std::make_shared<RecordingDisplay>();
  auto previous = InstallInspectionDisplay(recorder);
  cv::Mat card = testdraw::VersionCard({{40, 300}, {360, 290}}, 200);
  RecognitionContext context;
  context.displayFlag = true;
  Outputs out;
  testing::internal::CaptureStdout();
  ReadVersionMark(context, card, out.version, out.flip, out.rowY, out.rowHeight);
  // With displayFlag set, the version is printed after "sresult", one "matVersion" window is
  // shown, and one key wait follows.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "sresult2\n");
  EXPECT_EQ(recorder->windows, std::vector<std::string>{"matVersion"});
  EXPECT_EQ(recorder->keyWaits, 1);
  InstallInspectionDisplay(previous);
}

struct BlobCase {
  const char* name;
  cv::Rect blob;  // in a band of 668 x 100
  bool kept;
};

TEST(FindMarkRects, OnlyBarLikeBlobsCount) {
  const BlobCase cases[] = {
      {"30 x 10", {100, 40, 30, 10}, true},
      {"29 wide", {100, 40, 29, 10}, false},
      {"9 high", {100, 40, 60, 9}, false},
      {"50 high", {100, 20, 200, 50}, true},
      {"51 high", {100, 20, 200, 51}, false},
      {"8 rows above the lower edge", {100, 72, 200, 20}, true},
      {"7 rows above the lower edge", {100, 73, 200, 20}, false},
  };
  for (bool morphology : {false, true}) {
    for (const BlobCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (morphology ? ", with morphology" : ""));
      cv::Mat band(100, 668, CV_8UC1, cv::Scalar(255));
      cv::rectangle(band, c.blob, cv::Scalar(0), cv::FILLED);
      std::vector<cv::Rect> rects;
      // Whether or not morphology is used, each kept rectangle is at least 30 wide, 10 to 50 high,
      // and ends at least 8 rows above the band's lower edge. A blob at y 72 with height 20 ends
      // at 92, leaving 8 rows.
      ASSERT_EQ(FindMarkRects(band, rects, morphology, false), 0);
      bool found = std::find(rects.begin(), rects.end(), c.blob) != rects.end();
      EXPECT_EQ(found, c.kept);
      for (const cv::Rect& r : rects) {
        EXPECT_TRUE(r.height >= 10 && r.width >= 30 && r.height <= 50 && 100 - (r.y + r.height) >= 8) << r;
      }
    }
  }
}

TEST(ReadVersionMark, OddImagesGiveNoVersionAndNoFault) {
  // Sizes down to one pixel, very long and very thin images, in black and in white, must each give
  // an empty version without throwing.
  const cv::Size sizes[] = {{1, 1}, {1, 800}, {680, 1}, {7, 15}, {16, 16}, {100, 3000}, {5000, 40}};
  for (const cv::Size& size : sizes) {
    for (int grey : {0, 255}) {
      cv::Mat image(size, CV_8UC1, cv::Scalar(grey));
      Outputs out = Read(image);
      EXPECT_EQ(out.version, "") << size << " grey " << grey;
    }
  }
}

}  // namespace
