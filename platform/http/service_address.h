// Sends every connection of the HTTP transport to one address, so that the
// program can talk to a stand-in service while its URLs keep naming the real
// hosts.
//
// BRELO_SERVICE_ADDRESS="127.0.0.1:PORT" (also "name:PORT" or "[::1]:PORT")
// makes GET requests, POST requests and downloads connect to that address
// whatever host and port their URL names; the URL and the Host header stay as
// they are, so the far side can still tell the hosts apart. Proxies are not
// used while it is set: the address is meant to be reached directly. A value
// that is not "host:port" makes every request fail with a clear reason rather
// than quietly reach the real hosts. Unset or empty: connections go where the
// URL says.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/http/curl_support.h"

namespace http {

inline constexpr char kServiceAddressVariable[] = "BRELO_SERVICE_ADDRESS";

// libcurl's connect-to entry ("::host:port") for an address "host:port";
// nullopt when the address is malformed or its port is missing.
std::optional<std::string> ConnectToEntryFor(std::string_view address);

// Applies BRELO_SERVICE_ADDRESS to the handle. `connectTo` keeps the list
// alive for as long as the handle is used. False, with the reason in *error,
// when the variable is set to a malformed value.
bool ApplyServiceAddress(const CurlFunctions& api, CURL* curl, CurlSlistPtr& connectTo, std::string* error);

}  // namespace http
