/*
 * Implements the label control. Each setter stores one text property and calls Invalidate so the
 * next paint uses it, and SetAttribute parses markup values into those setters. PaintText draws
 * the text inside the item rectangle less the padding, in the colour CurrentTextColor picks from
 * the enabled state and the window's defaults. CTextUI differs only in its starting style.
 */
#include "platform/toolkit/label.h"

#include "platform/toolkit/attribute_values.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/render.h"

CLabelUI::CLabelUI() = default;

std::string CLabelUI::GetClass() const { return "LabelUI"; }

void* CLabelUI::GetInterface(const std::string& name) {
  return name == "Label" ? this : CControlUI::GetInterface(name);
}

void CLabelUI::SetTextStyle(UINT style) {
  m_uTextStyle = style;
  Invalidate();
}

void CLabelUI::SetTextColor(DWORD color) {
  m_dwTextColor = color;
  Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD color) {
  m_dwDisabledTextColor = color;
  Invalidate();
}

void CLabelUI::SetFont(int index) {
  m_iFont = index;
  Invalidate();
}

void CLabelUI::SetTextPadding(RECT padding) {
  m_rcTextPadding = padding;
  Invalidate();
}

SIZE CLabelUI::EstimateSize(SIZE available) {
  // The width stays the fixed one, possibly 0, and a 16-pixel line gives a height of 20. Without a
  // manager the base estimate is used.
  if (m_cxyFixed.cy == 0 && m_pManager) return {m_cxyFixed.cx, m_pManager->GetFontLineHeight(m_iFont) + 4};
  return CControlUI::EstimateSize(available);
}

DWORD CLabelUI::CurrentTextColor() const {
  // A stored colour of 0 defers to the window's default. With no manager, built-in constants stand
  // in.
  DWORD normal = m_dwTextColor ? m_dwTextColor : (m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000);
  if (IsEnabled()) return normal;
  return m_dwDisabledTextColor ? m_dwDisabledTextColor
                               : (m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFFA7A6AA);
}

RECT CLabelUI::TextRect() const {
  return {m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
          m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
}

void CLabelUI::PaintText(cairo_t* hDC) {
  // Empty text draws nothing.
  if (m_sText.empty()) return;
  RECT rc = TextRect();
  CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, CurrentTextColor(), m_iFont, m_uTextStyle);
}

void CLabelUI::SetAttribute(const std::string& name, const std::string& value) {
  using namespace toolkit;
  // Words of the value ("center", "left,vcenter"), so "vcenter" is not
  // taken for "center".
  auto has = [&](std::string_view word) {
    size_t start = 0;
    // Splits on comma, space or '|' and compares whole words. The loop runs while start <= size so
    // the last word is checked too, and empty words from doubled separators match nothing.
    while (start <= value.size()) {
      size_t end = value.find_first_of(", |", start);
      if (end == std::string::npos) end = value.size();
      if (std::string_view(value).substr(start, end - start) == word) return true;
      start = end + 1;
    }
    return false;
  };
  UINT style = m_uTextStyle;
  if (name == "align") {
    // Words are tested in this fixed order, not the order written, so on each axis the last tested
    // word present wins: "right left" ends right-aligned.
    if (has("left")) style &= ~(DT_CENTER | DT_RIGHT);
    if (has("center")) style = (style & ~DT_RIGHT) | DT_CENTER;
    if (has("right")) style = (style & ~DT_CENTER) | DT_RIGHT;
    if (has("top")) style &= ~(DT_VCENTER | DT_BOTTOM);
    if (has("vcenter")) style = (style & ~DT_BOTTOM) | DT_VCENTER;
    if (has("bottom")) style = (style & ~DT_VCENTER) | DT_BOTTOM;
    SetTextStyle(style);
  } else if (name == "valign") {
    if (has("top")) style &= ~(DT_VCENTER | DT_BOTTOM);
    // Under valign, "center" means vertical centring.
    if (has("vcenter") || has("center")) style = (style & ~DT_BOTTOM) | DT_VCENTER;
    if (has("bottom")) style = (style & ~DT_VCENTER) | DT_BOTTOM;
    SetTextStyle(style);
  } else if (name == "endellipsis") {
    // A value ParseBool cannot read leaves the style unchanged, as does any unparseable value in
    // the branches below.
    if (auto on = ParseBool(value)) SetTextStyle(*on ? style | DT_END_ELLIPSIS : style & ~DT_END_ELLIPSIS);
  } else if (name == "wordbreak" || name == "multiline") {
    // True turns wrapping on and drops single-line; false does the reverse.
    if (auto on = ParseBool(value))
      SetTextStyle(*on ? (style & ~DT_SINGLELINE) | DT_WORDBREAK : (style & ~DT_WORDBREAK) | DT_SINGLELINE);
  } else if (name == "font") {
    if (auto n = ParseInt(value)) SetFont(*n);
  } else if (name == "textcolor") {
    if (auto c = ParseColor(value)) SetTextColor(*c);
  } else if (name == "disabledtextcolor") {
    if (auto c = ParseColor(value)) SetDisabledTextColor(*c);
  } else if (name == "textpadding") {
    if (auto rc = ParseRect(value)) SetTextPadding(*rc);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

// Replaces the label's starting style outright, so DT_VCENTER and DT_SINGLELINE are not set.
CTextUI::CTextUI() { m_uTextStyle = DT_WORDBREAK; }

std::string CTextUI::GetClass() const { return "TextUI"; }

void* CTextUI::GetInterface(const std::string& name) {
  return name == "Text" ? this : CLabelUI::GetInterface(name);
}
