// Embedded resources: the exact bytes of a text, an empty file and a large
// blob found by type and id; nothing for what was not embedded; a loaded
// library finding its own.
#include "platform/win/resource.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include "platform/win/md5.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

TEST(Resource, FindsTheExactBytesOfATextFile) {
  auto text = win::FindResource("TEXT", "SOURCE");
  ASSERT_TRUE(text);
  std::string expected = testenv::ReadFile(testenv::SourcePath(RESOURCE_TEST_SOURCE));
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(*text, expected);
  EXPECT_EQ(text->data()[text->size()], '\0');  // usable as a C string
  EXPECT_EQ(win::FindResource("text", "source"), text);  // case does not matter
}

TEST(Resource, FindsALargeBlobByNumericId) {
  auto blob = win::FindResource("BLOB", 7u);
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->size(), 25000000u);
  EXPECT_EQ(win::Md5Hex(*blob), win::FileMd5Hex(testenv::BuildPath(RESOURCE_TEST_BLOB)));
  EXPECT_EQ(win::FindResource("BLOB", "7"), blob);
}

TEST(Resource, AnEmptyFileIsAnEmptyResource) {
  auto empty = win::FindResource("BLOB", "empty");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(Resource, NothingForWhatWasNotEmbedded) {
  EXPECT_FALSE(win::FindResource("BLOB", 8u));
  EXPECT_FALSE(win::FindResource("TEXT", "7"));
  EXPECT_FALSE(win::FindResource("", ""));
  EXPECT_FALSE(win::FindResource("TEXT", "SOURCE2"));
}

TEST(Resource, ALoadedLibraryFindsItsOwnResource) {
  void* module = dlopen(testenv::BuildPath(RESOURCE_TEST_MODULE).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  using Find = const char* (*)(std::size_t*);
  auto find = reinterpret_cast<Find>(dlsym(module, "ResourceTestModuleFind"));
  ASSERT_NE(find, nullptr);
  std::size_t size = 0;
  const char* bytes = find(&size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(bytes, size), testenv::ReadFile(testenv::SourcePath(RESOURCE_TEST_MODULE_SOURCE)));
  EXPECT_EQ(dlclose(module), 0);
  EXPECT_TRUE(win::FindResource("TEXT", "SOURCE"));  // ours stay
}

}  // namespace
