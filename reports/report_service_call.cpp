/*
 * Covers a view with a loading page after kDelayMs: the timer is armed only for a non-null view,
 * its first matching tick starts the page over the view's position, and destruction kills the
 * timer and stops any started page.
 */
#include "reports/report_service_call.h"

#include "ui/loading_page.h"

ReportLoadingCover::ReportLoadingCover(CContainerUI* view) : view_(view) {
  if (view_) timer_.SetTimer(kDelayMs);
}

ReportLoadingCover::~ReportLoadingCover() {
  timer_.KillTimer();
  if (page_) page_->Stop();
}

void ReportLoadingCover::OnTimer(UINT_PTR timerId, DWORD) {
  if (timerId != timer_.nTimerId) return;
  timer_.KillTimer();
  page_ = LoadingPageOf(view_);
  page_->Start(view_->GetPos());
}

ZLoadingPage* ReportLoadingCover::LoadingPageOf(CContainerUI* view) {
  for (int i = 0; i < view->GetCount(); ++i) {
    // Reuses a child found by type and name, so repeated covers never add a second page.
    if (auto* page = dynamic_cast<ZLoadingPage*>(view->GetItemAt(i)); page && page->GetName() == kLoadingPageName)
      return page;
  }
  auto* page = new ZLoadingPage;
  page->SetName(kLoadingPageName);
  page->SetFloat(true);
  page->SetBkColor(0xffffffff);
  page->SetVisible(false);
  view->Add(page);
  return page;
}
