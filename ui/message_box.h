// ZMessageBoxDlg: the program's modal question and warning box. A 300 x 250
// window with an optional icon, a centred wrapped text, an OK button and,
// on request, a cancel button; it can close itself after a given time.
// It answers 1 for OK and 2 for cancel, close or time-out.
//
// Flags (bits of ShowMessage):
//   0x02 cancel button shown
//   0x04 question icon, 0x08 warning, 0x10 error, 0x20 success; the first
//        of these present in that order wins; none hides the icon row
//   0x01 no effect
// Images are taken from the toolkit's resource path (the skin's Images1).
#pragma once

#include <string>

#include "platform/toolkit/rich_edit.h"
#include "ui/base_dialog.h"

inline constexpr UINT MB_FLAG_CANCEL = 0x02;
inline constexpr UINT MB_FLAG_QUESTION = 0x04;
inline constexpr UINT MB_FLAG_WARNING = 0x08;
inline constexpr UINT MB_FLAG_ERROR = 0x10;
inline constexpr UINT MB_FLAG_SUCCESS = 0x20;

class ZMessageBoxDlg : public ZBaseDialog {
 public:
  static constexpr UINT_PTR kAutoCloseTimerId = 235;

  std::string GetWindowClassName() const override { return "ZMessageBoxDlg"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void InitWindow() override;
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  virtual LRESULT OnTimer(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  void Notify(TNotifyUI& msg) override;

  // Runs the box modally; the title is accepted and not shown. With
  // autoClose the box closes itself with 2 after autoCloseMs.
  UINT ShowMessage(HWND parent, const std::string& title, const std::string& text, UINT flags,
                   bool autoClose = false, UINT autoCloseMs = 0);

  // The icon file (relative to the resource path) the flags choose; empty
  // when they choose none.
  static std::string IconForFlags(UINT flags);

  CControlUI* GetIconControl() const { return m_pIcon; }
  CControlUI* GetTextControl() const { return m_pText; }

 private:
  std::string m_sResourcePath;
  CRichEditUI* m_pText = nullptr;
  CControlUI* m_pIcon = nullptr;
  CControlUI* m_pCancelGap = nullptr;
};
