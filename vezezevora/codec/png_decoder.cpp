// PNG through libpng with the transformations OpenCV 4.6 asks for, so that
// libpng itself does every conversion (its grey weights among them) as it
// does for OpenCV. libpng reports errors by longjmp: the functions that set
// the jump point hold no objects that need destroying.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string_view>
#include <vector>

#include "vezezevora/codec/decoders.h"

namespace image_codec::internal {
namespace {

struct PngSource {
  std::string_view bytes;
  size_t at = 0;
};

void ReadPngSource(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > source->bytes.size() - source->at) png_error(png, "input ends early");
  std::memcpy(out, source->bytes.data() + source->at, length);
  source->at += length;
}

// Quiet: a library does not write to the caller's stderr.
void PngFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarned(png_structp, png_const_charp) {}

class PngReader {
 public:
  explicit PngReader(std::string_view bytes) : source_{bytes} {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, PngWarned);
    if (png_ == nullptr) return;
    info_ = png_create_info_struct(png_);
    end_ = png_create_info_struct(png_);
    png_set_read_fn(png_, &source_, ReadPngSource);
  }
  ~PngReader() { png_destroy_read_struct(&png_, &info_, &end_); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  bool ReadHeader();
  bool ReadPixels(cv::Mat& image, png_bytepp rows);

  int width() const { return static_cast<int>(width_); }
  int height() const { return static_cast<int>(height_); }
  // OpenCV's channel count for the file: 4 with any alpha or transparency.
  int storedChannels() const { return storedChannels_; }

 private:
  void AskForOpenCvTransformations(bool colourOutput);

  PngSource source_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  png_infop end_ = nullptr;
  png_uint_32 width_ = 0, height_ = 0;
  int bitDepth_ = 0, colourType_ = 0, storedChannels_ = 1;
};

bool PngReader::ReadHeader() {
  if (png_ == nullptr || info_ == nullptr || end_ == nullptr) return false;
  if (setjmp(png_jmpbuf(png_)) != 0) return false;
  png_read_info(png_, info_);
  png_get_IHDR(png_, info_, &width_, &height_, &bitDepth_, &colourType_, nullptr, nullptr, nullptr);
  if (bitDepth_ > 8 && bitDepth_ != 16) return false;
  switch (colourType_) {
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_PALETTE:
    {
      png_bytep transparent = nullptr;
      int transparentCount = 0;
      png_color_16p transparentColour = nullptr;
      png_get_tRNS(png_, info_, &transparent, &transparentCount, &transparentColour);
      storedChannels_ = transparentCount > 0 ? 4 : 3;
      break;
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_RGB_ALPHA: storedChannels_ = 4; break;
    default: storedChannels_ = 1;
  }
  return true;
}

// Alpha is stripped (never composed), palettes and low bit depths expanded,
// 16 bits cut to their high byte; grey output goes through libpng's
// conversion with OpenCV's weights.
void PngReader::AskForOpenCvTransformations(bool colourOutput) {
  if (bitDepth_ == 16) png_set_strip_16(png_);
  png_set_strip_alpha(png_);
  if (colourType_ == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png_);
  if ((colourType_ & PNG_COLOR_MASK_COLOR) == 0 && bitDepth_ < 8) png_set_expand_gray_1_2_4_to_8(png_);
  if ((colourType_ & PNG_COLOR_MASK_COLOR) != 0 && colourOutput) {
    png_set_bgr(png_);
  } else if (colourOutput) {
    png_set_gray_to_rgb(png_);
  } else {
    png_set_rgb_to_gray(png_, PNG_ERROR_ACTION_NONE, 0.299, 0.587);
  }
  png_set_interlace_handling(png_);
  png_read_update_info(png_, info_);
}

bool PngReader::ReadPixels(cv::Mat& image, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png_)) != 0) return false;
  AskForOpenCvTransformations(image.channels() > 1);
  png_read_image(png_, rows);
  png_read_end(png_, end_);  // a damaged end fails the file, as in OpenCV
  return true;
}

}  // namespace

cv::Mat DecodePng(std::string_view bytes, Colour colour) {
  PngReader reader(bytes);
  if (!reader.ReadHeader() || !AcceptableSize(reader.width(), reader.height())) return {};
  cv::Mat image(reader.height(), reader.width(), CV_8UC(OutputChannels(colour, reader.storedChannels())));
  std::vector<png_bytep> rows(image.rows);
  for (int y = 0; y < image.rows; ++y) rows[y] = image.ptr(y);
  if (!reader.ReadPixels(image, rows.data())) return {};
  return image;
}

}  // namespace image_codec::internal
