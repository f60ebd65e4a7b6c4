// CRichEditUI: a text box of several lines drawn by the toolkit: word
// wrap, read-only, a vertical scroll bar through the container slot
// ("vscrollbar" / EnableScrollBar) or none (it still scrolls, by wheel and
// caret), the edit's caret and selection keys plus Up/Down, and Enter for a
// new line while it wants returns. Text is UTF-8 with '\n' between lines;
// plain text only (no character formats). The text sits inside the inset.
//
// Window styles as the program's windows give them (SetWinStyle):
// ES_MULTILINE, ES_CENTER, ES_RIGHT, ES_READONLY, WS_VSCROLL. Without
// ES_MULTILINE the text is one line: line breaks are dropped, Enter sends
// "return", and the line does not scroll sideways (the boxes that use it
// hold a page number).
//
// Notifications: "textchanged" after every change made by the user,
// "return" on Enter when Enter does not make a new line.
#pragma once

#include "platform/toolkit/container.h"
#include "platform/toolkit/text_editing.h"

inline constexpr LONG ES_LEFT = 0x0000;
inline constexpr LONG ES_CENTER = 0x0001;
inline constexpr LONG ES_RIGHT = 0x0002;
inline constexpr LONG ES_MULTILINE = 0x0004;
inline constexpr LONG ES_READONLY = 0x0800;
inline constexpr LONG WS_VSCROLL_STYLE = 0x00200000;  // WS_VSCROLL

class CRichEditUI : public CContainerUI {
 public:
  static constexpr int kDefaultLimitText = 32767;

  CRichEditUI();

  std::string GetClass() const override;  // "RichEditUI"
  void* GetInterface(const std::string& name) override;  // "RichEdit"
  UINT GetControlFlags() const override;

  std::string GetText() const override { return m_buffer.Text(); }
  // The caret goes to the end; no "textchanged".
  void SetText(const std::string& text) override;
  // Adds the text at the end (whatever the limit) and moves the caret there.
  void AppendText(const std::string& text);
  int GetTextLength() const;  // code points

  LONG GetWinStyle() const;
  void SetWinStyle(LONG style);
  bool IsMultiLine() const { return m_bMultiLine; }
  void SetMultiLine(bool multiLine);
  bool IsReadOnly() const { return m_bReadOnly; }
  void SetReadOnly(bool readOnly);
  bool IsWordWrap() const { return m_bWordWrap; }
  void SetWordWrap(bool wrap);
  bool IsWantReturn() const { return m_bWantReturn; }
  void SetWantReturn(bool want) { m_bWantReturn = want; }
  int GetLimitText() const { return m_nLimitText; }
  void SetLimitText(int codePoints);  // 0: no limit
  UINT GetTextAlign() const { return m_uAlign; }  // DT_LEFT, DT_CENTER or DT_RIGHT
  void SetTextAlign(UINT align);

  int GetFont() const { return m_iFont; }
  void SetFont(int index);
  DWORD GetTextColor() const { return m_dwTextColor; }
  void SetTextColor(DWORD color);  // 0: the window's default

  // Byte offsets; SetSel(0, -1) selects everything.
  std::pair<size_t, size_t> GetSel() const { return m_buffer.Selection(); }
  void SetSel(long start, long end);
  // Replaces the selection (within the limit); no notification.
  void ReplaceSel(const std::string& text);
  // The size the text takes laid out `width` wide (0: unwrapped), the
  // inset not included.
  SIZE GetNaturalSize(int width) const;

  // The vertical bar stays optional; scrolling itself is always on.
  void EnableScrollBar(bool enableVertical = true, bool enableHorizontal = false) override;
  void DoEvent(TEventUI& event) override;
  void PaintText(cairo_t* hDC) override;
  // multiline, readonly, wordwrap, wantreturn, maxchar / limittext, align,
  // font, textcolor; the rest as a container.
  void SetAttribute(const std::string& name, const std::string& value) override;

 protected:
  toolkit::LayoutResult Arrange(const RECT& area, const std::vector<toolkit::LayoutItem>& items) override;
  // Inset area less the visible bar: where the text shows.
  RECT TextArea() const;
  int WrapWidth(const RECT& area) const;
  PangoAlignment Alignment() const;
  int TextOriginX(const RECT& area, int textWidth) const;
  toolkit::EditRules Rules(const toolkit::TextBox& text) const;
  size_t OffsetAt(POINT pt) const;
  // Lays out again (the range may change) and scrolls the caret into view.
  void CaretMoved();
  void TextChangedByUser();

  toolkit::EditBuffer m_buffer;
  bool m_bMultiLine = true;
  bool m_bReadOnly = false;
  bool m_bWordWrap = true;
  bool m_bWantReturn = true;
  int m_nLimitText = kDefaultLimitText;
  UINT m_uAlign = DT_LEFT;
  int m_iFont = -1;
  DWORD m_dwTextColor = 0;
  bool m_bSelecting = false;
};
