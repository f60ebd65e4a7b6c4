// Corner operations: location for the caller, its JSON form, and the
// inspection window that shows given corner points on the card.
#include "vezezevora/corner_operations.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>

#include <opencv2/imgproc.hpp>

#include "vezezevora/card_download.h"
#include "vezezevora/card_image.h"
#include "vezezevora/common/inspection_display.h"
#include "vezezevora/corners/corner_location.h"
#include "vezezevora/recognition_context.h"
#include "vezezevora/result_codes.h"

namespace {

constexpr uint32_t kShowCornersDownloadFolder = 15186;
// Height in pixels of the shown image; its width follows from the same scale factor.
constexpr int kShownRows = 800;

// Truncates toward zero like a plain cast, but keeps values that no int can
// hold (or that are not numbers) at a far edge instead of being undefined.
int TruncatedCoordinate(float value) {
  if (std::isnan(value)) return 0;
  // The bounds are compared as floats; INT_MAX / 2 becomes 2^30 as a float, so every value below
  // it converts to an int without overflow.
  if (value >= static_cast<float>(INT_MAX / 2)) return INT_MAX / 2;
  if (value <= static_cast<float>(INT_MIN / 2)) return INT_MIN / 2;
  return static_cast<int>(value);
}

cv::Point DrawingPoint(const cv::Point2f& point) {
  return {TruncatedCoordinate(point.x), TruncatedCoordinate(point.y)};
}

}  // namespace

// Yields either exactly four ordered points or none, together with the code from FindCornerMarks;
// exceptions become result codes.
int FindCardCorners(const char* image, std::vector<cv::Point2f>& points) {
  try {
    RecognitionContext context;
    const LocalCardImage local(image, context);
    context.image = LoadCardImage(local.path());
    if (context.image.empty()) return kResultImageNotLoaded;
    // Cleared only after the image has loaded, so with kResultImageNotLoaded the caller's earlier
    // points remain.
    points.clear();
    std::vector<cv::Point2f> found;
    const int result = FindCornerMarks(found, context, context.image);
    std::vector<cv::Point2f> ordered;
    OrderCornerPoints(found, ordered);
    // With any other count the list comes back empty, yet the result of FindCornerMarks is still
    // returned.
    if (ordered.size() != 4) ordered.clear();
    points.insert(points.end(), ordered.begin(), ordered.end());
    return result;
  } catch (const std::exception&) {
    return kResultFailed;
  } catch (...) {
    return kResultOtherException;
  }
}

std::string CornerPointsJson(const std::vector<cv::Point2f>& points) {
  std::string json = "{ \"points\": [";
  for (const cv::Point2f& point : points) {
    // "%f" of any float needs at most about 50 characters, so 512 cannot truncate.
    char x[512];
    char y[512];
    std::snprintf(x, sizeof x, "%f", static_cast<double>(point.x));
    std::snprintf(y, sizeof y, "%f", static_cast<double>(point.y));
    json += std::string("{\"x\":") + x + ", \"y\":" + y + "},";
  }
  // Drops the trailing comma: one point (1.5, 2) gives { "points": [{"x":1.500000, "y":2.000000}]
  // }.
  if (!points.empty()) json.pop_back();
  json += "] }";
  return json;
}

int ShowCardCorners(const char* image, const std::vector<cv::Point2f>& points) {
  RecognitionContext context;
  context.downloadFolder = kShowCornersDownloadFolder;
  const LocalCardImage local(image, context);
  context.image = LoadCardImage(local.path());
  if (!context.image.empty() && !points.empty()) ShowCornerPolygon(points, context.image);
  return kResultOk;
}

// Draws into image itself, so the caller's pixels are changed.
int ShowCornerPolygon(const std::vector<cv::Point2f>& points, cv::Mat& image) {
  if (points.empty() || image.empty()) return kResultOk;
  const cv::Scalar black(0);
  // A line from the first point to the image origin, then the closed polygon, the last point
  // joined back to the first.
  cv::line(image, DrawingPoint(points.front()), cv::Point(0, 0), black, 1, cv::LINE_8);
  for (size_t i = 0; i < points.size(); ++i) {
    cv::line(image, DrawingPoint(points[i]), DrawingPoint(points[(i + 1) % points.size()]), black, 1, cv::LINE_8);
  }
  cv::Mat upright;
  // A landscape image is turned a quarter turn clockwise (transpose, then horizontal flip), so its
  // rows are never fewer than its columns.
  if (image.rows < image.cols) {
    cv::transpose(image, upright);
    cv::flip(upright, upright, 1);
  } else {
    upright = image.clone();
  }
  // An upright image of 1600 rows and 1200 columns gives factor 0.5 and a 600 x 800 window.
  const double factor = static_cast<double>(kShownRows) / upright.rows;
  const int width = std::max(1, static_cast<int>(upright.cols * factor));
  const int height = std::max(1, static_cast<int>(upright.rows * factor));
  cv::Mat shown;
  cv::resize(upright, shown, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
  ShowInspectionImage("Image", shown);
  WaitInspectionKey();
  return kResultOk;
}
