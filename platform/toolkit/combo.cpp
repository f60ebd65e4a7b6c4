/*
 * Implements a combo box whose rows are its own children but are shown and hit-tested in a
 * separate popup window. Activate sizes and places a CComboWnd below or above the combo. The
 * window's InitWindow copies the combo's fonts and colours, builds a CComboBodyUI and lends it the
 * rows by moving them to the popup's manager. GiveRowsBack returns them on WM_DESTROY. While the
 * list is open, the combo is a pre-message filter on its own window, so presses there close the
 * list. Any change to the rows first calls DetachDropDown, which takes the rows back at once, cuts
 * both owner links and then posts WM_CLOSE.
 */
#include "platform/toolkit/combo.h"

#include <algorithm>

#include "platform/toolkit/attribute_values.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/render.h"
#include "platform/win/message.h"

namespace {

IListItemUI* AsListItem(CControlUI* control) {
  // Gives nullptr for a null control or for one that does not expose "ListItem".
  return control ? static_cast<IListItemUI*>(control->GetInterface("ListItem")) : nullptr;
}

// The drop-down's layout: it shows the combo's rows without owning them
// (they are the combo's children and go back to it when the list closes).
class CComboBodyUI : public CVerticalLayoutUI {
 public:
  // Auto-destroy is off because the rows stay owned by the combo, and the body must not free them.
  explicit CComboBodyUI(CComboUI* owner) : m_pOwner(owner) { SetAutoDestroy(false); }
  std::string GetClass() const override { return "ComboBodyUI"; }

  void Adopt(std::vector<CControlUI*> rows) {
    m_items = std::move(rows);
    // Rows move to the popup's manager, with the body as their parent, for as long as they are
    // lent.
    for (CControlUI* row : m_items) row->SetManager(m_pManager, this, false);
    NeedUpdate();
  }
  void Release() {
    if (m_pManager)
      for (CControlUI* row : m_items) m_pManager->ReapTree(row);
    m_items.clear();
  }
  // After Orphan, SetPos and key forwarding no longer reach the combo.
  void Orphan() { m_pOwner = nullptr; }
  void ScrollIntoView(CControlUI* child) {
    RECT area = InsetArea();
    const RECT& rc = child->GetPos();
    SIZE pos = m_szScrollPos;
    // A row above the area is scrolled to its top. A row below it is scrolled until its bottom
    // shows, but never past its top. With an area of 0..100 and a row at 120..300, min(200, 120) =
    // 120 puts the row's top at the area's top.
    if (rc.top < area.top)
      pos.cy -= area.top - rc.top;
    else if (rc.bottom > area.bottom)
      pos.cy += std::min(rc.bottom - area.bottom, rc.top - area.top);
    SetScrollPos(pos);
  }

  void SetPos(RECT rc, bool needInvalidate) override {
    CVerticalLayoutUI::SetPos(rc, needInvalidate);
    // The selected row shows when the list opens.
    if (!m_bPlaced && m_pOwner) {
      m_bPlaced = true;
      if (CControlUI* row = m_pOwner->GetItemAt(m_pOwner->GetCurSel())) ScrollIntoView(row);
    }
  }
  void DoEvent(TEventUI& event) override {
    // Key events go to the combo, so the arrow keys move its selection while the popup has focus.
    if (IsKeyEvent(event.Type) && m_pOwner) {
      m_pOwner->DoEvent(event);
      return;
    }
    CVerticalLayoutUI::DoEvent(event);
  }

 private:
  CComboUI* m_pOwner;
  bool m_bPlaced = false;
};

}  // namespace

// ---- CComboWnd --------------------------------------------------------------

CComboWnd::CComboWnd(CComboUI* owner) : m_pOwner(owner) {}

void CComboWnd::InitWindow() {
  // The rows paint with the fonts and colours of the combo's window.
  if (CPaintManagerUI* source = m_pOwner->GetManager()) {
    // The default font comes first, then the custom fonts in their original order, so a font index
    // used by a row means the same font in both windows.
    const TFontInfo& font = source->GetFontInfo(-1);
    m_PaintManager.SetDefaultFont(font.sFontName, font.iSize, font.bBold, font.bUnderline, font.bItalic);
    for (int i = 0; i < source->GetCustomFontCount(); ++i) {
      const TFontInfo& f = source->GetFontInfo(i);
      m_PaintManager.AddFont(f.sFontName, f.iSize, f.bBold, f.bUnderline, f.bItalic);
    }
    m_PaintManager.SetDefaultFontColor(source->GetDefaultFontColor());
    m_PaintManager.SetDefaultDisabledColor(source->GetDefaultDisabledColor());
  }
  auto* body = new CComboBodyUI(m_pOwner);
  m_pLayout = body;
  body->SetBkColor(0xFFFFFFFF);
  body->SetBorderColor(0xFFC9C9C9);
  body->SetBorderSize(1);
  body->SetInset({1, 1, 1, 1});
  body->EnableScrollBar(true, false);  // a long list scrolls; the attributes may say otherwise
  // The drop-box attributes are applied after the defaults, so they override them.
  body->ApplyAttributeList(m_pOwner->GetDropBoxAttributeList());
  m_PaintManager.AttachDialog(body);
  // Adopt runs after AttachDialog, so the body already has the popup's manager to hand to the
  // rows.
  body->Adopt(m_pOwner->m_items);
}

void CComboWnd::GiveRowsBack() {
  // With no body built, nothing was lent and there is nothing to return.
  if (!m_pLayout) return;
  static_cast<CComboBodyUI*>(m_pLayout)->Release();
  // With the owner link cut, the destructor or DetachDropDown has already returned the rows, so
  // only the release above is needed.
  if (!m_pOwner) return;
  for (CControlUI* row : m_pOwner->m_items) {
    // Each row goes back to the combo's manager, with the combo as its parent.
    row->SetManager(m_pOwner->GetManager(), m_pOwner, false);
    // The mouse left with the list.
    if (auto* element = dynamic_cast<CListElementBase*>(AsListItem(row))) element->ResetHot();
  }
}

LRESULT CComboWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_DESTROY:
      GiveRowsBack();
      break;
    case WM_KILLFOCUS:
      // Losing focus closes the list. The close is posted, so it runs after the current message.
      PostMessage(WM_CLOSE);
      break;
    case WM_KEYDOWN:
      if (!m_pOwner) break;
      // Escape and Return close the list. Every other key reaches the combo as UIEVENT_KEYDOWN and
      // bypasses the popup's own handling, since the function returns 0.
      if (wParam == VK_ESCAPE || wParam == VK_RETURN) {
        PostMessage(WM_CLOSE);
      } else {
        TEventUI event;
        event.Type = UIEVENT_KEYDOWN;
        event.pSender = m_pOwner;
        event.chKey = static_cast<UINT>(wParam);
        m_pOwner->DoEvent(event);
      }
      return 0;
    case WM_LBUTTONUP: {
      // A click on a row chooses it (the row selected itself on the press)
      // and closes the list; a click on the list's own parts does not.
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      CControlUI* hit = m_PaintManager.FindControl(pt);
      while (hit && hit != m_pLayout && !AsListItem(hit)) hit = hit->GetParent();
      // The base handles the release first, so the row finishes its click before the close is
      // queued.
      LRESULT result = WindowImplBase::HandleMessage(uMsg, wParam, lParam);
      if (hit && hit != m_pLayout) PostMessage(WM_CLOSE);
      return result;
    }
    default:
      break;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CComboWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  // The combo is told only if the link is still intact. The window object was allocated in
  // Activate, and this is where it is freed.
  if (m_pOwner) m_pOwner->OnDropDownGone();
  delete this;
}

// ---- CComboUI ---------------------------------------------------------------

CComboUI::CComboUI() {
  // Both the rows and the combo's own text get 4 px of padding on the left and right.
  m_ListInfo.rcTextPadding = {4, 0, 4, 0};
  m_rcTextPadding = {4, 0, 4, 0};
}

CComboUI::~CComboUI() {
  if (m_pWindow) {
    // The rows die with the combo; the window must not hand them back.
    CComboWnd* window = m_pWindow;
    // m_pWindow is cleared first, and the window's owner link is cut below, so the synchronous
    // destroy at the end reaches nothing in this combo.
    m_pWindow = nullptr;
    if (window->m_pLayout) {
      static_cast<CComboBodyUI*>(window->m_pLayout)->Release();
      static_cast<CComboBodyUI*>(window->m_pLayout)->Orphan();
    }
    window->m_pOwner = nullptr;
    // The rows come back directly, because GiveRowsBack can no longer reach the combo.
    for (CControlUI* row : m_items) row->SetManager(m_pManager, this, false);
    if (m_pFilterManager) m_pFilterManager->RemovePreMessageFilter(this);
    win::DestroyWindow(window->GetHWND());
  }
}

std::string CComboUI::GetClass() const { return "ComboUI"; }

void* CComboUI::GetInterface(const std::string& name) {
  if (name == "Combo") return this;
  // The static_cast adjusts the pointer to the IListOwnerUI base.
  if (name == "IListOwner") return static_cast<IListOwnerUI*>(this);
  return CContainerUI::GetInterface(name);
}

// ---- rows -------------------------------------------------------------------

void CComboUI::Reindex(int from) {
  // Renumbers from `from` to the end; a negative start is treated as 0.
  for (int i = std::max(0, from); i < GetCount(); ++i)
    if (IListItemUI* item = AsListItem(m_items[i])) item->SetIndex(i);
}

bool CComboUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CComboUI::AddAt(CControlUI* control, int index) {
  // Any change to the rows closes the list first.
  DetachDropDown();
  if (IListItemUI* item = AsListItem(control)) item->SetOwner(this);
  if (!CContainerUI::AddAt(control, index)) return false;
  Reindex(index);
  // An insert at or before the selection shifts it: with selection 3, inserting at 1 makes it 4.
  if (m_iCurSel >= index) ++m_iCurSel;
  return true;
}

bool CComboUI::SetItemIndex(CControlUI* control, int index) {
  int from = GetItemIndex(control);
  // The selected control is remembered so it can be found again after the move.
  CControlUI* selected = GetItemAt(m_iCurSel);
  if (from < 0) return false;
  DetachDropDown();
  if (!CContainerUI::SetItemIndex(control, index)) return false;
  // Renumbering starts at 0 because a move shifts rows in both directions.
  Reindex(0);
  m_iCurSel = selected ? GetItemIndex(selected) : -1;
  return true;
}

bool CComboUI::Remove(CControlUI* control, bool doNotDestroy) {
  int index = GetItemIndex(control);
  return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CComboUI::RemoveAt(int index, bool doNotDestroy) {
  if (index < 0 || index >= GetCount()) return false;
  DetachDropDown();
  // A row handed back leaves unselected.
  if (index == m_iCurSel)
    if (IListItemUI* item = AsListItem(m_items[index])) item->Select(false);
  if (!CContainerUI::RemoveAt(index, doNotDestroy)) return false;
  Reindex(index);
  // Removing the selected row clears the selection. Removing an earlier row shifts it down: with
  // selection 5, removing row 2 makes it 4.
  if (index == m_iCurSel)
    m_iCurSel = -1;
  else if (index < m_iCurSel)
    --m_iCurSel;
  Invalidate();
  return true;
}

void CComboUI::RemoveAll() {
  DetachDropDown();
  m_iCurSel = -1;
  CContainerUI::RemoveAll();
  Invalidate();
}

// ---- selection --------------------------------------------------------------

bool CComboUI::SelectItem(int index, bool takeFocus) {
  // Re-selecting the current index succeeds without sending "itemselect". An index of -1 clears
  // the selection.
  if (index == m_iCurSel) return true;
  CControlUI* target = nullptr;
  if (index >= 0) {
    target = GetItemAt(index);
    // A row that is not a list item, is hidden or is disabled cannot be selected, and the
    // selection stays as it was.
    if (!AsListItem(target) || !target->IsVisible() || !target->IsEnabled()) return false;
  }
  int old = m_iCurSel;
  m_iCurSel = index;
  if (IListItemUI* previous = AsListItem(GetItemAt(old))) previous->Select(false);
  if (target) AsListItem(target)->Select(true);
  if (takeFocus) SetFocus();
  ScrollSelectionIntoView();
  Invalidate();
  // The new index goes as wParam and the old one as lParam; either may be -1.
  if (m_pManager) m_pManager->SendNotify(this, UI_NOTIFY_ITEMSELECT, static_cast<WPARAM>(index), old);
  return true;
}

std::string CComboUI::GetText() const {
  CControlUI* row = GetItemAt(m_iCurSel);
  // With no selection the text is empty.
  return row ? row->GetText() : std::string();
}

void CComboUI::ScrollSelectionIntoView() {
  if (!m_pWindow || !m_pWindow->m_pLayout) return;
  auto* body = static_cast<CComboBodyUI*>(m_pWindow->m_pLayout);
  CControlUI* row = GetItemAt(m_iCurSel);
  // Before its first layout the list shows the selection by itself.
  if (row && !body->GetPos().IsEmpty()) body->ScrollIntoView(row);
}

// ---- drop-down --------------------------------------------------------------

bool CComboUI::Activate() {
  if (!CControlUI::Activate()) return false;
  // When the list is already open, this succeeds without opening it again.
  if (m_pWindow) return true;
  if (!m_pManager) return false;
  CWindowWnd* owner = CWindowWnd::FromHandle(m_pManager->GetPaintWindow());
  if (!owner) return false;

  // The width comes from dropboxsize when its cx is positive, and otherwise from the combo.
  int width = m_szDropBox.cx > 0 ? m_szDropBox.cx : m_rcItem.Width();
  int height = 2;  // the list's border
  for (CControlUI* row : m_items) {
    if (!row->IsVisible()) continue;
    RECT padding = row->GetPadding();
    // The height is 2 for the border plus each visible row's estimated height and vertical
    // padding. Five 30-px rows with no padding give 152. A dropboxsize cy of 100 caps that at 100.
    height += row->EstimateSize({width, 0}).cy + padding.top + padding.bottom;
  }
  if (m_szDropBox.cy > 0) height = std::min(height, m_szDropBox.cy);

  // Below the combo, or above it when the screen ends first and there is
  // room there.
  POINT below{m_rcItem.left, m_rcItem.bottom};
  POINT above{m_rcItem.left, m_rcItem.top};
  owner->ClientToScreen(&below);
  owner->ClientToScreen(&above);
  RECT rc{below.x, below.y, below.x + width, below.y + height};
  if (IWindowHost* host = owner->GetHost()) {
    RECT work = host->GetWorkArea();
    // The list flips above only when the work area is known, the list would cross its bottom and
    // there is room above. Otherwise it stays below.
    if (!work.IsEmpty() && rc.bottom > work.bottom && above.y - height >= work.top)
      rc = {above.x, above.y - height, above.x + width, above.y};
  }

  m_pWindow = new CComboWnd(this);
  if (!m_pWindow->Create(owner->GetHWND(), "", WS_POPUP, WS_EX_TOOLWINDOW, rc)) {
    // Creation failed before the window existed: nothing else will free it.
    delete m_pWindow;
    m_pWindow = nullptr;
    return false;
  }
  m_pWindow->ShowWindow(true);
  // The manager that got the filter is remembered, so the filter is removed from that same manager
  // later.
  m_pFilterManager = m_pManager;
  m_pManager->AddPreMessageFilter(this);
  m_pManager->SendNotify(this, UI_NOTIFY_DROPDOWN);
  Invalidate();
  return true;
}

void CComboUI::CloseDropDown(bool post) {
  if (!m_pWindow) return;
  // Posting closes after the current message, and sending closes at once.
  if (post)
    m_pWindow->PostMessage(WM_CLOSE);
  else
    m_pWindow->SendMessage(WM_CLOSE);
}

void CComboUI::DetachDropDown() {
  if (!m_pWindow) return;
  // The rows may change while a row of the open list is still handling its
  // click (a handler of "itemselect" refilling the combo): the rows come
  // back now and the window goes after the current message.
  CComboWnd* window = m_pWindow;
  // The rows come back while the owner link still lets GiveRowsBack reach the combo. The links are
  // cut afterwards, so the later WM_DESTROY and final message leave the combo alone.
  window->GiveRowsBack();
  window->m_pOwner = nullptr;
  if (window->m_pLayout) static_cast<CComboBodyUI*>(window->m_pLayout)->Orphan();
  window->PostMessage(WM_CLOSE);
  // The combo forgets the window now, even though the window closes later.
  OnDropDownGone();
}

void CComboUI::OnDropDownGone() {
  m_pWindow = nullptr;
  if (m_pFilterManager) m_pFilterManager->RemovePreMessageFilter(this);
  m_pFilterManager = nullptr;
  // Clears the pressed look left over from the press that opened the list.
  m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
  Invalidate();
}

LRESULT CComboUI::MessageHandler(UINT uMsg, WPARAM, LPARAM lParam, bool& bHandled) {
  bHandled = false;
  // The filter acts only while the list is open. With bHandled false, the message still goes on to
  // its target.
  if (!m_pWindow) return 0;
  switch (uMsg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Any press in the combo's window, or in its frame, closes the list.
      CloseDropDown();
      // A press on the combo only closes its list (it does not reopen it).
      bHandled = PtInRect(m_rcItem, pt);
      return 0;
    }
    case WM_NCLBUTTONDOWN:
      CloseDropDown();
      return 0;
    default:
      return 0;
  }
}

// ---- look -------------------------------------------------------------------

void CComboUI::SetTextPadding(RECT padding) { m_rcTextPadding = padding; Invalidate(); }
void CComboUI::SetNormalImage(const std::string& image) { m_sNormalImage = image; Invalidate(); }
void CComboUI::SetHotImage(const std::string& image) { m_sHotImage = image; Invalidate(); }
void CComboUI::SetPushedImage(const std::string& image) { m_sPushedImage = image; Invalidate(); }
void CComboUI::SetFocusedImage(const std::string& image) { m_sFocusedImage = image; Invalidate(); }
void CComboUI::SetDisabledImage(const std::string& image) { m_sDisabledImage = image; Invalidate(); }

void CComboUI::InvalidateItems() {
  Invalidate();
  // The open list is repainted too.
  if (m_pWindow && m_pWindow->m_pLayout) m_pWindow->m_pLayout->Invalidate();
}

// ---- CControlUI -------------------------------------------------------------

void CComboUI::SetEnabled(bool enabled) {
  CContainerUI::SetEnabled(enabled);
  if (!enabled) {
    // Disabling clears every button-state bit and closes the list after the current message.
    m_uButtonState = 0;
    CloseDropDown(true);
  }
}

void CComboUI::SetVisible(bool visible) {
  CContainerUI::SetVisible(visible);
  // Visibility is checked after the base call, so the list closes whenever the combo ends up
  // hidden.
  if (!IsVisible()) CloseDropDown(true);
}

void CComboUI::SetInternVisible(bool visible) {
  CContainerUI::SetInternVisible(visible);
  if (!IsVisible()) CloseDropDown(true);
}

void CComboUI::SetPos(RECT rc, bool needInvalidate) {
  // The rows are laid out in the drop-down, not here.
  CControlUI::SetPos(rc, needInvalidate);
}

CControlUI* CComboUI::FindControl(const FindControlProc& proc, UINT flags, const POINT* pt) {
  // Hit tests and update tests see the combo as one control, so presses land on the combo and not
  // on the rows it holds. Other searches still go into the rows.
  if (flags & (UIFIND_HITTEST | UIFIND_UPDATETEST)) return CControlUI::FindControl(proc, flags, pt);
  return CContainerUI::FindControl(proc, flags, pt);
}

void CComboUI::DoEvent(TEventUI& event) {
  if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
    CContainerUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
      CControlUI::DoEvent(event);
      return;
    case UIEVENT_BUTTONDOWN:
      if (IsEnabled()) {
        // The list opens first, and then the pushed state is set. If opening fails, the combo
        // shows pushed only until the button is released.
        Activate();
        m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & UISTATE_CAPTURED) {
        m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      // Mouse moves are ignored, since the combo does not track a press the way a button does.
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      if (m_uButtonState & UISTATE_HOT) {
        m_uButtonState &= ~UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_KEYDOWN:
      if (IsEnabled() && (event.chKey == VK_UP || event.chKey == VK_DOWN)) {
        int target = NextSelectable(this, m_iCurSel, event.chKey);
        // When no row can be selected in that direction, nothing changes, but the key is still
        // consumed.
        if (target >= 0) SelectItem(target);
        return;
      }
      break;
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

void CComboUI::DoPaint(cairo_t* hDC, const RECT& rcPaint) {
  // The combo itself only; its rows paint in the drop-down.
  CControlUI::DoPaint(hDC, rcPaint);
}

void CComboUI::PaintStatusImage(cairo_t* hDC) {
  const std::string* image = &m_sNormalImage;
  if (!IsEnabled()) {
    if (!m_sDisabledImage.empty()) image = &m_sDisabledImage;
  } else if ((m_uButtonState & UISTATE_PUSHED) || m_pWindow) {
    if (!m_sPushedImage.empty()) image = &m_sPushedImage;
  } else if (m_uButtonState & UISTATE_HOT) {
    if (!m_sHotImage.empty()) image = &m_sHotImage;
  } else if (IsFocused()) {
    if (!m_sFocusedImage.empty()) image = &m_sFocusedImage;
  }
  if (!image->empty()) DrawImage(hDC, *image);
}

void CComboUI::PaintText(cairo_t* hDC) {
  CControlUI* row = GetItemAt(m_iCurSel);
  IListItemUI* item = AsListItem(row);
  // With no selection, or a selected row that is not a list item, no text is drawn.
  if (!item) return;
  RECT rc{m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
          m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
  // The row draws its own text in the box; its rectangle belongs to the
  // drop-down, so only the text is asked for.
  item->DrawItemText(hDC, rc);
}

void CComboUI::SetAttribute(const std::string& name, const std::string& value) {
  using namespace toolkit;
  // Attributes of the row settings are checked first and take precedence over everything below.
  if (SetListInfoAttribute(name, value)) return;
  if (name == "textpadding") {
    if (auto rc = ParseRect(value)) SetTextPadding(*rc);
  } else if (name == "normalimage") {
    SetNormalImage(value);
  } else if (name == "hotimage") {
    SetHotImage(value);
  } else if (name == "pushedimage") {
    SetPushedImage(value);
  } else if (name == "focusedimage") {
    SetFocusedImage(value);
  } else if (name == "disabledimage") {
    SetDisabledImage(value);
  } else if (name == "dropbox") {
    SetDropBoxAttributeList(value);
  } else if (name == "dropboxsize") {
    // An unparsable size is ignored, and the drop-box size stays as it was.
    if (auto size = ParseSize(value)) SetDropBoxSize(*size);
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}
