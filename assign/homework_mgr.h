// HomeworkMgr: page 0 of the main frame, where the teacher assigns homework.
// Until the assignment wizard is built it is the page's blank state and
// nothing more.
#pragma once

#include "ui/z_layout_helpers.h"

class HomeworkMgr : public ZVerticalBox {
 public:
  HomeworkMgr();
  // Clears the wizard's selections and shows its first step.
  void Reset();
};
