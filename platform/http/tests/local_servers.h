// Servers on 127.0.0.1 for the HTTP transport's tests: an HTTP server for
// well-formed answers, a raw socket server for broken ones (cut bodies, no
// answer at all) and a listener that never completes a connection.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace http::testing {

// Binds a free port of the loopback address at once; handlers are added to
// server() before Start(). The destructor stops the server and joins its
// thread.
class LocalHttpServer {
 public:
  explicit LocalHttpServer(std::string address = "127.0.0.1");
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  httplib::Server& server() { return server_; }
  void Start();
  int port() const { return port_; }
  // "http://<address>:<port>" followed by the target.
  std::string Url(std::string_view target) const;

 private:
  httplib::Server server_;
  std::string address_;
  int port_ = -1;
  std::thread thread_;
};

// Accepts connections one after another; for each it reads the request head
// (or waits kQuietMs for a byte of it) and hands the socket to the handler,
// which writes what it likes (and may wait for the server to stop), then
// closes it.
class RawServer {
 public:
  static constexpr int kQuietMs = 3000;
  using Handler = std::function<void(int fd, RawServer& server)>;

  explicit RawServer(Handler handler);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  int port() const { return port_; }
  std::string Url(std::string_view target) const;
  // Inside the handler: what the connection sent before it, the request's
  // head, or nothing for a connection opened ahead of a request.
  const std::string& head() const { return head_; }

  // For handlers that play a stalled peer: returns when the server stops.
  void WaitUntilStopped();
  // Writes every byte (best effort: the peer may be gone).
  static void WriteAll(int fd, std::string_view bytes);

 private:
  void AcceptLoop();
  void Serve(int fd);

  Handler handler_;
  std::string head_;
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  int port_ = -1;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::thread thread_;
};

// A listening socket whose queue is already full, so a new connection never
// completes its handshake: the peer of a connect time-out.
class UnansweredListener {
 public:
  UnansweredListener();
  ~UnansweredListener();
  UnansweredListener(const UnansweredListener&) = delete;
  UnansweredListener& operator=(const UnansweredListener&) = delete;

  std::string Url(std::string_view target) const;

 private:
  int listenFd_ = -1;
  std::vector<int> fillers_;
  int port_ = -1;
};

// Sets an environment variable for the scope and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Makes transfers started in its lifetime resolve names by libcurl's
// entries ("name:port:address[,address...]"), e.g. to several loopback
// addresses of which only some listen.
class ScopedResolve {
 public:
  explicit ScopedResolve(std::vector<std::string> entries);
  ~ScopedResolve();
  ScopedResolve(const ScopedResolve&) = delete;
  ScopedResolve& operator=(const ScopedResolve&) = delete;
};

// A URL on 127.0.0.1 at a port nobody listens on.
std::string UnusedPortUrl(std::string_view target);

// Bytes 0..255 repeated to the given size: zeros inside, every byte value.
std::string PatternBytes(size_t size);

}  // namespace http::testing
