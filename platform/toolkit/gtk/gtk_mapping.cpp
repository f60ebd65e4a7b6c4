#include "platform/toolkit/gtk/gtk_mapping.h"

#include <algorithm>
#include <cmath>

namespace toolkit_gtk {

namespace {

struct KeyPair {
  guint keyval;
  UINT vk;
};

// Keys whose virtual key does not follow from a range.
constexpr KeyPair kKeys[] = {
    {GDK_KEY_BackSpace, VK_BACK},
    {GDK_KEY_Tab, VK_TAB},
    {GDK_KEY_ISO_Left_Tab, VK_TAB},  // Shift+Tab
    {GDK_KEY_KP_Tab, VK_TAB},
    {GDK_KEY_Return, VK_RETURN},
    {GDK_KEY_KP_Enter, VK_RETURN},
    {GDK_KEY_ISO_Enter, VK_RETURN},
    {GDK_KEY_Shift_L, VK_SHIFT},
    {GDK_KEY_Shift_R, VK_SHIFT},
    {GDK_KEY_Control_L, VK_CONTROL},
    {GDK_KEY_Control_R, VK_CONTROL},
    {GDK_KEY_Alt_L, VK_MENU},
    {GDK_KEY_Alt_R, VK_MENU},
    {GDK_KEY_ISO_Level3_Shift, VK_MENU},  // AltGr
    {GDK_KEY_Meta_L, VK_MENU},
    {GDK_KEY_Meta_R, VK_MENU},
    {GDK_KEY_Pause, VK_PAUSE},
    {GDK_KEY_Caps_Lock, VK_CAPITAL},
    {GDK_KEY_Escape, VK_ESCAPE},
    {GDK_KEY_space, VK_SPACE},
    {GDK_KEY_KP_Space, VK_SPACE},
    {GDK_KEY_Page_Up, VK_PRIOR},
    {GDK_KEY_KP_Page_Up, VK_PRIOR},
    {GDK_KEY_Page_Down, VK_NEXT},
    {GDK_KEY_KP_Page_Down, VK_NEXT},
    {GDK_KEY_End, VK_END},
    {GDK_KEY_KP_End, VK_END},
    {GDK_KEY_Home, VK_HOME},
    {GDK_KEY_KP_Home, VK_HOME},
    {GDK_KEY_Left, VK_LEFT},
    {GDK_KEY_KP_Left, VK_LEFT},
    {GDK_KEY_Up, VK_UP},
    {GDK_KEY_KP_Up, VK_UP},
    {GDK_KEY_Right, VK_RIGHT},
    {GDK_KEY_KP_Right, VK_RIGHT},
    {GDK_KEY_Down, VK_DOWN},
    {GDK_KEY_KP_Down, VK_DOWN},
    {GDK_KEY_Print, VK_PRINT_SCREEN},
    {GDK_KEY_Insert, VK_INSERT},
    {GDK_KEY_KP_Insert, VK_INSERT},
    {GDK_KEY_Delete, VK_DELETE},
    {GDK_KEY_KP_Delete, VK_DELETE},
    {GDK_KEY_Super_L, VK_LWIN},
    {GDK_KEY_Super_R, VK_RWIN},
    {GDK_KEY_Menu, VK_APPS},
    {GDK_KEY_KP_Multiply, VK_MULTIPLY},
    {GDK_KEY_KP_Add, VK_ADD},
    {GDK_KEY_KP_Subtract, VK_SUBTRACT},
    {GDK_KEY_KP_Decimal, VK_DECIMAL},
    {GDK_KEY_KP_Separator, VK_DECIMAL},
    {GDK_KEY_KP_Divide, VK_DIVIDE},
    {GDK_KEY_Num_Lock, VK_NUMLOCK},
    {GDK_KEY_Scroll_Lock, VK_SCROLL},
    // Punctuation of a US keyboard, shifted and not.
    {GDK_KEY_semicolon, VK_OEM_1},
    {GDK_KEY_colon, VK_OEM_1},
    {GDK_KEY_equal, VK_OEM_PLUS},
    {GDK_KEY_plus, VK_OEM_PLUS},
    {GDK_KEY_comma, VK_OEM_COMMA},
    {GDK_KEY_less, VK_OEM_COMMA},
    {GDK_KEY_minus, VK_OEM_MINUS},
    {GDK_KEY_underscore, VK_OEM_MINUS},
    {GDK_KEY_period, VK_OEM_PERIOD},
    {GDK_KEY_greater, VK_OEM_PERIOD},
    {GDK_KEY_slash, VK_OEM_2},
    {GDK_KEY_question, VK_OEM_2},
    {GDK_KEY_grave, VK_OEM_3},
    {GDK_KEY_asciitilde, VK_OEM_3},
    {GDK_KEY_bracketleft, VK_OEM_4},
    {GDK_KEY_braceleft, VK_OEM_4},
    {GDK_KEY_backslash, VK_OEM_5},
    {GDK_KEY_bar, VK_OEM_5},
    {GDK_KEY_bracketright, VK_OEM_6},
    {GDK_KEY_braceright, VK_OEM_6},
    {GDK_KEY_apostrophe, VK_OEM_7},
    {GDK_KEY_quotedbl, VK_OEM_7},
    // Shifted digits name the digit's key.
    {GDK_KEY_parenright, '0'},
    {GDK_KEY_exclam, '1'},
    {GDK_KEY_at, '2'},
    {GDK_KEY_numbersign, '3'},
    {GDK_KEY_dollar, '4'},
    {GDK_KEY_percent, '5'},
    {GDK_KEY_asciicircum, '6'},
    {GDK_KEY_ampersand, '7'},
    {GDK_KEY_asterisk, '8'},
    {GDK_KEY_parenleft, '9'},
};

}  // namespace

std::optional<UINT> VirtualKeyFromKeyval(guint keyval) {
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return static_cast<UINT>('A' + (keyval - GDK_KEY_a));
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return static_cast<UINT>('A' + (keyval - GDK_KEY_A));
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<UINT>('0' + (keyval - GDK_KEY_0));
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return VK_NUMPAD0 + (keyval - GDK_KEY_KP_0);
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return VK_F1 + (keyval - GDK_KEY_F1);
  for (const KeyPair& pair : kKeys)
    if (pair.keyval == keyval) return pair.vk;
  return std::nullopt;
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
  int band = static_cast<int>(std::ceil(ry));
  for (int y = 0; y < height; ++y) {
    int fromEdge = std::min(y, height - 1 - y);
    int inset = 0;
    if (fromEdge < band) {
      // A pixel belongs to the window when its centre lies inside the ellipse.
      double dy = (ry - (fromEdge + 0.5)) / ry;
      double dx = dy >= 1 ? 0 : rx * std::sqrt(1 - dy * dy);
      inset = static_cast<int>(std::ceil(rx - dx - 0.5));
      inset = std::clamp(inset, 0, width / 2);
    }
    RECT row{inset, y, width - inset, y + 1};
    if (row.IsEmpty()) continue;
    if (!rows.empty() && rows.back().left == row.left && rows.back().right == row.right && rows.back().bottom == y)
      rows.back().bottom = y + 1;  // same span as the row above: one rectangle
    else
      rows.push_back(row);
  }
  return rows;
}

}  // namespace toolkit_gtk
