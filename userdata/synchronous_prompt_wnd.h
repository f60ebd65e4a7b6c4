// CSynchronousPromptWnd: the question at exit whether the homework data
// should be copied to the USB disk, with a "不再提示" choice that turns the
// question off in the teacher's settings. Run modally it answers 1 when the
// teacher chooses to copy, 2 otherwise.
#pragma once

#include "ui/base_dialog.h"

class CSynchronousPromptWnd : public ZBaseDialog {
 public:
  static constexpr UINT kCopy = 1;
  static constexpr UINT kNoCopy = 2;

  // Mode 0, the question at exit, is the only one there is.
  explicit CSynchronousPromptWnd(int mode);

  std::string GetWindowClassName() const override { return "CSynchronousPromptWnd"; }
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  void Notify(TNotifyUI& msg) override;

  // Creates the window over the parent, centred with its shadow, and runs
  // it modally.
  UINT Run(HWND parent);

 private:
  // Stores the "不再提示" choice in the teacher's settings.
  void SaveNoticeChoice();
};
