// Straightening generated cards for the reader tests.
#include "vezezevora/tests/upright_card.h"

#include <opencv2/imgcodecs.hpp>

#include "platform/toolkit/testing/artifacts.h"
#include "vezezevora/corners/corner_location.h"
#include "vezezevora/corners/perspective_correction.h"
#include "vezezevora/layout/sheet_layout.h"
#include "vezezevora/layout/version_mark.h"
#include "vezezevora/recognition_context.h"
#include "vezezevora/tests/cardgen/card_files.h"

namespace uprightcard {
namespace {

bool IsKnownVersion(const std::string& text) {
  // Only these version texts count as a good turn. Any other text, empty included, makes
  // Straighten try the next turn.
  return text == "1" || text == "2" || text == "2.1" || text == "3" || text == "5";
}

}  // namespace

// Returning an AssertionResult lets a caller write ASSERT_TRUE(Generate(...)) and see the
// generator's error. card is left untouched on failure.
testing::AssertionResult Generate(const cardgen::CardRequest& request, cardgen::GeneratedCard* card) {
  std::string error;
  auto generated = cardgen::GenerateCard(request, &error);
  if (!generated) return testing::AssertionFailure() << "the generator refused: " << error;
  *card = std::move(*generated);
  return testing::AssertionSuccess();
}

UprightCard Straighten(const cv::Mat& image) {
  UprightCard upright;
  RecognitionContext context;
  std::vector<cv::Point2f> corners;
  // On a nonzero result the default UprightCard comes back: turn -1 and an empty card.
  if (FindCornerMarks(corners, context, image) != 0) return upright;
  OrderCornerPoints(corners, upright.ordered);
  if (upright.ordered.size() != 4) return upright;
  const auto& p = upright.ordered;
  for (int turn = 0; turn < 2; ++turn) {
    // Only turns of 0 and 90 degrees are tried. A card that is also upside down is reported
    // through the flip that the version mark reads.
    cv::Mat card = ResizeCardTo680x800(StraightenCard(image, p[0], p[1], p[3], p[2], 90 * turn));
    std::string version;
    unsigned char flip = 0;
    int32_t rowY = 0, rowHeight = 0;
    ReadVersionMark(context, card, version, flip, rowY, rowHeight);
    if (IsKnownVersion(version)) {
      upright.turn = turn;
      upright.flip = flip;
      upright.card = card;
      upright.version = version;
      upright.rowY = rowY;
      // The first turn that reads a known version is kept.
      break;
    }
  }
  return upright;
}

// With rowY 300, the band runs from y 20 with height 270, ending 10 above the version row.
cv::Rect CodeBand(const UprightCard& upright) { return cv::Rect(0, 20, upright.card.cols, upright.rowY - 30); }

cv::Rect AnswerPart(const UprightCard& upright) {
  // With rowY 300 and 800 rows, this gives y 310 and height 470, ending 20 above the bottom edge.
  return cv::Rect(0, upright.rowY + 10, upright.card.cols, upright.card.rows - upright.rowY - 30);
}

void KeepArtifacts(const std::string& name, const cardgen::GeneratedCard& card,
                   const std::vector<std::pair<std::string, cv::Mat>>& images) {
  // The extension is chosen the same way as the reading corpus names its card files.
  const char* extension = card.request.format == cardgen::ImageFormat::kJpeg  ? ".jpg"
                          : card.request.format == cardgen::ImageFormat::kBmp ? ".bmp"
                                                                               : ".png";
  const std::string path = toolkit::testing::ArtifactPath(name + extension);
  std::string error;
  if (!cardgen::WriteCardFiles(card, path, &error)) ADD_FAILURE() << "card not kept: " << error;
  for (const auto& [imageName, image] : images) {
    // Empty images are skipped, so a caller can pass a stage that was never reached.
    if (!image.empty()) cv::imwrite(toolkit::testing::ArtifactPath(name + "-" + imageName + ".png"), image);
  }
  std::cerr << "kept " << path << " and its truth\n";
}

std::string RequestName(const cardgen::CardRequest& request) {
  std::string name = "v" + request.version + "-" + request.family + "-" + std::to_string(request.dpi) + "dpi-seed" +
                     std::to_string(request.seed);
  // Dots are replaced, so version "2.1" gives "v2_1-...".
  for (char& c : name) c = c == '.' ? '_' : c;
  return name;
}

}  // namespace uprightcard
