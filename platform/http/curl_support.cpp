// libcurl helpers shared by the HTTP transport; see curl_support.h.
#include "platform/http/curl_support.h"

#include <string>

namespace http {

bool AppendLine(const CurlFunctions& api, CurlSlistPtr& list, std::string_view line) {
  std::string copy(line);
  curl_slist* grown = api.curl_slist_append(list.get(), copy.c_str());
  if (!grown) return false;
  list.release();
  list.reset(grown);
  return true;
}

}  // namespace http
