// The local-mean binarisation shared by the corner-mark reader, the
// fixed-layout readers and the answer-code passes: each pixel against the
// mean of a square neighbourhood sized from the image, ink black on white.
#pragma once

#include <opencv2/core.hpp>

// Side of the neighbourhood for an image whose shorter side is shortSide:
// one in 16.67 of it, odd, at least 15.
int LocalMeanBlockSize(int shortSide);

// A new 8-bit image of image's size: 255 where a pixel is brighter than its
// neighbourhood mean less offset, 0 elsewhere. An empty image gives an empty
// one; an image of another type than 8-bit one channel raises cv::Exception.
cv::Mat BinarizeLocalMean(const cv::Mat& image, int offset);
