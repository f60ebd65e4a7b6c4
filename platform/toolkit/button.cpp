/*
 * Implements the push button, the grouped option and the check box. CButtonUI tracks pushed,
 * captured and hot bits in m_uButtonState from mouse events, and Activate sends "click" through
 * the manager. Painting picks a status image and a text colour from those bits, with fallbacks.
 * COptionUI adds a selected flag, mirrored as UISTATE_SELECTED, and registers itself in the
 * manager's option group whenever it has both a manager and a group name. That registration is
 * what lets Selected(true) unselect the other members. CCheckBoxUI only renames the class and the
 * interface.
 */
#include "platform/toolkit/button.h"

#include "platform/toolkit/attribute_values.h"
#include "platform/toolkit/paint_manager.h"

// ---- CButtonUI ------------------------------------------------------------

CButtonUI::CButtonUI() { m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER; }

std::string CButtonUI::GetClass() const { return "ButtonUI"; }

void* CButtonUI::GetInterface(const std::string& name) {
  return name == "Button" ? this : CLabelUI::GetInterface(name);
}

UINT CButtonUI::GetControlFlags() const {
  // The control is a tab stop only while keyboard-enabled, and it asks to set the cursor only
  // while enabled.
  return (IsKeyboardEnabled() ? UIFLAG_TABSTOP : 0) | (IsEnabled() ? UIFLAG_SETCURSOR : 0);
}

bool CButtonUI::Activate() {
  // When the base refuses activation, no click is sent and subclasses skip their own step.
  if (!CControlUI::Activate()) return false;
  if (m_pManager) m_pManager->SendNotify(this, UI_NOTIFY_CLICK);
  return true;
}

void CButtonUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  // Disabling keeps only the selected bit. Pushed, captured and hot are dropped, so a button
  // disabled mid-press is not drawn pressed, while an option keeps its selection.
  if (!enabled) m_uButtonState &= UISTATE_SELECTED;
}

void CButtonUI::DoEvent(TEventUI& event) {
  // With the mouse disabled, mouse events pass to the parent, so the button neither reacts nor
  // swallows them.
  if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
    if (m_pParent)
      m_pParent->DoEvent(event);
    else
      CLabelUI::DoEvent(event);
    return;
  }
  bool inside = PtInRect(m_rcItem, event.ptMouse);
  switch (event.Type) {
    case UIEVENT_KEYDOWN:
      // Enter or Space activates at once, with no pushed state shown.
      if (IsKeyboardEnabled() && (event.chKey == VK_SPACE || event.chKey == VK_RETURN)) {
        Activate();
        return;
      }
      break;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (inside && IsEnabled()) {
        // A double click counts as a press. CAPTURED marks the moves and the release that belong
        // to this press.
        m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSEMOVE:
      if (m_uButtonState & UISTATE_CAPTURED) {
        // Dragging out while held draws the button unpushed, and dragging back in draws it pushed
        // again. A release outside clears the state without clicking.
        m_uButtonState = inside ? m_uButtonState | UISTATE_PUSHED : m_uButtonState & ~UISTATE_PUSHED;
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      if (m_uButtonState & UISTATE_CAPTURED) {
        // The state is cleared first: the click may open a modal loop, and
        // the button should not stay drawn pushed meanwhile.
        m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        Invalidate();
        if (inside) Activate();
      }
      return;
    case UIEVENT_CONTEXTMENU:
      if (IsContextMenuUsed() && m_pManager)
        m_pManager->SendNotify(this, UI_NOTIFY_MENU, event.wParam, event.lParam);
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) {
        m_uButtonState |= UISTATE_HOT;
        Invalidate();
      }
      return;
    case UIEVENT_MOUSELEAVE:
      // Leaving clears hot even when disabled, so a button disabled under the mouse loses its hot
      // look.
      m_uButtonState &= ~UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_SETCURSOR:
      // An enabled button shows the hand cursor, and a disabled one the arrow.
      if (m_pManager) m_pManager->SetCursor(IsEnabled() ? IDC_HAND : IDC_ARROW);
      return;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CButtonUI::SetNormalImage(const std::string& image) {
  m_sNormalImage = image;
  Invalidate();
}
void CButtonUI::SetHotImage(const std::string& image) {
  m_sHotImage = image;
  Invalidate();
}
void CButtonUI::SetPushedImage(const std::string& image) {
  m_sPushedImage = image;
  Invalidate();
}
void CButtonUI::SetFocusedImage(const std::string& image) {
  m_sFocusedImage = image;
  Invalidate();
}
void CButtonUI::SetDisabledImage(const std::string& image) {
  m_sDisabledImage = image;
  Invalidate();
}
void CButtonUI::SetForeImage(const std::string& image) {
  m_sForeImage = image;
  Invalidate();
}
void CButtonUI::SetHotForeImage(const std::string& image) {
  m_sHotForeImage = image;
  Invalidate();
}
void CButtonUI::SetHotTextColor(DWORD color) {
  m_dwHotTextColor = color;
  Invalidate();
}
void CButtonUI::SetPushedTextColor(DWORD color) {
  m_dwPushedTextColor = color;
  Invalidate();
}
void CButtonUI::SetFocusedTextColor(DWORD color) {
  m_dwFocusedTextColor = color;
  Invalidate();
}

DWORD CButtonUI::CurrentTextColor() const {
  if (IsEnabled()) {
    // A colour of 0 counts as unset and falls through to the next state. Priority is pushed, then
    // hot, then focused, then the label's own colour. A disabled button skips all three.
    if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor) return m_dwPushedTextColor;
    if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor) return m_dwHotTextColor;
    if (IsFocused() && m_dwFocusedTextColor) return m_dwFocusedTextColor;
  }
  return CLabelUI::CurrentTextColor();
}

const std::string& CButtonUI::CurrentStatusImage() const {
  // A disabled button without a disabled image shows the normal image, not the pushed or hot one.
  if (!IsEnabled()) return m_sDisabledImage.empty() ? m_sNormalImage : m_sDisabledImage;
  if ((m_uButtonState & UISTATE_PUSHED) && !m_sPushedImage.empty()) return m_sPushedImage;
  if ((m_uButtonState & UISTATE_HOT) && !m_sHotImage.empty()) return m_sHotImage;
  if (IsFocused() && !m_sFocusedImage.empty()) return m_sFocusedImage;
  return m_sNormalImage;
}

void CButtonUI::PaintStatusImage(cairo_t* hDC) {
  const std::string& image = CurrentStatusImage();
  if (!image.empty()) DrawImage(hDC, image);
  // The hot fore image replaces the fore image only while hot and only when it is set.
  bool hot = (m_uButtonState & UISTATE_HOT) && !m_sHotForeImage.empty();
  const std::string& fore = hot ? m_sHotForeImage : m_sForeImage;
  if (!fore.empty()) DrawImage(hDC, fore);
}

void CButtonUI::SetAttribute(const std::string& name, const std::string& value) {
  using namespace toolkit;
  // Image attributes take the value as given. Colour attributes are applied only when ParseColor
  // accepts them, and otherwise leave the colour unchanged.
  if (name == "normalimage") SetNormalImage(value);
  else if (name == "hotimage") SetHotImage(value);
  else if (name == "pushedimage") SetPushedImage(value);
  else if (name == "focusedimage") SetFocusedImage(value);
  else if (name == "disabledimage") SetDisabledImage(value);
  else if (name == "foreimage") SetForeImage(value);
  else if (name == "hotforeimage") SetHotForeImage(value);
  else if (name == "hottextcolor") {
    if (auto c = ParseColor(value)) SetHotTextColor(*c);
  } else if (name == "pushedtextcolor") {
    if (auto c = ParseColor(value)) SetPushedTextColor(*c);
  } else if (name == "focusedtextcolor") {
    if (auto c = ParseColor(value)) SetFocusedTextColor(*c);
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

// ---- COptionUI ------------------------------------------------------------

COptionUI::~COptionUI() {
  // Leaves the manager's group, so the group holds no pointer to a destroyed option.
  if (m_pManager && !m_sGroupName.empty()) m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

std::string COptionUI::GetClass() const { return "OptionUI"; }

void* COptionUI::GetInterface(const std::string& name) {
  return name == "Option" ? this : CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // Group membership follows the manager: the option leaves the old group and joins the new one
  // before the base call replaces m_pManager.
  if (manager != m_pManager && !m_sGroupName.empty()) {
    if (m_pManager) m_pManager->RemoveOptionGroup(m_sGroupName, this);
    if (manager) manager->AddOptionGroup(m_sGroupName, this);
  }
  CButtonUI::SetManager(manager, parent, init);
}

void COptionUI::SetGroup(const std::string& group) {
  // Setting the same name again does nothing, so the option is never registered twice.
  if (group == m_sGroupName) return;
  if (m_pManager && !m_sGroupName.empty()) m_pManager->RemoveOptionGroup(m_sGroupName, this);
  m_sGroupName = group;
  if (m_pManager && !m_sGroupName.empty()) m_pManager->AddOptionGroup(m_sGroupName, this);
}

void COptionUI::Selected(bool selected) {
  if (m_bSelected == selected) return;
  m_bSelected = selected;
  // UISTATE_SELECTED always mirrors m_bSelected.
  m_uButtonState = selected ? m_uButtonState | UISTATE_SELECTED : m_uButtonState & ~UISTATE_SELECTED;
  Invalidate();
  // Without a manager the state changes quietly: no peers are unselected and nothing is sent.
  if (!m_pManager) return;
  if (m_sGroupName.empty()) {
    // An ungrouped option notifies on both selecting and unselecting.
    m_pManager->SendNotify(this, UI_NOTIFY_SELECTCHANGED);
    return;
  }
  if (!selected) return;
  // A copy: unselecting never changes the group, but a notifier might.
  std::vector<COptionUI*> group = m_pManager->GetOptionGroup(m_sGroupName);
  for (COptionUI* other : group)
    if (other != this) other->Selected(false);
  m_pManager->SendNotify(this, UI_NOTIFY_SELECTCHANGED);
}

bool COptionUI::Activate() {
  if (!CButtonUI::Activate()) return false;
  // A grouped option only ever selects, so clicking a selected one keeps it selected. An ungrouped
  // one toggles.
  Selected(m_sGroupName.empty() ? !m_bSelected : true);
  return true;
}

void COptionUI::SetSelectedImage(const std::string& image) {
  m_sSelectedImage = image;
  Invalidate();
}
void COptionUI::SetSelectedHotImage(const std::string& image) {
  m_sSelectedHotImage = image;
  Invalidate();
}
void COptionUI::SetSelectedTextColor(DWORD color) {
  m_dwSelectedTextColor = color;
  Invalidate();
}

DWORD COptionUI::CurrentTextColor() const {
  // The selected colour takes priority over all the button colours, but only when enabled and
  // nonzero.
  if (IsEnabled() && m_bSelected && m_dwSelectedTextColor) return m_dwSelectedTextColor;
  return CButtonUI::CurrentTextColor();
}

const std::string& COptionUI::CurrentStatusImage() const {
  if (m_bSelected && IsEnabled()) {
    // Order is selected-hot, then selected, then the button's images. A disabled selected option
    // shows the button's disabled image.
    if ((m_uButtonState & UISTATE_HOT) && !m_sSelectedHotImage.empty()) return m_sSelectedHotImage;
    if (!m_sSelectedImage.empty()) return m_sSelectedImage;
  }
  return CButtonUI::CurrentStatusImage();
}

void COptionUI::SetAttribute(const std::string& name, const std::string& value) {
  using namespace toolkit;
  if (name == "group") SetGroup(value);
  else if (name == "selected") {
    // An unparsable value is ignored. A valid one goes through Selected, so it may notify and
    // unselect peers when a manager is set.
    if (auto b = ParseBool(value)) Selected(*b);
  } else if (name == "selectedimage") SetSelectedImage(value);
  else if (name == "selectedhotimage") SetSelectedHotImage(value);
  else if (name == "selectedtextcolor") {
    if (auto c = ParseColor(value)) SetSelectedTextColor(*c);
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

// ---- CCheckBoxUI ----------------------------------------------------------

std::string CCheckBoxUI::GetClass() const { return "CheckBoxUI"; }

void* CCheckBoxUI::GetInterface(const std::string& name) {
  return name == "CheckBox" ? this : COptionUI::GetInterface(name);
}
