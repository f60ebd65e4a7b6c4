/*
 * Tests a loader that opens a shared library by name at run time and binds its functions into a
 * struct of function pointers, here zlib's. DelayLoadedLibrary answers Symbol lookups and keeps
 * the text of the last failure. BRELO_DELAY_BIND fills one field of such a struct.
 * DelayLoadedTable runs a bind function once and hands out the filled struct. A test may pick the
 * table's library only before that first Get.
 */
#include "platform/win/delay_load.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <set>
#include <thread>
#include <vector>

namespace {

struct ZlibFunctions {
  // decltype of the real declarations gives each pointer zlib's exact signature, so calls through
  // it are type-checked.
  decltype(&::zlibVersion) zlibVersion;
  decltype(&::crc32) crc32;
};

TEST(DelayLoad, BindsTheFunctionsOfALibraryTheProgramDoesNotLink) {
  win::DelayLoadedLibrary library("libz.so.1");
  ZlibFunctions zlib{};
  ASSERT_TRUE(BRELO_DELAY_BIND(library, zlib, zlibVersion)) << library.LastError();
  ASSERT_TRUE(BRELO_DELAY_BIND(library, zlib, crc32)) << library.LastError();
  EXPECT_STREQ(zlib.zlibVersion(), ZLIB_VERSION);
  const unsigned char text[] = "abc";
  // 0x352441c2 is the standard CRC-32 of "abc" from an initial value of 0, which only the real
  // function yields.
  EXPECT_EQ(zlib.crc32(0, text, 3), 0x352441c2u);
}

TEST(DelayLoad, AMissingLibraryOrFunctionGivesNullAndTheReason) {
  win::DelayLoadedLibrary absent("libbrelo-absent-for-test.so.9");
  EXPECT_EQ(absent.Symbol("anything"), nullptr);
  EXPECT_NE(absent.LastError().find("libbrelo-absent-for-test.so.9"), std::string::npos) << absent.LastError();
  EXPECT_EQ(absent.Symbol("anything"), nullptr);  // tried once, still answered

  win::DelayLoadedLibrary zlib("libz.so.1");
  EXPECT_EQ(zlib.Symbol("brelo_no_such_function"), nullptr);
  EXPECT_NE(zlib.LastError().find("brelo_no_such_function"), std::string::npos) << zlib.LastError();
  EXPECT_NE(zlib.Symbol("zlibVersion"), nullptr) << "a missing function does not close the library";
}

// Eight threads make the first lookup at once. One distinct, non-null result shows that concurrent
// first use yields a single function.
TEST(DelayLoad, ThreadsUsingItFirstAtOnceGetOneFunction) {
  win::DelayLoadedLibrary library("libz.so.1");
  std::vector<void*> found(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < found.size(); ++i) {
    threads.emplace_back([&, i] { found[i] = library.Symbol("crc32"); });
  }
  for (auto& thread : threads) thread.join();
  const std::set<void*> distinct(found.begin(), found.end());
  ASSERT_EQ(distinct.size(), 1u);
  EXPECT_NE(*distinct.begin(), nullptr);
}

bool BindZlib(win::DelayLoadedLibrary& library, ZlibFunctions& f) {
  return BRELO_DELAY_BIND(library, f, zlibVersion) && BRELO_DELAY_BIND(library, f, crc32);
}

TEST(DelayLoadedTable, BindsOnceAndKeepsTheLibraryItBoundTo) {
  win::DelayLoadedTable<ZlibFunctions> zlib("libz.so.1", BindZlib);
  std::string why;
  const ZlibFunctions* functions = zlib.Get(&why);
  ASSERT_NE(functions, nullptr) << why;
  EXPECT_STREQ(functions->zlibVersion(), ZLIB_VERSION);
  EXPECT_EQ(zlib.Get(nullptr), functions);
  // After Get has bound, naming another library is refused, while naming the bound one still
  // succeeds.
  EXPECT_FALSE(zlib.UseLibraryForTest("libbrelo-absent-for-test.so.9")) << "bound already";
  EXPECT_TRUE(zlib.UseLibraryForTest("libz.so.1"));
}

// Because the absent library was named before any Get, Get opens it, fails, and reports its name
// through why.
TEST(DelayLoadedTable, ALibraryNamedByATestBeforeFirstUseIsTheOneOpened) {
  win::DelayLoadedTable<ZlibFunctions> zlib("libz.so.1", BindZlib);
  ASSERT_TRUE(zlib.UseLibraryForTest("libbrelo-absent-for-test.so.9"));
  std::string why;
  EXPECT_EQ(zlib.Get(&why), nullptr);
  EXPECT_NE(why.find("libbrelo-absent-for-test.so.9"), std::string::npos) << why;
}

}  // namespace
