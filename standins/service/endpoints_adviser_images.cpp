// Pictures of the education advisers on the download host: the photo
// "/adviser/<user id>.png" and the contact code "/adviser/<user id>-qr.png".
// Both are drawn from the id, so the same adviser always looks the same;
// the code is a code-like picture for the window to show, not one that
// scans.
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "standins/service/demo_assets.h"
#include "standins/service/endpoint_checks.h"
#include "standins/service/endpoints.h"

namespace standin {
namespace {

constexpr char kAdviserPrefix[] = "/adviser/";
constexpr int kModules = 29;  // a version-3 code's grid
constexpr int kModulePixels = 5;
constexpr int kQuietModules = 1;

// The three corner marks of a code, 7 x 7 modules each.
bool InFinder(int row, int col) {
  auto inMark = [](int r, int c) { return r >= 0 && r < 7 && c >= 0 && c < 7; };
  return inMark(row, col) || inMark(row, col - (kModules - 7)) || inMark(row - (kModules - 7), col);
}

bool FinderDark(int row, int col) {
  int r = row >= kModules - 7 ? row - (kModules - 7) : row;
  int c = col >= kModules - 7 ? col - (kModules - 7) : col;
  int ring = std::min(std::min(r, c), std::min(6 - r, 6 - c));
  return ring != 1;
}

std::string CodeImagePng(std::int64_t userId) {
  const int side = (kModules + 2 * kQuietModules) * kModulePixels;
  cv::Mat image(side, side, CV_8UC1, cv::Scalar(255));
  std::uint64_t state = static_cast<std::uint64_t>(userId) * 6364136223846793005ull + 1442695040888963407ull;
  for (int row = 0; row < kModules; ++row) {
    for (int col = 0; col < kModules; ++col) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      bool dark = InFinder(row, col) ? FinderDark(row, col) : ((state >> 33) & 1) != 0;
      // The separators around the corner marks stay light.
      bool separator = !InFinder(row, col) && ((row <= 7 && (col <= 7 || col >= kModules - 8)) ||
                                               (row >= kModules - 8 && col <= 7));
      if (!dark || separator) continue;
      cv::Point origin((col + kQuietModules) * kModulePixels, (row + kQuietModules) * kModulePixels);
      cv::rectangle(image, cv::Rect(origin.x, origin.y, kModulePixels, kModulePixels), cv::Scalar(0), cv::FILLED);
    }
  }
  std::vector<unsigned char> png;
  if (!cv::imencode(".png", image, png)) return {};
  return std::string(png.begin(), png.end());
}

void AnswerAdviserImage(Call& call) {
  std::string_view name = std::string_view(call.request().path).substr(sizeof kAdviserPrefix - 1);
  if (name.ends_with("-qr.png")) {
    AnswerNumberedPng(call, name, "-qr.png", CodeImagePng);
  } else {
    AnswerNumberedPng(call, name, ".png", demo::HeadImagePng);
  }
}

}  // namespace

void AddAdviserImageEndpoints(EndpointTable& table) {
  table.Add({"GET", std::string(kAdviserPrefix) + "*", static_cast<HostRoles>(HostRole::kDownload), Access::kOpen,
             AnswerAdviserImage});
}

}  // namespace standin
