// The blocking downloader; see syn_down_obj.h.
#include "platform/transferd/syn_down_obj.h"

#include "platform/transferd/curl_fetch.h"

ISynDownObj::errCode ISynDownObj::DownUrl(const std::string& url, const std::string& filePath, int flag) {
  // The detail is cleared on each call, so GetErrorDetail describes only the latest call.
  errorDetail_.clear();
  if (flag != 0) {
    errorDetail_ = "unknown flag " + std::to_string(flag);
    return kBadArgument;
  }
  // With a null cancel flag this download cannot be abandoned. kCancelled is mapped to kNetwork
  // together with real network failures.
  switch (transferd::DownloadToFile(url, filePath, nullptr, {}, &errorDetail_)) {
    case transferd::FetchError::kNone: return kOk;
    case transferd::FetchError::kBadArgument: return kBadArgument;
    case transferd::FetchError::kHttpStatus: return kHttpStatus;
    case transferd::FetchError::kFile: return kFileError;
    case transferd::FetchError::kNetwork:
    case transferd::FetchError::kCancelled: return kNetwork;
  }
  return kNetwork;
}
