/*
 * Chooses between a single-line and a word-wrapped draw by the text's one-line width. It centres
 * the wrapped block by shrinking the rectangle evenly.
 */
#include "ui/multiline_label.h"

#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/render.h"

std::string CMultilineLableUI::GetClass() const { return "MultilineLableUI"; }

void* CMultilineLableUI::GetInterface(const std::string& name) {
  return name == "MultilineLable" ? this : CLabelUI::GetInterface(name);
}

SIZE CMultilineLableUI::MeasureText(const std::string& text) const {
  return CRenderEngine::GetTextSize(m_pManager, text, m_iFont, DT_SINGLELINE);
}

CMultilineLableUI::TextPlacement CMultilineLableUI::PlaceText(const RECT& rc) const {
  SIZE oneLine = MeasureText(m_sText);
  // When the text fits on one line, the rectangle and the style are used as they are.
  if (rc.Width() >= oneLine.cx) return {rc, m_uTextStyle | DT_SINGLELINE};
  UINT style = (m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK;
  // The wrapped block as DrawText will lay it out, so it is centred
  // exactly whatever the line breaks turn out to be.
  SIZE block = CRenderEngine::GetTextSize(m_pManager, m_sText, m_iFont, style, rc.Width());
  RECT placed = rc;
  if (rc.Height() >= block.cy) {
    // For example, a height of 100 and a block of 40 give a margin of 30, so the text gets 30..70.
    // A block taller than the rectangle keeps the whole rectangle.
    int margin = (rc.Height() - block.cy) / 2;
    placed.top += margin;
    placed.bottom -= margin;
  }
  return {placed, style};
}

void CMultilineLableUI::PaintText(cairo_t* hDC) {
  if (m_sText.empty() || !m_pManager) return;
  TextPlacement placement = PlaceText(TextRect());
  CRenderEngine::DrawText(hDC, m_pManager, placement.rect, m_sText, CurrentTextColor(), m_iFont, placement.style);
}
