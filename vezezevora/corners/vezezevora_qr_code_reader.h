// A reader whose one operation used here returns the centres of the four
// corner marks of a binarised card. It decodes no symbol.
#pragma once

#include <array>
#include <memory>

#include "vezezevora/corners/finder_pattern.h"
#include "vezezevora/corners/global_histogram_binarizer.h"

namespace zxing::qrcode {

class VezezevoraQRCodeReader {
 public:
  virtual ~VezezevoraQRCodeReader() = default;

  // The four mark centres in the finder's slot order. Exceptions of the
  // binariser and the finder pass through.
  std::array<std::shared_ptr<ResultPoint>, 4> DecodeCorners(BinaryBitmap& image, const DecodeHints& hints);
};

}  // namespace zxing::qrcode
