// The one place that reads BRELO_SERVICE_ADDRESS; see service_address.h.
#include "platform/http/service_address.h"

#include <cstdlib>

#include "platform/http/http_url.h"

namespace http {

std::optional<std::string> ConnectToEntryFor(std::string_view address) {
  std::optional<HttpUrl> parsed = SplitHttpUrl(address);
  if (!parsed) return std::nullopt;
  std::string hostAndPort = parsed->host + ":" + std::to_string(parsed->port);
  // Rebuilding the text refuses schemes, paths, missing ports and odd spellings
  // of the port in one comparison.
  if (hostAndPort != address) return std::nullopt;
  return "::" + hostAndPort;
}

bool ApplyServiceAddress(const CurlFunctions& api, CURL* curl, CurlSlistPtr& connectTo, std::string* error) {
  const char* value = std::getenv(kServiceAddressVariable);
  if (!value || !*value) return true;
  std::optional<std::string> entry = ConnectToEntryFor(value);
  if (!entry) {
    *error = std::string(kServiceAddressVariable) + " is not host:port: \"" + value + "\"";
    return false;
  }
  if (!AppendLine(api, connectTo, *entry)) {
    *error = "out of memory";
    return false;
  }
  api.curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo.get());
  api.curl_easy_setopt(curl, CURLOPT_PROXY, "");
  return true;
}

}  // namespace http
