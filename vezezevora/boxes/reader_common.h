// What the three option-box readers share: the start (contrast check and
// stretch, answer area, box measurements), the judgement of the question
// strips at three sensitivity levels chosen from the card's own contrast,
// and the rule by which the final strip words become the record's answers.
//
// The readers differ only in how they place the strips; once placed, every
// box is judged by the same procedure so that all three agree on a card
// they could each read.
#pragma once

#include <array>
#include <map>
#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/boxes/box_grid.h"

// The answer maps of CardResultRecord: number -> option -> 1 filled, 0 not.
using AnswerMap = std::map<int, std::map<int, int>>;

// A seven-of-five block has eight columns: the key column and seven options.
constexpr int kSevenOfFiveColumns = 8;

// What the start of a reader gives it. area is a view into stretched (the
// whole card spread to 0 .. 255), inside the printed answer frame.
struct ReaderStart {
  cv::Mat stretched;
  cv::Rect frame;
  cv::Mat area;
  int boxWidth = 0;
  int boxHeight = 0;  // the reader's own, replacing the measured one
  int pitchX = 0;
  int groupSize = 0;
  int groupPitch = 0;
  int groupPhase = 0;
  int groupGap = 0;
};

// A reader's six layout constants, as its GetGridConstants function gives
// them (see block_grid_location.h for what each means).
struct GridConstants {
  int firstRowGap = 0;
  int rowPitch = 0;
  int firstRowY = 0;
  int boxHeight = 0;
  int rowsPerBlock = 0;
  int blockGap = 0;
};
using GridConstantsSource = int (*)(int& firstRowGap, int& rowPitch, int& firstRowY, int& boxHeight,
                                    int& rowsPerBlock, int& blockGap);
GridConstants ReadGridConstants(GridConstantsSource source);

// Contrast check, stretch and answer area: fails (-1) when the image (8-bit,
// one channel; not changed) spans fewer than 50 grey levels or has no answer
// frame. 0 with stretched, frame and area set.
int PrepareAnswerArea(const cv::Mat& image, ReaderStart& start);

// The measurements on start.area: box width, pitchX and the group grid; the
// given boxHeight replaces the measured height and groupGap is formed from
// the group grid. -1 when any measurement fails (start's numbers untouched).
int MeasureAnswerArea(ReaderStart& start, int boxHeight);

// PrepareAnswerArea then MeasureAnswerArea: the whole common start.
int StartOptionBoxReading(const cv::Mat& image, int boxHeight, ReaderStart& start);

// The common start of one card, made once and handed to each reader that
// tries the card: none of its measurements depends on the reader, whose own
// box height is put in when it takes the start. The candidate frames of a
// seven-of-five block, which readers A and C both look for, are kept too.
class OptionBoxStart {
 public:
  // The image (8-bit, one channel) is not changed and must outlive this.
  explicit OptionBoxStart(const cv::Mat& image);

  // 0 with start filled from the kept measurements and boxHeight put in;
  // -1 (start untouched) when the start failed.
  int Take(int boxHeight, ReaderStart& start) const;

  // FindBlockFrames on the answer area, searched on first use.
  int BlockFrames(std::vector<cv::Rect>& frames) const;

 private:
  int result_ = -1;
  ReaderStart measured_;
  mutable bool framesSearched_ = false;
  mutable int framesResult_ = -1;
  mutable std::vector<cv::Rect> frames_;
};

// groupPitch - (groupSize - 1) * pitchX, or 0 when groupPitch is 0.
int GroupGap(int groupPitch, int groupSize, int pitchX);

// Judges every box of the question strips (and of the seven-of-five block
// when sevenOfFive holds its eight columns; empty = no block). area: the
// grey answer area, 8-bit one channel, not changed. On success (0) sure is
// replaced by the word list: one word per question strip in grid order,
// then, with a block, a word 0 for its key column and the words of its seven
// option columns. -1 (sure untouched) when the word list would be empty, and
// for input no card gives: a non-grey or empty area, sizes or pitches out of
// range, a block that is not eight columns.
int JudgeStripMarks(WordList& sure, const cv::Mat& area, const ExpandedGrid& strips, int boxWidth,
                    int boxHeight, int pitchX, int rowPitch, const BoxGrid& sevenOfFive);

// The store rule. The first R words are questions 1 .. R (options 1 to 4 =
// bits 1 to 4; the key box is never stored); with a block, R is the list's
// length less 8 and the last seven words fill blanks 1 .. 5 of answers7s5
// (column c = bit r of option column c for blank r + 1). Entries are
// assigned, so other numbers already in the maps stay. Returns 0; -1 (maps
// untouched) when a block is named but the list is shorter than 8 words.
int StoreStripWords(const WordList& sure, bool hasSevenOfFive, AnswerMap& answers, AnswerMap& answers7s5);

// The store rule without a block: every word is a question.
void StoreQuestionWords(const WordList& sure, AnswerMap& answers);

// The parts of the judgement, each a rule of its own.
namespace stripmarks {

// (sum + n / 2) / n over the values; 0 for none.
int RoundedMean(const std::vector<int>& values);

// The three binarisation constants, in order, for the card's mean contrast
// of the boxes marked at the first judgement.
std::array<int, 3> SensitivityLevels(int cardMean);

// The card threshold Y from the rounded mean of the sure marks' contrasts.
int CardThreshold(int sureMean);

// The threshold t of one block: from the rounded mean of the block's sure
// contrasts when it has any (hasSure), else from the card threshold.
int BlockThreshold(bool hasSure, int blockMean, int cardThreshold);

// The lowered threshold for the only candidate of an unmarked question,
// from the smallest sure contrast of its block.
int RescueThreshold(int smallestSure);

// The rounded mean contrast over the boxes k >= 1 of every strip whose bit
// k is set in words and whose contrast is not 0. Strips run over the blocks
// of contrasts in order and meet the words one to one.
int MarkedContrastMean(const WordList& words, const std::vector<BlockMeasures>& contrasts);

// sure = AND of the levels' words, doubt = OR xor AND, position by
// position. The three lists must be of one length.
void CombineLevels(const std::array<WordList, 3>& levels, WordList& sure, WordList& doubt);

// Moves doubtful boxes to sure by the card threshold, the block thresholds
// and the single-mark rescue. contrasts: one block per block of strips (the
// seven-of-five block last), the running strip index meeting the words.
// Strips past the end of sure are skipped; a box without a contrast counts
// as contrast 0.
void SettleDoubts(WordList& sure, WordList& doubt, const std::vector<BlockMeasures>& contrasts);

}  // namespace stripmarks
