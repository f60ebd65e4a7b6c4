// JPEG through libjpeg-turbo's libjpeg interface, set up as OpenCV 4.6 sets
// it up (the same library, its defaults: accurate DCT, smooth upsampling,
// its own grey and colour conversions), so the pixels are OpenCV's. The
// TurboJPEG interface cannot be used here: it makes up blocks where a file
// stops early, and reports an error that follows a warning as a warning.
//
// Like OpenCV's, the source suspends where the bytes end: rows after that
// repeat the last one produced, and a file read in several scans (which
// libjpeg takes whole before the first row) then fails. An error after the
// last row does not fail the file. libjpeg reports errors by longjmp: the
// functions that set the jump point hold no objects that need destroying.
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <string_view>
#include <vector>

#include "vezezevora/codec/decoders.h"

namespace image_codec::internal {
namespace {

struct JpegFailure {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

void JpegFailed(j_common_ptr info) { longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1); }
// Quiet: a library does not write warnings to the caller's stderr.
void JpegQuiet(j_common_ptr) {}

void SourceStart(j_decompress_ptr) {}
boolean SourceRanOut(j_decompress_ptr) { return FALSE; }  // suspends
void SourceSkip(j_decompress_ptr info, long count) {
  jpeg_source_mgr* source = info->src;
  if (count <= 0) return;
  const size_t skipped = static_cast<unsigned long>(count) > source->bytes_in_buffer ? source->bytes_in_buffer
                                                                                      : static_cast<size_t>(count);
  source->next_input_byte += skipped;
  source->bytes_in_buffer -= skipped;
}

class JpegReader {
 public:
  explicit JpegReader(std::string_view bytes) {
    info_.err = jpeg_std_error(&failure_.manager);
    failure_.manager.error_exit = JpegFailed;
    failure_.manager.output_message = JpegQuiet;
    source_.init_source = SourceStart;
    source_.fill_input_buffer = SourceRanOut;
    source_.skip_input_data = SourceSkip;
    source_.resync_to_restart = jpeg_resync_to_restart;
    source_.term_source = SourceStart;
    source_.next_input_byte = reinterpret_cast<const JOCTET*>(bytes.data());
    source_.bytes_in_buffer = bytes.size();
  }
  ~JpegReader() {
    if (created_) jpeg_destroy_decompress(&info_);
  }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;

  bool ReadHeader();
  // Decodes into `into` (1 channel grey, 3 BGR, 4 CMYK as stored).
  bool ReadRows(cv::Mat& into, JSAMPARRAY rows);
  void Finish();

  int width() const { return static_cast<int>(info_.output_width); }
  int height() const { return static_cast<int>(info_.output_height); }
  int components() const { return info_.num_components; }

 private:
  jpeg_decompress_struct info_{};
  JpegFailure failure_{};
  jpeg_source_mgr source_{};
  bool created_ = false;
};

bool JpegReader::ReadHeader() {
  if (setjmp(failure_.jump) != 0) return false;
  jpeg_create_decompress(&info_);
  created_ = true;
  info_.src = &source_;
  jpeg_read_header(&info_, TRUE);
  // Fails unless the whole header was there (a suspended read leaves the
  // decoder in a state this call refuses).
  jpeg_calc_output_dimensions(&info_);
  return true;
}

bool JpegReader::ReadRows(cv::Mat& into, JSAMPARRAY rows) {
  if (setjmp(failure_.jump) != 0) return false;
  info_.out_color_space = into.channels() == 4 ? JCS_CMYK : into.channels() == 3 ? JCS_EXT_BGR : JCS_GRAYSCALE;
  jpeg_start_decompress(&info_);
  int done = 0;
  while (done < into.rows) {
    const int read = static_cast<int>(jpeg_read_scanlines(&info_, rows + done, into.rows - done));
    if (read == 0) break;
    done += read;
  }
  // Suspended: the rest repeats the last row (black when there was none).
  for (int y = done; y < into.rows; ++y) {
    if (done == 0) {
      into.row(y).setTo(0);
    } else {
      into.row(done - 1).copyTo(into.row(y));
    }
  }
  return true;
}

void JpegReader::Finish() {
  if (setjmp(failure_.jump) != 0) return;
  jpeg_finish_decompress(&info_);
}

// OpenCV's CMYK conversions (its row converters for four-component JPEG).
void CmykToOutput(const cv::Mat& cmyk, cv::Mat& out) {
  for (int y = 0; y < cmyk.rows; ++y) {
    const uint8_t* in = cmyk.ptr(y);
    uint8_t* row = out.ptr(y);
    for (int x = 0; x < cmyk.cols; ++x, in += 4) {
      const int k = in[3];
      const int c = k - (((255 - in[0]) * k) >> 8);
      const int m = k - (((255 - in[1]) * k) >> 8);
      const int yellow = k - (((255 - in[2]) * k) >> 8);
      if (out.channels() == 1) {
        row[x] = GreyOf(yellow, m, c);
      } else {
        row[3 * x] = static_cast<uint8_t>(yellow);
        row[3 * x + 1] = static_cast<uint8_t>(m);
        row[3 * x + 2] = static_cast<uint8_t>(c);
      }
    }
  }
}

}  // namespace

cv::Mat DecodeJpeg(std::string_view bytes, Colour colour) {
  JpegReader reader(bytes);
  if (!reader.ReadHeader() || !AcceptableSize(reader.width(), reader.height())) return {};
  const bool cmyk = reader.components() == 4;
  const int channels = OutputChannels(colour, reader.components() > 1 ? 3 : 1);
  cv::Mat decoded(reader.height(), reader.width(), cmyk ? CV_8UC4 : CV_8UC(channels));
  std::vector<JSAMPROW> rows(decoded.rows);
  for (int y = 0; y < decoded.rows; ++y) rows[y] = decoded.ptr(y);
  if (!reader.ReadRows(decoded, rows.data())) return {};
  reader.Finish();
  if (!cmyk) return decoded;
  cv::Mat converted(decoded.rows, decoded.cols, CV_8UC(channels));
  CmykToOutput(decoded, converted);
  return converted;
}

}  // namespace image_codec::internal
