// The recognition driver: load, corners, straighten in two orientations,
// version mark, then the reading or the crops the version calls for.
#include "vezezevora/recognition_driver.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include <opencv2/imgproc.hpp>

#include "vezezevora/card_download.h"
#include "vezezevora/card_image.h"
#include "vezezevora/card_readings.h"
#include "vezezevora/codec/image_codec.h"
#include "vezezevora/corners/corner_location.h"
#include "vezezevora/corners/perspective_correction.h"
#include "vezezevora/layout/version_mark.h"
#include "vezezevora/recognition_context.h"
#include "vezezevora/result_codes.h"

namespace {

// Process-wide and atomic, so no two crops of one process share a count; it starts at 1.
std::atomic<uint32_t> cropCounter{1};
// Per thread: an observer set on one thread is never called for recognitions on another.
thread_local StraightenedCardObserver straightenedCardObserver;

bool AllFinite(const std::vector<cv::Point2f>& points) {
  for (const cv::Point2f& point : points) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
  }
  return true;
}

// Also true for fewer than two points; the caller only passes four.
bool AllEqual(const std::vector<cv::Point2f>& points) {
  for (size_t i = 1; i < points.size(); ++i) {
    if (points[i] != points[i - 1]) return false;
  }
  return true;
}

// The four marks in canonical order (top-left, top-right, bottom-right,
// bottom-left), found on the image when the caller gave four equal points.
int TakeCornerPoints(RecognitionContext& context, std::vector<cv::Point2f>& corners,
                     std::vector<cv::Point2f>& ordered) {
  if (corners.size() != 4 || !AllFinite(corners)) return kResultNoCorners;
  // Four equal points ask for the marks to be searched for on the loaded image instead.
  if (AllEqual(corners)) {
    corners.clear();
    FindCornerMarks(corners, context, context.image);
    if (corners.size() != 4 || !AllFinite(corners)) return kResultNoCorners;
  }
  OrderCornerPoints(corners, ordered);
  return ordered.size() == 4 ? kResultOk : kResultNoCorners;
}

bool IsKnownCardVersion(const std::string& version) {
  return version == "1" || version == "2" || version == "2.1" || version == "3" || version == "5";
}

int LeadingNumber(const std::string& text) {
  int value = 0;
  // Reads digits up to the first non-digit: "2.1" gives 2, "5" gives 5, an empty text 0.
  for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// Encodes to a temporary name beside the target and renames it into place,
// so that a reader never sees half a crop.
bool WriteJpegAtomically(const std::string& path, const cv::Mat& image) {
  std::vector<uchar> bytes;
  if (!image_codec::EncodeJpeg(image, &bytes)) return false;
  // The temporary file sits in the target's folder, so the rename stays within one file system and
  // replaces the target in one step.
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  fchmod(fd, 0644);  // as an ordinary new file, not mkstemp's owner-only mode
  size_t done = 0;
  // write may take only part of the buffer, so the loop continues; an error or a zero write stops
  // it and the size check below fails.
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  const bool complete = close(fd) == 0 && done == bytes.size();
  // On any failure the temporary file is removed and the target is left as it was.
  if (!complete || std::rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

// A region of image, clipped to it; empty when nothing of it is inside.
cv::Rect ClippedRegion(const cv::Mat& image, int y, int height) {
  // With 533 rows, y 400 and height 200 give rows 400 to 533, height 133.
  return cv::Rect(0, y, image.cols, height) & cv::Rect(0, 0, image.cols, image.rows);
}

// Turn 0 and then turn 1 (90 degrees): the first orientation whose version
// mark is known decides, except that an unread version-5 card lets the
// next turn try. `result` holds the outcome so far for the caller's
// exception handling.
void ReadTurns(RecognitionContext& context, const std::vector<cv::Point2f>& ordered,
               const CropDestination& destination, CardResultRecord& record, std::string& answerCode,
               int& result) {
  for (int turn = 0; turn < 2; ++turn) {
    // The bottom-left mark (ordered[3]) is passed before the bottom-right (ordered[2]).
    cv::Mat straight = StraightenCard(context.image, ordered[0], ordered[1], ordered[3], ordered[2], 90 * turn);
    if (straight.empty()) {
      result = kResultNoStraightImage;
      return;
    }
    cv::Mat card = ResizeCardTo680x800(straight);
    std::string version;
    unsigned char flip = 0;
    int32_t rowY = 0;
    int32_t rowHeight = 0;
    ReadVersionMark(context, card, version, flip, rowY, rowHeight);
    // An unknown version tries the next turn; after both, result keeps the kResultFailed that
    // RecognizeCard set.
    if (!IsKnownCardVersion(version)) continue;
    // ReadVersionMark turned only the 680 x 800 copy, so the full-size card is turned here to
    // match it.
    if (flip) cv::flip(straight, straight, -1);
    if (straightenedCardObserver) straightenedCardObserver(straight);
    // "2.1" is recorded as version 2.
    record.version = LeadingNumber(version);
    record.is7s5float = 0;
    if (version == "1" || version == "3") {
      result = ReadCodeAndBoxes(context, card, rowY, record, answerCode);
      return;
    }
    if (version == "2" || version == "2.1") {
      result = WriteAnswerCrops(straight, card, version, rowY, rowHeight, destination, record);
      return;
    }
    // A failed version-5 reading on turn 0 leaves its code in result and lets turn 1 try.
    result = ReadVersion5Card(context, card, record, answerCode);
    if (result == kResultOk) return;
  }
}

}  // namespace

// corners is taken by value, so a mark search never changes the caller's points.
int RecognizeCard(const char* image, std::vector<cv::Point2f> corners, const CropDestination& destination,
                  CardResultRecord& record, std::string& answerCode) {
  int result = kResultFailed;
  try {
    RecognitionContext context;
    const LocalCardImage local(image, context);
    context.image = LoadCardImage(local.path());
    if (context.image.empty()) return kResultImageNotLoaded;
    std::vector<cv::Point2f> ordered;
    result = TakeCornerPoints(context, corners, ordered);
    if (result != kResultOk) return result;
    result = kResultFailed;
    ReadTurns(context, ordered, destination, record, answerCode, result);
  } catch (int thrown) {
    result = thrown;
  } catch (...) {
    // Any other exception keeps an error code already set and turns only a success into
    // kResultFailed.
    if (result == kResultOk) result = kResultFailed;
  }
  return result;
}

// The areas above and below the version row, cut from the straightened
// image narrowed to two thirds of its height.
int WriteAnswerCrops(const cv::Mat& straight, const cv::Mat& card, const std::string& version, int rowY,
                     int rowHeight, const CropDestination& destination, CardResultRecord& record) {
  // The width is two thirds of the height: a card of 1200 rows becomes 800 wide.
  const int width = static_cast<int>(static_cast<float>(straight.rows) * 0.6666666865348816f);
  if (width <= 0 || card.rows <= 0) return kResultCropsNotWritten;
  cv::Mat narrowed(straight.rows, width, CV_8UC1, cv::Scalar(0));
  cv::resize(straight, narrowed, narrowed.size(), 0, 0, cv::INTER_AREA);
  const cv::Mat stretched = StretchContrast(narrowed);

  // r carries positions measured on the 800-row copy to the stretched image: 1200 rows give 1.5.
  const float r = static_cast<float>(stretched.rows) / static_cast<float>(card.rows);
  // With rowY 400, rowHeight 20 and r 1.5: the upper crop is 579 tall, the lower starts at 615 and
  // is 585 tall for "2.1" (k 10) or 555 for "2" (k 30).
  const int upperHeight = static_cast<int>(static_cast<float>(rowY - rowHeight + 6) * r);
  const int k = version == "2.1" ? 10 : 30;
  const int lowerY = static_cast<int>(static_cast<float>(rowY + 10) * r);
  const int lowerHeight = static_cast<int>(r * static_cast<float>(card.rows - rowY - k));
  // These checks come before any file is written.
  if (upperHeight <= 0 || lowerHeight <= 0) return kResultCropsNotWritten;
  const cv::Rect upper = ClippedRegion(stretched, 0, upperHeight);
  const cv::Rect lower = ClippedRegion(stretched, lowerY, lowerHeight);
  if (upper.empty() || lower.empty()) return kResultCropsNotWritten;

  // One stamp for both crops, so their names differ only in the part number.
  const std::string stamp = MakeCropStamp();
  const std::string upperName = CropFileName(destination.jobIdText, stamp, version, 1);
  const std::string lowerName = CropFileName(destination.jobIdText, stamp, version, 2);
  const bool upperWritten = WriteJpegAtomically(destination.workDir + upperName, stretched(upper));
  const bool lowerWritten = WriteJpegAtomically(destination.workDir + lowerName, stretched(lower));
  if (!upperWritten || !lowerWritten) return kResultCropsNotWritten;
  // Cleared first so the list holds only this card's two names.
  record.answerfilelist.clear();
  record.answerfilelist.push_back(upperName);
  record.answerfilelist.push_back(lowerName);
  return kResultOk;
}

cv::Mat StretchContrast(const cv::Mat& image) {
  double smallest = 0;
  double largest = 0;
  cv::minMaxLoc(image, &smallest, &largest);
  const int low = static_cast<int>(smallest);
  const int range = static_cast<int>(largest) - low;
  if (range < 50) return image.clone();
  cv::Mat table(1, 256, CV_8UC1);
  for (int v = 0; v < 256; ++v) {
    const int shifted = std::clamp(v - low, 0, range);
    // Each value is shifted by the minimum, clamped to the range and scaled to 255 with rounding:
    // minimum 40, maximum 140, value 90 gives (50 * 510 + 100) / 200 = 128.
    table.at<uchar>(v) = static_cast<uchar>((shifted * 255 * 2 + range) / (2 * range));
  }
  cv::Mat stretched;
  cv::LUT(image, table, stretched);
  return stretched;
}

cv::Mat ResizeToLayout(const SheetLayout& layout, const cv::Mat& image) {
  cv::Mat resized(layout.height, layout.width, CV_8UC1, cv::Scalar(0));
  // An empty image gives an all-zero matrix of the layout's size.
  if (!image.empty() && !resized.empty()) cv::resize(image, resized, resized.size(), 0, 0, cv::INTER_AREA);
  return resized;
}

void ObserveStraightenedCards(StraightenedCardObserver observer) {
  straightenedCardObserver = std::move(observer);
}

std::string MakeCropStamp() {
  const uint32_t seconds = static_cast<uint32_t>(std::time(nullptr));
  // The count tells apart stamps taken in the same second by one process.
  const uint32_t count = cropCounter.fetch_add(1);
  const unsigned random = static_cast<unsigned>(std::rand());
  return std::to_string(seconds) + "_" + std::to_string(count) + "_" + std::to_string(random);
}

std::string CropFileName(const std::string& jobIdText, const std::string& stamp, const std::string& version,
                         int part) {
  const std::string prefix = jobIdText.empty() ? std::string() : jobIdText + "_";
  // Job "17", stamp "S", version "2.1", part 1 give "17_S_2.1_1.jpg".
  return prefix + stamp + "_" + version + "_" + std::to_string(part) + ".jpg";
}
