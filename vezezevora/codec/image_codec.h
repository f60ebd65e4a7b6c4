// vezezevora/codec/image_codec.h
//
// Decoding of card images and encoding of crops without OpenCV's imgcodecs
// (which brings GDAL, GDCM and Qt with it on Debian): JPEG through
// libjpeg-turbo, PNG through libpng, BMP through a reader of our own. Each
// gives the pixels OpenCV 4.6's decoders give, and crops OpenCV's bytes, so
// readings do not change. Safe to call from several threads at once.
#pragma once

#include <string_view>
#include <vector>

#include <opencv2/core.hpp>

namespace image_codec {
enum class Colour { kGrey, kAsStored };
// JPEG, PNG or BMP bytes to an 8-bit image: kGrey gives CV_8UC1 with the same
// pixels as cv::imdecode(bytes, IMREAD_GRAYSCALE | IMREAD_IGNORE_ORIENTATION);
// kAsStored gives CV_8UC1 for grey images and CV_8UC3 (BGR) otherwise, alpha
// dropped, as cv::imread(IMREAD_UNCHANGED) would for 8-bit files. An empty Mat
// for anything else or any failure (never a crash or an exception).
cv::Mat Decode(std::string_view bytes, Colour colour);
// An 8-bit grey or BGR image as JPEG bytes, as cv::imencode(".jpg") writes them
// at its default quality 95; false on failure.
bool EncodeJpeg(const cv::Mat& image, std::vector<unsigned char>* bytes, int quality = 95);
}
