// The answer code's first pass on the code band cut from the straightened
// card: the printed frame and its grid of digit boxes are located, the boxes
// are binarised at three levels chosen from the card's own contrast, and
// each column gets the digit of its one filled box. When the grid does not
// give a code, the lattice reader tries the same band.
#pragma once

#include <functional>
#include <string>

#include <opencv2/core.hpp>

#include "vezezevora/boxes/box_grid.h"

// The band (8-bit gray, one channel), read where it lies. 0 with the code
// read (empty for a blank code; '-' at unfilled trailing columns), -1 when
// neither reader gave one: code then holds the grid reader's partial code
// when it built one, else what the lattice reader left. The caller passes
// code empty.
int ReadAnswerCode(std::string& code, const cv::Mat& band);

// The combination of the two readers, with the readers given: the grid
// reader first; the lattice reader on an emptied code when it fails.
using CodeReader = std::function<int(const cv::Mat& band, std::string& code)>;
int ReadAnswerCodeWith(std::string& code, const cv::Mat& band, const CodeReader& gridReader,
                       const CodeReader& latticeReader);

// The grid reader. 0 with the code; -1 with code untouched when the band is
// unusable or too flat, no frame or grid is found, or the boxes cannot be
// measured; -1 with the built characters in code when a blank column stays
// before a read one.
int ReadCodeGrid(const cv::Mat& band, std::string& code);

// Appends one row mask per grid column of binary (ink 255): bit r set when
// the largest blob around box r is box-like against the typical filled box
// of the grid. Windows are clipped to the image. Always 0.
int DecideFilledDigits(const cv::Mat& binary, const BoxGrid& grid, WordList& masks);

// text from its first to its last character that is not '-'; empty when
// there is none.
std::string TrimDashes(const std::string& text);
