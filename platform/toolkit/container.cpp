/*
 * Holds a container's child controls in order and owns them when auto-destroy is set, deleting or
 * handing off each one as it is removed. Adding a child links it to the paint manager; layout
 * snapshots every child into layout items, arranges them in the inset area and adjusts optional
 * scroll bars until the scroll range settles. Hit testing checks the scroll bars first, then the
 * children inside the inset area. Scrolling, done by wheel, keys or calls, always clamps to the
 * range before laying out again, and painting clips non-floating children to the area left beside
 * the visible bars.
 */
#include "platform/toolkit/container.h"

#include <algorithm>

#include "platform/toolkit/attribute_values.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/render.h"
#include "platform/toolkit/scroll_bar.h"

using toolkit::LayoutItem;
using toolkit::LayoutResult;

CContainerUI::CContainerUI() = default;

// Children are deleted only when auto-destroy is set, but both scroll bars are always deleted
// here, since the container is their only owner.
CContainerUI::~CContainerUI() {
  if (m_bAutoDestroy)
    for (CControlUI* child : m_items) delete child;
  m_items.clear();
  delete m_pVerticalScrollBar;
  delete m_pHorizontalScrollBar;
}

std::string CContainerUI::GetClass() const { return "ContainerUI"; }

void* CContainerUI::GetInterface(const std::string& name) {
  if (name == "IContainer") return static_cast<IContainerUI*>(this);
  if (name == "Container") return this;
  return CControlUI::GetInterface(name);
}

// ---- children -------------------------------------------------------------

CControlUI* CContainerUI::GetItemAt(int index) const {
  // Negative or past-the-end indexes give nullptr instead of touching the vector.
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_items[index];
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
  // Linear search over the direct children; -1 means the control is not a child here.
  auto it = std::find(m_items.begin(), m_items.end(), control);
  return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

// The target must be an existing position: with [A,B,C], moving A to 2 erases it to give [B,C] and
// inserts at 2 to give [B,C,A].
bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
  int from = GetItemIndex(control);
  if (from < 0 || index < 0 || index >= GetCount()) return false;
  m_items.erase(m_items.begin() + from);
  m_items.insert(m_items.begin() + index, control);
  NeedUpdate();
  return true;
}

namespace {

// The index may equal the size (append); a null control, an out-of-range index or a control
// already present is refused and nothing changes.
bool Insert(CContainerUI* self, std::vector<CControlUI*>& items, CPaintManagerUI* manager, CControlUI* control,
            int index) {
  if (!control || index < 0 || index > static_cast<int>(items.size())) return false;
  if (std::find(items.begin(), items.end(), control) != items.end()) return false;
  items.insert(items.begin() + index, control);
  // With a manager the child is fully initialised; without one it only learns its parent, so it
  // can be initialised later when the container gets a manager.
  if (manager)
    manager->InitControls(control, self);
  else
    control->SetManager(nullptr, self, false);
  // A child added to a hidden container is hidden internally as well, so it does not show until
  // the container does.
  if (!self->IsVisible()) control->SetInternVisible(false);
  self->NeedUpdate();
  return true;
}

}  // namespace

bool CContainerUI::Add(CControlUI* control) { return Insert(this, m_items, m_pManager, control, GetCount()); }

bool CContainerUI::AddAt(CControlUI* control, int index) { return Insert(this, m_items, m_pManager, control, index); }

// The child is not deleted: the manager gets its tree through ReapTree, then the child loses both
// manager and parent, and the caller owns it from then on.
void CContainerUI::DetachChild(CControlUI* control) {
  if (m_pManager) m_pManager->ReapTree(control);
  control->SetManager(nullptr, nullptr, false);
}

// The removed child goes: later when a manager can clean up after the
// current message, at once otherwise.
void CContainerUI::DropChild(CControlUI* control) {
  // Without auto-destroy a removed child is only detached and stays alive for whoever holds it.
  if (!m_bAutoDestroy) {
    DetachChild(control);
    return;
  }
  if (m_bDelayedDestroy && m_pManager)
    m_pManager->AddDelayedCleanup(control);
  else
    delete control;
}

bool CContainerUI::Remove(CControlUI* control, bool doNotDestroy) {
  int index = GetItemIndex(control);
  if (index < 0) return false;
  return RemoveAt(index, doNotDestroy);
}

bool CContainerUI::RemoveAt(int index, bool doNotDestroy) {
  // Its own items, not GetItemAt: a list answers that from its body, and
  // would have the body's item deleted while the header is erased here.
  if (index < 0 || index >= static_cast<int>(m_items.size())) return false;
  // The child is taken out of the vector before it is dropped, so the vector never holds a pointer
  // that DropChild may already have deleted.
  CControlUI* control = m_items[static_cast<size_t>(index)];
  m_items.erase(m_items.begin() + index);
  if (doNotDestroy)
    DetachChild(control);
  else
    DropChild(control);
  NeedUpdate();
  return true;
}

void CContainerUI::RemoveAll() {
  // Swapping first leaves m_items empty while the children are dropped, so nothing reached during
  // a drop sees half-removed items; the scroll position resets because nothing is left to scroll.
  std::vector<CControlUI*> removed;
  removed.swap(m_items);
  for (CControlUI* control : removed) DropChild(control);
  m_szScrollPos = {};
  NeedUpdate();
}

// ---- settings -----------------------------------------------------------

void CContainerUI::SetInset(RECT inset) {
  m_rcInset = inset;
  NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding) {
  m_iChildPadding = padding;
  NeedUpdate();
}

// An unchanged value returns early; children get the combined IsVisible(), not the bare argument.
void CContainerUI::SetVisible(bool visible) {
  if (m_bVisible == visible) return;
  CControlUI::SetVisible(visible);
  for (CControlUI* child : m_items) child->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  for (CControlUI* child : m_items) child->SetInternVisible(IsVisible());
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // Children first, so they are initialised before their container.
  for (CControlUI* child : m_items) child->SetManager(manager, this, init);
  // Scroll bars follow the same manager as the children, after them and before the container.
  for (CControlUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar})
    if (bar) bar->SetManager(manager, this, init);
  CControlUI::SetManager(manager, parent, init);
}

// A value that fails to parse is ignored silently; names not listed here go to CControlUI.
void CContainerUI::SetAttribute(const std::string& name, const std::string& value) {
  using namespace toolkit;
  if (name == "inset") {
    if (auto rc = ParseRect(value)) SetInset(*rc);
  } else if (name == "childpadding") {
    if (auto n = ParseInt(value)) SetChildPadding(*n);
  } else if (name == "mousechild") {
    if (auto b = ParseBool(value)) SetMouseChildEnabled(*b);
  } else if (name == "vscrollbar") {
    // Each scroll bar attribute keeps the other axis's current setting.
    if (auto b = ParseBool(value)) EnableScrollBar(*b, m_bHScrollEnabled);
  } else if (name == "hscrollbar") {
    if (auto b = ParseBool(value)) EnableScrollBar(m_bVScrollEnabled, *b);
  } else if (name == "autodestroy") {
    if (auto b = ParseBool(value)) SetAutoDestroy(*b);
  } else if (name == "delayeddestroy") {
    if (auto b = ParseBool(value)) SetDelayedDestroy(*b);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

// ---- finding ------------------------------------------------------------

CControlUI* CContainerUI::FindControl(const FindControlProc& proc, UINT flags, const POINT* pt) {
  if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  bool hitTest = (flags & UIFIND_HITTEST) != 0;
  // Outside its own rect nothing is found, and the scroll bars are asked before any child so they
  // win over children beneath them.
  if (hitTest && (!pt || !PtInRect(m_rcItem, *pt))) return nullptr;
  for (CControlUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar})
    if (bar)
      if (CControlUI* found = bar->FindControl(proc, flags, pt)) return found;
  // With mouse children disabled a hit test can only find the container itself.
  if (hitTest && !m_bMouseChildEnabled) return CControlUI::FindControl(proc, flags, pt);
  // With ME_FIRST the container is tried before its children, so the final fallback is skipped to
  // avoid trying it twice.
  if (flags & UIFIND_ME_FIRST)
    if (CControlUI* self = CControlUI::FindControl(proc, flags, pt)) return self;

  RECT inner = InsetArea();
  auto tryChild = [&](CControlUI* child) -> CControlUI* {
    CControlUI* found = child->FindControl(proc, flags, pt);
    // Children show only inside the inset area, floating ones excepted.
    if (found && hitTest && !child->IsFloat() && !PtInRect(inner, *pt)) return nullptr;
    return found;
  };
  // TOP_FIRST walks backwards because later children paint over earlier ones.
  if (flags & UIFIND_TOP_FIRST) {
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
      if (CControlUI* found = tryChild(*it)) return found;
  } else {
    for (CControlUI* child : m_items)
      if (CControlUI* found = tryChild(child)) return found;
  }
  if (flags & UIFIND_ME_FIRST) return nullptr;
  return CControlUI::FindControl(proc, flags, pt);
}

// ---- layout -------------------------------------------------------------

RECT CContainerUI::InsetArea() const {
  return {m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top, m_rcItem.right - m_rcInset.right,
          m_rcItem.bottom - m_rcInset.bottom};
}

// One item per child in m_items order, hidden ones included, so items[i] always describes
// m_items[i]; a negative area is clamped to zero for the size estimates.
std::vector<LayoutItem> CContainerUI::CollectLayoutItems(const RECT& area) const {
  std::vector<LayoutItem> items;
  items.reserve(m_items.size());
  SIZE available{std::max(0, area.Width()), std::max(0, area.Height())};
  for (CControlUI* child : m_items) {
    LayoutItem item;
    item.visible = child->IsVisible();
    item.floating = child->IsFloat();
    item.size = child->EstimateSize(available);
    item.minSize = {child->GetMinWidth(), child->GetMinHeight()};
    item.maxSize = {child->GetMaxWidth(), child->GetMaxHeight()};
    item.padding = child->GetPadding();
    item.floatXY = {child->GetFixedXY().cx, child->GetFixedXY().cy};
    items.push_back(item);
  }
  return items;
}

LayoutResult CContainerUI::Arrange(const RECT& area, const std::vector<LayoutItem>& items) {
  return toolkit::LayoutOverlay(area, m_rcItem, items);
}

// Only the flow axis can scroll, even when the other axis's bar is enabled.
bool CContainerUI::ScrollsAlong(toolkit::Axis axis) const {
  bool enabled = axis == toolkit::Axis::Vertical ? m_bVScrollEnabled : m_bHScrollEnabled;
  return enabled && FlowAxis() == axis;
}

// The vertical bar is cut from the right first and the horizontal bar then spans the narrowed
// width: area 0..200 with a 10-wide bar leaves 0..190, bar at 190..200.
RECT CContainerUI::PlaceScrollBars(RECT area) {
  if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible()) {
    int width = m_pVerticalScrollBar->GetFixedWidth();
    area.right -= width;
    m_pVerticalScrollBar->SetPos({area.right, area.top, area.right + width, area.bottom}, false);
  }
  if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible()) {
    int height = m_pHorizontalScrollBar->GetFixedHeight();
    area.bottom -= height;
    m_pHorizontalScrollBar->SetPos({area.left, area.bottom, area.right, area.bottom + height}, false);
  }
  return area;
}

void CContainerUI::LayoutChildren() {
  // A bar that appears or goes changes the area, so a second pass may be
  // needed; the second one keeps whatever it finds.
  for (int pass = 0; pass < 2; ++pass) {
    RECT area = PlaceScrollBars(InsetArea());
    std::vector<LayoutItem> items = CollectLayoutItems(area);
    LayoutResult result = Arrange(area, items);

    // The range is the overflow along a scrolling axis: content 500 tall in an area 300 tall gives
    // range.cy 200, and a stored position of 250 clamps to 200.
    SIZE range{ScrollsAlong(toolkit::Axis::Horizontal) ? std::max(0, result.contentLength - area.Width()) : 0,
               ScrollsAlong(toolkit::Axis::Vertical) ? std::max(0, result.contentLength - area.Height()) : 0};
    m_szScrollRange = range;
    SIZE clamped{std::clamp(m_szScrollPos.cx, 0, range.cx), std::clamp(m_szScrollPos.cy, 0, range.cy)};
    bool barsChanged = false;
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible() != (range.cy > 0)) {
      m_pVerticalScrollBar->SetVisible(range.cy > 0);
      barsChanged = true;
    }
    if (m_pHorizontalScrollBar && m_pHorizontalScrollBar->IsVisible() != (range.cx > 0)) {
      m_pHorizontalScrollBar->SetVisible(range.cx > 0);
      barsChanged = true;
    }
    // Only the first pass retries after a bar changes; the second pass lays out with whatever bars
    // it ended with.
    if (barsChanged && pass == 0) continue;
    // Arrange runs again once the clamped position is stored, so the rects match the position that
    // is kept.
    if (!(clamped == m_szScrollPos)) {
      m_szScrollPos = clamped;
      result = Arrange(area, items);
    }
    for (size_t i = 0; i < m_items.size(); ++i)
      if (items[i].visible) m_items[i]->SetPos(result.rects[i], false);
    return;
  }
}

void CContainerUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  LayoutChildren();
}

// ---- scrolling ----------------------------------------------------------

void CContainerUI::EnableScrollBar(bool enableVertical, bool enableHorizontal) {
  m_bVScrollEnabled = enableVertical;
  m_bHScrollEnabled = enableHorizontal;
  if (!enableVertical) m_szScrollPos.cy = 0;
  if (!enableHorizontal) m_szScrollPos.cx = 0;
  for (bool vertical : {true, false}) {
    bool enabled = vertical ? enableVertical : enableHorizontal;
    CControlUI* slot = GetScrollBarControl(vertical);
    if (enabled && !slot) {
      auto* bar = new CScrollBarUI;
      bar->SetHorizontal(!vertical);
      bar->SetOwner(this);
      SetScrollBarControl(vertical, bar);
    } else if (!enabled && slot) {
      SetScrollBarControl(vertical, nullptr);
    }
  }
  NeedUpdate();
}

CScrollBarUI* CContainerUI::GetVerticalScrollBar() const { return dynamic_cast<CScrollBarUI*>(m_pVerticalScrollBar); }

CScrollBarUI* CContainerUI::GetHorizontalScrollBar() const {
  return dynamic_cast<CScrollBarUI*>(m_pHorizontalScrollBar);
}

// Negative ranges become 0, and the current position is clamped again, but the children are not
// laid out here.
void CContainerUI::SetScrollRange(SIZE range) {
  m_szScrollRange = {std::max(0, range.cx), std::max(0, range.cy)};
  StoreScrollPos(m_szScrollPos);
  Invalidate();
}

// Clamps into the range and stores the result, with no layout or repaint.
void CContainerUI::StoreScrollPos(SIZE pos) {
  m_szScrollPos = {std::clamp(pos.cx, 0, m_szScrollRange.cx), std::clamp(pos.cy, 0, m_szScrollRange.cy)};
}

// Only axes whose bar is visible take the new value: {30,40} with only the vertical bar shown
// stores cy 40 and keeps the old cx; the result says whether anything moved.
bool CContainerUI::StoreVisibleScrollPos(SIZE pos) {
  SIZE old = m_szScrollPos;
  SIZE wanted = old;
  CScrollBarUI* vertical = GetVerticalScrollBar();
  CScrollBarUI* horizontal = GetHorizontalScrollBar();
  if (vertical && vertical->IsVisible()) wanted.cy = pos.cy;
  if (horizontal && horizontal->IsVisible()) wanted.cx = pos.cx;
  StoreScrollPos(wanted);
  return !(m_szScrollPos == old);
}

void CContainerUI::SetScrollBarControl(bool vertical, CControlUI* bar) {
  CControlUI*& slot = vertical ? m_pVerticalScrollBar : m_pHorizontalScrollBar;
  if (slot == bar) return;
  // The old bar is disposed of after the current message when a manager exists, since it may still
  // be handling one.
  if (slot) {
    if (m_pManager) m_pManager->AddDelayedCleanup(slot);
    else delete slot;
  }
  slot = bar;
  if (bar) {
    if (auto* scrollBar = dynamic_cast<CScrollBarUI*>(bar)) scrollBar->SetOwner(this);
    // A new bar starts hidden; LayoutChildren shows it once the range is positive.
    bar->SetVisible(false);
    if (m_pManager)
      m_pManager->InitControls(bar, this);
    else
      bar->SetManager(nullptr, this, false);
  }
  NeedUpdate();
}

// Clamped first, so a move that ends at the current position does nothing; otherwise the children
// are laid out again and repainted.
void CContainerUI::SetScrollPos(SIZE pos) {
  pos.cx = std::clamp(pos.cx, 0, m_szScrollRange.cx);
  pos.cy = std::clamp(pos.cy, 0, m_szScrollRange.cy);
  if (pos == m_szScrollPos) return;
  m_szScrollPos = pos;
  LayoutChildren();
  Invalidate();
}

// An explicit size above 0 wins; otherwise it is the default font size plus 8, which is 20 without
// a manager.
int CContainerUI::GetScrollLineSize() const {
  if (m_nScrollLineSize > 0) return m_nScrollLineSize;
  return (m_pManager ? m_pManager->GetFontInfo(-1).iSize : 12) + 8;
}

// All of these clamp through SetScrollPos, so LineUp at 0 or EndDown at the end does nothing.
void CContainerUI::LineUp() { SetScrollPos({m_szScrollPos.cx, m_szScrollPos.cy - GetScrollLineSize()}); }
void CContainerUI::LineDown() { SetScrollPos({m_szScrollPos.cx, m_szScrollPos.cy + GetScrollLineSize()}); }
void CContainerUI::PageUp() { SetScrollPos({m_szScrollPos.cx, m_szScrollPos.cy - InsetArea().Height()}); }
void CContainerUI::PageDown() { SetScrollPos({m_szScrollPos.cx, m_szScrollPos.cy + InsetArea().Height()}); }
void CContainerUI::HomeUp() { SetScrollPos({m_szScrollPos.cx, 0}); }
void CContainerUI::EndDown() { SetScrollPos({m_szScrollPos.cx, m_szScrollRange.cy}); }
void CContainerUI::LineLeft() { SetScrollPos({m_szScrollPos.cx - GetScrollLineSize(), m_szScrollPos.cy}); }
void CContainerUI::LineRight() { SetScrollPos({m_szScrollPos.cx + GetScrollLineSize(), m_szScrollPos.cy}); }

// ---- behaviour ----------------------------------------------------------

void CContainerUI::DoEvent(TEventUI& event) {
  // With the mouse disabled, mouse events go to the parent, or to the base handling when there is
  // none.
  if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
    if (m_pParent)
      m_pParent->DoEvent(event);
    else
      CControlUI::DoEvent(event);
    return;
  }
  // Focus events only set the flag and go no further.
  if (event.Type == UIEVENT_SETFOCUS || event.Type == UIEVENT_KILLFOCUS) {
    m_bFocused = event.Type == UIEVENT_SETFOCUS;
    return;
  }
  // When both ranges are positive the vertical one wins; keys scroll only vertically, and
  // unhandled keys fall through to CControlUI.
  if (m_szScrollRange.cy > 0) {
    if (event.Type == UIEVENT_SCROLLWHEEL) {
      if (LOWORD(event.wParam) == SB_LINEUP) LineUp();
      if (LOWORD(event.wParam) == SB_LINEDOWN) LineDown();
      return;
    }
    if (event.Type == UIEVENT_KEYDOWN) {
      switch (event.chKey) {
        case VK_UP: LineUp(); return;
        case VK_DOWN: LineDown(); return;
        case VK_PRIOR: PageUp(); return;
        case VK_NEXT: PageDown(); return;
        case VK_HOME: HomeUp(); return;
        case VK_END: EndDown(); return;
        default: break;
      }
    }
  } else if (m_szScrollRange.cx > 0) {
    if (event.Type == UIEVENT_SCROLLWHEEL) {
      if (LOWORD(event.wParam) == SB_LINEUP) LineLeft();
      if (LOWORD(event.wParam) == SB_LINEDOWN) LineRight();
      return;
    }
  }
  CControlUI::DoEvent(event);
}

// ---- paint --------------------------------------------------------------

void CContainerUI::DoPaint(cairo_t* hDC, const RECT& rcPaint) {
  RECT visible;
  // Nothing is painted when the dirty rect misses the container; everything after this is clipped
  // to the part that shows.
  if (!IntersectRect(&visible, rcPaint, m_rcItem)) return;
  CRenderClip clip(hDC, visible);
  CControlUI::DoPaint(hDC, rcPaint);

  RECT area = InsetArea();
  // The child area ends where a visible bar starts, so children never paint under the bars.
  for (CControlUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar})
    if (bar && bar->IsVisible()) {
      if (bar == m_pVerticalScrollBar) area.right = bar->GetPos().left;
      else area.bottom = bar->GetPos().top;
    }
  RECT areaPaint;
  bool areaShows = IntersectRect(&areaPaint, rcPaint, area);
  for (CControlUI* child : m_items) {
    if (!child->IsVisible()) continue;
    RECT overlap;
    // Floating children are clipped only to the container, not to the inset area.
    if (child->IsFloat()) {
      if (IntersectRect(&overlap, child->GetPos(), visible)) child->DoPaint(hDC, rcPaint);
      continue;
    }
    if (!areaShows || !IntersectRect(&overlap, child->GetPos(), areaPaint)) continue;
    CRenderClip childClip(hDC, areaPaint);
    child->DoPaint(hDC, rcPaint);
  }
  // Bars paint last, over any child that reaches them.
  for (CControlUI* bar : {m_pVerticalScrollBar, m_pHorizontalScrollBar})
    if (bar && bar->IsVisible()) bar->DoPaint(hDC, rcPaint);
}
