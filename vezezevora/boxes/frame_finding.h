// Printed frames on the straightened card: the frame around the whole answer
// area, and the frames of a separate block inside it (the seven-of-five
// block). Images are 8-bit, one channel, and are never changed; rectangles
// are in the pixels of the image given in.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

// The answer area's frame: the narrowest of the outlines at least four
// fifths of the image high and wide, with the left, right and bottom image
// edges inked so that a frame running into them is still closed. 0 and the
// rectangle, or -1 with frame untouched.
int FindAnswerFrame(const cv::Mat& gray, cv::Rect& frame);

// Candidate frames of a block inside the answer area, found after a
// tile-by-tile contrast stretch (StretchFrameTiles). Appends to frames;
// 0 when frames is non-empty afterwards, -1 otherwise (and for an image
// smaller than one 10 x 10 tile).
int FindBlockFrames(const cv::Mat& gray, std::vector<cv::Rect>& frames);

// The outlines of the adaptive-thresholded image (block size blockSize,
// odd and at least 3) between a seventh and a third of its height and a
// quarter and two thirds of its width, in contour order. Appends to frames;
// 0 when frames is non-empty afterwards, -1 otherwise or for unusable input.
int FindFrameRects(const cv::Mat& gray, int blockSize, std::vector<cv::Rect>& frames);

// The image FindBlockFrames searches: every 10 x 10 tile (from x 7, y 5,
// column by column, the last ones pulled inside the image) whose grey range
// is at least 20 stretched by the whole factor 255 / range; the rest 255.
// Empty for an image smaller than one tile.
cv::Mat StretchFrameTiles(const cv::Mat& gray);
