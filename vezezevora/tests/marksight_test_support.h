// Helpers shared by the library's tests: a loopback HTTP server that serves
// images and records what was asked for, a working directory of the test's
// own (downloads and the default database go into the current directory),
// and small image makers.
#pragma once

#include <httplib.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

namespace marksight_test {

class LoopbackServer {
 public:
  // handler answers every GET; the request targets are recorded.
  explicit LoopbackServer(std::function<void(const httplib::Request&, httplib::Response&)> handler);
  ~LoopbackServer();

  // "http://127.0.0.1:<port>"
  std::string base() const;
  std::vector<std::string> targets() const;

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> targets_;
};

// Changes into a fresh folder for the test's lifetime.
class ScopedWorkingDirectory {
 public:
  ScopedWorkingDirectory();
  ~ScopedWorkingDirectory();
  const std::string& path() const { return path_; }

 private:
  std::string previous_;
  std::string path_;
};

cv::Mat UniformImage(int width, int height, int grey);
std::string EncodeImage(const std::string& extension, const cv::Mat& image);

}  // namespace marksight_test
