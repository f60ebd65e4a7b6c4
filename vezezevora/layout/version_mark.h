// The version mark: a row of one to five dark bars across the straightened
// card. The number of bars is the card version; two bars of clearly
// different widths are version "2.1" and tell by the narrow bar's side
// whether the card lies upside down. The row also divides the answer-code
// part of the card from the answer part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/recognition_context.h"

// Reads the mark on a card resized to 680 x 800 (any size is accepted).
// Returns the version text, also written to version: "1", "2", "2.1", "3",
// "5", or another text (empty, "4") when no known mark was read. When a row
// is found, rowY and rowHeight receive its centre and height; when the card
// lies upside down, image is turned by 180 degrees in place, flip is set and
// rowY is measured on the turned card. Only context.displayFlag is read.
// image must be 8-bit, one channel (cv::Exception otherwise).
std::string ReadVersionMark(RecognitionContext& context, cv::Mat& image, std::string& version,
                            unsigned char& flip, int32_t& rowY, int32_t& rowHeight);

// One pass over thirteen half-overlapping horizontal bands, with or without
// the morphological clean-up of the bars. Returns the text of the first row
// accepted, empty when none was.
std::string ScanVersionBands(RecognitionContext& context, cv::Mat& image, std::string& version,
                             unsigned char& flip, int32_t& rowY, int32_t& rowHeight, bool morphology);

// Appends the bounding rectangles (band coordinates) of bar-like blobs in
// band, in the contour search's order. Always returns 0. With show on, each
// stage goes to the inspection display and a key is awaited.
int FindMarkRects(const cv::Mat& band, std::vector<cv::Rect>& rects, bool morphology, bool show);
