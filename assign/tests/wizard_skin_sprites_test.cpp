// The wizard's pictures in the rendered skin have the sizes its image
// strings cut: states stacked as their source rectangles take them, a
// frame that fits round the cover, boxes that fit their dest rectangles.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <string>

#include "testing/tree_paths.h"

namespace {

struct Sprite {
  const char* name;  // below the skin's Images1
  int width;
  int height;
};

constexpr Sprite kSprites[] = {
    {"tasklane/backbtn.png", 119, 120},  // normal, hot, pushed: 119 x 40
    {"tasklane/cmmbtn.png", 50, 75},     // normal, hot, pushed: 50 x 25
    {"tasklane/green2.png", 30, 31},     // step markers: passed, current, to come
    {"tasklane/green.png", 30, 31},
    {"tasklane/gray.png", 30, 31},
    {"tasklane/cover.png", 140, 200},    // a book's place before its cover loads
    {"tasklane/bookhot.png", 148, 208},  // 4 px round the cover
    {"tasklane/nodebox.png", 16, 64},    // folder box: four states of 16 x 16
    {"tasklane/opt.png", 150, 120},      // mode options: three states of 150 x 40
    {"tasklane/byname.png", 150, 120},   // class options: 140 x 40 twice, 150 x 40 selected
    {"tasklane/byclass.png", 190, 120},  // class cells: three states of 190 x 40
    {"tasklane/dbright.png", 40, 104},   // move buttons: four states of 40 x 26
    {"tasklane/right.png", 40, 104},
    {"tasklane/left.png", 40, 104},
    {"tasklane/dbleft.png", 40, 104},
    {"tasklane/darrow.png", 15, 30},     // drop arrow: two states of 15 x 15
    {"tasklane/sus.png", 77, 77},
    {"homework/ck_nor.png", 18, 18},     // dest 13,11,31,29
    {"homework/ck_sel.png", 18, 18},
    {"report/rpCombo.png", 100, 50},     // two states of 100 x 25
    {"Login/brandSelect.png", 70, 180},  // service options: three states of 70 x 60
    {"MainFrame/无数据.png", 136, 163},
};

TEST(WizardSkinImages, SpritesHaveTheSizesTheirSourceRectanglesCut) {
  for (const Sprite& sprite : kSprites) {
    SCOPED_TRACE(sprite.name);
    const std::string path = testenv::BuildPath(BRELO_SKIN_DIR) + "/Images1/" + sprite.name;
    int width = 0;
    int height = 0;
    ASSERT_NE(gdk_pixbuf_get_file_info(path.c_str(), &width, &height), nullptr) << "missing: " << path;
    EXPECT_EQ(width, sprite.width);
    EXPECT_EQ(height, sprite.height);
  }
}

}  // namespace
