// The finder-pattern route to the corner marks; every failure of the search
// itself becomes -1.
#include "vezezevora/corners/corner_mark_reader.h"

#include <exception>
#include <memory>

#include "vezezevora/common/binarize_local_mean.h"
#include "vezezevora/corners/global_histogram_binarizer.h"
#include "vezezevora/corners/opencv_bitmap_source.h"
#include "vezezevora/corners/vezezevora_qr_code_reader.h"

int DecodeCornerMarks(RecognitionContext& /*context*/, const cv::Mat& image, std::vector<cv::Point2f>& corners) {
  // Dark marks black on white, then a private copy for the luminance source.
  cv::Mat thresholded = BinarizeLocalMean(image, 5);
  auto source = std::make_shared<OpenCVBitmapSource>(thresholded.clone());
  auto binarizer = std::make_shared<zxing::GlobalHistogramBinarizer>(source);
  zxing::BinaryBitmap bitmap(binarizer);
  corners.clear();
  try {
    zxing::qrcode::VezezevoraQRCodeReader reader;
    zxing::DecodeHints hints(zxing::DecodeHints::TRYHARDER_HINT);
    for (const auto& point : reader.DecodeCorners(bitmap, hints)) {
      corners.emplace_back(point->getX(), point->getY());
    }
    return 0;
  } catch (const std::exception&) {
    corners.clear();
    return -1;
  }
}
