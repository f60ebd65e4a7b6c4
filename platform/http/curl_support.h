// Small owners for libcurl objects, shared by the transfer code, so that every
// handle and list is freed on every path out of a call.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string_view>

namespace http {

// Initialises libcurl once per process, before the first handle is made.
void EnsureCurlInitialized();

struct CurlEasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using CurlEasyPtr = std::unique_ptr<CURL, CurlEasyDeleter>;

struct CurlSlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlSlistPtr = std::unique_ptr<curl_slist, CurlSlistDeleter>;

// Appends a copy of the line; false when libcurl is out of memory (the list
// keeps what it had).
bool AppendLine(CurlSlistPtr& list, std::string_view line);

}  // namespace http
