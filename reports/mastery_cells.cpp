/*
 * Maps a question's mastery status and learn count, and a pair of scores, to the image and text a
 * table cell shows, and picks row colours and score texts. Every function is pure and takes its
 * picture paths from the caller.
 */
#include "reports/mastery_cells.h"

#include <cstdio>

#include "reports/mastery_rows.h"

MasteryCellLook MasteryCellOf(std::int32_t masteredStatus, std::int32_t learnCount,
                              const std::string& hookPicture) {
  const std::string file = "file='" + hookPicture + "' dest='15,15,35,35' ";
  if (masteredStatus == kMastered) {
    // A mastered question with a count above zero gets the first slice with the count as its text;
    // a negative count falls through to an empty look.
    if (learnCount > 0) return {file + "source='0,0,20,20'", std::to_string(learnCount)};
    if (learnCount == 0) return {file + "source='0,20,20,40'", {}};
    return {};
  }
  if (masteredStatus == kNotMastered) return {file + "source='0,40,20,60'", {}};
  return {};
}

ScoreMark ScoreMarkOf(float firstScore, float tutoredScore, const std::string& arrowPicture) {
  const std::string file = "file='" + arrowPicture + "' dest='54,18,68,32' ";
  if (firstScore < tutoredScore) return {kMasteryGreen, file + "source='0,0,14,14'"};
  // NaN scores compare false both ways and get the plain default mark.
  if (firstScore > tutoredScore) return {kMasteryRed, file + "source='0,14,14,28'"};
  return {};
}

DWORD MasteryRowBkColor(std::size_t row) { return row % 2 == 1 ? kMasteryOddRowBkColor : kMasteryEvenRowBkColor; }

std::string MasteryScoreText(float score) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f%%", static_cast<double>(score));
  return text;
}
