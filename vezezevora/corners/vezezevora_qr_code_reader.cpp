// The corner reader: binarise, detect, hand back the four centres.
#include "vezezevora/corners/vezezevora_qr_code_reader.h"

#include "vezezevora/corners/vezezevora_detector.h"

namespace zxing::qrcode {

std::array<std::shared_ptr<ResultPoint>, 4> VezezevoraQRCodeReader::DecodeCorners(BinaryBitmap& image,
                                                                                  const DecodeHints& hints) {
  VezezevoraDetector detector(image.getBlackMatrix());
  std::shared_ptr<VezezevoraFinderPatternInfo> info = detector.Detect(hints);
  return {info->getSlot(0), info->getSlot(1), info->getSlot(2), info->getSlot(3)};
}

}  // namespace zxing::qrcode
