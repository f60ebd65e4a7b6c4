// Digit column and row finders: runs of a thresholded profile, a window of
// runs of similar width, their pitch, and a pattern completed where marks
// were lost.
#include "vezezevora/code/digit_finders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <opencv2/imgproc.hpp>

namespace {

// A quarter of the profile's mean, both divisions unsigned.
uint32_t ProfileThreshold(const std::vector<int32_t>& profile) {
  uint32_t sum = 0;
  for (int32_t v : profile) sum += static_cast<uint32_t>(v);
  return sum / static_cast<uint32_t>(profile.size()) / 4u;
}

std::vector<int32_t> ProfileOf(const cv::Mat& region, int dimension) {
  cv::Mat sums;
  cv::reduce(region, sums, dimension, cv::REDUCE_SUM, CV_32S);
  return std::vector<int32_t>(sums.begin<int32_t>(), sums.end<int32_t>());
}

std::vector<uint8_t> MaskOf(const std::vector<int32_t>& profile) {
  cv::Mat mask;
  cv::compare(cv::Mat(profile), cv::Scalar(static_cast<double>(ProfileThreshold(profile))), mask, cv::CMP_GT);
  return MaskBytes(mask);
}

// What tells the two finders apart.
struct FinderRules {
  int minimumRuns = 5;
  int spreadLimit = 4;
  int floorValue = 5;
};

const FinderRules kColumnRules{5, 4, 5};
const FinderRules kRowRules{6, 3, 4};

// One mark of the pattern: its centre and width.
struct Mark {
  int32_t centre = 0;
  int32_t width = 0;
};

// The selected runs as marks, their rounded mean width and their pitch.
struct Fit {
  std::vector<Mark> marks;
  int32_t avg = 0;
  int32_t pitch = 0;
};

// Indices of the runs widest first, as a descending index sort orders them.
std::vector<int> WidestFirst(const std::vector<int32_t>& widths) {
  cv::Mat order;
  cv::sortIdx(cv::Mat(widths).reshape(1, 1), order, cv::SORT_EVERY_ROW | cv::SORT_DESCENDING);
  return std::vector<int>(order.begin<int>(), order.end<int>());
}

// The first window of the width order whose widths step down by at most 2
// and stay within the spread limit of its widest, holding count / 2 runs.
bool SelectByWidth(const std::vector<int32_t>& widths, int count, int spreadLimit, std::vector<int>& selected) {
  const std::vector<int> order = WidestFirst(widths);
  const int limit = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(widths.size()), int64_t{count} + 1));
  for (int s = 0; s < limit; ++s) {
    int e = s + 1;
    while (e < limit && widths[order[e - 1]] - widths[order[e]] <= 2 && widths[order[s]] - widths[order[e]] <= spreadLimit)
      ++e;
    if (e - s >= count / 2) {
      selected.assign(order.begin() + s, order.begin() + e);
      std::sort(selected.begin(), selected.end());
      return true;
    }
  }
  return false;
}

// The pitch from the two smallest centre differences; false when they
// disagree by more than 3.
bool PitchOf(const std::vector<Mark>& marks, int32_t& pitch) {
  std::vector<int32_t> differences;
  for (size_t i = 1; i < marks.size(); ++i) differences.push_back(marks[i].centre - marks[i - 1].centre);
  std::sort(differences.begin(), differences.end());
  if (differences[1] - differences[0] > 3) return false;
  pitch = (differences[0] + differences[1] + 1) / 2;
  return true;
}

// Steps from the kept runs to a pitch that matches the expected one.
bool FitRuns(const RunList& runs, int count, int32_t length, const FinderRules& rules, Fit& fit) {
  const int r = static_cast<int>(runs.size());
  if (r <= count / 2 || r < rules.minimumRuns) return false;
  std::vector<int32_t> widths;
  for (const Run& run : runs) widths.push_back(run.Length());
  std::vector<int> selected;
  if (!SelectByWidth(widths, count, rules.spreadLimit, selected)) return false;
  const int32_t q = static_cast<int32_t>(selected.size());
  if (q < 3) return false;
  int32_t sum = 0;
  for (int i : selected) sum += widths[i];
  fit.avg = (sum + q / 2) / q;
  for (int i : selected) fit.marks.push_back({runs[i].start + widths[i] / 2, widths[i]});
  if (!PitchOf(fit.marks, fit.pitch)) return false;
  const int32_t expected = length / count;
  return std::abs(expected - fit.pitch) <= std::max(fit.avg / 2, rules.floorValue);
}

// Whether a mark added at centre may stay. Columns take every one; rows
// want two thirds of its span inked and the span inside the profile.
class CandidateTest {
 public:
  CandidateTest(const std::vector<uint8_t>* rowMask, int32_t avg) : rowMask_(rowMask), avg_(avg) {}

  bool Accepts(int32_t centre) const {
    if (rowMask_ == nullptr) return true;
    const int32_t first = centre - avg_ / 2;
    const int32_t end = centre + avg_ / 2;
    if (first < 0 || end >= static_cast<int32_t>(rowMask_->size())) return false;
    int32_t set = 0;
    for (int32_t i = first; i < end; ++i) set += (*rowMask_)[i] != 0 ? 1 : 0;
    return set >= ((end - first) * 2) / 3;
  }

 private:
  const std::vector<uint8_t>* rowMask_;
  int32_t avg_;
};

// Marks missing between two neighbours, by the ratio of their distance to
// the pitch; false when the distance fits no whole number of pitches.
bool FillBetween(const Mark& left, const Mark& right, const Fit& fit, std::vector<Mark>& out) {
  const int32_t d = right.centre - left.centre;
  const float ratio = static_cast<float>(d) / static_cast<float>(fit.pitch);
  if (ratio > 0.85f && ratio < 1.2f) return true;
  if (ratio > 1.7f && ratio < 2.3f) {
    out.push_back({(left.centre + right.centre) / 2, fit.avg});
    return true;
  }
  if (ratio > 2.6f && ratio < 3.4f) {
    const int32_t s3 = (d + 1) / 3;
    out.push_back({left.centre + s3, fit.avg});
    out.push_back({right.centre - s3, fit.avg});
    return true;
  }
  return false;
}

// The fitted marks with the missing ones added in front, between and behind.
// edgeAllowance is what the count of missing end marks leaves free at each
// end of the profile.
bool CompletePattern(const Fit& fit, int32_t length, int32_t edgeAllowance, const CandidateTest& test,
                     std::vector<Mark>& out) {
  const int32_t P = fit.pitch;
  const int32_t first = fit.marks.front().centre;
  const int32_t leading = (first - edgeAllowance) / P;
  if (leading < 0 || leading > 2) return false;
  std::vector<Mark> front;
  for (int32_t k = 1; k <= leading && test.Accepts(first - k * P); ++k) front.push_back({first - k * P, fit.avg});
  out.assign(front.rbegin(), front.rend());
  out.push_back(fit.marks.front());
  for (size_t i = 0; i + 1 < fit.marks.size(); ++i) {
    if (!FillBetween(fit.marks[i], fit.marks[i + 1], fit, out)) return false;
    out.push_back(fit.marks[i + 1]);
  }
  const int32_t last = fit.marks.back().centre;
  const int32_t trailing = (length - last - edgeAllowance) / P;
  if (trailing < 0 || trailing > 2) return false;
  for (int32_t k = 1; k <= trailing && test.Accepts(last + k * P); ++k) out.push_back({last + k * P, fit.avg});
  return true;
}

// The columns between count - 1 separators, a separator-free column of
// width gapW at each end.
void AppendColumnExtents(const std::vector<Mark>& separators, int32_t gapW, RunList& columns) {
  const Mark& first = separators.front();
  columns.push_back({first.centre - first.width / 2 - gapW, first.centre - first.width / 2});
  for (size_t j = 1; j < separators.size(); ++j) {
    const Mark& a = separators[j - 1];
    const Mark& b = separators[j];
    columns.push_back({a.centre + a.width / 2, b.centre - (b.width + 1) / 2});
  }
  const Mark& last = separators.back();
  columns.push_back({last.centre + last.width / 2, last.centre + last.width / 2 + gapW});
}

bool IsBinaryImage(const cv::Mat& image) { return !image.empty() && image.type() == CV_8UC1; }

}  // namespace

int EstimateMarkSpacing(int32_t& offset, float& period, float& gap, bool closeFirst, std::vector<int32_t> profile) {
  if (profile.empty()) return -1;
  const int32_t t = static_cast<int32_t>(ProfileThreshold(profile));
  const int n = static_cast<int>(profile.size());
  cv::Mat strip = cv::Mat::zeros(20, n, CV_8UC1);
  for (int j = 0; j < n; ++j) {
    if (profile[j] > t) strip.col(j).setTo(255);
  }
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5));
  const cv::Point anchor(-1, -1);
  const cv::Scalar border = cv::morphologyDefaultBorderValue();
  if (closeFirst) cv::dilate(strip, strip, kernel, anchor, 1, cv::BORDER_CONSTANT, border);
  cv::erode(strip, strip, kernel, anchor, 1, cv::BORDER_CONSTANT, border);

  RunList runs;
  SetRuns(MaskBytes(strip.row(strip.rows / 2)), runs);
  if (runs.empty()) return -1;
  std::vector<int32_t> lengths;
  for (const Run& run : runs) lengths.push_back(run.Length());
  std::vector<int32_t> sorted = lengths;
  std::sort(sorted.begin(), sorted.end());
  const int k = static_cast<int>(runs.size());
  const int32_t median = sorted[k / 2];
  std::vector<int> good;
  for (int i = 0; i < k; ++i) {
    if (std::abs(lengths[i] - median) <= 3) good.push_back(i);
  }
  const int g = static_cast<int>(good.size());
  if (g < (3 * k) / 5 || g < 3) return -1;
  const int J = good.front();
  const int N = good.back();
  const float p = static_cast<float>(runs[N].start - runs[J].start) / static_cast<float>(N - J);
  const double s = runs[J].start;
  const double pd = p;
  offset = static_cast<int32_t>(s - std::trunc(s / pd) * pd + median * 0.5);
  period = p;
  gap = p - static_cast<float>(median);
  return 0;
}

int FindDigitColumns(const cv::Mat& image, int count, int32_t& offset, float& period, float& gap, RunList& columns) {
  if (!IsBinaryImage(image) || count < 2 || image.rows / 2 < 1) return -1;
  const int32_t cols = image.cols;
  const std::vector<int32_t> profile = ProfileOf(image(cv::Rect(0, image.rows / 3, cols, image.rows / 2)), 0);
  RunList runs;
  ClearRuns(MaskOf(profile), runs);
  Fit fit;
  if (!FitRuns(runs, count, cols, kColumnRules, fit)) return -1;
  const int32_t gapW = fit.pitch - fit.avg;
  std::vector<Mark> separators;
  if (!CompletePattern(fit, cols, gapW, CandidateTest(nullptr, fit.avg), separators)) return -1;
  if (!separators.empty() && separators.front().centre < gapW) separators.erase(separators.begin());
  if (!separators.empty() && separators.back().centre > cols - gapW) separators.pop_back();
  if (static_cast<int>(separators.size()) != count - 1) return -1;
  AppendColumnExtents(separators, gapW, columns);
  EstimateMarkSpacing(offset, period, gap, true, profile);
  return 0;
}

int FindDigitRows(const cv::Mat& image, int count, int32_t& offset, float& period, float& gap, RunList& rows) {
  if (!IsBinaryImage(image) || count < 2) return -1;
  const std::vector<int32_t> profile = ProfileOf(image, 1);
  const std::vector<uint8_t> mask = MaskOf(profile);
  RunList runs;
  SetRuns(mask, runs);
  const int32_t length = image.rows;
  Fit fit;
  if (!FitRuns(runs, count, length, kRowRules, fit)) return -1;
  std::vector<Mark> marks;
  if (!CompletePattern(fit, length, fit.avg / 2, CandidateTest(&mask, fit.avg), marks)) return -1;
  if (static_cast<int>(marks.size()) != count) return -1;
  for (const Mark& m : marks) rows.push_back({m.centre - m.width / 2, m.centre + (m.width + 1) / 2});
  EstimateMarkSpacing(offset, period, gap, false, profile);
  return 0;
}
