// Picture tests: comparing a rendering with a reference PNG with a
// per-pixel tolerance. On a mismatch the actual picture and a diff (red
// where pixels differ, the reference faded elsewhere) are kept beside the
// reference as <name>.actual.png and <name>.diff.png, so the failure can be
// looked at; with BRELO_UPDATE_GOLDEN=1 in the environment the reference
// is rewritten instead. Files are written through a temporary name.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

namespace toolkit::testing {

struct ImageDiff {
  bool sameSize = false;
  int differingPixels = 0;  // pixels with a channel off by more than the tolerance
  int maxChannelDelta = 0;
};

// Compares two ARGB32 surfaces channel by channel.
ImageDiff CompareImages(cairo_surface_t* actual, cairo_surface_t* expected, int channelTolerance);

struct GoldenOptions {
  int channelTolerance = 8;  // 0..255 per channel
  int maxDifferingPixels = 0;  // how many pixels may exceed the tolerance
};

::testing::AssertionResult MatchesGolden(cairo_surface_t* actual, const std::string& referencePath,
                                         const GoldenOptions& options = {});

// Writes a PNG through a temporary name in the same folder.
bool WritePngAtomically(cairo_surface_t* surface, const std::string& path);

}  // namespace toolkit::testing
