// The generator's own truth: reproducible bytes, corner centres on the drawn
// marks, marks where the truth puts them, and a printed geometry that keeps
// the rules the reading steps rely on.
#include "vezezevora/tests/cardgen/card_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "vezezevora/tests/cardgen/card_image_checks.h"
#include "vezezevora/tests/cardgen/seeded_random.h"
#include "vezezevora/tests/cardgen/sidecar.h"

namespace cardgen {
namespace {

// Wraps the two-argument GenerateCard so that a refused request fails the test with the
// generator's message. It still returns a card, an empty GeneratedCard, so later checks fail
// instead of dereferencing an empty optional.
GeneratedCard GenerateCard(const CardRequest& request) {
  std::string error;
  std::optional<GeneratedCard> card = GenerateCard(request, &error);
  EXPECT_TRUE(card) << error;
  return card ? std::move(*card) : GeneratedCard{};
}

// Sets only version, dpi and seed. Everything else keeps CardRequest's defaults: family "B", PNG
// output and no degradation, with answers and code drawn from the seed.
CardRequest Request(const std::string& version, int dpi, uint64_t seed = 5) {
  CardRequest r;
  r.version = version;
  r.dpi = dpi;
  r.seed = seed;
  return r;
}

// --- Reproducibility -------------------------------------------------------

TEST(CardgenRandom, StreamsDependOnSeedAndTagOnly) {
  // a and b share seed and tag, so they must yield one stream. c differs only by the third
  // constructor argument, d by seed and e by tag, and each must match a on none of the 64 draws.
  SeededRandom a(9, "noise"), b(9, "noise"), c(9, "noise", 1), d(10, "noise"), e(9, "grain");
  int sameAsB = 0, sameAsC = 0, sameAsD = 0, sameAsE = 0;
  for (int i = 0; i < 64; ++i) {
    const uint64_t x = a.NextBits();
    sameAsB += x == b.NextBits();
    sameAsC += x == c.NextBits();
    sameAsD += x == d.NextBits();
    sameAsE += x == e.NextBits();
  }
  EXPECT_EQ(sameAsB, 64);
  EXPECT_EQ(sameAsC, 0);
  EXPECT_EQ(sameAsD, 0);
  EXPECT_EQ(sameAsE, 0);
}

TEST(CardgenRandom, DistributionsHaveTheirRangesAndMoments) {
  SeededRandom random(3, "moments");
  constexpr int kDraws = 40000;
  double sum = 0, squares = 0, uniformSum = 0;
  int low = 0, high = 0;
  // Uniform must stay in [0, 1). Int(-2, 2) includes both ends, so each of its five values should
  // come up about kDraws / 5 = 8000 times, within kDraws / 50 = 800.
  for (int i = 0; i < kDraws; ++i) {
    const double u = random.Uniform();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    uniformSum += u;
    const int k = random.Int(-2, 2);
    ASSERT_GE(k, -2);
    ASSERT_LE(k, 2);
    low += k == -2;
    high += k == 2;
    const double n = random.Normal();
    sum += n;
    squares += n * n;
  }
  EXPECT_NEAR(uniformSum / kDraws, 0.5, 0.01);
  EXPECT_NEAR(low, kDraws / 5, kDraws / 50);
  EXPECT_NEAR(high, kDraws / 5, kDraws / 50);
  EXPECT_NEAR(sum / kDraws, 0.0, 0.03);
  // With the mean near zero, the root of the mean square is the standard deviation, which should
  // be near 1.
  EXPECT_NEAR(std::sqrt(squares / kDraws), 1.0, 0.03);
}

TEST(CardgenReproducibility, SameRequestGivesSameBytesAndSidecar) {
  // Four requests cover a plain PNG, a noisy blurred JPEG, a turned and warped scan with streaks
  // and lighting, and dithered output with ticks and erasures. Each must repeat byte for byte.
  CardRequest plain = Request("1", 100);
  CardRequest scanned = Request("3", 100, 77);
  scanned.format = ImageFormat::kJpeg;
  scanned.jpegQuality = 60;
  scanned.degrade.noiseSigma = 8;
  scanned.degrade.blurSigma = 0.8;
  scanned.degrade.lightPencil = 0.3;
  CardRequest turned = Request("2.1", 100, 8);
  turned.degrade.rotate = 90;
  turned.degrade.skewDegrees = -1.5;
  turned.degrade.perspective = 0.02;
  turned.degrade.streaks = 4;
  turned.degrade.lighting = 0.3;
  CardRequest bilevel = Request("5", 100, 9);
  bilevel.degrade.dither = true;
  bilevel.degrade.ticks = 0.4;
  bilevel.degrade.erasures = 5;
  for (const CardRequest& request : {plain, scanned, turned, bilevel}) {
    SCOPED_TRACE(request.version);
    const GeneratedCard first = GenerateCard(request);
    const GeneratedCard second = GenerateCard(request);
    ASSERT_FALSE(first.bytes.empty());
    EXPECT_EQ(first.bytes, second.bytes);
    // The sidecar serialises the resolved request and the truth together, so answers and code
    // drawn from the seed must also repeat. "x.png" is passed alike to both calls.
    EXPECT_EQ(SidecarJson(first.request, first.truth, "x.png"), SidecarJson(second.request, second.truth, "x.png"));
  }
}

TEST(CardgenReproducibility, OtherSeedGivesOtherCard) {
  // Only the seed differs, so drawn answers and pixels change. The corner centres stay because
  // they follow from layout, dpi and geometry, which this request leaves at defaults.
  const GeneratedCard a = GenerateCard(Request("1", 100, 1));
  const GeneratedCard b = GenerateCard(Request("1", 100, 2));
  EXPECT_NE(a.bytes, b.bytes);
  EXPECT_NE(a.truth.answers, b.truth.answers);
  EXPECT_EQ(a.truth.corners, b.truth.corners);  // the print does not move with the seed
}

// --- Corner truth ----------------------------------------------------------

struct CornerCase {
  // Version, dpi and the four geometry settings copied into the request's Degradation; every other
  // degradation stays off.
  const char* version;
  int dpi;
  int rotate;
  double skew;
  double perspective;
  double scale;
};

// gtest calls this to print a parameter in failure messages instead of dumping its bytes.
void PrintTo(const CornerCase& c, std::ostream* out) {
  *out << "version " << c.version << " at " << c.dpi << " dpi, turned " << c.rotate << ", skew " << c.skew
       << ", perspective " << c.perspective << ", scale " << c.scale;
}

class CardgenCorners : public testing::TestWithParam<CornerCase> {};

TEST_P(CardgenCorners, CentresLieOnTheDrawnMarks) {
  const CornerCase& c = GetParam();
  CardRequest request = Request(c.version, c.dpi);
  request.degrade.rotate = c.rotate;
  request.degrade.skewDegrees = c.skew;
  request.degrade.perspective = c.perspective;
  request.degrade.scale = c.scale;
  const GeneratedCard card = GenerateCard(request);
  const CardTruth& t = card.truth;
  ASSERT_EQ(card.image.cols, t.imageWidth);
  ASSERT_EQ(card.image.rows, t.imageHeight);

  // A corner mark reads dark, light, dark, light, dark in 1:1:3:1:1, seven modules in all. At 35
  // pixels per mark a module is 5 pixels.
  const double module = t.markSizePixels / 7;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The ink centroid within a window 1.25 mark sides wide must agree with the truth within 0.08
    // pixel. This holds the truth to the pixel-centre convention documented on CardTruth::corners.
    const cv::Point2d ink = checks::InkCentre(card.image, t.corners[i], t.markSizePixels * 1.25);
    EXPECT_NEAR(ink.x, t.corners[i].x, 0.08);
    EXPECT_NEAR(ink.y, t.corners[i].y, 0.08);
    // Dark, light, dark, light, dark in 1:1:3:1:1 both ways through the centre.
    for (bool horizontal : {true, false}) {
      // The scan through the centre across the same window must split into exactly five runs. Each
      // run is then compared with its module count.
      const std::vector<int> runs = checks::DarkLightRuns(card.image, t.corners[i], t.markSizePixels * 1.25, horizontal);
      ASSERT_EQ(runs.size(), 5u);
      // Worked tolerance: with 5-pixel modules the middle run should be 15 pixels, allowed within
      // 2 + 0.05 * 15 = 2.75.
      const int modules[5] = {1, 1, 3, 1, 1};
      // Thresholding moves each edge by up to a pixel; perspective scales a
      // mark by up to a few hundredths.
      for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(runs[k], modules[k] * module, 2.0 + 0.05 * modules[k] * module) << "run " << k;
    }
  }
}

TEST_P(CardgenCorners, ImageOrderStartsTopLeftAndRunsClockwise) {
  const CornerCase& c = GetParam();
  CardRequest request = Request(c.version, c.dpi);
  request.degrade.rotate = c.rotate;
  request.degrade.skewDegrees = c.skew;
  request.degrade.perspective = c.perspective;
  request.degrade.scale = c.scale;
  const CardTruth t = GenerateCard(request).truth;
  const auto& p = t.cornersInImageOrder;
  // The two upper marks come first, left before right; then clockwise.
  EXPECT_LT(std::max(p[0].y, p[1].y), std::min(p[2].y, p[3].y));
  EXPECT_LT(p[0].x, p[1].x);
  EXPECT_GT(p[2].x, p[3].x);
  for (int i = 0; i < 4; ++i) {
    // The cross product of consecutive edges is positive for a clockwise turn in image
    // coordinates, where y points down. Each of the four turns is checked.
    const cv::Point2d a = p[(i + 1) % 4] - p[i], b = p[(i + 2) % 4] - p[(i + 1) % 4];
    EXPECT_GT(a.x * b.y - a.y * b.x, 0) << "turn at " << i;  // clockwise on the screen (y down)
    // A clockwise turn of rotate degrees shifts the card's order by rotate / 90 places. For rotate
    // 90, image slot 0 holds card corner (0 - 1 + 4) % 4 = 3, the bottom-left, which a quarter
    // turn brings to the top left. The + 4 keeps the operand of % non-negative.
    EXPECT_EQ(p[i], t.corners[(i - c.rotate / 90 + 4) % 4]);
  }
}

// Ten unturned cards cover each version at 150 and 300 dpi. The rest combine turns with skew,
// perspective and scale.
INSTANTIATE_TEST_SUITE_P(
    Cards, CardgenCorners,
    testing::Values(CornerCase{"1", 150, 0, 0, 0, 1}, CornerCase{"1", 300, 0, 0, 0, 1},
                    CornerCase{"2", 150, 0, 0, 0, 1}, CornerCase{"2", 300, 0, 0, 0, 1},
                    CornerCase{"2.1", 150, 0, 0, 0, 1}, CornerCase{"2.1", 300, 0, 0, 0, 1},
                    CornerCase{"3", 150, 0, 0, 0, 1}, CornerCase{"3", 300, 0, 0, 0, 1},
                    CornerCase{"5", 150, 0, 0, 0, 1}, CornerCase{"5", 300, 0, 0, 0, 1},
                    CornerCase{"1", 150, 90, 0, 0, 1}, CornerCase{"3", 150, 180, 0, 0, 1},
                    CornerCase{"5", 150, 270, 0, 0, 1}, CornerCase{"3", 200, 0, -2.5, 0.02, 1},
                    CornerCase{"5", 150, 0, 3, 0, 0.8}, CornerCase{"2", 300, 270, 1, 0.03, 1},
                    CornerCase{"2.1", 120, 90, -3, 0.01, 0.9}),
    [](const testing::TestParamInfo<CornerCase>& info) {
      const CornerCase& c = info.param;
      // For example, the last case becomes "v2_1_120dpi_rot90_warped_16". Dots are replaced
      // because parameter names may hold only letters, digits and underscores. The index keeps
      // names unique when cases share version, dpi and turn.
      std::string name = std::string("v") + c.version + "_" + std::to_string(c.dpi) + "dpi_rot" + std::to_string(c.rotate);
      if (c.skew != 0 || c.perspective != 0 || c.scale != 1) name += "_warped";
      for (char& ch : name)
        if (ch == '.') ch = '_';
      return name + "_" + std::to_string(info.index);
    });

// --- Marks -------------------------------------------------------------------

TEST(CardgenMarks, FilledBoxesAreDarkAndOthersAreNot) {
  for (const char* version : {"1", "3", "5"}) {
    SCOPED_TRACE(version);
    const GeneratedCard card = GenerateCard(Request(version, 150, 21));
    const CardTruth& t = card.truth;
    const std::optional<CardLayout> layout = MakeCardLayout(version);
    ASSERT_TRUE(layout);
    // lightestFill climbs from 0 by max and darkestEmpty falls from 255 by min, so each ends at
    // the worst case seen.
    double lightestFill = 0, darkestEmpty = 255;
    size_t fills = 0;
    for (const StudentMark& m : t.marks) {
      // With no degradation set, every mark the seed draws must be a plain fill.
      ASSERT_EQ(m.style, MarkStyle::kFill);
      lightestFill = std::max(lightestFill, checks::MeanInside(card.image, t, m.box, 1));
      ++fills;
    }
    for (const OptionStrip& strip : layout->strips)
      for (int k = 1; k <= 4; ++k) {
        // at() relies on the truth listing every question, including blank ones.
        const std::vector<int>& chosen = t.answers.at(strip.question);
        if (std::find(chosen.begin(), chosen.end(), k) == chosen.end())
          darkestEmpty = std::min(darkestEmpty, checks::MeanInside(card.image, t, strip.options[k - 1], 1));
      }
    // More than half the questions must carry a fill, so the seed-drawn answers mark a good share
    // of the card.
    EXPECT_GT(fills, static_cast<size_t>(layout->QuestionCount()) / 2);
    // Between the lightest fill and the darkest empty box the test demands a gap of at least 40
    // grey levels.
    EXPECT_LT(lightestFill, 120);
    EXPECT_GT(darkestEmpty, 160);
  }
}

TEST(CardgenMarks, GivenAnswersAndCodeAreTheTruth) {
  CardRequest request = Request("3", 100);
  // The code has eight characters, so the truth pads it to nine with a blank column. Its seven
  // digits should give seven code marks; "-" columns get none.
  request.answerCode = "20240-17";
  request.answers = std::map<int, std::vector<int>>{{1, {1}}, {2, {2, 4}}, {60, {3}}};
  const GeneratedCard card = GenerateCard(request);
  EXPECT_EQ(card.truth.answerCode, "20240-17-");
  // Version "3" has 60 questions. Unlisted ones appear in the truth with empty option lists.
  ASSERT_EQ(card.truth.answers.size(), 60u);
  EXPECT_EQ(card.truth.answers.at(1), std::vector<int>{1});
  EXPECT_EQ(card.truth.answers.at(2), (std::vector<int>{2, 4}));
  EXPECT_EQ(card.truth.answers.at(60), std::vector<int>{3});
  EXPECT_TRUE(card.truth.answers.at(3).empty());
  size_t codeMarks = 0;
  for (const StudentMark& m : card.truth.marks)
    if (m.field == "code") {
      // index is the code column and option the digit, so the character in that column must be
      // that digit.
      EXPECT_EQ(card.truth.answerCode[m.index], '0' + m.option);
      ++codeMarks;
    }
  EXPECT_EQ(codeMarks, 7u);
}

TEST(CardgenMarks, SevenOfFiveAnswersSitInTheirBlock) {
  // Families A and C give version "1" a seven-of-five block. Blanks 2 and 4, left unmarked, must
  // still appear in the truth as empty.
  for (const char* family : {"A", "C"}) {
    SCOPED_TRACE(family);
    CardRequest request = Request("1", 100);
    request.family = family;
    request.sevenOfFiveAnswers = std::map<int, std::vector<int>>{{1, {7}}, {3, {1}}, {5, {4}}};
    const GeneratedCard card = GenerateCard(request);
    const std::optional<CardLayout> layout = MakeCardLayout("1", family);
    ASSERT_TRUE(layout && layout->sevenOfFive);
    const std::map<int, std::vector<int>> expected = {{1, {7}}, {2, {}}, {3, {1}}, {4, {}}, {5, {4}}};
    EXPECT_EQ(card.truth.sevenOfFive, expected);
    EXPECT_EQ(card.truth.answers.size(), static_cast<size_t>(layout->QuestionCount()));
    int found = 0;
    for (const StudentMark& m : card.truth.marks) {
      if (m.field != "seven_of_five") continue;
      ++found;
      // Blanks and options are 1-based, so they index the layout's option table at minus one.
      EXPECT_EQ(m.box, layout->sevenOfFive->options[m.index - 1][m.option - 1]);
      EXPECT_LT(checks::MeanInside(card.image, card.truth, m.box, 1), 130);
    }
    EXPECT_EQ(found, 3);
  }
  // Default family "B" has no seven-of-five block, so marks for one are refused with a message
  // naming it.
  CardRequest plain = Request("1", 60);
  plain.sevenOfFiveAnswers = std::map<int, std::vector<int>>{{1, {1}}};
  std::string error;
  EXPECT_FALSE(GenerateCard(plain, &error));
  EXPECT_NE(error.find("seven-of-five"), std::string::npos) << error;
}

TEST(CardgenMarks, BadContentIsRefused) {
  struct Case {
    const char* version;
    std::optional<std::string> code;
    std::optional<std::map<int, std::vector<int>>> answers;
  };
  // The cases are: a code too long for nine columns, a letter in a code, questions beyond version
  // "1" and "5", question 0, option 5, and a repeated option. A code on "2" and any answer on
  // "2.1" must be refused as well.
  const Case cases[] = {
      {"1", std::string("1234567890"), std::nullopt},
      {"1", std::string("12a"), std::nullopt},
      {"1", std::nullopt, std::map<int, std::vector<int>>{{61, {1}}}},
      {"5", std::nullopt, std::map<int, std::vector<int>>{{81, {1}}}},
      {"1", std::nullopt, std::map<int, std::vector<int>>{{0, {1}}}},
      {"1", std::nullopt, std::map<int, std::vector<int>>{{3, {5}}}},
      {"1", std::nullopt, std::map<int, std::vector<int>>{{3, {2, 2}}}},
      {"2", std::string("123"), std::nullopt},
      {"2.1", std::nullopt, std::map<int, std::vector<int>>{{1, {1}}}},
  };
  for (const Case& c : cases) {
    CardRequest request = Request(c.version, 60);
    request.answerCode = c.code;
    request.answers = c.answers;
    std::string error;
    EXPECT_FALSE(GenerateCard(request, &error)) << c.version;
    EXPECT_FALSE(error.empty());
  }
}

TEST(CardgenRequest, OutOfRangeValuesAreRefusedByName) {
  struct Case {
    void (*change)(CardRequest&);
    const char* word;
  };
  // Each case moves one field out of its range, and the message must contain the given word. The
  // NaN case needs refusing even though it fails every comparison.
  const Case cases[] = {
      {[](CardRequest& r) { r.version = "4"; }, "version"},
      {[](CardRequest& r) { r.family = "Z"; }, "family"},
      {[](CardRequest& r) { r.dpi = 40; }, "dpi"},
      {[](CardRequest& r) { r.jpegQuality = 0; }, "JPEG"},
      {[](CardRequest& r) { r.degrade.rotate = 45; }, "rotate"},
      {[](CardRequest& r) { r.degrade.skewDegrees = 3.5; }, "skew"},
      {[](CardRequest& r) { r.degrade.skewDegrees = std::nan(""); }, "skew"},
      {[](CardRequest& r) { r.degrade.perspective = 0.05; }, "perspective"},
      {[](CardRequest& r) { r.degrade.scale = 1.2; }, "scale"},
      {[](CardRequest& r) { r.degrade.blurSigma = -1; }, "blur"},
      {[](CardRequest& r) { r.degrade.noiseSigma = 50; }, "noise"},
      {[](CardRequest& r) { r.degrade.lighting = 0.9; }, "lighting"},
      {[](CardRequest& r) { r.degrade.streaks = 21; }, "streaks"},
      {[](CardRequest& r) { r.degrade.lightPencil = 1.5; }, "light pencil"},
      {[](CardRequest& r) { r.degrade.ticks = -0.1; }, "tick"},
      {[](CardRequest& r) { r.degrade.erasures = 30; }, "erasures"},
  };
  for (const Case& c : cases) {
    CardRequest request = Request("1", 100);
    c.change(request);
    std::string error;
    EXPECT_FALSE(GenerateCard(request, &error)) << c.word;
    EXPECT_NE(error.find(c.word), std::string::npos) << error;
  }
}

TEST(CardgenRequest, GeometryThatPushesMarksOffTheImageIsRefused) {
  CardRequest request = Request("1", 100);
  // A scale of 1.05 and a skew of 3 are each in range, but together they push corner marks off the
  // image. The same scale without skew must pass.
  request.degrade.scale = 1.05;
  request.degrade.skewDegrees = 3;
  std::string error;
  EXPECT_FALSE(GenerateCard(request, &error));
  EXPECT_NE(error.find("corner marks"), std::string::npos) << error;
  request.degrade.skewDegrees = 0;
  EXPECT_TRUE(GenerateCard(request, &error)) << error;
}

// --- Printed ink ---------------------------------------------------------------

// Every pixel column across a column of digit boxes holds ink somewhere, so
// the blank columns between box columns are the only blank ones; and no pixel
// row of an unmarked box is dark over most of the box's width.
TEST(CardgenInk, DigitColumnsAreInkedAcrossAndBoxRowsAreBroken) {
  for (const char* version : {"1", "5"}) {
    SCOPED_TRACE(version);
    CardRequest request = Request(version, 200);
    // An all-blank code and an empty answer map leave no pencil marks, so any dark pixel comes
    // from the print.
    request.answerCode = "---------";
    request.answers = std::map<int, std::vector<int>>{};
    const GeneratedCard card = GenerateCard(request);
    const std::optional<CardLayout> layout = MakeCardLayout(version);
    const auto toPixel = [&](double x, double y) {
      const cv::Vec3d v = card.truth.cardToImage * cv::Vec3d(x, y, 1);
      return cv::Point(static_cast<int>(std::lround(v[0])), static_cast<int>(std::lround(v[1])));
    };
    const int inkLevel = 150;
    // The area spans box 0 to box 9 of a column. REDUCE_MIN along rows keeps each pixel column's
    // darkest value, and the outer two pixel columns are skipped as they fall on rounded edges.
    for (const auto& column : layout->codeBoxes) {
      const cv::Point top = toPixel(column[0].x, column[0].y);
      const cv::Point bottom = toPixel(column[0].Right(), column[9].Bottom());
      const cv::Mat area = card.image(cv::Rect(top, bottom));
      cv::Mat darkest;
      cv::reduce(area, darkest, 0, cv::REDUCE_MIN);
      for (int x = 1; x < darkest.cols - 1; ++x) EXPECT_LT(darkest.at<uchar>(0, x), inkLevel) << "pixel column " << x;
    }
    std::vector<CardRect> boxes;
    for (const auto& column : layout->codeBoxes) boxes.insert(boxes.end(), column.begin(), column.end());
    for (const OptionStrip& strip : layout->strips) boxes.insert(boxes.end(), strip.options.begin(), strip.options.end());
    for (const CardRect& box : boxes) {
      const cv::Mat area = card.image(cv::Rect(toPixel(box.x, box.y), toPixel(box.Right(), box.Bottom())));
      for (int y = 0; y < area.rows; ++y) {
        int run = 0, longest = 0;
        // Tracks the longest run of dark pixels in the row. It must stay under 60 % of the box
        // width so no printed row looks inked across an unmarked box.
        for (int x = 0; x < area.cols; ++x) longest = std::max(longest, run = area.at<uchar>(y, x) < inkLevel ? run + 1 : 0);
        ASSERT_LT(longest, area.cols * 0.6) << "row " << y << " of the box at " << box.x << ", " << box.y;
      }
    }
  }
}

}  // namespace
}  // namespace cardgen
