/*
 * Implements what every control shares. Setters change a property and then either repaint or ask
 * for a new layout, and most of them return early when the value is unchanged. Appearance setters
 * call Invalidate, which repaints only the part of the control that shows through all its
 * ancestors. Size setters call NeedParentUpdate so the container lays its children out again.
 * Events that a control does not handle pass up the parent chain, and painting always runs the
 * same five steps in a fixed order.
 */
#include "platform/toolkit/control.h"

#include "platform/toolkit/attribute_values.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/render.h"
#include "platform/toolkit/thread_check.h"

CControlUI::CControlUI() = default;

// OnDestroy fires first, while the control is still whole; the manager's ReapObjects gets the
// pointer only while a manager is set.
CControlUI::~CControlUI() {
  OnDestroy(this);
  if (m_pManager) m_pManager->ReapObjects(this);
}

// The new name is stored before RenameControl runs, so the manager has both the new name and the
// old one.
void CControlUI::SetName(const std::string& name) {
  if (name == m_sName) return;
  std::string old = m_sName;
  m_sName = name;
  if (m_pManager) m_pManager->RenameControl(this, old);
}

std::string CControlUI::GetClass() const { return "ControlUI"; }

void* CControlUI::GetInterface(const std::string& name) { return name == "Control" ? this : nullptr; }

// Manager and parent are stored even when the manager is null, which is how a control leaves the
// tree. RegisterName runs before Init, so the name is registered before DoInit and the OnInit
// delegates run.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  m_pManager = manager;
  m_pParent = parent;
  // A control that joined a container before the container joined the
  // window (one a page adds to another while the window is initialised) is
  // named here, as it is initialised.
  if (init && manager) {
    manager->RegisterName(this);
    Init();
  }
}

// Each flag is a filter that returns null before proc is asked. The hit test also fails on a null
// pt or a control with the mouse disabled. UIFIND_TOP_FIRST and UIFIND_ME_FIRST are not read here.
CControlUI* CControlUI::FindControl(const FindControlProc& proc, UINT flags, const POINT* pt) {
  if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  if ((flags & UIFIND_HITTEST) && (!m_bMouseEnabled || !pt || !PtInRect(m_rcItem, *pt))) return nullptr;
  if ((flags & UIFIND_UPDATETEST) && !m_bUpdateNeeded) return nullptr;
  return proc(this) ? this : nullptr;
}

// These setters change only appearance, so Invalidate is enough and no layout is requested. An
// unchanged value causes no repaint.
void CControlUI::SetText(const std::string& text) {
  if (m_sText == text) return;
  m_sText = text;
  Invalidate();
}

void CControlUI::SetBkColor(DWORD color) {
  if (m_dwBackColor == color) return;
  m_dwBackColor = color;
  Invalidate();
}

void CControlUI::SetBkColor2(DWORD color) {
  if (m_dwBackColor2 == color) return;
  m_dwBackColor2 = color;
  Invalidate();
}

void CControlUI::SetBkImage(const std::string& image) {
  if (m_sBkImage == image) return;
  m_sBkImage = image;
  Invalidate();
}

void CControlUI::SetBorderColor(DWORD color) {
  if (m_dwBorderColor == color) return;
  m_dwBorderColor = color;
  Invalidate();
}

void CControlUI::SetFocusBorderColor(DWORD color) {
  if (m_dwFocusBorderColor == color) return;
  m_dwFocusBorderColor = color;
  Invalidate();
}

void CControlUI::SetBorderSize(int size) {
  if (m_nBorderSize == size) return;
  m_nBorderSize = size;
  Invalidate();
}

void CControlUI::SetBorderRound(SIZE round) {
  m_cxyBorderRound = round;
  Invalidate();
}

// An inverted rectangle is clamped: left 50 with right 30 becomes a zero-width rectangle at 50.
// The old area is invalidated first, so the place the control leaves is repainted. OnSize fires
// only when width or height changes, not on a pure move.
void CControlUI::SetPos(RECT rc, bool needInvalidate) {
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  RECT old = m_rcItem;
  if (needInvalidate && !old.IsEmpty() && IsVisible() && m_pManager) m_pManager->Invalidate(old);
  m_rcItem = rc;
  m_bUpdateNeeded = false;
  if (needInvalidate) Invalidate();
  if (old.Width() != rc.Width() || old.Height() != rc.Height()) OnSize(this);
}

// Padding, fixed position and size affect where the container places this control, so these
// setters ask the parent to lay out again.
void CControlUI::SetPadding(RECT padding) {
  m_rcPadding = padding;
  NeedParentUpdate();
}

void CControlUI::SetFixedXY(SIZE xy) {
  m_cXY = xy;
  NeedParentUpdate();
}

// Negative sizes are ignored; the min and max setters below also skip unchanged values.
void CControlUI::SetFixedWidth(int cx) {
  if (cx < 0) return;
  m_cxyFixed.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int cy) {
  if (cy < 0) return;
  m_cxyFixed.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetMinWidth(int cx) {
  if (cx < 0 || m_cxyMin.cx == cx) return;
  m_cxyMin.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetMaxWidth(int cx) {
  if (cx < 0 || m_cxyMax.cx == cx) return;
  m_cxyMax.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetMinHeight(int cy) {
  if (cy < 0 || m_cxyMin.cy == cy) return;
  m_cxyMin.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int cy) {
  if (cy < 0 || m_cxyMax.cy == cy) return;
  m_cxyMax.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetFloat(bool floating) {
  if (m_bFloat == floating) return;
  m_bFloat = floating;
  NeedParentUpdate();
}

SIZE CControlUI::EstimateSize(SIZE) { return m_cxyFixed; }

// Effective visibility, meaning the own flag together with the intern flag, is compared before and
// after. Showing a control whose container keeps it hidden therefore triggers no layout. Focus is
// dropped on any change.
void CControlUI::SetVisible(bool visible) {
  if (m_bVisible == visible) return;
  bool wasVisible = IsVisible();
  m_bVisible = visible;
  if (m_bFocused) m_bFocused = false;
  if (!visible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
  if (IsVisible() != wasVisible) NeedParentUpdate();
}

// This setter does not compare the old value and does not ask for a layout; only focus held by
// this control is released when it is hidden.
void CControlUI::SetInternVisible(bool visible) {
  m_bInternVisible = visible;
  if (!visible && m_pManager && m_pManager->GetFocus() == this) m_pManager->SetFocus(nullptr);
}

void CControlUI::SetEnabled(bool enabled) {
  if (m_bEnabled == enabled) return;
  m_bEnabled = enabled;
  Invalidate();
}

void CControlUI::SetFocus() {
  if (m_pManager) m_pManager->SetFocus(this);
}

bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

// If the overlap becomes empty at any ancestor, nothing is invalidated. For example, an item at
// (0,0,100,100) inside a parent at (50,50,200,200) invalidates only (50,50,100,100).
void CControlUI::Invalidate() {
  if (!IsVisible() || !m_pManager) return;
  toolkit::CheckUiThread(m_pManager);
  // Only the part that shows through every ancestor needs painting; a
  // floating control is clipped by its container's rectangle as well.
  RECT visible = m_rcItem;
  for (CControlUI* parent = m_pParent; parent; parent = parent->GetParent())
    if (!IntersectRect(&visible, visible, parent->GetPos())) return;
  m_pManager->Invalidate(visible);
}

void CControlUI::NeedUpdate() {
  if (!IsVisible()) return;
  m_bUpdateNeeded = true;
  Invalidate();
  if (m_pManager) m_pManager->NeedUpdate();
}

// A parented control marks its parent stale, because the parent places it. The manager is asked
// for an update even when NeedUpdate returned early on a hidden control.
void CControlUI::NeedParentUpdate() {
  if (m_pParent) {
    m_pParent->NeedUpdate();
    m_pParent->Invalidate();
  } else {
    NeedUpdate();
  }
  if (m_pManager) m_pManager->NeedUpdate();
}

void CControlUI::Init() {
  DoInit();
  OnInit(this);
}

// A delegate that returns false stops the event before DoEvent.
void CControlUI::Event(TEventUI& event) {
  if (OnEvent(&event)) DoEvent(event);
}

// Cursor, focus and timer events end here. A context menu ends here only when menus are used and a
// manager exists. Every other event goes to the parent's DoEvent.
void CControlUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      if (m_pManager) m_pManager->SetCursor(IDC_ARROW);
      return;
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      Invalidate();
      return;
    case UIEVENT_TIMER:
      if (m_pManager) m_pManager->SendNotify(this, UI_NOTIFY_TIMER, event.wParam, event.lParam);
      return;
    case UIEVENT_CONTEXTMENU:
      if (IsContextMenuUsed() && m_pManager) {
        m_pManager->SendNotify(this, UI_NOTIFY_MENU, event.wParam, event.lParam);
        return;
      }
      break;
    default:
      break;
  }
  if (m_pParent) m_pParent->DoEvent(event);
}

void CControlUI::SetAttribute(const std::string& name, const std::string& value) {
  using namespace toolkit;
  // Each helper calls its setter only when the value parses, so a malformed value leaves the
  // property unchanged.
  auto withRect = [&](auto apply) {
    if (auto rc = ParseRect(value)) apply(*rc);
  };
  auto withColor = [&](auto apply) {
    if (auto color = ParseColor(value)) apply(*color);
  };
  auto withInt = [&](auto apply) {
    if (auto number = ParseInt(value)) apply(*number);
  };
  auto withBool = [&](auto apply) {
    if (auto flag = ParseBool(value)) apply(*flag);
  };
  if (name == "pos") {
    // A negative left or top counts from the far edge, where the
    // rectangle's right or bottom lies.
    withRect([&](RECT rc) {
      // For example, "10,5,110,45" gives fixed position (10,5) and fixed size 100x40.
      SetFixedXY({rc.left >= 0 ? rc.left : rc.right, rc.top >= 0 ? rc.top : rc.bottom});
      SetFixedWidth(rc.right - rc.left);
      SetFixedHeight(rc.bottom - rc.top);
    });
  } else if (name == "padding") {
    withRect([&](RECT rc) { SetPadding(rc); });
  } else if (name == "bkcolor" || name == "bkcolor1") {
    withColor([&](DWORD c) { SetBkColor(c); });
  } else if (name == "bkcolor2") {
    withColor([&](DWORD c) { SetBkColor2(c); });
  } else if (name == "bordercolor") {
    withColor([&](DWORD c) { SetBorderColor(c); });
  } else if (name == "focusbordercolor") {
    withColor([&](DWORD c) { SetFocusBorderColor(c); });
  } else if (name == "bordersize") {
    withInt([&](int n) { SetBorderSize(n); });
  } else if (name == "borderround") {
    if (auto size = ParseSize(value)) SetBorderRound(*size);
  } else if (name == "bkimage") {
    SetBkImage(value);
  } else if (name == "width") {
    withInt([&](int n) { SetFixedWidth(n); });
  } else if (name == "height") {
    withInt([&](int n) { SetFixedHeight(n); });
  } else if (name == "minwidth") {
    withInt([&](int n) { SetMinWidth(n); });
  } else if (name == "minheight") {
    withInt([&](int n) { SetMinHeight(n); });
  } else if (name == "maxwidth") {
    withInt([&](int n) { SetMaxWidth(n); });
  } else if (name == "maxheight") {
    withInt([&](int n) { SetMaxHeight(n); });
  } else if (name == "name") {
    SetName(value);
  } else if (name == "text") {
    SetText(value);
  } else if (name == "tooltip") {
    SetToolTip(value);
  } else if (name == "userdata") {
    SetUserData(value);
  } else if (name == "enabled") {
    withBool([&](bool b) { SetEnabled(b); });
  } else if (name == "mouse") {
    withBool([&](bool b) { SetMouseEnabled(b); });
  } else if (name == "keyboard") {
    withBool([&](bool b) { SetKeyboardEnabled(b); });
  } else if (name == "visible") {
    withBool([&](bool b) { SetVisible(b); });
  } else if (name == "float") {
    withBool([&](bool b) { SetFloat(b); });
  } else if (name == "menu") {
    withBool([&](bool b) { SetContextMenuUsed(b); });
  }
}

// Each value runs to the next quote of the same kind, so "b='x"y'" sets b to x"y. Parsing stops at
// the first pair that has no '=' or no opening or closing quote. Pairs read before that point stay
// applied.
CControlUI* CControlUI::ApplyAttributeList(const std::string& list) {
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && list[i] == ' ') ++i;
    size_t equals = list.find('=', i);
    if (equals == std::string::npos || equals + 1 >= list.size()) break;
    std::string name(toolkit::TrimBlanks(std::string_view(list).substr(i, equals - i)));
    char quote = list[equals + 1];
    if (quote != '"' && quote != '\'') break;
    size_t close = list.find(quote, equals + 2);
    if (close == std::string::npos) break;
    SetAttribute(name, list.substr(equals + 2, close - equals - 2));
    i = close + 1;
  }
  return this;
}

void CControlUI::DoPaint(cairo_t* hDC, const RECT& rcPaint) {
  // m_rcPaint becomes the overlap of the dirty area and the control, and the Paint steps use it.
  // With a rounded border, all five steps run while roundClip exists.
  if (!IntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return;
  if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0) {
    CRenderClip roundClip(hDC, m_rcItem, m_cxyBorderRound.cx, m_cxyBorderRound.cy);
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintText(hDC);
    PaintBorder(hDC);
    return;
  }
  PaintBkColor(hDC);
  PaintBkImage(hDC);
  PaintStatusImage(hDC);
  PaintText(hDC);
  PaintBorder(hDC);
}

void CControlUI::PaintBkColor(cairo_t* hDC) {
  // A zero colour paints nothing. A gradient fills the whole item rectangle; a solid colour fills
  // only m_rcPaint.
  if (m_dwBackColor == 0) return;
  if (m_dwBackColor2 != 0)
    CRenderEngine::DrawGradient(hDC, m_rcItem, m_dwBackColor, m_dwBackColor2, true);
  else
    CRenderEngine::DrawColor(hDC, m_rcPaint, m_dwBackColor);
}

void CControlUI::PaintBkImage(cairo_t* hDC) {
  if (!m_sBkImage.empty()) DrawImage(hDC, m_sBkImage);
}

void CControlUI::PaintStatusImage(cairo_t*) {}

void CControlUI::PaintText(cairo_t*) {}

void CControlUI::PaintBorder(cairo_t* hDC) {
  if (m_nBorderSize <= 0) return;
  // The focus colour is used only while the control is focused and the colour is non-zero.
  DWORD color = (IsFocused() && m_dwFocusBorderColor != 0) ? m_dwFocusBorderColor : m_dwBorderColor;
  if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0)
    CRenderEngine::DrawRoundRect(hDC, m_rcItem, m_nBorderSize, m_cxyBorderRound.cx, m_cxyBorderRound.cy, color);
  else
    CRenderEngine::DrawRect(hDC, m_rcItem, m_nBorderSize, color);
}

bool CControlUI::DrawImage(cairo_t* hDC, const std::string& image) {
  // This needs m_rcPaint, which DoPaint sets, so it is meant to be called during painting.
  return CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, image);
}
