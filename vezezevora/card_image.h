// Loading a card image from a file. Only JPEG, PNG and BMP files are taken,
// recognised by their signatures, and only up to a fixed pixel count read
// from the file's own header before anything is decoded, so no other
// decoder and no oversized allocation is ever reached by outside bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <opencv2/core.hpp>

enum class CardImageFormat { Jpeg, Png, Bmp };

struct CardImageHeader {
  CardImageFormat format;
  uint64_t width;
  uint64_t height;
};

// The format and size a file's bytes declare, or nothing when they are not
// a JPEG, PNG or BMP whose header can be read.
std::optional<CardImageHeader> ReadCardImageHeader(std::string_view bytes);

// The largest width x height that is decoded (the default fits an A4 page
// scanned at 600 dpi). Tests and fuzzers lower it.
uint64_t CardImagePixelLimit();
void SetCardImagePixelLimit(uint64_t pixels);

// The image at path as 8-bit grey, or an empty matrix when it cannot be
// loaded: not a regular readable file, another format, a header beyond the
// limit, or bytes the decoder refuses.
cv::Mat LoadCardImage(const std::string& path);
