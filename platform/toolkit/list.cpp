/*
 * Implements a single-selection list control and the rows it holds. CListUI keeps a header and a
 * body as its own two children and sends the container calls (count, add, remove, index) to the
 * body, reindexing rows and shifting m_iCurSel on each change. Rows reach their owner through its
 * "IListOwner" interface: they read the shared TListInfoUI when they paint, pass key presses to
 * it, and select through its SelectItem, which sets the current index before calling the row back
 * so the row marks itself. The header reports its items' left and right edges through
 * UpdateColumns, and container rows place child i in column i. Scrolling a row into view waits in
 * m_iPendingVisible for the body's next SetPos when the body is not placed yet.
 */
#include "platform/toolkit/list.h"

#include <algorithm>

#include "platform/toolkit/attribute_values.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/render.h"

using toolkit::LayoutItem;
using toolkit::LayoutResult;

namespace {

// Casts the void* from GetInterface straight to IListItemUI*. This only works because every
// "ListItem" answer returns a pointer already cast to that base. A null control, or one that gives
// no "ListItem" answer, yields null, so callers can treat "not a row" and "no control" alike.
IListItemUI* AsListItem(CControlUI* control) {
  return control ? static_cast<IListItemUI*>(control->GetInterface("ListItem")) : nullptr;
}

}  // namespace

// ---- CListOwnerBase ---------------------------------------------------------

void CListOwnerBase::SetItemFont(int index) { m_ListInfo.nFont = index; InvalidateItems(); }
// Each of these setters only stores the value in m_ListInfo and calls InvalidateItems so the rows
// repaint. Nothing is checked or clamped, so a font index or colour is used as given.
void CListOwnerBase::SetItemTextStyle(UINT style) { m_ListInfo.uTextStyle = style; InvalidateItems(); }
void CListOwnerBase::SetItemTextPadding(RECT padding) { m_ListInfo.rcTextPadding = padding; InvalidateItems(); }
void CListOwnerBase::SetItemTextColor(DWORD color) { m_ListInfo.dwTextColor = color; InvalidateItems(); }
void CListOwnerBase::SetItemBkColor(DWORD color) { m_ListInfo.dwBkColor = color; InvalidateItems(); }
void CListOwnerBase::SetItemBkImage(const std::string& image) { m_ListInfo.sBkImage = image; InvalidateItems(); }
void CListOwnerBase::SetAlternateBk(bool alternate) { m_ListInfo.bAlternateBk = alternate; InvalidateItems(); }
void CListOwnerBase::SetSelectedItemTextColor(DWORD color) { m_ListInfo.dwSelectedTextColor = color; InvalidateItems(); }
void CListOwnerBase::SetSelectedItemBkColor(DWORD color) { m_ListInfo.dwSelectedBkColor = color; InvalidateItems(); }
void CListOwnerBase::SetSelectedItemImage(const std::string& image) { m_ListInfo.sSelectedImage = image; InvalidateItems(); }
void CListOwnerBase::SetHotItemTextColor(DWORD color) { m_ListInfo.dwHotTextColor = color; InvalidateItems(); }
void CListOwnerBase::SetHotItemBkColor(DWORD color) { m_ListInfo.dwHotBkColor = color; InvalidateItems(); }
void CListOwnerBase::SetHotItemImage(const std::string& image) { m_ListInfo.sHotImage = image; InvalidateItems(); }
void CListOwnerBase::SetDisabledItemTextColor(DWORD color) { m_ListInfo.dwDisabledTextColor = color; InvalidateItems(); }
void CListOwnerBase::SetDisabledItemBkColor(DWORD color) { m_ListInfo.dwDisabledBkColor = color; InvalidateItems(); }
void CListOwnerBase::SetDisabledItemImage(const std::string& image) { m_ListInfo.sDisabledImage = image; InvalidateItems(); }
void CListOwnerBase::SetItemLineColor(DWORD color) { m_ListInfo.dwLineColor = color; InvalidateItems(); }
void CListOwnerBase::SetItemShowHtml(bool html) { m_ListInfo.bShowHtml = html; InvalidateItems(); }

// Returns true for every recognised name, even when the value does not parse; in that case nothing
// changes. Only an unknown name gives false, so the caller can pass it on to its own attributes.
// The color lambda parses the value and calls the given setter through a member pointer. The style
// lambda first clears the bits that conflict and then sets the new one.
bool CListOwnerBase::SetListInfoAttribute(const std::string& name, const std::string& value) {
  using namespace toolkit;
  auto color = [&](void (CListOwnerBase::*set)(DWORD)) {
    if (auto c = ParseColor(value)) (this->*set)(*c);
    return true;
  };
  auto style = [&](UINT bits, UINT clear) {
    SetItemTextStyle((m_ListInfo.uTextStyle & ~clear) | bits);
    return true;
  };
  if (name == "itemfont") {
    if (auto n = ParseInt(value)) SetItemFont(*n);
    return true;
  }
  if (name == "itemalign") {
    // Example: "center" computes (uTextStyle & ~DT_RIGHT) | DT_CENTER, so a right alignment that
    // was set before does not stay combined with centring. An unrecognised value leaves the style
    // unchanged but still counts as handled.
    if (value == "left") return style(DT_LEFT, DT_CENTER | DT_RIGHT);
    if (value == "center") return style(DT_CENTER, DT_RIGHT);
    if (value == "right") return style(DT_RIGHT, DT_CENTER);
    return true;
  }
  if (name == "itemvalign") {
    if (value == "top") return style(DT_TOP, DT_VCENTER | DT_BOTTOM);
    // "vcenter" and "center" are both accepted for vertical centring.
    if (value == "vcenter" || value == "center") return style(DT_VCENTER, DT_BOTTOM);
    if (value == "bottom") return style(DT_BOTTOM, DT_VCENTER);
    return true;
  }
  if (name == "itemendellipsis") {
    // True adds DT_END_ELLIPSIS and false removes it. All other style bits are kept.
    if (auto on = ParseBool(value)) return *on ? style(DT_END_ELLIPSIS, 0) : style(0, DT_END_ELLIPSIS);
    return true;
  }
  if (name == "itemtextpadding") {
    if (auto rc = ParseRect(value)) SetItemTextPadding(*rc);
    return true;
  }
  if (name == "itemtextcolor") return color(&CListOwnerBase::SetItemTextColor);
  if (name == "itembkcolor") return color(&CListOwnerBase::SetItemBkColor);
  if (name == "itemselectedtextcolor") return color(&CListOwnerBase::SetSelectedItemTextColor);
  if (name == "itemselectedbkcolor") return color(&CListOwnerBase::SetSelectedItemBkColor);
  if (name == "itemhottextcolor") return color(&CListOwnerBase::SetHotItemTextColor);
  if (name == "itemhotbkcolor") return color(&CListOwnerBase::SetHotItemBkColor);
  if (name == "itemdisabledtextcolor") return color(&CListOwnerBase::SetDisabledItemTextColor);
  if (name == "itemdisabledbkcolor") return color(&CListOwnerBase::SetDisabledItemBkColor);
  if (name == "itemlinecolor") return color(&CListOwnerBase::SetItemLineColor);
  // Image values are stored as written, without parsing. An empty value clears the image, because
  // DrawItemBk skips empty images.
  if (name == "itembkimage") return SetItemBkImage(value), true;
  if (name == "itemselectedimage") return SetSelectedItemImage(value), true;
  if (name == "itemhotimage") return SetHotItemImage(value), true;
  if (name == "itemdisabledimage") return SetDisabledItemImage(value), true;
  if (name == "itemaltbk") {
    if (auto on = ParseBool(value)) SetAlternateBk(*on);
    return true;
  }
  if (name == "itemshowhtml") {
    if (auto on = ParseBool(value)) SetItemShowHtml(*on);
    return true;
  }
  return false;
}

// Steps by +1 or -1 while i stays inside [0, GetCount()), so a start outside that range returns -1
// at once. A child is skipped unless it is a list row, visible and enabled. Example: with five
// rows where row 3 is disabled, a forward search from 3 returns 4.
int CListOwnerBase::FindSelectable(const CContainerUI* rows, int start, bool forward) {
  for (int i = start; i >= 0 && i < rows->GetCount(); i += forward ? 1 : -1) {
    CControlUI* item = rows->GetItemAt(i);
    if (AsListItem(item) && item->IsVisible() && item->IsEnabled()) return i;
  }
  return -1;
}

// With no selection (current -1), Down searches forward from 0 and Up returns -1. Up from row 0
// also returns -1, and the caller treats that as "consume the key, select nothing". Home searches
// forward from the first row and End searches backward from the last.
int CListOwnerBase::NextSelectable(const CContainerUI* rows, int current, UINT key) {
  switch (key) {
    case VK_UP: return current <= 0 ? -1 : FindSelectable(rows, current - 1, false);
    case VK_DOWN: return FindSelectable(rows, current + 1, true);
    case VK_HOME: return FindSelectable(rows, 0, true);
    case VK_END: return FindSelectable(rows, rows->GetCount() - 1, false);
    default: return kNotAMoveKey;
  }
}

// ---- CListElementBase -------------------------------------------------------

void CListElementBase::DrawItemBk(CControlUI* self, cairo_t* hDC, const RECT& rcItem) {
  // Without an owner there is no TListInfoUI, so nothing is painted.
  if (!m_pOwner) return;
  CPaintManagerUI* manager = self->GetManager();
  const TListInfoUI* info = m_pOwner->GetListInfo();
  bool hot = (m_uButtonState & UISTATE_HOT) != 0;
  // A row that has not been indexed has index -1, and -1 % 2 is -1, so it counts as an odd row.
  bool evenRow = m_iIndex % 2 == 0;
  DWORD back = (!info->bAlternateBk || evenRow) ? info->dwBkColor : 0;
  // The later assignments override the earlier ones, so disabled beats selected, which beats hot,
  // which beats the base colour. Example: a selected row under the mouse gets dwSelectedBkColor.
  // With bAlternateBk set, odd rows start from 0 instead of dwBkColor.
  if (hot) back = info->dwHotBkColor;
  if (m_bSelected) back = info->dwSelectedBkColor;
  if (!self->IsEnabled()) back = info->dwDisabledBkColor;
  CRenderEngine::DrawColor(hDC, rcItem, back);

  // The state's image stands for the item image; the first that is set wins.
  const std::string* image = nullptr;
  // Unlike the colour, a state image only applies when that image is set; otherwise the next case
  // is tried. The base image follows the same even-row rule as the base colour.
  if (!self->IsEnabled() && !info->sDisabledImage.empty())
    image = &info->sDisabledImage;
  else if (self->IsEnabled() && m_bSelected && !info->sSelectedImage.empty())
    image = &info->sSelectedImage;
  else if (self->IsEnabled() && hot && !info->sHotImage.empty())
    image = &info->sHotImage;
  else if (!info->sBkImage.empty() && (!info->bAlternateBk || evenRow))
    image = &info->sBkImage;
  if (image) CRenderEngine::DrawImageString(hDC, manager, rcItem, rcItem, *image);

  // A nonzero line colour draws a 1-pixel line on the last pixel row inside rcItem.
  if (info->dwLineColor)
    CRenderEngine::DrawLine(hDC, {rcItem.left, rcItem.bottom - 1}, {rcItem.right, rcItem.bottom - 1}, 1,
                            info->dwLineColor);
}

// Expects an owner, since m_pOwner is used without a check. DrawItemText checks for one before
// calling here.
DWORD CListElementBase::ItemTextColor(const CControlUI* self) const {
  const TListInfoUI* info = m_pOwner->GetListInfo();
  CPaintManagerUI* manager = self->GetManager();
  DWORD color = info->dwTextColor;
  // Hot and selected colours replace the base colour only when they are nonzero. A disabled row
  // uses the disabled colour outright and, when that is 0, the manager's default disabled colour
  // or a fixed constant if there is no manager. Any colour still 0 at the end falls back to the
  // default font colour.
  if ((m_uButtonState & UISTATE_HOT) && info->dwHotTextColor) color = info->dwHotTextColor;
  if (m_bSelected && info->dwSelectedTextColor) color = info->dwSelectedTextColor;
  if (!self->IsEnabled()) {
    color = info->dwDisabledTextColor;
    if (!color) color = manager ? manager->GetDefaultDisabledColor() : 0xFFA7A6AA;
  }
  if (!color) color = manager ? manager->GetDefaultFontColor() : 0xFF000000;
  return color;
}

bool CListElementBase::SelectImpl(CControlUI* self, bool select) {
  if (!self->IsEnabled()) return false;
  // A disabled row refuses both selecting and unselecting. Asking for the state the row already
  // has succeeds without doing anything.
  if (select == m_bSelected) return true;
  // Selecting goes through the owner, which unselects the previous row,
  // makes this one current and calls back here to mark it.
  if (select && m_pOwner && m_pOwner->GetCurSel() != m_iIndex) return m_pOwner->SelectItem(m_iIndex);
  // Unselecting, or selecting without an owner, only changes this row's own flag. The owner's
  // current index is left as it was.
  m_bSelected = select;
  self->Invalidate();
  return true;
}

bool CListElementBase::HandleItemEvent(CControlUI* self, TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_MOUSEENTER:
      if (self->IsEnabled()) {
        m_uButtonState |= UISTATE_HOT;
        self->Invalidate();
      }
      return true;
    // Leaving always clears hot, even for a disabled row, so a row disabled while under the mouse
    // does not stay hot.
    case UIEVENT_MOUSELEAVE:
      // Moving onto a child of the row: the child's enter reaches the row
      // right after and makes it hot again.
      if (m_uButtonState & UISTATE_HOT) {
        m_uButtonState &= ~UISTATE_HOT;
        self->Invalidate();
      }
      return true;
    case UIEVENT_BUTTONDOWN:
    // The "itemclick" notification is sent before Select, so it comes ahead of the owner's
    // "itemselect".
    case UIEVENT_RBUTTONDOWN:
      if (self->IsEnabled()) {
        if (CPaintManagerUI* manager = self->GetManager()) manager->SendNotify(self, UI_NOTIFY_ITEMCLICK);
        Select(true);
        self->Invalidate();
      }
      return true;
    // These events are used up here, so the base DoEvent never sees them.
    case UIEVENT_BUTTONUP:
    case UIEVENT_MOUSEMOVE:
      return true;
    case UIEVENT_KEYDOWN:
      if (m_pOwner) {
        m_pOwner->DoEvent(event);
        return true;
      }
      // Without an owner, a key is reported as unused so the caller passes it to its base DoEvent.
      return false;
    default:
      return false;
  }
}

// ---- CListLabelElementUI ----------------------------------------------------

std::string CListLabelElementUI::GetClass() const { return "ListLabelElementUI"; }

void* CListLabelElementUI::GetInterface(const std::string& name) {
  // The static_cast gives the address of the IListItemUI base, which can differ from this under
  // multiple inheritance. AsListItem depends on getting exactly that pointer back.
  if (name == "ListItem") return static_cast<IListItemUI*>(this);
  if (name == "ListLabelElement") return this;
  return CControlUI::GetInterface(name);
}

void CListLabelElementUI::SetOwner(CControlUI* owner) {
  // A control that does not answer "IListOwner" leaves the row ownerless. It then paints no item
  // background or text and its clicks select nothing.
  m_pOwner = owner ? static_cast<IListOwnerUI*>(owner->GetInterface("IListOwner")) : nullptr;
}

void CListLabelElementUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  // Clearing the state on disable stops a row that was hot from painting hot again once it is
  // re-enabled.
  if (!enabled) m_uButtonState = 0;
}

SIZE CListLabelElementUI::EstimateSize(SIZE available) {
  if (m_cxyFixed.cy > 0 || !m_pManager || !m_pOwner) return CControlUI::EstimateSize(available);
  const TListInfoUI* info = m_pOwner->GetListInfo();
  // Example: a line height of 16 with top and bottom padding of 2 gives 16 + 8 + 2 + 2 = 28. The
  // width stays the fixed width.
  return {m_cxyFixed.cx,
          m_pManager->GetFontLineHeight(info->nFont) + 8 + info->rcTextPadding.top + info->rcTextPadding.bottom};
}

void CListLabelElementUI::DoEvent(TEventUI& event) {
  // A row that takes no mouse input hands mouse events straight to the base class, skipping the
  // hot, press and select handling.
  if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
    CControlUI::DoEvent(event);  // to the parent
    return;
  }
  if (HandleItemEvent(this, event)) return;
  CControlUI::DoEvent(event);
}

void CListLabelElementUI::DoPaint(cairo_t* hDC, const RECT& rcPaint) {
  // Stores the overlap in m_rcPaint and paints nothing when the row lies outside rcPaint.
  if (!IntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return;
  // The item state background is painted first, so the row's own background colour and image, if
  // set, cover it.
  DrawItemBk(this, hDC, m_rcItem);
  PaintBkColor(hDC);
  PaintBkImage(hDC);
  DrawItemText(hDC, m_rcItem);
  PaintBorder(hDC);
}

void CListLabelElementUI::DrawItemText(cairo_t* hDC, const RECT& rcItem) {
  if (m_sText.empty() || !m_pOwner) return;
  const TListInfoUI* info = m_pOwner->GetListInfo();
  RECT rc{rcItem.left + info->rcTextPadding.left, rcItem.top + info->rcTextPadding.top,
          rcItem.right - info->rcTextPadding.right, rcItem.bottom - info->rcTextPadding.bottom};
  // The rectangle is rcItem inset by the owner's item text padding on each side.
  CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, ItemTextColor(this), info->nFont, info->uTextStyle);
}

// ---- CListContainerElementUI ------------------------------------------------

std::string CListContainerElementUI::GetClass() const { return "ListContainerElementUI"; }

void* CListContainerElementUI::GetInterface(const std::string& name) {
  if (name == "ListItem") return static_cast<IListItemUI*>(this);
  if (name == "ListContainerElement") return this;
  // The base lookup comes last, so the two row names take precedence over the layout's own.
  return CHorizontalLayoutUI::GetInterface(name);
}

void CListContainerElementUI::SetOwner(CControlUI* owner) {
  m_pOwner = owner ? static_cast<IListOwnerUI*>(owner->GetInterface("IListOwner")) : nullptr;
}

void CListContainerElementUI::SetEnabled(bool enabled) {
  // As in the label row, disabling drops hot and any other button state.
  CHorizontalLayoutUI::SetEnabled(enabled);
  if (!enabled) m_uButtonState = 0;
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
  if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
    CHorizontalLayoutUI::DoEvent(event);  // to the parent
    return;
  }
  if (HandleItemEvent(this, event)) return;
  CHorizontalLayoutUI::DoEvent(event);
}

void CListContainerElementUI::DoPaint(cairo_t* hDC, const RECT& rcPaint) {
  RECT overlap;
  // The overlap is only tested here. The children receive the full rcPaint and clip it themselves
  // in the layout's DoPaint.
  if (!IntersectRect(&overlap, rcPaint, m_rcItem)) return;
  // Drawing the state background before the layout's paint puts the row's children on top of it.
  DrawItemBk(this, hDC, m_rcItem);
  CHorizontalLayoutUI::DoPaint(hDC, rcPaint);
}

LayoutResult CListContainerElementUI::Arrange(const RECT& area, const std::vector<LayoutItem>& items) {
  const TListInfoUI* info = m_pOwner ? m_pOwner->GetListInfo() : nullptr;
  // With no owner, or no visible header, the row falls back to a plain left-to-right layout.
  if (!info || info->columns.empty()) return CHorizontalLayoutUI::Arrange(area, items);
  // Child i fills column i (inside its own padding); children beyond the
  // columns do not show.
  LayoutResult result;
  // Hidden children keep the rect that resize gives them. Only visible children that do not float
  // use up a column, so a hidden child does not shift the others.
  result.rects.resize(items.size());
  size_t column = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const LayoutItem& item = items[i];
    if (!item.visible) continue;
    if (item.floating) {
      result.rects[i] = toolkit::PlaceFloating(m_rcItem, item.floatXY, item.size);
      continue;
    }
    if (column >= info->columns.size()) continue;
    const RECT& span = info->columns[column++];
    // Kept inside the row: a scroll bar beside the rows narrows them.
    int left = std::min(span.left + item.padding.left, area.right);
    // Example: a column 300..420 in a row whose area ends at 400 (a scroll bar beside the rows)
    // gives left 300 and right clamp(420, 300, 400) = 400. A column 410..500 gives left 400 and
    // right 400, so the child is placed with zero width.
    int right = std::clamp(span.right - item.padding.right, left, std::max(left, area.right));
    result.rects[i] = {left, area.top + item.padding.top, right, area.bottom - item.padding.bottom};
  }
  // The content length is the area width, so columns that reach past the row never add horizontal
  // overflow.
  result.contentLength = area.Width();
  return result;
}

// ---- CListHeaderItemUI ------------------------------------------------------

CListHeaderItemUI::CListHeaderItemUI() { m_uTextStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE; }

std::string CListHeaderItemUI::GetClass() const { return "ListHeaderItemUI"; }

void* CListHeaderItemUI::GetInterface(const std::string& name) {
  // Any name other than "ListHeaderItem" goes to the label's lookup.
  return name == "ListHeaderItem" ? this : CLabelUI::GetInterface(name);
}

void CListHeaderItemUI::SetNormalImage(const std::string& image) { m_sNormalImage = image; Invalidate(); }
void CListHeaderItemUI::SetHotImage(const std::string& image) { m_sHotImage = image; Invalidate(); }
void CListHeaderItemUI::SetPushedImage(const std::string& image) { m_sPushedImage = image; Invalidate(); }
void CListHeaderItemUI::SetSepImage(const std::string& image) { m_sSepImage = image; Invalidate(); }

RECT CListHeaderItemUI::SepRect() const {
  // A strip m_iSepWidth pixels wide along the right edge, at full height. The drag handle, the
  // resize cursor and the separator image all use this strip.
  return {m_rcItem.right - m_iSepWidth, m_rcItem.top, m_rcItem.right, m_rcItem.bottom};
}

void CListHeaderItemUI::DoEvent(TEventUI& event) {
  if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
    CLabelUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      // A press on the separator with dragging allowed starts a resize (captured). A press
      // elsewhere only marks the item pushed. Presses on a disabled item are used up without any
      // effect.
      if (IsEnabled() && m_bDragable && m_iSepWidth > 0 && PtInRect(SepRect(), event.ptMouse)) {
        m_uButtonState |= UISTATE_CAPTURED;
        m_ptLastMouse = event.ptMouse;
      } else if (IsEnabled()) {
        m_uButtonState |= UISTATE_PUSHED;
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      m_uButtonState &= ~(UISTATE_CAPTURED | UISTATE_PUSHED);
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_uButtonState & UISTATE_CAPTURED) {
        // The new width is the current width plus the mouse movement since the last point. It is
        // held at the minimum width and, when a maximum is set (above 0), at the maximum.
        int width = std::max(m_cxyMin.cx, m_rcItem.Width() + event.ptMouse.x - m_ptLastMouse.x);
        if (m_cxyMax.cx > 0) width = std::min(width, m_cxyMax.cx);
        if (width != m_rcItem.Width()) {
          // The last point moves by the width actually applied, not by the mouse movement.
          // Example: width 100, minimum 40, last x 500, mouse at 430 gives 40, and the last x
          // becomes 440. The pointer must come back past 440 before the column widens again.
          m_ptLastMouse.x += width - m_rcItem.Width();
          SetFixedWidth(width);
        }
      }
      return;
    case UIEVENT_SETCURSOR:
      // Over the separator the cursor becomes the horizontal-resize shape and the event stops
      // here. Anywhere else it reaches the label.
      if (m_pManager && m_bDragable && m_iSepWidth > 0 && PtInRect(SepRect(), event.ptMouse)) {
        m_pManager->SetCursor(IDC_SIZEWE);
        return;
      }
      break;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      m_uButtonState &= ~UISTATE_HOT;
      Invalidate();
      return;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CListHeaderItemUI::PaintStatusImage(cairo_t* hDC) {
  // Pushed wins over hot, and each applies only when its image is set. With no normal image and no
  // state image, nothing is drawn.
  const std::string* image = &m_sNormalImage;
  if ((m_uButtonState & UISTATE_PUSHED) && !m_sPushedImage.empty())
    image = &m_sPushedImage;
  else if ((m_uButtonState & UISTATE_HOT) && !m_sHotImage.empty())
    image = &m_sHotImage;
  if (!image->empty()) DrawImage(hDC, *image);
  // The separator image is drawn whatever the state, into the separator strip.
  if (!m_sSepImage.empty())
    CRenderEngine::DrawImageString(hDC, m_pManager, SepRect(), m_rcPaint, m_sSepImage);
}

void CListHeaderItemUI::SetAttribute(const std::string& name, const std::string& value) {
  using namespace toolkit;
  if (name == "dragable") {
    if (auto on = ParseBool(value)) SetDragable(*on);
  } else if (name == "sepwidth") {
    // A negative separator width is stored as 0, which turns off dragging and the resize cursor.
    if (auto n = ParseInt(value)) SetSepWidth(std::max(0, *n));
  } else if (name == "normalimage") {
    SetNormalImage(value);
  } else if (name == "hotimage") {
    SetHotImage(value);
  } else if (name == "pushedimage") {
    SetPushedImage(value);
  } else if (name == "sepimage") {
    SetSepImage(value);
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

// ---- CListHeaderUI ----------------------------------------------------------

std::string CListHeaderUI::GetClass() const { return "ListHeaderUI"; }

void* CListHeaderUI::GetInterface(const std::string& name) {
  return name == "ListHeader" ? this : CHorizontalLayoutUI::GetInterface(name);
}

SIZE CListHeaderUI::EstimateSize(SIZE available) {
  // With no fixed height and a manager, the estimate is one line of the default font plus 6.
  // Example: a 16-pixel line gives 22, and the width is the fixed width.
  if (m_cxyFixed.cy == 0 && m_pManager) return {m_cxyFixed.cx, m_pManager->GetFontLineHeight(-1) + 6};
  return CHorizontalLayoutUI::EstimateSize(available);
}

void CListHeaderUI::SetVisible(bool visible) {
  CHorizontalLayoutUI::SetVisible(visible);
  // Hiding the header makes UpdateColumns collect no columns, so container rows go back to a plain
  // horizontal layout.
  if (m_pOwner) m_pOwner->UpdateColumns();
}

void CListHeaderUI::SetPos(RECT rc, bool needInvalidate) {
  CHorizontalLayoutUI::SetPos(rc, needInvalidate);
  // Columns are read from the header items' positions after this placement, so a change in the
  // header's size or an item's width reaches the rows.
  if (m_pOwner) m_pOwner->UpdateColumns();
}

// ---- CListBodyUI ------------------------------------------------------------

std::string CListBodyUI::GetClass() const { return "ListBodyUI"; }

void CListBodyUI::SetPos(RECT rc, bool needInvalidate) {
  CVerticalLayoutUI::SetPos(rc, needInvalidate);
  // Each placement of the body runs any EnsureVisible that was waiting for layout. m_pOwner is
  // always the list that created the body.
  m_pOwner->OnBodyLaidOut();
}

void CListBodyUI::DoEvent(TEventUI& event) {
  // Key events go to the list, which handles Up, Down, Home and End, instead of to the layout.
  if (IsKeyEvent(event.Type)) {
    m_pOwner->DoEvent(event);
    return;
  }
  CVerticalLayoutUI::DoEvent(event);
}

void CListBodyUI::ScrollIntoView(CControlUI* child) {
  RECT area = InsetArea();
  // When the scroll bar GetScrollBarControl(false) returns is visible, the usable area ends at its
  // top.
  if (CControlUI* bar = GetScrollBarControl(false); bar && bar->IsVisible()) area.bottom = bar->GetPos().top;
  const RECT& rc = child->GetPos();
  SIZE pos = m_szScrollPos;
  if (rc.top < area.top)
    pos.cy -= area.top - rc.top;
  else if (rc.bottom > area.bottom)
    pos.cy += std::min(rc.bottom - area.bottom, rc.top - area.top);
  SetScrollPos(pos);
}

// ---- CListUI ----------------------------------------------------------------

CListUI::CListUI() : m_pHeader(new CListHeaderUI), m_pList(new CListBodyUI(this)) {
  // The header reports its columns to this list through UpdateColumns.
  m_pHeader->SetOwner(this);
  // By position: GetCount (which Add uses) already counts the rows.
  CVerticalLayoutUI::AddAt(m_pHeader, 0);
  CVerticalLayoutUI::AddAt(m_pList, 1);
}

std::string CListUI::GetClass() const { return "ListUI"; }

void* CListUI::GetInterface(const std::string& name) {
  if (name == "List") return this;
  // Returns the IListOwnerUI base pointer, the type that rows' SetOwner casts the answer to.
  if (name == "IListOwner") return static_cast<IListOwnerUI*>(this);
  return CVerticalLayoutUI::GetInterface(name);
}

// Row indices count only the body's children; the header and the body themselves are not included.
CControlUI* CListUI::GetItemAt(int index) const { return m_pList->GetItemAt(index); }
int CListUI::GetItemIndex(CControlUI* control) const { return m_pList->GetItemIndex(control); }
int CListUI::GetCount() const { return m_pList->GetCount(); }

bool CListUI::SetItemIndex(CControlUI* control, int index) {
  // The selected control is remembered before the move, and m_iCurSel is found again from it
  // afterwards. Example: moving the selected row from 2 to 0 makes the current selection 0.
  CControlUI* selected = m_pList->GetItemAt(m_iCurSel);
  if (!m_pList->SetItemIndex(control, index)) return false;
  // A move shifts the indices on both sides of it, so every row is renumbered.
  Reindex(0);
  m_iCurSel = selected ? m_pList->GetItemIndex(selected) : -1;
  return true;
}

void CListUI::Reindex(int from) {
  // A negative start is treated as 0. Children that are not rows are skipped but still take up
  // their positions.
  for (int i = std::max(0, from); i < m_pList->GetCount(); ++i)
    if (IListItemUI* item = AsListItem(m_pList->GetItemAt(i))) item->SetIndex(i);
}

bool CListUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CListUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  // A header is never added as a row. It replaces the current header at the same position among
  // the list's own children, and `index` is ignored.
  if (auto* header = static_cast<CListHeaderUI*>(control->GetInterface("ListHeader"))) {
    // A header of the caller's takes the place of the built-in one.
    if (header == m_pHeader) return false;
    // The qualified calls reach the list's own two children, not the rows that CListUI's overrides
    // look at.
    int at = CVerticalLayoutUI::GetItemIndex(m_pHeader);
    CVerticalLayoutUI::RemoveAt(at);
    m_pHeader = header;
    m_pHeader->SetOwner(this);
    return CVerticalLayoutUI::AddAt(header, at);
  }
  // The owner is set before the row is inserted, so the row already has it when the body takes it.
  if (IListItemUI* item = AsListItem(control)) item->SetOwner(this);
  if (!m_pList->AddAt(control, index)) return false;
  Reindex(index);
  // A selection at or after the insertion point moves up one place. Example: selection 3 with an
  // insert at 1 becomes 4.
  if (m_iCurSel >= index) ++m_iCurSel;
  return true;
}

bool CListUI::Remove(CControlUI* control, bool doNotDestroy) {
  int index = m_pList->GetItemIndex(control);
  // A control that is not in the body gives -1 and false.
  return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CListUI::RemoveAt(int index, bool doNotDestroy) {
  CControlUI* row = m_pList->GetItemAt(index);
  if (!row) return false;
  // A row handed back leaves unselected.
  if (index == m_iCurSel)
    if (IListItemUI* item = AsListItem(row)) item->Select(false);
  if (!m_pList->RemoveAt(index, doNotDestroy)) return false;
  // The rows after the removed one are renumbered from the removed index.
  Reindex(index);
  if (index == m_iCurSel)
    m_iCurSel = -1;
  else if (index < m_iCurSel)
    --m_iCurSel;
  return true;
}

void CListUI::RemoveAll() {
  // The selection and any waiting scroll are dropped without a notification and without
  // unselecting the rows.
  m_iCurSel = -1;
  m_iPendingVisible = -1;
  m_pList->RemoveAll();
}

bool CListUI::SelectItem(int index, bool takeFocus) {
  // Asking for the current row succeeds and sends no notification.
  if (index == m_iCurSel) return true;
  CControlUI* target = nullptr;
  if (index >= 0) {
    target = m_pList->GetItemAt(index);
    // Only a visible, enabled list row can be selected. Any other target returns false and leaves
    // the selection as it was.
    if (!AsListItem(target) || !target->IsVisible() || !target->IsEnabled()) return false;
  }
  int old = m_iCurSel;
  // m_iCurSel changes before the rows are told, so the target's SelectImpl sees itself as current
  // and marks itself instead of calling back here.
  m_iCurSel = index;
  if (IListItemUI* previous = AsListItem(m_pList->GetItemAt(old))) previous->Select(false);
  if (target) {
    AsListItem(target)->Select(true);  // sees itself as the current row and marks itself
    EnsureVisible(index);
    if (takeFocus) target->SetFocus();
  }
  // wParam is the new index and lParam the old one. Either is -1 when there is no row.
  if (m_pManager) m_pManager->SendNotify(this, UI_NOTIFY_ITEMSELECT, static_cast<WPARAM>(index), old);
  return true;
}

void CListUI::EnsureVisible(int index) {
  // An index outside the rows is ignored. Only the latest request is kept, so a later call
  // replaces a waiting one.
  if (index < 0 || index >= GetCount()) return;
  m_iPendingVisible = index;
  bool placed = !m_pList->IsUpdateNeeded() && !m_pList->GetPos().IsEmpty();
  // When the body is already placed and no update is pending, the scroll happens at once.
  // Otherwise NeedUpdate leads to a later body SetPos, which calls OnBodyLaidOut.
  if (placed)
    OnBodyLaidOut();
  else
    m_pList->NeedUpdate();
}

void CListUI::OnBodyLaidOut() {
  int index = m_iPendingVisible;
  // The request is cleared before use, so each request scrolls at most once. A hidden or missing
  // row is dropped.
  m_iPendingVisible = -1;
  if (CControlUI* item = m_pList->GetItemAt(index); item && item->IsVisible()) m_pList->ScrollIntoView(item);
}

void CListUI::UpdateColumns() {
  std::vector<RECT> columns;
  // A hidden header, or items that are hidden or floating, add no columns.
  if (m_pHeader->IsVisible())
    for (int i = 0; i < m_pHeader->GetCount(); ++i) {
      CControlUI* item = m_pHeader->GetItemAt(i);
      if (item->IsVisible() && !item->IsFloat()) columns.push_back(item->GetPos());
    }
  // Only the left and right edges are compared. Top or height changes, such as a header SetPos
  // that keeps the widths, cause no relayout of rows.
  if (columns.size() == m_ListInfo.columns.size() &&
      std::equal(columns.begin(), columns.end(), m_ListInfo.columns.begin(),
                 [](const RECT& a, const RECT& b) { return a.left == b.left && a.right == b.right; }))
    return;
  m_ListInfo.columns = std::move(columns);
  // Rows place their children by the columns: lay them out again.
  for (int i = 0; i < m_pList->GetCount(); ++i) {
    CControlUI* row = m_pList->GetItemAt(i);
    // Re-placing each container row at its current rect runs its Arrange again with the new
    // columns. Label rows have no children to move, and rows not yet placed wait for the normal
    // layout.
    if (row->GetInterface("ListContainerElement") && !row->GetPos().IsEmpty()) row->SetPos(row->GetPos(), true);
  }
}

void CListUI::EnableScrollBar(bool enableVertical, bool enableHorizontal) {
  m_pList->EnableScrollBar(enableVertical, enableHorizontal);
}

SIZE CListUI::GetScrollPos() const { return m_pList->GetScrollPos(); }
SIZE CListUI::GetScrollRange() const { return m_pList->GetScrollRange(); }
void CListUI::SetScrollPos(SIZE pos) { m_pList->SetScrollPos(pos); }

// Any change to the item look repaints the whole list.
void CListUI::InvalidateItems() { Invalidate(); }

void CListUI::DoEvent(TEventUI& event) {
  if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
    CVerticalLayoutUI::DoEvent(event);
    return;
  }
  if (event.Type == UIEVENT_KEYDOWN && IsEnabled()) {
    // Keys pressed on rows and on the body also arrive here. A move key is always used up, even
    // when the target is -1; for example, Up on row 0 changes nothing. Other keys go on to the
    // layout.
    int target = NextSelectable(m_pList, m_iCurSel, event.chKey);
    if (target != kNotAMoveKey) {
      if (target >= 0) SelectItem(target, true);
      return;
    }
  }
  CVerticalLayoutUI::DoEvent(event);
}

void CListUI::SetAttribute(const std::string& name, const std::string& value) {
  if (SetListInfoAttribute(name, value)) return;
  if (name == "header") {
    // Only "hidden" and "false" hide the header; any other value, including an empty one, shows
    // it.
    m_pHeader->SetVisible(value != "hidden" && value != "false");
  } else if (name == "vscrollbar" || name == "hscrollbar") {
    m_pList->SetAttribute(name, value);
  } else {
    CVerticalLayoutUI::SetAttribute(name, value);
  }
}
