// ZClassPage: page 3 of the main frame, the teacher's classes ("我的班级").
// Until the class pages are built it is the page's blank state and nothing
// more.
#pragma once

#include "ui/z_layout_helpers.h"

class ZClassPage : public ZVerticalBox {
 public:
  ZClassPage();
};
