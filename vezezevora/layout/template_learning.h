// Template learning: the printed geometry of a blank card (outer frame,
// version-bar band, the boxes above and below it, their rows of writing
// segments, line width, row spacings and the solid corner marks) measured
// from a clean image of it. The card may lie in any quarter turn; the first
// turn that yields a complete template wins.
//
// Binary matrices here hold ink 255 on 0. Positions of a finished template
// are relative to the centre of the first corner mark.
#pragma once

#include <opencv2/core.hpp>

#include "vezezevora/card_template.h"
#include "vezezevora/code/run_splitting.h"

// Fills tmpl from the image of a blank card (8-bit, one channel or BGR) and
// shows the learnt template over the card in the window "mattmp", waiting
// for a key. Returns 0, or -1 when no quarter turn of the card yields a
// template (tmpl is then untouched). The image is not modified.
int AnalyzeBlankCard(const cv::Mat& image, CardTemplate& tmpl);

// The body of AnalyzeBlankCard on a grey matrix; same result.
int MeasureBlankCard(const cv::Mat& grey, CardTemplate& tmpl);

// Tries the card as it is, a quarter turn clockwise, a quarter turn counter-
// clockwise and a half turn, in that order. Returns 0 and leaves m turned to
// the orientation that succeeded, or -1 (m then lies half-turned).
int FindTemplateOrientation(cv::Mat& m, CardTemplate& tmpl);

// Turns m in place: 90 a quarter turn clockwise, 180 a half turn, 270 a
// quarter turn counter-clockwise; any other angle leaves it as it is.
void RotateCardImage(cv::Mat& m, int angle);

// Thresholds the grey working matrix (175 or darker is ink) and measures the
// template in the part right of the last gap of the middle third, or in the
// whole matrix when that third has no gap. Returns 0 or -1.
int MeasureBinaryCard(const cv::Mat& m, CardTemplate& tmpl);

// Measures the template in region of the binary matrix t. Returns 0, or -1
// with tmpl unchanged. t is overwritten (the bar band blanked, eroded).
int MeasureTemplate(cv::Mat& t, CardTemplate& tmpl, const cv::Rect& region);

enum class ProjectionAxis { kRows, kColumns };

// The runs of rows (or columns) of t inside rect that hold more than minimum
// ink pixels, in matrix coordinates. rect is clipped to t first.
RunList ProjectionRuns(const cv::Mat& t, ProjectionAxis axis, int minimum, const cv::Rect& rect);

// Appends one line per band of rows of inner (more than 2 * lineWidth ink
// pixels) that yields segments. Returns 0 when a line was appended, else -1.
int FindBoxLines(const cv::Mat& t, int lineWidth, int segmentThreshold, std::vector<CardTemplate::Line>& lines,
                 const cv::Rect& inner);

// Appends the segments of band, left to right. Returns 0 when it found one.
int FindLineSegments(const cv::Mat& t, int lineWidth, int segmentThreshold, CardTemplate::Line& line,
                     const cv::Rect& band);

// The segment in strip: one run of rows with more than segmentThreshold / 2
// ink pixels, at most 2 * lineWidth tall, whose inked columns are one run
// covering at least half the strip. Returns 0 and fills out, or -1.
int MeasureSegment(int lineWidth, int segmentThreshold, const cv::Mat& t, cv::Rect& out, const cv::Rect& strip);

// dst becomes src with every position made relative to src's anchor point
// and the anchor point set to 0, 0. dst and src may be the same record.
void RebaseTemplateOnAnchor(CardTemplate& dst, const CardTemplate& src);

// Draws the template's marks (circles at segment corners and box sides, the
// row spacings as upward strokes) in grey 127 on m, whose origin is the
// template's anchor point.
void DrawTemplatePreview(cv::Mat& m, const CardTemplate& tmpl);
