// The table of libcurl's functions with libcurl present: every entry is
// libcurl's own, threads that use it first at once share one table, and the
// library it binds cannot be changed once it is bound.
#include "platform/http/curl_functions.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace http {
namespace {

// Eight threads call Curl() together. Collecting the returned pointers into a set merges equal
// ones, so a set of size one means every thread got the same table, and that table must not be
// null.
TEST(CurlFunctions, ThreadsUsingItFirstAtOnceShareOneTable) {
  std::vector<const CurlFunctions*> found(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < found.size(); ++i) {
    // Each thread writes only its own slot i, so the vector needs no lock, and the joins below
    // make every write visible before the set is built.
    threads.emplace_back([&, i] { found[i] = Curl(); });
  }
  for (auto& thread : threads) thread.join();
  const std::set<const CurlFunctions*> distinct(found.begin(), found.end());
  ASSERT_EQ(distinct.size(), 1u);
  EXPECT_NE(*distinct.begin(), nullptr);
}

TEST(CurlFunctions, EveryEntryIsLibcurlsOwnFunction) {
  std::string why;
  const CurlFunctions* api = Curl(&why);
  ASSERT_NE(api, nullptr) << why;
  // RTLD_NOLOAD gives a handle only if kCurlLibrary is already in the process, so a null handle
  // means Curl() bound some other library. The handle adds a reference, which dlclose below gives
  // back.
  void* library = dlopen(kCurlLibrary, RTLD_LAZY | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << "the table's library is not loaded: " << dlerror();
  const std::pair<const char*, void*> entries[] = {
      {"curl_global_init", reinterpret_cast<void*>(api->curl_global_init)},
      {"curl_easy_init", reinterpret_cast<void*>(api->curl_easy_init)},
      {"curl_easy_setopt", reinterpret_cast<void*>(api->curl_easy_setopt)},
      {"curl_easy_getinfo", reinterpret_cast<void*>(api->curl_easy_getinfo)},
      {"curl_easy_perform", reinterpret_cast<void*>(api->curl_easy_perform)},
      {"curl_easy_cleanup", reinterpret_cast<void*>(api->curl_easy_cleanup)},
      {"curl_easy_strerror", reinterpret_cast<void*>(api->curl_easy_strerror)},
      {"curl_slist_append", reinterpret_cast<void*>(api->curl_slist_append)},
      {"curl_slist_free_all", reinterpret_cast<void*>(api->curl_slist_free_all)},
      {"curl_mime_init", reinterpret_cast<void*>(api->curl_mime_init)},
      {"curl_mime_addpart", reinterpret_cast<void*>(api->curl_mime_addpart)},
      {"curl_mime_name", reinterpret_cast<void*>(api->curl_mime_name)},
      {"curl_mime_filedata", reinterpret_cast<void*>(api->curl_mime_filedata)},
      {"curl_mime_type", reinterpret_cast<void*>(api->curl_mime_type)},
      {"curl_mime_free", reinterpret_cast<void*>(api->curl_mime_free)},
  };
  // dlsym on that handle looks up the library's own symbol. Equality shows each entry came from
  // kCurlLibrary and not from another object. The non-null check stops two nulls from passing as
  // equal.
  for (const auto& [name, entry] : entries) {
    EXPECT_EQ(entry, dlsym(library, name)) << name;
    EXPECT_NE(entry, nullptr) << name;
  }
  dlclose(library);
  // This call comes after dlclose, but the library was loaded before this handle was taken, so its
  // code is still mapped.
  EXPECT_STREQ(api->curl_easy_strerror(CURLE_OK), "No error");
}

// Once Curl() has bound the library, naming a different one is refused. Naming the same
// kCurlLibrary is accepted, and the table stays available.
TEST(CurlFunctions, TheLibraryCannotBeChangedOnceBound) {
  ASSERT_NE(Curl(), nullptr);
  EXPECT_FALSE(UseCurlLibraryForTest("libbrelo-absent-curl-for-test.so.4"));
  EXPECT_TRUE(UseCurlLibraryForTest(kCurlLibrary));
  EXPECT_NE(Curl(), nullptr);
}

}  // namespace
}  // namespace http
