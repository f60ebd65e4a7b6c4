// CMessageWnd: the class windows' toast, one line of white text on
// "ClassMgr/messagebk.png" (220 x 40) that closes itself after a given time.
// It lives on the caller's stack for one message.
#pragma once

#include <string>

#include "platform/win/types.h"
#include "ui/base_dialog.h"

class CLabelUI;
namespace win {
class ModalLoop;
}

class CMessageWnd : public ZBaseDialog {
 public:
  static constexpr UINT_PTR kCloseTimerId = 235;
  static constexpr int kWidth = 220;
  static constexpr int kHeight = 40;

  std::string GetWindowClassName() const override { return "CMessageWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void InitWindow() override;
  CControlUI* BuildUI() override;
  void InitPaintManager() override;

  // Runs the toast modally over parent (null: no parent) for ms
  // milliseconds and answers the modal result: 1 when the timer closed it.
  // Duration 0 hides the window before it runs; the timer still ends it.
  UINT ShowMessage(HWND parent, const std::string& text, UINT ms);

  // Convenience for callers that need no object of their own.
  static UINT Show(HWND parent, const std::string& text, UINT ms);

 private:
  CLabelUI* m_pText = nullptr;
  // The wait of a toast of no duration, which never shows its window.
  win::ModalLoop* m_pHiddenLoop = nullptr;
  UINT m_nHiddenResult = 0;
};
