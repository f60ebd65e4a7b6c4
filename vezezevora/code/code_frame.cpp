// Answer-code frame by its nested outlines, and the digit-box grid by the
// digit column and row finders.
#include "vezezevora/code/code_frame.h"

#include <opencv2/imgproc.hpp>

#include "vezezevora/code/digit_finders.h"
#include "vezezevora/common/inspection_display.h"
#include "vezezevora/common/local_means.h"

namespace {

void CloseFiveBySeven(cv::Mat& image) {
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 7));
  const cv::Point anchor(-1, -1);
  const cv::Scalar border = cv::morphologyDefaultBorderValue();
  cv::dilate(image, image, kernel, anchor, 1, cv::BORDER_CONSTANT, border);
  cv::erode(image, image, kernel, anchor, 1, cv::BORDER_CONSTANT, border);
}

// The thresholded band prepared for one try; threshold stays as it is.
cv::Mat PrepareTry(const cv::Mat& threshold, FrameTry how) {
  // Dilating and then eroding with the same 5 x 7 rectangle is a closing: ink (255) gaps smaller
  // than the kernel join, while the outline keeps its size.
  cv::Mat prepared = threshold.clone();
  if (how == FrameTry::kClosed) {
    CloseFiveBySeven(prepared);
  } else if (how == FrameTry::kEdgeLines) {
    const int w = prepared.cols;
    const int h = prepared.rows;
    // The two lines are 2 pixels thick and cover only the right half, where a kept outline must be
    // centred.
    cv::line(prepared, cv::Point(w / 2, 0), cv::Point(w - 1, 0), cv::Scalar(255), 2, cv::LINE_8);
    cv::line(prepared, cv::Point(w / 2, h - 1), cv::Point(w - 1, h - 1), cv::Scalar(255), 2, cv::LINE_8);
  }
  return prepared;
}

// The bounds are half-open, so a point at x + width or y + height lies outside.
bool Contains(const cv::Rect& outer, int px, int py) {
  return outer.x <= px && px < outer.x + outer.width && outer.y <= py && py < outer.y + outer.height;
}

void ShowKept(const InspectionContext& context, const cv::Size& size, const std::vector<std::vector<cv::Point>>& contours,
              const std::vector<int>& keptContours, const std::vector<cv::Rect>& kept) {
  if (!context.display) return;
  cv::Mat contourCanvas = cv::Mat::zeros(size, CV_8UC3);
  cv::Mat rectCanvas = cv::Mat::zeros(size, CV_8UC3);
  // A default-constructed cv::RNG starts from a fixed seed, so the contour colours are the same on
  // every run.
  cv::RNG rng;
  for (int index : keptContours) {
    const cv::Scalar colour(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256));
    cv::drawContours(contourCanvas, contours, index, colour, cv::FILLED);
  }
  for (const cv::Rect& r : kept) cv::rectangle(rectCanvas, r, cv::Scalar(255, 255, 255), 1);
  ShowInspectionImage("matCont", contourCanvas);
  ShowInspectionImage("matRect", rectCanvas);
  WaitInspectionKey();
}

// Row lists of the inner columns, each measured in the strip from the end
// of its left neighbour to the start of its right neighbour.
std::vector<RunList> MeasureInnerRows(const cv::Mat& binary, const RunList& columns) {
  std::vector<RunList> rows(columns.size());
  const cv::Rect image(0, 0, binary.cols, binary.rows);
  // Inner column i + 1 is measured in a strip that runs from the end of column i to the start of
  // column i + 2. The first and the last column are never measured and stay empty. With 9 columns,
  // i runs 0..6 and fills rows[1]..rows[7].
  for (size_t i = 0; i + 2 < columns.size(); ++i) {
    const cv::Rect strip =
        cv::Rect(columns[i].end, 0, columns[i + 2].start - columns[i].end, binary.rows) & image;
    // The strip is clipped to the image. An empty strip leaves that column's list empty for
    // BorrowRows.
    if (strip.empty()) continue;
    int32_t offset = 0;
    float period = 0, gap = 0;
    RunList found;
    // found is declared inside the loop, so a failed search leaves rows[i + 1] empty. The spacing
    // outputs are discarded.
    if (FindDigitRows(binary(strip), 10, offset, period, gap, found) == 0) rows[i + 1] = found;
  }
  return rows;
}

// Inner columns without rows borrow from a neighbour; the end columns from
// their inner neighbour. False when an inner column finds none to borrow.
bool BorrowRows(std::vector<RunList>& rows) {
  const size_t n = rows.size();
  // The walk goes left to right, so a borrowed list can be borrowed again. For example, if rows 2
  // and 3 are empty, rows[3] copies the rows[2] just taken from rows[1]. The walk fails when both
  // neighbours are empty at that point, as for rows[1] when rows[2] is also empty, because rows[0]
  // is never measured.
  for (size_t a = 1; a + 1 < n; ++a) {
    if (!rows[a].empty()) continue;
    if (!rows[a - 1].empty()) {
      rows[a] = rows[a - 1];
    } else if (!rows[a + 1].empty()) {
      rows[a] = rows[a + 1];
    } else {
      return false;
    }
  }
  // The end columns are set only after every inner column holds rows.
  if (n >= 2) {
    rows[0] = rows[1];
    rows[n - 1] = rows[n - 2];
  }
  return true;
}

}  // namespace

int MatchNestedFrameWithin(const cv::Mat& binary, int heightNumerator, int heightDenominator, cv::Rect& inner,
                           InspectionContext& context) {
  if (binary.empty() || binary.type() != CV_8UC1 || heightDenominator <= 0) return -1;
  const int rows = binary.rows;
  const int cols = binary.cols;
  cv::Mat closed = binary.clone();
  // The 2-pixel line down the right edge closes a frame that the band's right edge cuts through.
  cv::line(closed, cv::Point(cols - 1, 0), cv::Point(cols - 1, rows - 1), cv::Scalar(255), 2, cv::LINE_8);
  std::vector<std::vector<cv::Point>> contours;
  // RETR_LIST returns every contour, so the outer and the inner outline of the frame's line arrive
  // as two separate contours.
  cv::findContours(closed, contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);

  std::vector<cv::Rect> kept;
  std::vector<int> keptContours;
  for (size_t i = 0; i < contours.size(); ++i) {
    const cv::Rect r = cv::boundingRect(contours[i]);
    // Example: with 90 rows and 2/3, the height must be at least 60. The centre x + width / 2 must
    // lie in the right half.
    if (r.height >= (heightNumerator * rows) / heightDenominator && r.width >= (2 * cols) / 5 &&
        r.x + r.width / 2 >= cols / 2) {
      kept.push_back(r);
      keptContours.push_back(static_cast<int>(i));
    }
  }
  ShowKept(context, binary.size(), contours, keptContours, kept);
  // Any count other than two fails, and inner is left untouched.
  if (kept.size() != 2) return -1;
  // The taller outline is taken as the outer one. When the heights are equal, kept[0] is the outer
  // one.
  const bool firstOuter = kept[0].height >= kept[1].height;
  const cv::Rect& outer = firstOuter ? kept[0] : kept[1];
  const cv::Rect& candidate = firstOuter ? kept[1] : kept[0];
  // Both are rectangles, so containing the candidate's top-left and bottom-right pixels means
  // containing all of it.
  if (!Contains(outer, candidate.x, candidate.y) ||
      !Contains(outer, candidate.x + candidate.width - 1, candidate.y + candidate.height - 1))
    return -1;
  inner = candidate;
  return 0;
}

int MatchNestedFrame(const cv::Mat& binary, cv::Rect& inner, InspectionContext& context) {
  return MatchNestedFrameWithin(binary, 2, 3, inner, context);
}

int FindNestedFrame(const cv::Mat& gray, const FrameSearch& search, cv::Rect& inner) {
  if (gray.empty() || gray.type() != CV_8UC1) return -1;
  // Display is off, so no search through here opens windows.
  InspectionContext context;
  context.display = false;
  // The band is thresholded once, and each try prepares its own copy of the result.
  const cv::Mat threshold = LocalMeans(gray, 31).Binarize(5);
  for (FrameTry how : search.tries) {
    const cv::Mat prepared = PrepareTry(threshold, how);
    if (MatchNestedFrameWithin(prepared, search.heightNumerator, search.heightDenominator, inner, context) == 0)
      return 0;
  }
  return -1;
}

int FindCodeFrame(const cv::Mat& gray, cv::Rect& inner) {
  static const FrameSearch kSearch{2, 3, {FrameTry::kPlain, FrameTry::kClosed, FrameTry::kEdgeLines}};
  return FindNestedFrame(gray, kSearch, inner);
}

int LocateCodeBox(const cv::Mat& gray, cv::Rect& box) {
  static const FrameSearch kSearch{3, 4, {FrameTry::kClosed}};
  return FindNestedFrame(gray, kSearch, box);
}

int FindCodeBoxGrid(const cv::Mat& binary, BoxGrid& grid) {
  if (binary.empty() || binary.type() != CV_8UC1) return -1;
  const cv::Mat copy = binary.clone();
  int32_t offset = 0;
  float period = 0, gap = 0;
  RunList columns;
  if (FindDigitColumns(copy, 9, offset, period, gap, columns) != 0) return -1;
  std::vector<RunList> rows = MeasureInnerRows(copy, columns);
  if (!BorrowRows(rows)) return -1;
  BoxGrid boxes(columns.size());
  // boxes[j] holds column j's boxes. Each takes its x and width from the column and its y and
  // height from one row, so the first and the last column's boxes may reach past the image.
  for (size_t j = 0; j < columns.size(); ++j) {
    for (const Run& row : rows[j])
      boxes[j].emplace_back(columns[j].start, row.start, columns[j].Length(), row.Length());
  }
  grid = std::move(boxes);
  return 0;
}
