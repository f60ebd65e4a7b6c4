// URL splitting, request-target encoding and the service address's
// connect-to entry: the parsers between a URL text and libcurl.
#include "platform/http/http_url.h"

#include <gtest/gtest.h>

#include "platform/http/service_address.h"

namespace http {
namespace {

TEST(SplitHttpUrl, ReadsSchemeHostPortAndTarget) {
  struct Case {
    std::string url;
    bool secure;
    std::string host;
    int port;
    std::string target;
  };
  const Case cases[] = {
      {"http://api.brelo.example:8080/v1/x?a=1&b=2", false, "api.brelo.example", 8080, "/v1/x?a=1&b=2"},
      {"api.brelo.example/v1/x?a=1", false, "api.brelo.example", 80, "/v1/x?a=1"},
      {"http://api.brelo.example", false, "api.brelo.example", 80, ""},
      {"HTTP://Files.Brelo.Example/p", false, "Files.Brelo.Example", 80, "/p"},
      {"https://secure.brelo.example/p", true, "secure.brelo.example", 443, "/p"},
      {"https://secure.brelo.example:8443", true, "secure.brelo.example", 8443, ""},
      {"http://[::1]:9000/p", false, "[::1]", 9000, "/p"},
      {"http://host/a:b/c?u=http://x", false, "host", 80, "/a:b/c?u=http://x"},
      {"http://10.0.0.7:65535/", false, "10.0.0.7", 65535, "/"},
  };
  for (const Case& c : cases) {
    std::optional<HttpUrl> url = SplitHttpUrl(c.url);
    ASSERT_TRUE(url) << c.url;
    EXPECT_EQ(url->secure, c.secure) << c.url;
    EXPECT_EQ(url->host, c.host) << c.url;
    EXPECT_EQ(url->port, c.port) << c.url;
    EXPECT_EQ(url->target, c.target) << c.url;
  }
}

// The refused URLs cover several faults: an empty host; a port that is empty, zero, above 65535,
// signed or trailing letters; user info; a space; a query with no path; unbalanced or empty
// brackets; another scheme. The last case is built with an explicit length of 13, so its zero byte
// stays inside the string.
TEST(SplitHttpUrl, RefusesMalformedHostsAndPorts) {
  const std::string cases[] = {
      "", "http://", "http://:80/x", "http://host:/x", "http://host:0/", "http://host:65536/",
      "http://host:80a/", "http://host:+80/", "http://host:-1/", "http://user@host/", "http://ho st/",
      "http://host?x=1", "http://[::1/", "http://[::1]x/", "http://[]/", "ftp://host/x",
      std::string("http://ho\0st/", 13),
  };
  for (const std::string& url : cases) EXPECT_FALSE(SplitHttpUrl(url)) << url;
}

// Characters that may stand in a target pass untouched, and an existing escape such as "%41" is
// not escaped again. Space, high bytes, CR, LF, the zero byte and the listed punctuation become
// uppercase %XX escapes. With CR and LF escaped, a target cannot add a header line.
TEST(EncodeRequestTarget, EncodesOnlyWhatCannotStandInARequestLine) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"/a/b?c=d&e=%41~!*'();:@+$,", "/a/b?c=d&e=%41~!*'();:@+$,"},
      {"/p?q=a b", "/p?q=a%20b"},
      {"/p?q=\xE4\xB8\xAD", "/p?q=%E4%B8%AD"},
      {"/p\r\nX: y", "/p%0D%0AX:%20y"},
      {std::string("/p\0q", 4), "/p%00q"},
      {"/{x}|^`\"<>\\\x7F", "/%7Bx%7D%7C%5E%60%22%3C%3E%5C%7F"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeRequestTarget(c.in), c.out) << c.in;
}

// The port is named even when it is the scheme's default (443), and an empty target is written as
// "/".
TEST(HttpUrl, ToCurlUrlNamesSchemePortAndEncodedTarget) {
  EXPECT_EQ((HttpUrl{false, "api.brelo.example", 8080, "/x y?q=1"}.ToCurlUrl()),
            "http://api.brelo.example:8080/x%20y?q=1");
  EXPECT_EQ((HttpUrl{true, "secure.brelo.example", 443, ""}.ToCurlUrl()), "https://secure.brelo.example:443/");
}

// The entry is the address after "::", which is libcurl's connect-to form with an empty host and
// port, matching any. Refused addresses: a missing, empty, zero, too large or zero-led port; a
// scheme, a path, a leading space or user info.
TEST(ConnectToEntryFor, AcceptsHostAndPortOnly) {
  struct Case {
    std::string address;
    std::optional<std::string> entry;
  };
  const Case cases[] = {
      {"127.0.0.1:8080", "::127.0.0.1:8080"},
      {"stand-in.local:9", "::stand-in.local:9"},
      {"[::1]:8080", "::[::1]:8080"},
      {"", std::nullopt},
      {"127.0.0.1", std::nullopt},
      {"127.0.0.1:", std::nullopt},
      {"127.0.0.1:0", std::nullopt},
      {"127.0.0.1:99999", std::nullopt},
      {"127.0.0.1:08080", std::nullopt},
      {"http://127.0.0.1:8080", std::nullopt},
      {"127.0.0.1:8080/x", std::nullopt},
      {" 127.0.0.1:8080", std::nullopt},
      {"a@b:1", std::nullopt},
  };
  // An empty optional compares equal to std::nullopt, so each refused address is checked as giving
  // no entry at all.
  for (const Case& c : cases) EXPECT_EQ(ConnectToEntryFor(c.address), c.entry) << c.address;
}

}  // namespace
}  // namespace http
