// CLabelUI: a control that shows its text in a font of the window's table
// with a DrawText style (DT_ formats of ui_defs.h), text colours and text
// padding. CTextUI is a label whose text wraps by default.
#pragma once

#include "platform/toolkit/control.h"

class CLabelUI : public CControlUI {
 public:
  CLabelUI();

  std::string GetClass() const override;  // "LabelUI"
  void* GetInterface(const std::string& name) override;  // "Label"

  UINT GetTextStyle() const { return m_uTextStyle; }
  void SetTextStyle(UINT style);
  DWORD GetTextColor() const { return m_dwTextColor; }
  void SetTextColor(DWORD color);  // 0: the window's default text colour
  DWORD GetDisabledTextColor() const { return m_dwDisabledTextColor; }
  void SetDisabledTextColor(DWORD color);  // 0: the window's default
  int GetFont() const { return m_iFont; }
  void SetFont(int index);  // index into the window's font table; -1: default font
  RECT GetTextPadding() const { return m_rcTextPadding; }
  void SetTextPadding(RECT padding);

  // A label without a fixed height asks for its font's line height plus 4.
  SIZE EstimateSize(SIZE available) override;
  void PaintText(cairo_t* hDC) override;
  // align (left, center, right, top, vcenter, bottom), valign, endellipsis,
  // wordbreak, font, textcolor, disabledtextcolor, textpadding.
  void SetAttribute(const std::string& name, const std::string& value) override;

 protected:
  // The colour text is drawn in for the current state, defaults applied.
  virtual DWORD CurrentTextColor() const;
  RECT TextRect() const;

  UINT m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
  DWORD m_dwTextColor = 0;
  DWORD m_dwDisabledTextColor = 0;
  int m_iFont = -1;
  RECT m_rcTextPadding;
};

class CTextUI : public CLabelUI {
 public:
  CTextUI();
  std::string GetClass() const override;  // "TextUI"
  void* GetInterface(const std::string& name) override;  // "Text"
};
