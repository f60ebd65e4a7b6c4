// Logged service calls with the offline road; see service_call.h.
#include "service/service_call.h"

#include "service/service_http.h"
#include "service/service_user_link.h"

namespace webapi {

// Nothing is stored here: the answer, live or cached, goes back to the caller unchanged. It
// replaces the cached copy only if the caller later passes it to RememberAnswer.
std::string CachedGet(const std::string& url, const LogAction& log, const CacheEntry& entry) {
  LogRequest(log, url);
  std::string answer = IsOffline() ? LoadCachedAnswer(entry) : HttpGet(url);
  LogAnswer(log, answer);
  return answer;
}

std::string LoggedGet(const std::string& url, const LogAction& log) {
  LogRequest(log, url);
  std::string answer = HttpGet(url);
  LogAnswer(log, answer);
  return answer;
}

// The body pointer is passed on as it is, so a null body reaches HttpPost, which then sets no
// request data.
std::string LoggedPost(const std::string& url, const LogAction& log, const std::string& headers,
                       const std::string* body) {
  LogRequest(log, url);
  std::string answer = HttpPost(url, headers, body);
  LogAnswer(log, answer);
  return answer;
}

}  // namespace webapi
