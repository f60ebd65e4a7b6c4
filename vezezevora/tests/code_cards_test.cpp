// The answer-code frame, the digit-box grid and the lattice branch on
// generated cards, straightened as the recognition road does it, in the
// code band that the readings cut above the version row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/toolkit/testing/artifacts.h"
#include "vezezevora/code/code_frame.h"
#include "vezezevora/code/lattice_code.h"
#include "vezezevora/corners/corner_location.h"
#include "vezezevora/corners/perspective_correction.h"
#include "vezezevora/layout/sheet_layout.h"
#include "vezezevora/layout/version_mark.h"
#include "vezezevora/tests/cardgen/card_files.h"
#include "vezezevora/tests/cardgen/card_generator.h"

namespace {

constexpr int kBandTop = 20;

struct CardCase {
  const char* name;
  const char* version;
  const char* family;
  int dpi;
  uint64_t seed;
  void (*degrade)(cardgen::Degradation&);
  const char* frameCut = "";
};

void PrintTo(const CardCase& c, std::ostream* os) { *os << c.name; }

void Clean(cardgen::Degradation&) {}
void Skew(cardgen::Degradation& d) { d.skewDegrees = 1.2; }
void SkewBack(cardgen::Degradation& d) { d.skewDegrees = -0.8; }
void Blur(cardgen::Degradation& d) { d.blurSigma = 1; }
void Noise(cardgen::Degradation& d) { d.noiseSigma = 8; }
void Mild(cardgen::Degradation& d) {
  d.skewDegrees = 0.7;
  d.blurSigma = 1;
  d.noiseSigma = 8;
}

// What the readings hand the answer-code passes: the upright 680 x 800
// card's band from y 20 to 30 above the version row.
struct Band {
  cardgen::GeneratedCard card;
  cv::Mat straightened;  // 680 x 800
  cv::Mat band;
  // Scan pixels to the straightened card before its resize, through the
  // corners the reader found, and that card's size.
  cv::Matx33d scanToStraight;
  cv::Size straightSize;

  // Where a card-unit point of the printed layout lands on the 680 x 800
  // card, in pixel-edge coordinates (pixel i spans [i, i + 1)): through the
  // generator's own mapping into the scan and the reader's straightening.
  // The reader maps the mark centres onto the straightened card's outer
  // corners, and the resize by areas maps edges onto edges, so a unit lands
  // about half a pixel before the pixel of its number.
  cv::Point2d Edge(double ux, double uy) const {
    const cv::Vec3d scan = card.truth.cardToImage * cv::Vec3d(ux, uy, 1.0);
    const cv::Vec3d straight = scanToStraight * scan;
    const double sx = straight[0] / straight[2], sy = straight[1] / straight[2];
    return {(sx + 0.5) * 680.0 / straightSize.width, (sy + 0.5) * 800.0 / straightSize.height};
  }
};

std::optional<Band> MakeBand(const CardCase& c, const std::string& answerCode, std::string* why) {
  cardgen::CardRequest request;
  request.version = c.version;
  request.family = c.family;
  request.dpi = c.dpi;
  request.seed = c.seed;
  request.answerCode = answerCode;
  request.codeFaults.frameCut = c.frameCut;
  c.degrade(request.degrade);
  auto card = cardgen::GenerateCard(request, why);
  if (!card) return std::nullopt;
  Band out;
  out.card = std::move(*card);
  RecognitionContext context;
  std::vector<cv::Point2f> corners, ordered;
  if (FindCornerMarks(corners, context, out.card.image) != 0) {
    *why = "no corner marks";
    return std::nullopt;
  }
  OrderCornerPoints(corners, ordered);
  if (ordered.size() != 4) {
    *why = "corners not ordered";
    return std::nullopt;
  }
  const cv::Mat straight = StraightenCard(out.card.image, ordered[0], ordered[1], ordered[3], ordered[2], 0);
  out.straightSize = straight.size();
  const float w = static_cast<float>(straight.cols), h = static_cast<float>(straight.rows);
  const cv::Point2f from[4] = {ordered[0], ordered[1], ordered[2], ordered[3]};
  const cv::Point2f to[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  out.scanToStraight = cv::Matx33d(cv::getPerspectiveTransform(from, to));
  out.straightened = ResizeCardTo680x800(straight);
  std::string version;
  unsigned char flip = 0;
  int32_t rowY = 0, rowHeight = 0;
  ReadVersionMark(context, out.straightened, version, flip, rowY, rowHeight);
  if (version != c.version || flip != 0) {
    *why = "version mark read as \"" + version + "\"";
    return std::nullopt;
  }
  out.band = out.straightened(cv::Rect(0, kBandTop, 680, rowY - 30));
  return out;
}

// The band spread over 0 .. 255, as the grid reader hands it to the frame
// search.
cv::Mat Stretched(const cv::Mat& band) {
  double low = 0, high = 0;
  cv::minMaxIdx(band, &low, &high);
  cv::Mat out;
  const double scale = 255.0 / std::max(1.0, high - low);
  band.convertTo(out, -1, scale, -low * scale);
  return out;
}

// The frame's inside as the grid reader binarizes it, its top row and left
// column cleared.
cv::Mat InsideBinary(const cv::Mat& stretched, const cv::Rect& inside) {
  cv::Mat binary = stretched(inside).clone();
  cv::adaptiveThreshold(binary, binary, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 51, 5.0);
  cv::rectangle(binary, cv::Point(0, 0), cv::Point(binary.cols, binary.rows), cv::Scalar(0), 1);
  return binary;
}

// Keeps the card, its truth and the images a person needs to see why.
void KeepArtifacts(const std::string& name, const Band& b, const std::vector<std::pair<std::string, cv::Mat>>& images) {
  std::string error;
  const std::string base = toolkit::testing::ArtifactPath("code_cards_" + name);
  if (!cardgen::WriteCardFiles(b.card, base + "_card.png", &error)) ADD_FAILURE() << error;
  cv::imwrite(base + "_straightened.png", b.straightened);
  cv::imwrite(base + "_band.png", b.band);
  for (const auto& [suffix, image] : images)
    if (!image.empty()) cv::imwrite(base + "_" + suffix + ".png", image);
}

std::string TestName() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

std::string Sanitized(std::string name) {
  for (char& ch : name)
    if (ch == '/') ch = '_';
  return name;
}

// The found inside against the printed one. The inner outline runs along
// the frame line's innermost ink pixels, so it lies one pixel outside the
// printed inside on every side. A right side that the band's edge closes is
// expected where the edge line lies instead (closedRight, in band pixels).
testing::AssertionResult InsideAtTruth(const cv::Rect& found, const Band& b, const cardgen::CardRect& printed,
                                       std::optional<double> closedRight = std::nullopt) {
  const double left = b.Edge(printed.x, printed.CentreY()).x - 1;
  const double right = closedRight ? *closedRight : b.Edge(printed.Right(), printed.CentreY()).x + 1;
  const double top = b.Edge(printed.CentreX(), printed.y).y - kBandTop - 1;
  const double bottom = b.Edge(printed.CentreX(), printed.Bottom()).y - kBandTop + 1;
  const double edges[4][2] = {{static_cast<double>(found.x), left},
                              {static_cast<double>(found.y), top},
                              {static_cast<double>(found.x + found.width), right},
                              {static_cast<double>(found.y + found.height), bottom}};
  for (const auto& e : edges) {
    if (std::fabs(e[0] - e[1]) > 1.0) {
      return testing::AssertionFailure() << "found " << found << " in the band, expected x " << left << " y " << top
                                         << " right " << right << " bottom " << bottom;
    }
  }
  return testing::AssertionSuccess();
}

// The box grid's centres against the printed boxes' centres. The column
// extents run from separator to separator and the row extents over a row's
// ink, which is the printed box in both directions, so the centres agree
// within a pixel, with two allowances in x. A separator's centre is
// start + width / 2 and the column sides beside it lie half its width,
// truncated, away from it: an odd width puts both sides a pixel left of the
// separator's ends, moving a column's centre up to a pixel left. A pencil
// fill is laid a little past its box (grown and jittered by up to about a
// unit and a half), which narrows the separator beside it and moves a
// marked column's sides by up to about a pixel either way.
testing::AssertionResult GridAtTruth(const BoxGrid& grid, const cv::Rect& inside, const Band& b,
                                     const cardgen::CardLayout& layout, const std::string& code) {
  if (grid.size() != 9) return testing::AssertionFailure() << grid.size() << " columns";
  std::ostringstream misses;
  int missed = 0;
  for (int j = 0; j < 9; ++j) {
    if (grid[j].size() != 10) return testing::AssertionFailure() << "column " << j << " has " << grid[j].size() << " boxes";
    for (int r = 0; r < 10; ++r) {
      const cv::Rect& box = grid[j][r];
      const double cx = inside.x + box.x + box.width / 2.0;
      const double cy = inside.y + kBandTop + box.y + box.height / 2.0;
      const cardgen::CardRect& printed = layout.codeBoxes[j][r];
      const cv::Point2d expected = b.Edge(printed.CentreX(), printed.CentreY());
      const double spill = code[j] == '-' ? 0.0 : 1.0;
      const double dx = cx - expected.x;
      if (dx < -2.0 - spill || dx > 1.0 + spill || std::fabs(cy - expected.y) > 1.0) {
        if (++missed <= 5)
          misses << " [" << j << "," << r << "] at (" << cx << ", " << cy << ") printed at (" << expected.x << ", "
                 << expected.y << ")";
      }
    }
  }
  if (missed == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << missed << " boxes off:" << misses.str();
}

class CodeCards : public testing::TestWithParam<CardCase> {};
class LatticeCards : public testing::TestWithParam<CardCase> {};

TEST_P(CodeCards, FrameAndBoxGridAtThePrintedPlaces) {
  for (const std::string code : {"---------", "305172846"}) {
    SCOPED_TRACE(code);
    std::string why;
    std::optional<Band> b = MakeBand(GetParam(), code, &why);
    ASSERT_TRUE(b) << why;
    const cardgen::CardLayout layout = *cardgen::MakeCardLayout(GetParam().version, GetParam().family);
    const cv::Mat stretched = Stretched(b->band);
    cv::Rect inside;
    const int frame = FindCodeFrame(stretched, inside);
    const testing::AssertionResult frameAt =
        frame == 0 ? InsideAtTruth(inside, *b, layout.codeFrame->Inner()) : testing::AssertionFailure() << "no frame";
    EXPECT_TRUE(frameAt);
    cv::Mat binary;
    testing::AssertionResult gridAt = testing::AssertionFailure() << "no grid";
    if (frame == 0) {
      binary = InsideBinary(stretched, inside);
      BoxGrid grid;
      if (FindCodeBoxGrid(binary, grid) == 0) gridAt = GridAtTruth(grid, inside, *b, layout, code);
    }
    EXPECT_TRUE(gridAt);
    if (!frameAt || !gridAt)
      KeepArtifacts(Sanitized(TestName()) + "_" + code, *b, {{"stretched", stretched}, {"binary", binary}});
  }
}

TEST_P(LatticeCards, ReadsAFullCodeAndVotesForAShortOne) {
  const std::pair<std::string, int> codes[] = {{"305172846", 0}, {"--4917263", -1}};
  for (const auto& [code, result] : codes) {
    SCOPED_TRACE(code);
    std::string why;
    std::optional<Band> b = MakeBand(GetParam(), code, &why);
    ASSERT_TRUE(b) << why;
    std::string read = "untouched";
    const int rc = ReadAnswerCodeByLattice(b->band, read);
    EXPECT_EQ(rc, result);
    EXPECT_EQ(read, code);
    if (rc != result || read != code) KeepArtifacts(Sanitized(TestName()) + "_" + code, *b, {});
  }
}

const CardCase kCards[] = {
    {"V1B150", "1", "B", 150, 3, Clean},
    {"V1B300", "1", "B", 300, 4, Clean},
    {"V3B150", "3", "B", 150, 5, Clean},
    {"V3A150", "3", "A", 150, 6, Clean},
    {"V3A300", "3", "A", 300, 7, Clean},
    {"V1A150", "1", "A", 150, 8, Clean},
    {"V1B150Skew", "1", "B", 150, 9, Skew},
    {"V3A300SkewBack", "3", "A", 300, 10, SkewBack},
    {"V3B300Blur", "3", "B", 300, 11, Blur},
    {"V1A150Noise", "1", "A", 150, 12, Noise},
    {"V3B150Mild", "3", "B", 150, 13, Mild},
    {"V1A300Mild", "1", "A", 300, 14, Mild},
};

INSTANTIATE_TEST_SUITE_P(Cards, CodeCards, testing::ValuesIn(kCards),
                         [](const testing::TestParamInfo<CardCase>& info) { return info.param.name; });

// The lattice branch on cards of family B. On family A the box rows stand 5
// apart and 5.5 from the frame's inside: the closing of the box search (7
// high) joins every box column to the frame's top and bottom and cuts the
// inside into narrow pieces, so that branch finds no box there.
const CardCase kLatticeCards[] = {
    {"V1B150", "1", "B", 150, 3, Clean},      {"V1B300", "1", "B", 300, 4, Clean},
    {"V3B150", "3", "B", 150, 5, Clean},      {"V1B150Skew", "1", "B", 150, 9, Skew},
    {"V3B300Blur", "3", "B", 300, 11, Blur},  {"V1B150Noise", "1", "B", 150, 15, Noise},
    {"V3B150Mild", "3", "B", 150, 13, Mild},  {"V1B300Mild", "1", "B", 300, 16, Mild},
};

INSTANTIATE_TEST_SUITE_P(Cards, LatticeCards, testing::ValuesIn(kLatticeCards),
                         [](const testing::TestParamInfo<CardCase>& info) { return info.param.name; });

class CutFrames : public testing::TestWithParam<CardCase> {};

TEST_P(CutFrames, FindCodeFrameClosesTheCutRightSide) {
  std::string why;
  std::optional<Band> b = MakeBand(GetParam(), "305172846", &why);
  ASSERT_TRUE(b) << why;
  const cardgen::CardLayout layout = *cardgen::MakeCardLayout(GetParam().version, GetParam().family);
  const cv::Mat stretched = Stretched(b->band);
  cv::Rect inside;
  ASSERT_EQ(FindCodeFrame(stretched, inside), 0);
  // The printed inside, closed on the right by the line drawn down the
  // band's last two pixel columns, 678 and 679.
  const testing::AssertionResult at = InsideAtTruth(inside, *b, layout.codeFrame->Inner(), 679.0);
  EXPECT_TRUE(at);
  if (!at) KeepArtifacts(Sanitized(TestName()), *b, {{"stretched", stretched}});
}

// Only the right side: the generator prints a top side above the band, but
// these frames reach left of the band's middle, where the third try's line
// along the top row does not go, so their top stays open (the drawn frames
// of the frame test show both cases). No card leaves room for a bottom cut.
const CardCase kCutCards[] = {
    {"V1BRight150", "1", "B", 150, 21, Clean, "right"},
    {"V3BRight300", "3", "B", 300, 22, Mild, "right"},
    {"V3ARight300", "3", "A", 300, 23, Mild, "right"},
    {"V1ARight150", "1", "A", 150, 24, Skew, "right"},
};

INSTANTIATE_TEST_SUITE_P(Cards, CutFrames, testing::ValuesIn(kCutCards),
                         [](const testing::TestParamInfo<CardCase>& info) { return info.param.name; });

}  // namespace
