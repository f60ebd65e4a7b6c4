// Pictures of the site messages on the download host: "/message/<msg id>.png",
// a 250 x 250 notice card (an open book on a coloured ground) whose colour
// follows from the id, so the same message always shows the same picture.
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "standins/service/endpoint_checks.h"
#include "standins/service/endpoints.h"

namespace standin {
namespace {

constexpr char kMessagePrefix[] = "/message/";
constexpr int kSide = 250;

std::string MessageImagePng(std::int64_t msgId) {
  // Soft grounds of the product's palette, chosen by the id.
  static const cv::Scalar kGrounds[] = {{225, 242, 232}, {246, 232, 222}, {232, 236, 250}, {222, 240, 250}};
  const cv::Scalar ground = kGrounds[static_cast<std::size_t>(msgId) % std::size(kGrounds)];
  cv::Mat image(kSide, kSide, CV_8UC3, ground);
  const cv::Scalar green(0, 178, 25);
  const cv::Scalar white(255, 255, 255);
  // An open book: two pages and a spine.
  std::vector<cv::Point> left{{45, 85}, {122, 100}, {122, 190}, {45, 175}};
  std::vector<cv::Point> right{{128, 100}, {205, 85}, {205, 175}, {128, 190}};
  cv::fillConvexPoly(image, left, white, cv::LINE_AA);
  cv::fillConvexPoly(image, right, white, cv::LINE_AA);
  cv::polylines(image, std::vector<std::vector<cv::Point>>{left, right}, true, green, 3, cv::LINE_AA);
  for (int line = 0; line < 4; ++line) {
    const int y = 118 + line * 16;
    cv::line(image, {58, y - 4}, {110, y + 6}, cv::Scalar(190, 200, 190), 3, cv::LINE_AA);
    cv::line(image, {140, y + 6}, {192, y - 4}, cv::Scalar(190, 200, 190), 3, cv::LINE_AA);
  }
  cv::circle(image, {125, 55}, 18, green, cv::FILLED, cv::LINE_AA);
  cv::circle(image, {125, 55}, 7, white, cv::FILLED, cv::LINE_AA);
  std::vector<unsigned char> png;
  if (!cv::imencode(".png", image, png)) return {};
  return std::string(png.begin(), png.end());
}

void AnswerMessageImage(Call& call) {
  std::string_view name = std::string_view(call.request().path).substr(sizeof kMessagePrefix - 1);
  AnswerNumberedPng(call, name, ".png", MessageImagePng);
}

}  // namespace

void AddMessageImageEndpoints(EndpointTable& table) {
  table.Add({"GET", std::string(kMessagePrefix) + "*", static_cast<HostRoles>(HostRole::kDownload), Access::kOpen,
             AnswerMessageImage});
}

}  // namespace standin
