// The report pages' pictures in the rendered skin, at one and two times:
// sprites as large as the slices their source rectangles cut, stretched
// pictures larger than the corners they keep, and the knowledge tip exactly
// as high as its label, which never stretches it in height.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/toolkit/image_cache.h"
#include "testing/tree_paths.h"

namespace {

enum class Fit {
  kExact,    // the sprite's whole size
  kCorners,  // left + right and top + bottom corners: the picture must be larger
  kHeight,   // exact height; wider than the left + right corners
};

struct Picture {
  const char* name;  // below the skin's Images1
  int width;
  int height;
  Fit fit;
};

constexpr Picture kPictures[] = {
    {"report/rpCount.png", 30, 60, Fit::kExact},    // option icons: normal, chosen, 30 x 30
    {"report/anaReport.png", 30, 60, Fit::kExact},
    {"report/pop.png", 30, 60, Fit::kExact},
    {"report/qryBtn.png", 50, 100, Fit::kExact},    // normal, hot, pushed, disabled: 50 x 25
    {"report/extBtn.png", 60, 100, Fit::kExact},    // the same four states, 60 x 25
    {"report/rphook.png", 20, 60, Fit::kExact},     // three marks of 20 x 20
    {"report/redarrow.png", 14, 28, Fit::kExact},   // up, down: 14 x 14
    {"report/vScrbg.png", 4, 10, Fit::kCorners},    // corners 2,5,2,5
    {"report/vScrthum.png", 14, 10, Fit::kCorners}, // corners 7,5,7,5
    {"report/hScrbg.png", 10, 2, Fit::kCorners},    // corners 5,1,5,1
    {"report/hScrthum.png", 10, 2, Fit::kCorners},
    {"report/vHot.png", 4, 4, Fit::kCorners},       // corners 2,2,2,2
    {"report/switch.png", 0, 0, Fit::kCorners},     // stretched whole: bars and the underline
    {"report/hState.png", 0, 0, Fit::kCorners},
    {"report/rpTime.png", 0, 0, Fit::kCorners},
    {"report/vState.png", 0, 0, Fit::kCorners},
    {"homework/titletextbk.png", 24, 30, Fit::kHeight},  // corners 12,2,12,2 on a 30-high label
};

void ExpectSize(const std::string& path, int width, int height, Fit fit) {
  int w = 0;
  int h = 0;
  ASSERT_NE(gdk_pixbuf_get_file_info(path.c_str(), &w, &h), nullptr) << "missing: " << path;
  switch (fit) {
    case Fit::kExact:
      EXPECT_EQ(w, width);
      EXPECT_EQ(h, height);
      break;
    case Fit::kCorners:
      EXPECT_GT(w, width);
      EXPECT_GT(h, height);
      break;
    case Fit::kHeight:
      EXPECT_GT(w, width);
      EXPECT_EQ(h, height);
      break;
  }
}

TEST(ReportSkinPictures, HoldTheSlicesAndCornersThePagesCutAtOneAndTwoTimes) {
  for (const Picture& picture : kPictures) {
    SCOPED_TRACE(picture.name);
    const std::string path = testenv::BuildPath(BRELO_SKIN_DIR) + "/Images1/" + picture.name;
    ExpectSize(path, picture.width, picture.height, picture.fit);
    ExpectSize(toolkit::TwiceScaleName(path), 2 * picture.width, 2 * picture.height, picture.fit);
  }
}

}  // namespace
