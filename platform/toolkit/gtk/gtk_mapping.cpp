/*
 * Pure translations for the GTK host: key events to virtual keys, GDK modifier masks to MK_ flags,
 * cursor ids and sizing hit-test answers to cursor names or window edges, and a rounded window
 * outline to rows of rectangles. Picture cursors are looked up by id and named "image:" plus their
 * file, so a stored cursor name leads back to its picture by scanning the same ids.
 */
#include "platform/toolkit/gtk/gtk_mapping.h"

#include "platform/toolkit/key_mapping.h"

#include <algorithm>
#include <cmath>

namespace toolkit_gtk {

std::optional<UINT> VirtualKeyOfEvent(const GdkEventKey* event) {
  std::optional<UINT> vk = toolkit::VirtualKeyFromKeyval(event->keyval);
  // Either the key value already names a key, or there is no window whose display keymap could be
  // read.
  if (vk || !event->window) return vk;
  guint latin = 0;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
  // Translating the hardware keycode with no modifiers in group 0 gives the key's value on the
  // first layout, so a letter typed on another layout still maps to a virtual key.
  if (gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, static_cast<GdkModifierType>(0), 0, &latin,
                                          nullptr, nullptr, nullptr))
    vk = toolkit::VirtualKeyFromKeyval(latin);
  return vk;
}

WPARAM KeyStateFromModifiers(guint state) {
  WPARAM keys = 0;
  if (state & GDK_SHIFT_MASK) keys |= MK_SHIFT;
  if (state & GDK_CONTROL_MASK) keys |= MK_CONTROL;
  if (state & GDK_MOD1_MASK) keys |= MK_ALT;
  if (state & GDK_BUTTON1_MASK) keys |= MK_LBUTTON;
  if (state & GDK_BUTTON2_MASK) keys |= MK_MBUTTON;
  if (state & GDK_BUTTON3_MASK) keys |= MK_RBUTTON;
  return keys;
}

const char* CursorNameForId(int cursorId) {
  switch (cursorId) {
    case IDC_IBEAM: return "text";
    case IDC_WAIT: return "wait";
    case IDC_CROSS: return "crosshair";
    case IDC_SIZENWSE: return "nwse-resize";
    case IDC_SIZENESW: return "nesw-resize";
    case IDC_SIZEWE: return "ew-resize";
    case IDC_SIZENS: return "ns-resize";
    case IDC_SIZEALL: return "move";
    case IDC_HAND: return "pointer";
    default: return "default";
  }
}

std::optional<ImageCursor> ImageCursorForId(int cursorId) {
  switch (cursorId) {
    case 198: return ImageCursor{"DrawBoardCtrl/cur_hand.png", 16, 16};
    case 200: return ImageCursor{"DrawBoardCtrl/cur_pen.png", 3, 29};
    case 201: return ImageCursor{"DrawBoardCtrl/cur_eraser.png", 16, 16};
    case 202: return ImageCursor{"DrawBoardCtrl/cur_grab.png", 16, 16};
    case 203: return ImageCursor{"DrawBoardCtrl/cur_arrow.png", 16, 16};
    default: return std::nullopt;
  }
}

std::string ImageCursorName(const ImageCursor& cursor) { return std::string("image:") + cursor.file; }

std::optional<ImageCursor> ImageCursorForName(std::string_view name) {
  // These ids must match the cases of ImageCursorForId; an id added there but not here gets a name
  // that never maps back to its picture.
  for (int id : {198, 200, 201, 202, 203}) {
    std::optional<ImageCursor> cursor = ImageCursorForId(id);
    if (cursor && name == ImageCursorName(*cursor)) return cursor;
  }
  return std::nullopt;
}

const char* CursorNameForHitTest(LRESULT hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT: return CursorNameForId(IDC_SIZEWE);
    case HTTOP:
    case HTBOTTOM: return CursorNameForId(IDC_SIZENS);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return CursorNameForId(IDC_SIZENWSE);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return CursorNameForId(IDC_SIZENESW);
    default: return nullptr;
  }
}

std::optional<GdkWindowEdge> ResizeEdgeForHitTest(LRESULT hit) {
  switch (hit) {
    case HTLEFT: return GDK_WINDOW_EDGE_WEST;
    case HTRIGHT: return GDK_WINDOW_EDGE_EAST;
    case HTTOP: return GDK_WINDOW_EDGE_NORTH;
    case HTBOTTOM: return GDK_WINDOW_EDGE_SOUTH;
    case HTTOPLEFT: return GDK_WINDOW_EDGE_NORTH_WEST;
    case HTTOPRIGHT: return GDK_WINDOW_EDGE_NORTH_EAST;
    case HTBOTTOMLEFT: return GDK_WINDOW_EDGE_SOUTH_WEST;
    case HTBOTTOMRIGHT: return GDK_WINDOW_EDGE_SOUTH_EAST;
    default: return std::nullopt;
  }
}

std::vector<RECT> RoundedWindowRows(int width, int height, int cx, int cy) {
  std::vector<RECT> rows;
  if (width <= 0 || height <= 0) return rows;
  // The same ellipse as the painted outline (CRenderEngine::AddRoundRectPath).
  double rx = std::min(cx / 2.0, width / 2.0);
  double ry = std::min(cy / 2.0, height / 2.0);
  if (rx <= 0 || ry <= 0) {
    rows.push_back({0, 0, width, height});
    return rows;
  }
  // Only this many rows at each end can be inset; the rows between keep the full width.
  int band = static_cast<int>(std::ceil(ry));
  for (int y = 0; y < height; ++y) {
    // Bottom rows mirror the top ones by their distance from the nearer edge.
    int fromEdge = std::min(y, height - 1 - y);
    int inset = 0;
    if (fromEdge < band) {
      // A pixel belongs to the window when its centre lies inside the ellipse.
      double dy = (ry - (fromEdge + 0.5)) / ry;
      double dx = dy >= 1 ? 0 : rx * std::sqrt(1 - dy * dy);
      // E.g. rx = ry = 5: row 0 gives dy 0.9, dx about 2.18, inset ceil(2.32) = 3; row 4 gives dx
      // about 4.97, inset 0.
      inset = static_cast<int>(std::ceil(rx - dx - 0.5));
      // An inset of half the width leaves an empty row on even widths, which the next check drops.
      inset = std::clamp(inset, 0, width / 2);
    }
    RECT row{inset, y, width - inset, y + 1};
    if (row.IsEmpty()) continue;
    // Rows with the same span merge, so the straight middle becomes a single rectangle.
    if (!rows.empty() && rows.back().left == row.left && rows.back().right == row.right && rows.back().bottom == y)
      rows.back().bottom = y + 1;  // same span as the row above: one rectangle
    else
      rows.push_back(row);
  }
  return rows;
}

}  // namespace toolkit_gtk
