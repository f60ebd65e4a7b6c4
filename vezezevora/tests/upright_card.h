// Generated cards brought to where the readers start: corner marks found and
// ordered, the card straightened, resized to 680 x 800 and turned upright by
// its version mark, as the recognition driver does; and the files a failing
// card test keeps for a person to look at.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "vezezevora/tests/cardgen/card_generator.h"

namespace uprightcard {

testing::AssertionResult Generate(const cardgen::CardRequest& request, cardgen::GeneratedCard* card);

struct UprightCard {
  std::vector<cv::Point2f> ordered;  // the corner marks found, in OrderCornerPoints' order
  int turn = -1;  // the quarter turn that read a known version
  unsigned char flip = 0;  // the version mark turned the card by half a turn
  cv::Mat card;  // 680 x 800, upright; empty when no turn read a known version
  std::string version;
  int rowY = 0;  // the version row on card
};

UprightCard Straighten(const cv::Mat& image);

// The parts of the upright card that the card readings cut: the answer-code
// band above the version row (x 0, y 20, height rowY - 30) and the answer
// part below it (y rowY + 10, height card height - rowY - 30), full width.
cv::Rect CodeBand(const UprightCard& upright);
cv::Rect AnswerPart(const UprightCard& upright);

// Keeps the card, its truth and the given intermediate images as
// <name>.png, <name>.json and <name>-<image name>.png among the artifacts.
void KeepArtifacts(const std::string& name, const cardgen::GeneratedCard& card,
                   const std::vector<std::pair<std::string, cv::Mat>>& images);

// "v1-B-150dpi-seed3": a file-name-safe name of a request.
std::string RequestName(const cardgen::CardRequest& request);

}  // namespace uprightcard
