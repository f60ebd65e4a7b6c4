// ISynDownObj: one blocking download of an address to a file, on the
// calling thread (a worker; never the UI thread). The file is written under
// a temporary name beside the path and renamed onto it only when every byte
// arrived with a 2xx status; a failure leaves an existing file untouched.
#pragma once

#include <string>

class ISynDownObj {
 public:
  enum errCode {
    kOk = 0,
    kBadArgument = 1,  // empty or malformed address, empty path, flag not 0
    kNetwork = 2,      // no answer, an answer cut short, or libcurl cannot be loaded
    kHttpStatus = 3,   // the answer's status was not 2xx
    kFileError = 4,    // the file could not be written
  };

  ISynDownObj() = default;

  // 0 when the file was written; blocks until done.
  errCode DownUrl(const std::string& url, const std::string& filePath, int flag);

  // Why the last call failed, for logs.
  const std::string& GetErrorDetail() const { return errorDetail_; }

 private:
  std::string errorDetail_;
};
