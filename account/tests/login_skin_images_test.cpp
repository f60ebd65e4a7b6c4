// Every picture the sign-in window names (a ".png" inside a string literal
// of account/login_dlg*.cpp) is in the skin the build renders, at 1x and
// at 2x, and the sprites it cuts with source rectangles are big enough.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/toolkit/image_cache.h"
#include "testing/tree_paths.h"

namespace {

namespace fs = std::filesystem;

// Every picture name is appended to this 1x root inside the build tree.
const std::string kImages = testenv::BuildPath(BRELO_SKIN_DIR "/Images1/");

// Reads every file whose name starts with "login_dlg" and ends in ".cpp". For each ".png" on a
// line, it takes the text back to the nearest single or double quote. Only lines whose first
// non-blank text is "//" are skipped, so trailing and block comments are still scanned.
std::set<std::string> NamedImages() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(testenv::SourcePath(ACCOUNT_SOURCE_DIR))) {
    const std::string file = entry.path().filename();
    if (file.rfind("login_dlg", 0) != 0 || entry.path().extension() != ".cpp") continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      size_t first = line.find_first_not_of(" \t");
      if (first == std::string::npos || line.compare(first, 2, "//") == 0) continue;
      for (size_t end = line.find(".png"); end != std::string::npos; end = line.find(".png", end + 1)) {
        size_t quote = line.find_last_of("\"'", end);
        if (quote == std::string::npos) continue;
        // For the line x = "a/b.png"; the quote is at 4 and ".png" at 8, so the length is 8+4-4-1
        // = 7, which gives "a/b.png".
        std::string name = line.substr(quote + 1, end + 4 - quote - 1);
        // Names holding a space, "@" or "%" are dropped.
        if (!name.empty() && name.find_first_of(" @%") == std::string::npos) names.insert(name);
      }
    }
  }
  return names;
}

SIZE PictureSize(const std::string& path) {
  int width = 0, height = 0;
  // The size is read from the file header, and a missing or unreadable file gives a zero size.
  if (!gdk_pixbuf_get_file_info(path.c_str(), &width, &height)) return {};
  return {width, height};
}

TEST(LoginSkinImages, EveryPictureTheWindowNamesIsRenderedAtOneAndTwoTimes) {
  std::set<std::string> names = NamedImages();
  // Guards against a scan that silently matches nothing and so passes trivially.
  ASSERT_GE(names.size(), 15u) << "the scan found too few names";
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // "brandRelatedImage/log.png" is the placeholder that is never shown.
    if (name == "brandRelatedImage/log.png") continue;
    SIZE one = PictureSize(kImages + name);
    EXPECT_GT(one.cx, 0) << "missing or unreadable: " << kImages + name;
    SIZE two = PictureSize(toolkit::TwiceScaleName(kImages + name));
    // A missing 2x picture reads as zero and fails here whenever the 1x picture has a size.
    EXPECT_EQ(two.cx, 2 * one.cx);
    EXPECT_EQ(two.cy, 2 * one.cy);
  }
}

TEST(LoginSkinImages, SpritesHaveTheSizesTheirSourceRectanglesCut) {
  struct Sprite {
    const char* name;
    int width, height;
  };
  const Sprite sprites[] = {
      {"login/loginMini.png", 20, 40},  {"login/loginClose.png", 20, 40}, {"login/idEdit.png", 260, 135},
      {"login/pw.png", 260, 90},        {"login/ckBox.png", 24, 72},      {"login/ckBox2.png", 16, 48},
      {"login/del.png", 26, 52},        {"login/topbg.png", 320, 270},    {"App/SysButton/btn_bkg_3.png", 50, 100},
      {"brandRelatedImage/Login_logo.png", 150, 20}, {"brandRelatedImage/defHead.png", 136, 136},
      {"brandRelatedImage/defUserHead.png", 32, 32},
  };
  // Sizes must match exactly, so a larger picture fails as well as a smaller one.
  for (const Sprite& sprite : sprites) {
    SIZE size = PictureSize(kImages + sprite.name);
    EXPECT_EQ(size.cx, sprite.width) << sprite.name;
    EXPECT_EQ(size.cy, sprite.height) << sprite.name;
  }
}

}  // namespace
