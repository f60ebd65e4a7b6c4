// Digit decisions of the answer code's grid reader from masks and contrasts.
#include "vezezevora/code/digit_masks.h"

#include <algorithm>

#include <opencv2/core.hpp>

#include "vezezevora/boxes/reader_common.h"
#include "vezezevora/code/first_pass.h"

namespace {

// Rows above this cannot be held in a signed 32-bit mask.
constexpr size_t kMaskRows = 31;

bool HasRow(StripWord mask, size_t row) { return row < kMaskRows && (mask & (StripWord{1} << row)) != 0; }

size_t RowCount(const BlockMeasures& measures, size_t column) {
  return column < measures.size() ? std::min(measures[column].size(), kMaskRows) : 0;
}

// The contrasts of the rows set in mask, 0 elsewhere.
std::vector<int> MaskedContrasts(const BlockMeasures& measures, size_t column, StripWord mask) {
  std::vector<int> values(RowCount(measures, column), 0);
  for (size_t r = 0; r < values.size(); ++r)
    if (HasRow(mask, r)) values[r] = BoxContrast(measures, column, r);
  return values;
}

// Row of the largest value by a descending index sort, as the doubtful rows
// are ranked; -1 without rows.
int TopRowBySort(const std::vector<int>& values) {
  if (values.empty()) return -1;
  cv::Mat row(1, static_cast<int>(values.size()), CV_32S, const_cast<int*>(values.data()));
  cv::Mat order;
  cv::sortIdx(row, order, cv::SORT_EVERY_ROW | cv::SORT_DESCENDING);
  return order.at<int>(0, 0);
}

// How far a mark must stand above the printed digit of its row before a
// grid without a certain box takes it: blur at 150 dpi gives the printed
// digits of empty boxes contrasts of 15 to 26, up to and past the first
// level, within a few of each other; light pencil under the same blur
// measured 28 and more against digits of 15 to 25.
constexpr int kAbovePrintedDigit = 8;

// One round of promotions at the level of the contrasts accepted so far;
// the number of boxes promoted. Before any box is accepted a doubtful box
// must also clear the printed digit of its row by kAbovePrintedDigit.
int PromoteRound(const BlockMeasures& measures, DigitMasks& masks, std::vector<int>& accepted) {
  const int level = PromotionLevel(accepted);
  const bool noneAccepted = accepted.empty();
  int changes = 0;
  for (size_t k = 0; k < masks.doubtful.size() && k < masks.certain.size(); ++k) {
    for (size_t p = 0; p < RowCount(measures, k); ++p) {
      const int contrast = BoxContrast(measures, k, p);
      if (!HasRow(masks.doubtful[k], p) || contrast < level) continue;
      if (noneAccepted && contrast < PrintedDigitContrast(measures, p, k) + kAbovePrintedDigit) continue;
      const StripWord bit = StripWord{1} << p;
      masks.certain[k] |= bit;
      masks.doubtful[k] &= ~bit;
      accepted.push_back(contrast);
      ++changes;
      if (masks.certain[k] > 0) masks.doubtful[k] = 0;
    }
  }
  return changes;
}

// The lowest row of a grid column set in mask, -1 when none is.
int LowestRow(const BoxGrid& grid, size_t column, StripWord mask) {
  if (column >= grid.size()) return -1;
  const size_t rows = std::min(grid[column].size(), size_t{10});
  for (size_t r = 0; r < rows; ++r)
    if (HasRow(mask, r)) return static_cast<int>(r);
  return -1;
}

}  // namespace

int BoxContrast(const BlockMeasures& measures, size_t column, size_t row) {
  if (column >= measures.size() || row >= measures[column].size()) return 0;
  return measures[column][row].contrast;
}

uint32_t CardContrastLevel(const BlockMeasures& measures, const WordList& masks) {
  uint32_t sum = 0, n = 0;
  for (size_t k = 0; k < masks.size(); ++k) {
    for (size_t r = 0; r < RowCount(measures, k); ++r) {
      const int contrast = BoxContrast(measures, k, r);
      if (!HasRow(masks[k], r) || contrast == 0) continue;
      sum += static_cast<uint32_t>(contrast);
      ++n;
    }
  }
  return n == 0 ? 0 : (sum + n / 2) / n;
}

std::array<int, 3> ThresholdOffsets(uint32_t level) {
  // The option-box readers choose their three levels by the same table.
  return stripmarks::SensitivityLevels(static_cast<int>(std::min<uint32_t>(level, INT32_MAX)));
}

DigitMasks CombineLevels(const std::array<WordList, 3>& levels) {
  const size_t columns = std::max({levels[0].size(), levels[1].size(), levels[2].size()});
  DigitMasks masks;
  for (size_t x = 0; x < columns; ++x) {
    StripWord all = ~StripWord{0}, any = 0;
    for (const WordList& level : levels) {
      const StripWord mask = x < level.size() ? level[x] : 0;
      all &= mask;
      any |= mask;
    }
    masks.certain.push_back(all);
    masks.doubtful.push_back(all ^ any);
  }
  return masks;
}

void ResolveSeveralRows(const BlockMeasures& measures, DigitMasks& masks) {
  for (size_t x = 0; x < masks.certain.size() && x < masks.doubtful.size(); ++x) {
    if (masks.certain[x] > 0) {
      masks.doubtful[x] = 0;
      const std::vector<int> values = MaskedContrasts(measures, x, masks.certain[x]);
      const auto top = std::max_element(values.begin(), values.end());
      if (top != values.end() && *top != 0) masks.certain[x] = StripWord{1} << (top - values.begin());
    } else if (masks.doubtful[x] != 0) {
      const std::vector<int> values = MaskedContrasts(measures, x, masks.doubtful[x]);
      const int top = TopRowBySort(values);
      masks.doubtful[x] = top >= 0 && values[top] != 0 ? StripWord{1} << top : 0;
    }
  }
}

int PrintedDigitContrast(const BlockMeasures& measures, size_t row, size_t column) {
  std::vector<int> values;
  for (size_t k = 0; k < measures.size(); ++k) {
    const int contrast = BoxContrast(measures, k, row);
    if (k != column && contrast != 0) values.push_back(contrast);
  }
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

int PromotionLevel(const std::vector<int>& accepted) {
  if (accepted.empty()) return 20;
  const int m = stripmarks::RoundedMean(accepted);
  if (m >= 110) return 65;
  if (m >= 90) return 55;
  if (m >= 70) return 44;
  if (m >= 50) return 33;
  if (m >= 40) return 25;
  if (m >= 30) return 20;
  if (m >= 25) return 18;
  return 16;
}

int FinalPromotionLevel(int smallest) {
  const int f = smallest;
  if (f <= 16) return f - 2;
  if (f <= 19) return f - 3;
  if (f <= 24) return 17;
  if (f <= 32) return 19;
  if (f <= 42) return 23;
  if (f <= 52) return f - 20;
  if (f <= 62) return f - 25;
  if (f <= 72) return f - 30;
  return f - 35;
}

void RefineDoubtful(const BlockMeasures& measures, DigitMasks& masks) {
  if (std::all_of(masks.doubtful.begin(), masks.doubtful.end(), [](StripWord m) { return m == 0; })) return;
  std::vector<int> accepted;
  for (size_t k = 0; k < masks.certain.size(); ++k) {
    for (size_t r = 0; r < RowCount(measures, k); ++r) {
      const int contrast = BoxContrast(measures, k, r);
      if (HasRow(masks.certain[k], r) && contrast != 0) accepted.push_back(contrast);
    }
  }
  while (PromoteRound(measures, masks, accepted) > 0) {
  }
  if (accepted.empty()) return;
  const int level = FinalPromotionLevel(*std::min_element(accepted.begin(), accepted.end()));
  for (size_t k = 0; k < masks.certain.size() && k < masks.doubtful.size(); ++k) {
    const uint32_t doubtful = static_cast<uint32_t>(masks.doubtful[k]);
    if (masks.certain[k] != 0 || doubtful == 0) continue;
    const uint32_t lowest = doubtful & (~doubtful + 1);
    if (doubtful != lowest) continue;
    const size_t row = static_cast<size_t>(__builtin_ctz(lowest));
    if (BoxContrast(measures, k, row) >= level) {
      masks.certain[k] = static_cast<StripWord>(lowest);
      masks.doubtful[k] = static_cast<StripWord>(doubtful & ~lowest);
    }
  }
}

std::string BuildCode(const BoxGrid& grid, const WordList& certain) {
  std::string code;
  for (size_t k = 0; k < grid.size(); ++k) {
    const int row = LowestRow(grid, k, k < certain.size() ? certain[k] : 0);
    code.push_back(row < 0 ? '-' : static_cast<char>('0' + row));
  }
  return code;
}

int DecideCode(std::string& code, const BoxGrid& grid, const WordList& doubtful) {
  if (TrimDashes(code).empty()) {
    code.clear();
    return 0;
  }
  if (TrimDashes(code).find('-') != std::string::npos) return -1;
  if (code[0] != '-') return 0;
  for (size_t k = 0; k < code.size() && code[k] == '-'; ++k) {
    const int row = LowestRow(grid, k, k < doubtful.size() ? doubtful[k] : 0);
    if (row >= 0) code[k] = static_cast<char>('0' + row);
  }
  const std::string trimmed = TrimDashes(code);
  return trimmed.find('-') == std::string::npos && code[0] != '-' ? 0 : -1;
}
