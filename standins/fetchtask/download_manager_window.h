// The download manager's window, the top-level window of class
// "DKDownloadMain" titled "Pelionet下载管理器" that the web-logic component
// looks for: a small list of the downloads handed to it (name, percent,
// size). It takes WM_COPYDATA 11040 and 2047 records and the plain 2048
// message from any process; every message, taken or refused, gives one line
// to `log`.
#pragma once

#include <functional>
#include <string>

#include "platform/toolkit/ui.h"
#include "standins/fetchtask/download_book.h"

namespace fetchtask {

class DownloadManagerWindow : public WindowImplBase {
 public:
  explicit DownloadManagerWindow(std::function<void(const std::string&)> log);

  std::string GetWindowClassName() const override;
  // Creates, centres and shows the window.
  bool Open();

  // Called after every change of the rows, before they are painted (the
  // program's screenshot hook waits a moment from there).
  void SetChangedHook(std::function<void()> hook) { changed_ = std::move(hook); }

 protected:
  void InitWindow() override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  CControlUI* BuildTree();
  void RefreshRows();
  // Restored or shown and brought forward, as a new download asks.
  void ComeForward();

  std::function<void(const std::string&)> log_;
  std::function<void()> changed_;
  DownloadBook book_;
};

}  // namespace fetchtask
