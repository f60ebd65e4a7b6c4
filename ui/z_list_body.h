// ZListBody: the scrolling part of a ZListView. It holds exactly the
// section headers and rows whose band meets the visible area, asks the
// data source for them on every pass (each resize, scroll and reload), and
// places them itself; the controls of the previous pass go to the paint
// manager's delayed clean-up, so a cell may still be in use by the event
// that caused the pass. It remembers the section and row of the last
// pressed cell and tells the owner through notifications:
//   "listbodyselectitem"  a cell was pressed (sender the cell; wParam and
//                         lParam the previously pressed section and row,
//                         -1 and -1 at first);
//   "listbodyvkupdown"    an arrow key over the pressed cell while the list
//                         scrolls (sender that cell; wParam VK_UP/VK_DOWN).
// ZListViewDataSource is the interface the list view answers for itself.
#pragma once

#include <cstdint>

#include "platform/toolkit/container.h"

class ZListCell;

// Sections and rows count from 0. A view or cell returned by operations 3,
// 6 and 8 is new on every call and passes to the list; 3 and 6 answer
// ZListCell objects (or null, which takes no space).
class ZListViewDataSource {
 public:
  virtual int NumberOfSections() = 0;
  virtual int HeightForSectionHeader(int section) = 0;
  virtual ZListCell* ViewForSectionHeader(int section) = 0;
  virtual int NumberOfRowsInSection(int section) = 0;
  virtual int HeightForRow(int section, int row) = 0;
  virtual ZListCell* CellForRow(int section, int row) = 0;
  virtual int HeightForListHeader() = 0;
  virtual CControlUI* ViewForListHeader() = 0;

 protected:
  // Deleted through its concrete type, never through this interface.
  ~ZListViewDataSource() = default;
};

// Whether the band [top, top + height) meets the viewport [scroll, scroll +
// visible): a band ending at the viewport's top or starting at its bottom
// does not.
bool BandMeetsViewport(std::int64_t top, std::int64_t height, std::int64_t scroll, std::int64_t visible);

// The sum of every section header's and row's height (negative answers
// count as 0; the sum is kept within int).
int ListContentHeight(ZListViewDataSource& source);

class ZListBody : public CContainerUI {
 public:
  static constexpr const char* kSelectItemNotification = "listbodyselectitem";
  static constexpr const char* kUpDownNotification = "listbodyvkupdown";
  static constexpr int kLineStep = 56;

  ZListBody() = default;

  std::string GetClass() const override;  // "ZListBody"
  void* GetInterface(const std::string& name) override;  // "IContainer", "ZListBody"

  ZListViewDataSource* GetDataSource() const { return m_pDataSource; }
  void SetDataSource(ZListViewDataSource* source) { m_pDataSource = source; }
  const RECT& GetContentRect() const { return m_rcContent; }
  int GetSelectedSection() const { return m_nSelectedSection; }
  int GetSelectedRow() const { return m_nSelectedRow; }
  int GetLineStep() const { return m_nLineStep; }

  // Recomputes the content height and the scroll range and creates the
  // visible controls anew.
  virtual void ReloadData();

  bool AddAt(CControlUI* control, int index) override;  // refused: the body places its own
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoInit() override {}
  void DoEvent(TEventUI& event) override;
  void SetScrollPos(SIZE pos) override;
  void LineUp() override;
  void LineDown() override;

 private:
  void ComputeContentRect();
  void DropChildren();
  // Adds a header or row control the pass shows at offset y.
  void Show(ZListCell* cell, int section, int row, std::int64_t y, int height, int scroll);
  ZListCell* ChildAt(POINT pt) const;

  ZListViewDataSource* m_pDataSource = nullptr;
  RECT m_rcContent;
  int m_nSelectedSection = -1;
  int m_nSelectedRow = -1;
  int m_nLineStep = kLineStep;
};
