// FirstSelectService: page 1 of the assignment wizard, where the teacher
// picks the service (brand) the homework belongs to.
#pragma once

#include <cstdint>

#include "platform/toolkit/ui.h"
#include "ui/z_layout_helpers.h"

class FirstSelectService : public ZVerticalBox, public INotifyUI {
 public:
  FirstSelectService();
  ~FirstSelectService() override;

  void DoInit() override;
  void Notify(TNotifyUI& msg) override;

  // Called for "firstpageokbtn": false (after its message) when no service
  // is chosen; otherwise asks the service to switch and returns true.
  bool Confirm();
  std::int32_t GetChosenServiceId() const { return m_chosenServiceId; }

 private:
  std::int32_t m_chosenServiceId = 0;
};
