/*
 * Computes child rectangles for linear, overlay and tile containers from LayoutItem requests.
 * LayoutLinear sums fixed sizes, paddings and gaps, hands the remaining main-axis space to
 * ShareFreeSpace for flexible items, then places each in-flow item after the previous one.
 * LayoutTiles cuts the area into rows of equal cells, and LayoutOverlay gives every item the whole
 * area. Floating items go to PlaceFloating against the container rectangle.
 */
#include "platform/toolkit/layout.h"

#include <algorithm>

namespace toolkit {

namespace {

// Axis-neutral views of sizes and rectangles.
struct AxisView {
  // The main axis. Every accessor swaps x and y for Vertical, so each layout is written once for
  // both directions.
  Axis axis;
  int Main(SIZE s) const { return axis == Axis::Horizontal ? s.cx : s.cy; }
  int Cross(SIZE s) const { return axis == Axis::Horizontal ? s.cy : s.cx; }
  int MainStart(const RECT& r) const { return axis == Axis::Horizontal ? r.left : r.top; }
  int CrossStart(const RECT& r) const { return axis == Axis::Horizontal ? r.top : r.left; }
  int MainLength(const RECT& r) const { return axis == Axis::Horizontal ? r.Width() : r.Height(); }
  int CrossLength(const RECT& r) const { return axis == Axis::Horizontal ? r.Height() : r.Width(); }
  int PadBefore(const RECT& p) const { return axis == Axis::Horizontal ? p.left : p.top; }
  int PadAfter(const RECT& p) const { return axis == Axis::Horizontal ? p.right : p.bottom; }
  int CrossPadBefore(const RECT& p) const { return axis == Axis::Horizontal ? p.top : p.left; }
  int CrossPadAfter(const RECT& p) const { return axis == Axis::Horizontal ? p.bottom : p.right; }
  RECT Make(int mainPos, int crossPos, int mainSize, int crossSize) const {
    return axis == Axis::Horizontal ? RECT{mainPos, crossPos, mainPos + mainSize, crossPos + crossSize}
                                    : RECT{crossPos, mainPos, crossPos + crossSize, mainPos + mainSize};
  }
};

bool InFlow(const LayoutItem& item) { return item.visible && !item.floating; }

// Shares `space` among the flexible items, honouring their limits.
void ShareFreeSpace(const AxisView& v, const std::vector<LayoutItem>& items, std::vector<int> flexible, int space,
                    std::vector<int>& sizes) {
  // Each round splits the remaining space evenly. An item whose limit changes its share takes the
  // bound, leaves the pool and reduces space, and the round repeats. Example: 100 among three
  // items, one with max 20: the share is 33, that item gets 20, then the other two get 40 each.
  while (!flexible.empty()) {
    // Negative space, when fixed items overflow the area, is shared as 0.
    int share = std::max(0, space) / static_cast<int>(flexible.size());
    bool limited = false;
    for (auto it = flexible.begin(); it != flexible.end();) {
      const LayoutItem& item = items[*it];
      int bounded = ClampSize(share, v.Main(item.minSize), v.Main(item.maxSize));
      if (bounded != share) {
        sizes[*it] = bounded;
        space -= bounded;
        it = flexible.erase(it);
        limited = true;
      } else {
        ++it;
      }
    }
    if (limited) continue;
    // Rounding leftovers go to the last flexible item.
    for (size_t i = 0; i < flexible.size(); ++i)
      sizes[flexible[i]] = i + 1 < flexible.size() ? share : std::max(0, space - share * static_cast<int>(i));
    return;
  }
}

RECT FitIntoCell(const LayoutItem& item, const RECT& cell) {
  RECT inner{cell.left + item.padding.left, cell.top + item.padding.top, cell.right - item.padding.right,
             cell.bottom - item.padding.bottom};
  // The size is the asked-for one or the padded cell's, then clamped. The rectangle sits at the
  // inner top-left and may overhang the cell when the asked size or the minimum exceeds it.
  int width = ClampSize(item.size.cx > 0 ? item.size.cx : std::max(0, inner.Width()), item.minSize.cx, item.maxSize.cx);
  int height =
      ClampSize(item.size.cy > 0 ? item.size.cy : std::max(0, inner.Height()), item.minSize.cy, item.maxSize.cy);
  return {inner.left, inner.top, inner.left + width, inner.top + height};
}

RECT FloatingRect(const LayoutItem& item, const RECT& container) {
  return PlaceFloating(container, item.floatXY, item.size);
}

}  // namespace

int ClampSize(int value, int minimum, int maximum) {
  // The maximum applies only when positive, and the minimum is applied last, so it wins when
  // larger: ClampSize(50,10,30) = 30 and ClampSize(5,10,0) = 10.
  if (maximum > 0) value = std::min(value, maximum);
  return std::max(value, minimum);
}

RECT PlaceFloating(const RECT& container, POINT xy, SIZE size) {
  RECT rc;
  // Example: container.right 200, x -10 and width 50 give left 140, right 190.
  if (xy.x >= 0) {
    rc.left = container.left + xy.x;
    rc.right = rc.left + size.cx;
  } else {
    rc.right = container.right + xy.x;
    rc.left = rc.right - size.cx;
  }
  if (xy.y >= 0) {
    rc.top = container.top + xy.y;
    rc.bottom = rc.top + size.cy;
  } else {
    rc.bottom = container.bottom + xy.y;
    rc.top = rc.bottom - size.cy;
  }
  return rc;
}

LayoutResult LayoutLinear(Axis axis, const RECT& area, const RECT& container, int childPadding,
                          const std::vector<LayoutItem>& items, int scrollOffset) {
  AxisView v{axis};
  LayoutResult result;
  result.rects.resize(items.size());
  std::vector<int> sizes(items.size(), 0);
  std::vector<int> flexible;
  int used = 0;
  int inFlow = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const LayoutItem& item = items[i];
    if (!InFlow(item)) continue;
    ++inFlow;
    used += v.PadBefore(item.padding) + v.PadAfter(item.padding);
    if (v.Main(item.size) > 0) {
      sizes[i] = ClampSize(v.Main(item.size), v.Main(item.minSize), v.Main(item.maxSize));
      used += sizes[i];
    } else {
      flexible.push_back(static_cast<int>(i));
    }
  }
  // Gaps lie only between in-flow items, so n items add n-1 of them.
  if (inFlow > 1) used += childPadding * (inFlow - 1);
  result.contentLength = used;
  for (int i : flexible) result.contentLength += v.Main(items[i].minSize);
  // Free space is the area's main length minus everything fixed items, paddings and gaps use.
  ShareFreeSpace(v, items, flexible, v.MainLength(area) - used, sizes);

  int pos = v.MainStart(area) - scrollOffset;
  for (size_t i = 0; i < items.size(); ++i) {
    const LayoutItem& item = items[i];
    // Invisible items keep their default-constructed rectangle.
    if (!item.visible) continue;
    if (item.floating) {
      result.rects[i] = FloatingRect(item, container);
      continue;
    }
    // Cross size is the asked-for one, or else the area's cross length less cross padding, then
    // clamped.
    int crossRoom = v.CrossLength(area) - v.CrossPadBefore(item.padding) - v.CrossPadAfter(item.padding);
    int crossSize = ClampSize(v.Cross(item.size) > 0 ? v.Cross(item.size) : std::max(0, crossRoom),
                              v.Cross(item.minSize), v.Cross(item.maxSize));
    pos += v.PadBefore(item.padding);
    result.rects[i] = v.Make(pos, v.CrossStart(area) + v.CrossPadBefore(item.padding), sizes[i], crossSize);
    pos += sizes[i] + v.PadAfter(item.padding) + childPadding;
  }
  return result;
}

LayoutResult LayoutOverlay(const RECT& area, const RECT& container, const std::vector<LayoutItem>& items) {
  LayoutResult result;
  result.rects.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const LayoutItem& item = items[i];
    if (!item.visible) continue;
    result.rects[i] = item.floating ? FloatingRect(item, container) : FitIntoCell(item, area);
  }
  // The content length is the area's height, whatever the items need.
  result.contentLength = area.Height();
  return result;
}

LayoutResult LayoutTiles(const RECT& area, const RECT& container, int columns, SIZE itemSize, int childPadding,
                         const std::vector<LayoutItem>& items, int scrollOffset) {
  LayoutResult result;
  result.rects.resize(items.size());
  // Auto columns: width 330, cells of 100 and a gap of 10 give (330+10)/(100+10) = 3 columns,
  // never fewer than 1.
  if (columns <= 0)
    columns = itemSize.cx > 0 ? std::max(1, (area.Width() + childPadding) / (itemSize.cx + childPadding)) : 1;
  // Without a cell width, the area less its gaps is split evenly: width 320, 3 columns and gap 10
  // give 100.
  int cellWidth = itemSize.cx > 0 ? itemSize.cx : std::max(0, (area.Width() - childPadding * (columns - 1)) / columns);

  std::vector<size_t> flow;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].visible) continue;
    if (items[i].floating)
      result.rects[i] = FloatingRect(items[i], container);
    else
      flow.push_back(i);
  }
  int y = area.top - scrollOffset;
  for (size_t rowStart = 0; rowStart < flow.size(); rowStart += columns) {
    size_t rowEnd = std::min(flow.size(), rowStart + columns);
    int rowHeight = itemSize.cy;
    // The row then takes the tallest item's height plus its vertical padding.
    if (rowHeight <= 0)
      for (size_t k = rowStart; k < rowEnd; ++k) {
        const LayoutItem& item = items[flow[k]];
        rowHeight = std::max(rowHeight, item.size.cy + item.padding.top + item.padding.bottom);
      }
    int x = area.left;
    for (size_t k = rowStart; k < rowEnd; ++k) {
      result.rects[flow[k]] = FitIntoCell(items[flow[k]], {x, y, x + cellWidth, y + rowHeight});
      x += cellWidth + childPadding;
    }
    y += rowHeight + childPadding;
  }
  // The last row's gap is taken off: two 50-high rows with gap 10 give 110.
  result.contentLength = flow.empty() ? 0 : y - childPadding - (area.top - scrollOffset);
  return result;
}

}  // namespace toolkit
