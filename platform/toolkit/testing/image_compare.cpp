/*
 * Compares a rendered cairo image surface with a reference PNG for golden-image tests.
 * CompareImages counts pixels whose worst channel differs by more than a tolerance; MatchesGolden
 * loads the reference, passes or fails, and on failure leaves the actual picture beside the
 * reference, plus a diff picture when the sizes match. With BRELO_UPDATE_GOLDEN=1 it rewrites the
 * reference instead of comparing. Every PNG is written under a temporary name and then renamed
 * into place.
 */
#include "platform/toolkit/testing/image_compare.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace toolkit::testing {

namespace {

// Reads a whole 32-bit pixel; stride is in bytes, so the row is found before indexing by x.
std::uint32_t PixelOf(cairo_surface_t* surface, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride)[x];
}

// The largest difference over all four bytes, alpha included: 0xFF102030 against 0xFF102838 gives
// 8.
int ChannelDelta(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8)
    worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return worst;
}

// Sized from the expected image; the caller only calls it when both sizes match.
cairo_surface_t* DiffImage(cairo_surface_t* actual, cairo_surface_t* expected, int tolerance) {
  int width = cairo_image_surface_get_width(expected);
  int height = cairo_image_surface_get_height(expected);
  cairo_surface_t* diff = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Flushed before writing the pixel data directly, as cairo requires.
  cairo_surface_flush(diff);
  unsigned char* data = cairo_image_surface_get_data(diff);
  int stride = cairo_image_surface_get_stride(diff);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      std::uint32_t e = PixelOf(expected, x, y);
      if (ChannelDelta(PixelOf(actual, x, y), e) > tolerance) {
        // Pixels outside the tolerance are opaque red.
        row[x] = 0xFFFF0000;
      } else {
        std::uint32_t grey = (((e >> 16) & 0xFF) + ((e >> 8) & 0xFF) + (e & 0xFF)) / 3;
        // Matching pixels become a faint grey between 191 and 254 (grey 100 gives 216), so the red
        // stands out while the picture stays recognisable.
        std::uint32_t faded = 191 + grey / 4;
        row[x] = 0xFF000000 | (faded << 16) | (faded << 8) | faded;
      }
    }
  }
  // Tells cairo the data was changed outside its drawing calls.
  cairo_surface_mark_dirty(diff);
  return diff;
}

// "ref/button.png" with ".diff.png" gives "ref/button.diff.png".
std::string Sibling(const std::string& reference, const char* suffix) {
  std::filesystem::path path(reference);
  return (path.parent_path() / (path.stem().string() + suffix)).string();
}

}  // namespace

ImageDiff CompareImages(cairo_surface_t* actual, cairo_surface_t* expected, int channelTolerance) {
  ImageDiff diff;
  int width = cairo_image_surface_get_width(expected);
  int height = cairo_image_surface_get_height(expected);
  diff.sameSize = width == cairo_image_surface_get_width(actual) && height == cairo_image_surface_get_height(actual);
  // Different sizes return at once with zero counts; no pixel is compared.
  if (!diff.sameSize) return diff;
  // Flushed so pending drawing reaches the data read by PixelOf.
  cairo_surface_flush(actual);
  cairo_surface_flush(expected);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int delta = ChannelDelta(PixelOf(actual, x, y), PixelOf(expected, x, y));
      diff.maxChannelDelta = std::max(diff.maxChannelDelta, delta);
      if (delta > channelTolerance) ++diff.differingPixels;
    }
  return diff;
}

bool WritePngAtomically(cairo_surface_t* surface, const std::string& path) {
  std::string temporary = path + ".tmp";
  // On a failed write the partial temporary file is removed and the target is left as it was.
  if (cairo_surface_write_to_png(surface, temporary.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::remove(temporary.c_str());
    return false;
  }
  std::error_code error;
  // The error_code overload reports failure instead of throwing.
  std::filesystem::rename(temporary, path, error);
  return !error;
}

::testing::AssertionResult MatchesGolden(cairo_surface_t* actual, const std::string& referencePath,
                                         const GoldenOptions& options) {
  if (!actual) return ::testing::AssertionFailure() << "no picture to compare";
  const char* update = std::getenv("BRELO_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    if (!WritePngAtomically(actual, referencePath))
      return ::testing::AssertionFailure() << "cannot write " << referencePath;
    return ::testing::AssertionSuccess() << "reference rewritten";
  }
  std::string actualPath = Sibling(referencePath, ".actual.png");
  std::string diffPath = Sibling(referencePath, ".diff.png");
  // A missing or bad file gives an error surface, not null, and it still has to be destroyed.
  cairo_surface_t* expected = cairo_image_surface_create_from_png(referencePath.c_str());
  if (cairo_surface_status(expected) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(expected);
    // The actual picture is kept so that rerunning with BRELO_UPDATE_GOLDEN=1 can promote it.
    WritePngAtomically(actual, actualPath);
    return ::testing::AssertionFailure() << "no reference " << referencePath << " (actual kept at " << actualPath
                                         << "; BRELO_UPDATE_GOLDEN=1 makes it the reference)";
  }
  ImageDiff diff = CompareImages(actual, expected, options.channelTolerance);
  // A pass allows up to maxDifferingPixels pixels beyond the tolerance.
  bool same = diff.sameSize && diff.differingPixels <= options.maxDifferingPixels;
  if (same) {
    // Removes artifacts left by an earlier failing run.
    std::remove(actualPath.c_str());
    std::remove(diffPath.c_str());
    cairo_surface_destroy(expected);
    return ::testing::AssertionSuccess();
  }
  std::ostringstream why;
  WritePngAtomically(actual, actualPath);
  if (diff.sameSize) {
    cairo_surface_t* picture = DiffImage(actual, expected, options.channelTolerance);
    WritePngAtomically(picture, diffPath);
    cairo_surface_destroy(picture);
    why << diff.differingPixels << " pixels differ by more than " << options.channelTolerance << " (at most "
        << diff.maxChannelDelta << "); diff at " << diffPath;
  } else {
    why << "size " << cairo_image_surface_get_width(actual) << "x" << cairo_image_surface_get_height(actual)
        << " instead of " << cairo_image_surface_get_width(expected) << "x"
        << cairo_image_surface_get_height(expected);
  }
  cairo_surface_destroy(expected);
  return ::testing::AssertionFailure() << referencePath << ": " << why.str() << "; actual at " << actualPath;
}

}  // namespace toolkit::testing
