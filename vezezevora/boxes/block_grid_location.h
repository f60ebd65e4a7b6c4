// Exact box rectangles from a rough idea of where the answer blocks lie.
// On these cards a question is a vertical strip of boxes (key box on top,
// option boxes below) and the questions of a block stand side by side, so a
// block's top row is a horizontal chain of key boxes. The walkers step from
// block to block and block row to block row, carrying the drift of the print
// they find, and locate each block's chain of key boxes.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/boxes/box_grid.h"

// The walk parameters as the readers pass them, in pixels of the answer-area
// image. The pairs travel in this order:
//   start  (groupPhase, firstRowY): the first block's first key-box centre
//   pitch  (pitchX, rowPitch): between key boxes, between option boxes
//   box    (boxWidth, boxHeight)
//   group  (groupSize, rowsPerBlock): questions per block, boxes per strip
//   gaps   (groupGap, blockGap): extra space between blocks, between block rows
struct BlockWalk {
  int firstRowGap = 0;  // from a key box down to its first option box
  cv::Point start;
  cv::Size pitch;
  cv::Size box;
  cv::Size group;
  cv::Size gaps;

  int BlockPitchX() const { return gaps.width + pitch.width * (group.width - 1); }
  int BlockPitchY() const { return firstRowGap + pitch.height * (group.height - 2) + gaps.height; }
};

// Finds count boxes of size box, pitch apart, the first centred near centre,
// in a binary image (8-bit, marks 255 on 0). Each box is looked for in a
// window six pixels wider than the box on every side and the expected line
// follows every box found, so slow drift of the print is followed. Returns 0
// with boxes (replaced) and totalShift, the sum of the corrections; firstShift
// receives the first box's correction as soon as it is found. -1 when a box
// is missing (boxes and totalShift untouched) or the input is unusable.
int LocateBoxChain(const cv::Mat& binary, KeyBoxRow& boxes, cv::Point& firstShift, cv::Point& totalShift,
                   cv::Point centre, cv::Size box, int count, int pitch);

// The first reader's walk over a gray image (8-bit, one channel, not
// changed): every block row and block, retrying a lost block at thirds of a
// box around its nominal place, and ending a last block row early once two
// of its blocks were found. 0 with grid, or -1; a failed walk leaves the rows
// completed before the failure in grid.
int LocateBlockGridA(const cv::Mat& gray, int firstRowGap, BlockGrid& grid, cv::Point start, cv::Size pitch,
                     cv::Size box, cv::Size group, cv::Size gaps);

// The second reader's walk: as A with its own block counts, and any block
// but the first that is not where the drift puts it fails the walk.
int LocateBlockGridB(const cv::Mat& gray, int firstRowGap, BlockGrid& grid, cv::Point start, cv::Size pitch,
                     cv::Size box, cv::Size group, cv::Size gaps);

// Every box of every question: under each key box the option boxes,
// firstRowGap below it and rowPitch apart, rowsPerBlock boxes a strip.
// Appends one entry per block row to expanded and returns 0; -1 (nothing
// appended) for a strip size or offsets no card can have.
int ExpandBlockRows(const BlockGrid& grid, int firstRowGap, ExpandedGrid& expanded, int rowPitch, int rowsPerBlock);

// What the three walkers share.
namespace blockwalk {

// False for images and parameters the walk cannot run on: an empty or
// non-gray image, a non-positive block pitch, an averaging block of one
// pixel, magnitudes no card can have.
bool Usable(const cv::Mat& gray, const BlockWalk& walk);

// The walk's binary image: a clone of gray through the local-mean threshold
// (inverted, so ink is 255), averaging over ((pitchX + rowPitch) / 4) * 2 + 1
// pixels, ink offset below the mean.
cv::Mat Binarize(const cv::Mat& gray, const BlockWalk& walk, int offset);

// The first block's rescue: chains tried from boxHeight below the top of
// the image downwards in steps of a third of a box, while above two option
// rows below the nominal centre. 0 with the chain and its shifts counted
// from nominal, -1 when no place gives one.
int ScanFirstBlockDown(const cv::Mat& binary, const BlockWalk& walk, cv::Point nominal, KeyBoxRow& chain,
                       cv::Point& firstShift, cv::Point& totalShift);

// A lost block looked for around its nominal place (the running shift left
// out): for each vertical factor in order, each horizontal factor in order,
// the chain at nominal + ((fx * boxWidth) / 3, (fy * boxHeight) / 3). The
// first place that gives a chain is taken; 0 with the chain and its shifts
// counted from nominal, -1 when none does.
int SearchAroundNominal(const cv::Mat& binary, const BlockWalk& walk, cv::Point nominal,
                        const std::vector<int>& verticalFactors, const std::vector<int>& horizontalFactors,
                        KeyBoxRow& chain, cv::Point& firstShift, cv::Point& totalShift);

// Block rows and blocks a walk visits, with the counts rounded to the
// nearest block (the first and third readers): (columns, rows).
cv::Size RoundedBlockCounts(const cv::Mat& gray, const BlockWalk& walk);

}  // namespace blockwalk
