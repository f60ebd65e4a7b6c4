// Host names of the brand's address sets; see service_hosts.h.
#include "standins/service/service_hosts.h"

#include <array>
#include <string>

#include "service/web_api_hosts.h"
#include "shell/brand/deployment.h"

namespace standin {
namespace {

// One address from the brand's address sets and the role its requests play; kSecondApiHost and
// kToolsWebHost both map to kWork.
struct KnownHost {
  std::string_view address;  // as the client is built with it
  HostRole role;
};

// HostRoleOf walks this array in order, so if two addresses reduced to the same name, the earlier
// entry's role would win.
constexpr std::array<KnownHost, 8> kKnownHosts{{
    {brand::kMainApiHost, HostRole::kUser},
    {brand::kSecondApiHost, HostRole::kWork},
    {brand::kToolsWebHost, HostRole::kWork},
    {brand::kMessageHost, HostRole::kMessage},
    {webapi::kPassportHost, HostRole::kPassport},
    {brand::kUpdateHost, HostRole::kUpdate},
    {brand::kDownloadHost, HostRole::kDownload},
    {brand::kHomeworkHost, HostRole::kHomework},
}};

// "http://name:80" and "NAME:80" both become "name".
std::string HostName(std::string_view text) {
  if (auto scheme = text.find("://"); scheme != std::string_view::npos) text.remove_prefix(scheme + 3);
  // Only port 80 is stripped, so "name:8080" stays whole and matches no bare name.
  if (text.ends_with(":80")) text.remove_suffix(3);
  std::string name(text);
  for (char& c : name) {
    // Lowercases ASCII letters only, whatever the locale.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

}  // namespace

std::optional<HostRole> HostRoleOf(std::string_view hostHeader) {
  std::string name = HostName(hostHeader);
  for (const KnownHost& known : kKnownHosts) {
    // Both sides pass through HostName, so a table address may carry a scheme or port and still
    // match a bare Host header.
    if (HostName(known.address) == name) return known.role;
  }
  return std::nullopt;
}

}  // namespace standin
