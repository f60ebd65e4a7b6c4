// The translations the GTK host makes between GDK's vocabulary and the
// Windows-shaped one the toolkit speaks: modifier masks to MK_ flags,
// cursor ids to cursor names, sizing hit-test answers to window edges, and
// the rounded outline of a window as rows of rectangles. Key values to
// virtual keys are platform/toolkit's key_mapping.h, which web views share. Pure functions, so they are tested as tables without a
// display.
#pragma once

#include <gdk/gdk.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/ui_defs.h"

namespace toolkit_gtk {

// The virtual key of a key event: its key value's, else (another layout's
// letter) the name of its key on the first, Latin, layout. Reads the
// display's keymap.
std::optional<UINT> VirtualKeyOfEvent(const GdkEventKey* event);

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
