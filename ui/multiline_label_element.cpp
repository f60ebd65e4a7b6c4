#include "ui/multiline_label_element.h"

#include <algorithm>

#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/render.h"

std::string CListMultilineLableElement::GetClass() const { return "ListMultilineLableElement"; }

void* CListMultilineLableElement::GetInterface(const std::string& name) {
  return name == "ListMultilineLableElement" ? this : CListLabelElementUI::GetInterface(name);
}

void CListMultilineLableElement::SetMultilineText(CPaintManagerUI* manager, const RECT& paddings,
                                                  const std::string& text) {
  if (!manager || text == m_sText) return;
  m_rcTextPaddings = paddings;
  // Measured in the font the text will be drawn in: the owner's item font
  // once the element belongs to a list, the window's default before.
  int font = m_pOwner ? m_pOwner->GetListInfo()->nFont : -1;
  SIZE oneLine = CRenderEngine::GetTextSize(manager, text, font, DT_SINGLELINE);
  int width = std::max(kBaseWidth - paddings.left - paddings.right, 1);
  int lines = (oneLine.cx + width - 1) / width;
  // Lines break between words or characters, never inside one, so there
  // may be more lines than the plain division says: count them as drawn.
  if (lines > 1 && oneLine.cy > 0) {
    SIZE wrapped = CRenderEngine::GetTextSize(manager, text, font, DT_WORDBREAK, width);
    lines = std::max(lines, (wrapped.cy + oneLine.cy / 2) / oneLine.cy);
  }
  m_bMultiline = lines > 1;
  int height = m_bMultiline ? (lines + 1) * oneLine.cy + kLineGap * (lines - 1) : kSingleLineHeight;
  SetText(text);
  SetFixedHeight(height);
  SetFixedWidth(width);
}

void CListMultilineLableElement::DrawItemText(cairo_t* hDC, const RECT& rcItem) {
  if (m_sText.empty() || !m_pOwner) return;
  const TListInfoUI* info = m_pOwner->GetListInfo();
  RECT rc{rcItem.left + m_rcTextPaddings.left, rcItem.top + m_rcTextPaddings.top,
          rcItem.right - m_rcTextPaddings.right, rcItem.bottom - m_rcTextPaddings.bottom};
  // The toolkit draws no HTML: a list in HTML mode shows the plain text on
  // one line, as its HTML rows would.
  UINT style = info->uTextStyle;
  if (m_bMultiline && !info->bShowHtml)
    style = (style & ~DT_SINGLELINE) | DT_WORDBREAK;
  else
    style |= DT_SINGLELINE;
  CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, ItemTextColor(this), info->nFont, style);
}
