// The two transfers the library performs, each one blocking call on the
// calling thread: a GET whose body becomes a file, and an upload of a file
// as a multipart form. Both can be abandoned from another thread through a
// flag, and both honour BRELO_SERVICE_ADDRESS like the rest of the HTTP code.
#pragma once

#include <atomic>
#include <string>

namespace transferd {

enum class FetchError {
  kNone = 0,
  kBadArgument,  // empty or malformed address, empty path, unreadable upload file
  kNetwork,      // no answer, an answer cut short, or libcurl cannot be loaded
  kHttpStatus,   // an answer whose status is not 2xx
  kFile,         // the local file could not be written
  kCancelled,
};

struct FetchLimits {
  long connectMs = 15000;
  long lowSpeedSeconds = 30;  // a transfer below 1 byte/s for this long is abandoned
};

// The file appears, whole, only when every byte arrived with a 2xx status:
// it is written under a temporary name beside the path and renamed over it.
// A failure leaves an existing file as it was and no temporary file behind;
// nothing is resumed, a later call starts from the first byte again.
FetchError DownloadToFile(const std::string& url, const std::string& path, const std::atomic<bool>* cancel,
                          const FetchLimits& limits, std::string* detail);

// POSTs the file as the part "file" (with its file name) of a
// multipart/form-data body; *answer receives the answer's body whatever its
// status (bounded in size).
FetchError UploadFile(const std::string& url, const std::string& path, const std::atomic<bool>* cancel,
                      const FetchLimits& limits, std::string* answer, std::string* detail);

}  // namespace transferd
