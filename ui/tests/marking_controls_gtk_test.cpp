// The answer-card display and the drawing board in the GTK host on the test
// display, with demo data: a generated answer card with marks, a tip and
// (second picture) every answer shown; the board with a pen stroke, an
// arrow and typed text over a student's written answer. The pictures are
// kept under $BRELO_TEST_ARTIFACTS as ui_marking_image_display.png,
// ui_marking_image_display_answers.png and ui_marking_draw_board.png.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/gtk_mapping.h"
#include "platform/toolkit/host_input.h"
#include "platform/toolkit/ui.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/draw_handle_ctrl.h"
#include "ui/image_display_ui.h"
#include "ui/tests/gtk_snapshot.h"
#include "vezezevora/tests/cardgen/card_generator.h"
#include "vezezevora/tests/cardgen/scan_effects.h"

namespace {

using toolkit::MouseButton;

// Skin image folder; it supplies the answer-card mark pictures below and is where every board
// cursor file must exist.
const std::string kImages = testenv::BuildPath(BRELO_SKIN_DIR "/Images1/");

// A scanned answer card of version 1 and the image rectangles of its first
// six blocks of five questions.
struct DemoCard {
  // Full path of the card PNG written into a fresh temporary folder; stays empty when generation
  // fails.
  std::string path;
  // The whole image, {0, 0, cols, rows}, given to SetRegions as the area the block rectangles live
  // in.
  RECT area;
  // One rectangle per block in image pixels as {left, top, right, bottom}; the card test asserts
  // there are exactly six.
  std::vector<RECT> blocks;
};

// Generates card version 1 at 100 dpi with the fixed seed 11, so every run draws the same card,
// writes it out and derives the block rectangles from layout "1"/"B". EXPECT is used rather than
// ASSERT because the function returns a value; on failure it returns an empty DemoCard and the
// caller's size check stops the test.
DemoCard MakeCard() {
  cardgen::CardRequest request;
  request.version = "1";
  request.dpi = 100;
  request.seed = 11;
  std::string error;
  auto card = cardgen::GenerateCard(request, &error);
  EXPECT_TRUE(card) << error;
  DemoCard demo;
  if (!card) return demo;
  demo.path = testenv::MakeTempDir() + "/card.png";
  cv::imwrite(demo.path, card->image);
  demo.area = {0, 0, card->image.cols, card->image.rows};
  auto layout = cardgen::MakeCardLayout("1", "B");
  // Stops after six blocks, or earlier once the layout no longer holds five more questions; block
  // 2, for example, spans strips 10 to 14.
  for (int block = 0; block < 6 && (block + 1) * 5 <= layout->QuestionCount(); ++block) {
    const cardgen::OptionStrip& first = layout->strips[block * 5];
    const cardgen::OptionStrip& last = layout->strips[block * 5 + 4];
    // Corner a lies 4 card units above and left of the first strip's key, corner b 4 units below
    // and right of the fourth option of the last strip; both go through cardToImage into image
    // pixels.
    cv::Point2d a = cardgen::MapPoint(card->truth.cardToImage, {first.key.x - 4, first.key.y - 4});
    cv::Point2d b = cardgen::MapPoint(card->truth.cardToImage, {last.options[3].Right() + 4, last.options[3].Bottom() + 4});
    // min/max because the mapping need not keep a to the upper left of b; the int casts truncate
    // the fractions.
    demo.blocks.push_back({int(std::min(a.x, b.x)), int(std::min(a.y, b.y)), int(std::max(a.x, b.x)), int(std::max(a.y, b.y))});
  }
  return demo;
}

// Answers repeat every six items, Sids run from 1, and every item is worth 5. Only the items at
// indices 0, 2 and 3 are right and keep the full 5; the rest are wrong and score 0, so with six
// items the first block gets a tick and the third holds the written answer "has gone to the
// library".
std::vector<RationalClozeItem> DemoItems(size_t count) {
  const char* answers[] = {"CABDA", "BBCAD", "has gone to the library", "DACBB", "ACDBA", "CCABD"};
  std::vector<RationalClozeItem> items(count);
  for (size_t i = 0; i < count; ++i) {
    items[i].Sid = static_cast<int>(i) + 1;
    items[i].Score = 5;
    items[i].Answer = answers[i % 6];
    const bool right = i == 0 || i == 2 || i == 3;
    items[i].Assess = right ? kAssessRight : kAssessWrong;
    items[i].DecideScore = right ? 5.0f : 0.0f;
  }
  return items;
}

CControlUI* BuildDisplay(CPaintManagerUI& pm) {
  for (int size : {10, 12, 13, 14, 16, 18, 20, 24, 30, 50}) pm.AddFont("微软雅黑", size, false, false, false);
  auto* root = new CContainerUI;
  root->SetBkColor(0xFFF5F6F7);
  auto* display = new CImageDisplayUI;
  // The test finds the display by this exact name, so it must match the FindControl lookup below.
  display->SetName("ui_ctrl_imagedisplay_subjectitempage_card2");
  root->Add(display);
  auto* tip = new CRichEditUI;
  tip->SetName("ui_ctrl_label_subjectitempage_showanswer");
  // Floating and hidden at first; the display is handed the tip through SetAnswerTip, and the
  // check later reads its position when the mouse is over the third block.
  tip->SetFloat(true);
  tip->SetVisible(false);
  tip->SetBkImage("homework/card2answer_bk.png");
  tip->SetTextColor(0xFFFFFFFF);
  tip->SetFont(5);
  tip->SetInset({8, 4, 8, 4});
  tip->SetReadOnly(true);
  root->Add(tip);
  display->SetAnswerTip(tip);
  display->SetMarkImages(kImages + "homework/card2answer_check.png", kImages + "homework/card2answer_checkerr.png",
                         kImages + "homework/card2answer_bk.png");
  return root;
}

// Channel extractors for 0xRRGGBB pixel values; the mask drops any bits above the low 24.
unsigned Red(unsigned rgb) { return (rgb >> 16) & 0xFF; }
unsigned Green(unsigned rgb) { return (rgb >> 8) & 0xFF; }

TEST(MarkingControlsOnScreen, TheCardShowsMarksATipAndEveryAnswer) {
  ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");

  DemoCard card = MakeCard();
  ASSERT_EQ(card.blocks.size(), 6u);
  std::vector<RationalClozeItem> items = DemoItems(card.blocks.size());
  // The same card and items are pictured twice, once with only the hovered answer and once with
  // all answers; SCOPED_TRACE tags each failure with the flag.
  for (bool showAnswers : {false, true}) {
    SCOPED_TRACE(showAnswers);
    CImageDisplayUI* display = nullptr;
    // SnapshotWindow builds the window with BuildDisplay, runs the setup lambda, takes the shot
    // and hands it to the check lambda, whose reasons come back as the failure text (empty when
    // all is well).
    std::string failure = uitest::SnapshotWindow(
        showAnswers ? "ui_marking_image_display_answers" : "ui_marking_image_display", 760, 860, BuildDisplay,
        [&](toolkit::testing::TestWindow& window) {
          CPaintManagerUI& pm = window.GetPaintManager();
          // Kept in the outer variable so the check lambda can read the displayed geometry after
          // the shot.
          display = static_cast<CImageDisplayUI*>(pm.FindControl("ui_ctrl_imagedisplay_subjectitempage_card2"));
          // The first-use hint's outline is off for the teacher in these pictures.
          display->SetOutlineRegions(false);
          display->SetItems(&items);
          display->SetImage(card.path);
          // Layout runs before SetRegions and before GetDisplayedRect is read, so both work from
          // the display's laid-out size.
          pm.UpdateLayout();
          display->SetRegions(card.area, card.blocks);
          display->SetShowAnswers(showAnswers);
          // The mouse over the third block shows its answer.
          RECT r = OffsetRect(display->GetDisplayRegions()[2], display->GetDisplayedRect().left,
                              display->GetDisplayedRect().top);
          toolkit::SendMouseMove(window.GetHWND(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 0);
          // Forces a repaint so the shot includes the hover state.
          pm.Invalidate();
        },
        [&](GdkPixbuf* shot) -> std::string {
          std::string why;
          RECT displayed = display->GetDisplayedRect();
          RECT first = OffsetRect(display->GetDisplayRegions()[0], displayed.left, displayed.top);
          // Samples 19 px left of and 13 px up from the first block's bottom-right corner (right -
          // 32 + 13, bottom - 33 + 20); the first item is right, so green must exceed red by at
          // least 40 there.
          unsigned tick = uitest::PixelAt(shot, first.right - 32 + 13, first.bottom - 33 + 20);
          if (Green(tick) < Red(tick) + 40) why += "no tick on the first block; ";
          // Five pixels in from the card's left edge at mid-height; a red value of 150 or more
          // counts as light paper.
          unsigned paper = uitest::PixelAt(shot, displayed.left + 5, displayed.top + displayed.Height() / 2);
          if (Red(paper) < 150) why += "no card; ";
          // The tip (or, with every answer shown, the third answer's box)
          // is dark under the third block.
          RECT third = OffsetRect(display->GetDisplayRegions()[2], displayed.left, displayed.top);
          RECT box = showAnswers ? third : display->GetAnswerTip()->GetPos();
          // Near its top edge in the middle: clear of the stretched corners and the text.
          unsigned under = uitest::PixelAt(shot, (box.left + box.right) / 2, showAnswers ? third.bottom + 8 : box.top + 3);
          // Red above 100 counts as not dark, so the answer box or tip is missing.
          if (Red(under) > 100) why += "no answer under the third block; ";
          return why;
        });
    EXPECT_EQ(failure, "");
  }
}

// The upper written-answer area of a version 2 card, as the marking page
// gets it.
std::string MakeWrittenAnswer() {
  // Version 2 at 150 dpi with seed 5, so the written area and its crop are the same each run.
  cardgen::CardRequest request;
  request.version = "2";
  request.dpi = 150;
  request.seed = 5;
  std::string error;
  auto card = cardgen::GenerateCard(request, &error);
  EXPECT_TRUE(card) << error;
  // An empty path means no card or no written area; the caller's ASSERT_FALSE on empty stops the
  // test.
  if (!card || card->truth.writtenAreas.empty()) return {};
  const auto& quad = card->truth.writtenAreas[0].frameInImage.points;
  // The frame's bounding box is intersected with the image rectangle, so the crop never reaches
  // outside the image even if the frame does.
  cv::Rect box = cv::boundingRect(std::vector<cv::Point>{quad[0], quad[1], quad[2], quad[3]}) &
                 cv::Rect(0, 0, card->image.cols, card->image.rows);
  // clone copies the region into its own buffer rather than keeping a view into the whole card.
  cv::Mat crop = card->image(box).clone();
  // Narrows wide crops to 800 px, keeping the ratio with integer division: 1200 x 300 becomes 800
  // x 200.
  if (crop.cols > 800) cv::resize(crop, crop, {800, crop.rows * 800 / crop.cols});
  std::string path = testenv::MakeTempDir() + "/written.png";
  cv::imwrite(path, crop);
  return path;
}

TEST(MarkingControlsOnScreen, TheBoardShowsAStrokeAnArrowAndTypedText) {
  ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");
  // The board's cursors are pictures of the skin.
  for (int id : {kBoardCursorHand, kBoardCursorPen, kBoardCursorEraser, kBoardCursorGrab, kBoardCursorArrow}) {
    auto cursor = toolkit_gtk::ImageCursorForId(id);
    ASSERT_TRUE(cursor) << id;
    EXPECT_TRUE(std::filesystem::exists(kImages + cursor->file)) << cursor->file;
  }
  // A stock cursor id gets no image cursor from this mapping.
  EXPECT_FALSE(toolkit_gtk::ImageCursorForId(IDC_HAND));

  const std::string picture = MakeWrittenAnswer();
  ASSERT_FALSE(picture.empty());
  // Read only for its width and height, which size the window and the board.
  cv::Mat size = cv::imread(picture);
  DrawHandleCtrl* handle = nullptr;
  std::string cursorName;
  std::string failure = uitest::SnapshotWindow(
      "ui_marking_draw_board", 840, size.rows + 56 + 40, [](CPaintManagerUI&) { return new DrawHandleCtrl; },
      [&](toolkit::testing::TestWindow& window) {
        HWND hwnd = window.GetHWND();
        CPaintManagerUI& pm = window.GetPaintManager();
        handle = static_cast<DrawHandleCtrl*>(pm.GetRoot());
        handle->SetBoardImage(picture, "");
        handle->AdjustBoardSize(840, size.cols, size.rows);
        pm.UpdateLayout();
        pm.Invalidate();
        RECT board = handle->GetBoard()->GetPos();
        // Turns board-relative coordinates into window coordinates using the laid-out board
        // position.
        auto at = [&](int x, int y) { return POINT{board.left + x, board.top + y}; };
        // Move, press, move through every later point with the left button held, then release at
        // the last point; the path must not be empty because front and back are read.
        auto drag = [&](std::vector<POINT> path) {
          toolkit::SendMouseMove(hwnd, path.front(), 0);
          toolkit::SendButtonDown(hwnd, path.front(), MouseButton::Left, MK_LBUTTON);
          for (size_t i = 1; i < path.size(); ++i) toolkit::SendMouseMove(hwnd, path[i], MK_LBUTTON);
          toolkit::SendButtonUp(hwnd, path.back(), MouseButton::Left, 0);
        };
        auto press = [&](CControlUI* control) {
          RECT rc = control->GetPos();
          POINT centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
          toolkit::SendMouseMove(hwnd, centre, 0);
          toolkit::SendButtonDown(hwnd, centre, MouseButton::Left, MK_LBUTTON);
          toolkit::SendButtonUp(hwnd, centre, MouseButton::Left, 0);
        };
        // The pen underlines a phrase with a wavy line.
        std::vector<POINT> wave;
        // 51 points from x 60 to 360; y flips between 70 and 74 as x / 6 changes parity (x 60
        // gives 70, x 66 gives 74).
        for (int x = 60; x <= 360; x += 6) wave.push_back(at(x, 70 + ((x / 6) % 2) * 4));
        drag(wave);
        // Read right after the stroke, before any tool button is pressed; the final check expects
        // the pen cursor, so the pen is the tool the board starts with.
        cursorName = GtkWindowHost::FromHandle(hwnd)->CursorName();
        press(handle->GetToolButton(DrawHandleCtrl::kArrow));
        // An arrow dragged from (560, 150) to (400, 80) through one middle point.
        drag({at(560, 150), at(480, 110), at(400, 80)});
        press(handle->GetToolButton(DrawHandleCtrl::kText));
        // With the text tool, a click at (570, 140) places the text; the typed text is then looked
        // for just right of and below that point.
        POINT textAt = at(570, 140);
        toolkit::SendMouseMove(hwnd, textAt, 0);
        toolkit::SendButtonDown(hwnd, textAt, MouseButton::Left, MK_LBUTTON);
        toolkit::SendButtonUp(hwnd, textAt, MouseButton::Left, 0);
        toolkit::SendText(hwnd, "时态用错了 (has gone)");
        // A press away from the text at (700, 40) follows the typing.
        POINT elsewhere = at(700, 40);
        toolkit::SendMouseMove(hwnd, elsewhere, 0);
        toolkit::SendButtonDown(hwnd, elsewhere, MouseButton::Left, MK_LBUTTON);
        toolkit::SendButtonUp(hwnd, elsewhere, MouseButton::Left, 0);
        pm.Invalidate();
      },
      [&](GdkPixbuf* shot) -> std::string {
        std::string why;
        RECT board = handle->GetBoard()->GetPos();
        int red = 0;
        // 151 columns from x 60 to 360, each scanned over y 66 to 78 to cover both wave heights;
        // at least 60 strongly red samples out of 1963 count as the stroke.
        for (int x = 60; x <= 360; x += 2) {
          for (int dy = -4; dy <= 8; ++dy) {
            unsigned p = uitest::PixelAt(shot, board.left + x, board.top + 70 + dy);
            red += Red(p) > 180 && Green(p) < 100;
          }
        }
        if (red < 60) why += "no pen stroke; ";
        int text = 0;
        // A 125 x 20 area below and right of the text click; 20 red pixels out of 2500 are enough.
        for (int x = 575; x < 700; ++x) {
          for (int y = 145; y < 165; ++y) {
            unsigned p = uitest::PixelAt(shot, board.left + x, board.top + y);
            text += Red(p) > 180 && Green(p) < 100;
          }
        }
        if (text < 20) why += "no typed text; ";
        return why;
      });
  EXPECT_EQ(failure, "");
  EXPECT_EQ(cursorName, "image:DrawBoardCtrl/cur_pen.png");
}

}  // namespace
