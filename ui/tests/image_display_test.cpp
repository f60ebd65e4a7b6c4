// The answer-card display of the marking page: its geometry as tables
// (zoom, display regions, the hover tip and the answer boxes), then the
// control in an offscreen window, marked with real clicks against a list
// of objective items, with the mode-switch question answered through the
// message box, and a few pixels of its picture.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/image_display_ui.h"
#include "ui/message_box.h"

namespace {

using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// The skin images directory, used both as the paint manager's resource path and as the base for
// the mark images.
const std::string kDisplayImages = testenv::BuildPath(BRELO_SKIN_DIR "/Images1/");

// ---- geometry -------------------------------------------------------------------

struct ZoomCase {
  // The source image rectangle, the expected zoom in percent and where the scaled card lands
  // inside the control.
  RECT image;
  float zoom;
  RECT displayed;
};

TEST(ImageDisplayGeometry, TheCardIsScaledDownToFitAndCentred) {
  const RECT control{0, 0, 800, 800};
  // Worked through for an 800 by 800 control: 1600x1200 scales by min(800/1600, 800/1200) = 0.5 to
  // 800x600, centred at top (800-600)/2 = 100; 400x300 is never scaled up (zoom 100) and is
  // centred at (200, 250); 1000x800 gives 0.8, that is 800x640 from top 80.
  const ZoomCase cases[] = {
      {{0, 0, 1600, 1200}, 50, {0, 100, 800, 700}},
      {{0, 0, 400, 300}, 100, {200, 250, 600, 550}},
      {{0, 0, 1000, 800}, 80, {0, 80, 800, 720}},
      {{0, 0, 800, 1600}, 50, {200, 0, 600, 800}},
  };
  for (const ZoomCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.image.right << "x" << c.image.bottom);
    ImageDisplayLayout layout = LayOutImageDisplay(control, c.image, {{100, 200, 300, 260}});
    EXPECT_FLOAT_EQ(layout.zoom, c.zoom);
    EXPECT_EQ(layout.displayed, c.displayed);
    ASSERT_EQ(layout.regions.size(), 1u);
    const double z = c.zoom / 100;
    // Regions are scaled but not offset: they stay relative to the displayed rectangle's origin,
    // and the int casts truncate.
    EXPECT_EQ(layout.regions[0], (RECT{int(100 * z), int(200 * z), int(300 * z), int(260 * z)}));
  }
}

TEST(ImageDisplayGeometry, ControlsOffTheOriginCentreInTheirOwnRectangle) {
  // An 800x600 control at (100, 50) exactly fits the half-size card, so the displayed rectangle
  // equals the control rectangle; 33 * 0.5 = 16.5 becomes 16 and 99 * 0.5 = 49.5 becomes 49.
  ImageDisplayLayout layout = LayOutImageDisplay({100, 50, 900, 650}, {0, 0, 1600, 1200}, {{33, 33, 99, 99}});
  EXPECT_FLOAT_EQ(layout.zoom, 50);
  // Centre (500, 350); coordinates are truncated, not rounded.
  EXPECT_EQ(layout.displayed, (RECT{100, 50, 900, 650}));
  EXPECT_EQ(layout.regions[0], (RECT{16, 16, 49, 49}));
}

TEST(ImageDisplayGeometry, AnEmptyImageAreaKeepsZoomHundredAndHasNoRegions) {
  // A zero-size rectangle, one with zero width and one with a negative height each count as empty.
  for (const RECT& image : {RECT{}, RECT{10, 10, 10, 400}, RECT{0, 0, 500, -3}}) {
    ImageDisplayLayout layout = LayOutImageDisplay({0, 0, 800, 800}, image, {{0, 0, 50, 50}});
    EXPECT_FLOAT_EQ(layout.zoom, 100);
    EXPECT_TRUE(layout.regions.empty());
  }
  // A control without a size yet gives zoom 0 rather than a negative one.
  EXPECT_FLOAT_EQ(ImageDisplayZoom(400, 300, 0, 0), 0);
  EXPECT_FLOAT_EQ(ImageDisplayZoom(400, 300, -20, 600), 0);
}

TEST(ImageDisplayGeometry, TheFirstRegionHoldingThePointWins) {
  // Regions 0 and 1 overlap on x in [50, 100); there is a gap between y 50 and 60.
  const std::vector<RECT> regions{{0, 0, 100, 50}, {50, 0, 150, 50}, {0, 60, 100, 90}};
  // (60, 10) lies in both 0 and 1; the lower index is returned.
  EXPECT_EQ(HitTestImageRegions(regions, {60, 10}), 0);
  EXPECT_EQ(HitTestImageRegions(regions, {120, 10}), 1);
  EXPECT_EQ(HitTestImageRegions(regions, {10, 70}), 2);
  EXPECT_EQ(HitTestImageRegions(regions, {10, 55}), -1);
  EXPECT_EQ(HitTestImageRegions(regions, {100, 70}), -1);  // right edges are outside
}

struct TipCase {
  const char* what;
  RECT region;
  SIZE text;
  RECT tip;
};

TEST(ImageDisplayGeometry, TheHoverTipIsPlacedUnderTheRegion) {
  // The displayed card is 800 wide, so a 900-wide answer cannot fit on one line.
  const RECT displayed{0, 100, 800, 700};
  // Worked through for the first case: the tip spans the card width 0..800, three lines of 20 give
  // 60, and it starts 5 below the region's bottom 260, so 265..325. For the narrow cases the tip
  // is 150 + 20 = 170 wide from the region's left, is moved left to end at 800 when it would
  // overflow, and is never narrower than the region.
  const TipCase cases[] = {
      // Wider than the image: as wide as it, three lines, at least the region's height.
      {"wide answer", {100, 200, 300, 260}, {900, 20}, {0, 265, 800, 325}},
      {"wide answer, tall region", {100, 200, 300, 290}, {900, 20}, {0, 295, 800, 385}},
      {"wide answer at the bottom", {100, 600, 300, 680}, {900, 20}, {0, 620, 800, 700}},
      // Narrower than the image: two lines.
      {"narrow region, room on the right", {100, 200, 200, 260}, {150, 20}, {100, 265, 270, 305}},
      {"narrow region at the right edge", {700, 200, 760, 260}, {150, 20}, {630, 265, 800, 305}},
      {"region wider than the answer", {100, 200, 300, 260}, {150, 20}, {100, 265, 300, 305}},
      {"narrow region at the bottom", {100, 640, 200, 690}, {150, 20}, {100, 682, 270, 700}},
      {"wide region at the bottom", {100, 600, 300, 660}, {150, 20}, {100, 665, 300, 700}},
  };
  for (const TipCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AnswerTipRect(c.region, c.text, displayed), c.tip);
  }
}

TEST(ImageDisplayGeometry, ShownAnswersSitUnderTheirRegionsAndAboveTheImageBottom) {
  // 150 / 100 + 2 lines of 20, as high as the region allows.
  EXPECT_EQ(AnswerBoxRect({100, 200, 200, 260}, {150, 20}, 700), (RECT{100, 265, 200, 325}));
  EXPECT_EQ(AnswerBoxRect({100, 200, 200, 240}, {150, 20}, 700), (RECT{100, 245, 200, 285}));
  EXPECT_EQ(AnswerBoxRect({100, 640, 200, 690}, {150, 20}, 700), (RECT{100, 650, 200, 700}));
  // A region of no width does not divide by zero.
  EXPECT_EQ(AnswerBoxRect({100, 200, 100, 260}, {150, 20}, 700), (RECT{100, 265, 100, 305}));
}

// ---- the control ----------------------------------------------------------------

// A plain light card of the given size, written as PNG.
std::string WriteCard(int width, int height) {
  // A fresh temporary directory, so every call writes its own file.
  std::string path = testenv::MakeTempDir() + "/card.png";
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  // 0.9 grey is the 0xE6E6E6 that the pixel tests below look for to recognise the card.
  cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  return path;
}

// Three items with Sid 1..3 and Score 2, 3 and 4, all starting as wrong; the second answer is long
// enough to wrap in a tip.
std::vector<RationalClozeItem> Items() {
  std::vector<RationalClozeItem> items(3);
  const char* answers[] = {"apple", "has gone to the library to borrow some books", "B"};
  for (int i = 0; i < 3; ++i) {
    items[i].Sid = i + 1;
    items[i].Score = 2.0f + i;
    items[i].Answer = answers[i];
    items[i].Assess = kAssessWrong;
  }
  return items;
}

class ImageDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPaintManagerUI::SetResourcePath(kDisplayImages);
    ASSERT_TRUE(window_.CreateSized(800, 800));
    window_.ShowWindow(true, true);
    // The display is looked up in the tree the window builder made.
    display_ = dynamic_cast<CImageDisplayUI*>(driver_.Find("display"));
    ASSERT_NE(display_, nullptr);
    tip_ = driver_.Find<CRichEditUI>("tip");
    display_->SetAnswerTip(tip_);
    // The display keeps a pointer to items_, so items_ must outlive the window; it is declared
    // before window_ and so is destroyed after it.
    display_->SetItems(&items_);
    display_->SetMarkImages(kDisplayImages + "homework/card2answer_check.png", kDisplayImages + "homework/card2answer_checkerr.png",
                            kDisplayImages + "homework/card2answer_bk.png");
    // Layout has to run before SetRegions so the display knows its own rectangle when it computes
    // the zoom.
    display_->SetImage(WriteCard(1600, 1200));
    driver_.Manager().UpdateLayout();
    // Zoom 50: the regions show at (50, 150)-(150, 180), (300, 150)-(400, 180) and (50, 400)-(100, 420).
    display_->SetRegions({0, 0, 1600, 1200}, {{100, 100, 300, 160}, {600, 100, 800, 160}, {100, 600, 200, 640}});
  }

  // Where display region i shows, in window coordinates.
  RECT Region(int i) const {
    RECT displayed = display_->GetDisplayedRect();
    // The displayed rectangle's origin turns region coordinates, which are relative to the card,
    // into window coordinates.
    return OffsetRect(display_->GetDisplayRegions().at(i), displayed.left, displayed.top);
  }
  POINT CentreOf(int i) const {
    RECT rc = Region(i);
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  int Clicks() {
    // Pumping first delivers any notification still queued; the count covers every click since
    // SetUp, not just the last one.
    driver_.Pump();
    int count = 0;
    for (const std::string& n : window_.notifications) count += n == "imagedisplayclick:display";
    return count;
  }

  // Answers the mode-switch question with the button named, from inside its
  // modal loop, and keeps the text it asked.
  void AnswerQuestion(const std::string& button) {
    // SetCorrectMode runs the message box in a modal loop and does not return until it closes, so
    // the answer must be posted before that call and runs from inside the loop.
    win::PostTask(window_.GetHWND(), [this, button] {
      HWND hwnd = win::FindWindow("ZMessageBoxDlg", nullptr);
      auto* box = dynamic_cast<ZMessageBoxDlg*>(CWindowWnd::FromHandle(hwnd));
      // A failed ASSERT here only ends the posted task, not the test.
      ASSERT_NE(box, nullptr) << "no question was asked";
      asked_ = box->GetTextControl()->GetText();
      WindowDriver boxDriver(*box);
      EXPECT_TRUE(boxDriver.Click(button));
    });
  }

  std::vector<RationalClozeItem> items_ = Items();
  std::string asked_;
  TestWindow window_{[](CPaintManagerUI& pm) {
    // The tip's font 5 and the GetTextSize calls in the tests both index this list, so the
    // measured text matches what the tip paints.
    for (int size : {10, 12, 13, 14, 16, 18}) pm.AddFont("微软雅黑", size, false, false, false);
    auto* root = new CContainerUI;
    auto* display = new CImageDisplayUI;
    display->SetName("display");
    root->Add(display);
    auto* tip = new CRichEditUI;
    tip->SetName("tip");
    // The tip floats so it can be placed over the card at any position; it starts hidden until a
    // hover shows it.
    tip->SetFloat(true);
    tip->SetVisible(false);
    tip->SetTextColor(0xFFFFFFFF);
    tip->SetFont(5);
    root->Add(tip);
    return root;
  }};
  // Declared after window_ so it is constructed from a window that already exists.
  WindowDriver driver_{window_};
  CImageDisplayUI* display_ = nullptr;
  CRichEditUI* tip_ = nullptr;
};

TEST_F(ImageDisplayTest, ClicksToggleAnItemAndReportEachChange) {
  // The display starts in mode 1, where a press toggles an item to right and back.
  ASSERT_EQ(display_->GetCorrectMode(), 1);
  ASSERT_TRUE(driver_.Click(CentreOf(1)));
  EXPECT_EQ(items_[1].Assess, kAssessRight);
  // DecideScore takes the item's Score (2 + 1 = 3) when right and 0 when wrong.
  EXPECT_FLOAT_EQ(items_[1].DecideScore, 3.0f);
  EXPECT_EQ(Clicks(), 1);
  ASSERT_TRUE(driver_.Click(CentreOf(1)));
  EXPECT_EQ(items_[1].Assess, kAssessWrong);
  EXPECT_FLOAT_EQ(items_[1].DecideScore, 0.0f);
  EXPECT_EQ(Clicks(), 2);
  // A double click is two presses: right, then wrong again.
  ASSERT_TRUE(driver_.DoubleClick(CentreOf(2)));
  EXPECT_EQ(items_[2].Assess, kAssessWrong);
  // Two for the earlier presses plus the two presses of the double click.
  EXPECT_EQ(Clicks(), 4);
  EXPECT_EQ(items_[0].Assess, kAssessWrong);
}

TEST_F(ImageDisplayTest, AClickOutsideEveryRegionChangesAndSendsNothing) {
  const std::vector<RationalClozeItem> before = items_;
  RECT last = Region(1);
  // (10, 10) is above the card, (400, 150) lies on region 1's right edge, which is outside, and
  // (200, 160) falls between regions 0 and 1.
  for (POINT pt : {POINT{10, 10}, POINT{last.right, last.top}, POINT{200, 160}}) ASSERT_TRUE(driver_.Click(pt));
  EXPECT_EQ(items_, before);
  EXPECT_EQ(Clicks(), 0);
}

TEST_F(ImageDisplayTest, RegionsWithoutAnItemAndDisabledClicksChangeNothing) {
  // Region 2 now has no item to mark, so pressing it must not notify.
  items_.resize(2);
  ASSERT_TRUE(driver_.Click(CentreOf(2)));
  EXPECT_EQ(Clicks(), 0);
  display_->SetClickEnabled(false);
  ASSERT_TRUE(driver_.Click(CentreOf(0)));
  EXPECT_EQ(items_[0].Assess, kAssessWrong);
  EXPECT_EQ(Clicks(), 0);
}

TEST_F(ImageDisplayTest, HoveringARegionShowsItsAnswerUnderItAndLeavingHidesIt) {
  driver_.MoveTo(CentreOf(0));
  ASSERT_TRUE(tip_->IsVisible());
  EXPECT_EQ(tip_->GetText(), "答案：apple");
  EXPECT_EQ(tip_->GetToolTip(), "apple");
  SIZE text = CRenderEngine::GetTextSize(&driver_.Manager(), "答案：apple", 5, DT_SINGLELINE);
  EXPECT_EQ(tip_->GetPos(), AnswerTipRect(Region(0), text, display_->GetDisplayedRect()));
  EXPECT_EQ(driver_.Host().Cursor(), IDC_HAND);
  // Off every region the tip goes and the cursor is the arrow again.
  driver_.MoveTo({10, 10});
  EXPECT_FALSE(tip_->IsVisible());
  EXPECT_EQ(driver_.Host().Cursor(), IDC_ARROW);
  driver_.MoveTo(CentreOf(1));
  EXPECT_EQ(tip_->GetText(), "答案：has gone to the library to borrow some books");
  driver_.Leave();
  EXPECT_FALSE(tip_->IsVisible());
  EXPECT_EQ(tip_->GetText(), "");
  EXPECT_EQ(tip_->GetToolTip(), "");
}

TEST_F(ImageDisplayTest, WithAnswersShownMovingAndClickingDoNothing) {
  display_->SetShowAnswers(true);
  driver_.MoveTo(CentreOf(0));
  EXPECT_FALSE(tip_->IsVisible());
  ASSERT_TRUE(driver_.Click(CentreOf(0)));
  EXPECT_EQ(items_[0].Assess, kAssessWrong);
  EXPECT_EQ(Clicks(), 0);
}

TEST_F(ImageDisplayTest, SwitchingWithNothingToLoseAsksNothingAndResetsTheItems) {
  // Switching to the mode already in use returns 1 without notifying.
  EXPECT_EQ(display_->SetCorrectMode(1), 1);  // the same mode
  EXPECT_EQ(Clicks(), 0);
  // With no item marked right there is nothing to lose, so no question is asked; mode 0 marks
  // every item right at full score.
  EXPECT_EQ(display_->SetCorrectMode(0), 1);
  EXPECT_EQ(display_->GetCorrectMode(), 0);
  for (const RationalClozeItem& item : items_) {
    EXPECT_EQ(item.Assess, kAssessRight);
    EXPECT_FLOAT_EQ(item.DecideScore, item.Score);
  }
  EXPECT_EQ(Clicks(), 1);
}

TEST_F(ImageDisplayTest, SwitchingAwayFromMarksAsksAndCancelKeepsModeAndMarks) {
  ASSERT_TRUE(driver_.Click(CentreOf(0)));
  const std::vector<RationalClozeItem> marked = items_;
  // Cancel makes SetCorrectMode return 0 and leave both the mode and the marks as they were.
  AnswerQuestion("CButtonUI_取消");
  EXPECT_EQ(display_->SetCorrectMode(0), 0);
  EXPECT_EQ(asked_, "批改方式切换后，当前已批改的记录将会被清空");
  EXPECT_EQ(display_->GetCorrectMode(), 1);
  EXPECT_EQ(items_, marked);
  // The single count comes from the press on region 0; the cancelled switch does not notify.
  EXPECT_EQ(Clicks(), 1);  // the click's only

  AnswerQuestion("CButtonUI_确定");
  EXPECT_EQ(display_->SetCorrectMode(0), 1);
  EXPECT_EQ(display_->GetCorrectMode(), 0);
  for (const RationalClozeItem& item : items_) EXPECT_EQ(item.Assess, kAssessRight);
  EXPECT_EQ(Clicks(), 2);

  // In mode 0 a press crosses an item out; going back asks again.
  ASSERT_TRUE(driver_.Click(CentreOf(2)));
  EXPECT_EQ(items_[2].Assess, kAssessWrong);
  AnswerQuestion("CButtonUI_确定");
  // Going back to mode 1 resets every item to wrong with score 0.
  EXPECT_EQ(display_->SetCorrectMode(1), 1);
  for (const RationalClozeItem& item : items_) {
    EXPECT_EQ(item.Assess, kAssessWrong);
    EXPECT_FLOAT_EQ(item.DecideScore, 0.0f);
  }
}

TEST_F(ImageDisplayTest, AnEmptyImageAreaStretchesTheCardAndHasNothingToClick) {
  // An empty image rectangle drops all regions, so the press at (100, 100) finds nothing to hit.
  display_->SetRegions({}, {{100, 100, 300, 160}});
  EXPECT_FLOAT_EQ(display_->GetZoom(), 100);
  EXPECT_TRUE(display_->GetDisplayRegions().empty());
  ASSERT_TRUE(driver_.Click({100, 100}));
  EXPECT_EQ(Clicks(), 0);
  // The card covers the whole control, where it was letterboxed before.
  EXPECT_EQ(driver_.PixelAt({400, 20}) & 0xFFFFFF, 0xE6E6E6u);
}

// Channel extractors for 0xAARRGGBB pixels.
DWORD Red(DWORD pixel) { return (pixel >> 16) & 0xFF; }
DWORD Green(DWORD pixel) { return (pixel >> 8) & 0xFF; }

TEST_F(ImageDisplayTest, MarksAndOutlinesArePaintedWhereTheyBelong) {
  display_->SetOutlineRegions(true);
  ASSERT_TRUE(driver_.Click(CentreOf(0)));
  RECT r0 = Region(0);
  // The card is letterboxed: above it the control shows nothing.
  EXPECT_NE(driver_.PixelAt({400, 50}) & 0xFFFFFF, 0xE6E6E6u);
  // The outline is drawn in opaque red on the region's top edge.
  EXPECT_EQ(driver_.PixelAt({r0.left + 10, r0.top}), 0xFFFF0000u);
  // The tick sits in the region's bottom-right corner, green on white.
  POINT tick{r0.right - 32 + 13, r0.bottom - 33 + 20};
  DWORD mark = driver_.PixelAt(tick);
  // Green must exceed red by more than 40 to count as the tick, which tolerates anti-aliasing.
  EXPECT_GT(Green(mark), Red(mark) + 40) << std::hex << mark;
  // Region 1 is not marked right: no tick in mode 1.
  RECT r1 = Region(1);
  EXPECT_EQ(driver_.PixelAt({r1.right - 32 + 13, r1.bottom - 33 + 20}) & 0xFFFFFF, 0xE6E6E6u);

  display_->SetOutlineRegions(false);
  // Turning outlines off repaints the edge with the card colour.
  EXPECT_EQ(driver_.PixelAt({r0.left + 10, r0.top}) & 0xFFFFFF, 0xE6E6E6u);

  // Mode 0 crosses out what is not right.
  AnswerQuestion("CButtonUI_确定");
  ASSERT_EQ(display_->SetCorrectMode(0), 1);
  ASSERT_TRUE(driver_.Click(CentreOf(1)));
  // The cross is sampled 23 left of and 24 above region 1's bottom-right corner.
  mark = driver_.PixelAt({r1.right - 32 + 9, r1.bottom - 33 + 9});
  EXPECT_GT(Red(mark), Green(mark) + 40) << std::hex << mark;
}

TEST_F(ImageDisplayTest, ShownAnswersAreWhiteTextOnTheirBoxes) {
  display_->SetShowAnswers(true);
  RECT r0 = Region(0);
  SIZE text = CRenderEngine::GetTextSize(&driver_.Manager(), "答案：apple", 5, DT_SINGLELINE);
  // The box is computed the same way the display does, from the measured tip text and the card's
  // bottom.
  RECT box = AnswerBoxRect(r0, text, display_->GetDisplayedRect().bottom);
  cairo_surface_t* shot = driver_.Render();
  ASSERT_NE(shot, nullptr);
  int dark = 0, white = 0;
  // The one-pixel border of the box is skipped so that only its inside is counted.
  for (int y = box.top + 1; y < box.bottom - 1; ++y) {
    for (int x = box.left + 1; x < box.right - 1; ++x) {
      DWORD pixel = driver_.PixelAt({x, y}, false) & 0xFFFFFF;
      dark += Red(pixel) < 0x60 && Green(pixel) < 0x60 && (pixel & 0xFF) < 0x60;
      white += pixel == 0xFFFFFF;
    }
  }
  // At least a third of the box must be dark background, and more than 20 pure white pixels stand
  // for the text.
  EXPECT_GT(dark, box.Width() * box.Height() / 3);
  EXPECT_GT(white, 20);
}

}  // namespace
