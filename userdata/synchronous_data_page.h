// ZSynchronousDataPage: page 5 of the main frame, copying homework data to a
// USB disk. Until the copy pages are built it is the page's blank state and
// nothing more.
#pragma once

#include "ui/z_layout_helpers.h"

class ZSynchronousDataPage : public ZVerticalBox {
 public:
  ZSynchronousDataPage();
  // Shows the empty page or the list of copy tasks.
  void RefreshPage();
};
