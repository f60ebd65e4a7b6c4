// libcurl's functions, bound on the first transfer rather than at the
// program's start: most starts send no request, and libcurl with its TLS
// and name-service libraries is a large part of what the loader would map.
// Every call of the HTTP code goes through this table; the build needs
// libcurl's header only.
#pragma once

#include <curl/curl.h>

#include <string>

namespace http {

// The file the dynamic loader opens.
inline constexpr char kCurlLibrary[] = "libcurl.so.4";

struct CurlFunctions {
  decltype(&::curl_global_init) curl_global_init;
  decltype(&::curl_easy_init) curl_easy_init;
  // Variadic, as declared: options go through as they would to libcurl itself.
  decltype(&::curl_easy_setopt) curl_easy_setopt;
  decltype(&::curl_easy_getinfo) curl_easy_getinfo;
  decltype(&::curl_easy_perform) curl_easy_perform;
  decltype(&::curl_easy_cleanup) curl_easy_cleanup;
  decltype(&::curl_easy_strerror) curl_easy_strerror;
  decltype(&::curl_slist_append) curl_slist_append;
  decltype(&::curl_slist_free_all) curl_slist_free_all;
  decltype(&::curl_mime_init) curl_mime_init;
  decltype(&::curl_mime_addpart) curl_mime_addpart;
  decltype(&::curl_mime_name) curl_mime_name;
  decltype(&::curl_mime_filedata) curl_mime_filedata;
  decltype(&::curl_mime_type) curl_mime_type;
  decltype(&::curl_mime_free) curl_mime_free;
};

// The table, bound and libcurl initialised on the first call (any thread,
// once per process); null with the reason in *why when libcurl or one of its
// functions cannot be loaded (asked once: later calls give the same answer).
const CurlFunctions* Curl(std::string* why = nullptr);

// For tests of a missing libcurl: the table binds `library` instead. Only
// before the first Curl call; true when the table is or will be bound to it.
bool UseCurlLibraryForTest(const std::string& library);

}  // namespace http
