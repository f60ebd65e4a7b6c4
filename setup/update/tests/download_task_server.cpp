// The scripted server of the download task's tests; see download_task_server.h.
#include "setup/update/tests/download_task_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace update::testing {
namespace {

// Sends until every byte is out or send reports an error or a closed peer. MSG_NOSIGNAL stops a
// client that hung up early from raising SIGPIPE in the test process. A failed send just stops, so
// the reply is left cut.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace

// The address is value-initialised, so sin_port stays zero and the kernel picks a free port, which
// getsockname reads back. The wake pipe must exist before the thread starts, because the
// destructor writes to it. If any step fails, the constructor throws with the address.
ScriptedServer::ScriptedServer(Script script, const std::string& bindAddress)
    : script_(std::move(script)), address_(bindAddress) {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  socklen_t length = sizeof address;
  if (listenFd_ < 0 || inet_pton(AF_INET, address_.c_str(), &address.sin_addr) != 1 ||
      bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listenFd_, 8) != 0 ||
      getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe2(wakeFds_, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot listen on " + address_);
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { AcceptLoop(); });
}

// One byte on the wake pipe makes AcceptLoop's poll return and the loop end. The descriptors are
// closed only after join, so the thread never polls a closed descriptor.
ScriptedServer::~ScriptedServer() {
  (void)!write(wakeFds_[1], "x", 1);
  thread_.join();
  close(listenFd_);
  close(wakeFds_[0]);
  close(wakeFds_[1]);
}

std::string ScriptedServer::Url(std::string_view target) const {
  return "http://" + address_ + ":" + std::to_string(port_) + std::string(target);
}

std::vector<std::string> ScriptedServer::Heads() const {
  std::lock_guard lock(mutex_);
  return heads_;
}

// Serves one connection at a time. It reads the head, records it, asks the script for the reply,
// writes it and closes. The head is stored before the script runs, so Heads() holds every request
// that got as far as being read.
void ScriptedServer::AcceptLoop() {
  for (;;) {
    pollfd waiting[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    if (poll(waiting, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Checked before accept, so a stop request wins even while a connection waits.
    if (waiting[1].revents) return;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::string head;
    char buffer[1024];
    // Reads until the blank line ending the head, 64 KiB, EOF or an error. A head split over
    // several reads keeps growing, and any bytes read after the blank line stay in the recorded
    // head.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
      ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) break;
      head.append(buffer, static_cast<size_t>(got));
    }
    {
      std::lock_guard lock(mutex_);
      heads_.push_back(head);
    }
    RawReply reply = script_(head);
    WriteAll(fd, reply.bytes);
    if (reply.reset) {
      // Closing with a zero linger sends RST in place of FIN.
      linger hard{1, 0};
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    } else {
      shutdown(fd, SHUT_WR);
      // Drained so that the close does not turn into a reset.
      pollfd readable{fd, POLLIN, 0};
      // Reads until the client closes (read gives 0) or a second passes with nothing to read.
      while (poll(&readable, 1, 1000) == 1 && read(fd, buffer, sizeof buffer) > 0) {
      }
    }
    close(fd);
  }
}

// With the default announce of -2, the body's real size becomes Content-Length. With -1 the header
// is left out, so only the close ends the body. Any other value is sent as given: Answer(200, {},
// half, 5000) announces 5000 bytes but sends 2500.
std::string Answer(int status, const std::vector<std::string>& headers, std::string_view body, long long announce) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " Answer\r\n";
  for (const std::string& header : headers) text += header + "\r\n";
  if (announce == -2) announce = static_cast<long long>(body.size());
  if (announce >= 0) text += "Content-Length: " + std::to_string(announce) + "\r\n";
  text += "Connection: close\r\n\r\n";
  text += body;
  return text;
}

// Matches only a Range header right after a CRLF, spelt exactly this way. The offset 15 is the
// length of "\r\nRange: bytes=", and stoll reads the leading digits, so "bytes=1200-" gives 1200.
bool AsksRange(const std::string& head, long long* first) {
  std::size_t at = head.find("\r\nRange: bytes=");
  if (at == std::string::npos) return false;
  if (first) *first = std::stoll(head.substr(at + 15));
  return true;
}

}  // namespace update::testing
