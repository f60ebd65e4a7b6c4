// The table of libcurl's functions; see curl_functions.h.
#include "platform/http/curl_functions.h"

#include "platform/win/delay_load.h"

namespace http {
namespace {

// The binds are chained with &&, so the first missing function stops the binding and returns
// false, and curl_global_init runs only once every entry is filled.
bool BindCurl(win::DelayLoadedLibrary& library, CurlFunctions& f) {
  const bool bound = BRELO_DELAY_BIND(library, f, curl_global_init) &&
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
  if (!bound) return false;
  // libcurl's global set-up is not thread-safe; here it runs once, inside the
  // table's own binding, before any thread can make a handle.
  f.curl_global_init(CURL_GLOBAL_DEFAULT);
  return true;
}

// A function-local static is constructed once, even when several threads call this at once;
// BindCurl is handed to it for the binding.
win::DelayLoadedTable<CurlFunctions>& CurlTable() {
  static win::DelayLoadedTable<CurlFunctions> table(kCurlLibrary, BindCurl);
  return table;
}

}  // namespace

// The reason goes into a local first, so *why is left untouched when the table loads, and a null
// why is allowed.
const CurlFunctions* Curl(std::string* why) {
  std::string reason;
  const CurlFunctions* table = CurlTable().Get(&reason);
  if (!table && why) *why = "cannot load libcurl: " + reason;
  return table;
}

// Forwards to the table, which decides whether the switch still takes effect.
bool UseCurlLibraryForTest(const std::string& library) { return CurlTable().UseLibraryForTest(library); }

}  // namespace http
