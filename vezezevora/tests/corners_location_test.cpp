// Corner location on the card image: ring marks in a binary image, the
// contour search on a reduced card, the fallback to the finder-pattern
// search, and the canonical order of corner points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/corners/corner_location.h"
#include "vezezevora/corners/two_level_contours.h"
#include "vezezevora/tests/corners_test_drawing.h"

namespace {

using Points = std::vector<cv::Point2f>;

// A ring mark white on black, as the adaptive threshold leaves it.
void DrawRing(cv::Mat& binary, cv::Point2f centre, float module) {
  testdraw::DrawCornerMark(binary, centre, module, 255, 0);
}

// Every expected point has a found point within tolerance, one to one.
void ExpectSamePoints(const Points& found, const Points& expected, float tolerance) {
  ASSERT_EQ(found.size(), expected.size());
  std::vector<bool> used(found.size(), false);
  for (const cv::Point2f& e : expected) {
    bool matched = false;
    for (size_t k = 0; k < found.size() && !matched; ++k) {
      if (!used[k] && cv::norm(found[k] - e) <= tolerance) used[k] = matched = true;
    }
    EXPECT_TRUE(matched) << "no point near " << e;
  }
}

// (box, box of the component around it or empty) for every boundary.
std::vector<std::pair<cv::Rect, cv::Rect>> HoleRelation(const std::vector<cv::Rect>& boxes,
                                                       const std::vector<cv::Rect>& parents) {
  std::vector<std::pair<cv::Rect, cv::Rect>> relation;
  for (size_t k = 0; k < boxes.size(); ++k) relation.emplace_back(boxes[k], parents[k]);
  auto less = [](const cv::Rect& a, const cv::Rect& b) {
    return std::tie(a.x, a.y, a.width, a.height) < std::tie(b.x, b.y, b.width, b.height);
  };
  std::sort(relation.begin(), relation.end(), [&less](const auto& a, const auto& b) {
    return less(a.first, b.first) || (a.first == b.first && less(a.second, b.second));
  });
  return relation;
}

// Compares against OpenCV's two-level search: with RETR_CCOMP each outer boundary has no parent
// (hierarchy[k][3] is -1) and each hole's parent is the outer boundary of the component it lies
// in, so the expected relation gives outer boxes an empty parent and holes the box around them.
TEST(FindTwoLevelContours, SameRelationAsOpenCvsTwoLevelSearch) {
  for (int seed = 1; seed <= 40; ++seed) {
    cv::RNG rng(seed);
    // cv::RNG::uniform excludes its upper bound, so sizes run from 1 to 119, which includes
    // one-pixel rows and columns.
    int width = rng.uniform(1, 120), height = rng.uniform(1, 120);
    cv::Mat binary(height, width, CV_8UC1);
    // Noise of varying density, and blocks with holes in them.
    rng.fill(binary, cv::RNG::UNIFORM, 0, 256);
    // A random threshold between 20 and 235 varies how much of the noise is white.
    cv::threshold(binary, binary, rng.uniform(20, 236), 255, cv::THRESH_BINARY);
    for (int k = 0; k < 6; ++k) {
      // Centres range over the whole image, so marks can overhang the edges and be cut off.
      cv::Point at(rng.uniform(0, width), rng.uniform(0, height));
      int side = rng.uniform(3, 40);
      testdraw::DrawCornerMark(binary, at, side / 7.0f, 255, 0);
    }
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(binary, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
    std::vector<cv::Rect> boxes, parents;
    for (size_t k = 0; k < contours.size(); ++k) {
      boxes.push_back(cv::boundingRect(contours[k]));
      int parent = hierarchy[k][3];
      parents.push_back(parent < 0 ? cv::Rect() : cv::boundingRect(contours[static_cast<size_t>(parent)]));
    }
    TwoLevelContours found = FindTwoLevelContours(binary);
    EXPECT_EQ(HoleRelation(found.boxes, found.parentBoxes), HoleRelation(boxes, parents)) << "seed " << seed;

    // With a selector only the chosen holes are measured, the same way.
    auto wide = [](const cv::Rect& hole) { return hole.width >= 4; };
    for (size_t k = 0; k < boxes.size(); ++k) {
      // Outer boundaries already have an empty parent, so this only clears the parents of narrow
      // holes.
      if (!wide(boxes[k])) parents[k] = cv::Rect();
    }
    TwoLevelContours selected = FindTwoLevelContours(binary, wide);
    EXPECT_EQ(HoleRelation(selected.boxes, selected.parentBoxes), HoleRelation(boxes, parents)) << "seed " << seed;
  }
}

TEST(FindTwoLevelContours, ComponentsTouchingTheEdgesAndEachOtherDiagonally) {
  // Two rings joined at one corner pixel form one component; a ring cut by
  // the image edge has no hole.
  cv::Mat binary(40, 60, CV_8UC1, cv::Scalar(0));
  cv::rectangle(binary, cv::Rect(2, 2, 12, 12), cv::Scalar(255), 1);
  cv::rectangle(binary, cv::Rect(14, 14, 12, 12), cv::Scalar(255), 1);
  // Rect(50, 5, 20, 10) runs past the 60-pixel width, so its right side is clipped away and no
  // hole closes.
  cv::rectangle(binary, cv::Rect(50, 5, 20, 10), cv::Scalar(255), 1);
  TwoLevelContours found = FindTwoLevelContours(binary);
  std::vector<cv::Rect> parents;
  for (const cv::Rect& parent : found.parentBoxes) {
    if (!parent.empty()) parents.push_back(parent);
  }
  // Rect(2, 2, 12, 12) ends at pixel 13 and Rect(14, 14, 12, 12) starts at 14, so (13, 13) and
  // (14, 14) touch diagonally and join into one component spanning 2 to 25. That gives exactly two
  // holes, both with the box (2, 2, 24, 24).
  EXPECT_EQ(parents, std::vector<cv::Rect>(2, cv::Rect(2, 2, 24, 24)));
}

TEST(FindRingMarks, FourLargestOfSimilarSizeLargestFirst) {
  cv::Mat binary(600, 600, CV_8UC1, cv::Scalar(0));
  const Points centres = {{100, 100}, {500, 100}, {500, 500}, {100, 500}, {300, 200}, {300, 400}};
  const float modules[] = {5.6f, 6.4f, 5.2f, 6.0f, 3.6f, 3.4f};
  // The two rings with modules 3.6 and 3.4 have holes of 18 and 17 pixels, so they fall outside
  // the four largest and must be ignored.
  for (size_t k = 0; k < centres.size(); ++k) DrawRing(binary, centres[k], modules[k]);
  Points corners;
  // A scale of 1.0 returns points in the binary image's own pixels.
  ASSERT_EQ(FindRingMarks(binary, corners, 1.0f), 0);
  // Largest hole first: modules 6.4, 6.0, 5.6, 5.2 (holes 32, 30, 28, 26).
  const Points expected = {centres[1], centres[3], centres[0], centres[2]};
  ASSERT_EQ(corners.size(), 4u);
  for (size_t k = 0; k < 4; ++k) EXPECT_LE(cv::norm(corners[k] - expected[k]), 1.0) << k;
}

TEST(FindRingMarks, SizesTooFarApartGiveNothing) {
  // The smallest hole is under half the area of the largest.
  cv::Mat binary(600, 600, CV_8UC1, cv::Scalar(0));
  const Points centres = {{100, 100}, {500, 100}, {500, 500}, {100, 500}};
  const float modules[] = {7.0f, 6.4f, 5.8f, 4.4f};
  for (size_t k = 0; k < 4; ++k) DrawRing(binary, centres[k], modules[k]);
  Points corners;
  // Holes are 35, 32, 29 and 22 pixels: 22 squared is 484, under half of 35 squared, 1225 / 2 =
  // 612.5. The call must return -1 and leave corners empty.
  EXPECT_EQ(FindRingMarks(binary, corners, 1.0f), -1);
  EXPECT_TRUE(corners.empty());
}

// One variant of the fourth mark: its label, whether FindRingMarks should still succeed, and how
// to draw it at a given centre.
struct FourthRingCase {
  const char* name;
  bool found;
  void (*draw)(cv::Mat&, cv::Point2f);
};

TEST(FindRingMarks, WhatCountsAsARing) {
  const FourthRingCase cases[] = {
      {"a proper ring", true, [](cv::Mat& b, cv::Point2f c) { DrawRing(b, c, 6); }},
      {"hole off centre by less than a quarter", true,
       [](cv::Mat& b, cv::Point2f c) {
         // The same, 12 to the right.
         cv::rectangle(b, cv::Rect(cvRound(c.x - 35), cvRound(c.y - 35), 70, 70), cv::Scalar(255), cv::FILLED);
         // The outer square spans c.x - 35 to c.x + 35 and the hole spans c.x - 1 to c.x + 25, so
         // the hole centre is 12 from the outer centre, under a quarter of 70 (17.5).
         cv::rectangle(b, cv::Rect(cvRound(c.x - 1), cvRound(c.y - 13), 26, 26), cv::Scalar(0), cv::FILLED);
         // The 14-pixel centre block sits at the middle of the shifted hole.
         cv::rectangle(b, cv::Rect(cvRound(c.x + 5), cvRound(c.y - 7), 14, 14), cv::Scalar(255), cv::FILLED);
       }},
      {"no centre", false,
       [](cv::Mat& b, cv::Point2f c) {
         DrawRing(b, c, 6);
         // Blanking an 18-pixel square at the centre leaves the ring's hole with nothing inside
         // it.
         cv::rectangle(b, cv::Rect(cvRound(c.x - 9), cvRound(c.y - 9), 18, 18), cv::Scalar(0), cv::FILLED);
       }},
      {"hole off centre by more than a quarter", false,
       [](cv::Mat& b, cv::Point2f c) {
         // Outer 70 wide, hole 26 wide whose centre is 19 to the right.
         cv::rectangle(b, cv::Rect(cvRound(c.x - 35), cvRound(c.y - 35), 70, 70), cv::Scalar(255), cv::FILLED);
         // Here the hole spans c.x + 6 to c.x + 32, so its centre is 19 from the outer centre,
         // past 17.5.
         cv::rectangle(b, cv::Rect(cvRound(c.x + 6), cvRound(c.y - 13), 26, 26), cv::Scalar(0), cv::FILLED);
         cv::rectangle(b, cv::Rect(cvRound(c.x + 12), cvRound(c.y - 7), 14, 14), cv::Scalar(255), cv::FILLED);
       }},
      {"hole far from square", false,
       [](cv::Mat& b, cv::Point2f c) {
         // The hole is 48 by 30, a side ratio of 1.6.
         cv::rectangle(b, cv::Rect(cvRound(c.x - 30), cvRound(c.y - 21), 60, 42), cv::Scalar(255), cv::FILLED);
         cv::rectangle(b, cv::Rect(cvRound(c.x - 24), cvRound(c.y - 15), 48, 30), cv::Scalar(0), cv::FILLED);
         cv::rectangle(b, cv::Rect(cvRound(c.x - 9), cvRound(c.y - 9), 18, 18), cv::Scalar(255), cv::FILLED);
       }},
      {"centre a thin cross, not solid", false,
       [](cv::Mat& b, cv::Point2f c) {
         DrawRing(b, c, 6);
         cv::rectangle(b, cv::Rect(cvRound(c.x - 9), cvRound(c.y - 9), 18, 18), cv::Scalar(0), cv::FILLED);
         cv::line(b, cv::Point(cvRound(c.x - 8), cvRound(c.y)), cv::Point(cvRound(c.x + 8), cvRound(c.y)),
                  cv::Scalar(255), 2);
         cv::line(b, cv::Point(cvRound(c.x), cvRound(c.y - 8)), cv::Point(cvRound(c.x), cvRound(c.y + 8)),
                  cv::Scalar(255), 2);
       }},
  };
  for (const FourthRingCase& c : cases) {
    cv::Mat binary(600, 600, CV_8UC1, cv::Scalar(0));
    // Three proper rings are always present, so each case's outcome depends only on the mark at
    // (500, 500).
    for (cv::Point2f p : {cv::Point2f(100, 100), cv::Point2f(500, 100), cv::Point2f(100, 500)}) DrawRing(binary, p, 6);
    c.draw(binary, cv::Point2f(500, 500));
    Points corners;
    EXPECT_EQ(FindRingMarks(binary, corners, 1.0f) == 0, c.found) << c.name;
  }
}

TEST(FindRingMarks, HoleLongerThanAnEighthOfTheShortSideIsNoMark) {
  // Holes of 5 * 6 = 30 pixels and more: marks in a 300 x 600 image (limit
  // 300 / 8 = 37), frames in a 240 x 600 one (limit 30, box 32 with border).
  for (int shortSide : {300, 240}) {
    cv::Mat binary(600, shortSide, CV_8UC1, cv::Scalar(0));
    // Marks stay 60 pixels from each edge, so all four fit in either width.
    float right = static_cast<float>(shortSide - 60);
    for (cv::Point2f p : {cv::Point2f(60, 60), cv::Point2f(right, 60), cv::Point2f(right, 540), cv::Point2f(60, 540)}) {
      DrawRing(binary, p, 6);
    }
    Points corners;
    EXPECT_EQ(FindRingMarks(binary, corners, 1.0f), shortSide == 300 ? 0 : -1) << shortSide;
  }
}

TEST(FindRingMarks, PointsAreScaledBackToTheCard) {
  cv::Mat binary(600, 600, CV_8UC1, cv::Scalar(0));
  const Points centres = {{100, 100}, {500, 100}, {500, 500}, {100, 500}};
  for (const cv::Point2f& c : centres) DrawRing(binary, c, 6);
  Points corners;
  // A scale of 0.5 must map each point back by dividing by it, so (100, 100) becomes (200, 200).
  // The tolerance doubles to 2 because a one-pixel error grows with the scale.
  ASSERT_EQ(FindRingMarks(binary, corners, 0.5f), 0);
  Points doubled;
  for (const cv::Point2f& c : centres) doubled.push_back(c * 2);
  ExpectSamePoints(corners, doubled, 2.0f);
}

struct ScanCase {
  int width;
  int height;
  // Mark module size in card pixels.
  float module;
  float tolerance;  // the reduction factor plus one pixel
};

TEST(LocateMarksByContours, SearchesAReducedCopyAndAnswersInCardPixels) {
  const ScanCase cases[] = {
      {600, 800, 5, 1.0f + 1.0f},          // searched at its own size
      {1600, 2200, 10, 2.0f + 1.0f},       // at half size
      {2480, 3508, 14, 3.1f + 1.0f},       // at 300 dpi
      {900, 800, 5, 1.0f + 1.0f},          // landscape, shorter side 800
  };
  for (const ScanCase& c : cases) {
    std::array<cv::Point2f, 4> centres;
    cv::Mat card = testdraw::MarkedCard(c.width, c.height, 12 * c.module, c.module, &centres);
    Points corners;
    ASSERT_EQ(LocateMarksByContours(card, corners), 0) << c.width << " x " << c.height;
    ExpectSamePoints(corners, Points(centres.begin(), centres.end()), c.tolerance);
  }
}

TEST(FindCornerMarks, FallsBackToTheFinderWhenNoRingIsLargeEnough) {
  // Holes of 7 pixels are too small for the contour search; the finder
  // reads the 1.4-pixel modules.
  std::array<cv::Point2f, 4> centres;
  // Module 1.4 makes holes 5 * 1.4 = 7 pixels.
  cv::Mat card = testdraw::MarkedCard(500, 700, 40, 1.4f, &centres);
  Points byContours;
  // The contour search alone must fail here, so success below can only come from the
  // finder-pattern search.
  ASSERT_EQ(LocateMarksByContours(card, byContours), -1);
  RecognitionContext context;
  Points corners;
  ASSERT_EQ(FindCornerMarks(corners, context, card), 0);
  ExpectSamePoints(corners, Points(centres.begin(), centres.end()), 1.0f);
}

TEST(FindCornerMarks, NothingToFindEmptiesTheList) {
  // An all-white page and an empty Mat both have nothing to find.
  const cv::Mat images[] = {cv::Mat(700, 500, CV_8UC1, cv::Scalar(255)), cv::Mat()};
  for (const cv::Mat& image : images) {
    RecognitionContext context;
    // The list starts with a stale point so the test sees that failure clears it.
    Points corners = {{5, 5}};
    EXPECT_EQ(FindCornerMarks(corners, context, image), -1);
    EXPECT_TRUE(corners.empty());
  }
}

TEST(FindCornerMarks, ColourCardIsSearchedInGrey) {
  std::array<cv::Point2f, 4> centres;
  cv::Mat grey = testdraw::MarkedCard(600, 800, 60, 5, &centres);
  cv::Mat colour;
  // GRAY2BGR copies the grey value into all three channels, so the marks are the same as in the
  // grey card.
  cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
  RecognitionContext context;
  Points corners;
  ASSERT_EQ(FindCornerMarks(corners, context, colour), 0);
  ExpectSamePoints(corners, Points(centres.begin(), centres.end()), 2.0f);
}

Points Ordered(const Points& in) {
  Points out;
  // out starts empty, so the result holds only what OrderCornerPoints appended.
  OrderCornerPoints(in, out);
  return out;
}

TEST(OrderCornerPoints, AnyInputOrderGivesTopLeftTopRightBottomRightBottomLeft) {
  Points points = {{10, 10}, {300, 12}, {12, 400}, {305, 405}};
  const Points expected = {{10, 10}, {300, 12}, {305, 405}, {12, 400}};
  // next_permutation stops once the range is back in ascending order, so sorting first with the
  // same comparison makes the loop visit all 4! = 24 orders.
  std::sort(points.begin(), points.end(), [](cv::Point2f a, cv::Point2f b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  int permutations = 0;
  do {
    EXPECT_EQ(Ordered(points), expected);
    ++permutations;
  } while (std::next_permutation(points.begin(), points.end(),
                                 [](cv::Point2f a, cv::Point2f b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }));
  // Confirms that each of the 24 input orders was checked.
  EXPECT_EQ(permutations, 24);
}

struct OrderCase {
  const char* name;
  Points in;
  Points out;
};

TEST(OrderCornerPoints, Shapes) {
  // A NaN coordinate must make the whole result empty.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const OrderCase cases[] = {
      {"empty", {}, {}},
      {"three, clockwise from the left upper", {{50, 300}, {200, 20}, {10, 30}}, {{10, 30}, {200, 20}, {50, 300}}},
      {"a card turned 10 degrees",
       {{64.5f, 441.1f}, {360.4f, 493.2f}, {127.0f, 86.6f}, {422.9f, 138.7f}},
       {{127.0f, 86.6f}, {422.9f, 138.7f}, {360.4f, 493.2f}, {64.5f, 441.1f}}},
      {"a point inside is dropped", {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {50, 50}},
       {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
      {"a repeated point is dropped", {{0, 0}, {100, 0}, {100, 0}, {100, 100}, {0, 100}},
       {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
      {"a point that is not finite", {{0, 0}, {100, 0}, {nan, 100}, {0, 100}}, {}},
  };
  // Three points come back in clockwise order from the upper left. A point inside the
  // quadrilateral and a repeated point are both left out.
  for (const OrderCase& c : cases) EXPECT_EQ(Ordered(c.in), c.out) << c.name;
}

TEST(OrderCornerPoints, AppendsAndLeavesTheInputAlone) {
  const Points in = {{305, 405}, {10, 10}, {12, 400}, {300, 12}};
  const Points copy = in;
  // A point already in out must survive, which shows the call appends rather than replaces.
  Points out = {{-1, -1}};
  OrderCornerPoints(in, out);
  EXPECT_EQ(in, copy);
  // One old point plus four ordered corners makes 5, and the first appended corner is the top
  // left, (10, 10).
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0], cv::Point2f(-1, -1));
  EXPECT_EQ(out[1], cv::Point2f(10, 10));
}

}  // namespace
