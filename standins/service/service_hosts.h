// The hosts the stand-in answers for, told apart by the Host header: every
// host of the brand's built-in address sets, each with the role its calls
// play. A request for any other host is not ours and gets a 404.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace standin {

enum class HostRole : std::uint32_t {
  kUser = 1u << 0,      // account and user calls
  kWork = 1u << 1,      // classes, homework, services (both product types' work hosts)
  kMessage = 1u << 2,   // site messages
  kPassport = 1u << 3,  // student account registration
  kUpdate = 1u << 4,
  kDownload = 1u << 5,
  kHomework = 1u << 6,  // homework web pages
};

// A set of roles, for endpoints served on several hosts.
using HostRoles = std::uint32_t;
constexpr HostRoles operator|(HostRole a, HostRole b) {
  return static_cast<HostRoles>(a) | static_cast<HostRoles>(b);
}
constexpr bool Includes(HostRoles roles, HostRole role) { return (roles & static_cast<HostRoles>(role)) != 0; }

// The role of a Host header value (any case; ":80" may follow); nothing for
// a host the brand does not name.
std::optional<HostRole> HostRoleOf(std::string_view hostHeader);

}  // namespace standin
