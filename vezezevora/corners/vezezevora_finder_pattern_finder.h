// The corner-mark finder: searches a binarised card for marks shaped like
// QR finder patterns (dark, light, dark, light, dark in 1:1:3:1:1 along any
// line through the centre) and selects four of them. It is zxing's QR
// finder-pattern search, except that it wants four patterns instead of
// three, prunes candidates by module size first, and returns them in the
// order they were found rather than ordered geometrically.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "vezezevora/corners/bit_matrix.h"
#include "vezezevora/corners/finder_pattern.h"

namespace zxing::qrcode {

// Four patterns; slot k holds element k of the list it was built from. The
// slots carry no geometric meaning.
class VezezevoraFinderPatternInfo {
 public:
  // patterns must hold exactly four entries.
  explicit VezezevoraFinderPatternInfo(const std::vector<std::shared_ptr<FinderPattern>>& patterns);
  virtual ~VezezevoraFinderPatternInfo() = default;

  std::shared_ptr<FinderPattern> getSlot(int k) const { return slots_.at(static_cast<size_t>(k)); }

 private:
  std::array<std::shared_ptr<FinderPattern>, 4> slots_;
};

// Candidate positions in square cells; answers "which candidates lie within
// a box" without walking the whole list.
class CandidateGrid {
 public:
  void Add(int index, float x, float y);
  void Move(int index, float oldX, float oldY, float newX, float newY);
  void Clear() { cells_.clear(); }
  // Number of cells that a box of centre (x, y) and half-side r covers.
  static int64_t CellsCovered(float x, float y, float r);
  // Appends the indices of candidates whose cells the box covers.
  void Collect(float x, float y, float r, std::vector<int>& indices) const;

 private:
  static constexpr float kCellSide = 32.0f;
  static int64_t Cell(float value) { return static_cast<int64_t>(std::floor(value / kCellSide)); }
  static int64_t Key(int64_t cx, int64_t cy) { return (cx << 32) ^ (cy & 0xffffffff); }

  std::unordered_map<int64_t, std::vector<int>> cells_;
};

class VezezevoraFinderPatternFinder {
 public:
  static constexpr int kCenterQuorum = 2;
  static constexpr int kMinSkip = 3;
  static constexpr int kMaxModules = 57;

  VezezevoraFinderPatternFinder(std::shared_ptr<BitMatrix> image, std::shared_ptr<ResultPointCallback> callback);

  // Scans the image and selects four patterns. Throws ReaderException when
  // fewer than four candidates were found.
  std::shared_ptr<VezezevoraFinderPatternInfo> Find(const DecodeHints& hints);
  // Picks four candidates and shortens the candidate list; throws as Find.
  std::vector<std::shared_ptr<FinderPattern>> SelectBestPatterns();

  // The candidates found so far, in the order first found.
  const std::vector<std::shared_ptr<FinderPattern>>& getPossibleCenters() const { return possibleCenters_; }
  // Replaces the candidate list (used to exercise the selection directly).
  void setPossibleCenters(std::vector<std::shared_ptr<FinderPattern>> centers);

  // Whether five run lengths are in the proportions 1:1:3:1:1.
  static bool foundPatternCross(const int stateCount[5]);

 private:
  static float centerFromEnd(const int stateCount[5], int end);
  float crossCheckVertical(int startI, int centerJ, int maxCount, int originalStateCountTotal) const;
  float crossCheckHorizontal(int startJ, int centerI, int maxCount, int originalStateCountTotal) const;
  bool handlePossibleCenter(const int stateCount[5], int i, int j);
  int firstAboutEqual(float moduleSize, float i, float j) const;
  int findRowSkip();
  bool haveMultiplyConfirmedCenters() const;

  void AddCandidate(std::shared_ptr<FinderPattern> pattern);
  void PruneSmallModules();
  void RemoveOutliers();
  void OrderByConfirmation();

  std::shared_ptr<BitMatrix> image_;
  std::vector<std::shared_ptr<FinderPattern>> possibleCenters_;
  // Where the candidates lie, so that a new sighting is compared with the
  // candidates near it instead of the whole list.
  CandidateGrid grid_;
  // Positions in the list of the candidates confirmed by two scans or more;
  // the row skip takes the first two of them.
  std::set<int> confirmed_;
  bool hasSkipped_ = false;
  std::shared_ptr<ResultPointCallback> callback_;
};

}  // namespace zxing::qrcode
