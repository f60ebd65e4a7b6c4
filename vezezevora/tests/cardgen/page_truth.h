// Truth in page units, for a detector of another kind that reads the page as
// printed rather than our straightened card: the page's size, four solid
// discs near its corners (printed only on request) and every digit and
// option box with the state its pencil work gives it.
//
// Millimetres are measured on the printed page from its top-left corner;
// page pixels at the request's dpi put pixel i over [i, i + 1) of
// i * 25.4 / dpi mm, and pageToImage takes the centre of page pixel i (at
// i + 0.5) to output pixels.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/tests/cardgen/card_layout.h"

namespace cardgen {

class CardPainter;

struct PageDisc {
  cv::Point2d centreMm;
  double diameterMm = 0;
  cv::Point2d centreInImage;  // output pixels
  bool operator==(const PageDisc&) const = default;
};

// A box and what the student did to it: "filled", "light" (a fill of grey
// 150 or lighter), "tick", "partial", "erased" or "blank"; all but erased
// and blank count as marked.
struct PageBox {
  std::string field;  // "code", "answer" or "seven_of_five"
  int index = 0;      // code column, question or blank
  int option = 0;     // digit or option
  CardRect mm;
  std::string state = "blank";
  bool marked = false;
  bool operator==(const PageBox&) const = default;
};

struct PageTruth {
  double widthMm = 0;
  double heightMm = 0;
  int dpi = 0;
  int widthPixels = 0;
  int heightPixels = 0;
  cv::Matx33d pageToImage = cv::Matx33d::eye();
  bool discsPrinted = false;
  // Top-left, top-right, bottom-right, bottom-left of the card, where they
  // are (or would be) printed.
  std::array<PageDisc, 4> discs{};
  std::vector<PageBox> boxes;
  bool operator==(const PageTruth& other) const;
};

// Centres of the discs in card units, beside the corner marks along the
// card's top and bottom edges, outside the card rectangle and far enough
// from the marks that the corner search's thresholds around them do not
// change; no band of the version mark, code region or answer frame reaches
// them.
std::array<cv::Point2d, 4> PeerDiscCentres(const CardLayout& layout);
double PeerDiscDiameterUnits(const CardLayout& layout);
void PrintPeerDiscs(CardPainter& painter, const CardLayout& layout);

// The printed digit and option boxes (boxes a misprint left out are not
// among them), in card units, state blank.
struct PrintedBox {
  std::string field;
  int index = 0;
  int option = 0;
  CardRect box;
};
std::vector<PrintedBox> PrintedBoxes(const CardLayout& layout);

// A card rectangle on the printed page, in millimetres.
CardRect CardRectToMm(const CardPainter& painter, const CardRect& rect);
cv::Point2d CardPointToMm(const CardPainter& painter, cv::Point2d point);

}  // namespace cardgen
