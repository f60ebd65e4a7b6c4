// The rendered skin against the ui code: every picture file the code names
// (a string ending in ".png" in ui/*.cpp and ui/*.h) exists in the skin the
// build renders, with its @2x twin at twice the size; and the sprites the
// dialogs cut with source rectangles have the sizes those rectangles need.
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

const std::string kSkin = testenv::BuildPath(BRELO_SKIN_DIR);

// Names relative to the program folder start with "skin/"; the others are
// relative to the resource path, the skin's Images1. A bare file name (the
// code joins it to a folder of its own) is looked for in every folder.
std::string RenderedPath(const std::string& name) {
  if (name.rfind("skin/", 0) == 0) return kSkin + name.substr(4);
  if (name.find('/') == std::string::npos) {
    for (const auto& entry : fs::recursive_directory_iterator(kSkin))
      if (entry.path().filename() == name) return entry.path().string();
  }
  return kSkin + "/Images1/" + name;
}

// The ".png" names inside string literals of code lines (comments are
// skipped): from the opening quote (or the quote of an image string's
// file='...', after a "%s" the skin folder is formatted into) up to ".png".
std::set<std::string> NamedImages() {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(testenv::SourcePath(UI_SOURCE_DIR))) {
    std::string ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      size_t first = line.find_first_not_of(" \t");
      if (first == std::string::npos || line.compare(first, 2, "//") == 0 || line[first] == '*') continue;
      for (size_t end = line.find(".png"); end != std::string::npos; end = line.find(".png", end + 1)) {
        size_t quote = line.find_last_of("\"'", end);
        if (quote == std::string::npos) continue;
        std::string name = line.substr(quote + 1, end + 4 - quote - 1);
        // "file='%shomework/ck_nor.png'": the skin folder formatted in front.
        if (name.starts_with("%s")) name.erase(0, 2);
        if (name.empty() || name.find_first_of(" @%") != std::string::npos) continue;  // twins are checked with their 1x name
        if (name.front() == '/') name.erase(0, 1);
        names.insert(name);
      }
    }
  }
  return names;
}

SIZE PictureSize(const std::string& path) {
  int width = 0, height = 0;
  if (!gdk_pixbuf_get_file_info(path.c_str(), &width, &height)) return {};
  return {width, height};
}

TEST(SkinImages, EveryPictureTheUiCodeNamesIsRenderedAtOneAndTwoTimes) {
  std::set<std::string> names = NamedImages();
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string path = RenderedPath(name);
    SIZE one = PictureSize(path);
    EXPECT_GT(one.cx, 0) << "missing or unreadable: " << path;
    SIZE two = PictureSize(toolkit::TwiceScaleName(path));
    EXPECT_EQ(two.cx, 2 * one.cx);
    EXPECT_EQ(two.cy, 2 * one.cy);
  }
}

TEST(SkinImages, SpritesHaveTheSizesTheirSourceRectanglesExpect) {
  struct Sprite {
    const char* name;
    SIZE size;
  };
  // Close button: three 30 x 30 states; primary button: four 50 x 25;
  // secondary button: two 100 x 35; icons 48 x 48; title buttons 30 x 28.
  const Sprite sprites[] = {{"App/SysButton/main_close.png", {30, 90}},
                            {"App/SysButton/btn_bkg_3.png", {50, 100}},
                            {"App/SysButton/btn_bkg_4.png", {100, 70}},
                            {"msgbox/icon_unkonw..png", {48, 48}},
                            {"msgbox/icon_waring.png", {48, 48}},
                            {"msgbox/icon_error.png", {48, 48}},
                            {"msgbox/icon_right.png", {48, 48}},
                            {"msgbox/msgbox_shadow.png", {336, 286}},
                            {"skin/Images1/Login/btn_min.png", {30, 28}},
                            {"skin/Images1/Login/btn_min_hot.png", {30, 28}},
                            {"skin/Images1/Login/btn_close.png", {30, 28}},
                            {"skin/Images1/Login/btn_close_hot.png", {30, 28}}};
  for (const Sprite& sprite : sprites) {
    SCOPED_TRACE(sprite.name);
    SIZE size = PictureSize(RenderedPath(sprite.name));
    EXPECT_EQ(size.cx, sprite.size.cx);
    EXPECT_EQ(size.cy, sprite.size.cy);
  }
}

}  // namespace
