// ThirdSelectBook: page 3 of the assignment wizard: grade, book, chapter
// and the chapter's resources with their reading settings and sections.
#pragma once

#include <string>

#include "platform/toolkit/ui.h"
#include "shell/req_pack_queue.h"
#include "ui/page_control.h"
#include "ui/z_layout_helpers.h"

class ThirdSelectBook : public ZVerticalBox,
                        public INotifyUI,
                        public IMessageFilterUI,
                        public IPageView,
                        public CPackHandle {
 public:
  ThirdSelectBook();
  ~ThirdSelectBook() override;

  void DoInit() override;
  void Notify(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  void OnPageChanged(int page) override;
  void OnPackFinish(CReqPack* pack) override;

  // The container leaves page 2 forwards with the targets' summary.
  void EnterFromTargets(const std::string& summary);
  // The inner tab: 0 the book list, 1 the chapter view.
  void ShowInnerTab(int index);
};
