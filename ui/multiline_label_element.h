// CListMultilineLableElement: a list element that sizes itself to a
// wrapped text: 200 pixels wide less its paddings, one line 40 high, more
// lines with room for one line extra. It draws in the owning list's
// colours and font, inside its own four paddings.
#pragma once

#include <string>

#include "platform/toolkit/list.h"

class CListMultilineLableElement : public CListLabelElementUI {
 public:
  // The width an element takes: 200 less the left and right paddings.
  static constexpr int kBaseWidth = 200;
  static constexpr int kSingleLineHeight = 40;
  static constexpr int kLineGap = 5;

  std::string GetClass() const override;  // "ListMultilineLableElement"
  void* GetInterface(const std::string& name) override;  // "ListMultilineLableElement"

  // Sizes the element to the text and sets it; nothing happens for the
  // text it already has or without a manager. Paddings are left, top,
  // right, bottom around the text.
  void SetMultilineText(CPaintManagerUI* manager, const RECT& paddings, const std::string& text);

  RECT GetTextPaddings() const { return m_rcTextPaddings; }
  bool IsMultiline() const { return m_bMultiline; }

  void DrawItemText(cairo_t* hDC, const RECT& rcItem) override;

 private:
  RECT m_rcTextPaddings;
  bool m_bMultiline = false;
};
