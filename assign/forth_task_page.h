// ForthTaskPage: page 4 of the assignment wizard: the work's name, targets,
// content, deadline and message, and the publish request.
#pragma once

#include <string>

#include "platform/toolkit/ui.h"
#include "ui/z_layout_helpers.h"

class ForthTaskPage : public ZVerticalBox, public INotifyUI, public IMessageFilterUI {
 public:
  ForthTaskPage();
  ~ForthTaskPage() override;

  void DoInit() override;
  void Notify(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  // Refills the page from the selection (every forward entry from page 3).
  void Refresh();
  // Builds and sends the publish request; false with the message to show.
  bool BuildPublishJson(std::string& message);
};
