/*
 * Implements the edit that draws itself. An EditBuffer holds the UTF-8 text, caret and selection.
 * Every setter or event that changes them copies the text into m_sText, calls CaretMoved to redo
 * the sideways scroll and the input-method rectangle, and invalidates. Mouse points become buffer
 * offsets through a left-aligned TextBox of the display text, shifted by TextOriginX. ToDisplay
 * and FromDisplay convert between buffer offsets and bullet offsets in password mode. Keys and
 * chars reach the message callback first, then ApplyEditKey or FilterInput, and only user edits
 * pass through TextChangedByUser, which sends the notification.
 */
#include "platform/toolkit/edit.h"

#include <algorithm>
#include <utility>

#include "platform/toolkit/attribute_values.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/render.h"
#include "platform/toolkit/text_util.h"
#include "platform/toolkit/window_host.h"

namespace {

// Fill behind the selected glyphs in PaintText, drawn only while the edit is focused.
constexpr DWORD kSelectionColor = 0xFFADD6FF;

}  // namespace

// The buffer gets the same limit that m_nMaxChar starts with, so the two agree before any
// SetMaxChar call.
CEditUI::CEditUI() {
  m_uTextStyle = DT_SINGLELINE | DT_VCENTER;
  m_buffer.SetLimit(kDefaultMaxChar);
}

std::string CEditUI::GetClass() const { return "EditUI"; }

// Only "Edit" is answered here; every other name goes to the label, so label interface lookups
// still succeed.
void* CEditUI::GetInterface(const std::string& name) { return name == "Edit" ? this : CLabelUI::GetInterface(name); }

// A disabled edit returns no flags, so it gets neither the I-beam cursor nor a tab stop.
UINT CEditUI::GetControlFlags() const { return IsEnabled() ? UIFLAG_SETCURSOR | UIFLAG_TABSTOP : 0; }

// m_sText is copied back from the buffer rather than from text, so the label's copy matches what
// the buffer holds; no textchanged is sent.
void CEditUI::SetText(const std::string& text) {
  m_buffer.SetText(text);
  m_sText = m_buffer.Text();
  CaretMoved();
  Invalidate();
}

// Negative counts become 0, which means no limit; for example -5 gives 0.
void CEditUI::SetMaxChar(int codePoints) {
  m_nMaxChar = std::max(0, codePoints);
  m_buffer.SetLimit(static_cast<size_t>(m_nMaxChar));
}

void CEditUI::SetReadOnly(bool readOnly) {
  m_bReadOnly = readOnly;
  Invalidate();
}

// Returns early when nothing changes. Toggling changes the display width, so the scroll is worked
// out again.
void CEditUI::SetPasswordMode(bool password) {
  if (m_bPasswordMode == password) return;
  m_bPasswordMode = password;
  CaretMoved();
  Invalidate();
}

void CEditUI::SetPasswordChar(char32_t c) {
  // Rejects control characters below space, values past the Unicode range and UTF-16 surrogate
  // halves. In those cases the previous character stays.
  if (c < 0x20 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return;
  m_cPasswordChar = c;
  CaretMoved();
  Invalidate();
}

void CEditUI::SetPromptText(const std::string& text) {
  m_sPromptText = toolkit::SanitizeUtf8(text);
  Invalidate();
}

void CEditUI::SetPromptTextColor(DWORD color) {
  m_dwPromptTextColor = color;
  Invalidate();
}

void CEditUI::SetSel(size_t start, size_t end) {
  m_buffer.Select(start, end);
  CaretMoved();
  Invalidate();
}

// Filters text with the same rules as typing. When Insert fails, nothing is redrawn. Unlike
// TextChangedByUser, this sends no textchanged.
void CEditUI::ReplaceSel(const std::string& text) {
  if (!m_buffer.Insert(toolkit::FilterInput(text, Rules()))) return;
  m_sText = m_buffer.Text();
  CaretMoved();
  Invalidate();
}

void CEditUI::SetNormalImage(const std::string& image) {
  m_sNormalImage = image;
  Invalidate();
}

void CEditUI::SetHotImage(const std::string& image) {
  m_sHotImage = image;
  Invalidate();
}

void CEditUI::SetFocusedImage(const std::string& image) {
  m_sFocusedImage = image;
  Invalidate();
}

void CEditUI::SetDisabledImage(const std::string& image) {
  m_sDisabledImage = image;
  Invalidate();
}

// Clearing the hot bit stops PaintStatusImage from showing the hot image after the edit is enabled
// again without a new mouse enter.
void CEditUI::SetEnabled(bool enabled) {
  CControlUI::SetEnabled(enabled);
  if (!enabled) m_uButtonState = 0;
}

// ---- text as shown --------------------------------------------------------------

std::string CEditUI::GetDisplayText() const {
  // Shows one bullet per code point, not per byte. For example "aé" (3 bytes, 2 code points)
  // becomes two bullets.
  if (!m_bPasswordMode) return m_buffer.Text();
  std::string bullet = toolkit::ToUtf8(m_cPasswordChar);
  std::string shown;
  size_t count = toolkit::CountCodePoints(m_buffer.Text());
  shown.reserve(count * bullet.size());
  for (size_t i = 0; i < count; ++i) shown += bullet;
  return shown;
}

size_t CEditUI::ToDisplay(size_t offset) const {
  if (!m_bPasswordMode) return offset;
  // Counts the code points before the byte offset and multiplies by the bullet's byte length. With
  // the default 3-byte bullet, offset 3 (after "aé") maps to 6.
  size_t before = toolkit::CountCodePoints(std::string_view(m_buffer.Text()).substr(0, offset));
  return before * toolkit::ToUtf8(m_cPasswordChar).size();
}

size_t CEditUI::FromDisplay(size_t offset) const {
  if (!m_bPasswordMode) return offset;
  // Divides by the bullet length to get a code-point index, then finds its byte offset: display 6
  // gives index 2, which gives byte 3 in "aé". An offset inside a bullet rounds down.
  return toolkit::OffsetOfCodePoint(m_buffer.Text(), offset / toolkit::ToUtf8(m_cPasswordChar).size());
}

PangoAlignment CEditUI::Alignment() const {
  if (m_uTextStyle & DT_CENTER) return PANGO_ALIGN_CENTER;
  if (m_uTextStyle & DT_RIGHT) return PANGO_ALIGN_RIGHT;
  return PANGO_ALIGN_LEFT;
}

int CEditUI::TextOriginX(int textWidth) const {
  int room = TextRect().Width();
  // A text wider than the box scrolls; one that fits is aligned.
  if (textWidth >= room) return -m_nScrollX;
  // With room 100 and text 40, centred gives 30 and right-aligned gives 59.
  if (m_uTextStyle & DT_CENTER) return (room - textWidth) / 2;
  if (m_uTextStyle & DT_RIGHT) return room - textWidth - 1;
  return 0;
}

void CEditUI::CaretMoved() {
  RECT box = TextRect();
  // A collapsed text rectangle cannot scroll, so the offset is reset and the host is not told.
  if (box.Width() <= 0) {
    m_nScrollX = 0;
    return;
  }
  // Measured left-aligned with no wrap width, so width and caret x are in the text's own
  // coordinates and do not depend on the box.
  toolkit::TextBox text(m_pManager, m_iFont, GetDisplayText(), 0, PANGO_ALIGN_LEFT);
  int width = text.Size().cx;
  int room = box.Width();
  if (width < room) {
    m_nScrollX = 0;
  } else {
    int caret = text.CaretRect(ToDisplay(m_buffer.Caret())).left;
    // Scrolls only as far as needed to bring the caret into view. For example, with room 100,
    // scroll 0 and caret at 130, the scroll becomes 31.
    if (caret - m_nScrollX < 0) m_nScrollX = caret;
    if (caret - m_nScrollX > room - 1) m_nScrollX = caret - room + 1;
    // The cap lets the end of the text plus one caret pixel come into view: width 150 in room 100
    // caps the scroll at 51.
    m_nScrollX = std::clamp(m_nScrollX, 0, width - room + 1);
  }
  // Only the focused edit reports its caret position to the host's input method.
  if (IsFocused()) UpdateInputRect();
}

void CEditUI::UpdateInputRect() {
  if (!m_pManager) return;
  IWindowHost* host = m_pManager->GetHost();
  if (!host) return;
  RECT box = TextRect();
  toolkit::TextBox text(m_pManager, m_iFont, GetDisplayText(), 0, PANGO_ALIGN_LEFT);
  RECT caret = text.CaretRect(ToDisplay(m_buffer.Caret()));
  // Uses the same origin PaintText draws with (box corner plus TextOriginX, with the line centred
  // vertically), so the reported one-pixel rectangle sits on the painted caret.
  int x = box.left + TextOriginX(text.Size().cx) + caret.left;
  int y = box.top + (box.Height() - text.Size().cy) / 2;
  host->SetTextInputRect({x, y + caret.top, x + 1, y + caret.bottom});
}

// Sends textchanged only after m_sText and the scroll are current, so a listener reads the new
// text.
void CEditUI::TextChangedByUser() {
  m_sText = m_buffer.Text();
  CaretMoved();
  Invalidate();
  if (m_pManager) m_pManager->SendNotify(this, UI_NOTIFY_TEXTCHANGED);
}

void CEditUI::SetPos(RECT rc, bool needInvalidate) {
  CLabelUI::SetPos(rc, needInvalidate);
  // A new position changes the text rectangle's width, so the scroll must be worked out again.
  CaretMoved();
}

toolkit::EditRules CEditUI::Rules() const {
  toolkit::EditRules rules;
  rules.readOnly = m_bReadOnly;
  rules.numberOnly = m_bNumberOnly;
  // Copying is turned off in password mode, so the hidden text cannot reach the clipboard.
  rules.allowCopy = !m_bPasswordMode;
  return rules;
}

// ---- behaviour ------------------------------------------------------------------

void CEditUI::DoEvent(TEventUI& event) {
  // With mouse input off, mouse events go to the parent, or to the base handler when there is
  // none.
  if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
    if (m_pParent) m_pParent->DoEvent(event);
    else CControlUI::DoEvent(event);
    return;
  }
  // Removes the box position and TextOriginX, then hit-tests at mid-height so any y inside the box
  // lands on the line. Bullet offsets are then mapped back to buffer offsets.
  auto offsetAt = [&](POINT pt) {
    RECT box = TextRect();
    toolkit::TextBox text(m_pManager, m_iFont, GetDisplayText(), 0, PANGO_ALIGN_LEFT);
    int x = pt.x - box.left - TextOriginX(text.Size().cx);
    return FromDisplay(text.OffsetAt({x, text.Size().cy / 2}));
  };
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      if (m_pManager) m_pManager->SetCursor(IDC_IBEAM);
      return;
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      // Remembers that focus selected everything, so the click that brought the focus leaves the
      // selection alone.
      m_bSelectedOnFocus = m_bFocusSelAll;
      if (m_bFocusSelAll) m_buffer.SelectAll();
      CaretMoved();
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      m_bSelectedOnFocus = false;
      // Stops a drag begun before focus was lost from extending the selection afterwards.
      m_bSelecting = false;
      Invalidate();
      return;
    case UIEVENT_MOUSEENTER:
      if (IsEnabled()) m_uButtonState |= UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_MOUSELEAVE:
      m_uButtonState &= ~UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_BUTTONDOWN:
      if (!IsEnabled()) return;
      // The press that brought the focus keeps the whole text selected.
      if (std::exchange(m_bSelectedOnFocus, false)) return;
      // Shift extends the selection from its anchor; without Shift the caret just moves.
      m_buffer.MoveCaret(offsetAt(event.ptMouse), (event.wKeyState & MK_SHIFT) != 0);
      m_bSelecting = true;
      CaretMoved();
      Invalidate();
      return;
    case UIEVENT_DBLCLICK:
      if (!IsEnabled()) return;
      m_buffer.SelectAll();
      CaretMoved();
      Invalidate();
      return;
    case UIEVENT_MOUSEMOVE:
      // Dragging extends the selection only while a press is active; BUTTONUP and KILLFOCUS end
      // it.
      if (m_bSelecting) {
        m_buffer.MoveCaret(offsetAt(event.ptMouse), true);
        CaretMoved();
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      m_bSelecting = false;
      return;
    case UIEVENT_KEYDOWN: {
      // Any key clears the focus guard, so a later click places the caret again. A callback answer
      // of 0 consumes the key.
      m_bSelectedOnFocus = false;
      if (m_pMsgCallBack && m_pMsgCallBack->OnMsgCallBack(this, WM_KEYDOWN, event.chKey, event.lParam) == 0) return;
      // The host may be null here. NotHandled falls through to the label's handler.
      switch (toolkit::ApplyEditKey(m_buffer, event.chKey, event.wKeyState, Rules(),
                                    m_pManager ? m_pManager->GetHost() : nullptr)) {
        case toolkit::EditKeyResult::Changed:
          TextChangedByUser();
          return;
        case toolkit::EditKeyResult::Moved:
          CaretMoved();
          Invalidate();
          return;
        case toolkit::EditKeyResult::Return:
          if (m_pManager) m_pManager->SendNotify(this, UI_NOTIFY_RETURN);
          return;
        case toolkit::EditKeyResult::NotHandled:
          break;
      }
      break;
    }
    case UIEVENT_CHAR: {
      m_bSelectedOnFocus = false;
      if (m_pMsgCallBack && m_pMsgCallBack->OnMsgCallBack(this, WM_CHAR, event.chKey, event.lParam) == 0) return;
      // Characters typed with Ctrl held are the shortcuts' doubles.
      if (m_bReadOnly || (event.wKeyState & MK_CONTROL)) return;
      // chKey is taken as one code point, encoded and filtered. An empty result or a failed Insert
      // changes nothing and sends no notification.
      std::string typed = toolkit::FilterInput(toolkit::ToUtf8(static_cast<char32_t>(event.chKey)), Rules());
      if (!typed.empty() && m_buffer.Insert(typed)) TextChangedByUser();
      return;
    }
    default:
      break;
  }
  // Events not returned above, including unhandled keys, reach the label.
  CLabelUI::DoEvent(event);
}

// ---- paint ----------------------------------------------------------------------

void CEditUI::PaintStatusImage(cairo_t* hDC) {
  // Disabled comes before focused, and focused before hot. Each state falls back to the normal
  // image when its own is empty, never to a lower state's image.
  const std::string* image = &m_sNormalImage;
  if (!IsEnabled()) {
    if (!m_sDisabledImage.empty()) image = &m_sDisabledImage;
  } else if (IsFocused()) {
    if (!m_sFocusedImage.empty()) image = &m_sFocusedImage;
  } else if (m_uButtonState & UISTATE_HOT) {
    if (!m_sHotImage.empty()) image = &m_sHotImage;
  }
  if (!image->empty()) DrawImage(hDC, *image);
}

void CEditUI::PaintText(cairo_t* hDC) {
  RECT box = TextRect();
  if (box.IsEmpty()) return;
  CRenderClip clip(hDC, box);
  // The prompt shows only when the buffer is empty and the edit unfocused. It keeps the horizontal
  // alignment bits but is always single-line and vertically centred.
  if (m_buffer.Text().empty() && !IsFocused()) {
    if (m_sPromptText.empty()) return;
    // A colour of 0 means the manager's disabled colour, or a fixed colour when there is no
    // manager.
    DWORD color = m_dwPromptTextColor ? m_dwPromptTextColor
                                      : (m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFFA7A6AA);
    RECT rc = box;
    CRenderEngine::DrawText(hDC, m_pManager, rc, m_sPromptText, color, m_iFont,
                            (m_uTextStyle & (DT_CENTER | DT_RIGHT)) | DT_SINGLELINE | DT_VCENTER);
    return;
  }
  // Laid out left-aligned like CaretMoved and offsetAt, so the offsets agree. The selection is
  // filled before the text, so glyphs draw over it.
  toolkit::TextBox text(m_pManager, m_iFont, GetDisplayText(), 0, PANGO_ALIGN_LEFT, hDC);
  int x = box.left + TextOriginX(text.Size().cx);
  int y = box.top + (box.Height() - text.Size().cy) / 2;
  if (IsFocused() && m_buffer.HasSelection()) {
    auto [from, to] = m_buffer.Selection();
    text.FillRange(hDC, x, y, ToDisplay(from), ToDisplay(to), kSelectionColor);
  }
  DWORD color = CurrentTextColor();
  text.Draw(hDC, x, y, color);
  if (IsFocused()) {
    RECT caret = OffsetRect(text.CaretRect(ToDisplay(m_buffer.Caret())), x, y);
    // Setting the top byte draws the caret opaque even when the text colour is translucent.
    CRenderEngine::DrawColor(hDC, caret, color | 0xFF000000);
  }
}

void CEditUI::SetAttribute(const std::string& name, const std::string& value) {
  using namespace toolkit;
  // Values that fail to parse are ignored and the current setting stays; "passwordchar" needs
  // exactly one code point, so "**" is ignored.
  auto withBool = [&](auto apply) {
    if (auto b = ParseBool(value)) apply(*b);
  };
  if (name == "maxchar") {
    if (auto n = ParseInt(value)) SetMaxChar(*n);
  } else if (name == "readonly") {
    withBool([&](bool b) { SetReadOnly(b); });
  } else if (name == "numberonly") {
    withBool([&](bool b) { SetNumberOnly(b); });
  } else if (name == "password") {
    withBool([&](bool b) { SetPasswordMode(b); });
  } else if (name == "passwordchar") {
    auto points = CodePoints(value);
    if (points.size() == 1) SetPasswordChar(points[0]);
  } else if (name == "prompttext") {
    SetPromptText(value);
  } else if (name == "prompttextcolor") {
    if (auto c = ParseColor(value)) SetPromptTextColor(*c);
  } else if (name == "normalimage") {
    SetNormalImage(value);
  } else if (name == "hotimage") {
    SetHotImage(value);
  } else if (name == "focusedimage") {
    SetFocusedImage(value);
  } else if (name == "disabledimage") {
    SetDisabledImage(value);
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}
