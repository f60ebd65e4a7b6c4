// The screen's display modes grouped by width, as the settings record keeps
// them at sign-in and the screen-resolution window lists them.
#pragma once

#include <cstdint>
#include <vector>

// One display mode as the screen-resolution window lists it.
struct DisplayModeEntry {
  std::int32_t height = 0;
  std::int32_t width = 0;
  std::int32_t heightAgain = 0;
  std::int32_t bitsPerPixel = 0;
  std::int32_t index = 0;

  bool operator==(const DisplayModeEntry&) const = default;
};

// The modes of one width.
struct DisplayModeGroup {
  std::int32_t width = 0;
  std::vector<DisplayModeEntry> entries;

  bool operator==(const DisplayModeGroup&) const = default;
};

// One mode offered by the screen.
struct DisplayModeCandidate {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bitsPerPixel = 0;
};

// Adds the usable modes (width 1024 to 1920, height 768 to 1080, more than
// 15 bits per pixel) to the groups: a new width makes a group, a known
// height only raises its colour depth, a new height adds an entry. New
// entries take running indexes after those already listed. Groups end
// sorted by width and entries by height, largest first.
void MergeDisplayModes(std::vector<DisplayModeGroup>& groups, const std::vector<DisplayModeCandidate>& modes);
