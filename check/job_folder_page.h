// ZJobFolderPage: page 1 of the main frame, where the teacher checks the
// homework students handed in. Until the checking pages are built it is the
// page's blank state and nothing more.
#pragma once

#include "ui/z_layout_helpers.h"

class ZJobFolderPage : public ZVerticalBox {
 public:
  ZJobFolderPage();
  // Returns the page to its first tab and list views.
  void ShowMyHomeworkPage();
};
