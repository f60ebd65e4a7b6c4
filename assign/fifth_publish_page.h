// FifthPublishPage: page 5 of the assignment wizard, shown once the
// homework is published: a confirmation and two ways on, looking at the
// homework on the checking tab or assigning another. The container moves
// the wizard for both buttons; this page only asks the main frame to show
// its checking page. No state of its own.
#pragma once

#include "platform/toolkit/ui.h"
#include "ui/z_layout_helpers.h"

class FifthPublishPage : public ZVerticalBox, public INotifyUI {
 public:
  static constexpr char kViewButtonName[] = "viewtaskbtn";
  static constexpr char kContinueButtonName[] = "continuetotasklanebtn";
  static constexpr char kDoneText[] = "您的作业已经发布成功";
  // The main frame's answer: show the check-homework page.
  static constexpr UINT kMsgShowCheckPage = 11055;

  FifthPublishPage();
  ~FifthPublishPage() override;

  void DoInit() override;
  void Notify(TNotifyUI& msg) override;

 private:
  bool m_bRegistered = false;
};
