// The checking pages' pictures in the rendered skin, whether or not a page
// names them yet: sprites as large as the slices their source rectangles
// cut, and stretched pictures larger than the corners they keep.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <string>

#include "testing/tree_paths.h"

namespace {

struct Picture {
  const char* name;  // below the skin's Images1
  int width;
  int height;
  bool exact;  // else: corners (or shadow) of that total width and height must fit inside
};

constexpr Picture kPictures[] = {
    {"homework/menu_droplow.png", 18, 36, true},          // normal, hot: 18 x 18
    {"homework/menu_dropup.png", 18, 36, true},
    {"homework/arrow_up.png", 16, 32, true},              // normal, hot: 16 x 16
    {"homework/arrow_low.png", 16, 32, true},
    {"homework/back.png", 80, 90, true},                  // normal, hot, pushed: 80 x 30
    {"homework/rank_arrow.png", 20, 40, true},            // normal, hot: 20 x 20
    {"homework/playaudio.png", 24, 48, true},             // normal, hot: 24 x 24
    {"homework/pauseaudio.png", 24, 48, true},
    {"homework/listview_rerecv_work.png", 60, 96, true},  // four states of 60 x 24
    {"App/SysButton/btn_bkg_2.png", 50, 100, true},       // four states of 50 x 25
    {"homework/progressimage.png", 30, 30, true},         // two bars of 30 x 15
    {"homework/onlinework_tab.png", 30, 60, true},        // normal, chosen: 30 x 30
    {"homework/unitest_tab.png", 30, 60, true},
    {"homework/AutonomousLearning_tab.png", 30, 60, true},
    {"homework/NewWorkTip_bk.png", 12, 12, true},
    {"homework/moreclass_arrow.png", 20, 60, true},       // closed, hot, open: 20 x 20
    {"homework/listitem_check.png", 24, 96, true},        // four states of 24 x 24
    {"homework/listitem_bk.png", 20, 168, true},          // three rows of 56
    {"homework/error_tip.png", 17, 17, true},             // dest 0,4,17,21
    {"homework/vip.png", 16, 16, true},
    {"homework/trialservice.png", 16, 16, true},
    {"tasklane/cover.png", 140, 200, true},
    {"homework/newworkcounts_bk.png", 10, 10, false},     // corners 5,5,5,5
    {"homework/menuitem_bk.png", 10, 10, false},
    {"homework/worktype_tabbk.png", 10, 10, false},
    {"homework/worktype_bk.png", 10, 0, false},           // corners 5,0,5,0
    {"homework/checkwork_bk.png", 0, 6, false},           // corners 0,3,0,3
    {"homework/downtip_bk.png", 20, 60, false},           // corners 10,40,10,20
    {"homework/listcltr_bk.png", 26, 50, false},          // corners 13,40,13,10
    {"homework/commentwnd_glassbk.png", 12, 12, false},   // shadow 6
    {"synchronousdata/synchronousprompt_shadowbk.png", 36, 36, false},  // shadow 18
    {"MainFrame/无数据.png", 4, 4, false},                 // corners 2,2,2,2
    {"tasklane/bookhot.png", 0, 0, false},                // stretched over the cover
};

TEST(CheckSkinImages, PicturesHoldTheSlicesAndCornersThePagesCut) {
  for (const Picture& picture : kPictures) {
    SCOPED_TRACE(picture.name);
    const std::string path = testenv::BuildPath(BRELO_SKIN_DIR) + "/Images1/" + picture.name;
    int width = 0;
    int height = 0;
    ASSERT_NE(gdk_pixbuf_get_file_info(path.c_str(), &width, &height), nullptr) << "missing: " << path;
    if (picture.exact) {
      EXPECT_EQ(width, picture.width);
      EXPECT_EQ(height, picture.height);
    } else {
      EXPECT_GT(width, picture.width);
      EXPECT_GT(height, picture.height);
    }
  }
}

}  // namespace
