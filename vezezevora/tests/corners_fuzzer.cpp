// Feeds images made from arbitrary bytes (size, pixels, drawn marks and bars,
// corner points) to the corner search, the finder-pattern search, the
// perspective correction and the version mark. Any fault is a finding;
// results are checked only for what every input must satisfy.
//
// Input: width and height (16 bits each, little-endian), how the image is
// made, which road it takes, four corner points (32-bit floats), then the
// bytes the image is made from.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/corners/corner_location.h"
#include "vezezevora/corners/corner_mark_reader.h"
#include "vezezevora/corners/perspective_correction.h"
#include "vezezevora/layout/sheet_layout.h"
#include "vezezevora/layout/version_mark.h"

namespace {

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
  int module = 1 + bytes.Byte() % 16;
  int inset = 4 * module + bytes.Byte() % 64;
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

void Straighten(RecognitionContext& context, const cv::Mat& image, const std::vector<cv::Point2f>& ordered) {
  for (int angle : {0, 90}) {
    cv::Mat straight = StraightenCard(image, ordered[0], ordered[1], ordered[3], ordered[2], angle);
    if (straight.empty()) Crash("no straightened card");
    cv::Mat card = ResizeCardTo680x800(straight);
    ReadMark(context, card);
  }
}

}  // namespace

// Which part of the road one input takes. Each input takes one, so that
// every run stays short and the fuzzer gets through many.
enum class Road { kContourSearch, kGivenPoints, kFinderSearch, kVersionMark };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader bytes(data, size);
  int width = 1 + bytes.Int16() % 1200;
  int height = 1 + bytes.Int16() % 1200;
  int mode = bytes.Byte() % 4;
  Road road = static_cast<Road>(bytes.Byte() % 4);
  std::vector<cv::Point2f> given = {{bytes.Float(), bytes.Float()}, {bytes.Float(), bytes.Float()},
                                    {bytes.Float(), bytes.Float()}, {bytes.Float(), bytes.Float()}};
  cv::Mat image(height, width, CV_8UC1, cv::Scalar(255));
  if (mode == 0) {
    FillTiled(image, bytes);
  } else if (mode == 1) {
    DrawShapes(image, bytes);
  } else if (mode == 2) {
    DrawCard(image, bytes);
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
      if (ordered.size() == 4) Straighten(context, image, ordered);
      break;
    }
    case Road::kGivenPoints:
      // Points as a caller might pass them: anything at all.
      Straighten(context, image, given);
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
  }
  return 0;
}
