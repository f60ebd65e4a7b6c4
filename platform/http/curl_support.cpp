// libcurl set-up shared by the HTTP transport; see curl_support.h.
#include "platform/http/curl_support.h"

#include <mutex>
#include <string>

namespace http {

void EnsureCurlInitialized() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool AppendLine(CurlSlistPtr& list, std::string_view line) {
  std::string copy(line);
  curl_slist* grown = curl_slist_append(list.get(), copy.c_str());
  if (!grown) return false;
  list.release();
  list.reset(grown);
  return true;
}

}  // namespace http
