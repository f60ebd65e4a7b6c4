// The GTK host's translations as tables: keys, modifiers, cursors, sizing
// edges and the rounded outline of a window.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/toolkit/gtk/gtk_mapping.h"
#include "platform/toolkit/key_mapping.h"
#include "platform/toolkit/testing/print.h"

namespace {

using namespace toolkit_gtk;
// GDK's key names against the shared table, which spells them as X keysyms.
using namespace toolkit;

// Each GDK key value must give the listed Windows virtual key. Lower and upper case letters both
// give the capital's code. The keypad's Enter and Left give the same keys as the main block.
// Shifted '!' gives the digit key '1' it sits on. Shift_L and Control_R give the side-less
// VK_SHIFT and VK_CONTROL. F12 as VK_F1 + 11 and KP_7 as VK_NUMPAD0 + 7 rely on those codes being
// consecutive.
TEST(GtkKeyMapping, KeyValuesBecomeTheVirtualKeysWindowsNamesThemBy) {
  struct Case {
    guint keyval;
    UINT vk;
  };
  const Case cases[] = {
      {GDK_KEY_a, 'A'},           {GDK_KEY_A, 'A'},          {GDK_KEY_z, 'Z'},
      {GDK_KEY_0, '0'},           {GDK_KEY_9, '9'},          {GDK_KEY_exclam, '1'},
      {GDK_KEY_Return, VK_RETURN}, {GDK_KEY_KP_Enter, VK_RETURN}, {GDK_KEY_Escape, VK_ESCAPE},
      {GDK_KEY_Tab, VK_TAB},      {GDK_KEY_ISO_Left_Tab, VK_TAB}, {GDK_KEY_BackSpace, VK_BACK},
      {GDK_KEY_Delete, VK_DELETE}, {GDK_KEY_Insert, VK_INSERT}, {GDK_KEY_Home, VK_HOME},
      {GDK_KEY_End, VK_END},      {GDK_KEY_Page_Up, VK_PRIOR}, {GDK_KEY_Page_Down, VK_NEXT},
      {GDK_KEY_Left, VK_LEFT},    {GDK_KEY_Up, VK_UP},       {GDK_KEY_Right, VK_RIGHT},
      {GDK_KEY_Down, VK_DOWN},    {GDK_KEY_KP_Left, VK_LEFT}, {GDK_KEY_space, VK_SPACE},
      {GDK_KEY_Shift_L, VK_SHIFT}, {GDK_KEY_Control_R, VK_CONTROL}, {GDK_KEY_Alt_L, VK_MENU},
      {GDK_KEY_F1, VK_F1},        {GDK_KEY_F12, VK_F1 + 11}, {GDK_KEY_KP_0, VK_NUMPAD0},
      {GDK_KEY_KP_7, VK_NUMPAD0 + 7}, {GDK_KEY_KP_Add, VK_ADD}, {GDK_KEY_comma, VK_OEM_COMMA},
      {GDK_KEY_period, VK_OEM_PERIOD}, {GDK_KEY_minus, VK_OEM_MINUS}, {GDK_KEY_Menu, VK_APPS},
  };
  for (const Case& c : cases) {
    auto vk = VirtualKeyFromKeyval(c.keyval);
    // The assertion ends the test at the first key with no mapping, so the next line never
    // dereferences an empty optional; the key's GDK name tells which case failed.
    ASSERT_TRUE(vk.has_value()) << gdk_keyval_name(c.keyval);
    EXPECT_EQ(*vk, c.vk) << gdk_keyval_name(c.keyval);
  }
}

TEST(GtkKeyMapping, KeysWithoutAVirtualKeyMapToNothing) {
  // Dead keys, media keys, non-Latin letters and the zero key value all yield an empty optional
  // rather than a default key.
  for (guint keyval : {guint{GDK_KEY_dead_acute}, guint{GDK_KEY_AudioPlay}, guint{GDK_KEY_Cyrillic_a}, guint{0}})
    EXPECT_FALSE(VirtualKeyFromKeyval(keyval).has_value()) << keyval;
}

// Each GDK mask bit maps to one MK_ flag, and a combined mask gives the OR of its flags. GDK
// numbers the right button 3 and the middle button 2, hence BUTTON3 to MK_RBUTTON and BUTTON2 to
// MK_MBUTTON.
TEST(GtkKeyMapping, ModifierMasksBecomeKeyStateFlags) {
  struct Case {
    guint state;
    WPARAM keys;
  };
  const Case cases[] = {
      {0, 0},
      {GDK_SHIFT_MASK, MK_SHIFT},
      {GDK_CONTROL_MASK, MK_CONTROL},
      {GDK_MOD1_MASK, MK_ALT},
      {GDK_BUTTON1_MASK, MK_LBUTTON},
      {GDK_BUTTON3_MASK, MK_RBUTTON},
      {GDK_BUTTON2_MASK, MK_MBUTTON},
      {GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_BUTTON1_MASK, MK_SHIFT | MK_CONTROL | MK_LBUTTON},
      {GDK_LOCK_MASK | GDK_MOD2_MASK, 0},  // caps and num lock are no modifiers
  };
  for (const Case& c : cases) EXPECT_EQ(KeyStateFromModifiers(c.state), c.keys) << c.state;
}

// An id outside the table, such as 12345, falls back to "default".
TEST(GtkCursorMapping, CursorIdsAndSizingAnswersNameCursors) {
  struct IdCase {
    int id;
    const char* name;
  };
  const IdCase ids[] = {{IDC_ARROW, "default"},      {IDC_IBEAM, "text"},         {IDC_HAND, "pointer"},
                        {IDC_WAIT, "wait"},          {IDC_SIZEWE, "ew-resize"},   {IDC_SIZENS, "ns-resize"},
                        {IDC_SIZENWSE, "nwse-resize"}, {IDC_SIZENESW, "nesw-resize"}, {IDC_SIZEALL, "move"},
                        {IDC_CROSS, "crosshair"},    {12345, "default"}};
  for (const IdCase& c : ids) EXPECT_STREQ(CursorNameForId(c.id), c.name) << c.id;

  struct HitCase {
    LRESULT hit;
    const char* cursor;  // null: not a sizing answer
    std::optional<GdkWindowEdge> edge;
  };
  // The eight sizing answers each give both a cursor name and an edge; caption, client and nowhere
  // give a null name and no edge.
  const HitCase hits[] = {
      {HTLEFT, "ew-resize", GDK_WINDOW_EDGE_WEST},
      {HTRIGHT, "ew-resize", GDK_WINDOW_EDGE_EAST},
      {HTTOP, "ns-resize", GDK_WINDOW_EDGE_NORTH},
      {HTBOTTOM, "ns-resize", GDK_WINDOW_EDGE_SOUTH},
      {HTTOPLEFT, "nwse-resize", GDK_WINDOW_EDGE_NORTH_WEST},
      {HTBOTTOMRIGHT, "nwse-resize", GDK_WINDOW_EDGE_SOUTH_EAST},
      {HTTOPRIGHT, "nesw-resize", GDK_WINDOW_EDGE_NORTH_EAST},
      {HTBOTTOMLEFT, "nesw-resize", GDK_WINDOW_EDGE_SOUTH_WEST},
      {HTCAPTION, nullptr, std::nullopt},
      {HTCLIENT, nullptr, std::nullopt},
      {HTNOWHERE, nullptr, std::nullopt},
  };
  for (const HitCase& c : hits) {
    const char* cursor = CursorNameForHitTest(c.hit);
    if (c.cursor) {
      // This stops the case before comparing names when a sizing answer yields no cursor.
      ASSERT_NE(cursor, nullptr) << c.hit;
      EXPECT_STREQ(cursor, c.cursor) << c.hit;
    } else {
      EXPECT_EQ(cursor, nullptr) << c.hit;
    }
    // Optionals compare directly, so a non-sizing answer passes only when no edge is returned.
    EXPECT_EQ(ResizeEdgeForHitTest(c.hit), c.edge) << c.hit;
  }
}

// Pixels covered by the rows, and whether any two rows overlap.
int CoveredPixels(const std::vector<RECT>& rows, bool* overlap) {
  // The area sums each row separately, so it equals the covered pixels only when no two rows
  // overlap; that is why overlap is reported as well.
  int area = 0;
  *overlap = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    area += rows[i].Width() * rows[i].Height();
    for (size_t j = i + 1; j < rows.size(); ++j)
      if (IntersectRect(nullptr, rows[i], rows[j])) *overlap = true;
  }
  return area;
}

bool Covers(const std::vector<RECT>& rows, POINT pt) {
  for (const RECT& row : rows)
    if (PtInRect(row, pt)) return true;
  return false;
}

TEST(GtkWindowShape, SquareOrEmptyWindowsNeedNoRows) {
  // A corner of zero in either direction leaves one full rectangle, so 8 by 0 is as square as 0 by
  // 0. A zero or negative size gives no rows at all.
  EXPECT_EQ(RoundedWindowRows(300, 200, 0, 0), (std::vector<RECT>{{0, 0, 300, 200}}));
  EXPECT_EQ(RoundedWindowRows(300, 200, 8, 0), (std::vector<RECT>{{0, 0, 300, 200}}));
  EXPECT_TRUE(RoundedWindowRows(0, 200, 8, 8).empty());
  EXPECT_TRUE(RoundedWindowRows(300, -1, 8, 8).empty());
}

TEST(GtkWindowShape, RoundedCornersCutQuarterEllipsesAndKeepTheMiddle) {
  struct Case {
    int width, height, cx, cy;
  };
  const Case cases[] = {{300, 200, 12, 12}, {300, 200, 20, 8}, {40, 30, 80, 80}, {101, 51, 9, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " corner " << c.cx << "," << c.cy);
    std::vector<RECT> rows = RoundedWindowRows(c.width, c.height, c.cx, c.cy);
    bool overlap = false;
    int covered = CoveredPixels(rows, &overlap);
    EXPECT_FALSE(overlap);
    // The four cut corners together are about a full ellipse's bounding box
    // less the ellipse.
    double rx = std::min(c.cx / 2.0, c.width / 2.0), ry = std::min(c.cy / 2.0, c.height / 2.0);
    // The radii are half the corner clamped to half the window. For 40x30 with an 80 corner, rx =
    // 20 and ry = 15, so cut = 1200 - 942.5 ≈ 257.5. The tolerance is 10% plus half a pixel per
    // unit of rx + ry, here 25.75 + 70.
    double cut = 4 * rx * ry - M_PI * rx * ry;
    EXPECT_NEAR(c.width * c.height - covered, cut, 0.1 * cut + 4 * (rx + ry) * 0.5);
    // Corner pixels are cut, the centre and the middle of every edge kept.
    for (POINT corner : {POINT{0, 0}, POINT{c.width - 1, 0}, POINT{0, c.height - 1}, POINT{c.width - 1, c.height - 1}})
      EXPECT_FALSE(Covers(rows, corner)) << corner.x << "," << corner.y;
    for (POINT kept : {POINT{c.width / 2, c.height / 2}, POINT{c.width / 2, 0}, POINT{c.width / 2, c.height - 1},
                       POINT{0, c.height / 2}, POINT{c.width - 1, c.height / 2}})
      EXPECT_TRUE(Covers(rows, kept)) << kept.x << "," << kept.y;
    // Left and right mirror each other, and so do top and bottom.
    for (const RECT& row : rows) {
      // Each row is centred: its left inset equals its right inset.
      EXPECT_EQ(row.left, c.width - row.right);
      // For every line of the row, the mirrored line starts at exactly the same left: covered
      // there, uncovered one pixel further left.
      for (int y = row.top; y < row.bottom; ++y)
        EXPECT_TRUE(Covers(rows, {row.left, c.height - 1 - y}) && !Covers(rows, {row.left - 1, c.height - 1 - y}));
    }
  }
}

TEST(GtkWindowShape, RowsOfEqualSpanAreMerged) {
  // 12 x 12 corner: six rounded rows top and bottom, one rectangle between.
  std::vector<RECT> rows = RoundedWindowRows(300, 200, 12, 12);
  // At least top, middle and bottom rows. At most 6 + 1 + 6 if only the straight-sided lines were
  // merged.
  ASSERT_GE(rows.size(), 3u);
  EXPECT_LE(rows.size(), 13u);
  bool tallMiddle = false;
  for (const RECT& row : rows)
    if (row.left == 0 && row.Height() >= 200 - 12) tallMiddle = true;
  EXPECT_TRUE(tallMiddle);
}

}  // namespace
