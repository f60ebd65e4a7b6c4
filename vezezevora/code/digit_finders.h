// Where the digit columns and digit rows of the answer-code grid lie, found
// from projection profiles of a binary image (ink 255, paper 0): the blank
// separators between columns, the inked rows inside a column, each completed
// where the print or the scan lost one, and the regular spacing of the marks
// of a profile.
#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "vezezevora/code/run_splitting.h"

// Offset, period and gap of a regular pattern of marks along one axis:
// offset is a mark centre reduced into the first period, gap the period
// minus the typical mark width.
struct MarkSpacing {
  int32_t offset = 0;
  float period = 0;
  float gap = 0;
};

// Fits a regular spacing to the marks of profile (the entries above a
// quarter of their mean). closeFirst closes gaps narrower than 5 before the
// marks are measured; without it an erosion drops marks narrower than 5 and
// shortens the others. Returns 0 and writes the three outputs, or -1 and
// leaves them as they were (no mark, or too few marks of the typical width).
int EstimateMarkSpacing(int32_t& offset, float& period, float& gap, bool closeFirst, std::vector<int32_t> profile);

// The horizontal extents of count digit columns (the caller passes 9),
// appended to columns. The first and the last extent may reach past the
// image's sides by up to half a separator: callers clip before cutting.
// The spacing outputs get the column profile's spacing when that estimate
// succeeds and keep their values otherwise. Returns 0, or -1 with nothing
// appended.
int FindDigitColumns(const cv::Mat& image, int count, int32_t& offset, float& period, float& gap, RunList& columns);

// The vertical extents of count digit rows (the caller passes 10), top to
// bottom, appended to rows; the spacing outputs as above. Returns 0, or -1
// with nothing appended.
int FindDigitRows(const cv::Mat& image, int count, int32_t& offset, float& period, float& gap, RunList& rows);
