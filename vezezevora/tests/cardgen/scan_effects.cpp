// Scanner simulation. The page is placed by one homography (perspective,
// then skew about the page centre, then the quarter turn); a plain quarter
// turn is done by permuting pixels, so it changes nothing but positions.
#include "vezezevora/tests/cardgen/scan_effects.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "vezezevora/tests/cardgen/seeded_random.h"

namespace cardgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The homography taking four points to four others, solved in double.
cv::Matx33d Homography(const cv::Point2d from[4], const cv::Point2d to[4]) {
  // The unknowns are the eight entries of the matrix with the last one fixed at 1; each point pair
  // gives two rows from u = (h0 x + h1 y + h2) / (h6 x + h7 y + 1) and the matching row for v.
  cv::Mat a(8, 8, CV_64F, cv::Scalar(0)), b(8, 1, CV_64F);
  for (int i = 0; i < 4; ++i) {
    const double x = from[i].x, y = from[i].y, u = to[i].x, v = to[i].y;
    double* r0 = a.ptr<double>(2 * i);
    double* r1 = a.ptr<double>(2 * i + 1);
    r0[0] = x, r0[1] = y, r0[2] = 1, r0[6] = -x * u, r0[7] = -y * u;
    r1[3] = x, r1[4] = y, r1[5] = 1, r1[6] = -x * v, r1[7] = -y * v;
    b.at<double>(2 * i) = u;
    b.at<double>(2 * i + 1) = v;
  }
  cv::Mat h;
  cv::solve(a, b, h, cv::DECOMP_LU);
  const double* p = h.ptr<double>();
  return cv::Matx33d(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], 1);
}

cv::Matx33d QuarterTurn(cv::Size page, int turns) {
  const double w = page.width, h = page.height;
  switch (turns) {
    // A clockwise turn sends (x, y) to (h - 1 - y, x), so the page's top-left pixel lands at the
    // top-right of an image h wide; any count outside 1 to 3 gives the identity.
    case 1: return cv::Matx33d(0, -1, h - 1, 1, 0, 0, 0, 0, 1);
    case 2: return cv::Matx33d(-1, 0, w - 1, 0, -1, h - 1, 0, 0, 1);
    case 3: return cv::Matx33d(0, 1, 0, -1, 0, w - 1, 0, 0, 1);
    default: return cv::Matx33d::eye();
  }
}

}  // namespace

cv::Point2d MapPoint(const cv::Matx33d& t, cv::Point2d p) {
  const cv::Vec3d v = t * cv::Vec3d(p.x, p.y, 1);
  return {v[0] / v[2], v[1] / v[2]};
}

ScanGeometry MakeScanGeometry(cv::Size page, int rotateDegrees, double skewDegrees, double perspective, uint64_t seed) {
  ScanGeometry g;
  // The count is normalised into 0..3 even for negative angles: -90 gives (-1 % 4 + 4) % 4 = 3,
  // and 450 gives 1; angles that are not multiples of 90 are truncated.
  g.quarterTurns = ((rotateDegrees / 90) % 4 + 4) % 4;
  g.imageSize = g.quarterTurns % 2 ? cv::Size(page.height, page.width) : page;
  // Only with neither skew nor perspective can the image be made by the exact pixel permutation.
  g.onlyQuarterTurn = skewDegrees == 0 && perspective == 0;

  cv::Matx33d keystone = cv::Matx33d::eye();
  if (perspective > 0) {
    // A separate tagged stream means the corner offsets depend only on the seed, not on which
    // other effects are drawn.
    SeededRandom random(seed, "perspective");
    const double w = page.width, h = page.height;
    // The corners lie on the page's outer pixel edges, in the order top-left, top-right,
    // bottom-right, bottom-left, matching the inward signs below.
    const cv::Point2d corners[4] = {{-0.5, -0.5}, {w - 0.5, -0.5}, {w - 0.5, h - 0.5}, {-0.5, h - 0.5}};
    const double inwardX[4] = {1, -1, -1, 1}, inwardY[4] = {1, 1, -1, -1};
    cv::Point2d moved[4];
    for (int i = 0; i < 4; ++i) {
      const double alongX = random.Uniform();
      const double alongY = random.Uniform();
      // Each corner moves inward by a share in [0, perspective) of the page width and height; with
      // perspective 0.02 on a page 1000 wide, that is at most 20 pixels.
      moved[i] = corners[i] + cv::Point2d(inwardX[i] * alongX * perspective * w, inwardY[i] * alongY * perspective * h);
    }
    keystone = Homography(corners, moved);
  }
  const double angle = skewDegrees * kPi / 180;
  const double cx = (page.width - 1) / 2.0, cy = (page.height - 1) / 2.0;
  const double c = std::cos(angle), s = std::sin(angle);
  // A rotation about (cx, cy), built as translate(c) · R · translate(-c); with y pointing down, a
  // positive angle turns the page clockwise on screen.
  const cv::Matx33d skew(c, -s, cx - c * cx + s * cy, s, c, cy - s * cx - c * cy, 0, 0, 1);
  // The rightmost transform acts first, so the page is keystoned, then skewed, then
  // quarter-turned.
  g.pageToImage = QuarterTurn(page, g.quarterTurns) * skew * keystone;
  return g;
}

cv::Mat PlacePageInImage(const cv::Mat& page, const ScanGeometry& g) {
  cv::Mat image;
  if (g.onlyQuarterTurn) {
    // Entry 0 is only filler, because no turn returns before the table is used.
    static const cv::RotateFlags kTurn[4] = {cv::ROTATE_90_CLOCKWISE, cv::ROTATE_90_CLOCKWISE, cv::ROTATE_180,
                                             cv::ROTATE_90_COUNTERCLOCKWISE};
    // The page is cloned so that the caller never shares its buffer with the result.
    if (g.quarterTurns == 0) return page.clone();
    cv::rotate(page, image, kTurn[g.quarterTurns]);
    return image;
  }
  // The forward matrix is passed, which OpenCV inverts for sampling; image pixels that no page
  // pixel reaches get the scanner-lid grey.
  cv::warpPerspective(page, image, g.pageToImage, g.imageSize, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                      cv::Scalar(kScannerLidLevel));
  return image;
}

void ApplyUnevenLighting(cv::Mat& image, double strength, uint64_t seed) {
  if (strength <= 0) return;
  SeededRandom random(seed, "lighting");
  const double direction = random.Uniform(0, 2 * kPi);
  const double spotX = random.Uniform(0, image.cols);
  const double spotY = random.Uniform(0, image.rows);
  const cv::Point2d spot(spotX, spotY);
  const double dx = std::cos(direction), dy = std::sin(direction);
  const double cx = image.cols / 2.0, cy = image.rows / 2.0;
  const double halfDiagonal = std::hypot(cx, cy);
  cv::Mat shade(image.size(), CV_64FC1);
  for (int y = 0; y < image.rows; ++y) {
    double* row = shade.ptr<double>(y);
    for (int x = 0; x < image.cols; ++x) {
      // The projection of the pixel onto the direction, divided by the half-diagonal, lies in [-1,
      // 1] and is mapped to [0, 1].
      const double ramp = (((x - cx) * dx + (y - cy) * dy) / halfDiagonal + 1) / 2;
      // The spot term is 1 at the spot and falls linearly to 0 at half a diagonal's distance.
      const double nearSpot = 1 - std::min(1.0, std::hypot(x - spot.x, y - spot.y) / halfDiagonal);
      row[x] = 0.7 * ramp + 0.3 * nearSpot;
    }
  }
  // Stretched so that the brightest place keeps its grey and the darkest
  // gets exactly 1 - strength of it.
  double low = 0, high = 0;
  cv::minMaxLoc(shade, &low, &high);
  // A flat shade (for example a one-pixel image) would give a zero span, so 1 is used and every
  // factor becomes 1.
  const double span = high > low ? high - low : 1;
  for (int y = 0; y < image.rows; ++y) {
    float* row = image.ptr<float>(y);
    const double* s = shade.ptr<double>(y);
    // A higher shade means darker: with strength 0.3, the highest-shade pixel keeps 0.7 of its
    // grey and the lowest keeps all of it; the image must be single-channel float.
    for (int x = 0; x < image.cols; ++x) row[x] = static_cast<float>(row[x] * (1 - strength * (s[x] - low) / span));
  }
}

void ApplyBlur(cv::Mat& image, double sigma) {
  if (sigma <= 0) return;
  // A zero kernel size lets OpenCV derive it from sigma; the replicated border stops edges from
  // fading toward black.
  cv::GaussianBlur(image, image, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
}

void ApplyStreaks(cv::Mat& image, int count, uint64_t seed) {
  SeededRandom random(seed, "streaks");
  for (int i = 0; i < count; ++i) {
    const int x = random.Int(0, image.cols - 1);
    const int width = random.Int(1, 3);
    // Sixty percent of streaks darken, by 35 to 90 levels, and the rest lighten, by 20 to 60;
    // values may leave 0..255 until Quantize clamps them.
    const double change = random.Chance(0.6) ? -random.Uniform(35, 90) : random.Uniform(20, 60);
    for (int y = 0; y < image.rows; ++y) {
      float* row = image.ptr<float>(y);
      // Streaks start anywhere and are 1 to 3 columns wide, clipped at the right edge.
      for (int k = x; k < std::min(image.cols, x + width); ++k) row[k] = static_cast<float>(row[k] + change);
    }
  }
}

void ApplyNoise(cv::Mat& image, double sigma, uint64_t seed) {
  if (sigma <= 0) return;
  SeededRandom random(seed, "noise");
  for (int y = 0; y < image.rows; ++y) {
    float* row = image.ptr<float>(y);
    // One normal draw per pixel in row-major order, so the noise pattern depends on the image size
    // as well as the seed.
    for (int x = 0; x < image.cols; ++x) row[x] = static_cast<float>(row[x] + sigma * random.Normal());
  }
}

cv::Mat Quantize(const cv::Mat& image) {
  cv::Mat grey;
  // The conversion rounds and saturates, so out-of-range floats become 0 or 255.
  image.convertTo(grey, CV_8UC1);
  return grey;
}

cv::Mat DitherToOneBit(const cv::Mat& grey) {
  cv::Mat work;
  // The work is done in float, so that diffused error can push values outside 0..255 before
  // thresholding.
  grey.convertTo(work, CV_32FC1);
  cv::Mat out(grey.size(), CV_8UC1);
  for (int y = 0; y < work.rows; ++y) {
    const bool leftToRight = y % 2 == 0;  // serpentine, against diagonal artefacts
    float* row = work.ptr<float>(y);
    float* below = y + 1 < work.rows ? work.ptr<float>(y + 1) : nullptr;
    for (int i = 0; i < work.cols; ++i) {
      const int x = leftToRight ? i : work.cols - 1 - i;
      const int ahead = leftToRight ? 1 : -1;
      const float value = row[x];
      const float chosen = value < 128 ? 0.0f : 255.0f;
      out.at<uchar>(y, x) = static_cast<uchar>(chosen);
      const float error = value - chosen;
      const bool hasAhead = x + ahead >= 0 && x + ahead < work.cols;
      const bool hasBehind = x - ahead >= 0 && x - ahead < work.cols;
      // The weights are Floyd–Steinberg's 7, 3, 5 and 1 sixteenths, given only to pixels not yet
      // visited; "behind" follows the current row's direction, and error that would fall off the
      // edge or below the last row is dropped.
      if (hasAhead) row[x + ahead] += error * 7 / 16;
      if (below) {
        if (hasBehind) below[x - ahead] += error * 3 / 16;
        below[x] += error * 5 / 16;
        if (hasAhead) below[x + ahead] += error * 1 / 16;
      }
    }
  }
  return out;
}

}  // namespace cardgen
