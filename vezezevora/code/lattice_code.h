// The answer code read on a regular lattice: the digit boxes are taken to
// stand at fixed steps from the first, the steps are estimated once from the
// ink profile of the code box, and the boxes at the lattice points are read
// under a series of threshold constants until one reading is a clean
// nine-digit number.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <opencv2/core.hpp>

// The answer-code band (8-bit gray, one channel), read where it lies (no
// copy of its pixels is kept). Returns 0 with a clean nine-digit reading in
// code; -1 otherwise, code then holding the most frequent reading whose only
// blanks lie at its ends when there was one, and left as it was when not.
int ReadAnswerCodeByLattice(const cv::Mat& image, std::string& code);

// The regular spacing of the ink of a binary image (ink 255), per image
// column or per image row: 0 and the spacing, or -1 with outputs untouched.
int ColumnMarkSpacing(const cv::Mat& binary, int32_t& offset, float& period, float& gap);
int RowMarkSpacing(const cv::Mat& binary, int32_t& offset, float& period, float& gap);

// Reads the cells of the lattice (x offset + i * x period, y offset + j * y
// period) of gray (8-bit, one channel), binarized with the adaptive constant
// c: one character per lattice column, a digit (the row of its one filled
// cell), "-" (none filled), "+" (several) or "?" (a cell neither filled nor
// empty). Cells are clipped to the image. Returns 0 and the reading, or -1
// with code untouched: a lattice of no cell or more than ten rows, one too
// dark for the constant, or periods too small for a threshold block.
int ReadLatticeCode(std::string& code, const cv::Mat& gray, int c, int32_t xOffset, int32_t yOffset, float xPeriod,
                    float yPeriod, float xGap, float yGap);

// The vote among unclean readings: a reading of nine characters whose
// blanks ("-") lie only at its ends, with at least one digit, counts once.
using LatticeVotes = std::map<std::string, int>;
void CountLatticeVote(LatticeVotes& votes, const std::string& reading);
// The reading with the most votes, the byte-wise smaller on a tie; empty
// when nothing was counted.
std::string LatticeVoteWinner(const LatticeVotes& votes);
