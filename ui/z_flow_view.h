// ZFlowView: a virtualised grid. Cells of one size flow left to right, top
// to bottom, under a vertical scroll bar; a data source gives the count,
// the size and each cell. Only the cells meeting the visible area exist:
// every layout, resize and scroll drops them all (to the paint manager's
// delayed clean-up, so a cell may still be in use by the event that caused
// the pass) and asks the data source for the visible ones again. A
// subclass keeps its data, selection included, in itself and usually is
// its own data source. Base of the resource picture grid and the school
// and class grids of the assignment wizard.
//
// The grid arithmetic is the plain function MeasureFlowGrid and
// PlaceFlowCells below, tested without a window; the view only decides the
// scroll bar and creates what PlaceFlowCells names.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/toolkit/container.h"

class ZFlowViewDataSource {
 public:
  virtual ~ZFlowViewDataSource() = default;
  virtual int NumberOfCells() = 0;
  // Every cell's size; a value below 1 counts as 30.
  virtual SIZE CellSize() = 0;
  // A new control for the cell (the view owns it from then on) or null,
  // which leaves the place empty.
  virtual CControlUI* CellAt(int index) = 0;
};

// Layout modes.
inline constexpr int kFlowCentred = 0;  // the block of columns centred
inline constexpr int kFlowSpread = 1;   // the columns spread over the width

// Cell sides below 1 count as 30.
SIZE NormalizeFlowCellSize(SIZE size);

struct FlowGrid {
  int columns = 1;
  int strideGap = 0;     // space between neighbouring columns
  int rows = 0;
  int gridHeight = 0;    // rows x (vertical gap + cell height)
};

// Columns, stride and rows for `count` cells in a content `width` wide.
// Gaps below 0 count as 0. Mode 1 spreads (width - cells + 7) over the
// gaps; with fewer than two columns it keeps the horizontal gap.
FlowGrid MeasureFlowGrid(int width, int count, SIZE cell, int horizontalGap, int verticalGap, int mode);

// The x of the first column from the content's left edge: 0 in mode 1, in
// mode 0 half of what the block of columns leaves (rounded toward zero).
int FlowFirstColumnOffset(int width, const FlowGrid& grid, SIZE cell, int horizontalGap, int mode);

struct FlowCellPlace {
  int index;
  RECT rect;
};

// The cells meeting the visible band [scroll, scroll + content height) of
// `content`, in index order, with their rectangles.
std::vector<FlowCellPlace> PlaceFlowCells(const RECT& content, int scroll, int count, SIZE cell,
                                          const FlowGrid& grid, int horizontalGap, int verticalGap, int mode);

class ZFlowView : public CContainerUI {
 public:
  ZFlowView();

  std::string GetClass() const override;  // "ZFlowView"
  void* GetInterface(const std::string& name) override;  // "IContainer", "ZFlowView"

  int GetHorizontalGap() const { return m_nHorizontalGap; }
  void SetHorizontalGap(int gap) { m_nHorizontalGap = gap; }
  int GetVerticalGap() const { return m_nVerticalGap; }
  void SetVerticalGap(int gap) { m_nVerticalGap = gap; }
  int GetLayoutMode() const { return m_nLayoutMode; }
  void SetLayoutMode(int mode) { m_nLayoutMode = mode; }
  ZFlowViewDataSource* GetDataSource() const { return m_pDataSource; }
  void SetDataSource(ZFlowViewDataSource* source) { m_pDataSource = source; }
  // The view less its inset and its visible scroll bar.
  const RECT& GetContentRect() const { return m_rcContent; }

  // Drops every cell and creates the visible ones again.
  virtual void ReloadData();
  // The first existing cell whose rectangle holds the point, or null.
  CControlUI* HitTestCell(int x, int y) const;
  // Width 15 and the program's scroll-bar images, no arrow buttons.
  virtual void SkinScrollBar();

  void DoInit() override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetScrollPos(SIZE pos) override;
  void DoEvent(TEventUI& event) override;

 protected:
  void ComputeContentRect();
  void DropCells();

  int m_nHorizontalGap = 2;
  int m_nVerticalGap = 2;
  int m_nLayoutMode = kFlowCentred;
  ZFlowViewDataSource* m_pDataSource = nullptr;
  RECT m_rcContent;
};
