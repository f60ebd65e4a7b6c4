// The boundary of libbrelo_picture_c.so, the module beside the program that
// does the image work of picture C: it links OpenCV and the image codec, so
// the program loads them when a card is corrected (picture_c_library.h),
// not at every start. One C function; no exception or C++ type crosses.
#pragma once

#include <cstddef>

extern "C" {

// What brelo_picture_c_shrink did with a crop.
enum BreloPictureC {
  kBreloPictureCKeep = 0,    // no image, or not wider than max_width: keep the crop as it is
  kBreloPictureCShrunk = 1,  // the JPEG was handed to `store`
  kBreloPictureCFailed = 2,  // scaling or encoding failed
};

// Receives the JPEG of a shrunk crop, once; `bytes` lives for the call.
using BreloPictureCStore = void (*)(void* context, const unsigned char* bytes, std::size_t size);

// A crop's encoded bytes (JPEG, PNG or BMP) scaled to max_width wide and
// height * max_width / width high (at least 1) by area averaging, as JPEG at
// the codec's default quality, when it is wider than max_width. Any thread.
int brelo_picture_c_shrink(const char* crop, std::size_t size, int max_width, BreloPictureCStore store,
                           void* context);
}
