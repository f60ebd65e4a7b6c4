// The blocking GET/POST transport and downloader; see http_connect.h.
#include "platform/http/http_connect.h"

#include <optional>

#include "platform/http/atomic_file_writer.h"
#include "platform/win/message.h"

namespace http {
namespace {

// Sent by every CHttpConnect transfer; HttpPostRequest uses its own agent.
constexpr char kUserAgent[] = "Http-connect";

// Used when the caller gives no header text; the host becomes the Referer, and the block ends with
// an empty line.
std::string DefaultHeaderBlock(const std::string& host) {
  return "Referer: " + host +
         "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Accept: */*\r\n"
         "Connection: Keep-Alive\r\n\r\n";
}

// Only 200 to 299 pass: 204 does, 304 and 404 do not.
bool IsSuccessStatus(long status) { return status >= 200 && status <= 299; }

}  // namespace

// The user sees the same fixed text for every failure; the detail keeps the cause for logs. A
// later success changes neither.
bool CHttpConnect::Fail(std::string detail) {
  errorText_ = kSendFailedText;
  errorDetail_ = std::move(detail);
  return false;
}

std::string CHttpConnect::FailWithEmptyAnswer(std::string detail) {
  Fail(std::move(detail));
  return {};
}

// Shared by Request and DownloadFile; downloads always get the default header block.
HttpTransfer CHttpConnect::PrepareTransfer(const HttpUrl& url, const std::string& headers) const {
  HttpTransfer transfer(url);
  transfer.SetUserAgent(kUserAgent);
  transfer.SetHeaderText(headers.empty() ? DefaultHeaderBlock(url.host) : headers);
  transfer.SetTimeouts(timeouts_);
  transfer.SetFollowRedirects(true);
  return transfer;
}

std::string CHttpConnect::Request(const std::string& url, int method, const std::string& body,
                                  const std::string& headers) {
  // Returns without setting any error text.
  if (url.empty()) return {};
  std::optional<HttpUrl> parsed = SplitHttpUrl(url);
  if (!parsed) return FailWithEmptyAnswer("malformed URL");
  HttpTransfer transfer = PrepareTransfer(*parsed, headers);
  // Every method code except kMethodGet sends a POST; a GET ignores the body.
  if (method != kMethodGet) {
    transfer.SetMethod("POST");
    transfer.SetBody(body);
  }
  std::string answer;
  bool tooLarge = false;
  // Returning false stops the transfer once the answer would pass kMaxAnswerBytes, and the partial
  // answer is then thrown away.
  HttpResult result = transfer.Perform([&](std::string_view bytes, long) {
    tooLarge = answer.size() + bytes.size() > kMaxAnswerBytes;
    if (!tooLarge) answer.append(bytes);
    return !tooLarge;
  });
  if (tooLarge) return FailWithEmptyAnswer("answer larger than " + std::to_string(kMaxAnswerBytes) + " bytes");
  // Only 404 is a failure; a 500 answer, for example, returns its body as it is.
  if (result.status == 404) return FailWithEmptyAnswer("answer status 404");
  // An answer cut short is returned as far as it came; one that brought
  // nothing at all is a failure.
  if (!result.complete && answer.empty()) return FailWithEmptyAnswer(result.errorDetail);
  return answer;
}

std::string CHttpConnect::RequestA(const std::string& url, int method, const std::string& body,
                                   const std::string& headers) {
  return Request(url, method, body, headers);
}

// The checks run in order: URL, then path. The writer creates nothing on disk until its first
// Write, so a refused status leaves no temporary file.
bool CHttpConnect::DownloadFile(const std::string& url, const std::string& path) {
  if (url.empty()) return Fail("empty URL");
  std::optional<HttpUrl> parsed = SplitHttpUrl(url);
  if (!parsed) return Fail("malformed URL");
  if (path.empty()) return Fail("empty file path");

  HttpTransfer transfer = PrepareTransfer(*parsed, std::string());
  AtomicFileWriter file(path);
  std::uint64_t written = 0;
  HttpResult result = transfer.Perform([&](std::string_view bytes, long status) {
    // An error page is not the file: stop before writing any of it.
    if (!IsSuccessStatus(status) || !file.Write(bytes)) return false;
    written += bytes.size();
    PostProgress(written);
    return true;
  });
  // A status of 0 means no answer arrived, so the transfer's own reason is used; a 404 gives
  // "answer status 404".
  if (!IsSuccessStatus(result.status)) {
    return Fail(result.status ? "answer status " + std::to_string(result.status) : result.errorDetail);
  }
  // A failed Write stops the transfer, so the file's own reason, when there is one, is reported
  // instead of the transfer's.
  if (!result.complete) return Fail(file.error().empty() ? result.errorDetail : file.error());
  // On every return before a successful Commit, the writer's destructor removes the temporary
  // file, and an existing target stays as it was.
  if (!file.Commit()) return Fail(file.error());
  return true;
}

bool CHttpConnect::DownloadFileA(const std::string& url, const std::string& path) {
  return DownloadFile(url, path);
}

// The message is posted, so the download does not wait for the window. wParam carries the running
// total, not the size of this piece.
void CHttpConnect::PostProgress(std::uint64_t bytesWritten) const {
  if (!notifyWindow_) return;
  win::PostMessage(notifyWindow_, notifyMessage_, static_cast<WPARAM>(bytesWritten), 0);
}

}  // namespace http
