// The plain, blocking HTTP client the program uses for service GET requests
// and for downloads that report their progress to a window. Text is UTF-8
// throughout; the "A" variants keep the names callers know and behave alike.
#pragma once

#include <memory>
#include <string>

#include "platform/win/types.h"

namespace http {

// Method codes of Request: 1 is GET, any other value POST.
inline constexpr int kMethodGet = 1;
inline constexpr int kMethodPost = 2;

class IHttpInterface {
 public:
  // Sends one request and returns the answer body, every byte of it. An empty
  // URL returns nothing at once. No answer, or a 404 answer, gives an empty
  // result and sets the error text; any other status returns its body (the
  // service answers a refused token with the body "401"). An answer cut short
  // returns the bytes that arrived; one that brought none is a failure.
  // Redirects are followed. An empty header text sends the default block
  // (Referer, form Content-Type, Accept, Keep-Alive); any other is sent
  // instead, as "Name: value" lines.
  virtual std::string Request(const std::string& url, int method, const std::string& body,
                              const std::string& headers) = 0;
  virtual std::string RequestA(const std::string& url, int method, const std::string& body,
                               const std::string& headers) = 0;

  // Downloads the URL into the file, creating missing folders. The file
  // appears, whole, only when every byte arrived with a 2xx status; otherwise
  // false, the error text is set and an existing file is left as it was.
  // With a notify window set, each piece written posts the notify message
  // with wParam = bytes written so far and lParam = 0.
  virtual bool DownloadFileA(const std::string& url, const std::string& path) = 0;
  virtual bool DownloadFile(const std::string& url, const std::string& path) = 0;

  virtual void SetNotifyWnd(HWND window) = 0;
  virtual void SetNotifyMsg(UINT message) = 0;

  // The last error text shown to the user; unchanged by calls that succeed.
  virtual const std::string& GetErrorText() const = 0;
  virtual const char* GetErrorTextPtr() const = 0;

  // Deletes the object; it was made with new.
  virtual void Release() = 0;

 protected:
  virtual ~IHttpInterface() = default;
};

struct HttpInterfaceReleaser {
  void operator()(IHttpInterface* object) const {
    if (object) object->Release();
  }
};
using HttpInterfacePtr = std::unique_ptr<IHttpInterface, HttpInterfaceReleaser>;

}  // namespace http
