// Small owners for libcurl objects, shared by the transfer code, so that every
// handle and list is freed on every path out of a call.
#pragma once

#include <memory>
#include <string_view>

#include "platform/http/curl_functions.h"

namespace http {

// A handle or list exists only once the table is bound, so their deleters
// find it there.
struct CurlEasyDeleter {
  void operator()(CURL* curl) const { Curl()->curl_easy_cleanup(curl); }
};
using CurlEasyPtr = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlSlistDeleter {
  void operator()(curl_slist* list) const { Curl()->curl_slist_free_all(list); }
};
using CurlSlistPtr = std::unique_ptr<curl_slist, CurlSlistDeleter>;

// Appends a copy of the line; false when libcurl is out of memory (the list
// keeps what it had).
bool AppendLine(const CurlFunctions& api, CurlSlistPtr& list, std::string_view line);

}  // namespace http
