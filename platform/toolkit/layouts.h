// The layouts: containers that differ only in the rule they arrange their
// children by (layout.h).
//   CVerticalLayoutUI    children top to bottom, flexible heights share the rest
//   CHorizontalLayoutUI  children left to right, flexible widths share the rest
//   CTabLayoutUI         one page at a time over the whole area
//   CTileLayoutUI        rows of equal cells
#pragma once

#include "platform/toolkit/container.h"

class CVerticalLayoutUI : public CContainerUI {
 public:
  std::string GetClass() const override;  // "VerticalLayoutUI"
  void* GetInterface(const std::string& name) override;  // "VerticalLayout"

 protected:
  toolkit::LayoutResult Arrange(const RECT& area, const std::vector<toolkit::LayoutItem>& items) override;
};

class CHorizontalLayoutUI : public CContainerUI {
 public:
  std::string GetClass() const override;  // "HorizontalLayoutUI"
  void* GetInterface(const std::string& name) override;  // "HorizontalLayout"

 protected:
  toolkit::LayoutResult Arrange(const RECT& area, const std::vector<toolkit::LayoutItem>& items) override;
  toolkit::Axis FlowAxis() const override { return toolkit::Axis::Horizontal; }
};

// Only the selected child is visible; selecting another sends "tabselect"
// (wParam the new index, lParam the old one).
class CTabLayoutUI : public CContainerUI {
 public:
  std::string GetClass() const override;  // "TabLayoutUI"
  void* GetInterface(const std::string& name) override;  // "TabLayout"

  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool doNotDestroy = false) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;

  int GetCurSel() const { return m_iCurSel; }
  // False for an index out of range; selecting the current page is true.
  virtual bool SelectItem(int index);
  virtual bool SelectItem(CControlUI* control);

  void SetAttribute(const std::string& name, const std::string& value) override;

 private:
  void ShowOnly(int index);

  int m_iCurSel = -1;
};

class CTileLayoutUI : public CContainerUI {
 public:
  std::string GetClass() const override;  // "TileLayoutUI"
  void* GetInterface(const std::string& name) override;  // "TileLayout"

  int GetColumns() const { return m_nColumns; }
  void SetColumns(int columns);  // 0: as many cells of the item width as fit
  SIZE GetItemSize() const { return m_szItem; }
  void SetItemSize(SIZE size);

  void SetAttribute(const std::string& name, const std::string& value) override;

 protected:
  toolkit::LayoutResult Arrange(const RECT& area, const std::vector<toolkit::LayoutItem>& items) override;

 private:
  int m_nColumns = 1;
  SIZE m_szItem;
};
