// JPEG crops through libjpeg-turbo's libjpeg interface, set up as OpenCV's
// encoder sets it up: libjpeg's defaults (4:2:0 for colour, fixed tables,
// the accurate DCT) and baseline quality tables, so the bytes are OpenCV's.
// TurboJPEG's interface is not used here: it takes optimised, arithmetic,
// progressive or restart coding from environment variables (TJ_OPTIMIZE and
// the like), which would change the crops behind the caller's back.
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

#include "vezezevora/codec/image_codec.h"

namespace image_codec {
namespace {

struct EncoderFailure {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

void EncoderFailed(j_common_ptr info) { longjmp(reinterpret_cast<EncoderFailure*>(info->err)->jump, 1); }
void EncoderQuiet(j_common_ptr) {}

// Bytes go out in blocks to the caller's vector; a vector that cannot grow
// fails the encoding, as no exception may pass through libjpeg.
struct VectorSink {
  jpeg_destination_mgr manager;
  std::vector<unsigned char>* out;
  JOCTET block[4096];
};

bool Append(VectorSink* sink, size_t count) {
  try {
    sink->out->insert(sink->out->end(), sink->block, sink->block + count);
    return true;
  } catch (...) {
    return false;
  }
}

void SinkStart(j_compress_ptr info) {
  auto* sink = reinterpret_cast<VectorSink*>(info->dest);
  sink->manager.next_output_byte = sink->block;
  sink->manager.free_in_buffer = sizeof sink->block;
}

boolean SinkFull(j_compress_ptr info) {
  auto* sink = reinterpret_cast<VectorSink*>(info->dest);
  if (!Append(sink, sizeof sink->block)) EncoderFailed(reinterpret_cast<j_common_ptr>(info));
  SinkStart(info);
  return TRUE;
}

void SinkEnd(j_compress_ptr info) {
  auto* sink = reinterpret_cast<VectorSink*>(info->dest);
  if (!Append(sink, sizeof sink->block - sink->manager.free_in_buffer)) EncoderFailed(reinterpret_cast<j_common_ptr>(info));
}

class JpegWriter {
 public:
  explicit JpegWriter(std::vector<unsigned char>* out) {
    info_.err = jpeg_std_error(&failure_.manager);
    failure_.manager.error_exit = EncoderFailed;
    failure_.manager.output_message = EncoderQuiet;
    sink_.manager.init_destination = SinkStart;
    sink_.manager.empty_output_buffer = SinkFull;
    sink_.manager.term_destination = SinkEnd;
    sink_.out = out;
  }
  ~JpegWriter() {
    if (created_) jpeg_destroy_compress(&info_);
  }
  JpegWriter(const JpegWriter&) = delete;
  JpegWriter& operator=(const JpegWriter&) = delete;

  bool Write(const cv::Mat& image, JSAMPARRAY rows, int quality);

 private:
  jpeg_compress_struct info_{};
  EncoderFailure failure_{};
  VectorSink sink_{};
  bool created_ = false;
};

bool JpegWriter::Write(const cv::Mat& image, JSAMPARRAY rows, int quality) {
  if (setjmp(failure_.jump) != 0) return false;
  jpeg_create_compress(&info_);
  created_ = true;
  info_.dest = &sink_.manager;
  info_.image_width = static_cast<JDIMENSION>(image.cols);
  info_.image_height = static_cast<JDIMENSION>(image.rows);
  info_.input_components = image.channels();
  info_.in_color_space = image.channels() == 1 ? JCS_GRAYSCALE : image.channels() == 3 ? JCS_EXT_BGR : JCS_EXT_BGRX;
  jpeg_set_defaults(&info_);
  jpeg_set_quality(&info_, quality, TRUE);
  jpeg_start_compress(&info_, TRUE);
  while (info_.next_scanline < info_.image_height) {
    jpeg_write_scanlines(&info_, rows + info_.next_scanline, info_.image_height - info_.next_scanline);
  }
  jpeg_finish_compress(&info_);
  return true;
}

}  // namespace

// Four channels lose their alpha, as in OpenCV.
bool EncodeJpeg(const cv::Mat& image, std::vector<unsigned char>* bytes, int quality) {
  if (bytes == nullptr || image.empty() || image.dims != 2 || image.depth() != CV_8U) return false;
  if (image.channels() != 1 && image.channels() != 3 && image.channels() != 4) return false;
  std::vector<unsigned char> encoded;
  std::vector<JSAMPROW> rows;
  try {
    rows.resize(image.rows);
  } catch (...) {
    return false;
  }
  for (int y = 0; y < image.rows; ++y) rows[y] = const_cast<JSAMPROW>(image.ptr(y));
  JpegWriter writer(&encoded);
  if (!writer.Write(image, rows.data(), std::clamp(quality, 0, 100))) return false;
  bytes->swap(encoded);
  return true;
}

}  // namespace image_codec
