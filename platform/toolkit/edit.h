// CEditUI: a single-line text box drawn by the toolkit itself (no native
// edit window). UTF-8 text with a caret and a selection worked by mouse
// and keys (Left/Right/Home/End with Shift, Backspace, Delete, Ctrl+A/C/X/V
// through the host's clipboard; a double click selects the whole text);
// typed and input-method text arrives as UIEVENT_CHAR code points. It
// scrolls sideways to keep the caret in view and tells the host where the
// caret is, so the input method shows its candidates beside it.
//
// Settings: at most GetMaxChar code points from the user (255 unless set),
// read-only, number-only, password mode (every character shown as the
// password character), a prompt text shown while the edit is empty and
// not focused, status images per state (normal, hot, focused, disabled),
// the label's font, colours and text padding.
//
// Notifications: "textchanged" after every change made by the user (not
// by SetText), "return" on Enter; "setfocus"/"killfocus" come from the
// manager. A message callback (SetMsgCallBack) sees key messages first and
// swallows those it answers 0 to.
#pragma once

#include "platform/toolkit/label.h"
#include "platform/toolkit/text_editing.h"

// Sees an edit's key messages (WM_KEYDOWN with the virtual key, WM_CHAR
// with the code point) before the edit: 0 swallows the message.
class IMsgCallBack {
 public:
  virtual LRESULT OnMsgCallBack(CControlUI* sender, UINT uMsg, WPARAM wParam, LPARAM lParam) = 0;

 protected:
  ~IMsgCallBack() = default;
};

class CEditUI : public CLabelUI {
 public:
  static constexpr char32_t kDefaultPasswordChar = U'\u25CF';  // ●
  static constexpr int kDefaultMaxChar = 255;

  CEditUI();

  std::string GetClass() const override;  // "EditUI"
  void* GetInterface(const std::string& name) override;  // "Edit"
  UINT GetControlFlags() const override;

  std::string GetText() const override { return m_buffer.Text(); }
  // The caret goes to the end; no "textchanged".
  void SetText(const std::string& text) override;

  int GetMaxChar() const { return m_nMaxChar; }
  void SetMaxChar(int codePoints);  // 0: no limit
  bool IsReadOnly() const { return m_bReadOnly; }
  void SetReadOnly(bool readOnly);
  bool IsNumberOnly() const { return m_bNumberOnly; }
  void SetNumberOnly(bool numberOnly) { m_bNumberOnly = numberOnly; }
  bool IsPasswordMode() const { return m_bPasswordMode; }
  void SetPasswordMode(bool password);
  char32_t GetPasswordChar() const { return m_cPasswordChar; }
  void SetPasswordChar(char32_t c);
  const std::string& GetPromptText() const { return m_sPromptText; }
  void SetPromptText(const std::string& text);
  DWORD GetPromptTextColor() const { return m_dwPromptTextColor; }
  void SetPromptTextColor(DWORD color);  // 0: the window's disabled colour
  // Selects the whole text whenever the edit takes the focus.
  void SetFocusSelAll(bool selectAll) { m_bFocusSelAll = selectAll; }
  void SetMsgCallBack(IMsgCallBack* callback) { m_pMsgCallBack = callback; }

  // Byte offsets of the selection (start, end); the caret is at the end
  // it was moved to last.
  std::pair<size_t, size_t> GetSel() const { return m_buffer.Selection(); }
  size_t GetCaret() const { return m_buffer.Caret(); }
  void SetSel(size_t start, size_t end);
  void SetSelAll() { SetSel(0, m_buffer.Text().size()); }
  // Replaces the selection as typing would (within the limit), no notification.
  void ReplaceSel(const std::string& text);
  // How far the text is scrolled to the left, in pixels.
  int GetScrollOffset() const { return m_nScrollX; }
  // The text as painted: the password characters in password mode.
  std::string GetDisplayText() const;

  void SetNormalImage(const std::string& image);
  void SetHotImage(const std::string& image);
  void SetFocusedImage(const std::string& image);
  void SetDisabledImage(const std::string& image);

  void SetEnabled(bool enabled = true) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(cairo_t* hDC) override;
  void PaintText(cairo_t* hDC) override;
  // maxchar, readonly, numberonly, password, passwordchar, prompttext,
  // prompttextcolor, normalimage, hotimage, focusedimage, disabledimage;
  // the rest as a label.
  void SetAttribute(const std::string& name, const std::string& value) override;

 protected:
  toolkit::EditRules Rules() const;
  // Display offset of a text offset and back (they differ with bullets).
  size_t ToDisplay(size_t offset) const;
  size_t FromDisplay(size_t offset) const;
  PangoAlignment Alignment() const;
  // Where the laid-out display text starts inside the text rectangle.
  int TextOriginX(int textWidth) const;
  // Keeps the caret inside the text rectangle and tells the host.
  void CaretMoved();
  void TextChangedByUser();
  void UpdateInputRect();

  toolkit::EditBuffer m_buffer;
  int m_nMaxChar = kDefaultMaxChar;
  bool m_bReadOnly = false;
  bool m_bNumberOnly = false;
  bool m_bPasswordMode = false;
  char32_t m_cPasswordChar = kDefaultPasswordChar;
  bool m_bFocusSelAll = false;
  std::string m_sPromptText;
  DWORD m_dwPromptTextColor = 0;
  IMsgCallBack* m_pMsgCallBack = nullptr;
  std::string m_sNormalImage;
  std::string m_sHotImage;
  std::string m_sFocusedImage;
  std::string m_sDisabledImage;
  UINT m_uButtonState = 0;
  int m_nScrollX = 0;
  bool m_bSelecting = false;  // a press is extending the selection
  bool m_bSelectedOnFocus = false;  // focus-select-all happened, no input since
};
