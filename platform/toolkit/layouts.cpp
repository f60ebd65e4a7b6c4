/*
 * Implements the concrete containers. Vertical, horizontal and tile layouts differ only in which
 * layout function Arrange calls; each passes its own item rectangle for floating children and its
 * scroll position on the main axis. The tab layout keeps m_iCurSel on the selected page across
 * adds, removals and selection, with -1 for no pages, and ShowOnly makes that page the only
 * visible one.
 */
#include "platform/toolkit/layouts.h"

#include "platform/toolkit/attribute_values.h"
#include "platform/toolkit/paint_manager.h"

using toolkit::LayoutItem;
using toolkit::LayoutResult;

// ---- vertical and horizontal ---------------------------------------------

std::string CVerticalLayoutUI::GetClass() const { return "VerticalLayoutUI"; }

void* CVerticalLayoutUI::GetInterface(const std::string& name) {
  return name == "VerticalLayout" ? this : CContainerUI::GetInterface(name);
}

LayoutResult CVerticalLayoutUI::Arrange(const RECT& area, const std::vector<LayoutItem>& items) {
  return toolkit::LayoutLinear(toolkit::Axis::Vertical, area, m_rcItem, m_iChildPadding, items, m_szScrollPos.cy);
}

std::string CHorizontalLayoutUI::GetClass() const { return "HorizontalLayoutUI"; }

void* CHorizontalLayoutUI::GetInterface(const std::string& name) {
  return name == "HorizontalLayout" ? this : CContainerUI::GetInterface(name);
}

LayoutResult CHorizontalLayoutUI::Arrange(const RECT& area, const std::vector<LayoutItem>& items) {
  return toolkit::LayoutLinear(toolkit::Axis::Horizontal, area, m_rcItem, m_iChildPadding, items, m_szScrollPos.cx);
}

// ---- tab ------------------------------------------------------------------

std::string CTabLayoutUI::GetClass() const { return "TabLayoutUI"; }

void* CTabLayoutUI::GetInterface(const std::string& name) {
  return name == "TabLayout" ? this : CContainerUI::GetInterface(name);
}

// Sets every page's visibility, then asks for a new layout.
void CTabLayoutUI::ShowOnly(int index) {
  for (int i = 0; i < GetCount(); ++i) m_items[i]->SetVisible(i == index);
  NeedUpdate();
}

bool CTabLayoutUI::Add(CControlUI* control) {
  if (!CContainerUI::Add(control)) return false;
  // The first page added becomes selected. A selection preset by selectedid stays, and the page
  // landing on that index is the one shown.
  if (m_iCurSel < 0) m_iCurSel = 0;
  control->SetVisible(GetItemIndex(control) == m_iCurSel);
  return true;
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
  if (!CContainerUI::AddAt(control, index)) return false;
  // E.g. with page 2 selected, a page inserted at 1 moves the selection to 3.
  if (m_iCurSel < 0)
    m_iCurSel = 0;
  else if (index <= m_iCurSel)
    ++m_iCurSel;  // the selected page stays selected
  ShowOnly(m_iCurSel);
  return true;
}

bool CTabLayoutUI::Remove(CControlUI* control, bool doNotDestroy) {
  int index = GetItemIndex(control);
  return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CTabLayoutUI::RemoveAt(int index, bool doNotDestroy) {
  if (!CContainerUI::RemoveAt(index, doNotDestroy)) return false;
  if (GetCount() == 0) {
    m_iCurSel = -1;
  } else {
    // With pages 0..3 and 2 selected, removing 1 moves the selection to 1, still the same page.
    // Removing 2 keeps index 2, now the former page 3. Removing a selected last page steps back
    // one.
    if (index < m_iCurSel || m_iCurSel >= GetCount()) --m_iCurSel;
    if (m_iCurSel < 0) m_iCurSel = 0;
    ShowOnly(m_iCurSel);
  }
  return true;
}

void CTabLayoutUI::RemoveAll() {
  // Reset first, as no page will remain.
  m_iCurSel = -1;
  CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int index) {
  if (index < 0 || index >= GetCount()) return false;
  // Reselecting the current page sends no notification.
  if (index == m_iCurSel) return true;
  int old = m_iCurSel;
  m_iCurSel = index;
  ShowOnly(index);
  // wParam carries the new index and lParam the old one, which may be -1.
  if (m_pManager) m_pManager->SendNotify(this, UI_NOTIFY_TABSELECT, static_cast<WPARAM>(index), old);
  return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control) { return SelectItem(GetItemIndex(control)); }

void CTabLayoutUI::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "selectedid") {
    // Given before the pages are added, it names the page to show first.
    if (auto index = toolkit::ParseInt(value)) {
      // An index at or past the current page count is stored for pages still to come; any other
      // index goes through SelectItem, which refuses negatives. E.g. with selectedid='1' set
      // before any page, the second page added is the one shown.
      if (*index >= 0 && *index >= GetCount())
        m_iCurSel = *index;
      else
        SelectItem(*index);
    }
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

// ---- tile -----------------------------------------------------------------

std::string CTileLayoutUI::GetClass() const { return "TileLayoutUI"; }

void* CTileLayoutUI::GetInterface(const std::string& name) {
  return name == "TileLayout" ? this : CContainerUI::GetInterface(name);
}

void CTileLayoutUI::SetColumns(int columns) {
  // Negative counts are ignored; 0 leaves the count to LayoutTiles.
  if (columns < 0) return;
  m_nColumns = columns;
  NeedUpdate();
}

void CTileLayoutUI::SetItemSize(SIZE size) {
  m_szItem = size;
  NeedUpdate();
}

void CTileLayoutUI::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "columns") {
    if (auto n = toolkit::ParseInt(value)) SetColumns(*n);
  } else if (name == "itemsize") {
    if (auto size = toolkit::ParseSize(value)) SetItemSize(*size);
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

// Tiles scroll vertically only.
LayoutResult CTileLayoutUI::Arrange(const RECT& area, const std::vector<LayoutItem>& items) {
  return toolkit::LayoutTiles(area, m_rcItem, m_nColumns, m_szItem, m_iChildPadding, items, m_szScrollPos.cy);
}
