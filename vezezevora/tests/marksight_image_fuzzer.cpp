// Feeds arbitrary bytes, written to a file, to the two operations that
// take any outside image: Recognize (marks found on the image) and
// FindCorners, one or the other for each input. Neither may crash,
// whatever the bytes.
// The seed cards are of even size, so that they take Recognize's whole road.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <opencv2/core/utility.hpp>

#include "testing/scratch_folder.h"
#include "vezezevora/card_image.h"
#include "vezezevora/vezezevora_h.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testenv::ScratchFolder folder("marksight-fuzz");
  static const bool limited = [] {
    // Above every seed card (the largest is 413 x 585, the smallest scan
    // size whose marks are still found); a larger picture is refused before
    // it is decoded, as its runs would cost many times a card's under ASan.
    SetCardImagePixelLimit(300'000);
    // One thread: on images this small OpenCV's workers cost more in
    // handing work over than they save.
    cv::setNumThreads(1);
    return true;
  }();
  (void)limited;
  if (folder.path().empty()) return 0;

  const std::string image = folder.path() + "/input";
  {
    std::ofstream out(image, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CVezezeVoraH object;
  object.SetWorkDir((folder.path() + "/work").c_str(), 1);
  CardResultRecord record;
  std::string answerCode;
  // FindCorners repeats Recognize's loading and corner search, most of a
  // card's run, and adds only its own ordering and error handling: an input
  // of odd size takes it instead of Recognize.
  if (size % 2 == 1) {
    std::vector<cv::Point2f> points;
    object.FindCorners(image.c_str(), &points);
    return 0;
  }
  object.Recognize(image.c_str(), std::vector<cv::Point2f>(4, cv::Point2f(0, 0)), &record, &answerCode);
  return 0;
}
