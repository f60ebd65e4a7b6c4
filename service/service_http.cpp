// GET and POST of the service client; see service_http.h.
#include "service/service_http.h"

#include "platform/http/http_connect.h"
#include "platform/http/http_post_request.h"
#include "service/service_user_link.h"

namespace webapi {

// A new transport object is made for every request and is owned by the smart pointer for this call
// alone.
std::string HttpConnectGet(const std::string& url) {
  http::HttpInterfacePtr transport(new http::CHttpConnect());
  return transport->RequestA(url, http::kMethodGet, std::string(), std::string());
}

std::string HttpGet(const std::string& url) {
  std::string body = HttpConnectGet(url);
  // Only a body that is exactly the three characters 401 counts as a refused token. A longer body
  // that contains them passes through unchanged.
  if (body == "401") {
    NotifyTokenInvalid();
    return kTokenInvalidText;
  }
  return body;
}

std::string HttpPost(const std::string& url, const std::string& headers, const std::string* body) {
  http::HttpPostRequest request(url);
  if (!headers.empty()) request.SetAdditionalRequestHeaders(headers);
  if (body) request.SetRequestData(*body);
  request.SetTimeouts(kPostTimeoutMs, kPostTimeoutMs, kPostTimeoutMs, kPostTimeoutMs);
  // A send that fails returns empty, which callers cannot tell apart from a request that got an
  // empty answer.
  if (!request.Send("POST")) return {};
  std::string status = request.GetStatusCodeText();
  if (status == "401") {
    NotifyTokenInvalid();
    return kTokenInvalidText;
  }
  // Status 200, or any status text starting with 30 (e.g. 301 or 302), returns the body. Any
  // other, e.g. 500, returns empty and the body is dropped.
  if (status == "200" || status.starts_with("30")) return request.GetResponseBytes();
  return {};
}

}  // namespace webapi
