// Feeds arbitrary bytes to the URL splitter and the service-address parser:
// neither may crash, and an accepted URL must rebuild into a URL that splits
// back to the same host, port and scheme.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/http/http_url.h"
#include "platform/http/service_address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  http::ConnectToEntryFor(text);
  std::optional<http::HttpUrl> url = http::SplitHttpUrl(text);
  if (!url) return 0;
  std::optional<http::HttpUrl> again = http::SplitHttpUrl(url->ToCurlUrl());
  if (!again || again->host != url->host || again->port != url->port || again->secure != url->secure) std::abort();
  return 0;
}
