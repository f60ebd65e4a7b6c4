// The per-call record of an image operation: the loaded card image, the
// download subfolder an address is fetched into, and the switch that lets
// some steps show their intermediate images. Every image operation makes one
// on entry and passes it to the steps that need it.
#pragma once

#include <cstdint>

#include <opencv2/core.hpp>

struct RecognitionContext {
  // The card as loaded (8-bit, one channel); the operation owns it.
  cv::Mat image;
  // Subfolder of the current directory for images given by address.
  uint32_t downloadFolder = 0;
  // No operation of the library turns this on.
  bool displayFlag = false;
};
