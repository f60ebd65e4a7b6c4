// Template learning: projection runs of a thresholded blank card, read from
// the frame inwards (frame lines, version band, boxes, segments, marks).
#include "vezezevora/layout/template_learning.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <opencv2/imgproc.hpp>

#include "vezezevora/common/inspection_display.h"

namespace {

constexpr int kMarginCut = 5;
// THRESH_BINARY_INV makes grey levels up to 175 ink (255) and lighter ones 0, so every projection
// below counts ink.
constexpr double kInkThreshold = 175;
constexpr int kPreviewRows = 800;
const cv::Scalar kPreviewGrey(127);

cv::Rect ToRect(const CardTemplate::Box& box) { return {box[0], box[1], box[2], box[3]}; }

int RunCentre(const Run& run) { return run.start + run.Length() / 2; }

void ShiftBox(CardTemplate::Box& box, int dx, int dy) {
  box[0] -= dx;
  box[1] -= dy;
}

void ShiftLines(std::vector<CardTemplate::Line>& lines, int dx, int dy) {
  for (CardTemplate::Line& line : lines) {
    for (cv::Rect& segment : line) {
      segment.x -= dx;
      segment.y -= dy;
    }
  }
}

// The spacing of a box's rows from the y of each line's first segment: the
// sorted differences at index pick(count), or half the first line's distance
// from the box top when there is one line.
template <typename Pick>
int RowSpan(const std::vector<CardTemplate::Line>& lines, int boxY, Pick pick) {
  // FindBoxLines fails unless it kept a line with a segment, so front() has an element; with one
  // line, half its gap below the box top is used.
  if (lines.size() < 2) return (lines.front().front().y - boxY) / 2;
  std::vector<int> differences;
  for (size_t k = 1; k < lines.size(); ++k) differences.push_back(lines[k].front().y - lines[k - 1].front().y);
  std::sort(differences.begin(), differences.end());
  // E.g. differences 22, 20, 40 sort to 20, 22, 40: the top box takes index 3 / 2 = 1 (22), the
  // bottom box index 0 (20).
  return differences[pick(differences.size())];
}

// The version band must hold two bars: equal ones with the bottom box at
// least as tall as the top box, or a long one left of a short one.
bool BarsShowUpright(const cv::Mat& t, int lineWidth, const CardTemplate& d) {
  RunList bars = ProjectionRuns(t, ProjectionAxis::kColumns, lineWidth, ToRect(d.verbar));
  if (bars.size() != 2) return false;
  const int p = bars[0].Length();
  const int q = bars[1].Length();
  // E.g. bars 30 and 10 give r = 0.5, upright; 10 and 30 give -0.5, which fails like every other r
  // below 0.25 outside the near-equal case.
  const float r = static_cast<float>(p - q) / static_cast<float>(p + q);
  if (std::fabs(r) < 0.1) return d.topbox[3] <= d.btbox[3];
  return r >= 0.25;
}

// The anchor from the solid corner marks, the only blobs that outlive an
// erosion wider than the printed lines once the version bars are blanked.
bool FindAnchor(cv::Mat& t, int lineWidth, const cv::Rect& inkBox, CardTemplate& d) {
  // The bars are blanked so none outlives the erosion; t changes in place, so MeasureTemplate
  // calls this last.
  t(ToRect(d.verbar) & cv::Rect(0, 0, t.cols, t.rows)).setTo(0);
  // E.g. L = 4 gives a 6-pixel square, wider than a printed line of width L.
  const int side = static_cast<int>(lineWidth * 1.7);
  cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(side, side));
  cv::erode(t, t, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
  RunList rowsM = ProjectionRuns(t, ProjectionAxis::kRows, 2 * lineWidth, inkBox);
  RunList colsM = ProjectionRuns(t, ProjectionAxis::kColumns, 2 * lineWidth, inkBox);
  // Exactly two rows and two columns of surviving ink are needed; the anchor is the first mark
  // centre, with the distances to the second as width and height.
  if (rowsM.size() != 2 || colsM.size() != 2) return false;
  d.anchor = {RunCentre(colsM[0]), RunCentre(rowsM[0]), RunCentre(colsM[1]) - RunCentre(colsM[0]),
              RunCentre(rowsM[1]) - RunCentre(rowsM[0])};
  return true;
}

// The first frame-like row run from index 2 on, leaving at least three runs
// after it, that is at least three line widths tall; -1 when there is none.
int FindVersionBand(const RunList& rows, int lineWidth) {
  // E.g. seven row runs allow i = 2 or 3, leaving rows[0], rows[i - 1], rows[i + 1] and the last
  // run distinct to bound the two boxes.
  const int last = static_cast<int>(rows.size()) - 4;
  for (int i = 2; i <= last; ++i) {
    // E.g. 15 rows for L = 5; runs thinner than three line widths are passed over.
    if (rows[i].Length() >= 3 * lineWidth) return i;
  }
  return -1;
}

void CircleAt(cv::Mat& m, cv::Point centre, int lineWidth) {
  cv::circle(m, centre, 3 * lineWidth, kPreviewGrey, lineWidth, cv::LINE_8);
}

void DrawBoxSides(cv::Mat& m, const cv::Rect& box, int lineWidth) {
  CircleAt(m, {box.x + box.width / 2, box.y}, lineWidth);
  CircleAt(m, {box.x + box.width / 2, box.y + box.height}, lineWidth);
  CircleAt(m, {box.x, box.y + box.height / 2}, lineWidth);
  CircleAt(m, {box.x + box.width, box.y + box.height / 2}, lineWidth);
}

void DrawLines(cv::Mat& m, const std::vector<CardTemplate::Line>& lines, int span, int lineWidth) {
  for (const CardTemplate::Line& line : lines) {
    for (const cv::Rect& segment : line) {
      CircleAt(m, segment.tl(), lineWidth);
      CircleAt(m, segment.br(), lineWidth);
    }
  }
  if (lines.empty() || lines.front().empty()) return;
  const cv::Point start = lines.front().front().tl();
  // The vertical stroke rising span pixels from the first segment shows the learnt row spacing.
  cv::line(m, start, {start.x, start.y - span}, kPreviewGrey, lineWidth, cv::LINE_8);
}

void ShowPreview(const cv::Mat& roi) {
  // E.g. a 400 x 600 roi becomes 533 x 800; the 64-bit product cannot overflow, and roi.rows is
  // not zero because MeasureBlankCard rejects an empty roi.
  const int width = std::max(1, static_cast<int>(int64_t{roi.cols} * kPreviewRows / roi.rows));
  cv::Mat scaled;
  cv::resize(roi, scaled, cv::Size(width, kPreviewRows), 0, 0, cv::INTER_LINEAR);
  ShowInspectionImage("mattmp", scaled);
  WaitInspectionKey();
}

}  // namespace

int AnalyzeBlankCard(const cv::Mat& image, CardTemplate& tmpl) {
  if (image.empty() || image.depth() != CV_8U) return -1;
  cv::Mat grey;
  // cvtColor's BGR-to-grey conversion takes 3 or 4 channels; any count but 1, 3 or 4 is refused.
  if (image.channels() == 3 || image.channels() == 4) {
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
  } else if (image.channels() == 1) {
    grey = image.clone();
  } else {
    return -1;
  }
  return MeasureBlankCard(grey, tmpl);
}

int MeasureBlankCard(const cv::Mat& grey, CardTemplate& tmpl) {
  // Nothing is left of a card no wider or taller than the two margins.
  if (grey.cols <= 2 * kMarginCut || grey.rows <= 2 * kMarginCut) return -1;
  cv::Mat m = grey.clone();
  // The crop shares the clone's data, so the preview drawn on roi later never reaches grey.
  m = m(cv::Rect(kMarginCut, kMarginCut, m.cols - 2 * kMarginCut, m.rows - 2 * kMarginCut));
  CardTemplate learnt;
  // tmpl is written only at the end, so every failure leaves it as it was.
  if (FindTemplateOrientation(m, learnt) != 0) return -1;
  // m is left turned as it measured, so the anchor's coordinates apply to it; roi runs from the
  // first mark centre to the second.
  cv::Mat roi = m(ToRect(learnt.anchor) & cv::Rect(0, 0, m.cols, m.rows));
  if (roi.empty()) return -1;
  CardTemplate preview;
  RebaseTemplateOnAnchor(preview, learnt);
  DrawTemplatePreview(roi, preview);
  ShowPreview(roi);
  RebaseTemplateOnAnchor(tmpl, learnt);
  return 0;
}

int FindTemplateOrientation(cv::Mat& m, CardTemplate& tmpl) {
  // Turns add up on the already turned image, so the measurements see the card at 0, 90, 270 and
  // 180 degrees clockwise; the final 360 turns nothing, and a failure leaves m at 180.
  for (int angle = 90; angle < 450; angle += 90) {
    if (MeasureBinaryCard(m, tmpl) == 0) return 0;
    RotateCardImage(m, angle);
  }
  return -1;
}

void RotateCardImage(cv::Mat& m, int angle) {
  cv::Mat turned;
  switch (angle) {
    case 90:
      // A transpose then a flip about the vertical axis turns 90 degrees clockwise; case 270 flips
      // about the horizontal axis instead, turning counterclockwise.
      cv::transpose(m, turned);
      cv::flip(turned, m, 1);
      break;
    case 180:
      cv::flip(m, m, -1);
      break;
    case 270:
      cv::transpose(m, turned);
      cv::flip(turned, m, 0);
      break;
    default:
      break;
  }
}

int MeasureBinaryCard(const cv::Mat& m, CardTemplate& tmpl) {
  cv::Mat t;
  cv::threshold(m, t, kInkThreshold, 255, cv::THRESH_BINARY_INV);
  RunList runs = ProjectionRuns(t, ProjectionAxis::kColumns, 1, cv::Rect(t.cols / 3, 0, t.cols / 3, t.rows));
  cv::Rect region(0, 0, t.cols, t.rows);
  if (runs.size() >= 2) {
    // With two or more column runs in the middle third, measuring starts mid-gap before the last
    // one, e.g. an end at 110 and a start at 150 give x0 = 130; ink left of it is ignored.
    const int x0 = (runs[runs.size() - 2].end + runs.back().start) / 2;
    region = cv::Rect(x0, 0, t.cols - x0, t.rows);
  }
  return MeasureTemplate(t, tmpl, region);
}

int MeasureTemplate(cv::Mat& t, CardTemplate& tmpl, const cv::Rect& region) {
  RunList rowsA = ProjectionRuns(t, ProjectionAxis::kRows, 1, region);
  RunList colsA = ProjectionRuns(t, ProjectionAxis::kColumns, 1, region);
  if (rowsA.empty() || colsA.empty()) return -1;
  // The bounding box of the rows and columns holding more than one ink pixel within region.
  const cv::Rect inkBox(colsA.front().start, rowsA.front().start, colsA.back().end - colsA.front().start,
                        rowsA.back().end - rowsA.front().start);
  // Frame lines must cover more than three quarters of the ink box, e.g. over 300 pixels of a
  // 400-wide box.
  RunList rows = ProjectionRuns(t, ProjectionAxis::kRows, (3 * inkBox.width) / 4, inkBox);
  RunList cols = ProjectionRuns(t, ProjectionAxis::kColumns, (3 * inkBox.height) / 4, inkBox);
  if (rows.size() < 5 || cols.size() < 2) return -1;

  CardTemplate d;
  // The rounded mean of the top and left frame thicknesses, e.g. 4 and 5 give (9 + 1) / 2 = 5.
  const int L = (rows[0].Length() + cols[0].Length() + 1) / 2;
  const int i = FindVersionBand(rows, L);
  if (i < 0) return -1;

  // Inside the outer frame columns, from the top frame line down to the run just above the band.
  d.topbox = {cols[0].end, rows[0].end, cols.back().start - cols[0].end, rows[i - 1].start - rows[0].end};
  const int W = d.topbox[2] - 2 * L;
  // E.g. a top box 410 wide with L = 5 gives W = 400 and S = 40, so a segment's row needs more
  // than 20 ink pixels.
  const int S = W / 10;
  const cv::Rect topInner(d.topbox[0] + L, d.topbox[1] + L, W, d.topbox[3] - 2 * L);
  if (FindBoxLines(t, L, S, d.toplines, topInner) != 0) return -1;
  d.toprspan = RowSpan(d.toplines, d.topbox[1], [](size_t count) { return count / 2; });

  // From the run after the band down to the last frame line.
  d.btbox = {cols[0].end, rows[i + 1].end, cols.back().start - cols[0].end, rows.back().start - rows[i + 1].end};
  const cv::Rect bottomInner(d.btbox[0] + L, d.btbox[1] + L, d.btbox[2] - 2 * L, d.btbox[3] - 2 * L);
  if (FindBoxLines(t, L, S, d.btlines, bottomInner) != 0) return -1;
  d.btrspan = RowSpan(d.btlines, d.btbox[1], [](size_t) { return size_t{0}; });

  d.verbar = {d.topbox[0], rows[i].start, d.topbox[2], rows[i].Length()};
  // Checked before FindAnchor, which blanks the band and erodes t in place.
  if (!BarsShowUpright(t, L, d)) return -1;
  if (!FindAnchor(t, L, inkBox, d)) return -1;
  d.lwidth = L;
  tmpl = d;
  return 0;
}

RunList ProjectionRuns(const cv::Mat& t, ProjectionAxis axis, int minimum, const cv::Rect& rect) {
  RunList runs;
  const cv::Rect clipped = rect & cv::Rect(0, 0, t.cols, t.rows);
  if (clipped.empty()) return runs;
  const bool byRows = axis == ProjectionAxis::kRows;
  cv::Mat sums;
  cv::reduce(t(clipped), sums, byRows ? 1 : 0, cv::REDUCE_SUM, CV_32S);
  // E.g. minimum 3 needs a sum above 765, at least four 255 pixels in a binary image.
  const int64_t limit = int64_t{minimum} * 255;
  std::vector<uint8_t> mask(sums.total());
  for (size_t k = 0; k < mask.size(); ++k) mask[k] = sums.at<int32_t>(static_cast<int>(k)) > limit ? 255 : 0;
  SetRuns(mask, runs);
  const int shift = byRows ? clipped.y : clipped.x;
  for (Run& run : runs) {
    run.start += shift;
    run.end += shift;
  }
  return runs;
}

int FindBoxLines(const cv::Mat& t, int lineWidth, int segmentThreshold, std::vector<CardTemplate::Line>& lines,
                 const cv::Rect& inner) {
  const size_t before = lines.size();
  // Each band whose rows hold more than 2L ink pixels is a candidate line, kept only when it
  // yields a segment.
  for (const Run& band : ProjectionRuns(t, ProjectionAxis::kRows, 2 * lineWidth, inner)) {
    CardTemplate::Line line;
    const cv::Rect bandRect(inner.x, band.start, inner.width, band.Length());
    if (FindLineSegments(t, lineWidth, segmentThreshold, line, bandRect) == 0) lines.push_back(std::move(line));
  }
  return lines.size() == before ? -1 : 0;
}

int FindLineSegments(const cv::Mat& t, int lineWidth, int segmentThreshold, CardTemplate::Line& line,
                     const cv::Rect& band) {
  const size_t before = line.size();
  for (const Run& strip : ProjectionRuns(t, ProjectionAxis::kColumns, 1, band)) {
    cv::Rect segment;
    const cv::Rect stripRect(strip.start, band.y, strip.Length(), band.height);
    if (MeasureSegment(lineWidth, segmentThreshold, t, segment, stripRect) == 0) line.push_back(segment);
  }
  return line.size() == before ? -1 : 0;
}

int MeasureSegment(int lineWidth, int segmentThreshold, const cv::Mat& t, cv::Rect& out, const cv::Rect& strip) {
  RunList r = ProjectionRuns(t, ProjectionAxis::kRows, segmentThreshold / 2, strip);
  // Exactly one row run with more than S / 2 ink pixels and at most 2L tall: a single thin
  // horizontal line.
  if (r.size() != 1 || r[0].Length() > 2 * lineWidth) return -1;
  RunList c = ProjectionRuns(t, ProjectionAxis::kColumns, 1, cv::Rect(strip.x, r[0].start, strip.width, r[0].Length()));
  // Its columns must form one run at least half the strip wide; out is that tight rectangle.
  if (c.size() != 1 || c[0].Length() < strip.width / 2) return -1;
  out = cv::Rect(c[0].start, r[0].start, c[0].Length(), r[0].Length());
  return 0;
}

void RebaseTemplateOnAnchor(CardTemplate& dst, const CardTemplate& src) {
  const int ax = src.anchor[0];
  const int ay = src.anchor[1];
  // Self-assignment is skipped, so a record may be rebased in place; spans, line width and the
  // anchor's size stay.
  if (&dst != &src) dst = src;
  ShiftBox(dst.verbar, ax, ay);
  ShiftBox(dst.topbox, ax, ay);
  ShiftBox(dst.btbox, ax, ay);
  ShiftLines(dst.toplines, ax, ay);
  ShiftLines(dst.btlines, ax, ay);
  dst.anchor[0] = 0;
  dst.anchor[1] = 0;
}

void DrawTemplatePreview(cv::Mat& m, const CardTemplate& tmpl) {
  const int w = tmpl.lwidth;
  // Drawing needs a stroke of at least one pixel; a template without a line
  // width has nothing measured to show.
  if (w < 1 || w > 1000) return;
  DrawLines(m, tmpl.toplines, tmpl.toprspan, w);
  DrawLines(m, tmpl.btlines, tmpl.btrspan, w);
  DrawBoxSides(m, ToRect(tmpl.topbox), w);
  DrawBoxSides(m, ToRect(tmpl.btbox), w);
  const cv::Rect bar = ToRect(tmpl.verbar);
  CircleAt(m, {bar.x, bar.y + bar.height / 2}, w);
  CircleAt(m, {bar.x + bar.width, bar.y + bar.height / 2}, w);
  const cv::Rect anchor = ToRect(tmpl.anchor);
  CircleAt(m, anchor.tl(), w);
  CircleAt(m, anchor.br(), w);
}
