// The layout engine: pure functions from the sizes controls ask for to the
// rectangles they get. Containers collect one LayoutItem per child, call
// one of these and hand the rectangles back with SetPos; nothing here
// touches a control, so the rules are tested as plain tables.
//
// Rules shared by all layouts:
// - an invisible item takes no space and gets an empty rectangle;
// - a floating item ignores the flow: it is placed at its fixed x/y in the
//   container's own rectangle (not the inset area), a negative x putting
//   its right edge |x| pixels left of the container's right edge, a
//   negative y its bottom edge |y| above the container's bottom;
// - a size of 0 on the main axis is flexible (shares the free space), on
//   the cross axis it fills; every size is kept within min and max (0: no
//   limit), flexible items included: one that hits a limit keeps it and
//   the rest share what remains;
// - padding is space around an item that belongs to it.
#pragma once

#include <vector>

#include "platform/toolkit/ui_defs.h"

namespace toolkit {

struct LayoutItem {
  bool visible = true;
  bool floating = false;
  SIZE size;  // asked-for size; 0 = flexible / fill
  SIZE minSize;
  SIZE maxSize;
  RECT padding;
  POINT floatXY;
};

enum class Axis { Horizontal, Vertical };

struct LayoutResult {
  std::vector<RECT> rects;  // one per item
  int contentLength = 0;  // main-axis length the flow needs (flexible items at their minimum)
};

int ClampSize(int value, int minimum, int maximum);

RECT PlaceFloating(const RECT& container, POINT xy, SIZE size);

// Items one after another along the axis inside `area`, childPadding
// between neighbours, shifted back by scrollOffset.
LayoutResult LayoutLinear(Axis axis, const RECT& area, const RECT& container, int childPadding,
                          const std::vector<LayoutItem>& items, int scrollOffset = 0);

// Every item over the whole area (inside its padding): a plain container,
// and the selected page of a tab layout.
LayoutResult LayoutOverlay(const RECT& area, const RECT& container, const std::vector<LayoutItem>& items);

// Items in rows of `columns` cells (or as many cells of itemSize.cx as fit
// when columns is 0); a row is itemSize.cy high, or as high as its tallest
// item when that is 0.
LayoutResult LayoutTiles(const RECT& area, const RECT& container, int columns, SIZE itemSize, int childPadding,
                         const std::vector<LayoutItem>& items, int scrollOffset = 0);

}  // namespace toolkit
