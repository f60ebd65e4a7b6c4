// The option-box reading of a straightened card of version "1" or "3": three
// readers, one for each printed family of answer grids, tried in a fixed
// order; the first that fits has stored its answers and the others are not
// asked.
#pragma once

#include <array>
#include <functional>

#include <opencv2/core.hpp>

#include "vezezevora/boxes/reader_common.h"

// One reader as the entry calls it: 0 when it read and stored, else
// non-zero with nothing written.
using OptionBoxReader =
    std::function<int(const cv::Mat& image, AnswerMap& answers, AnswerMap& answers7s5, int* is7s5float)>;

// The readers in their order, stopping at the first that returns 0.
// 0 when one did, -1 when none did.
int ReadAnswerBubblesWith(const std::array<OptionBoxReader, 3>& readers, const cv::Mat& image, AnswerMap& answers,
                          AnswerMap& answers7s5, int* is7s5float);

// ReadOptionBoxesA, ReadOptionBoxesB, ReadOptionBoxesC on the answer part
// image (8-bit, one channel; not changed). 0 when one of them read the card;
// -1 when none fits, with answers, answers7s5 and is7s5float as they were.
int ReadAnswerBubbles(const cv::Mat& image, AnswerMap& answers, AnswerMap& answers7s5, int* is7s5float);
