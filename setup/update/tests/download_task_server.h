// A server on a loopback address (127.0.0.1 unless told) for the download
// task's tests that sees each
// request's head before it answers, so one server can tell the size query
// (no Range) from the transfer and answer each as the case needs: cut
// bodies, a reset connection, ranges from the wrong place. It keeps the
// heads for the tests to read the Range asked for.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace update::testing {

struct RawReply {
  std::string bytes;   // status line, headers and as much body as is sent
  bool reset = false;  // end with a reset instead of a clean close
};

class ScriptedServer {
 public:
  using Script = std::function<RawReply(const std::string& head)>;

  explicit ScriptedServer(Script script, const std::string& address = "127.0.0.1");
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::string Url(std::string_view target) const;
  int port() const { return port_; }
  std::vector<std::string> Heads() const;

 private:
  void AcceptLoop();

  Script script_;
  std::string address_;
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  int port_ = -1;
  mutable std::mutex mutex_;
  std::vector<std::string> heads_;
  std::thread thread_;
};

// "HTTP/1.1 <status>" with the headers and the body; Content-Length of the
// whole body unless announce says otherwise (-1: none, the close ends it).
std::string Answer(int status, const std::vector<std::string>& headers, std::string_view body,
                   long long announce = -2);

// Whether the head asks for a range, and its first byte ("Range: bytes=N-").
bool AsksRange(const std::string& head, long long* first = nullptr);

}  // namespace update::testing
