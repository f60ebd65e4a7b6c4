#include "platform/win/runtime_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/test_env.h"

namespace {

TEST(RuntimeDir, IsPrivateAndInsideXdgRuntimeDir) {
  std::string dir = win::RuntimeDir();
  ASSERT_EQ(dir, std::string(getenv("XDG_RUNTIME_DIR")) + "/brelo-win");
  struct stat st {};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(RuntimeDir, RefusesAFolderOpenToOthers) {
  std::string dir = win::RuntimeDir();
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  // The same path comes back, with its mode reset to 0700, rather than a refusal or a new folder.
  EXPECT_EQ(win::RuntimeDir(), dir);  // tightened again, not used as is
  struct stat st {};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(EscapeObjectName, TableOfNames) {
  struct Case {
    const char* name;
    const char* escaped;  // nullptr: refused
  } cases[] = {
      {"Brelo@Instance", "Brelo%40Instance"},
      {"Global\\pelioBrowserUniqueMutex", "pelioBrowserUniqueMutex"},
      {"Local\\x", "x"},
      {"a b", "a%20b"},
      {"a.b", "a%2Eb"},
      {"a\\b", "a%5Cb"},
      {"中", "%E4%B8%AD"},
      {"", nullptr},
      {"Global\\", nullptr},
      {"a/b", nullptr},
      {"..", nullptr},
      {"x..y", nullptr},
      {"bad\nname", nullptr},
  };
  for (const auto& c : cases) {
    auto got = win::EscapeObjectName(c.name);
    if (c.escaped) {
      ASSERT_TRUE(got.has_value()) << c.name;
      EXPECT_EQ(*got, c.escaped) << c.name;
    } else {
      EXPECT_FALSE(got.has_value()) << c.name;
    }
  }
  // A name of 201 bytes is refused.
  EXPECT_FALSE(win::EscapeObjectName(std::string(201, 'a')).has_value());
}

}  // namespace
