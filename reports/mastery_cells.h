// How the cells of the mastery table look, chosen without a window: a
// student's question cell (a hook, a plain hook or a cross from
// report/rphook.png, with the learn count beside the hook), the mark of a
// score after tutoring against the first score (an arrow from
// report/redarrow.png and the text colour), the rows' backgrounds and the
// score texts. Image texts name the picture by the path they are given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win/types.h"

inline constexpr DWORD kMasteryGreen = 0xff19b200;
inline constexpr DWORD kMasteryRed = 0xffff0808;
inline constexpr DWORD kMasteryTextColor = 0xff333333;
inline constexpr DWORD kMasteryHeaderBkColor = 0xffe5e5e5;
inline constexpr DWORD kMasteryOddRowBkColor = 0xfff5f5f5;
inline constexpr DWORD kMasteryEvenRowBkColor = 0xffffffff;

// A question cell: its background image (empty: none) and text.
struct MasteryCellLook {
  std::string image;
  std::string text;

  bool operator==(const MasteryCellLook&) const = default;
};

// hookPicture is the full path of report/rphook.png.
MasteryCellLook MasteryCellOf(std::int32_t masteredStatus, std::int32_t learnCount,
                              const std::string& hookPicture);

// The tutored score's text colour and background image against the first
// score: green up when it rose, red down when it fell, plain when equal.
struct ScoreMark {
  DWORD textColor = kMasteryTextColor;
  std::string image;

  bool operator==(const ScoreMark&) const = default;
};

// arrowPicture is the full path of report/redarrow.png.
ScoreMark ScoreMarkOf(float firstScore, float tutoredScore, const std::string& arrowPicture);

// Rows counted from 0 below the header; odd ones are grey. The class row
// and the tutoring row continue the count after the students.
DWORD MasteryRowBkColor(std::size_t row);

// "66.7%": one decimal, then the percent sign.
std::string MasteryScoreText(float score);
