// Local servers for the HTTP transport's tests; see local_servers.h.
#include "platform/http/tests/local_servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "platform/http/http_transfer.h"

namespace http::testing {
namespace {

std::string LoopbackUrl(int port, std::string_view target) {
  return "http://127.0.0.1:" + std::to_string(port) + std::string(target);
}

// A TCP socket listening on 127.0.0.1 at a free port.
int ListenOnLoopback(int backlog, int* port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(fd, backlog) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  *port = ntohs(address.sin_port);
  return fd;
}

// Starts a connection without waiting; true when it completed within waitMs.
bool ConnectWithin(int fd, int port, int waitMs) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
  if (errno != EINPROGRESS) return false;
  pollfd pending{fd, POLLOUT, 0};
  return poll(&pending, 1, waitMs) == 1 && (pending.revents & POLLOUT);
}

}  // namespace

LocalHttpServer::LocalHttpServer(std::string address) : address_(std::move(address)) {
  port_ = server_.bind_to_any_port(address_);
  if (port_ <= 0) throw std::runtime_error("cannot bind the test HTTP server");
}

LocalHttpServer::~LocalHttpServer() {
  if (!thread_.joinable()) return;
  server_.stop();
  thread_.join();
}

void LocalHttpServer::Start() {
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() only takes effect once the accept loop runs; the socket already
  // listens, so clients may connect before this returns anyway.
  while (!server_.is_running()) std::this_thread::yield();
}

std::string LocalHttpServer::Url(std::string_view target) const {
  return "http://" + address_ + ":" + std::to_string(port_) + std::string(target);
}

RawServer::RawServer(Handler handler) : handler_(std::move(handler)) {
  listenFd_ = ListenOnLoopback(8, &port_);
  if (pipe2(wakeFds_, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  thread_ = std::thread([this] { AcceptLoop(); });
}

RawServer::~RawServer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  (void)!write(wakeFds_[1], "x", 1);
  thread_.join();
  close(listenFd_);
  close(wakeFds_[0]);
  close(wakeFds_[1]);
}

std::string RawServer::Url(std::string_view target) const { return LoopbackUrl(port_, target); }

void RawServer::WaitUntilStopped() {
  std::unique_lock<std::mutex> lock(mutex_);
  stopped_.wait(lock, [this] { return stopping_; });
}

void RawServer::WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

void RawServer::AcceptLoop() {
  for (;;) {
    pollfd waiting[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    if (poll(waiting, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (waiting[1].revents) return;
    int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client >= 0) Serve(client);
  }
}

void RawServer::Serve(int fd) {
  std::string head;
  char buffer[1024];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    // A browser opens connections ahead of its requests and may send none
    // on one: after a quiet while the handler gets it as it is, so the
    // connections queued behind it are served.
    pollfd readable{fd, POLLIN, 0};
    if (poll(&readable, 1, kQuietMs) <= 0) break;
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    head.append(buffer, static_cast<size_t>(got));
  }
  head_ = std::move(head);
  handler_(fd, *this);
  shutdown(fd, SHUT_WR);
  close(fd);
}

UnansweredListener::UnansweredListener() {
  listenFd_ = ListenOnLoopback(1, &port_);
  // Fill the queue: once a connection cannot complete, further handshakes
  // are dropped by the kernel until the queue drains, which it never does.
  for (int i = 0; i < 8; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    fillers_.push_back(fd);
    if (!ConnectWithin(fd, port_, 200)) return;
  }
  throw std::runtime_error("the listen queue never filled");
}

UnansweredListener::~UnansweredListener() {
  for (int fd : fillers_) close(fd);
  close(listenFd_);
}

std::string UnansweredListener::Url(std::string_view target) const { return LoopbackUrl(port_, target); }

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  if (const char* old = std::getenv(name)) old_ = old;
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (old_) setenv(name_.c_str(), old_->c_str(), 1);
  else unsetenv(name_.c_str());
}

ScopedResolve::ScopedResolve(std::vector<std::string> entries) { SetResolveEntriesForTest(std::move(entries)); }

ScopedResolve::~ScopedResolve() { SetResolveEntriesForTest({}); }

std::string UnusedPortUrl(std::string_view target) {
  int port = 0;
  close(ListenOnLoopback(1, &port));
  return LoopbackUrl(port, target);
}

std::string PatternBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 256);
  return bytes;
}

}  // namespace http::testing
