// URL splitting for the HTTP transport; see http_url.h.
#include "platform/http/http_url.h"

#include <charconv>

namespace http {
namespace {

// Written in lowercase because StartsWithNoCase folds only the text's side.
constexpr std::string_view kHttpScheme = "http://";
constexpr std::string_view kHttpsScheme = "https://";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Only letters, digits, '.', '-' and '_' are accepted. This lets dotted IPv4 pass as a name, while
// "user@host" or a name containing a blank is refused.
bool IsValidHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    if (!IsAsciiAlnum(c) && c != '.' && c != '-' && c != '_') return false;
  }
  return true;
}

// The text between the brackets of an IPv6 literal.
bool IsValidIpv6Literal(std::string_view inner) {
  if (inner.empty() || inner.size() > 45) return false;
  for (char c : inner) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != ':' && c != '.') return false;
  }
  return true;
}

// The length check comes before from_chars, so the value cannot overflow an int. For example,
// "65536" is parsed but refused by the range check, "8o" leaves trailing text, and "-1" falls
// below 1.
std::optional<int> ParsePort(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

// Covers controls, the blank (0x20), DEL and every byte above it, plus the listed delimiters. '%'
// is deliberately absent.
bool NeedsEncoding(unsigned char c) {
  constexpr std::string_view kDelimiters = "\"<>\\^`{|}";
  return c <= 0x20 || c >= 0x7F || kDelimiters.find(static_cast<char>(c)) != std::string_view::npos;
}

// Fills host and port from "host[:port]" or "[v6][:port]".
bool SplitAuthority(std::string_view authority, HttpUrl& url) {
  std::string_view host = authority;
  std::optional<std::string_view> portText;
  if (!authority.empty() && authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(0, close + 1);
    std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      portText = rest.substr(1);
    }
    if (!IsValidIpv6Literal(host.substr(1, host.size() - 2))) return false;
  } else {
    size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      portText = authority.substr(colon + 1);
    }
    if (!IsValidHostName(host)) return false;
  }
  if (portText) {
    std::optional<int> port = ParsePort(*portText);
    if (!port) return false;
    url.port = *port;
  }
  url.host = host;
  return true;
}

}  // namespace

std::optional<HttpUrl> SplitHttpUrl(std::string_view text) {
  HttpUrl url;
  if (StartsWithNoCase(text, kHttpScheme)) {
    text.remove_prefix(kHttpScheme.size());
  } else if (StartsWithNoCase(text, kHttpsScheme)) {
    text.remove_prefix(kHttpsScheme.size());
    url.secure = true;
    url.port = 443;
  }
  size_t slash = text.find('/');
  if (slash != std::string_view::npos) url.target = text.substr(slash);
  // With no slash, substr(0, npos) takes the whole text. A '?' with no '/' before it therefore
  // stays in the authority and fails the host check.
  if (!SplitAuthority(text.substr(0, slash), url)) return std::nullopt;
  return url;
}

// For example, "a b%" becomes "a%20b%", and the byte 0xE4 becomes "%E4".
std::string EncodeRequestTarget(std::string_view target) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(target.size());
  for (char c : target) {
    auto byte = static_cast<unsigned char>(c);
    if (NeedsEncoding(byte)) {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    } else {
      encoded += c;
    }
  }
  return encoded;
}

std::string HttpUrl::ToCurlUrl() const {
  std::string url = secure ? "https://" : "http://";
  url += host;
  url += ':';
  url += std::to_string(port);
  url += target.empty() ? std::string("/") : EncodeRequestTarget(target);
  return url;
}

}  // namespace http
