// One HTTP exchange over libcurl; see http_transfer.h.
#include "platform/http/http_transfer.h"

#include <sys/socket.h>

#include <algorithm>
#include <mutex>

#include "platform/http/service_address.h"

namespace http {
namespace {

// Upper bound handed to libcurl only when redirects are followed; a chain longer than this ends
// the transfer as not complete.
constexpr long kMaxRedirects = 5;

// HTTP's "token": method names and header names.
bool IsTokenChar(char c) {
  // Besides ASCII letters and digits, these are the only characters a token may hold, so blanks,
  // the colon, controls and bytes above 0x7F are all refused.
  constexpr std::string_view kPunctuation = "!#$%&'*+-.^_`|~";
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         kPunctuation.find(c) != std::string_view::npos;
}

// The four-iterator std::equal returns false when the lengths differ. Only ASCII letters are
// folded, so "content-type" equals "Content-Type" while other bytes must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// An empty text is never a token. For example, "X-Custom" passes, while "no colon" is refused for
// its blank.
bool IsToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

// When there is no colon, find gives npos and substr keeps the whole line. SetHeaderText stores
// only lines that have a colon.
std::string_view HeaderName(std::string_view line) { return line.substr(0, line.find(':')); }

// Carries the function table and the handle so that the write callback can ask for the status code
// with each piece.
struct SinkContext {
  const CurlFunctions* api;
  CURL* curl;
  const HttpTransfer::BodySink* sink;
};

// libcurl hands over size * count bytes at a time. The status is read on every call, so the sink
// sees the code of the answer whose body is arriving.
size_t WriteToSink(char* data, size_t size, size_t count, void* user) {
  auto* context = static_cast<SinkContext*>(user);
  size_t bytes = size * count;
  long status = 0;
  context->api->curl_easy_getinfo(context->curl, CURLINFO_RESPONSE_CODE, &status);
  try {
    if ((*context->sink)(std::string_view(data, bytes), status)) return bytes;
  } catch (...) {
    // No exception may cross libcurl's C frames; it ends the transfer instead.
  }
  // Reached when the sink returns false or throws. Any count other than `bytes` makes
  // curl_easy_perform fail, so Perform reports the result as not complete.
  return CURL_WRITEFUNC_ERROR;
}

// Header lines arrive with their CR LF, so "  text/plain\r\n" becomes "text/plain". A text made
// only of blanks gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The sockets one connection opened, one for each address it tried.
struct SocketCount {
  // `opened` is set back to 0 by CollectHeader at each status line, so the limit applies to each
  // answer's connection separately.
  int limit = 0;  // 0: no limit
  int opened = 0;
};

// Refusing a socket makes libcurl go on to the next address, and fail the
// connection when none is left.
curl_socket_t OpenCountedSocket(void* user, curlsocktype purpose, curl_sockaddr* address) {
  auto* count = static_cast<SocketCount*>(user);
  // Only connection sockets are refused. With limit 2, the third address onward gets
  // CURL_SOCKET_BAD. Sockets for other purposes are still counted but are never refused.
  if (purpose == CURLSOCKTYPE_IPCXN && count->limit > 0 && count->opened >= count->limit) return CURL_SOCKET_BAD;
  ++count->opened;
  return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// Lets one status line reset both the header list and the socket count.
struct HeaderContext {
  HttpHeaders* headers;
  SocketCount* sockets;
};

// A status line starts each answer (redirects, 1xx), so the list always
// holds the headers of the answer now arriving; the next connection, if
// any, belongs to the next answer and has its own attempts.
size_t CollectHeader(char* data, size_t size, size_t count, void* user) {
  auto* context = static_cast<HeaderContext*>(user);
  HttpHeaders* headers = context->headers;
  std::string_view line(data, size * count);
  try {
    // A status line marks the start of a new answer, so the headers of any earlier answer are
    // dropped here.
    if (line.substr(0, 5) == "HTTP/") {
      headers->clear();
      context->sockets->opened = 0;
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
      // A line needs a colon after at least one character. The blank line that ends the headers,
      // and any line without a colon, is skipped. For example, "Content-Type: text/plain\r\n" is
      // stored as ("Content-Type", "text/plain").
      headers->emplace_back(std::string(TrimBlanks(line.substr(0, colon))),
                            std::string(TrimBlanks(line.substr(colon + 1))));
    }
  } catch (...) {
    // A count that differs from the bytes given makes libcurl stop with a write error.
    return 0;  // out of memory ends the transfer
  }
  // Anything other than the full count would make libcurl abandon the transfer.
  return size * count;
}

// Process-wide state. The mutex keeps a setter from changing the list while a transfer is copying
// it.
struct ResolveEntries {
  std::mutex mutex;
  std::vector<std::string> entries;
};

// A function-local static is built on first use, and its initialisation is thread-safe.
ResolveEntries& TestResolveEntries() {
  static ResolveEntries entries;
  return entries;
}

// Returns true without touching the handle when there are no entries. It returns false only when
// appending fails, which ApplyOptions reports as out of memory. The caller owns `resolve` and must
// keep it alive through curl_easy_perform.
bool ApplyTestResolveEntries(const CurlFunctions& api, CURL* curl, CurlSlistPtr& resolve) {
  ResolveEntries& test = TestResolveEntries();
  std::lock_guard lock(test.mutex);
  if (test.entries.empty()) return true;
  for (const std::string& entry : test.entries) {
    if (!AppendLine(api, resolve, entry)) return false;
  }
  api.curl_easy_setopt(curl, CURLOPT_RESOLVE, resolve.get());
  return true;
}

struct TestCaFile {
  std::mutex mutex;
  std::string path;
};

TestCaFile& TestCa() {
  static TestCaFile ca;
  return ca;
}

// libcurl copies string options, so the path may change after the option is set without affecting
// this handle.
void ApplyTestCaFile(const CurlFunctions& api, CURL* curl) {
  TestCaFile& test = TestCa();
  std::lock_guard lock(test.mutex);
  if (!test.path.empty()) api.curl_easy_setopt(curl, CURLOPT_CAINFO, test.path.c_str());
}

}  // namespace

void SetCaFileForTest(std::string path) {
  TestCaFile& test = TestCa();
  std::lock_guard lock(test.mutex);
  test.path = std::move(path);
}

void SetResolveEntriesForTest(std::vector<std::string> entries) {
  ResolveEntries& test = TestResolveEntries();
  std::lock_guard lock(test.mutex);
  test.entries = std::move(entries);
}

// The search runs backwards so the last header of that name wins. With two "X-A" headers, the
// value of the second one is returned.
std::optional<std::string> FindHeader(const HttpHeaders& headers, std::string_view name) {
  for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
    if (EqualsNoCase(it->first, name)) return it->second;
  }
  return std::nullopt;
}

bool IsValidMethod(std::string_view method) { return IsToken(method); }

HttpTransfer::HttpTransfer(HttpUrl url) : url_(std::move(url)) {}

// Each call replaces all earlier text. Splitting stops at the first bad line and raises the flag,
// which ApplyOptions then refuses. For example, "X-Custom: yes\r\nno colon here" keeps the first
// line and raises the flag at the second.
void HttpTransfer::SetHeaderText(std::string_view text) {
  headerLines_.clear();
  malformedHeader_ = false;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line with no LF empties the remaining text, which ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Dropping the CR first lets CR LF and bare LF behave alike, and the trailing "\r\n\r\n" of
    // caller text adds no line.
    if (line.empty()) continue;
    size_t colon = line.find(':');
    bool named = colon != std::string_view::npos && IsToken(line.substr(0, colon));
    // A LF can no longer be present, but any CR or NUL still inside the line marks the whole text
    // malformed.
    if (!named || line.find_first_of(std::string_view("\r\0", 2)) != std::string_view::npos) {
      malformedHeader_ = true;
      return;
    }
    headerLines_.emplace_back(line);
  }
}

// Only the view is kept. `hasBody_` lets even an empty body be sent for methods other than POST.
void HttpTransfer::SetBody(std::string_view body) {
  body_ = body;
  hasBody_ = true;
}

bool HttpTransfer::HasHeader(std::string_view name) const {
  return std::any_of(headerLines_.begin(), headerLines_.end(),
                     [&](const std::string& line) { return EqualsNoCase(HeaderName(line), name); });
}

// Returns false only when an append fails. The caller's list must outlive the transfer because its
// handle points into it.
bool HttpTransfer::BuildHeaderList(const CurlFunctions& api, CurlSlistPtr& list) const {
  for (const std::string& line : headerLines_) {
    if (!AppendLine(api, list, line)) return false;
  }
  // A header named with no value tells libcurl to leave its own one out.
  if (!HasHeader("Expect") && !AppendLine(api, list, "Expect:")) return false;
  if (!HasHeader("Content-Type") && !AppendLine(api, list, "Content-Type:")) return false;
  return true;
}

// The order of cases matters. HEAD wins, so a body set with it is not sent. POST always sends a
// body, even an empty one. GET and other methods without a body get no body at all.
void HttpTransfer::ApplyMethod(const CurlFunctions& api, CURL* curl) {
  if (method_ == "HEAD") {
    api.curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (hasBody_ || method_ == "POST") {
    // An explicit size sends every byte, NUL bytes included. An empty body passes "" rather than
    // the view's data pointer, which may be null.
    api.curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
    api.curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body_.empty() ? "" : body_.data());
    // A method such as PUT with a body keeps POST's body handling and only changes the word sent
    // in the request line.
    if (method_ != "POST") api.curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method_.c_str());
  } else if (method_ == "GET") {
    api.curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else {
    // For example, DELETE without a body: only the method word is replaced.
    api.curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method_.c_str());
  }
}

// All validation happens before the handle is touched. The three lists are filled into pointers
// owned by the caller, which keeps them alive while libcurl uses them. On false, *error holds the
// reason.
bool HttpTransfer::ApplyOptions(const CurlFunctions& api, CURL* curl, CurlSlistPtr& headers,
                                CurlSlistPtr& connectTo, CurlSlistPtr& resolve, std::string* error) {
  if (malformedHeader_) {
    *error = "malformed request header line";
    return false;
  }
  if (!IsValidMethod(method_)) {
    *error = "malformed request method";
    return false;
  }
  if (!BuildHeaderList(api, headers) || !ApplyTestResolveEntries(api, curl, resolve)) {
    *error = "out of memory";
    return false;
  }
  if (!ApplyServiceAddress(api, curl, connectTo, error)) return false;
  ApplyTestCaFile(api, curl);
  // libcurl copies string options, so the temporary URL may be destroyed right after this call.
  api.curl_easy_setopt(curl, CURLOPT_URL, url_.ToCurlUrl().c_str());
  // Both the first request and any redirect are limited to http and https.
  api.curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  api.curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Keeps libcurl from using signals, for example for resolver time-outs.
  api.curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  api.curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  api.curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  if (!userAgent_.empty()) api.curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent_.c_str());
  api.curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeouts_.connectMs);
  api.curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, timeouts_.lowSpeedBytesPerSecond);
  // libcurl checks low speed only when both options are nonzero, so at least 1 s keeps the check
  // on. With {1000, 1 << 20, 1}, staying under 1 MiB/s for one second ends the transfer.
  api.curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, timeouts_.lowSpeedSeconds));
  // Off by default, so the caller sees a 30x answer itself.
  if (followRedirects_) {
    api.curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api.curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  }
  ApplyMethod(api, curl);
  return true;
}

// The steps run in this order: load libcurl, create the handle, apply options, install callbacks,
// perform. Every failure before the perform returns a result that is not complete, with
// errorDetail set and status 0.
HttpResult HttpTransfer::Perform(const BodySink& sink) {
  HttpResult result;
  const CurlFunctions* api = Curl(&result.errorDetail);
  if (!api) return result;
  CurlEasyPtr curl(api->curl_easy_init());
  if (!curl) {
    result.errorDetail = "cannot create a transfer handle";
    return result;
  }
  CurlSlistPtr headers;
  CurlSlistPtr connectTo;
  CurlSlistPtr resolve;
  if (!ApplyOptions(*api, curl.get(), headers, connectTo, resolve, &result.errorDetail)) return result;

  // Zero-filled so that a non-empty first byte shows libcurl wrote a message. It must outlive
  // curl_easy_perform, as must `context`, `sockets` and `headerContext`.
  char errorBuffer[CURL_ERROR_SIZE] = {};
  SinkContext context{api, curl.get(), &sink};
  api->curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, errorBuffer);
  api->curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &WriteToSink);
  api->curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &context);
  // Created even when unlimited, because CollectHeader resets its count at each status line.
  SocketCount sockets{connectAttempts_};
  if (connectAttempts_ > 0) {
    api->curl_easy_setopt(curl.get(), CURLOPT_OPENSOCKETFUNCTION, &OpenCountedSocket);
    api->curl_easy_setopt(curl.get(), CURLOPT_OPENSOCKETDATA, &sockets);
  }
  // Cleared before the transfer so that AnswerHeaders never shows headers from an earlier Perform.
  answerHeaders_.clear();
  HeaderContext headerContext{&answerHeaders_, &sockets};
  api->curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, &CollectHeader);
  api->curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &headerContext);

  CURLcode code = api->curl_easy_perform(curl.get());
  // Read even after a failure. It stays 0 when no status line arrived, but a cut-short answer
  // keeps its code.
  api->curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
  result.complete = code == CURLE_OK;
  result.headers = answerHeaders_;
  if (!result.complete) {
    // libcurl's specific message is preferred. The generic text for the code is used only when the
    // buffer stayed empty.
    result.errorDetail = errorBuffer[0] ? errorBuffer : api->curl_easy_strerror(code);
  }
  return result;
}

}  // namespace http
