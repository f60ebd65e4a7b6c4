// One GET of a small text document (update descriptions, file lists) with
// the service's extra headers ("_appid", "_userid", "_username") and
// 10-second time-outs, redirects followed.
#pragma once

#include <string>

namespace http {

// The body of a 200 or 30x answer up to its first zero byte; an empty text
// for everything else (no answer, another status, a body over 1 MiB).
std::string HttpGetText(const std::string& url);

}  // namespace http
