// One recognition: from an image argument and four corner points (or four
// equal points, which ask for the marks to be found) to a filled result
// record, or, for written-answer cards, two answer crops in the work folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/card_result_record.h"
#include "vezezevora/layout/sheet_layout.h"

// Where the crops of written-answer cards go and how their names begin.
struct CropDestination {
  std::string workDir;    // empty, or ending in '/'
  std::string jobIdText;  // empty, or the decimal job id
};

// The result codes are those of result_codes.h; never throws.
int RecognizeCard(const char* image, std::vector<cv::Point2f> corners, const CropDestination& destination,
                  CardResultRecord& record, std::string& answerCode);

// The two crops of a written-answer card ("2" or "2.1"): straight is the
// straightened card (upright), card its 680 x 800 copy, rowY and rowHeight
// the version row on card. Writes "_1.jpg" and "_2.jpg" into the work
// folder and lists their names in the record: 0, or 30001 when a crop would
// be empty or a file could not be written (the record is then unchanged).
int WriteAnswerCrops(const cv::Mat& straight, const cv::Mat& card, const std::string& version, int rowY,
                     int rowHeight, const CropDestination& destination, CardResultRecord& record);

// Grey values spread over 0..255 when they span 50 or more; a copy otherwise.
cv::Mat StretchContrast(const cv::Mat& image);

// The image resized by area interpolation to the layout's width x height.
cv::Mat ResizeToLayout(const SheetLayout& layout, const cv::Mat& image);

// "<seconds>_<process-wide crop count>_<rand()>", shared by the two crops of
// one card; the count is safe to take from several threads.
std::string MakeCropStamp();

// jobIdText + "_" (when not empty) + stamp + "_" + version + "_" + part + ".jpg"
std::string CropFileName(const std::string& jobIdText, const std::string& stamp, const std::string& version,
                         int part);

// For tests that compare whole readings: sees, on the calling thread only,
// the straightened card (upright) of each turn whose version mark is known,
// before it is read. nullptr removes the observer.
using StraightenedCardObserver = std::function<void(const cv::Mat& straight)>;
void ObserveStraightenedCards(StraightenedCardObserver observer);
