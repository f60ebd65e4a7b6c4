// Each degradation, switched on alone, against the clean card of the same
// seed: it changes what it should and leaves everything else as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <opencv2/imgproc.hpp>

#include "vezezevora/tests/cardgen/card_generator.h"
#include "vezezevora/tests/cardgen/card_image_checks.h"

namespace cardgen {
namespace {

// Every case starts from this request, so the clean card and each degraded card differ only in
// what the case applies.
CardRequest Base() {
  CardRequest r;
  r.version = "1";
  r.dpi = 120;
  r.seed = 11;
  return r;
}

// A failed generation is recorded with EXPECT and an empty card is returned, so the caller can
// stop on image.empty() instead of dereferencing nothing.
GeneratedCard GenerateDegraded(const CardRequest& request) {
  std::string error;
  std::optional<GeneratedCard> card = GenerateCard(request, &error);
  EXPECT_TRUE(card) << error;
  return card ? std::move(*card) : GeneratedCard{};
}

// Built once, on first use, and shared by every parameterised case; it uses the same request the
// cases start from before their change.
const GeneratedCard& Clean() {
  static const GeneratedCard clean = GenerateDegraded(Base());
  return clean;
}

// Compares what the card encodes, not its pixels; every check calls it, since no degradation may
// alter the content.
void ExpectSameContent(const CardTruth& a, const CardTruth& b) {
  EXPECT_EQ(a.version, b.version);
  EXPECT_EQ(a.answerCode, b.answerCode);
  EXPECT_EQ(a.answers, b.answers);
  EXPECT_EQ(a.versionBars, b.versionBars);
}

// Compares image size and corner positions, for the degradations that must leave the page where it
// was.
void ExpectSameGeometry(const CardTruth& a, const CardTruth& b) {
  EXPECT_EQ(a.imageWidth, b.imageWidth);
  EXPECT_EQ(a.imageHeight, b.imageHeight);
  EXPECT_EQ(a.corners, b.corners);
}

// Mask of the given card rectangles, grown by margin card units.
cv::Mat BoxesMask(const CardTruth& t, const std::vector<CardRect>& boxes, double margin) {
  cv::Mat mask(t.imageHeight, t.imageWidth, CV_8UC1, cv::Scalar(0));
  // Rectangles are OR-ed into one mask, so overlapping boxes simply merge.
  for (const CardRect& b : boxes) mask |= checks::RectMask(t, b, -margin);
  return mask;
}

// Counts pixels that differ between a and b and lie outside allowed: a != b marks differences with
// 255, and setTo clears those the mask permits.
int ChangedOutside(const cv::Mat& a, const cv::Mat& b, const cv::Mat& allowed) {
  cv::Mat changed = a != b;
  changed.setTo(0, allowed);
  return cv::countNonZero(changed);
}

double MeanAbsLaplacian(const cv::Mat& image) {
  cv::Mat lap;
  // Computed in 32-bit float so negative responses are kept; an 8-bit output would clip them to
  // zero and understate the edge energy.
  cv::Laplacian(image, lap, CV_32F);
  return cv::mean(cv::abs(lap))[0];
}

// For each truth corner, the ink centre is sought in a window of 1.25 mark sizes around it and
// must lie within 0.12 pixel, so truth corners stay on the drawn marks after any warp.
void ExpectInkOnTruth(const GeneratedCard& card) {
  for (const cv::Point2d& c : card.truth.corners) {
    const cv::Point2d ink = checks::InkCentre(card.image, c, card.truth.markSizePixels * 1.25);
    EXPECT_NEAR(ink.x, c.x, 0.12);
    EXPECT_NEAR(ink.y, c.y, 0.12);
  }
}

// One row of the parameterised test: apply changes the base request, check compares the clean card
// with the result.
struct DegradationCase {
  const char* name;
  std::function<void(CardRequest&)> apply;
  std::function<void(const GeneratedCard& clean, const GeneratedCard& degraded)> check;
};

void PrintTo(const DegradationCase& c, std::ostream* out) { *out << c.name; }

class CardgenDegradations : public testing::TestWithParam<DegradationCase> {};

TEST_P(CardgenDegradations, ChangeWhatTheyShouldAndNothingElse) {
  const DegradationCase& c = GetParam();
  CardRequest request = Base();
  c.apply(request);
  const GeneratedCard degraded = GenerateDegraded(request);
  ASSERT_FALSE(degraded.image.empty());
  // A degradation that leaves the encoded bytes unchanged fails here, before its own check runs.
  EXPECT_NE(degraded.bytes, Clean().bytes);
  c.check(Clean(), degraded);
}

// The turned image must equal cv::rotate of the clean one pixel for pixel, and each corner must
// follow; for quarters 1, (x, y) goes to (h - 1 - y, x), so in a 100 by 200 image corner (10, 20)
// lands at (179, 10).
void CheckQuarterTurn(const GeneratedCard& clean, const GeneratedCard& turned, cv::RotateFlags flag, int quarters) {
  cv::Mat expected;
  cv::rotate(clean.image, expected, flag);
  EXPECT_EQ(cv::countNonZero(expected != turned.image), 0);
  ExpectSameContent(clean.truth, turned.truth);
  const double w = clean.image.cols, h = clean.image.rows;
  for (int i = 0; i < 4; ++i) {
    const cv::Point2d p = clean.truth.corners[i];
    const cv::Point2d q = quarters == 1 ? cv::Point2d(h - 1 - p.y, p.x)
                          : quarters == 2 ? cv::Point2d(w - 1 - p.x, h - 1 - p.y)
                                          : cv::Point2d(p.y, w - 1 - p.x);
    EXPECT_NEAR(turned.truth.corners[i].x, q.x, 1e-3);
    EXPECT_NEAR(turned.truth.corners[i].y, q.y, 1e-3);
    // After the turn, corner i of the card sits at position (i + quarters) % 4 in image order;
    // with quarters 1, corner 3 moves to position 0.
    EXPECT_EQ(turned.truth.cornersInImageOrder[(i + quarters) % 4], turned.truth.corners[i]);
  }
}

void CheckSkew(const GeneratedCard& clean, const GeneratedCard& skewed) {
  ExpectSameContent(clean.truth, skewed.truth);
  // Two degrees, matching skewDegrees = 2 in the skew case; the expected corners are the clean
  // ones rotated about the pixel centre ((cols - 1) / 2, (rows - 1) / 2) by the standard 2D
  // rotation.
  const double angle = 2.0 * CV_PI / 180;
  const cv::Point2d centre((clean.image.cols - 1) / 2.0, (clean.image.rows - 1) / 2.0);
  for (int i = 0; i < 4; ++i) {
    const cv::Point2d d = clean.truth.corners[i] - centre;
    const cv::Point2d expected = centre + cv::Point2d(d.x * std::cos(angle) - d.y * std::sin(angle),
                                                      d.x * std::sin(angle) + d.y * std::cos(angle));
    EXPECT_NEAR(skewed.truth.corners[i].x, expected.x, 1e-3);
    EXPECT_NEAR(skewed.truth.corners[i].y, expected.y, 1e-3);
  }
  ExpectInkOnTruth(skewed);
}

// The index pairs treat 0-1 and 3-2 as opposite sides, likewise 0-3 and 1-2; each corner may move
// toward the centre by under 5 percent of its distance.
void CheckPerspective(const GeneratedCard& clean, const GeneratedCard& tilted) {
  ExpectSameContent(clean.truth, tilted.truth);
  const auto& p = tilted.truth.corners;
  const cv::Point2d centre(clean.image.cols / 2.0, clean.image.rows / 2.0);
  for (int i = 0; i < 4; ++i) {
    const double before = cv::norm(clean.truth.corners[i] - centre), after = cv::norm(p[i] - centre);
    EXPECT_LT(after, before);  // corners are only ever pulled inwards
    EXPECT_GT(after, before * 0.95);
  }
  const double top = cv::norm(p[1] - p[0]), bottom = cv::norm(p[2] - p[3]);
  const double left = cv::norm(p[3] - p[0]), right = cv::norm(p[2] - p[1]);
  EXPECT_GT(std::fabs(top - bottom) + std::fabs(left - right), 1.0);  // no longer a parallelogram
  ExpectInkOnTruth(tilted);
}

void CheckScale(const GeneratedCard& clean, const GeneratedCard& scaled) {
  ExpectSameContent(clean.truth, scaled.truth);
  EXPECT_EQ(scaled.image.size(), clean.image.size());
  const auto& a = clean.truth.corners;
  const auto& b = scaled.truth.corners;
  EXPECT_NEAR(cv::norm(b[2] - b[0]) / cv::norm(a[2] - a[0]), 0.85, 1e-4);
  // One fixed point for all corners, at the middle of the page.
  const cv::Point2d fixed = (b[0] - a[0] * 0.85) * (1 / 0.15);
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(cv::norm((b[i] - a[i] * 0.85) * (1 / 0.15) - fixed), 0, 0.01);
  EXPECT_NEAR(fixed.x, (clean.image.cols - 1) / 2.0, 0.6);
  EXPECT_NEAR(fixed.y, (clean.image.rows - 1) / 2.0, 0.6);
  EXPECT_NEAR(scaled.truth.markSizePixels, clean.truth.markSizePixels * 0.85, 1e-3);
  ExpectInkOnTruth(scaled);
}

void CheckBlur(const GeneratedCard& clean, const GeneratedCard& blurred) {
  ExpectSameContent(clean.truth, blurred.truth);
  ExpectSameGeometry(clean.truth, blurred.truth);
  // Blur must cut the mean absolute Laplacian below 60 percent of the clean card's while keeping
  // the mean grey within one level.
  EXPECT_LT(MeanAbsLaplacian(blurred.image), 0.6 * MeanAbsLaplacian(clean.image));
  EXPECT_NEAR(cv::mean(blurred.image)[0], cv::mean(clean.image)[0], 1.0);
}

void CheckNoise(const GeneratedCard& clean, const GeneratedCard& noisy) {
  ExpectSameContent(clean.truth, noisy.truth);
  ExpectSameGeometry(clean.truth, noisy.truth);
  cv::Mat a, b;
  clean.image.convertTo(a, CV_32F);
  noisy.image.convertTo(b, CV_32F);
  // Greys well away from black and white, where nothing clips.
  const cv::Mat mid = (clean.image > 50) & (clean.image < 200);
  // More than 5000 mid-grey pixels are required so the statistics rest on enough samples; the
  // deviation of about 10 matches noiseSigma = 10.
  ASSERT_GT(cv::countNonZero(mid), 5000);
  const cv::Mat difference = b - a;
  cv::Scalar mean, deviation;
  cv::meanStdDev(difference, mean, deviation, mid);
  EXPECT_NEAR(mean[0], 0, 0.6);
  EXPECT_NEAR(deviation[0], 10, 1.0);
}

void CheckJpeg(const GeneratedCard& clean, const GeneratedCard& jpeg) {
  ExpectSameContent(clean.truth, jpeg.truth);
  ExpectSameGeometry(clean.truth, jpeg.truth);
  ASSERT_GE(jpeg.bytes.size(), 3u);
  // 0xFF 0xD8 is the JPEG start-of-image marker.
  EXPECT_EQ(jpeg.bytes[0], 0xFF);
  EXPECT_EQ(jpeg.bytes[1], 0xD8);
  cv::Mat difference;
  cv::absdiff(clean.image, jpeg.image, difference);
  // At quality 40 the image must differ from the clean one on average by more than 0.2 and less
  // than 6 grey levels.
  EXPECT_GT(cv::mean(difference)[0], 0.2);
  EXPECT_LT(cv::mean(difference)[0], 6);
}

void CheckLighting(const GeneratedCard& clean, const GeneratedCard& lit) {
  ExpectSameContent(clean.truth, lit.truth);
  ExpectSameGeometry(clean.truth, lit.truth);
  cv::Mat a, b, ratio;
  clean.image.convertTo(a, CV_32F);
  lit.image.convertTo(b, CV_32F);
  // Lit over clean, pixel by pixel, measured only on paper above 240, where the divisor is far
  // from zero and no ink is involved; with lighting 0.4 the darkest paper keeps 0.6 of its grey
  // and some paper keeps all of it.
  cv::divide(b, a, ratio);
  const cv::Mat paper = clean.image > 240;
  double low = 0, high = 0;
  cv::minMaxLoc(ratio, &low, &high, nullptr, nullptr, paper);
  EXPECT_NEAR(low, 0.6, 0.01);
  EXPECT_NEAR(high, 1.0, 0.01);
  // Smooth: the shading of paper changes slowly.
  cv::Mat shade;
  cv::blur(ratio, shade, cv::Size(9, 9));
  cv::Mat rough;
  cv::absdiff(ratio, shade, rough);
  cv::Mat inner = paper.clone();
  // Five erosions with the default 3 by 3 kernel pull the measured area 5 pixels in from any ink,
  // more than the 4-pixel half-width of the 9 by 9 blur, so the window never reaches ratios taken
  // over ink.
  cv::erode(inner, inner, cv::Mat(), cv::Point(-1, -1), 5);
  EXPECT_LT(cv::mean(rough, inner)[0], 0.01);
}

void CheckStreaks(const GeneratedCard& clean, const GeneratedCard& streaked) {
  ExpectSameContent(clean.truth, streaked.truth);
  ExpectSameGeometry(clean.truth, streaked.truth);
  const cv::Mat changed = clean.image != streaked.image;
  cv::Mat perColumn;
  // changed / 255 turns each 255 into 1, and reducing along dim 0 sums every column into one row
  // of counts.
  cv::reduce(changed / 255, perColumn, 0, cv::REDUCE_SUM, CV_32S);
  int columns = 0;
  for (int x = 0; x < perColumn.cols; ++x) {
    const int count = perColumn.at<int>(0, x);
    if (count == 0) continue;
    ++columns;
    // Each touched column must change over more than half the height, so streaks run down the
    // page; 5 streaks may cover at most 15 columns.
    EXPECT_GT(count, clean.image.rows * 0.5) << "column " << x;
  }
  EXPECT_GE(columns, 1);
  EXPECT_LE(columns, 5 * 3);
}

void CheckDither(const GeneratedCard& clean, const GeneratedCard& dithered) {
  ExpectSameContent(clean.truth, dithered.truth);
  ExpectSameGeometry(clean.truth, dithered.truth);
  // Dithered pixels must be pure black or white, yet 9 by 9 local averages stay within 10 grey
  // levels of the clean card.
  EXPECT_EQ(cv::countNonZero((dithered.image != 0) & (dithered.image != 255)), 0);
  cv::Mat a, b, d;
  cv::blur(clean.image, a, cv::Size(9, 9));
  cv::blur(dithered.image, b, cv::Size(9, 9));
  cv::absdiff(a, b, d);
  EXPECT_LT(cv::mean(d)[0], 10);
}

std::vector<CardRect> MarkBoxes(const CardTruth& t, MarkStyle style) {
  std::vector<CardRect> boxes;
  for (const StudentMark& m : t.marks)
    if (m.style == style) boxes.push_back(m.box);
  return boxes;
}

void CheckLightPencil(const GeneratedCard& clean, const GeneratedCard& light) {
  ExpectSameContent(clean.truth, light.truth);
  ExpectSameGeometry(clean.truth, light.truth);
  ASSERT_EQ(light.truth.marks.size(), clean.truth.marks.size());
  for (size_t i = 0; i < light.truth.marks.size(); ++i) {
    const StudentMark& m = light.truth.marks[i];
    // Every mark, whatever its style, must carry a grey from 150 to 200 and be at least 40 levels
    // lighter inside its box than on the clean card.
    EXPECT_GE(m.grey, 150);
    EXPECT_LE(m.grey, 200);
    EXPECT_GT(checks::MeanInside(light.image, light.truth, m.box, 1.5),
              checks::MeanInside(clean.image, clean.truth, m.box, 1.5) + 40);
  }
  EXPECT_EQ(ChangedOutside(clean.image, light.image, BoxesMask(clean.truth, MarkBoxes(clean.truth, MarkStyle::kFill), 2.5)),
            0);
}

void CheckTicks(const GeneratedCard& clean, const GeneratedCard& ticked) {
  ExpectSameContent(clean.truth, ticked.truth);
  ExpectSameGeometry(clean.truth, ticked.truth);
  const std::vector<CardRect> ticks = MarkBoxes(ticked.truth, MarkStyle::kTick);
  size_t answerMarks = 0;
  for (const StudentMark& m : ticked.truth.marks) answerMarks += m.field == "answer";
  // With ticks = 0.5 the tick count must fall strictly between a quarter and three quarters of the
  // answer marks; with 40 answer marks that is 11 to 29.
  EXPECT_GT(ticks.size(), answerMarks / 4);
  EXPECT_LT(ticks.size(), 3 * answerMarks / 4);
  for (const CardRect& box : ticks)
    EXPECT_GT(checks::MeanInside(ticked.image, ticked.truth, box, 1), checks::MeanInside(clean.image, clean.truth, box, 1) + 40);
  // A tick reaches out of its box, up and to the right, but not far; the
  // fill it replaces reached a little out on every side.
  std::vector<CardRect> grown;
  // Each tick box is widened 2.5 to the left and 4.5 to the right, 8 above and 3 below, since
  // width grows by 7 and height by 11.
  for (const CardRect& b : ticks) grown.push_back({b.x - 2.5, b.y - 8, b.width + 7, b.height + 11});
  EXPECT_EQ(ChangedOutside(clean.image, ticked.image, BoxesMask(clean.truth, grown, 0)), 0);
}

void CheckErasures(const GeneratedCard& clean, const GeneratedCard& erased) {
  ExpectSameContent(clean.truth, erased.truth);
  ExpectSameGeometry(clean.truth, erased.truth);
  const std::vector<CardRect> boxes = MarkBoxes(erased.truth, MarkStyle::kErased);
  ASSERT_EQ(boxes.size(), 6u);
  for (const StudentMark& m : erased.truth.marks) {
    if (m.style != MarkStyle::kErased) continue;
    // An erased mark must never be one of the answers chosen for its question.
    const std::vector<int>& chosen = erased.truth.answers.at(m.index);
    EXPECT_EQ(std::find(chosen.begin(), chosen.end(), m.option), chosen.end()) << "erased an answer";
    // A faint trace: darker than the empty box, far lighter than a fill.
    const double darker = checks::MeanInside(clean.image, clean.truth, m.box, 1) -
                          checks::MeanInside(erased.image, erased.truth, m.box, 1);
    EXPECT_GT(darker, 5);
    EXPECT_LT(darker, 45);
  }
  EXPECT_EQ(ChangedOutside(clean.image, erased.image, BoxesMask(clean.truth, boxes, 2.5)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Alone, CardgenDegradations,
    testing::Values(
        DegradationCase{"rotate90", [](CardRequest& r) { r.degrade.rotate = 90; },
                        [](auto& a, auto& b) { CheckQuarterTurn(a, b, cv::ROTATE_90_CLOCKWISE, 1); }},
        DegradationCase{"rotate180", [](CardRequest& r) { r.degrade.rotate = 180; },
                        [](auto& a, auto& b) { CheckQuarterTurn(a, b, cv::ROTATE_180, 2); }},
        DegradationCase{"rotate270", [](CardRequest& r) { r.degrade.rotate = 270; },
                        [](auto& a, auto& b) { CheckQuarterTurn(a, b, cv::ROTATE_90_COUNTERCLOCKWISE, 3); }},
        DegradationCase{"skew", [](CardRequest& r) { r.degrade.skewDegrees = 2; }, CheckSkew},
        DegradationCase{"perspective", [](CardRequest& r) { r.degrade.perspective = 0.02; }, CheckPerspective},
        DegradationCase{"scale", [](CardRequest& r) { r.degrade.scale = 0.85; }, CheckScale},
        DegradationCase{"blur", [](CardRequest& r) { r.degrade.blurSigma = 1.5; }, CheckBlur},
        DegradationCase{"noise", [](CardRequest& r) { r.degrade.noiseSigma = 10; }, CheckNoise},
        DegradationCase{"jpeg",
                        [](CardRequest& r) {
                          // JPEG is a request format, not a Degradation field, so this case sets
                          // format and quality instead of degrade.
                          r.format = ImageFormat::kJpeg;
                          r.jpegQuality = 40;
                        },
                        CheckJpeg},
        DegradationCase{"lighting", [](CardRequest& r) { r.degrade.lighting = 0.4; }, CheckLighting},
        DegradationCase{"streaks", [](CardRequest& r) { r.degrade.streaks = 5; }, CheckStreaks},
        DegradationCase{"dither", [](CardRequest& r) { r.degrade.dither = true; }, CheckDither},
        DegradationCase{"light_pencil", [](CardRequest& r) { r.degrade.lightPencil = 1; }, CheckLightPencil},
        DegradationCase{"ticks", [](CardRequest& r) { r.degrade.ticks = 0.5; }, CheckTicks},
        DegradationCase{"erasures", [](CardRequest& r) { r.degrade.erasures = 6; }, CheckErasures}),
    [](const testing::TestParamInfo<DegradationCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cardgen
