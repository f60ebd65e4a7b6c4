// The lattice branch of the answer-code reading.
#include "vezezevora/code/lattice_code.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "vezezevora/code/code_frame.h"
#include "vezezevora/code/digit_finders.h"
#include "vezezevora/common/local_means.h"

namespace {

// Tried in this order; each is the constant of one reading's threshold.
constexpr int kThresholdConstants[] = {5, 3, 7, 1, 9, 0, 10, -2, 12, -3, 13, -5, 15, 17, -7, -10, 21};

// Row r of the lattice stands for digit r, so ten rows cover the digits 0 to 9; a lattice with
// more rows is refused by ReadLatticeCode.
constexpr int kMaximumLatticeRows = 10;

// Ink pixels (255) of each column (dimension 0) or row (dimension 1).
std::vector<int32_t> InkCounts(const cv::Mat& binary, int dimension) {
  cv::Mat ink;
  // The compare yields 255 where a pixel is ink and 0 elsewhere; dividing by 255 turns that into 1
  // or 0, so each sum is a pixel count rather than a multiple of 255.
  cv::compare(binary, cv::Scalar(255), ink, cv::CMP_EQ);
  ink /= 255;
  cv::Mat sums;
  // Dimension 0 collapses the rows into one row, giving one count per image column; dimension 1
  // gives one count per image row.
  cv::reduce(ink, sums, dimension, cv::REDUCE_SUM, CV_32S);
  return std::vector<int32_t>(sums.begin<int32_t>(), sums.end<int32_t>());
}

int MarkSpacingAlong(const cv::Mat& binary, int dimension, bool closeFirst, int32_t& offset, float& period,
                     float& gap) {
  if (binary.empty() || binary.type() != CV_8UC1) return -1;
  return EstimateMarkSpacing(offset, period, gap, closeFirst, InkCounts(binary, dimension));
}

// Lattice values that keep every cell rectangle and every step of the scan
// finite; real estimates lie far inside these limits.
bool UsableLattice(int32_t xOffset, int32_t yOffset, float xPeriod, float yPeriod, float xGap, float yGap) {
  constexpr int32_t kLimit = 65536;
  for (float v : {xPeriod, yPeriod, xGap, yGap}) {
    if (!std::isfinite(v) || std::fabs(v) > kLimit) return false;
  }
  // Periods of at least 1 make each step of the CountCells loops advance, so the scan ends; the
  // limit keeps the cell corners within int range.
  return xPeriod >= 1 && yPeriod >= 1 && xOffset >= -kLimit && xOffset <= kLimit && yOffset >= -kLimit &&
         yOffset <= kLimit;
}

// The inked cells of the thresholded box: their counts row by row. Stops
// after one row more than a lattice may hold, as such a lattice is refused.
std::vector<std::vector<int32_t>> CountCells(const cv::Mat& binary, int32_t xOffset, int32_t yOffset, float xPeriod,
                                             float yPeriod, float markW, float markH) {
  const cv::Rect image(0, 0, binary.cols, binary.rows);
  std::vector<std::vector<int32_t>> lattice;
  // The loop runs while the cell's lower half still ends inside the image. The top of a cell may
  // start above the image; the clip below handles that.
  for (float y = static_cast<float>(yOffset); y < binary.rows - markH * 0.5; y += yPeriod) {
    std::vector<int32_t> row;
    for (float x = static_cast<float>(xOffset); x < binary.cols - markW * 0.5; x += xPeriod) {
      const cv::Rect cell(static_cast<int>(x - markW * 0.5), static_cast<int>(y - markH * 0.5),
                          static_cast<int>(markW), static_cast<int>(markH));
      // A cell wholly outside the image counts 0 ink rather than failing.
      const cv::Rect inside = cell & image;
      row.push_back(inside.empty() ? 0 : cv::countNonZero(binary(inside) == 255));
    }
    lattice.push_back(std::move(row));
    // The scan stops at eleven rows, one past the limit, so that ReadLatticeCode can see the
    // excess and refuse without scanning further rows.
    if (static_cast<int>(lattice.size()) > kMaximumLatticeRows) break;
  }
  return lattice;
}

// The character of lattice column c.
char ReadColumn(const std::vector<std::vector<int32_t>>& lattice, size_t c, bool clean, double area) {
  // For a mark area of 100, a clean lattice takes more than 33.3 pixels as filled and 10 or more
  // as doubtful; otherwise filled needs more than 50 and doubtful starts at 33.3.
  const double filledAbove = clean ? area / 3 : area / 2;
  const double doubtfulFrom = clean ? area / 10 : area / 3;
  int filled = 0;
  int lastFilledRow = -1;
  bool doubtful = false;
  for (size_t r = 0; r < lattice.size(); ++r) {
    const double count = lattice[r][c];
    if (count > filledAbove) {
      ++filled;
      lastFilledRow = static_cast<int>(r);
    } else if (count >= doubtfulFrom) {
      doubtful = true;
    }
  }
  // One doubtful cell makes the column '?', even when another cell of it is filled.
  if (doubtful) return '?';
  if (filled > 1) return '+';
  if (filled == 1) return static_cast<char>('0' + lastFilledRow);
  return '-';
}

bool IsCleanNumber(const std::string& reading) {
  return reading.size() == 9 && reading.find_first_of("?+-") == std::string::npos;
}

}  // namespace

int ColumnMarkSpacing(const cv::Mat& binary, int32_t& offset, float& period, float& gap) {
  return MarkSpacingAlong(binary, 0, true, offset, period, gap);
}

int RowMarkSpacing(const cv::Mat& binary, int32_t& offset, float& period, float& gap) {
  return MarkSpacingAlong(binary, 1, false, offset, period, gap);
}

int ReadLatticeCode(std::string& code, const cv::Mat& gray, int c, int32_t xOffset, int32_t yOffset, float xPeriod,
                    float yPeriod, float xGap, float yGap) {
  if (gray.empty() || gray.type() != CV_8UC1) return -1;
  if (!UsableLattice(xOffset, yOffset, xPeriod, yPeriod, xGap, yGap)) return -1;
  const float markW = xPeriod - xGap;
  const float markH = yPeriod - yGap;
  // The block is always odd: periods 20.5 and 18.2 sum to 38.7, truncated to 38, then 38 / 4 = 9
  // and 2 * 9 + 1 = 19.
  const int block = 2 * (static_cast<int>(xPeriod + yPeriod) / 4) + 1;
  if (block < 3) return -1;
  cv::Mat binary = LocalMeans(gray, block).Binarize(c);
  // Opening, erode then dilate, with a 9 by 3 rectangle removes ink narrower than 9 pixels across
  // or 3 pixels high. The default border value keeps the image edges from eating into the ink.
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(9, 3));
  const cv::Point anchor(-1, -1);
  const cv::Scalar border = cv::morphologyDefaultBorderValue();
  cv::erode(binary, binary, kernel, anchor, 1, cv::BORDER_CONSTANT, border);
  cv::dilate(binary, binary, kernel, anchor, 1, cv::BORDER_CONSTANT, border);

  const auto lattice = CountCells(binary, xOffset, yOffset, xPeriod, yPeriod, markW, markH);
  if (lattice.empty() || lattice.front().empty() || static_cast<int>(lattice.size()) > kMaximumLatticeRows) return -1;
  std::vector<int32_t> flat;
  for (const auto& row : lattice) flat.insert(flat.end(), row.begin(), row.end());
  // Every row must hold as many cells as the first, so ReadColumn can index each row by the first
  // row's column count.
  if (lattice.size() * lattice.front().size() != flat.size()) return -1;
  std::sort(flat.begin(), flat.end());
  // Most cells of a marked lattice are empty, so the 75th percentile measures background ink. With
  // 90 cells it is the count at index 67 after sorting.
  const double p75 = flat[(3 * flat.size()) / 4];
  const double area = markW * markH;
  // A background above a third of the mark area means the constant made the lattice too dark to
  // read.
  if (p75 > area / 3) return -1;
  const bool clean = p75 < area / 20;
  std::string reading;
  for (size_t col = 0; col < lattice.front().size(); ++col) reading += ReadColumn(lattice, col, clean, area);
  code = reading;
  return 0;
}

void CountLatticeVote(LatticeVotes& votes, const std::string& reading) {
  if (reading.size() != 9 || reading.find_first_of("?+") != std::string::npos) return;
  const size_t first = reading.find_first_not_of('-');
  if (first == std::string::npos) return;
  const size_t last = reading.find_last_not_of('-');
  // A '-' between the first and last digit is an inner blank: "--1234567" counts, "12-345678" does
  // not.
  if (reading.find('-', first) < last) return;
  ++votes[reading];
}

std::string LatticeVoteWinner(const LatticeVotes& votes) {
  std::string winner;
  int best = 0;
  // The map runs in byte order, so keeping the first of the highest count
  // settles a tie for the smaller reading.
  for (const auto& [reading, count] : votes) {
    if (winner.empty() || count > best) {
      winner = reading;
      best = count;
    }
  }
  return winner;
}

int ReadAnswerCodeByLattice(const cv::Mat& image, std::string& code) {
  cv::Rect box;
  if (LocateCodeBox(image, box) != 0) return -1;
  const cv::Mat view = image(box);
  // This fixed threshold serves only the spacing estimate; each reading thresholds the gray view
  // again with its own constant.
  const cv::Mat binary = LocalMeans(view, 51).Binarize(5);
  MarkSpacing x, y;
  if (ColumnMarkSpacing(binary, x.offset, x.period, x.gap) != 0) return -1;
  if (RowMarkSpacing(binary, y.offset, y.period, y.gap) != 0) return -1;
  LatticeVotes votes;
  // The first clean reading returns at once, so constants later in the list are not tried.
  for (int c : kThresholdConstants) {
    std::string reading;
    // The result is not checked: a failed read leaves reading empty, which neither IsCleanNumber
    // nor CountLatticeVote accepts.
    ReadLatticeCode(reading, view, c, x.offset, y.offset, x.period, y.period, x.gap, y.gap);
    if (IsCleanNumber(reading)) {
      code = reading;
      return 0;
    }
    CountLatticeVote(votes, reading);
  }
  // Without any vote, code stays as the caller passed it.
  if (!votes.empty()) code = LatticeVoteWinner(votes);
  return -1;
}
