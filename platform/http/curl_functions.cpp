// The table of libcurl's functions; see curl_functions.h.
#include "platform/http/curl_functions.h"

#include <mutex>
#include <optional>

#include "platform/win/delay_load.h"

namespace http {
namespace {

struct LibraryChoice {
  std::mutex lock;
  std::string name = kCurlLibrary;
  bool taken = false;
};

LibraryChoice& Choice() {
  static LibraryChoice choice;
  return choice;
}

std::string TakeLibraryName() {
  LibraryChoice& choice = Choice();
  std::lock_guard guard(choice.lock);
  choice.taken = true;
  return choice.name;
}

std::optional<CurlFunctions> Bind(win::DelayLoadedLibrary& library) {
  CurlFunctions f;
  bool bound = BRELO_DELAY_BIND(library, f, curl_global_init) &&
               BRELO_DELAY_BIND(library, f, curl_easy_init) &&
               BRELO_DELAY_BIND(library, f, curl_easy_setopt) &&
               BRELO_DELAY_BIND(library, f, curl_easy_getinfo) &&
               BRELO_DELAY_BIND(library, f, curl_easy_perform) &&
               BRELO_DELAY_BIND(library, f, curl_easy_cleanup) &&
               BRELO_DELAY_BIND(library, f, curl_easy_strerror) &&
               BRELO_DELAY_BIND(library, f, curl_slist_append) &&
               BRELO_DELAY_BIND(library, f, curl_slist_free_all) &&
               BRELO_DELAY_BIND(library, f, curl_mime_init) &&
               BRELO_DELAY_BIND(library, f, curl_mime_addpart) &&
               BRELO_DELAY_BIND(library, f, curl_mime_name) &&
               BRELO_DELAY_BIND(library, f, curl_mime_filedata) &&
               BRELO_DELAY_BIND(library, f, curl_mime_type) &&
               BRELO_DELAY_BIND(library, f, curl_mime_free);
  if (!bound) return std::nullopt;
  // libcurl's global set-up is not thread-safe; here it runs once, inside the
  // table's own initialisation, before any thread can make a handle.
  f.curl_global_init(CURL_GLOBAL_DEFAULT);
  return f;
}

}  // namespace

const CurlFunctions* Curl(std::string* why) {
  static win::DelayLoadedLibrary library(TakeLibraryName());
  static const std::optional<CurlFunctions> table = Bind(library);
  if (!table && why) *why = "cannot load libcurl: " + library.LastError();
  return table ? &*table : nullptr;
}

bool UseCurlLibraryForTest(const std::string& library) {
  LibraryChoice& choice = Choice();
  std::lock_guard guard(choice.lock);
  if (!choice.taken) choice.name = library;
  return choice.name == library;
}

}  // namespace http
