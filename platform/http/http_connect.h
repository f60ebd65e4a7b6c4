// The program's plain HTTP client: one blocking request or download per call,
// on the calling thread. The web service client sends its GET requests through
// it (a new object per request); pages download files with it and show the
// progress it posts to their window.
//
// Connections honour BRELO_SERVICE_ADDRESS (see service_address.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/http/http_interface.h"
#include "platform/http/http_transfer.h"

namespace http {

class CHttpConnect final : public IHttpInterface {
 public:
  // The error text the user sees for every failure.
  static constexpr char kSendFailedText[] = "发送请求失败，请检查网络";

  CHttpConnect() = default;
  ~CHttpConnect() override = default;

  std::string Request(const std::string& url, int method, const std::string& body,
                      const std::string& headers) override;
  std::string RequestA(const std::string& url, int method, const std::string& body,
                       const std::string& headers) override;
  bool DownloadFileA(const std::string& url, const std::string& path) override;
  bool DownloadFile(const std::string& url, const std::string& path) override;

  void SetNotifyWnd(HWND window) override { notifyWindow_ = window; }
  void SetNotifyMsg(UINT message) override { notifyMessage_ = message; }

  const std::string& GetErrorText() const override { return errorText_; }
  const char* GetErrorTextPtr() const override { return errorText_.c_str(); }

  void Release() override { delete this; }

  // Connect and low-speed limits of later calls; tests shorten them.
  void SetTimeouts(const HttpTimeouts& timeouts) { timeouts_ = timeouts; }

  // Why the last failure happened, for logs (libcurl's reason, a file error).
  const std::string& GetErrorDetail() const { return errorDetail_; }

 private:
  HttpTransfer PrepareTransfer(const HttpUrl& url, const std::string& headers) const;
  bool Fail(std::string detail);
  std::string FailWithEmptyAnswer(std::string detail);
  void PostProgress(std::uint64_t bytesWritten) const;

  HWND notifyWindow_ = nullptr;
  UINT notifyMessage_ = 0;
  HttpTimeouts timeouts_;
  std::string errorText_;
  std::string errorDetail_;
};

}  // namespace http
