// Feeds images made from arbitrary bytes (size, pixels, drawn marks, bars
// and box grids, corner points) to the corner search, the finder-pattern
// search, the perspective correction, the version mark, the answer code's
// two passes and lattice branch, the fixed-layout block reader, the
// option-box readers, the card readings and template analysis. Any fault is
// a finding; results are checked only for what every input must satisfy.
//
// Images stay at most kMaxSide pixels a side and kMaxPixels in all (the
// seed cards' 320 x 400): the marks are still found at that size, and
// under ASan larger images cost more in page faults and clearing than in
// the code under test. Below 128 KB an image comes from ASan's reused size
// classes; above, every one is a fresh mapping.
//
// Input: width and height (16 bits each, little-endian), how the image is
// made (and, above that, the turn of a straightened card), which road it
// takes, four corner points (32-bit floats), then the bytes the image is
// made from.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "vezezevora/boxes/answer_bubbles.h"
#include "vezezevora/card_readings.h"
#include "vezezevora/card_template.h"
#include "vezezevora/code/first_pass.h"
#include "vezezevora/code/lattice_code.h"
#include "vezezevora/code/second_pass.h"
#include "vezezevora/common/inspection_display.h"
#include "vezezevora/corners/corner_location.h"
#include "vezezevora/corners/corner_mark_reader.h"
#include "vezezevora/corners/perspective_correction.h"
#include "vezezevora/layout/fixed_layout_readers.h"
#include "vezezevora/layout/sheet_layout.h"
#include "vezezevora/layout/template_learning.h"
#include "vezezevora/layout/version_mark.h"

namespace {

constexpr int kMaxSide = 400;
constexpr int kMaxPixels = 320 * 400;

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int Int16() { return Byte() | (Byte() << 8); }
  float Float() {
    uint32_t bits = static_cast<uint32_t>(Byte()) | (static_cast<uint32_t>(Byte()) << 8) |
                    (static_cast<uint32_t>(Byte()) << 16) | (static_cast<uint32_t>(Byte()) << 24);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  const uint8_t* Rest(size_t* count) {
    *count = size_ - std::min(at_, size_);
    return data_ + std::min(at_, size_);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void Crash(const char* what) {
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

// Pixels repeated from the bytes.
void FillTiled(cv::Mat& image, ByteReader& bytes) {
  size_t count = 0;
  const uint8_t* rest = bytes.Rest(&count);
  if (count == 0) return;
  size_t k = 0;
  for (int y = 0; y < image.rows; ++y) {
    for (int x = 0; x < image.cols; ++x) image.at<uint8_t>(y, x) = rest[k++ % count];
  }
}

void DrawMark(cv::Mat& image, cv::Point centre, int module, int ink, int paper) {
  for (int side : {7, 5, 3}) {
    int half = side * module / 2;
    cv::rectangle(image, cv::Rect(centre.x - half, centre.y - half, side * module, side * module),
                  cv::Scalar(side == 5 ? paper : ink), cv::FILLED);
  }
}

// Marks, rings and bars drawn at places and sizes from the bytes, so that
// the searches meet shapes close to what they look for.
void DrawShapes(cv::Mat& image, ByteReader& bytes) {
  image.setTo(bytes.Byte());
  while (!bytes.empty()) {
    int kind = bytes.Byte() % 3;
    cv::Point centre(bytes.Int16() % (image.cols + 1), bytes.Int16() % (image.rows + 1));
    int module = 1 + bytes.Byte() % 24;
    int ink = bytes.Byte();
    int paper = bytes.Byte();
    if (kind == 0) {
      DrawMark(image, centre, module, ink, paper);
    } else if (kind == 1) {
      cv::rectangle(image, cv::Rect(centre.x, centre.y, module * (1 + bytes.Byte()), module), cv::Scalar(ink),
                    cv::FILLED);
    } else {
      cv::circle(image, centre, module * 2, cv::Scalar(ink), 1 + module / 4);
    }
  }
}

// A card: four marks near the corners, a row of bars, then the rest of the
// bytes as speckles, so that the whole road is taken with odd details.
void DrawCard(cv::Mat& image, ByteReader& bytes) {
  int paper = 128 + bytes.Byte() / 2;
  int ink = bytes.Byte() / 2;
  image.setTo(paper);
  // Modules up to a 25th of the shorter side, as on a card at any scan size.
  int module = 1 + bytes.Byte() % (1 + std::min(image.cols, image.rows) / 25);
  int inset = 4 * module + bytes.Byte() % (1 + image.cols / 10);
  const cv::Point corners[4] = {{inset, inset},
                                {image.cols - inset, inset},
                                {image.cols - inset, image.rows - inset},
                                {inset, image.rows - inset}};
  for (const cv::Point& corner : corners) {
    cv::Point jitter(bytes.Byte() % 9 - 4, bytes.Byte() % 9 - 4);
    DrawMark(image, corner + jitter, module, ink, paper);
  }
  int rowY = image.rows * bytes.Byte() / 256;
  int barHeight = 1 + image.rows * (bytes.Byte() % 16) / 800;
  int x = image.cols / 20;
  for (int bars = bytes.Byte() % 7; bars > 0; --bars) {
    int width = image.cols * (1 + bytes.Byte()) / 512;
    cv::rectangle(image, cv::Rect(x, rowY, width, barHeight), cv::Scalar(ink), cv::FILLED);
    x += width + image.cols * (bytes.Byte() % 16) / 680;
  }
  while (!bytes.empty()) {
    cv::Point at(bytes.Int16() % (image.cols + 1), bytes.Int16() % (image.rows + 1));
    cv::circle(image, at, bytes.Byte() % 8, cv::Scalar(bytes.Byte()), cv::FILLED);
  }
}

// A framed grid of boxes, some filled, with lines and bars: the shapes that
// the code readers, the block reader and template analysis take apart.
void DrawGrid(cv::Mat& image, ByteReader& bytes) {
  const int paper = 128 + bytes.Byte() / 2;
  const int ink = bytes.Byte() / 2;
  image.setTo(paper);
  cv::Rect frame(bytes.Int16() % (image.cols + 1), bytes.Int16() % (image.rows + 1), bytes.Int16() % (image.cols + 1),
                 bytes.Int16() % (image.rows + 1));
  cv::rectangle(image, frame, cv::Scalar(ink), 1 + bytes.Byte() % 4);
  const int columns = 1 + bytes.Byte() % 12;
  const int rows = 1 + bytes.Byte() % 12;
  // Boxes and gaps in proportion to the image, so that a grid of twelve
  // still fits a small one.
  const int boxWidth = 1 + bytes.Byte() % (1 + image.cols / 20);
  const int boxHeight = 1 + bytes.Byte() % (1 + image.rows / 40);
  const int pitchX = boxWidth + bytes.Byte() % (1 + image.cols / 40);
  const int pitchY = boxHeight + bytes.Byte() % (1 + image.rows / 40);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      cv::Rect box(frame.x + 4 + c * pitchX, frame.y + 4 + r * pitchY, boxWidth, boxHeight);
      const bool filled = (bytes.Byte() & 7) == 0;
      cv::rectangle(image, box, cv::Scalar(ink), filled ? cv::FILLED : 1);
    }
  }
  while (!bytes.empty()) {
    cv::Point from(bytes.Int16() % (image.cols + 1), bytes.Int16() % (image.rows + 1));
    cv::Point to(bytes.Int16() % (image.cols + 1), bytes.Int16() % (image.rows + 1));
    cv::line(image, from, to, cv::Scalar(bytes.Byte()), 1 + bytes.Byte() % 6);
  }
}

void CheckPoints(const std::vector<cv::Point2f>& points, const cv::Mat& image) {
  for (const cv::Point2f& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) Crash("a corner that is not finite");
    if (p.x < -1 || p.y < -1 || p.x > image.cols + 1 || p.y > image.rows + 1) Crash("a corner outside the image");
  }
}

void ReadMark(RecognitionContext& context, cv::Mat& image) {
  std::string version;
  unsigned char flip = 0;
  int32_t rowY = 0, rowHeight = 0;
  cv::Size before = image.size();
  ReadVersionMark(context, image, version, flip, rowY, rowHeight);
  if (image.size() != before) Crash("the version mark changed the image's size");
}

// The mark is read on the straightened card as it comes: the driver's
// 680 x 800 copy would cost every run tens of milliseconds under ASan, the
// mark is read here at every size anyway, and marksight_image_fuzzer takes
// the driver's whole road.
void Straighten(RecognitionContext& context, const cv::Mat& image, const std::vector<cv::Point2f>& ordered,
                int angle) {
  cv::Mat straight = StraightenCard(image, ordered[0], ordered[1], ordered[3], ordered[2], angle);
  if (straight.empty()) Crash("no straightened card");
  if (straight.rows != std::max(image.cols, image.rows) || straight.cols != std::min(image.cols, image.rows))
    Crash("a straightened card of another size than the image");
  ReadMark(context, straight);
}

bool IsCodeText(const std::string& code, const char* allowed) {
  return code.find_first_not_of(allowed) == std::string::npos;
}

void ReadCodeBySecondPass(const cv::Mat& image) {
  RecognitionContext context;
  std::string code = "unchanged";
  const int result = ReadAnswerCodeArea(context, image, code);
  if (result != 0 && result != 1004) Crash("the second pass gave another result than 0 or 1004");
  if (result == 1004 && code != "unchanged") Crash("a failed second pass changed the code");
  if (result == 0 && (code.size() != 9 || !IsCodeText(code, "0123456789-"))) Crash("a second-pass code of bad form");
}

// The cell reader on the image as its own area, at whatever size it has.
void ReadCodeCellsOf(const cv::Mat& image) {
  RecognitionContext context;
  std::string cells;
  const int direct = ReadCodeCells(image, context, cells);
  if (direct != 0 && direct != 1004) Crash("the cell reader gave another result than 0 or 1004");
}

// A float from the bytes as an int, without the undefined conversion of
// values outside int's range.
int ClampedInt(float value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::fmax(-1e6f, std::fmin(1e6f, value)));
}

// The lattice's offsets, periods, gaps and constant come from the corner
// points, which this road does not otherwise use.
void ReadCodeByLattice(const cv::Mat& image, const std::vector<cv::Point2f>& given) {
  std::string code;
  const int result = ReadAnswerCodeByLattice(image, code);
  if (result != 0 && result != -1) Crash("the lattice branch gave another result than 0 or -1");
  if (result == 0 && (code.size() != 9 || !IsCodeText(code, "0123456789"))) Crash("a clean lattice code of bad form");
  // A lattice of any offsets, periods and gaps: cells must stay in the image.
  std::string reading = "unchanged";
  const int read = ReadLatticeCode(reading, image, ClampedInt(given[3].x) % 64, ClampedInt(given[2].x),
                                   ClampedInt(given[2].y), given[0].x, given[0].y, given[1].x, given[1].y);
  if (read != 0 && read != -1) Crash("the lattice reader gave another result than 0 or -1");
  if (read == -1 && reading != "unchanged") Crash("a failed lattice reading changed the code");
  if (read == 0 && !IsCodeText(reading, "0123456789-+?")) Crash("a lattice reading of bad form");
}

void ReadCodeByFirstPass(const cv::Mat& band) {
  std::string code;
  const int result = ReadAnswerCode(code, band);
  if (result != 0 && result != -1) Crash("the first pass gave another result than 0 or -1");
  if (code.size() > 9 || !IsCodeText(code, "0123456789-")) Crash("a first-pass code of bad form");
}

void CheckAnswers(const CardResultRecord& record, int questions) {
  if (static_cast<int>(record.answers.size()) > questions) Crash("more answers than the layout's questions");
  for (const auto& [question, options] : record.answers) {
    if (question < 1 || question > questions) Crash("a question outside the layout");
    for (const auto& [option, mark] : options) {
      if (option < 1 || option > 4 || (mark != 0 && mark != 1)) Crash("an option of bad form");
    }
  }
}

void ReadBlocks680x800(const cv::Mat& image) {
  RecognitionContext context;
  CardResultRecord record;
  const int result = ReadAnswers680x800(context, image, record);
  if (result != 0 && result != 1003) Crash("the 680 x 800 blocks gave another result than 0 or 1003");
  if (result == 0 && record.answers.size() != 60) Crash("the 680 x 800 blocks read but not 60 questions");
  CheckAnswers(record, 60);
  if (context.displayFlag) Crash("the block reader left the display flag on");
}

void ReadBlocks640x945(const cv::Mat& image) {
  RecognitionContext context;
  SheetLayout layout;
  InitSheetLayout640x945(layout);
  CardResultRecord tall;
  const int read = ReadAnswersWithLayout(context, image, tall, layout);
  if (read != 0 && read != 1003) Crash("the 640 x 945 blocks gave another result than 0 or 1003");
  CheckAnswers(tall, 80);
  if (context.displayFlag) Crash("the block reader left the display flag on");
}

void ReadBubbles(const cv::Mat& image) {
  AnswerMap answers{{1, {{1, 1}}}};
  AnswerMap sevenOfFive;
  int floating = 7;
  const int result = ReadAnswerBubbles(image, answers, sevenOfFive, &floating);
  if (result != 0 && result != -1) Crash("the option-box readers gave another result than 0 or -1");
  if (result == -1 && (answers != AnswerMap{{1, {{1, 1}}}} || !sevenOfFive.empty() || floating != 7))
    Crash("a card no reader fits changed the record");
}

// The reading of versions "1" and "3" on the image as a straightened card,
// with a version row from the input.
void ReadCard(const cv::Mat& image, int rowY) {
  RecognitionContext context;
  CardResultRecord record;
  std::string code;
  const int boxes = ReadCodeAndBoxes(context, image, rowY, record, code);
  if (boxes != 0 && boxes != -1 && boxes != 1003) Crash("the code-and-boxes reading gave an unknown result");
  if (code.size() > 9 || !IsCodeText(code, "0123456789-")) Crash("a card's code of bad form");
}

void ReadVersion5(const cv::Mat& image) {
  RecognitionContext context;
  CardResultRecord tall;
  std::string tallCode;
  const int version5 = ReadVersion5Card(context, image, tall, tallCode);
  if (version5 != 0 && version5 != -1 && version5 != 1003) Crash("the version-5 reading gave an unknown result");
  CheckAnswers(tall, 80);
}

void AnalyzeTemplate(const cv::Mat& image) {
  CardTemplate learnt;
  const int result = AnalyzeBlankCard(image, learnt);
  if (result != 0 && result != -1) Crash("template analysis gave another result than 0 or -1");
  if (result == -1 && !(learnt.toplines.empty() && learnt.btlines.empty() && learnt.lwidth == 0))
    Crash("a failed analysis wrote the template");
  if (result == 0 && (learnt.anchor[0] != 0 || learnt.anchor[1] != 0)) Crash("a learnt anchor not at the origin");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Template analysis waits for a key on its window; nothing may be shown.
  setenv("MARKSIGHT_INSPECTION", "off", 1);
  // Each run is short; OpenCV's worker threads cost more in handing work
  // over than they save on images this small.
  cv::setNumThreads(1);
  return 0;
}

// Which part of the road one input takes. Each input takes one, and a road
// takes one reader, so that every run stays short and the fuzzer gets
// through many. New roads go at the end: a seed's road byte keeps its road.
enum class Road {
  kContourSearch,
  kGivenPoints,
  kFinderSearch,
  kVersionMark,
  kSecondPass,
  kFirstPass,
  kLatticeBranch,
  kBlockReader,
  kOptionBoxes,
  kCardReadings,
  kTemplateAnalysis,
  kCodeCells,
  kBlockReader640x945,
  kVersion5Card,
  kCount
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader bytes(data, size);
  int width = 1 + bytes.Int16() % kMaxSide;
  int height = std::min(1 + bytes.Int16() % kMaxSide, kMaxPixels / width);
  const int modeByte = bytes.Byte();
  int mode = modeByte % 5;
  // The rest of the mode byte turns the straightened card or not.
  const int angle = modeByte / 5 % 2 == 0 ? 0 : 90;
  Road road = static_cast<Road>(bytes.Byte() % static_cast<int>(Road::kCount));
  std::vector<cv::Point2f> given = {{bytes.Float(), bytes.Float()}, {bytes.Float(), bytes.Float()},
                                    {bytes.Float(), bytes.Float()}, {bytes.Float(), bytes.Float()}};
  cv::Mat image(height, width, CV_8UC1, cv::Scalar(255));
  if (mode == 0) {
    FillTiled(image, bytes);
  } else if (mode == 1) {
    DrawShapes(image, bytes);
  } else if (mode == 2) {
    DrawCard(image, bytes);
  } else if (mode == 3) {
    DrawGrid(image, bytes);
  } else {
    // A tiny image blown up: large flat blocks and long edges.
    cv::Mat tiny(1 + height / 64, 1 + width / 64, CV_8UC1, cv::Scalar(0));
    FillTiled(tiny, bytes);
    cv::resize(tiny, image, image.size(), 0, 0, cv::INTER_NEAREST);
  }

  RecognitionContext context;
  switch (road) {
    case Road::kContourSearch: {
      std::vector<cv::Point2f> corners;
      int found = FindCornerMarks(corners, context, image);
      if (found != 0 && found != -1) Crash("FindCornerMarks gave another result than 0 or -1");
      if (corners.size() != (found == 0 ? 4u : 0u)) Crash("FindCornerMarks gave a wrong number of corners");
      CheckPoints(corners, image);
      std::vector<cv::Point2f> ordered;
      OrderCornerPoints(corners, ordered);
      if (ordered.size() > corners.size()) Crash("ordering made points");
      if (ordered.size() == 4) Straighten(context, image, ordered, angle);
      break;
    }
    case Road::kGivenPoints:
      // Points as a caller might pass them: anything at all.
      Straighten(context, image, given, angle);
      break;
    case Road::kFinderSearch: {
      std::vector<cv::Point2f> byFinder;
      int decoded = DecodeCornerMarks(context, image, byFinder);
      if (byFinder.size() != (decoded == 0 ? 4u : 0u)) Crash("DecodeCornerMarks gave a wrong number of corners");
      CheckPoints(byFinder, image);
      break;
    }
    case Road::kVersionMark:
      ReadMark(context, image);
      break;
    case Road::kSecondPass:
      ReadCodeBySecondPass(image);
      break;
    case Road::kFirstPass:
      ReadCodeByFirstPass(image);
      break;
    case Road::kLatticeBranch:
      ReadCodeByLattice(image, given);
      break;
    case Road::kBlockReader:
      ReadBlocks680x800(image);
      break;
    case Road::kBlockReader640x945:
      ReadBlocks640x945(image);
      break;
    case Road::kCodeCells:
      ReadCodeCellsOf(image);
      break;
    case Road::kVersion5Card:
      ReadVersion5(image);
      break;
    case Road::kOptionBoxes:
      ReadBubbles(image);
      break;
    case Road::kCardReadings:
      ReadCard(image, ClampedInt(given[0].x));
      break;
    case Road::kTemplateAnalysis:
      AnalyzeTemplate(image);
      break;
    case Road::kCount:
      break;
  }
  return 0;
}
