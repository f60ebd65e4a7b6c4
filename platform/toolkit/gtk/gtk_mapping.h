// The translations the GTK host makes between GDK's vocabulary and the
// Windows-shaped one the toolkit speaks: key values to virtual keys,
// modifier masks to MK_ flags, cursor ids to cursor names, sizing hit-test
// answers to window edges, and the rounded outline of a window as rows of
// rectangles. Pure functions, so they are tested as tables without a
// display.
#pragma once

#include <gdk/gdk.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/ui_defs.h"

namespace toolkit_gtk {

// Virtual keys that ui_defs.h does not name; Windows values.
inline constexpr UINT VK_PAUSE = 0x13;
inline constexpr UINT VK_CAPITAL = 0x14;
inline constexpr UINT VK_PRINT_SCREEN = 0x2C;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_LWIN = 0x5B;
inline constexpr UINT VK_RWIN = 0x5C;
inline constexpr UINT VK_APPS = 0x5D;
inline constexpr UINT VK_NUMPAD0 = 0x60;
inline constexpr UINT VK_MULTIPLY = 0x6A;
inline constexpr UINT VK_ADD = 0x6B;
inline constexpr UINT VK_SUBTRACT = 0x6D;
inline constexpr UINT VK_DECIMAL = 0x6E;
inline constexpr UINT VK_DIVIDE = 0x6F;
inline constexpr UINT VK_NUMLOCK = 0x90;
inline constexpr UINT VK_SCROLL = 0x91;
inline constexpr UINT VK_OEM_1 = 0xBA;       // ;:
inline constexpr UINT VK_OEM_PLUS = 0xBB;    // =+
inline constexpr UINT VK_OEM_COMMA = 0xBC;   // ,<
inline constexpr UINT VK_OEM_MINUS = 0xBD;   // -_
inline constexpr UINT VK_OEM_PERIOD = 0xBE;  // .>
inline constexpr UINT VK_OEM_2 = 0xBF;       // /?
inline constexpr UINT VK_OEM_3 = 0xC0;       // `~
inline constexpr UINT VK_OEM_4 = 0xDB;       // [{
inline constexpr UINT VK_OEM_5 = 0xDC;       // \|
inline constexpr UINT VK_OEM_6 = 0xDD;       // ]}
inline constexpr UINT VK_OEM_7 = 0xDE;       // '"
inline constexpr UINT VK_PROCESSKEY = 0xE5;  // a key the input method took

// The virtual key of a GDK key value; nullopt for keys Windows has no
// virtual key for (dead keys, media keys, ...). Letters map to 'A'..'Z'
// whatever their case, as Windows keys name keys, not characters.
std::optional<UINT> VirtualKeyFromKeyval(guint keyval);

// MK_SHIFT, MK_CONTROL, MK_ALT and the mouse-button flags held in a GDK
// modifier mask.
WPARAM KeyStateFromModifiers(guint state);

// The cursor name (CSS cursor names, as gdk_cursor_new_from_name takes
// them) for an IDC_ id; "default" for ids it does not know.
const char* CursorNameForId(int cursorId);
// The program's own cursors (the drawing board's resource ids 198 and 200
// to 203) are pictures of the skin: the file, relative to the resource
// path, and the hot spot. Nullopt for every other id.
struct ImageCursor {
  const char* file;
  int hotX;
  int hotY;
};
std::optional<ImageCursor> ImageCursorForId(int cursorId);
// The name the host gives such a cursor ("image:" and the file), and the
// cursor of such a name (nullopt for the names of the theme's cursors).
std::string ImageCursorName(const ImageCursor& cursor);
std::optional<ImageCursor> ImageCursorForName(std::string_view name);

// The cursor a sizing hit-test answer shows; nullptr for other answers.
const char* CursorNameForHitTest(LRESULT hit);

// The window edge a sizing hit-test answer drags; nullopt for the others
// (the caption included, which moves the window instead).
std::optional<GdkWindowEdge> ResizeEdgeForHitTest(LRESULT hit);

// The area of a width x height window with corners rounded as quarter
// ellipses of cx x cy (the whole ellipse, as the round-corner attribute
// gives it), as rectangles that do not overlap: one a row for the rounded
// bands and one for the straight middle. One rectangle when the corner is
// empty; none when the window is.
std::vector<RECT> RoundedWindowRows(int width, int height, int cx, int cy);

}  // namespace toolkit_gtk
