// The update host's program release (update_release.h): the description
// "/brelo/updatedesc.xml" and the file list "/brelo/filelist.xml", which
// only the updater's client asks for (its headers are required), then the
// listed files "/brelo/files/<name>" and the setup package
// "/brelo/package/<name>", with a single Range answered 206 so a cut
// download resumes. Spoils of the release and test faults change how a file
// is sent; bytes are read from the release's folder per request, so a
// release published while the server runs takes effect at once.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>

#include "standins/service/endpoints.h"
#include "standins/service/packages_store.h"
#include "standins/service/update_faults.h"
#include "standins/service/update_release.h"

namespace standin {
namespace {

constexpr char kDescriptionPath[] = "/brelo/updatedesc.xml";
constexpr char kFileListPath[] = "/brelo/filelist.xml";

// What the updater's HTTP client sends with its two documents.
bool HasUpdateClientHeaders(const httplib::Request& request) {
  for (const char* name : {"_appid", "_userid", "_username"}) {
    if (request.get_header_value(name).empty()) return false;
  }
  return true;
}

std::optional<Release> ReleaseOrRefuse(Call& call) {
  std::string error;
  std::optional<Release> release = CurrentRelease(DataFolderOf(call.store()), &error);
  if (!release) call.AnswerBytes(500, error, "text/plain");
  return release;
}

void AnswerDocument(Call& call, std::string (*write)(const Release&)) {
  if (!HasUpdateClientHeaders(call.request())) {
    call.AnswerBytes(400, "the headers _appid, _userid and _username are required", "text/plain");
    return;
  }
  if (std::optional<Release> release = ReleaseOrRefuse(call)) {
    call.AnswerBytes(200, write(*release), "text/xml;charset=UTF-8");
  }
}

// The two ends of a request's connection.
struct ConnectionEnds {
  std::string remoteAddress;
  int remotePort = -1;
  int localPort = -1;
};

// The socket of the connection among our descriptors, found by its two
// ends; -1 when it is not there.
int ConnectionSocket(const ConnectionEnds& connection) {
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return -1;
  int found = -1;
  while (dirent* entry = readdir(folder)) {
    int fd = -1;
    const char* name = entry->d_name;
    auto [end, error] = std::from_chars(name, name + std::strlen(name), fd);
    if (error != std::errc() || *end != '\0' || fd == dirfd(folder)) continue;
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t localSize = sizeof local;
    socklen_t peerSize = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
      continue;
    char host[NI_MAXHOST];
    char localPort[NI_MAXSERV];
    char peerPort[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&local), localSize, nullptr, 0, localPort, sizeof localPort,
                    NI_NUMERICSERV) != 0 ||
        getnameinfo(reinterpret_cast<sockaddr*>(&peer), peerSize, host, sizeof host, peerPort, sizeof peerPort,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
      continue;
    if (connection.remoteAddress == host && std::to_string(connection.remotePort) == peerPort &&
        std::to_string(connection.localPort) == localPort) {
      found = fd;
      break;
    }
  }
  closedir(folder);
  return found;
}

// Resets the connection: a disconnect sends RST to the peer at once, where
// a close would first send FIN. The server closes the descriptor later.
void ResetConnection(const ConnectionEnds& connection) {
  const int fd = ConnectionSocket(connection);
  if (fd < 0) return;
  sockaddr unspecified{};
  unspecified.sa_family = AF_UNSPEC;
  connect(fd, &unspecified, sizeof unspecified);
}

// A single "bytes=N-", "bytes=N-M" or "bytes=-K" range of a total; nothing
// for any other text or a range the total cannot satisfy.
struct ByteRange {
  std::int64_t first = 0;
  std::int64_t last = 0;  // inclusive
};

std::optional<std::int64_t> RangeNumber(std::string_view text) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

std::optional<ByteRange> SatisfiableRange(std::string_view header, std::int64_t total) {
  constexpr std::string_view kUnit = "bytes=";
  if (!header.starts_with(kUnit)) return std::nullopt;
  header.remove_prefix(kUnit.size());
  const std::size_t dash = header.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view firstText = header.substr(0, dash);
  const std::string_view lastText = header.substr(dash + 1);
  if (firstText.empty()) {
    std::optional<std::int64_t> suffix = RangeNumber(lastText);
    if (!suffix || *suffix == 0 || total == 0) return std::nullopt;
    return ByteRange{std::max<std::int64_t>(0, total - *suffix), total - 1};
  }
  std::optional<std::int64_t> first = RangeNumber(firstText);
  std::optional<std::int64_t> last = lastText.empty() ? std::optional<std::int64_t>(total - 1) : RangeNumber(lastText);
  if (!first || !last || *first >= total || *last < *first) return std::nullopt;
  return ByteRange{*first, std::min(*last, total - 1)};
}

struct Sending {
  enum class Ending { kKeep, kClose, kReset };
  int fd = -1;
  std::int64_t start = 0;
  std::int64_t count = 0;  // bytes sent before the ending
  Ending ending = Ending::kKeep;
  ConnectionEnds connection;  // to reset

  ~Sending() {
    if (fd >= 0) close(fd);
  }
};

// The next piece of the bytes after `offset` sent; false ends the answer
// and closes the connection.
bool SendPiece(const Sending& sending, std::size_t offset, httplib::DataSink& sink) {
  const auto sent = static_cast<std::int64_t>(offset);
  if (sent >= sending.count) {
    if (sending.ending == Sending::Ending::kKeep) {
      sink.done();
      return true;
    }
    if (sending.ending == Sending::Ending::kReset) ResetConnection(sending.connection);
    return false;
  }
  char buffer[1 << 16];
  const auto want = static_cast<std::size_t>(std::min<std::int64_t>(sizeof buffer, sending.count - sent));
  const ssize_t n = pread(sending.fd, buffer, want, sending.start + sent);
  return n > 0 && sink.write(buffer, static_cast<std::size_t>(n));
}

// Sends the file's bytes. The headers are set here, not by the server
// library, so that every fault can announce what it likes.
void AnswerFileBytes(Call& call, const std::string& path, ReleaseSpoil spoil, UpdateFault fault) {
  httplib::Response& response = call.response();
  auto sending = std::make_shared<Sending>();
  sending->fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  struct stat status {};
  if (sending->fd < 0 || fstat(sending->fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    call.AnswerBytes(404, "", "text/plain");
    return;
  }
  const std::int64_t total = status.st_size;
  const httplib::Request& request = call.request();
  std::int64_t length = total;
  response.status = 200;
  if (request.has_header("Range") && fault != UpdateFault::kFullToRange) {
    std::optional<ByteRange> range = SatisfiableRange(request.get_header_value("Range"), total);
    if (!range) {
      response.status = 416;
      response.set_header("Content-Range", "bytes */" + std::to_string(total));
      response.set_header("Content-Length", "0");
      return;
    }
    response.status = 206;
    sending->start = range->first;
    length = range->last - range->first + 1;
    response.set_header("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                             std::to_string(range->last) + "/" + std::to_string(total));
  }
  sending->count = length;
  if (fault == UpdateFault::kNoLength) {
    response.set_header("Connection", "close");
    sending->ending = Sending::Ending::kClose;
  } else {
    response.set_header("Content-Length", std::to_string(length));
  }
  if (spoil == ReleaseSpoil::kTruncated || fault == UpdateFault::kCutOnce || fault == UpdateFault::kReset) {
    sending->count = length / 2;
    sending->ending = fault == UpdateFault::kReset ? Sending::Ending::kReset : Sending::Ending::kClose;
  }
  response.set_header("Accept-Ranges", "bytes");
  sending->connection = {request.remote_addr, request.remote_port, request.local_port};
  // A provider without a length keeps the library's own range handling out.
  response.set_content_provider("application/octet-stream",
                                [sending](std::size_t offset, httplib::DataSink& sink) {
                                  return SendPiece(*sending, offset, sink);
                                });
}

void AnswerReleaseFile(Call& call, UpdateFaults* faults, bool package) {
  const std::string_view prefix = package ? kUpdatePackagePrefix : kUpdateFilesPrefix;
  const std::string name = call.request().path.substr(prefix.size());
  if (!IsPlainReleaseName(name) || (package && name.find('/') != std::string::npos)) {
    call.AnswerBytes(404, "", "text/plain");
    return;
  }
  std::optional<Release> release = ReleaseOrRefuse(call);
  if (!release) return;
  const ReleaseFile* file = package ? (release->package && release->package->name == name ? &*release->package : nullptr)
                                    : release->FindFile(name);
  if (!file || release->folder.empty()) {
    call.AnswerBytes(404, "", "text/plain");
    return;
  }
  AnswerFileBytes(call, package ? release->PackagePath() : release->FilePath(*file), file->spoil,
                  faults ? faults->Take(name) : UpdateFault::kNone);
}

}  // namespace

void AddUpdateEndpoints(EndpointTable& table, UpdateFaults* faults) {
  const auto host = static_cast<HostRoles>(HostRole::kUpdate);
  table.Add({"GET", kDescriptionPath, host, Access::kOpen,
             [](Call& call) { AnswerDocument(call, UpdateDescriptionXml); }});
  table.Add({"GET", kFileListPath, host, Access::kOpen, [](Call& call) { AnswerDocument(call, FileListXml); }});
  for (const bool package : {false, true}) {
    table.Add({"GET", std::string(package ? kUpdatePackagePrefix : kUpdateFilesPrefix) + "*", host, Access::kOpen,
               [faults, package](Call& call) { AnswerReleaseFile(call, faults, package); }});
  }
}

}  // namespace standin
