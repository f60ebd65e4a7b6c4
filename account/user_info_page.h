// ZUserInfoPage: page 4 of the main frame, the teacher's own page. Until it
// is built it is the page's blank state and nothing more.
#pragma once

#include "ui/z_layout_helpers.h"

class ZUserInfoPage : public ZVerticalBox {
 public:
  ZUserInfoPage();
  // Opens the service-choice window modally.
  void OpenSelectBrandWnd();
};
