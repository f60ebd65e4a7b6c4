// The card generator: draws an answer card of a version the library reads,
// fills a student's answers, scans it with seeded degradations and reports
// the truth a reader should find (corner-mark centres in the output image,
// version, answer code, marked options, written-answer areas).
//
//   cardgen::CardRequest request;
//   request.version = "3";
//   request.dpi = 300;
//   request.seed = 7;
//   request.degrade.rotate = 90;
//   std::string error;
//   auto card = cardgen::GenerateCard(request, &error);   // image + truth
//   cardgen::WriteCardFiles(*card, "/tmp/x/card.png", &error);  // + card.json (card_files.h)
//
// The same request (seed included) gives the same image bytes: every random
// choice comes from a stream of its own (seeded_random.h), so switching one
// degradation on changes what it should and nothing else.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/tests/cardgen/card_layout.h"
#include "vezezevora/tests/cardgen/page_truth.h"

namespace cardgen {

struct Degradation {
  int rotate = 0;             // the card turned clockwise in the image: 0, 90, 180, 270
  double skewDegrees = 0;     // further turn, clockwise positive, |skew| <= 3
  double perspective = 0;     // page corners pulled inwards by up to this share of the page, <= 0.03
  double scale = 1;           // print scale of the card on its page, 0.7 .. 1.05
  double blurSigma = 0;       // Gaussian blur in output pixels, <= 4
  double noiseSigma = 0;      // grey-level noise, <= 40
  double lighting = 0;        // darkest share of uneven lighting, <= 0.6
  int streaks = 0;            // scanner streaks along the image columns, <= 20
  bool dither = false;        // 1-bit output by error diffusion
  double lightPencil = 0;     // share of pencil marks made light (grey 150 .. 200)
  double ticks = 0;           // share of answers ticked instead of filled
  int erasures = 0;           // erased fills left in unanswered boxes
  double partialFills = 0;    // share of answer fills that cover only part of their box (35 .. 75 %)
  bool operator==(const Degradation&) const = default;
};

enum class ImageFormat { kPng, kJpeg, kBmp };

// Faults of the printed answer-code grid and of its marks, for the code readers' tests.
// Solid and extra marks go only into columns the answer code marks. Joining
// ink is a bar four tenths of a box wide in the box column; the blank row it
// crosses stays blank beside it, so a pixel row is inked across the whole
// grid only when every column is joined at the same digit. A "bottom" cut
// is refused where the version row leaves no room for it (every card so far).
struct CodeGridFaults {
  std::vector<int> solidColumns;                  // the mark of these code columns is inked solid black over the whole box, outline included
  std::vector<std::pair<int, int>> extraMarks;    // (column, digit): a second filled box in a column; the code's own mark stays
  std::vector<std::pair<int, int>> mergedBoxes;   // (column, digit): printed ink joins this box to the one below it (digit + 1) across the blank row between
  std::string frameCut;                           // "", "right", "top" or "bottom": that side of the code frame printed outside the cut the readers take
  bool operator==(const CodeGridFaults&) const = default;
};

// One mark made otherwise than drawn: only part of its box filled (from
// the left), and/or with its own grey. The mark must be on the card.
struct MarkShade {
  std::string field;  // "answer", "seven_of_five" or "code"
  int index = 0;
  int option = 0;
  double share = 1;  // 0.1 .. 1; below 1 the mark is a partial fill
  int grey = -1;     // 0 .. 235, or -1 to keep the drawn grey
  bool operator==(const MarkShade&) const = default;
};

struct CardRequest {
  std::string version = "1";
  std::string family = "B";
  int dpi = 200;
  uint64_t seed = 1;
  ImageFormat format = ImageFormat::kPng;
  int jpegQuality = 90;
  // Digits of the student number by column ("-" for a blank column), up to
  // nine; drawn from the seed when unset.
  std::optional<std::string> answerCode;
  // Question -> marked options (1 .. 4); drawn from the seed when unset.
  std::optional<std::map<int, std::vector<int>>> answers;
  // Blank r (1 .. 5) -> marked option (1 .. 7) of a seven-of-five block.
  std::optional<std::map<int, std::vector<int>>> sevenOfFiveAnswers;
  bool handwriting = true;  // a name on the name line, text in written-answer areas
  Degradation degrade;
  CodeGridFaults codeFaults;
  // Fixed answer block (0-based, in reading order of the built-in layout's
  // blocks) whose option boxes are joined by printed ink across a blank row
  // between two of its option rows (options 2 and 3, in all five strips);
  // -1 for none. Versions "1" and "3" of family B (0..11) and "5" (0..15).
  int mergedFixedBlock = -1;
  BoxGridVariant grid;  // other option-box grids of families A, B and C
  std::vector<MarkShade> shades;
  bool peerDiscs = false;  // four solid discs near the page corners (page_truth.h)
  bool operator==(const CardRequest&) const = default;
};

// kSolid: a code box inked black over its whole area, outline included;
// kPartial: a fill over the left share of the box.
enum class MarkStyle { kFill, kTick, kErased, kSolid, kPartial };

// One pencil mark the student made, with the printed box it is in.
struct StudentMark {
  std::string field;  // "answer", "code" or "seven_of_five"
  int index = 0;      // question, code column (0 .. 8) or blank (1 .. 5)
  int option = 0;     // option (1 .. 4 or 1 .. 7) or digit (0 .. 9)
  MarkStyle style = MarkStyle::kFill;
  int grey = 0;       // the pencil's grey level
  CardRect box;       // card units
  double share = 1;   // share of the box a partial fill covers
  bool operator==(const StudentMark&) const = default;
};

struct ImageQuad {
  std::array<cv::Point2d, 4> points;  // top-left, top-right, bottom-right, bottom-left of the card rectangle
  bool operator==(const ImageQuad&) const = default;
};

struct WrittenAreaTruth {
  std::string name;    // "upper" or "lower"
  CardRect frame;      // printed frame, card units
  CardRect crop;       // what the reader crops, card units
  ImageQuad frameInImage;
  bool operator==(const WrittenAreaTruth&) const = default;
};

struct CardTruth {
  std::string version;
  std::string family;
  std::string layout;     // "680x800" or "640x945": the card-unit size
  int imageWidth = 0;
  int imageHeight = 0;
  // Corner-mark centres in output pixels (centre of the top-left pixel at
  // (0, 0)), in the card's own order: top-left, top-right, bottom-right,
  // bottom-left of the card.
  std::array<cv::Point2d, 4> corners{};
  // The same centres as they stand in the image: the mark nearest the
  // image's top-left corner first, then clockwise (what a reader's ordering
  // yields for a card turned by 0, 90, 180 or 270 degrees).
  std::array<cv::Point2d, 4> cornersInImageOrder{};
  double markSizePixels = 0;  // outer side of a corner mark, output pixels (before perspective)
  cv::Matx33d cardToImage;    // card units -> output pixels
  std::vector<CardRect> versionBars;  // card units
  CardRect versionRow;
  std::string answerCode;     // nine characters, "-" for a blank column; empty without a code grid
  std::map<int, std::vector<int>> answers;        // every question, empty when left blank
  std::map<int, std::vector<int>> sevenOfFive;    // every blank of a seven-of-five block
  std::vector<StudentMark> marks;
  std::vector<WrittenAreaTruth> writtenAreas;
  PageTruth page;
  bool operator==(const CardTruth& other) const;
};

struct GeneratedCard {
  CardRequest request;   // as resolved: answers and code filled in
  CardTruth truth;
  cv::Mat image;   // 8-bit grey, as decoded from bytes
  std::vector<uchar> bytes;  // the encoded image file
};

std::optional<GeneratedCard> GenerateCard(const CardRequest& request, std::string* error);

const char* MarkStyleName(MarkStyle style);  // "fill", "tick", "erased", "solid", "partial"
std::optional<MarkStyle> MarkStyleByName(const std::string& name);

// Checks a request's values; the message names the first bad one.
bool ValidateRequest(const CardRequest& request, std::string* error);

}  // namespace cardgen
