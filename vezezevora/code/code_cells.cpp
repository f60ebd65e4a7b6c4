// The cell technique: the cell rule, run and mark tests along rows and
// columns, the quarter turn the column tests walk on, and the cell search.
#include "vezezevora/code/code_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <opencv2/imgproc.hpp>

#include "vezezevora/common/inspection_display.h"

namespace {

// Samples src at the points that matrix maps dst's pixels to, measured
// from dst's centre, bilinearly, repeating src's border: the quadrangle
// sampling of the older interface for 8-bit images.
void GetQuadrangleSubPix(const cv::Mat& src, cv::Mat& dst, const cv::Matx23f& matrix) {
  cv::Matx23d m = matrix;
  const double dx = (dst.cols - 1) * 0.5;
  const double dy = (dst.rows - 1) * 0.5;
  // The translation is shifted so that pixel (dx, dy) of dst maps to the matrix's own translation;
  // a dst 11 pixels wide gives dx 5.
  m(0, 2) -= m(0, 0) * dx + m(0, 1) * dy;
  m(1, 2) -= m(1, 0) * dx + m(1, 1) * dy;
  // With WARP_INVERSE_MAP the matrix maps dst coordinates to src ones, as the older quadrangle
  // sampling did.
  cv::warpAffine(src, dst, m, dst.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
}

bool HasMarkedPixel(const cv::Mat& image, int x, int y, int length, int divisor) {
  // True for a pixel darker than 200 that starts a row segment holding more than length / divisor
  // pixels darker than 200.
  return image.at<uint8_t>(y, x) < 200 && SegmentHasMarks(image, length, 200, divisor, x, y);
}

bool IsCellSized(const cv::Rect& r) { return r.height >= 5 && r.height <= 20 && r.width >= 20 && r.width <= 50; }

}  // namespace

int CellMeanLevel(const cv::Mat& image, const cv::Rect& cell) {
  CV_Assert(image.empty() || image.type() == CV_8UC1);
  const cv::Rect r = cell & cv::Rect(0, 0, image.cols, image.rows);
  // A cell wholly outside the image reads as white.
  if (r.empty()) return 255;
  // A width of 30 gives 21: a dark run must pass 21 pixels within one row.
  const double longRun = 0.7 * r.width;
  int sum = 0;
  int count = 0;
  int run = 0;
  for (int y = r.y; y < r.y + r.height; ++y) {
    const uint8_t* row = image.ptr<uint8_t>(y);
    // A stroke ends with its row: carried on, the arms of an empty box at
    // the end of one row and the start of the next read as one stroke and
    // fill a blank code column.
    run = 0;
    for (int x = r.x; x < r.x + r.width; ++x) {
      const int v = row[x];
      sum += v;
      ++count;
      run = v < 100 ? run + 1 : 0;
      if (longRun < run) count = sum;
    }
  }
  // Only a cell dark from its first pixel to its last leaves count at 0.
  if (count == 0) return 0;
  return sum / count;
}

bool HasLongRunInRow(const cv::Mat& image, int length, int limit, int value, int start, int row) {
  CV_Assert(image.empty() || image.type() == CV_8UC1);
  if (row < 0 || row >= image.rows || start < 0 || start >= image.cols) return false;
  const uint8_t* pixels = image.ptr<uint8_t>(row);
  // The start pixel only seeds the reference; counting begins at the next pixel, so at most length
  // - 1 pixels are examined.
  int reference = pixels[start];
  int run = 0;
  for (int k = 1; k < length && k < image.cols - start; ++k) {
    const int v = pixels[start + k];
    // value > 0 counts pixels equal to value; value < 0 counts a non-white pixel equal to the one
    // before it; value 0 counts every pixel, so with limit 5 the result is true once k reaches 6.
    if (value > 0) {
      if (v == value) {
        ++run;
      } else {
        reference = v;
        run = 0;
      }
    } else if (value < 0) {
      if (v == reference && v != 255) {
        ++run;
      } else {
        reference = v;
        run = 0;
      }
    } else {
      ++run;
    }
    if (run > limit) return true;
  }
  return false;
}

bool HasLongRun(const cv::Mat& image, int length, RunDirection direction, int limit, int value, int start,
                int index) {
  if (direction == RunDirection::kAlongRow) return HasLongRunInRow(image, length, limit, value, start, index);
  // The column test rotates the whole image on every call and then walks a row of the result, with
  // index as the starting column and start as the row.
  return HasLongRunInRow(RotateQuarterTurn(image), length, limit, value, index, start);
}

cv::Mat RotateQuarterTurn(const cv::Mat& image) {
  if (image.empty()) return cv::Mat();
  const int w = image.cols;
  const int h = image.rows;
  // The canvas has room for the image at any angle: a 30 x 40 image gives a 60 x 60 canvas, its
  // diagonal of 50 plus 10.
  const int m = static_cast<int>(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h) + 10.0);
  cv::Mat canvas = cv::Mat::zeros(m, m, image.type());
  image.copyTo(canvas(cv::Rect((m + 1) / 2 - w / 2, (m + 1) / 2 - h / 2, w, h)));

  const double angle = 90 * CV_PI / 180;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // cos of 90 degrees is a tiny residue, not 0, so w * c adds almost nothing: a 30 x 40 image
  // gives a 41 x 31 result.
  const int outWidth = static_cast<int>(w * c + h * s + 1);
  const int outHeight = static_cast<int>(w * s + h * c + 1);
  const float half = static_cast<float>(m / 2);
  // A result pixel at offset (u, v) from the centre samples the canvas near (half + v, half - u),
  // a quarter turn about the canvas centre.
  const cv::Matx23f matrix(static_cast<float>(c), static_cast<float>(s), half, static_cast<float>(-s),
                           static_cast<float>(c), half);
  cv::Mat turned(outHeight, outWidth, image.type(), cv::Scalar(0));
  GetQuadrangleSubPix(canvas, turned, matrix);
  return turned;
}

bool SegmentHasMarks(const cv::Mat& image, int length, int level, int divisor, int start, int row) {
  CV_Assert(image.empty() || image.type() == CV_8UC1);
  // A zero divisor is refused first, since the final test divides by it.
  if (divisor == 0 || row < 0 || row >= image.rows) return false;
  const int64_t first = std::max<int64_t>(start, 0);
  const int64_t end = std::min<int64_t>(int64_t{start} + length, image.cols);
  const uint8_t* pixels = image.ptr<uint8_t>(row);
  int count = 0;
  for (int64_t x = first; x < end; ++x) {
    const int v = pixels[x];
    // level > 0 counts pixels darker than level, and level < 0 counts pixels brighter than -level;
    // level 0 counts none.
    if ((level > 0 && v < level) || (level < 0 && v > -level)) ++count;
  }
  // The bar uses the full length even when the segment is clipped at the image's edges: length 20
  // with divisor 4 needs six marked pixels.
  return count > length / divisor;
}

void PaintRow(cv::Mat& image, int y) { cv::line(image, cv::Point(0, y), cv::Point(image.cols, y), cv::Scalar(255), 1); }

void PaintColumn(cv::Mat& image, int x) {
  cv::line(image, cv::Point(x, 0), cv::Point(x, image.rows), cv::Scalar(255), 1);
}

void SeparateRowsWithoutMarks(const cv::Mat& image, cv::Mat& mask, int length, int divisor) {
  for (int y = 0; y < image.rows; ++y) {
    bool marked = false;
    for (int x = 0; x < image.cols && !marked; ++x) marked = HasMarkedPixel(image, x, y, length, divisor);
    if (!marked) PaintRow(mask, y);
  }
}

void SeparateColumnsWithoutMarks(const cv::Mat& image, cv::Mat& mask, int length, int divisor, int firstRow) {
  for (int x = 0; x < image.cols; ++x) {
    bool marked = false;
    for (int y = std::max(firstRow, 0); y < image.rows && !marked; ++y) {
      // The test still looks along row y starting at x, not down the column.
      marked = HasMarkedPixel(image, x, y, length, divisor);
    }
    if (!marked) PaintColumn(mask, x);
  }
}

std::vector<std::vector<cv::Point>> FindListedContours(const cv::Mat& mask) {
  std::vector<std::vector<cv::Point>> contours;
  if (mask.empty()) return contours;
  CV_Assert(mask.type() == CV_8UC1);
  cv::Mat work = mask.clone();
  // The one-pixel black frame keeps every traced region off the image edge, so each one comes out
  // closed.
  work.row(0).setTo(0);
  work.row(work.rows - 1).setTo(0);
  work.col(0).setTo(0);
  work.col(work.cols - 1).setTo(0);
  // RETR_LIST returns outer and inner contours alike with no hierarchy, and CHAIN_APPROX_NONE
  // keeps every boundary point.
  cv::findContours(work, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
  return contours;
}

MaskCells FindMaskCells(const cv::Mat& mask) {
  MaskCells found;
  std::vector<std::vector<cv::Point>> contours = FindListedContours(mask);
  for (std::vector<cv::Point>& contour : contours) {
    const cv::Rect r = cv::boundingRect(contour);
    if (!IsCellSized(r)) continue;
    found.cells.push_back(r);
    found.contours.push_back(std::move(contour));
  }
  return found;
}

void ShowMaskCells(bool show, const cv::Size& maskSize, const MaskCells& found, const cv::Mat& examined) {
  if (!show) return;
  cv::Mat drawn = cv::Mat::zeros(maskSize, CV_8UC1);
  for (size_t k = 0; k < found.contours.size(); ++k) {
    cv::drawContours(drawn, found.contours, static_cast<int>(k), cv::Scalar(cv::theRNG().uniform(0, 256)));
  }
  ShowInspectionImage("pImgTmp", drawn);
  ShowInspectionImage("pImgSrc", examined);
  WaitInspectionKey();
}
