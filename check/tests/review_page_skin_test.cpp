// The rendered skin against the marking pages: every picture the pages
// name exists with its @2x twin at twice the size, and the sprites the
// pages cut with source rectangles are as large as those rectangles need.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "testing/tree_paths.h"

namespace {

const std::string kImages = testenv::BuildPath(BRELO_SKIN_DIR) + "/Images1/";

struct PictureSize {
  int width = 0;
  int height = 0;
};

PictureSize SizeOf(const std::string& path) {
  PictureSize size;
  if (!gdk_pixbuf_get_file_info(path.c_str(), &size.width, &size.height)) return {};
  return size;
}

// The ".png" names in string literals of the pages' code lines.
std::set<std::string> NamedImages() {
  std::set<std::string> names;
  for (const char* file : {"review_paper_page.cpp", "review_card_pages.cpp"}) {
    std::ifstream in(testenv::SourcePath(PAGE_SOURCE_DIR) + "/" + file);
    EXPECT_TRUE(in.good()) << file;
    for (std::string line; std::getline(in, line);) {
      const size_t first = line.find_first_not_of(" \t");
      if (first == std::string::npos || line.compare(first, 2, "//") == 0) continue;
      for (size_t end = line.find(".png"); end != std::string::npos; end = line.find(".png", end + 1)) {
        const size_t quote = line.find_last_of("\"'", end);
        if (quote == std::string::npos) continue;
        names.insert(line.substr(quote + 1, end + 4 - quote - 1));
      }
    }
  }
  return names;
}

TEST(ReviewPageSkin, EveryNamedPictureIsRenderedWithItsTwin) {
  const std::set<std::string> names = NamedImages();
  EXPECT_GE(names.size(), 30u);
  for (const std::string& name : names) {
    const PictureSize one = SizeOf(kImages + name);
    EXPECT_GT(one.width, 0) << name;
    const std::string twin = kImages + name.substr(0, name.size() - 4) + "@2x.png";
    const PictureSize two = SizeOf(twin);
    EXPECT_EQ(two.width, 2 * one.width) << twin;
    EXPECT_EQ(two.height, 2 * one.height) << twin;
  }
}

// Sprites are cut into stacked slices; corner insets need room.
TEST(ReviewPageSkin, SpritesHoldTheSlicesThePagesCut) {
  struct Sprite {
    const char* name;
    int width;
    int height;
  };
  const Sprite sprites[] = {
      {"homework/reviewlist_shrink.png", 32, 186},  {"homework/reviewlist_expend.png", 32, 186},
      {"homework/option1.png", 160, 120},           {"homework/option2.png", 160, 120},
      {"homework/option3.png", 160, 120},           {"homework/option_bk.png", 45, 120},
      {"homework/marktype_right.png", 34, 102},     {"homework/marktype_err.png", 34, 102},
      {"homework/resolutiontip_shrink.png", 50, 96}, {"App/SysButton/btn_bkg_3.png", 50, 100},
      {"App/SysButton/btn_bkg_2.png", 50, 100},     {"homework/keboard_desctip.png", 1223, 535},
      {"homework/keyboard_mask.png", 1920, 1080},   {"homework/check_element.png", 20, 20},
      {"App/SysButton/btn_close.png", 35, 35},      {"homework/review_totalscorebk.png", 200, 149},
  };
  for (const Sprite& sprite : sprites) {
    const PictureSize size = SizeOf(kImages + sprite.name);
    EXPECT_EQ(size.width, sprite.width) << sprite.name;
    EXPECT_EQ(size.height, sprite.height) << sprite.name;
  }
  // The chooser's background keeps 410 pixels on the left and 5 around.
  const PictureSize chooser = SizeOf(kImages + "homework/card3float_bk.png");
  EXPECT_GT(chooser.width, 415);
  EXPECT_GT(chooser.height, 10);
}

}  // namespace
