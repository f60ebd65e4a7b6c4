// The drawing board and its tool bar in an offscreen window, worked with
// real presses and drags: strokes in the stroke layer, the saved PNG read
// back, typed text, moving a tall picture, the tools' colours, widths and
// cursors, the scroll bar for narrow pages, saves that fail and saves onto a
// drive that refuses modes.
#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/host_input.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/win/tests/mode_refusal.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/draw_handle_ctrl.h"

namespace {

using toolkit::MouseButton;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

const std::string kImages = testenv::BuildPath(BRELO_SKIN_DIR "/Images1/");

// Fills a fresh temporary folder's answer.png with one flat colour at the given size. RGB24
// carries no alpha, so the picture is opaque. Its green and blue channels lie far above IsRed's
// limits, so the picture alone never reads as red on screen.
std::string WritePicture(int width, int height) {
  std::string path = testenv::MakeTempDir() + "/answer.png";
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0.85, 0.88, 0.92);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  return path;
}

// 0xRRGGBB of the stroke layer at (x, y); white is "nothing".
std::uint32_t LayerAt(cairo_surface_t* layer, int x, int y) {
  // Cairo needs a flush before its pixel memory is read directly, or drawing still pending on the
  // surface may be missing from the data.
  cairo_surface_flush(layer);
  // Rows are addressed by the stride, which can be wider than width * 4. This assumes a 32-bit
  // pixel format, and x and y are not range-checked.
  const unsigned char* row = cairo_image_surface_get_data(layer) + y * cairo_image_surface_get_stride(layer);
  // The mask drops the top byte and keeps 0xRRGGBB in cairo's native-endian pixel order.
  return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
}

// White counts as empty, so a white mark on the layer is not counted as a stroke.
bool IsStroke(std::uint32_t rgb) { return rgb != 0xFFFFFF; }

// Example: the starting pen 0xED2329 gives R 237, G 35 and B 41, which is red. The picture's
// grey-blue fails on green and blue.
bool IsRed(std::uint32_t rgb) { return ((rgb >> 16) & 0xFF) > 200 && ((rgb >> 8) & 0xFF) < 90 && (rgb & 0xFF) < 90; }

// The rectangle is half-open: {0, 0, 800, 4} scans x 0 to 799 on rows 0 to 3, which is 3200
// pixels.
int CountStrokes(cairo_surface_t* layer, const RECT& area) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) count += IsStroke(LayerAt(layer, x, y));
  return count;
}

// Owns a cairo surface read from a file and frees it through cairo_surface_destroy. Alpha takes
// the top byte of the 32-bit pixel, which holds the alpha for the ARGB32 surfaces cairo makes from
// PNGs that have an alpha channel.
struct Png {
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface{nullptr, cairo_surface_destroy};
  int Width() const { return cairo_image_surface_get_width(surface.get()); }
  int Height() const { return cairo_image_surface_get_height(surface.get()); }
  std::uint32_t Alpha(int x, int y) const {
    const unsigned char* row = cairo_image_surface_get_data(surface.get()) + y * cairo_image_surface_get_stride(surface.get());
    return reinterpret_cast<const std::uint32_t*>(row)[x] >> 24;
  }
};

Png ReadPng(const std::string& path) {
  Png png;
  png.surface.reset(cairo_image_surface_create_from_png(path.c_str()));
  // This uses EXPECT rather than ASSERT so a failed load is reported with its path while the
  // caller still gets the surface back.
  EXPECT_EQ(cairo_surface_status(png.surface.get()), CAIRO_STATUS_SUCCESS) << path;
  return png;
}

// A window holding a DrawHandleCtrl with an answer picture of
// pictureWidth x pictureHeight, sized for the window's width.
class BoardWindow {
 public:
  // The order matters here. The resource path is set before the window is created. The root is the
  // DrawHandleCtrl made by the window_ factory, and the cast gives null if it is anything else.
  // The picture is set, then the board is sized for the window width, then the first render
  // creates the layers, without which Layer() is null.
  BoardWindow(int width, int height, int pictureWidth = 800, int pictureHeight = 600) {
    CPaintManagerUI::SetResourcePath(kImages);
    EXPECT_TRUE(window_.CreateSized(width, height));
    window_.ShowWindow(true, true);
    handle_ = dynamic_cast<DrawHandleCtrl*>(driver_.Manager().GetRoot());
    handle_->SetBoardImage(WritePicture(pictureWidth, pictureHeight), "");
    handle_->AdjustBoardSize(width, pictureWidth, pictureHeight);
    driver_.Render();  // the layers are made at the first paint
  }

  DrawHandleCtrl* Handle() const { return handle_; }
  DrawBoardCtrl* Board() const { return handle_->GetBoard(); }
  WindowDriver& Driver() { return driver_; }
  cairo_surface_t* Layer() const { return Board()->GetStrokeLayer(); }

  // A point of the board in window coordinates.
  POINT At(int x, int y) const { return {Board()->GetPos().left + x, Board()->GetPos().top + y}; }

  // Hovers at the first point with no button held, then presses there and requires the press to
  // hit the client area. It moves through the remaining points with the left button held and
  // releases at the last one. The path must not be empty, and a failed ASSERT here only returns
  // from Drag.
  void Drag(const std::vector<POINT>& path) {
    HWND hwnd = driver_.Hwnd();
    toolkit::SendMouseMove(hwnd, path.front(), 0);
    ASSERT_EQ(toolkit::SendButtonDown(hwnd, path.front(), MouseButton::Left, MK_LBUTTON), HTCLIENT);
    for (size_t i = 1; i < path.size(); ++i) toolkit::SendMouseMove(hwnd, path[i], MK_LBUTTON);
    toolkit::SendButtonUp(hwnd, path.back(), MouseButton::Left, 0);
  }
  // Clicks the integer midpoint of the control's rectangle, e.g. {10, 20, 50, 40} gives (30, 30).
  void ClickCentre(CControlUI* control) {
    RECT rc = control->GetPos();
    ASSERT_TRUE(driver_.Click(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
  }
  // The index is one of DrawHandleCtrl's tool constants, such as kEraser or kText.
  void Tool(int index) { ClickCentre(handle_->GetToolButton(index)); }

 private:
  // window_ is declared before driver_, so it is built first and the driver can take a reference
  // to it. Destruction runs in the reverse order.
  TestWindow window_{[](CPaintManagerUI&) { return new DrawHandleCtrl; }};
  WindowDriver driver_{window_};
  DrawHandleCtrl* handle_ = nullptr;
};

// An 820 x 760 window with the default 800 x 600 picture gives an 800 x 600 board. The third
// colour button and the first width button start selected, and the layer starts with no strokes.
TEST(DrawBoard, StartsWithARedPenOfWidthTwo) {
  BoardWindow board(820, 760);
  EXPECT_EQ(board.Board()->GetTool(), BoardTool::Pen);
  EXPECT_EQ(board.Board()->GetColor(), 0xFFED2329u);
  EXPECT_EQ(board.Board()->GetPenWidth(), 2);
  EXPECT_TRUE(board.Handle()->GetWidthButton(0)->IsSelected());
  EXPECT_TRUE(board.Handle()->GetColorButton(2)->IsSelected());
  EXPECT_EQ(board.Handle()->GetColorIndicator()->GetBkColor(), 0xffed2329u);
  EXPECT_EQ(board.Board()->GetPos().Width(), 800);
  EXPECT_EQ(board.Board()->GetPos().Height(), 600);
  ASSERT_NE(board.Layer(), nullptr);
  EXPECT_EQ(CountStrokes(board.Layer(), {0, 0, 800, 600}), 0);
}

TEST(DrawBoard, ThePenDrawsAndTheEraserMakesItsPartTransparentInTheSavedPng) {
  BoardWindow board(820, 760);
  // A horizontal pen stroke at y 100 through three points. Both segments are checked, at x 150 and
  // x 250.
  board.Drag({board.At(100, 100), board.At(200, 100), board.At(300, 100)});
  EXPECT_TRUE(IsRed(LayerAt(board.Layer(), 150, 100)));
  EXPECT_TRUE(IsRed(LayerAt(board.Layer(), 250, 100)));
  // The board shows the stroke over the picture.
  EXPECT_TRUE(IsRed(board.Driver().PixelAt(board.At(150, 100)) & 0xFFFFFF));

  board.Tool(DrawHandleCtrl::kEraser);
  EXPECT_EQ(board.Board()->GetTool(), BoardTool::Eraser);
  // Choosing the eraser also switches the width to 20, which is wide enough for the vertical pass
  // at x 180 to cut the line.
  EXPECT_EQ(board.Board()->GetPenWidth(), 20);
  board.Drag({board.At(180, 80), board.At(180, 120)});

  std::string path = testenv::MakeTempDir() + "/Doodle.png";
  ASSERT_TRUE(board.Handle()->SaveDrawing(path));
  Png png = ReadPng(path);
  ASSERT_EQ(png.Width(), 800);
  ASSERT_EQ(png.Height(), 600);
  // The saved PNG holds only the strokes. It is opaque where the line survives, and transparent
  // where the eraser cut it and at (400, 300), where the picture alone was.
  EXPECT_EQ(png.Alpha(130, 100), 0xFFu);
  EXPECT_EQ(png.Alpha(250, 100), 0xFFu);
  EXPECT_EQ(png.Alpha(180, 100), 0u);
  EXPECT_EQ(png.Alpha(400, 300), 0u);
  // Where the eraser went the picture shows through again.
  EXPECT_FALSE(IsRed(board.Driver().PixelAt(board.At(180, 100)) & 0xFFFFFF));

  // Laid over the picture again, the saved drawing comes back.
  board.Handle()->SetBoardImage(WritePicture(800, 600), path);
  // The render lets the board rebuild its layer from the drawing path given as SetBoardImage's
  // second argument.
  board.Driver().Render();
  EXPECT_TRUE(IsRed(LayerAt(board.Layer(), 130, 100)));
  EXPECT_FALSE(IsStroke(LayerAt(board.Layer(), 180, 100)));
}

// The saved size follows the 640 x 480 picture, not the board area. ASSERT inside the loop stops
// at the first opaque pixel and prints its coordinates, instead of up to 307200 failures.
TEST(DrawBoard, AnEmptyBoardSavesAFullyTransparentPngOfItsSize) {
  BoardWindow board(820, 760, 640, 480);
  std::string path = testenv::MakeTempDir() + "/empty.png";
  ASSERT_TRUE(board.Handle()->SaveDrawing(path));
  Png png = ReadPng(path);
  ASSERT_EQ(png.Width(), 640);
  ASSERT_EQ(png.Height(), 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(png.Alpha(x, y), 0u) << x << "," << y;
}

TEST(DrawBoard, StrokesStaySixPixelsInsideTheBorder) {
  BoardWindow board(820, 760);
  // The path starts at the corner (0, 0) and runs along all four edges. Every point is pulled 6
  // pixels in, so marks appear at 6 and at 794 = 800 - 6.
  board.Drag({board.At(0, 0), board.At(799, 1), board.At(799, 599), board.At(1, 599), board.At(1, 1)});
  cairo_surface_t* layer = board.Layer();
  // Points keep 6 pixels away; a 2-pixel pen reaches one pixel further,
  // its smoothing one more.
  for (const RECT& band : {RECT{0, 0, 800, 4}, RECT{0, 596, 800, 600}, RECT{0, 0, 4, 600}, RECT{796, 0, 800, 600}})
    EXPECT_EQ(CountStrokes(layer, band), 0) << band.left << "," << band.top;
  EXPECT_TRUE(IsStroke(LayerAt(layer, 400, 6)));
  EXPECT_TRUE(IsStroke(LayerAt(layer, 794, 300)));
  EXPECT_TRUE(IsStroke(LayerAt(layer, 6, 300)));
  EXPECT_TRUE(IsStroke(LayerAt(layer, 400, 594)));
}

// Choosing the text tool sets the colour to 0xFFFF0000. It disables the width buttons but not the
// colour buttons. The text box exists before any click and is tagged with its board.
TEST(DrawBoard, TheFirstClickOpensATextBoxTypingGrowsItTheSecondDrawsTheText) {
  BoardWindow board(820, 760);
  board.Tool(DrawHandleCtrl::kText);
  EXPECT_EQ(board.Board()->GetColor(), 0xFFFF0000u);
  EXPECT_FALSE(board.Handle()->GetWidthButton(0)->IsEnabled());
  EXPECT_TRUE(board.Handle()->GetColorButton(0)->IsEnabled());
  CRichEditUI* box = board.Board()->GetTextBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetName(), "UI_RICHEDIT_edittext");
  EXPECT_EQ(box->GetTag(), reinterpret_cast<UINT_PTR>(board.Board()));

  // The first click opens a 30 x 30 box with its top-left at the click, and the box takes the
  // focus.
  ASSERT_TRUE(board.Driver().Click(board.At(100, 100)));
  ASSERT_TRUE(box->IsVisible());
  EXPECT_EQ(box->GetPos(), (RECT{board.At(100, 100).x, board.At(100, 100).y, board.At(130, 130).x, board.At(130, 130).y}));
  EXPECT_TRUE(box->IsFocused());
  EXPECT_FALSE(board.Board()->IsTextBoxWaiting());

  // Mixed ASCII and CJK input makes the box grow to the right while its top-left stays fixed.
  // Nothing reaches the layer until the box is committed.
  board.Driver().Type("Good work! 写得很好");
  EXPECT_EQ(box->GetText(), "Good work! 写得很好");
  RECT grown = box->GetPos();
  EXPECT_GT(grown.Width(), 100);
  EXPECT_EQ(grown.left, board.At(100, 100).x);
  EXPECT_EQ(grown.top, board.At(100, 100).y);
  EXPECT_EQ(CountStrokes(board.Layer(), {0, 0, 800, 600}), 0);

  // A second click elsewhere commits the text. The box is hidden and emptied, and the text is
  // drawn in red within the grown box's area.
  ASSERT_TRUE(board.Driver().Click(board.At(500, 400)));
  EXPECT_FALSE(box->IsVisible());
  EXPECT_EQ(box->GetText(), "");
  EXPECT_TRUE(board.Board()->IsTextBoxWaiting());
  // At(0, 0) is the board's origin in window coordinates, so this offset turns the box's window
  // rectangle into layer coordinates.
  RECT drawn = OffsetRect(grown, -board.At(0, 0).x, -board.At(0, 0).y);
  int red = 0;
  for (int y = drawn.top; y < drawn.bottom; ++y)
    for (int x = drawn.left; x < drawn.right; ++x) red += IsRed(LayerAt(board.Layer(), x, y));
  EXPECT_GT(red, 40);
  EXPECT_EQ(CountStrokes(board.Layer(), {0, 0, 800, 600}),
            CountStrokes(board.Layer(), drawn));  // nothing outside the box
}

TEST(DrawBoard, AGrowingTextBoxKeepsTenPixelsFromTheBoardsRightEdge) {
  BoardWindow board(820, 760);
  board.Tool(DrawHandleCtrl::kText);
  // The click at x 760 is only 40 pixels from the board's 800-wide right edge, so typing would
  // grow the box past it. The right side is held at the board's right minus 10.
  ASSERT_TRUE(board.Driver().Click(board.At(760, 100)));
  board.Driver().Type("a comment near the edge");
  EXPECT_EQ(board.Board()->GetTextBox()->GetPos().right, board.Board()->GetPos().right - 10);
}

// pictureHeight is the picture's height. dragBy is the vertical drag distance, negative meaning
// upward. offset is the expected picture offset in y.
struct PanCase {
  int pictureHeight;
  int dragBy;
  int offset;
};

TEST(DrawBoard, MovingThePictureStopsAtItsBottomAndAShortPictureDoesNotMove) {
  // With a 704-high area, a 1200 picture can move up at most 704 - 1200 = -496, so -500 clamps to
  // -496. A downward drag of 200 clamps to 0. The 300 and 704 pictures are no taller than the area
  // and stay put.
  for (const PanCase& c : {PanCase{1200, -500, -496}, PanCase{1200, -300, -300}, PanCase{1200, 200, 0},
                           PanCase{300, -200, 0}, PanCase{704, -100, 0}}) {
    SCOPED_TRACE(testing::Message() << c.pictureHeight << " by " << c.dragBy);
    // The board area is 760 - 56 = 704 pixels high.
    BoardWindow board(820, 760, 400, c.pictureHeight);
    ASSERT_EQ(board.Handle()->GetBoardArea()->GetHeight(), 704);
    board.Tool(DrawHandleCtrl::kMovePicture);
    EXPECT_EQ(board.Board()->GetTool(), BoardTool::MovePicture);
    // Upward drags start low but still on the picture: 650 for the 1200 and 704 pictures, 300 - 20
    // = 280 for the short one. Downward drags start at 50.
    const int from = c.dragBy < 0 ? std::min(650, c.pictureHeight - 20) : 50;
    board.Drag({board.At(200, from), board.At(200, from + c.dragBy / 2), board.At(200, from + c.dragBy)});
    EXPECT_EQ(board.Board()->GetPictureOffset().y, c.offset);
    EXPECT_EQ(board.Board()->GetPictureOffset().x, 0);
    // A moved picture shows from y = -offset down. For example, an offset of -300 must give
    // "source='0,300,400,1200'" in the background image string.
    if (c.offset != 0) {
      const int up = -c.offset;
      EXPECT_NE(board.Board()->GetBkImage().find("source='0," + std::to_string(up) + ",400," +
                                                std::to_string(c.pictureHeight) + "'"),
                std::string::npos)
          << board.Board()->GetBkImage();
    }
  }
}

TEST(DrawBoard, StrokesMoveWithThePicture) {
  // The picture is 1200 high, so it can move up. After moving it by -200, the layer follows
  // picture coordinates.
  BoardWindow board(820, 760, 400, 1200);
  board.Tool(DrawHandleCtrl::kMovePicture);
  board.Drag({board.At(200, 600), board.At(200, 400)});
  ASSERT_EQ(board.Board()->GetPictureOffset().y, -200);
  board.Tool(DrawHandleCtrl::kPen);
  board.Drag({board.At(100, 100), board.At(150, 100)});
  // Drawn 100 pixels below the board's top, 300 below the picture's.
  EXPECT_TRUE(IsRed(LayerAt(board.Layer(), 120, 300)));
  EXPECT_FALSE(IsStroke(LayerAt(board.Layer(), 120, 100)));
  // On screen the stroke still appears where it was drawn, at board y 100, because the layer is
  // shown shifted with the picture.
  EXPECT_TRUE(IsRed(board.Driver().PixelAt(board.At(120, 100)) & 0xFFFFFF));
}

// available is the window width. bar says whether the horizontal scroll bar shows. range is the
// expected horizontal scroll range.
struct WidthCase {
  int available;
  bool bar;
  int range;
};

TEST(DrawBoard, APageNarrowerThanEightHundredGetsAScrollBarForTheDifference) {
  // The board stays 800 wide, so a 700-wide page scrolls by 800 - 700 = 100. At 800 and 1000 there
  // is no bar and the range is 0.
  for (const WidthCase& c : {WidthCase{700, true, 100}, WidthCase{800, false, 0}, WidthCase{1000, false, 0}}) {
    SCOPED_TRACE(c.available);
    BoardWindow board(c.available, 760);
    // Runs a layout pass so the bar's visibility and the scroll range are current before they are
    // read.
    board.Driver().Manager().UpdateLayout();
    CScrollBarUI* bar = board.Handle()->GetBoardArea()->GetHorizontalScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->IsVisible(), c.bar);
    EXPECT_EQ(board.Handle()->GetBoardArea()->GetScrollRange().cx, c.range);
    EXPECT_EQ(board.Handle()->GetBoardArea()->GetScrollPos().cx, 0);
    EXPECT_EQ(bar->GetFixedHeight(), 22);
    EXPECT_FALSE(bar->GetShowButton1());
    // The two stretch controls show only when there is no scroll bar.
    EXPECT_EQ(board.Driver().Find("ui_stretch_pcon1")->IsVisible(), !c.bar);
    EXPECT_EQ(board.Driver().Find("ui_stretch_pcon2")->IsVisible(), !c.bar);
    EXPECT_EQ(board.Board()->GetPos().Width(), 800);
    EXPECT_EQ(board.Board()->GetPos().Height(), 600);
    if (c.bar) {
      // Scrolled to the end, the board's right edge meets the area's.
      board.Handle()->GetBoardArea()->SetScrollPos({100, 0});
      // Changing the scroll position alone does not move the board; this layout pass places it
      // again.
      board.Driver().Manager().UpdateLayout();
      EXPECT_EQ(board.Board()->GetPos().right, board.Handle()->GetBoardArea()->GetPos().right);
    }
  }
}

TEST(DrawBoard, ThePenAfterOtherColoursAndWidthsIsRedOfWidthTwoAgain) {
  BoardWindow board(820, 760);
  // Picking the fifth colour changes both the board's colour and the indicator. The third width
  // button gives a pen width of 6.
  board.ClickCentre(board.Handle()->GetColorButton(4));
  EXPECT_EQ(board.Board()->GetColor(), 0xFF00A451u);
  EXPECT_EQ(board.Handle()->GetColorIndicator()->GetBkColor(), 0xff00a451u);
  board.ClickCentre(board.Handle()->GetWidthButton(2));
  EXPECT_EQ(board.Board()->GetPenWidth(), 6);
  board.Tool(DrawHandleCtrl::kEraser);
  EXPECT_FALSE(board.Handle()->GetColorButton(1)->IsEnabled());
  board.ClickCentre(board.Handle()->GetColorButton(1));  // disabled: no effect
  EXPECT_EQ(board.Board()->GetColor(), 0xFFFFFFFFu);

  // Switching back to the pen restores width 2 and re-selects the first width and third colour
  // buttons. The indicator shows 0xffed2329 while the board's colour reads 0xFFFF0000, and the
  // text box's colour follows the board's.
  board.Tool(DrawHandleCtrl::kPen);
  EXPECT_EQ(board.Board()->GetTool(), BoardTool::Pen);
  EXPECT_EQ(board.Board()->GetColor(), 0xFFFF0000u);
  EXPECT_EQ(board.Board()->GetPenWidth(), 2);
  EXPECT_TRUE(board.Handle()->GetWidthButton(0)->IsSelected());
  EXPECT_TRUE(board.Handle()->GetColorButton(2)->IsSelected());
  EXPECT_EQ(board.Handle()->GetColorIndicator()->GetBkColor(), 0xffed2329u);
  EXPECT_TRUE(board.Handle()->GetColorButton(1)->IsEnabled());
  EXPECT_EQ(board.Board()->GetTextBox()->GetTextColor(), 0xFFFF0000u);
}

TEST(DrawBoard, ClearRemovesEveryStrokeAndLeavesNoToolToDrawWith) {
  BoardWindow board(820, 760);
  board.Drag({board.At(100, 100), board.At(300, 200)});
  ASSERT_GT(CountStrokes(board.Layer(), {0, 0, 800, 600}), 0);
  // Clear empties the layer and leaves tool None. After that, the drag below draws nothing and the
  // click below opens no text box.
  board.Tool(DrawHandleCtrl::kClear);
  EXPECT_EQ(board.Board()->GetTool(), BoardTool::None);
  EXPECT_EQ(CountStrokes(board.Layer(), {0, 0, 800, 600}), 0);
  board.Drag({board.At(100, 300), board.At(300, 300)});
  // The click's result is not checked; only its effects are.
  board.Driver().Click(board.At(400, 400));
  EXPECT_EQ(CountStrokes(board.Layer(), {0, 0, 800, 600}), 0);
  EXPECT_FALSE(board.Board()->GetTextBox()->IsVisible());
}

TEST(DrawBoard, AnArrowIsPreviewedWhileDraggedAndDrawnOnRelease) {
  BoardWindow board(820, 760);
  board.Tool(DrawHandleCtrl::kArrow);
  HWND hwnd = board.Driver().Hwnd();
  // The press and move are sent by hand rather than through Drag, so the preview can be checked
  // before the release.
  toolkit::SendMouseMove(hwnd, board.At(100, 300), 0);
  toolkit::SendButtonDown(hwnd, board.At(100, 300), MouseButton::Left, MK_LBUTTON);
  toolkit::SendMouseMove(hwnd, board.At(400, 300), MK_LBUTTON);
  // While the button is held, the arrow exists only on screen; the layer is still empty.
  EXPECT_EQ(CountStrokes(board.Layer(), {0, 0, 800, 600}), 0);
  EXPECT_TRUE(IsRed(board.Driver().PixelAt(board.At(250, 300)) & 0xFFFFFF));
  toolkit::SendButtonUp(hwnd, board.At(400, 300), MouseButton::Left, 0);
  EXPECT_TRUE(IsRed(LayerAt(board.Layer(), 250, 300)));
  // The head: 8 pen widths across at its base, the tip at the end point.
  EXPECT_TRUE(IsRed(LayerAt(board.Layer(), 392, 295)));
  EXPECT_TRUE(IsRed(LayerAt(board.Layer(), 392, 305)));
  EXPECT_FALSE(IsStroke(LayerAt(board.Layer(), 250, 295)));
  EXPECT_FALSE(IsStroke(LayerAt(board.Layer(), 405, 300)));
}

// tool is a DrawHandleCtrl tool index. hover and drag are the board cursor ids expected for each
// state.
struct CursorCase {
  int tool;
  int hover;  // over the board, no button held
  int drag;   // while dragging
};

// Each case gets a fresh window. Hovering is checked both on the board's cursor id and on the
// host's cursor, dragging only on the host's. The picture-move tool is the one whose cursor
// changes, from hand to grab.
TEST(DrawBoard, EachToolShowsItsCursor) {
  const CursorCase cases[] = {
      {DrawHandleCtrl::kPen, kBoardCursorPen, kBoardCursorPen},
      {DrawHandleCtrl::kEraser, kBoardCursorEraser, kBoardCursorEraser},
      {DrawHandleCtrl::kArrow, kBoardCursorArrow, kBoardCursorArrow},
      {DrawHandleCtrl::kMovePicture, kBoardCursorHand, kBoardCursorGrab},
  };
  for (const CursorCase& c : cases) {
    SCOPED_TRACE(c.tool);
    BoardWindow board(820, 760);
    board.Tool(c.tool);
    board.Driver().MoveTo(board.At(300, 300));
    EXPECT_EQ(board.Board()->GetCursorId(), c.hover);
    EXPECT_EQ(board.Driver().Host().Cursor(), c.hover);
    HWND hwnd = board.Driver().Hwnd();
    toolkit::SendButtonDown(hwnd, board.At(300, 300), MouseButton::Left, MK_LBUTTON);
    toolkit::SendMouseMove(hwnd, board.At(320, 280), MK_LBUTTON);
    EXPECT_EQ(board.Driver().Host().Cursor(), c.drag);
    // Releasing ends the drag before the window of this iteration is torn down.
    toolkit::SendButtonUp(hwnd, board.At(320, 280), MouseButton::Left, 0);
  }
}

TEST(DrawBoard, ASaveThatCannotBeWrittenAnswersFalseAndKeepsTheOldFile) {
  BoardWindow board(820, 760);
  board.Drag({board.At(100, 100), board.At(700, 500), board.At(100, 500)});
  const std::string folder = testenv::MakeTempDir();
  // The subfolder "missing" does not exist, so the save has nowhere to write.
  EXPECT_FALSE(board.Handle()->SaveDrawing(folder + "/missing/Doodle.png"));

  // The file system refuses to take more than a few bytes from us.
  const std::string path = folder + "/Doodle.png";
  testenv::WriteFile(path, "an older drawing");
  // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring the
  // signal makes the write fail with an error instead, so SaveDrawing can return.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit tight = before;
  // A 64-byte limit is far below the size of the PNG for the three-point stroke.
  tight.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  const bool saved = board.Handle()->SaveDrawing(path);
  // The old limit is restored right after the save, before any check, so gtest's output and the
  // later save are not cut short.
  setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_FALSE(saved);
  EXPECT_EQ(testenv::ReadFile(path), "an older drawing");
  // No half-written file is left beside it.
  int files = 0;
  // Only regular files count. One file means the older drawing stayed and no partly written
  // temporary is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
  // With room again the drawing replaces it.
  EXPECT_TRUE(board.Handle()->SaveDrawing(path));
  EXPECT_EQ(ReadPng(path).Width(), 800);
}

// The marking page saves the drawing in the data folder, on the drive the
// program runs from: a FAT drive of another owner refuses any mode, and the
// drawing is saved all the same. A file system with modes that refuses one
// keeps the old drawing.
TEST(DrawBoard, ASaveGoesOnWhereOnlyADriveWithoutModesRefusesTheMode) {
  BoardWindow board(820, 760);
  board.Drag({board.At(100, 100), board.At(700, 500)});
  // For each place, RefusedModes makes mode changes fail in the manner of place.refusal for as
  // long as it lives. The save must succeed exactly where the place keeps no modes.
  for (const testmodes::Place& place : testmodes::kPlaces) {
    SCOPED_TRACE(place.name);
    const std::string folder = testenv::MakeTempDir();
    const std::string path = folder + "/Doodle.png";
    testenv::WriteFile(path, "an older drawing");
    bool saved = false;
    {
      // The scope ends before the checks, so reading the files back happens without the refusal.
      testmodes::RefusedModes refused(place.refusal);
      saved = board.Handle()->SaveDrawing(path);
    }
    EXPECT_EQ(saved, !place.keepsModes);
    if (place.keepsModes) {
      EXPECT_EQ(testenv::ReadFile(path), "an older drawing");
    } else {
      EXPECT_EQ(ReadPng(path).Width(), 800);
    }
    // Whichever way the save ends, the folder must hold only Doodle.png.
    EXPECT_EQ(testenv::FolderEntries(folder), std::vector<std::string>{"Doodle.png"}) << "no temporary left";
  }
}

TEST(DrawBoard, SavingBeforeTheBoardWasEverPaintedWritesNothing) {
  CPaintManagerUI::SetResourcePath(kImages);
  // Without a window the control is never painted, so its layers are never made and the save must
  // fail without creating a file.
  DrawHandleCtrl handle;  // never shown
  const std::string path = testenv::MakeTempDir() + "/Doodle.png";
  EXPECT_FALSE(handle.SaveDrawing(path));
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
