// The library's transfers on libcurl; see curl_fetch.h.
#include "platform/transferd/curl_fetch.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "platform/http/atomic_file_writer.h"
#include "platform/http/curl_support.h"
#include "platform/http/http_transfer.h"
#include "platform/http/http_url.h"
#include "platform/http/service_address.h"

namespace transferd {
namespace {

constexpr long kMaxRedirects = 5;
constexpr char kUserAgent[] = "Transferd";

// MimeDeleter frees the form through the same function table, so MimePtr releases the multipart
// body on every return path of UploadFile, including the early failures.
struct MimeDeleter {
  void operator()(curl_mime* mime) const { http::Curl()->curl_mime_free(mime); }
};
using MimePtr = std::unique_ptr<curl_mime, MimeDeleter>;

// What the callbacks of one transfer share.
struct TransferContext {
  const http::CurlFunctions* api = nullptr;
  CURL* curl = nullptr;
  // cancel may be null, as ISynDownObj passes it; Cancelled then never reports a cancellation.
  const std::atomic<bool>* cancel = nullptr;
  // Exactly one of file and answer is set: WriteBody writes to the file when there is one, and
  // otherwise appends to *answer.
  http::AtomicFileWriter* file = nullptr;  // downloads
  std::string* answer = nullptr;           // uploads
  // These flags are set by WriteBody, so that after curl_easy_perform reports a write error the
  // caller can tell which cause stopped the transfer.
  bool refusedStatus = false;
  bool fileFailed = false;
  bool answerTooLarge = false;
};

bool Cancelled(const TransferContext& context) {
  return context.cancel && context.cancel->load(std::memory_order_relaxed);
}

// libcurl hands over size*count bytes per call. Returning anything other than that count (here
// CURL_WRITEFUNC_ERROR) aborts the transfer with a write error. Cancellation is checked first, so
// no byte is written after it.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* context = static_cast<TransferContext*>(user);
  size_t bytes = size * count;
  if (Cancelled(*context)) return CURL_WRITEFUNC_ERROR;
  if (context->file) {
    long status = 0;
    // The status is read on every chunk, so a non-2xx answer stops at its first chunk and none of
    // its bytes reach the file.
    context->api->curl_easy_getinfo(context->curl, CURLINFO_RESPONSE_CODE, &status);
    // An error page is not the file: stop before writing any of it.
    if (status < 200 || status > 299) {
      context->refusedStatus = true;
      return CURL_WRITEFUNC_ERROR;
    }
    if (!context->file->Write(std::string_view(data, bytes))) {
      context->fileFailed = true;
      return CURL_WRITEFUNC_ERROR;
    }
    return bytes;
  }
  // Suppose the answer already holds kMaxAnswerBytes - 10 bytes and a 20-byte chunk arrives. The
  // sum exceeds the bound, so nothing of the chunk is appended and the transfer stops with
  // answerTooLarge.
  if (context->answer->size() + bytes > http::kMaxAnswerBytes) {
    context->answerTooLarge = true;
    return CURL_WRITEFUNC_ERROR;
  }
  context->answer->append(data, bytes);
  return bytes;
}

// libcurl calls this regularly even while no bytes arrive, and a nonzero result aborts the
// transfer. A stalled transfer therefore notices cancellation here, whereas WriteBody only runs
// when data comes.
int CheckCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return Cancelled(*static_cast<TransferContext*>(user)) ? 1 : 0;
}

// Fail fills detail only when the caller asked for it, and passes the error through, so each
// failure fits in one return statement.
FetchError Fail(FetchError error, std::string* detail, std::string text) {
  if (detail) *detail = std::move(text);
  return error;
}

// Options every transfer shares; false with the reason when the address
// cannot be used.
bool PrepareHandle(CURL* curl, const http::HttpUrl& url, const FetchLimits& limits, TransferContext& context,
                   http::CurlSlistPtr& connectTo, char* errorBuffer, std::string* detail) {
  // Any list ApplyServiceAddress puts into connectTo belongs to the caller, so it stays alive
  // until curl_easy_perform has returned; libcurl keeps pointers to slist options rather than
  // copies.
  const http::CurlFunctions& api = *context.api;
  std::string error;
  if (!http::ApplyServiceAddress(api, curl, connectTo, &error)) {
    if (detail) *detail = error;
    return false;
  }
  api.curl_easy_setopt(curl, CURLOPT_URL, url.ToCurlUrl().c_str());
  // Limiting both the first address and every redirect target to http and https means a redirect
  // cannot lead the transfer to another scheme.
  api.curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  api.curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  api.curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  api.curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Without NOSIGNAL, libcurl may use signals for its timeouts, and these transfers run on threads
  // that are not the main one.
  api.curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  api.curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
  api.curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectMs);
  // A transfer slower than 1 byte per second for lowSpeedSeconds is abandoned. The max turns 0 or
  // a negative value into 1 second, because a low-speed time of 0 would switch the check off.
  api.curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  api.curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, limits.lowSpeedSeconds));
  // The buffer must hold CURL_ERROR_SIZE bytes and outlive the transfer. Callers zero it, so
  // Perform can tell whether libcurl wrote a message.
  api.curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  api.curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
  api.curl_easy_setopt(curl, CURLOPT_WRITEDATA, &context);
  // The xferinfo callback is only called while progress reporting is on, so cancellation depends
  // on this option.
  api.curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  api.curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CheckCancel);
  api.curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &context);
  return true;
}

struct Performed {
  CURLcode code;
  long status;
  std::string reason;
};

Performed Perform(const http::CurlFunctions& api, CURL* curl, const char* errorBuffer) {
  // The status is read even when the transfer failed; it stays 0 when no answer header arrived.
  // The reason prefers libcurl's own message in errorBuffer over the generic text for the code.
  Performed result{api.curl_easy_perform(curl), 0, {}};
  api.curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  if (result.code != CURLE_OK) result.reason = errorBuffer[0] ? errorBuffer : api.curl_easy_strerror(result.code);
  return result;
}

std::optional<http::HttpUrl> CheckedUrl(const std::string& url) {
  // An empty address is refused here, before parsing; a malformed one is refused when SplitHttpUrl
  // yields nothing.
  if (url.empty()) return std::nullopt;
  return http::SplitHttpUrl(url);
}

}  // namespace

FetchError DownloadToFile(const std::string& url, const std::string& path, const std::atomic<bool>* cancel,
                          const FetchLimits& limits, std::string* detail) {
  std::optional<http::HttpUrl> parsed = CheckedUrl(url);
  if (!parsed) return Fail(FetchError::kBadArgument, detail, "malformed address \"" + url + "\"");
  if (path.empty()) return Fail(FetchError::kBadArgument, detail, "empty file path");

  std::string why;
  const http::CurlFunctions* api = http::Curl(&why);
  if (!api) return Fail(FetchError::kNetwork, detail, why);
  http::CurlEasyPtr curl(api->curl_easy_init());
  if (!curl) return Fail(FetchError::kNetwork, detail, "cannot create a transfer handle");
  // The writer is bound to the path before the transfer, and the file only takes that path when
  // Commit is called below.
  http::AtomicFileWriter file(path);
  TransferContext context;
  context.api = api;
  context.curl = curl.get();
  context.cancel = cancel;
  context.file = &file;
  http::CurlSlistPtr connectTo;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // An address that ApplyServiceAddress refuses counts as a bad argument; PrepareHandle has
  // already filled detail.
  if (!PrepareHandle(curl.get(), *parsed, limits, context, connectTo, errorBuffer, detail)) {
    return FetchError::kBadArgument;
  }
  api->curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);

  Performed done = Perform(*api, curl.get(), errorBuffer);
  // The order matters. A cancelled or refused transfer also ends with a libcurl error, so those
  // causes are checked before the code. For example, a 404 makes WriteBody fail on the first
  // chunk: the code is CURLE_WRITE_ERROR and the status is 404, so kHttpStatus is returned rather
  // than kNetwork. A status of 0 (no answer at all) falls through to the code check.
  if (Cancelled(context)) return Fail(FetchError::kCancelled, detail, "cancelled");
  if (context.fileFailed) return Fail(FetchError::kFile, detail, file.error());
  if (done.status != 0 && (done.status < 200 || done.status > 299)) {
    return Fail(FetchError::kHttpStatus, detail, "answer status " + std::to_string(done.status));
  }
  if (done.code != CURLE_OK) return Fail(FetchError::kNetwork, detail, done.reason);
  // Commit runs only after every check has passed, so the path receives the file only after a
  // complete 2xx transfer.
  if (!file.Commit()) return Fail(FetchError::kFile, detail, file.error());
  return FetchError::kNone;
}

FetchError UploadFile(const std::string& url, const std::string& path, const std::atomic<bool>* cancel,
                      const FetchLimits& limits, std::string* answer, std::string* detail) {
  // answer must not be null. It is cleared first, so a failed call never leaves an earlier body in
  // it.
  answer->clear();
  std::optional<http::HttpUrl> parsed = CheckedUrl(url);
  if (!parsed) return Fail(FetchError::kBadArgument, detail, "malformed address \"" + url + "\"");
  struct stat info {};
  // Only an existing regular file passes; a directory or a missing path is refused before libcurl
  // is loaded.
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return Fail(FetchError::kBadArgument, detail, "not a readable file \"" + path + "\"");
  }

  std::string why;
  const http::CurlFunctions* api = http::Curl(&why);
  if (!api) return Fail(FetchError::kNetwork, detail, why);
  http::CurlEasyPtr curl(api->curl_easy_init());
  if (!curl) return Fail(FetchError::kNetwork, detail, "cannot create a transfer handle");
  TransferContext context;
  context.api = api;
  context.curl = curl.get();
  context.cancel = cancel;
  context.answer = answer;
  http::CurlSlistPtr connectTo;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  if (!PrepareHandle(curl.get(), *parsed, limits, context, connectTo, errorBuffer, detail)) {
    return FetchError::kBadArgument;
  }
  MimePtr mime(api->curl_mime_init(curl.get()));
  // A part is only added when the form exists; either failure is reported as out of memory.
  curl_mimepart* part = mime ? api->curl_mime_addpart(mime.get()) : nullptr;
  if (!part) return Fail(FetchError::kNetwork, detail, "out of memory");
  api->curl_mime_name(part, "file");
  if (api->curl_mime_filedata(part, path.c_str()) != CURLE_OK) {
    return Fail(FetchError::kBadArgument, detail, "not a readable file \"" + path + "\"");
  }
  api->curl_mime_type(part, "application/octet-stream");
  api->curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, mime.get());
  // libcurl would wait a second for "100 Continue" before sending the file.
  http::CurlSlistPtr headers;
  // A header name followed by nothing tells libcurl to drop that header. headers is declared in
  // this scope so that it lives until the transfer ends.
  if (!http::AppendLine(*api, headers, "Expect:")) return Fail(FetchError::kNetwork, detail, "out of memory");
  api->curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());

  Performed done = Perform(*api, curl.get(), errorBuffer);
  if (Cancelled(context)) return Fail(FetchError::kCancelled, detail, "cancelled");
  // An oversized answer also shows up as a write error, so it is checked before the code.
  // CURLE_READ_ERROR means the file could not be read while sending, for example after it vanished
  // following the stat check. The status comes last because the body of a non-2xx answer is
  // received without any error.
  if (context.answerTooLarge) return Fail(FetchError::kNetwork, detail, "answer too large");
  if (done.code == CURLE_READ_ERROR) return Fail(FetchError::kBadArgument, detail, done.reason);
  if (done.code != CURLE_OK) return Fail(FetchError::kNetwork, detail, done.reason);
  if (done.status < 200 || done.status > 299) {
    return Fail(FetchError::kHttpStatus, detail, "answer status " + std::to_string(done.status));
  }
  return FetchError::kNone;
}

}  // namespace transferd
