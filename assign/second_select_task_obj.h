// SecondSelectTaskObj: page 2 of the assignment wizard, where the teacher
// chooses whole classes or students of one class.
#pragma once

#include <string>

#include "platform/toolkit/ui.h"
#include "ui/z_layout_helpers.h"

class SecondSelectTaskObj : public ZVerticalBox, public INotifyUI {
 public:
  SecondSelectTaskObj();
  ~SecondSelectTaskObj() override;

  void DoInit() override;
  void Notify(TNotifyUI& msg) override;

  // Back to the start: classes reloaded, nothing chosen, mode by class.
  void Reset();
  // False, after a message box, while no target is chosen.
  bool CheckTargets();
  std::string GetTargetSummary() const;
};
