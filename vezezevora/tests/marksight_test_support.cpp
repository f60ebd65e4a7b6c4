// Loopback server, private working directory and image makers for tests.
#include "vezezevora/tests/marksight_test_support.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <opencv2/imgcodecs.hpp>

#include "testing/test_env.h"

namespace marksight_test {

// The handler is copied into the route, so the caller's copy may go. The pattern ".*" sends every
// GET path through this recording lambda.
LoopbackServer::LoopbackServer(std::function<void(const httplib::Request&, httplib::Response&)> handler) {
  server_.Get(".*", [this, handler](const httplib::Request& request, httplib::Response& response) {
    {
      // Requests arrive on the listener thread while a test may call targets(), so the record is
      // taken under the lock. The lock is dropped before the handler runs, so a slow handler never
      // blocks targets().
      std::lock_guard<std::mutex> lock(mutex_);
      targets_.push_back(request.target);
    }
    handler(request, response);
  });
  // Binding before the thread starts makes port_ known when the constructor returns, so base() can
  // be used at once.
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() is lost on a server whose loop has not started yet.
  while (!server_.is_running()) std::this_thread::yield();
  // Any proxy of the environment would send wget elsewhere.
  setenv("no_proxy", "127.0.0.1", 1);
}

LoopbackServer::~LoopbackServer() {
  // The loop is stopped before the join; otherwise the join would wait for a listener that never
  // ends.
  server_.stop();
  thread_.join();
}

std::string LoopbackServer::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> LoopbackServer::targets() const {
  // This returns a copy taken under the lock, so the caller can go through it while requests keep
  // arriving.
  std::lock_guard<std::mutex> lock(mutex_);
  return targets_;
}

// The constructor aborts when it cannot change into the folder, so a test never runs in the real
// current directory.
ScopedWorkingDirectory::ScopedWorkingDirectory() : path_(testenv::MakeTempDir("cwd")) {
  char buffer[PATH_MAX];
  // When getcwd fails, previous_ stays empty and the destructor leaves the directory as it is.
  if (getcwd(buffer, sizeof buffer)) previous_ = buffer;
  if (chdir(path_.c_str()) != 0) std::abort();
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) std::abort();
}

// cv::Mat takes rows before columns, so height comes first. For example, UniformImage(4, 2, 128)
// is 2 rows of 4 one-byte pixels, all 128.
cv::Mat UniformImage(int width, int height, int grey) { return cv::Mat(height, width, CV_8UC1, cv::Scalar(grey)); }

std::string EncodeImage(const std::string& extension, const cv::Mat& image) {
  std::vector<uchar> bytes;
  // The extension, such as ".png" or ".jpg", picks the encoder.
  cv::imencode(extension, image, bytes);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace marksight_test
