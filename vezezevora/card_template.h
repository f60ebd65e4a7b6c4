// The printed geometry of one kind of blank answer card, as template
// learning measures it and the template database stores it (as JSON).
#pragma once

#include <array>
#include <vector>

#include <opencv2/core/types.hpp>

struct CardTemplate {
  using Box = std::array<int, 4>;  // x, y, width, height
  using Line = std::vector<cv::Rect>;

  std::vector<Line> toplines;
  Box topbox{};
  std::vector<Line> btlines;
  Box btbox{};
  Box verbar{};
  Box anchor{};
  int lwidth = 0;
  int toprspan = 0;
  int btrspan = 0;
};
