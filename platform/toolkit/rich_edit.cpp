/*
 * Implements a scrollable text-editing control. An edit buffer holds the text, caret, selection
 * and limit, and m_sText mirrors the buffer after each change. Layout, hit testing, caret
 * scrolling, key handling and painting each build a TextBox from the same font, text, wrap width
 * and alignment, so their geometry agrees. User edits go through TextChangedByUser, which syncs
 * m_sText, scrolls the caret into view, repaints and sends a text-changed notification. SetText,
 * AppendText and ReplaceSel make the same updates without notifying.
 */
#include "platform/toolkit/rich_edit.h"

#include <algorithm>

#include "platform/toolkit/attribute_values.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/render.h"
#include "platform/toolkit/scroll_bar.h"
#include "platform/toolkit/text_util.h"
#include "platform/toolkit/window_host.h"

namespace {

constexpr DWORD kSelectionColor = 0xFFADD6FF;

}  // namespace

CRichEditUI::CRichEditUI() {
  // The vertical scroll flag is on from construction.
  m_bVScrollEnabled = true;
  m_buffer.SetLimit(kDefaultLimitText);
}

std::string CRichEditUI::GetClass() const { return "RichEditUI"; }

void* CRichEditUI::GetInterface(const std::string& name) {
  return name == "RichEdit" ? this : CContainerUI::GetInterface(name);
}

// A disabled edit asks for neither cursor nor tab focus.
UINT CRichEditUI::GetControlFlags() const { return IsEnabled() ? UIFLAG_SETCURSOR | UIFLAG_TABSTOP : 0; }

// ---- text -----------------------------------------------------------------------

void CRichEditUI::SetText(const std::string& text) {
  // Single-line text is filtered with default rules; multi-line text goes into the buffer
  // unfiltered.
  m_buffer.SetText(m_bMultiLine ? text : toolkit::FilterInput(text, toolkit::EditRules{}));
  m_sText = m_buffer.Text();
  CaretMoved();
  Invalidate();
}

void CRichEditUI::AppendText(const std::string& text) {
  // The buffer's limit is set to 0 for this insert and restored afterwards.
  size_t limit = m_buffer.Limit();
  m_buffer.SetLimit(0);
  // The caret moves to the end with no selection, so the insert appends instead of replacing a
  // selection.
  m_buffer.MoveCaret(m_buffer.Text().size(), false);
  toolkit::EditRules rules;
  rules.multiline = m_bMultiLine;
  m_buffer.Insert(toolkit::FilterInput(text, rules));
  m_buffer.SetLimit(limit);
  m_sText = m_buffer.Text();
  CaretMoved();
  Invalidate();
}

// Counts code points, not UTF-8 bytes.
int CRichEditUI::GetTextLength() const { return static_cast<int>(toolkit::CountCodePoints(m_buffer.Text())); }

void CRichEditUI::SetSel(long start, long end) {
  size_t size = m_buffer.Text().size();
  // As the system's edits take them: a start of -1 only drops the
  // selection, an end of -1 is the end of the text.
  if (start < 0) {
    m_buffer.MoveCaret(m_buffer.Caret(), false);
  } else {
    // Start and end are clamped to the text's byte size, so out-of-range values select up to the
    // end.
    size_t to = end < 0 ? size : std::min(size, static_cast<size_t>(end));
    m_buffer.Select(std::min(size, static_cast<size_t>(start)), to);
  }
  CaretMoved();
  Invalidate();
}

void CRichEditUI::ReplaceSel(const std::string& text) {
  toolkit::EditRules rules;
  rules.multiline = m_bMultiLine;
  // When the buffer refuses the insert, nothing is updated or repainted.
  if (!m_buffer.Insert(toolkit::FilterInput(text, rules))) return;
  m_sText = m_buffer.Text();
  CaretMoved();
  Invalidate();
}

SIZE CRichEditUI::GetNaturalSize(int width) const {
  // Only multi-line word-wrapped text uses the width; otherwise the size is that of unwrapped
  // text.
  toolkit::TextBox text(m_pManager, m_iFont, m_buffer.Text(), m_bWordWrap && m_bMultiLine ? width : 0, Alignment());
  return text.Size();
}

// ---- settings -------------------------------------------------------------------

LONG CRichEditUI::GetWinStyle() const {
  LONG style = m_bMultiLine ? ES_MULTILINE : 0;
  if (m_bReadOnly) style |= ES_READONLY;
  if (m_uAlign & DT_CENTER) style |= ES_CENTER;
  if (m_uAlign & DT_RIGHT) style |= ES_RIGHT;
  if (GetVerticalScrollBar()) style |= WS_VSCROLL_STYLE;
  return style;
}

void CRichEditUI::SetWinStyle(LONG style) {
  SetMultiLine((style & ES_MULTILINE) != 0);
  SetReadOnly((style & ES_READONLY) != 0);
  SetTextAlign((style & ES_CENTER) ? DT_CENTER : (style & ES_RIGHT) ? DT_RIGHT : DT_LEFT);
  // Maps the style bits back onto the setters; the horizontal scroll bar is always turned off.
  EnableScrollBar((style & WS_VSCROLL_STYLE) != 0, false);
}

void CRichEditUI::SetMultiLine(bool multiLine) {
  m_bMultiLine = multiLine;
  // Switching to single-line re-runs SetText so existing line breaks are filtered out.
  if (!multiLine) SetText(m_buffer.Text());
  NeedUpdate();
}

void CRichEditUI::SetReadOnly(bool readOnly) {
  m_bReadOnly = readOnly;
  Invalidate();
}

void CRichEditUI::SetWordWrap(bool wrap) {
  m_bWordWrap = wrap;
  NeedUpdate();
}

void CRichEditUI::SetLimitText(int codePoints) {
  // Negative limits become 0.
  m_nLimitText = std::max(0, codePoints);
  m_buffer.SetLimit(static_cast<size_t>(m_nLimitText));
}

void CRichEditUI::SetTextAlign(UINT align) {
  // Only the horizontal alignment bits are kept; any vertical flags are dropped.
  m_uAlign = align & (DT_CENTER | DT_RIGHT);
  Invalidate();
}

void CRichEditUI::SetFont(int index) {
  m_iFont = index;
  NeedUpdate();
}

void CRichEditUI::SetTextColor(DWORD color) {
  m_dwTextColor = color;
  Invalidate();
}

void CRichEditUI::EnableScrollBar(bool enableVertical, bool enableHorizontal) {
  CContainerUI::EnableScrollBar(enableVertical, enableHorizontal);
  // m_bVScrollEnabled stays true after the base call, whatever enableVertical was.
  m_bVScrollEnabled = true;
}

// ---- layout ---------------------------------------------------------------------

RECT CRichEditUI::TextArea() const {
  RECT area = InsetArea();
  CControlUI* bar = GetScrollBarControl(true);
  // A visible vertical bar narrows the text area to end at the bar's left edge.
  if (bar && bar->IsVisible()) area.right = bar->GetPos().left;
  return area;
}

int CRichEditUI::WrapWidth(const RECT& area) const {
  // 0 means no wrapping. At least 1 keeps wrapping on when the area has collapsed to zero width.
  return m_bMultiLine && m_bWordWrap ? std::max(1, area.Width()) : 0;
}

PangoAlignment CRichEditUI::Alignment() const {
  if (m_uAlign & DT_CENTER) return PANGO_ALIGN_CENTER;
  if (m_uAlign & DT_RIGHT) return PANGO_ALIGN_RIGHT;
  return PANGO_ALIGN_LEFT;
}

// Unwrapped text is placed by hand; wrapped text is aligned by Pango.
int CRichEditUI::TextOriginX(const RECT& area, int textWidth) const {
  if (WrapWidth(area) > 0 || textWidth >= area.Width()) return 0;
  if (m_uAlign & DT_CENTER) return (area.Width() - textWidth) / 2;
  // With area width 100 and text width 40, centring gives 30 and right alignment gives 59, one
  // pixel short of the edge.
  if (m_uAlign & DT_RIGHT) return area.Width() - textWidth - 1;
  return 0;
}

toolkit::LayoutResult CRichEditUI::Arrange(const RECT& area, const std::vector<toolkit::LayoutItem>& items) {
  // Single-line edits report no content length, so they never scroll vertically; multi-line ones
  // report the text's height.
  toolkit::LayoutResult result = CContainerUI::Arrange(area, items);
  if (!m_bMultiLine) {
    result.contentLength = 0;
    return result;
  }
  toolkit::TextBox text(m_pManager, m_iFont, m_buffer.Text(), WrapWidth(area), Alignment());
  result.contentLength = text.Size().cy;
  return result;
}

size_t CRichEditUI::OffsetAt(POINT pt) const {
  RECT area = TextArea();
  toolkit::TextBox text(m_pManager, m_iFont, m_buffer.Text(), WrapWidth(area), Alignment());
  int x = pt.x - area.left - TextOriginX(area, text.Size().cx);
  // The point is made relative to the text: area origin and alignment offset removed, vertical
  // scroll added back.
  return text.OffsetAt({x, pt.y - area.top + m_szScrollPos.cy});
}

toolkit::EditRules CRichEditUI::Rules(const toolkit::TextBox& text) const {
  toolkit::EditRules rules;
  rules.readOnly = m_bReadOnly;
  rules.multiline = m_bMultiLine;
  if (m_bMultiLine) {
    // The lambdas capture text by reference, so the returned rules may only be used while that
    // TextBox lives.
    rules.lineEdge = [&text](size_t caret, bool end) {
      auto [start, stop] = text.LineBounds(caret);
      return end ? stop : start;
    };
    rules.verticalMove = [&text](size_t caret, int direction) { return text.OffsetOnNextLine(caret, direction); };
  }
  return rules;
}

void CRichEditUI::CaretMoved() {
  // Before the first layout there is no geometry to scroll to.
  if (m_rcItem.IsEmpty()) return;
  // Layout runs first so the scroll bar's visibility, and so TextArea, are current.
  LayoutChildren();
  RECT area = TextArea();
  toolkit::TextBox text(m_pManager, m_iFont, m_buffer.Text(), WrapWidth(area), Alignment());
  RECT caret = text.CaretRect(m_buffer.Caret());
  int scroll = m_szScrollPos.cy;
  if (caret.top < scroll) scroll = caret.top;
  // With scroll 0, area height 100 and caret 110..126, the scroll becomes 126 - 100 = 26.
  if (caret.bottom > scroll + area.Height()) scroll = caret.bottom - area.Height();
  SetScrollPos({m_szScrollPos.cx, scroll});
  // Only the focused edit tells the host where text input happens.
  if (!IsFocused() || !m_pManager) return;
  if (IWindowHost* host = m_pManager->GetHost()) {
    int x = area.left + TextOriginX(area, text.Size().cx);
    // Reads m_szScrollPos after SetScrollPos, so the rectangle matches the new scroll.
    int y = area.top - m_szScrollPos.cy;
    host->SetTextInputRect(OffsetRect(caret, x, y));
  }
}

void CRichEditUI::TextChangedByUser() {
  m_sText = m_buffer.Text();
  CaretMoved();
  Invalidate();
  if (m_pManager) m_pManager->SendNotify(this, UI_NOTIFY_TEXTCHANGED);
}

// ---- behaviour ------------------------------------------------------------------

void CRichEditUI::DoEvent(TEventUI& event) {
  // With mouse input disabled, mouse events skip editing and go to the container.
  if (!IsMouseEnabled() && IsMouseEvent(event.Type)) {
    CContainerUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      if (m_pManager) m_pManager->SetCursor(IDC_IBEAM);
      return;
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      CaretMoved();
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      m_bSelecting = false;
      Invalidate();
      return;
    case UIEVENT_BUTTONDOWN:
      if (!IsEnabled()) return;
      // Shift extends the selection from its anchor instead of moving the caret alone.
      m_buffer.MoveCaret(OffsetAt(event.ptMouse), (event.wKeyState & MK_SHIFT) != 0);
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
      if (m_bSelecting) {
        m_buffer.MoveCaret(OffsetAt(event.ptMouse), true);
        CaretMoved();
        Invalidate();
      }
      return;
    case UIEVENT_BUTTONUP:
      m_bSelecting = false;
      return;
    case UIEVENT_KEYDOWN: {
      bool control = (event.wKeyState & MK_CONTROL) != 0;
      // Return notifies instead of inserting when the edit is single-line, does not want returns,
      // or Ctrl is held.
      if (event.chKey == VK_RETURN && (!m_bMultiLine || !m_bWantReturn || control)) {
        if (m_pManager) m_pManager->SendNotify(this, UI_NOTIFY_RETURN);
        return;
      }
      RECT area = TextArea();
      // The TextBox lives until ApplyEditKey returns, which the rules' lambdas need.
      toolkit::TextBox text(m_pManager, m_iFont, m_buffer.Text(), WrapWidth(area), Alignment());
      switch (toolkit::ApplyEditKey(m_buffer, event.chKey, event.wKeyState, Rules(text),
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
      // Characters typed with Ctrl held are dropped.
      if (m_bReadOnly || (event.wKeyState & MK_CONTROL)) return;
      toolkit::EditRules rules;
      rules.multiline = m_bMultiLine;
      // The character code becomes UTF-8 and is filtered; one the filter removes changes nothing.
      std::string typed = toolkit::FilterInput(toolkit::ToUtf8(static_cast<char32_t>(event.chKey)), rules);
      if (!typed.empty() && m_buffer.Insert(typed)) TextChangedByUser();
      return;
    }
    default:
      break;
  }
  // Keys ApplyEditKey left unhandled and all other events go to the container.
  CContainerUI::DoEvent(event);
}

// ---- paint ----------------------------------------------------------------------

void CRichEditUI::PaintText(cairo_t* hDC) {
  RECT area = TextArea();
  if (area.IsEmpty()) return;
  // The clip lasts until this method returns, so selection, text and caret stay inside the area.
  CRenderClip clip(hDC, area);
  toolkit::TextBox text(m_pManager, m_iFont, m_buffer.Text(), WrapWidth(area), Alignment(), hDC);
  int x = area.left + TextOriginX(area, text.Size().cx);
  int y = area.top - m_szScrollPos.cy;
  if (IsFocused() && m_buffer.HasSelection()) {
    auto [from, to] = m_buffer.Selection();
    text.FillRange(hDC, x, y, from, to, kSelectionColor);
  }
  // A text colour of 0 falls back to the manager's default, then to opaque black.
  DWORD color = m_dwTextColor ? m_dwTextColor : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000);
  text.Draw(hDC, x, y, color);
  // The caret is a filled rectangle in the text colour made fully opaque.
  if (IsFocused()) CRenderEngine::DrawColor(hDC, OffsetRect(text.CaretRect(m_buffer.Caret()), x, y), color | 0xFF000000);
}

void CRichEditUI::SetAttribute(const std::string& name, const std::string& value) {
  using namespace toolkit;
  auto withBool = [&](auto apply) {
    if (auto b = ParseBool(value)) apply(*b);
  };
  if (name == "multiline") {
    withBool([&](bool b) { SetMultiLine(b); });
  } else if (name == "readonly") {
    withBool([&](bool b) { SetReadOnly(b); });
  } else if (name == "wordwrap") {
    withBool([&](bool b) { SetWordWrap(b); });
  } else if (name == "wantreturn") {
    withBool([&](bool b) { SetWantReturn(b); });
  } else if (name == "maxchar" || name == "limittext") {
    if (auto n = ParseInt(value)) SetLimitText(*n);
  } else if (name == "align") {
    // "vcenter" contains "center", so it is excluded to keep a vertical setting from being read as
    // horizontal centring.
    if (value.find("center") != std::string::npos && value.find("vcenter") == std::string::npos) SetTextAlign(DT_CENTER);
    else if (value.find("right") != std::string::npos) SetTextAlign(DT_RIGHT);
    else if (value.find("left") != std::string::npos) SetTextAlign(DT_LEFT);
  } else if (name == "font") {
    if (auto n = ParseInt(value)) SetFont(*n);
  } else if (name == "textcolor") {
    if (auto c = ParseColor(value)) SetTextColor(*c);
  } else if (name == "text") {
    SetText(value);
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}
