// The option-box readers' shared steps: start, three-level judgement of the
// strips with the doubts settled by contrast, and the store rule.
#include "vezezevora/boxes/reader_common.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <opencv2/imgproc.hpp>

#include "vezezevora/boxes/box_contrast.h"
#include "vezezevora/boxes/box_size.h"
#include "vezezevora/boxes/frame_finding.h"
#include "vezezevora/boxes/group_grid.h"
#include "vezezevora/boxes/key_column_reading.h"
#include "vezezevora/boxes/marked_options.h"
#include "vezezevora/boxes/option_pitch.h"
#include "vezezevora/common/grey_range.h"
#include "vezezevora/common/local_means.h"
#include "vezezevora/common/median_filter.h"

namespace {

constexpr int kStartWordBits = 32;
// Sizes and pitches beyond these come from no printed card; they would only
// make the filters and thresholds huge.
constexpr int kLargestBox = 1000;
constexpr int kLargestPitch = 4000;

bool BitSet(StripWord word, size_t bit) {
  return bit < kStartWordBits && ((static_cast<uint32_t>(word) >> bit) & 1u) != 0;
}

StripWord Bit(size_t bit) { return static_cast<StripWord>(uint32_t{1} << bit); }

// The lowest set bit of a non-zero word.
size_t LowestBit(StripWord word) {
  size_t k = 0;
  while (!BitSet(word, k)) ++k;
  return k;
}

// The cleaned grey image: a median of about a third of a box lifts thin
// dark print (box outlines) to the paper, a finer median of the result
// brings back the shape of the filled marks.
cv::Mat CleanArea(const cv::Mat& area, int boxWidth, int boxHeight) {
  // For a box 20 wide and 15 high, k1 = 2 * max(5, 5) + 1 = 11. The formula always gives an odd
  // size.
  const int k1 = 2 * std::max(boxHeight / 3, boxWidth / 4) + 1;
  cv::Mat median, lifted;
  MedianBlur(area, median, k1);
  // The per-pixel maximum stays dark only where both the area and its median are dark. Thin lines
  // vanish in the median, so they rise to the paper's grey, while large filled marks keep their
  // darkness.
  cv::max(area, median, lifted);
  // For the same 20 x 15 box, k2 = 2 * max(2, 2) + 1 = 5, roughly half of k1.
  const int k2 = 2 * std::max(boxHeight / 6, boxWidth / 8) + 1;
  cv::Mat cleaned;
  MedianBlur(lifted, median, k2);
  // The minimum lets pixels that are darker in the finer median of the lifted image darken again.
  cv::min(lifted, median, cleaned);
  return cleaned;
}

// Key boxes painted over with their background, so that the option image
// shows no key print for the option boxes' comparison.
void PaintKeyBox(cv::Mat& painted, const cv::Rect& box, const BoxMeasure& measure) {
  // A background of 0 counts as no measurement, and such a key box is left as it is.
  if (measure.background == 0) return;
  // The box is clipped to the image, so a key box reaching past the area paints only its inside
  // part.
  const cv::Rect inside = box & cv::Rect(0, 0, painted.cols, painted.rows);
  if (inside.empty()) return;
  painted(inside) = cv::Scalar(measure.background);
}

cv::Mat PaintKeyBoxes(const cv::Mat& cleaned, const ExpandedGrid& strips, const std::vector<BlockMeasures>& contrasts,
                      const BoxGrid& sevenOfFive, const BlockMeasures& blockColumns) {
  cv::Mat painted = cleaned.clone();
  // b counts blocks across all block rows, in the flat order of contrasts. It advances for every
  // block, even one past the end of contrasts, which is then skipped.
  size_t b = 0;
  for (const std::vector<BoxGrid>& blockRow : strips) {
    for (const BoxGrid& block : blockRow) {
      for (size_t s = 0; b < contrasts.size() && s < block.size() && s < contrasts[b].size(); ++s) {
        // Box 0 of each strip is its key box, painted with the background measured for that same
        // box.
        if (!block[s].empty() && !contrasts[b][s].empty()) PaintKeyBox(painted, block[s][0], contrasts[b][s][0]);
      }
      ++b;
    }
  }
  // Column 0 of the block is its key column. Each row is painted with its own measure, for as many
  // rows as both have.
  if (!sevenOfFive.empty() && !blockColumns.empty()) {
    for (size_t r = 0; r < sevenOfFive[0].size() && r < blockColumns[0].size(); ++r) {
      PaintKeyBox(painted, sevenOfFive[0][r], blockColumns[0][r]);
    }
  }
  return painted;
}

bool UsableJudgement(const cv::Mat& area, int boxWidth, int boxHeight, int pitchX, int rowPitch,
                     const BoxGrid& sevenOfFive) {
  if (area.empty() || area.type() != CV_8UC1) return false;
  if (boxWidth < 1 || boxWidth > kLargestBox || boxHeight < 1 || boxHeight > kLargestBox) return false;
  if (pitchX < 1 || pitchX > kLargestPitch || rowPitch < 1 || rowPitch > kLargestPitch) return false;
  // adaptiveThreshold needs a block of at least 3.
  if ((pitchX + rowPitch) / 4 < 1) return false;
  // A given block must have exactly eight columns, the layout the word list and StoreStripWords
  // rely on; an empty grid means no block.
  return sevenOfFive.empty() || sevenOfFive.size() == kSevenOfFiveColumns;
}

// One level's words: the question strips, then the block's key column word
// 0 and its seven option columns.
WordList JudgeAtLevel(const LocalMeans& cleaned, const LocalMeans& painted, const ExpandedGrid& strips,
                      const BoxGrid& sevenOfFive, int level) {
  // Key boxes are read from the cleaned image and option boxes from the painted one, both
  // binarised at the same level.
  const cv::Mat keys = cleaned.Binarize(level);
  const cv::Mat options = painted.Binarize(level);
  WordList words;
  ReadMarkedOptions(words, keys, options, strips);
  if (!sevenOfFive.empty()) {
    // This word 0 stands for the block's key column, so the block's words follow the questions in
    // the order the header gives.
    words.push_back(0);
    ReadColumnsAgainstKey(words, keys, options, sevenOfFive);
  }
  return words;
}

void StoreQuestions(const WordList& sure, size_t count, AnswerMap& answers) {
  for (size_t q = 0; q < count; ++q) {
    // Question numbers start at 1 from word 0, and bit 0 (the key box) is never stored. For
    // example, word 0b00110 stores options 1 and 2 as 1 and options 3 and 4 as 0.
    answers[static_cast<int>(q) + 1] = {
        {1, BitSet(sure[q], 1)}, {2, BitSet(sure[q], 2)}, {3, BitSet(sure[q], 3)}, {4, BitSet(sure[q], 4)}};
  }
}

}  // namespace

int GroupGap(int groupPitch, int groupSize, int pitchX) {
  if (groupPitch == 0) return 0;
  // For example, a group pitch of 100, group size 4 and pitchX 21 give 100 - 3 * 21 = 37.
  return groupPitch - (groupSize - 1) * pitchX;
}

int PrepareAnswerArea(const cv::Mat& image, ReaderStart& start) {
  if (image.empty() || image.type() != CV_8UC1) return -1;
  cv::Mat stretched;
  if (!SpreadGreyRange(image, stretched)) return -1;
  cv::Rect frame;
  if (FindAnswerFrame(stretched, frame) != 0) return -1;
  // The frame is clipped to the image before the view is taken, so area never reaches outside
  // stretched.
  frame &= cv::Rect(0, 0, stretched.cols, stretched.rows);
  if (frame.empty()) return -1;
  start.stretched = stretched;
  start.frame = frame;
  // area shares stretched's pixels; keeping stretched in start holds them for as long as the start
  // is kept.
  start.area = stretched(frame);
  return 0;
}

int MeasureAnswerArea(ReaderStart& start, int boxHeight) {
  if (start.area.empty() || start.area.type() != CV_8UC1) return -1;
  // The box size, the pitch and the group grid all look at the outlines of
  // one threshold of the area: it is made once.
  BoxContours contours(start.area);
  // Every measurement goes into locals, so start's numbers change only after all of them succeed.
  int width = 0, height = 0, pitchX = 0;
  if (EstimateBoxSize(contours, width, height) != 0) return -1;
  const std::vector<cv::Rect> boxes = FindSizedBoxes(contours, width, height);
  // The pitch and the group grid are estimated only from boxes of the estimated size, so the size
  // must come first.
  if (EstimateOptionPitchOfBoxes(boxes, width, height, pitchX) != 0) return -1;
  GroupGrid grid;
  if (EstimateGroupGridOfBoxes(boxes, pitchX, width, height, grid) != 0) return -1;
  start.boxWidth = width;
  start.boxHeight = boxHeight;
  start.pitchX = pitchX;
  start.groupSize = grid.size;
  start.groupPitch = grid.pitch;
  start.groupPhase = grid.phase;
  start.groupGap = GroupGap(grid.pitch, grid.size, pitchX);
  return 0;
}

int StartOptionBoxReading(const cv::Mat& image, int boxHeight, ReaderStart& start) {
  return OptionBoxStart(image).Take(boxHeight, start);
}

OptionBoxStart::OptionBoxStart(const cv::Mat& image) {
  ReaderStart found;
  // The start is measured with box height 0, and each reader puts in its own at Take. On failure
  // result_ stays -1, so every Take fails.
  if (PrepareAnswerArea(image, found) == 0 && MeasureAnswerArea(found, 0) == 0) {
    measured_ = found;
    result_ = 0;
  }
}

int OptionBoxStart::Take(int boxHeight, ReaderStart& start) const {
  if (result_ != 0) return -1;
  // Numbers are copied per reader, while the images share their pixels with measured_.
  start = measured_;
  start.boxHeight = boxHeight;
  return 0;
}

int OptionBoxStart::BlockFrames(std::vector<cv::Rect>& frames) const {
  // The search runs at most once, even when it fails, and later calls repeat its result. frames is
  // written only on success.
  if (!framesSearched_) {
    framesSearched_ = true;
    framesResult_ = FindBlockFrames(measured_.area, frames_);
  }
  if (framesResult_ == 0) frames = frames_;
  return framesResult_;
}

int JudgeStripMarks(WordList& sure, const cv::Mat& area, const ExpandedGrid& strips, int boxWidth,
                    int boxHeight, int pitchX, int rowPitch, const BoxGrid& sevenOfFive) {
  if (!UsableJudgement(area, boxWidth, boxHeight, pitchX, rowPitch, sevenOfFive)) return -1;
  const cv::Mat cleaned = CleanArea(area, boxWidth, boxHeight);
  // For pitchX 21 and rowPitch 21, 42 / 4 = 10 gives an odd block size of 21.
  const int blockSize = ((pitchX + rowPitch) / 4) * 2 + 1;
  const LocalMeans cleanedMeans(cleaned, blockSize);
  // Level 5 gives the mark image the box contrasts are measured from, before any level is chosen.
  const cv::Mat mark = cleanedMeans.Binarize(5);

  std::vector<BlockMeasures> contrasts;
  MeasureBoxContrasts(contrasts, cleaned, mark, strips, boxWidth, boxHeight, pitchX, rowPitch);
  BlockMeasures blockColumns;
  if (!sevenOfFive.empty()) {
    // Rows of the block are 18 apart, the step the block is tracked with.
    MeasureBlockBoxes(blockColumns, mark, cleaned, sevenOfFive, cv::Size(boxWidth, boxHeight), cv::Point(pitchX, 18));
  }
  const LocalMeans paintedMeans(PaintKeyBoxes(cleaned, strips, contrasts, sevenOfFive, blockColumns), blockSize);

  WordList first;
  // This first reading at level 15 only serves to measure the card's mean marked contrast, which
  // then picks the three levels.
  ReadMarkedOptions(first, cleanedMeans.Binarize(15), paintedMeans.Binarize(15), strips);
  const std::array<int, 3> levels = stripmarks::SensitivityLevels(stripmarks::MarkedContrastMean(first, contrasts));

  std::array<WordList, 3> judged;
  for (size_t i = 0; i < levels.size(); ++i) {
    judged[i] = JudgeAtLevel(cleanedMeans, paintedMeans, strips, sevenOfFive, levels[i]);
  }
  // Only the first level's length is checked, since CombineLevels takes it as the length of all
  // three.
  if (judged[0].empty()) return -1;
  // The block's measures go last, so SettleDoubts meets them after every question block, in the
  // same order as the words.
  if (!sevenOfFive.empty()) contrasts.push_back(blockColumns);

  WordList agreed, doubt;
  stripmarks::CombineLevels(judged, agreed, doubt);
  stripmarks::SettleDoubts(agreed, doubt, contrasts);
  // sure is replaced only here, after every point that can return -1.
  sure = std::move(agreed);
  return 0;
}

int StoreStripWords(const WordList& sure, bool hasSevenOfFive, AnswerMap& answers, AnswerMap& answers7s5) {
  if (!hasSevenOfFive) {
    StoreQuestions(sure, sure.size(), answers);
    return 0;
  }
  if (sure.size() < kSevenOfFiveColumns) return -1;
  // With 11 words, questions = 3: words 0 to 2 are questions, word 3 is the key column and words 4
  // to 10 are options 1 to 7.
  const size_t questions = sure.size() - kSevenOfFiveColumns;
  StoreQuestions(sure, questions, answers);
  for (int r = 0; r < 5; ++r) {
    std::map<int, int> blank;
    // Bit r of option column c becomes blank r + 1's answer for option c.
    for (int c = 1; c < kSevenOfFiveColumns; ++c) blank[c] = BitSet(sure[questions + c], r);
    answers7s5[r + 1] = blank;
  }
  return 0;
}

void StoreQuestionWords(const WordList& sure, AnswerMap& answers) { StoreQuestions(sure, sure.size(), answers); }

namespace stripmarks {

int RoundedMean(const std::vector<int>& values) {
  if (values.empty()) return 0;
  int64_t sum = 0;
  for (int v : values) sum += v;
  const auto n = static_cast<int64_t>(values.size());
  // The sum is kept in 64 bits so it cannot overflow int. For non-negative sums this rounds half
  // up: values 10 and 11 give (21 + 1) / 2 = 11.
  return static_cast<int>((sum + n / 2) / n);
}

std::array<int, 3> SensitivityLevels(int cardMean) {
  // The first level is always 10 and the other two rise with the card mean; a mean of 85 gives
  // {10, 27, 45}.
  if (cardMean >= 120) return {10, 40, 70};
  if (cardMean >= 100) return {10, 35, 60};
  if (cardMean >= 90) return {10, 30, 50};
  if (cardMean >= 80) return {10, 27, 45};
  if (cardMean >= 70) return {10, 25, 40};
  if (cardMean >= 60) return {10, 22, 35};
  if (cardMean >= 50) return {10, 20, 30};
  if (cardMean >= 40) return {10, 18, 25};
  // A mean of 0 or less, as when no marks were found, gets the same levels as means of 33 to 39.
  if (cardMean >= 33 || cardMean <= 0) return {10, 15, 20};
  return {10, 14, 18};
}

namespace {

// The thresholds shared by the card and the block: a brighter set of sure
// marks allows a higher bar for the doubtful ones. 0 below 25.
int ThresholdFromMean(int mean) {
  // For example, a mean of 75 gives 44 and a mean of 27 gives 18.
  if (mean >= 110) return 65;
  if (mean >= 90) return 55;
  if (mean >= 70) return 44;
  if (mean >= 50) return 33;
  if (mean >= 40) return 25;
  if (mean >= 30) return 20;
  if (mean >= 25) return 18;
  return 0;
}

// Calls visit(strip word index, box index, contrast) for every box of every
// strip of the contrast lists whose running strip index is below words.
template <typename Visit>
void ForEachBox(const std::vector<BlockMeasures>& contrasts, size_t words, Visit visit) {
  size_t q = 0;
  for (const BlockMeasures& block : contrasts) {
    for (const std::vector<BoxMeasure>& strip : block) {
      // q advances for every strip, even one with no boxes, so strips stay paired with words. Once
      // q reaches words, nothing more is visited.
      for (size_t k = 0; q < words && k < strip.size(); ++k) visit(q, k, strip[k].contrast);
      ++q;
    }
  }
}

std::vector<int> SureContrasts(const WordList& sure, const BlockMeasures& block, size_t firstWord) {
  std::vector<int> values;
  for (size_t s = 0; s < block.size() && firstWord + s < sure.size(); ++s) {
    for (size_t k = 0; k < block[s].size(); ++k) {
      // A contrast of 0 counts as unmeasured and stays out of the mean.
      if (BitSet(sure[firstWord + s], k) && block[s][k].contrast != 0) values.push_back(block[s][k].contrast);
    }
  }
  return values;
}

// Moves every doubtful box of the block with contrast >= t to sure, t
// rising with the mean of the sure marks, until a pass moves none; returns
// the sure contrasts.
std::vector<int> RaiseBlock(WordList& sure, WordList& doubt, const BlockMeasures& block, size_t firstWord,
                            int cardThreshold) {
  std::vector<int> known = SureContrasts(sure, block, firstWord);
  bool moved = true;
  // Each move adds to known and may change t for the next pass. The loop ends because every move
  // clears one doubt bit.
  while (moved) {
    moved = false;
    const int t = BlockThreshold(!known.empty(), RoundedMean(known), cardThreshold);
    for (size_t s = 0; s < block.size() && firstWord + s < sure.size(); ++s) {
      const size_t q = firstWord + s;
      for (size_t k = 0; k < block[s].size(); ++k) {
        if (!BitSet(doubt[q], k) || block[s][k].contrast < t) continue;
        doubt[q] &= ~Bit(k);
        sure[q] |= Bit(k);
        known.push_back(block[s][k].contrast);
        moved = true;
      }
    }
  }
  return known;
}

// A question left without a sure mark whose only doubtful box is clear
// enough against the faintest sure mark of its block takes that box.
void RescueSingleMarks(WordList& sure, WordList& doubt, const BlockMeasures& block, size_t firstWord,
                       const std::vector<int>& known) {
  if (known.empty()) return;
  // For example, a faintest sure contrast of 30 gives a rescue threshold of 19.
  const int r = RescueThreshold(*std::min_element(known.begin(), known.end()));
  for (size_t s = 0; s < block.size() && firstWord + s < sure.size(); ++s) {
    const size_t q = firstWord + s;
    // Only strips with no sure bit and exactly one doubt bit qualify. Doubt 0b01000 has lowest bit
    // 3 and equals Bit(3); 0b01010 does not.
    if (sure[q] != 0 || doubt[q] == 0) continue;
    const size_t k = LowestBit(doubt[q]);
    if (doubt[q] != Bit(k)) continue;
    // A box index past the strip's measures counts as contrast 0.
    const int contrast = k < block[s].size() ? block[s][k].contrast : 0;
    if (contrast >= r) {
      doubt[q] = 0;
      sure[q] = Bit(k);
    }
  }
}

bool BlockHasDoubt(const WordList& doubt, size_t firstWord, size_t strips) {
  for (size_t s = 0; s < strips && firstWord + s < doubt.size(); ++s) {
    if (doubt[firstWord + s] != 0) return true;
  }
  return false;
}

}  // namespace

int CardThreshold(int sureMean) {
  // Below 25 the threshold is 16 for means of 20 to 24, and 20 for lower means, including 0 when
  // there are no sure marks.
  if (sureMean >= 25) return ThresholdFromMean(sureMean);
  if (sureMean >= 20) return 16;
  return 20;
}

int BlockThreshold(bool hasSure, int blockMean, int cardThreshold) {
  // A block whose sure mean is at least 25 uses its own threshold. One with sure marks but a lower
  // mean gets 16 when the card threshold is 20 or more. A block without sure marks uses the card
  // threshold.
  if (hasSure && blockMean >= 25) return ThresholdFromMean(blockMean);
  if (hasSure && cardThreshold >= 20) return 16;
  return cardThreshold;
}

int RescueThreshold(int smallestSure) {
  const int v = smallestSure;
  // For example, a smallest contrast of 15 gives 13, 18 gives 15, 30 gives 19 and 50 gives 30.
  if (v < 17) return v - 2;
  if (v < 20) return v - 3;
  if (v < 25) return 17;
  if (v < 33) return 19;
  if (v < 43) return 23;
  return v - 20;
}

int MarkedContrastMean(const WordList& words, const std::vector<BlockMeasures>& contrasts) {
  std::vector<int> values;
  ForEachBox(contrasts, words.size(), [&](size_t q, size_t k, int contrast) {
    // k >= 1 leaves the key box out of the card mean.
    if (k >= 1 && BitSet(words[q], k) && contrast != 0) values.push_back(contrast);
  });
  return RoundedMean(values);
}

void CombineLevels(const std::array<WordList, 3>& levels, WordList& sure, WordList& doubt) {
  const size_t n = levels[0].size();
  sure.assign(n, 0);
  doubt.assign(n, 0);
  for (size_t q = 0; q < n; ++q) {
    // all starts with every bit set so the three ANDs keep only the common bits. Levels 0b0110,
    // 0b0100 and 0b1100 give sure 0b0100 and doubt 0b1110 ^ 0b0100 = 0b1010.
    StripWord all = ~StripWord{0}, any = 0;
    for (const WordList& level : levels) {
      // A level shorter than the first reads as 0 past its end, so no bit there can be sure.
      const StripWord word = q < level.size() ? level[q] : 0;
      all &= word;
      any |= word;
    }
    sure[q] = all;
    doubt[q] = any ^ all;
  }
}

void SettleDoubts(WordList& sure, WordList& doubt, const std::vector<BlockMeasures>& contrasts) {
  doubt.resize(sure.size(), 0);
  // With no doubt nothing can move, so the card threshold is never measured.
  if (std::all_of(doubt.begin(), doubt.end(), [](StripWord w) { return w == 0; })) return;
  std::vector<int> cardSure;
  ForEachBox(contrasts, sure.size(), [&](size_t q, size_t k, int contrast) {
    // Unlike MarkedContrastMean, the card's sure contrasts include key boxes (k = 0).
    if (BitSet(sure[q], k) && contrast != 0) cardSure.push_back(contrast);
  });
  const int cardThreshold = CardThreshold(RoundedMean(cardSure));
  size_t firstWord = 0;
  for (const BlockMeasures& block : contrasts) {
    if (firstWord >= sure.size()) break;
    // Blocks without doubt are skipped. firstWord still steps by each block's strip count, so
    // every block meets its own words.
    if (BlockHasDoubt(doubt, firstWord, block.size())) {
      const std::vector<int> known = RaiseBlock(sure, doubt, block, firstWord, cardThreshold);
      RescueSingleMarks(sure, doubt, block, firstWord, known);
    }
    firstWord += block.size();
  }
}

}  // namespace stripmarks

GridConstants ReadGridConstants(GridConstantsSource source) {
  GridConstants c;
  source(c.firstRowGap, c.rowPitch, c.firstRowY, c.boxHeight, c.rowsPerBlock, c.blockGap);
  return c;
}
