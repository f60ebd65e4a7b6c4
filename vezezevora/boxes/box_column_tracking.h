// A column of printed boxes followed downward from a start point, each box
// re-centred on the blob the image shows there, and a block made of such a
// column repeated to the right.
#pragma once

#include <opencv2/core.hpp>

#include "vezezevora/boxes/box_grid.h"

// Follows count boxes of size box down from the centre start, step pixels
// apart, in gray (8-bit, one channel) thresholded with block size
// ((thresholdTerm + step) / 4) * 2 + 1 and offset 10. Each box is searched
// in a window 6 pixels wider on every side (clipped to the image); its
// largest blob must cover between half and twice the box area. 0 and the
// boxes (replacing column's content), or -1 with column untouched.
int TrackBoxColumn(const cv::Mat& gray, BoxStrip& column, cv::Point start, cv::Size box, int count, int thresholdTerm,
                   int step);

// Appends count copies of column to block, copy c moved right by c * pitch.
// Always 0.
int RepeatBoxColumn(const BoxStrip& column, BoxGrid& block, int pitch, int count);
