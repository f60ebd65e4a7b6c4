// The two roads of a service call to the wire. GET goes through the plain
// transport, one new object per request; POST through one request with the
// four 30-second time-outs. Both keep every byte of the answer.
//
// A refused token (a GET body of exactly "401", a POST answered with status
// 401) is announced through the user link on the caller's thread (the user
// object sends message 2060 to its registered windows and waits for each)
// and the call sees the text "Token失效" instead, which no operation takes
// for JSON.
#pragma once

#include <string>

namespace webapi {

inline constexpr char kTokenInvalidText[] = "Token失效";
inline constexpr int kPostTimeoutMs = 30000;

// The body of a GET; empty when the request failed or got a 404.
std::string HttpConnectGet(const std::string& url);
// HttpConnectGet with the refused-token check.
std::string HttpGet(const std::string& url);
// The answer of a POST with status 200 or 30x; empty when it was not sent or
// got any other status. headers: extra "Name:value" lines or empty. A null
// body sends none.
std::string HttpPost(const std::string& url, const std::string& headers, const std::string* body);

}  // namespace webapi
