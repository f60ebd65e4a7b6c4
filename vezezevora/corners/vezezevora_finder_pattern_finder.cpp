// The corner-mark finder, step for step zxing's QR finder-pattern search
// with the changes for four marks. Every read of the bit matrix stays inside
// the image (the matrix answers "light" outside it in any case).
#include "vezezevora/corners/vezezevora_finder_pattern_finder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "vezezevora/corners/reader_exception.h"

namespace zxing::qrcode {

namespace {

// Each cross-check returns this on failure, and callers test for it with std::isnan, since NaN
// never compares equal to itself.
constexpr float kNoCenter = std::numeric_limits<float>::quiet_NaN();
constexpr size_t kWanted = 4;

int Total(const int stateCount[5]) {
  return stateCount[0] + stateCount[1] + stateCount[2] + stateCount[3] + stateCount[4];
}

// Used after a five-run window fails. The last dark, light, dark runs become the first three, and
// the current light pixel starts run 3 with a count of one. The caller must then set the state to
// 3. For example, {2,2,6,2,2} becomes {6,2,2,1,0}.
void ShiftCountsByTwo(int stateCount[5]) {
  stateCount[0] = stateCount[2];
  stateCount[1] = stateCount[3];
  stateCount[2] = stateCount[4];
  stateCount[3] = 1;
  stateCount[4] = 0;
}

void ClearCounts(int stateCount[5]) {
  for (int k = 0; k < 5; ++k) stateCount[k] = 0;
}

// Divides by the list size, so an empty list would give NaN. Its only caller runs with more than
// four candidates.
float MeanModuleSize(const std::vector<std::shared_ptr<FinderPattern>>& patterns) {
  float total = 0.0f;
  for (const auto& pattern : patterns) total += pattern->getEstimatedModuleSize();
  return total / static_cast<float>(patterns.size());
}

// Keeps the candidates that keep returns true for, walking the list from its
// start, and stops dropping as soon as only four remain.
template <typename Keep>
void DropUntilFour(std::vector<std::shared_ptr<FinderPattern>>& patterns, Keep keep) {
  // Candidates are judged in list order, and dropping stops once four are left, so the list's
  // order decides which ones fall. Take six candidates where those at positions 0, 1 and 4 fail:
  // positions 0 and 1 are dropped, and position 4 is kept because only four remain. If fewer fail,
  // more than four survive.
  std::vector<std::shared_ptr<FinderPattern>> kept;
  size_t remaining = patterns.size();
  for (auto& pattern : patterns) {
    if (remaining > kWanted && !keep(*pattern)) {
      --remaining;
      continue;
    }
    kept.push_back(std::move(pattern));
  }
  patterns = std::move(kept);
}

}  // namespace

// slots_ is a four-element array, so any other count throws before anything is copied.
VezezevoraFinderPatternInfo::VezezevoraFinderPatternInfo(const std::vector<std::shared_ptr<FinderPattern>>& patterns) {
  if (patterns.size() != slots_.size()) throw IllegalArgumentException("four finder patterns expected");
  std::copy(patterns.begin(), patterns.end(), slots_.begin());
}

// The cell is floor(x / 32), floor(y / 32). A cell's list holds candidate positions in the order
// they were added or moved there.
void CandidateGrid::Add(int index, float x, float y) { cells_[Key(Cell(x), Cell(y))].push_back(index); }

// oldX and oldY must be the position the grid last recorded for index, so that the old key finds
// the cell holding it. A move within one cell changes nothing.
void CandidateGrid::Move(int index, float oldX, float oldY, float newX, float newY) {
  int64_t oldKey = Key(Cell(oldX), Cell(oldY));
  int64_t newKey = Key(Cell(newX), Cell(newY));
  if (oldKey == newKey) return;
  std::vector<int>& old = cells_[oldKey];
  old.erase(std::find(old.begin(), old.end(), index));
  cells_[newKey].push_back(index);
}

// For x = 40 and r = 10, Cell(50) - Cell(30) + 1 gives 2 columns. With the same y, the box covers
// 2 * 2 = 4 cells.
int64_t CandidateGrid::CellsCovered(float x, float y, float r) {
  return (Cell(x + r) - Cell(x - r) + 1) * (Cell(y + r) - Cell(y - r) + 1);
}

// Whole cells are returned, so indices may lie outside the box. They come in cell order, not list
// order, and the caller filters them.
void CandidateGrid::Collect(float x, float y, float r, std::vector<int>& indices) const {
  for (int64_t cy = Cell(y - r); cy <= Cell(y + r); ++cy) {
    for (int64_t cx = Cell(x - r); cx <= Cell(x + r); ++cx) {
      auto cell = cells_.find(Key(cx, cy));
      if (cell != cells_.end()) indices.insert(indices.end(), cell->second.begin(), cell->second.end());
    }
  }
}

VezezevoraFinderPatternFinder::VezezevoraFinderPatternFinder(std::shared_ptr<BitMatrix> image,
                                                             std::shared_ptr<ResultPointCallback> callback)
    : image_(std::move(image)), callback_(std::move(callback)) {}

// Every run must be non-empty, and the total at least 7 pixels. Each one-module run must lie
// within half a module of total / 7, and the centre within one and a half modules of three. For
// {2,2,6,2,2}, the module is 2 with a tolerance of 1, and every run fits exactly.
bool VezezevoraFinderPatternFinder::foundPatternCross(const int stateCount[5]) {
  for (int k = 0; k < 5; ++k) {
    if (stateCount[k] == 0) return false;
  }
  int totalModuleSize = Total(stateCount);
  if (totalModuleSize < 7) return false;
  float moduleSize = static_cast<float>(totalModuleSize) / 7.0f;
  float maxVariance = moduleSize / 2.0f;
  return std::abs(moduleSize - stateCount[0]) < maxVariance && std::abs(moduleSize - stateCount[1]) < maxVariance &&
         std::abs(3.0f * moduleSize - stateCount[2]) < 3.0f * maxVariance &&
         std::abs(moduleSize - stateCount[3]) < maxVariance && std::abs(moduleSize - stateCount[4]) < maxVariance;
}

// end is the first pixel past run 4. Subtracting runs 4 and 3 reaches the end of the centre run,
// and half the centre is then taken off. For {2,2,6,2,2} with end 14, the result is 14 - 2 - 2 - 3
// = 7.0.
float VezezevoraFinderPatternFinder::centerFromEnd(const int stateCount[5], int end) {
  return static_cast<float>(end - stateCount[4] - stateCount[3]) - stateCount[2] / 2.0f;
}

// Walks column centerJ from startI, first up and then down, counting the five runs. maxCount, the
// row's centre run, caps the outer runs. The outermost dark runs may end at the image edge, but
// the centre and light runs may not.
float VezezevoraFinderPatternFinder::crossCheckVertical(int startI, int centerJ, int maxCount,
                                                        int originalStateCountTotal) const {
  const BitMatrix& image = *image_;
  const int maxI = image.getHeight();
  int stateCount[5] = {0, 0, 0, 0, 0};

  // Up from the centre.
  int i = startI;
  while (i >= 0 && image.get(centerJ, i)) {
    stateCount[2]++;
    i--;
  }
  if (i < 0) return kNoCenter;
  // Upward runs fail only when they exceed maxCount. Downward runs fail as soon as they reach it.
  while (i >= 0 && !image.get(centerJ, i) && stateCount[1] <= maxCount) {
    stateCount[1]++;
    i--;
  }
  if (i < 0 || stateCount[1] > maxCount) return kNoCenter;
  while (i >= 0 && image.get(centerJ, i) && stateCount[0] <= maxCount) {
    stateCount[0]++;
    i--;
  }
  if (stateCount[0] > maxCount) return kNoCenter;

  // Down from the centre.
  i = startI + 1;
  while (i < maxI && image.get(centerJ, i)) {
    stateCount[2]++;
    i++;
  }
  if (i == maxI) return kNoCenter;
  while (i < maxI && !image.get(centerJ, i) && stateCount[3] < maxCount) {
    stateCount[3]++;
    i++;
  }
  if (i == maxI || stateCount[3] >= maxCount) return kNoCenter;
  while (i < maxI && image.get(centerJ, i) && stateCount[4] < maxCount) {
    stateCount[4]++;
    i++;
  }
  if (stateCount[4] >= maxCount) return kNoCenter;

  // A section more than 40% larger or smaller than the row's is taken for a
  // false positive.
  int stateCountTotal = Total(stateCount);
  // With a row total of 14, a column total passes only when it differs by at most 5, since 5 * 6 =
  // 30 >= 28.
  if (5 * std::abs(stateCountTotal - originalStateCountTotal) >= 2 * originalStateCountTotal) return kNoCenter;
  return foundPatternCross(stateCount) ? centerFromEnd(stateCount, i) : kNoCenter;
}

// The same walk as crossCheckVertical, along row centerI from column startJ.
float VezezevoraFinderPatternFinder::crossCheckHorizontal(int startJ, int centerI, int maxCount,
                                                          int originalStateCountTotal) const {
  const BitMatrix& image = *image_;
  const int maxJ = image.getWidth();
  int stateCount[5] = {0, 0, 0, 0, 0};

  int j = startJ;
  while (j >= 0 && image.get(j, centerI)) {
    stateCount[2]++;
    j--;
  }
  if (j < 0) return kNoCenter;
  while (j >= 0 && !image.get(j, centerI) && stateCount[1] <= maxCount) {
    stateCount[1]++;
    j--;
  }
  if (j < 0 || stateCount[1] > maxCount) return kNoCenter;
  while (j >= 0 && image.get(j, centerI) && stateCount[0] <= maxCount) {
    stateCount[0]++;
    j--;
  }
  if (stateCount[0] > maxCount) return kNoCenter;

  j = startJ + 1;
  while (j < maxJ && image.get(j, centerI)) {
    stateCount[2]++;
    j++;
  }
  if (j == maxJ) return kNoCenter;
  while (j < maxJ && !image.get(j, centerI) && stateCount[3] < maxCount) {
    stateCount[3]++;
    j++;
  }
  if (j == maxJ || stateCount[3] >= maxCount) return kNoCenter;
  while (j < maxJ && image.get(j, centerI) && stateCount[4] < maxCount) {
    stateCount[4]++;
    j++;
  }
  if (stateCount[4] >= maxCount) return kNoCenter;

  // The horizontal check is stricter: within 20% of the row's size.
  int stateCountTotal = Total(stateCount);
  // With a row total of 14, a difference of 3 already fails, since 15 >= 14. Totals from 12 to 16
  // pass.
  if (5 * std::abs(stateCountTotal - originalStateCountTotal) >= originalStateCountTotal) return kNoCenter;
  return foundPatternCross(stateCount) ? centerFromEnd(stateCount, j) : kNoCenter;
}

// j is the first pixel past the row's fifth run. The vertical check finds the centre row, and the
// horizontal check on that row refines the column. The result is true for a new or merged
// candidate, and false only when a cross-check fails.
bool VezezevoraFinderPatternFinder::handlePossibleCenter(const int stateCount[5], int i, int j) {
  int stateCountTotal = Total(stateCount);
  float centerJ = centerFromEnd(stateCount, j);
  float centerI = crossCheckVertical(i, static_cast<int>(centerJ), stateCount[2], stateCountTotal);
  if (std::isnan(centerI)) return false;
  centerJ = crossCheckHorizontal(static_cast<int>(centerJ), static_cast<int>(centerI), stateCount[2], stateCountTotal);
  if (std::isnan(centerJ)) return false;

  float estimatedModuleSize = static_cast<float>(stateCountTotal) / 7.0f;
  int same = firstAboutEqual(estimatedModuleSize, centerI, centerJ);
  if (same >= 0) {
    std::shared_ptr<FinderPattern>& center = possibleCenters_[static_cast<size_t>(same)];
    auto combined = center->combineEstimate(centerI, centerJ, estimatedModuleSize);
    // The grid is moved before center is overwritten, because Move needs the old coordinates still
    // held by center.
    grid_.Move(same, center->getX(), center->getY(), combined->getX(), combined->getY());
    center = combined;
    // confirmed_ is a set, so a candidate that is already confirmed is not added twice.
    if (center->getCount() >= kCenterQuorum) confirmed_.insert(same);
    return true;
  }
  auto pattern = std::make_shared<FinderPattern>(centerJ, centerI, estimatedModuleSize);
  AddCandidate(pattern);
  if (callback_) callback_->foundPossibleResultPoint(*pattern);
  return true;
}

// The grid and confirmed_ identify candidates by list position. They stay consistent only while
// the list grows at its end or is rebuilt through setPossibleCenters.
void VezezevoraFinderPatternFinder::AddCandidate(std::shared_ptr<FinderPattern> pattern) {
  int index = static_cast<int>(possibleCenters_.size());
  grid_.Add(index, pattern->getX(), pattern->getY());
  if (pattern->getCount() >= kCenterQuorum) confirmed_.insert(index);
  possibleCenters_.push_back(std::move(pattern));
}

// Returns the lowest matching index, or -1 when none matches. When the box covers at least as many
// cells as there are candidates, a plain scan costs no more than the grid. The grid path sees only
// candidates whose cells lie within moduleSize of (j, i).
int VezezevoraFinderPatternFinder::firstAboutEqual(float moduleSize, float i, float j) const {
  const int count = static_cast<int>(possibleCenters_.size());
  // The first match in list order, whichever way it is looked for.
  if (CandidateGrid::CellsCovered(j, i, moduleSize) >= count) {
    for (int k = 0; k < count; ++k) {
      if (possibleCenters_[static_cast<size_t>(k)]->aboutEquals(moduleSize, i, j)) return k;
    }
    return -1;
  }
  std::vector<int> near;
  grid_.Collect(j, i, moduleSize, near);
  int first = -1;
  // near is unordered, so the smallest matching index is kept. Indices above the current best skip
  // the aboutEquals call.
  for (int k : near) {
    if ((first < 0 || k < first) && possibleCenters_[static_cast<size_t>(k)]->aboutEquals(moduleSize, i, j)) first = k;
  }
  return first;
}

// Candidates are re-added in order, so the grid and confirmed_ use the new positions.
void VezezevoraFinderPatternFinder::setPossibleCenters(std::vector<std::shared_ptr<FinderPattern>> centers) {
  possibleCenters_.clear();
  grid_.Clear();
  confirmed_.clear();
  for (auto& pattern : centers) AddCandidate(std::move(pattern));
}

// Takes the two confirmed candidates with the lowest list positions. For a = (100, 50) and b =
// (300, 52), dx - dy is 198, so the skip is 99 rows. Stacked marks give a zero or negative skip.
// hasSkipped_ is set even when the caller then does not jump.
int VezezevoraFinderPatternFinder::findRowSkip() {
  if (possibleCenters_.size() <= 1 || confirmed_.size() < 2) return 0;
  // Two confirmed centres: the next marks are probably about as far below
  // as these two are apart, so the rows in between can be skipped.
  auto first = confirmed_.begin();
  const FinderPattern& a = *possibleCenters_[static_cast<size_t>(*first)];
  const FinderPattern& b = *possibleCenters_[static_cast<size_t>(*std::next(first))];
  hasSkipped_ = true;
  float dx = std::abs(a.getX() - b.getX());
  float dy = std::abs(a.getY() - b.getY());
  return static_cast<int>(dx - dy) / 2;
}

bool VezezevoraFinderPatternFinder::haveMultiplyConfirmedCenters() const {
  if (confirmed_.size() < kWanted) return false;
  int confirmedCount = 0;
  float totalModuleSize = 0.0f;
  for (const auto& pattern : possibleCenters_) {
    if (pattern->getCount() >= kCenterQuorum) {
      confirmedCount++;
      totalModuleSize += pattern->getEstimatedModuleSize();
    }
  }
  if (confirmedCount < static_cast<int>(kWanted)) return false;
  // Enough when the module sizes of all candidates agree within 5% overall.
  float average = totalModuleSize / static_cast<float>(possibleCenters_.size());
  float totalDeviation = 0.0f;
  for (const auto& pattern : possibleCenters_) {
    totalDeviation += std::abs(pattern->getEstimatedModuleSize() - average);
  }
  return totalDeviation <= 0.05f * totalModuleSize;
}

// Scans every iSkip-th row with a five-state run counter. Even states count dark runs and odd
// states light runs. It stops early once enough candidates are confirmed, then selects four. For a
// height of 1000, iSkip is 3000 / 228 = 13. Trying harder always gives 3.
std::shared_ptr<VezezevoraFinderPatternInfo> VezezevoraFinderPatternFinder::Find(const DecodeHints& hints) {
  const bool tryHarder = hints.getTryHarder();
  const BitMatrix& matrix = *image_;
  const int maxI = matrix.getHeight();
  const int maxJ = matrix.getWidth();

  // Without trying harder, skip rows as if the largest pattern took a
  // quarter of the height.
  int iSkip = static_cast<int>((int64_t{3} * maxI) / (4 * kMaxModules));
  if (iSkip < kMinSkip || tryHarder) iSkip = kMinSkip;

  bool done = false;
  int stateCount[5];
  for (int i = iSkip - 1; i < maxI && !done; i += iSkip) {
    ClearCounts(stateCount);
    int currentState = 0;
    // zxing tests for enough confirmed centres after every hit of a row once
    // rows have been skipped, and only the row's last answer counts; since
    // every later hit tests again, one test at the row's end on the list as
    // it then is gives that same answer.
    bool testAtRowEnd = false;
    for (int j = 0; j < maxJ; j++) {
      if (matrix.get(j, i)) {
        // Dark pixel: a light run ends here.
        if ((currentState & 1) == 1) currentState++;
        stateCount[currentState]++;
        continue;
      }
      // Light pixel.
      if ((currentState & 1) == 1) {
        stateCount[currentState]++;
        continue;
      }
      // Light pixels before any dark one go into run 1 while run 0 is still empty. That empty run
      // makes foundPatternCross reject the window.
      if (currentState != 4) {
        stateCount[++currentState]++;
        continue;
      }
      // The fifth run has ended: is it a pattern?
      if (!foundPatternCross(stateCount)) {
        ShiftCountsByTwo(stateCount);
        currentState = 3;
        continue;
      }
      // A failed cross-check keeps the last three runs, just as a failed proportion test does.
      if (!handlePossibleCenter(stateCount, i, j)) {
        ShiftCountsByTwo(stateCount);
        currentState = 3;
        continue;
      }
      // Every other row from now on: every row was found too slow to pay.
      iSkip = 2;
      if (hasSkipped_) {
        testAtRowEnd = true;
      } else {
        int rowSkip = findRowSkip();
        if (rowSkip > stateCount[2]) {
          // Jump towards the next marks, backing off by the centre run and
          // by the step that the loop is about to add.
          i += rowSkip - stateCount[2] - iSkip;
          j = maxJ - 1;
        }
      }
      currentState = 0;
      ClearCounts(stateCount);
    }
    // A pattern that touches the right edge.
    if (foundPatternCross(stateCount) && handlePossibleCenter(stateCount, i, maxJ)) {
      // The next row step becomes the width of the first dark run in pixels.
      iSkip = stateCount[0];
      if (hasSkipped_) testAtRowEnd = true;
    }
    if (testAtRowEnd) done = haveMultiplyConfirmedCenters();
  }

  return std::make_shared<VezezevoraFinderPatternInfo>(SelectBestPatterns());
}

// The threshold is the fourth-largest module size, and smaller ones are dropped from the list's
// start. Ties at the threshold are kept, so five sizes of 2.0 all stay. sizes[3] needs four
// candidates; this runs only with five or more.
void VezezevoraFinderPatternFinder::PruneSmallModules() {
  std::vector<float> sizes;
  for (const auto& pattern : possibleCenters_) sizes.push_back(pattern->getEstimatedModuleSize());
  std::sort(sizes.begin(), sizes.end(), std::greater<float>());
  const float threshold = sizes[3];
  DropUntilFour(possibleCenters_,
                [threshold](const FinderPattern& p) { return !(p.getEstimatedModuleSize() < threshold); });
}

// Candidates are sorted farthest from the mean first, so DropUntilFour drops the largest
// deviations first. For sizes 2, 2, 2, 2, 4, the mean is 2.4 and the standard deviation 0.8. The
// limit is max(0.48, 0.8) = 0.8, so only the 4 is dropped.
void VezezevoraFinderPatternFinder::RemoveOutliers() {
  const size_t n = possibleCenters_.size();
  float total = 0.0f;
  float square = 0.0f;
  for (const auto& pattern : possibleCenters_) {
    float size = pattern->getEstimatedModuleSize();
    total += size;
    square += size * size;
  }
  const float average = total / static_cast<float>(n);
  // Rounding can make the variance a hair below zero.
  const float stdDev = std::sqrt(std::max(0.0f, square / static_cast<float>(n) - average * average));
  std::sort(possibleCenters_.begin(), possibleCenters_.end(), [average](const auto& a, const auto& b) {
    return std::abs(b->getEstimatedModuleSize() - average) < std::abs(a->getEstimatedModuleSize() - average);
  });
  const float limit = std::max(0.2f * average, stdDev);
  DropUntilFour(possibleCenters_, [average, limit](const FinderPattern& p) {
    return !(std::abs(p.getEstimatedModuleSize() - average) > limit);
  });
}

// Candidates are sorted by sighting count, highest first, then by closeness to the mean size.
// std::sort is not stable, so full ties may change order.
void VezezevoraFinderPatternFinder::OrderByConfirmation() {
  const float average = MeanModuleSize(possibleCenters_);
  std::sort(possibleCenters_.begin(), possibleCenters_.end(), [average](const auto& a, const auto& b) {
    if (a->getCount() != b->getCount()) return a->getCount() > b->getCount();
    return std::abs(a->getEstimatedModuleSize() - average) < std::abs(b->getEstimatedModuleSize() - average);
  });
}

// Each step runs only while more than four candidates remain. The list itself is left holding the
// result, and the returned vector is a copy of it.
std::vector<std::shared_ptr<FinderPattern>> VezezevoraFinderPatternFinder::SelectBestPatterns() {
  if (possibleCenters_.size() < kWanted) throw ReaderException("Could not find three finder patterns");
  if (possibleCenters_.size() >= kWanted + 1) PruneSmallModules();
  if (possibleCenters_.size() > kWanted) RemoveOutliers();
  if (possibleCenters_.size() > kWanted) OrderByConfirmation();
  if (possibleCenters_.size() > kWanted) possibleCenters_.resize(kWanted);
  return possibleCenters_;
}

}  // namespace zxing::qrcode
