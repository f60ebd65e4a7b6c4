// Blank template cards: the printed skeleton of a written-answer card as
// template learning reads it, drawn in pixels, with the numbers a correct
// learner yields.
//
//   cardgen::TemplateCardRequest request;
//   request.bars = cardgen::TemplateBars::kEqual;
//   request.rotate = 180;
//   std::string error;
//   auto card = cardgen::GenerateTemplateCard(request, &error);  // image + truth
//
// What is printed, upright (all lengths times scale):
//
//   ■                                   ■   solid corner marks, diagonally
//     ┌───────────────────────────────┐     outside the frame's corners
//     │ ━━━━━━ ━━━━━━━━━ ━━━━━━━━━━━━ │     top box: rows of writing segments
//     │ ━━━━━━━━━━━━━━ ━━━━━━━━━━━━━━ │
//     ├───────────────────────────────┤     the version band: two lines
//     │  ██████████████████   ██████  │     enclosing the bars
//     ├───────────────────────────────┤
//     │ ━━━━━━ ━━━━━━━━━━━━━━ ━━━━━━━ │     bottom box: rows of segments
//     └───────────────────────────────┘
//   ■                                   ■
//
// The frame, band lines and segments are one line width thick; bars and
// writing rows cover more than three quarters of the printed width, so both
// count as frame-like rows. The same request always gives the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace cardgen {

// The bars of the version band, left to right.
enum class TemplateBars {
  kLongShort,  // a long bar and a short one: learnable upright only
  kEqual,      // two equal bars: learnable with the bottom box at least as tall
  kOne,
  kThree,
};

struct TemplateCardRequest {
  double scale = 1;  // multiplies every length below
  int lineWidth = 3;
  int markSide = 20;  // rounded to an even number of pixels after scaling
  int markGap = 8;    // between a mark and the frame corner, both ways
  int paperMargin = 16;
  int frameWidth = 560;
  int topBoxHeight = 220;  // inside the frame, above the band's upper line
  int bottomBoxHeight = 260;
  int bandGap = 8;  // blank between a band line and the bars
  int barHeight = 16;
  TemplateBars bars = TemplateBars::kLongShort;
  // The y of each writing row from the top of its box (inside the frame);
  // each row holds two to four segments, as the seed chooses.
  std::vector<int> topRows = {30, 80, 130, 175};
  std::vector<int> bottomRows = {40, 90, 140, 190};
  int rotate = 0;  // the card turned clockwise in the image: 0, 90, 180, 270
  uint64_t seed = 1;
  double blurSigma = 0;   // <= 1
  double noiseSigma = 0;  // <= 10
  double lighting = 0;    // darkest share of uneven lighting, <= 0.15
};

// Positions in pixels of the upright card relative to the centre of its
// top-left corner mark, as template learning reports them; fields as the
// learnt template has them.
struct TemplateCardTruth {
  using Box = std::array<int, 4>;  // x, y, width, height
  using Line = std::vector<cv::Rect>;

  std::vector<Line> toplines;
  Box topbox{};
  std::vector<Line> btlines;
  Box btbox{};
  Box verbar{};
  Box anchor{};  // 0, 0 and the distances to the other marks' centres
  int lwidth = 0;
  int toprspan = 0;
  int btrspan = 0;
  // Where the upright card's top-left mark centre lies in the upright image.
  cv::Point firstMarkCentre;
};

struct TemplateCard {
  cv::Mat image;  // 8-bit grey, turned by request.rotate
  TemplateCardTruth truth;
};

// nullopt, with error set, when the request cannot be drawn (a value out of
// range, rows that leave their box).
std::optional<TemplateCard> GenerateTemplateCard(const TemplateCardRequest& request, std::string* error);

}  // namespace cardgen
