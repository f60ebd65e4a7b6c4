// A report's service call: it runs while the window waits without taking
// input (ui::RunBlocking), and when it takes longer than 300 ms the waiting
// animation covers the view it will fill, until the call has returned.
#pragma once

#include <utility>

#include "platform/toolkit/ui.h"
#include "shell/ztimer.h"
#include "ui/blocking_call.h"

class ZLoadingPage;

// Covers a view with its waiting animation once the delay has passed; the
// cover goes when the object does. UI thread only.
class ReportLoadingCover final : public ITimer {
 public:
  static constexpr UINT kDelayMs = 300;
  static constexpr char kLoadingPageName[] = "ZLoadingPage_报告加载中";

  explicit ReportLoadingCover(CContainerUI* view);
  ~ReportLoadingCover();
  ReportLoadingCover(const ReportLoadingCover&) = delete;
  ReportLoadingCover& operator=(const ReportLoadingCover&) = delete;

  void OnTimer(UINT_PTR timerId, DWORD tickTime) override;

  // The view's loading page, made on first use (floating, hidden).
  static ZLoadingPage* LoadingPageOf(CContainerUI* view);

 private:
  CContainerUI* view_;
  ZTimer timer_{this};
  ZLoadingPage* page_ = nullptr;
};

template <typename Work>
auto RunReportCall(CContainerUI* view, Work&& work) {
  ReportLoadingCover cover(view);
  CPaintManagerUI* manager = view ? view->GetManager() : nullptr;
  return ui::RunBlocking(manager ? manager->GetPaintWindow() : nullptr, std::forward<Work>(work));
}
