// ZJobFolderPage: page 1 of the main frame, where the teacher checks the
// homework students handed in. For now it holds the online homework list
// alone; the job-type column and the other lists come later, and what
// looks for them skips them while they are missing.
#pragma once

#include "ui/z_layout_helpers.h"

class ZOnLineWorkPage;

class ZJobFolderPage : public ZVerticalBox {
 public:
  static constexpr char kOnlinePageName[] = "ZOnLineWorkPage_ZJobFolderPage_我布置的作业页面";

  ZJobFolderPage();
  // Each time the frame shows the page: the online list's first page
  // again, and an open homework closed.
  void ShowMyHomeworkPage();

  ZOnLineWorkPage* GetOnlinePage() const { return m_pOnline; }

 private:
  ZOnLineWorkPage* m_pOnline = nullptr;
};
