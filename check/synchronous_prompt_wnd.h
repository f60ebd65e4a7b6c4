// CSynchronousPromptWnd: the small dialog of the copy to the USB disk, in
// one of three modes (also the page its tab shows):
//   0  the question at exit "是否需要把作业数据拷贝到U盘？" with "立即拷贝",
//      "暂不拷贝" and the tick "不再提示", run modally;
//   1  the notice "请插入U盘后再拷贝作业数据" with "确定", run modally;
//   2  the progress of the program folder's copy, kept hidden and shown
//      while that copy runs; message 2059 (wParam the percent) moves its
//      bar and hides it at 100.
// A modal run answers 1 for the confirm button, 2 for "暂不拷贝", the close
// button and Alt+F4. The owner deletes the object.
#pragma once

#include <cstdint>

#include "ui/base_dialog.h"

class CSynchronousPromptWnd : public ZBaseDialog {
 public:
  static constexpr UINT kCopy = 1;
  static constexpr UINT kNoCopy = 2;
  static constexpr UINT kProgressMessage = 2059;
  static constexpr int kWidth = 440;
  static constexpr int kHeight = 250;

  static constexpr char kTopBar[] = "ui_ctrl_hbox_synchronousprompt_tophbox";
  static constexpr char kTab[] = "ui_ctrl_tabpage_synchronouspromptwnd_tab";
  static constexpr char kConfirm[] = "ui_ctrl_btn_synchronouspromptwnd_confirm";
  static constexpr char kCancel[] = "ui_ctrl_btn_synchronouspromptwnd_cancel";
  static constexpr char kNoMoreTick[] = "ui_ctrl_radio_synchronousprompt_ispromtp";
  static constexpr char kProgress[] = "ui_ctrl_progress_synchronousprompt_progress";
  static constexpr char kPercent[] = "ui_ctrl_label_synchronousprompt_percent";

  explicit CSynchronousPromptWnd(std::int32_t mode);

  std::string GetWindowClassName() const override { return "CSynchronousPromptWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void InitWindow() override;
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  void Notify(TNotifyUI& msg) override;

  std::int32_t GetMode() const { return m_nMode; }

  // Creates the popup over the parent, centred with its shadow, without
  // showing it; false when the window could not be made.
  bool CreateHidden(HWND parent);
  // Creates the window as CreateHidden does and runs it modally: 1 or 2.
  UINT Run(HWND parent);
  // Shows the window and its shadow (mode 2).
  void ShowWithShadow();
  // With "不再提示" ticked turns the copy prompt setting off and saves the
  // settings; then closes with the result.
  void CloseWithResult(std::int32_t result);

 private:
  CControlUI* BuildQuestionPage();
  CControlUI* BuildNoticePage();
  CControlUI* BuildProgressPage();
  void ShowProgress(WPARAM percent);

  std::string m_sResourcePath;
  std::int32_t m_nMode;
};
