// FifthPublishPage: page 5 of the assignment wizard, shown once the
// homework is published.
#pragma once

#include "platform/toolkit/ui.h"
#include "ui/z_layout_helpers.h"

class FifthPublishPage : public ZVerticalBox, public INotifyUI {
 public:
  FifthPublishPage();
  ~FifthPublishPage() override;

  void DoInit() override;
  void Notify(TNotifyUI& msg) override;
};
