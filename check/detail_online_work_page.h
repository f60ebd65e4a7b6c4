// ZDetailOnlineWorkPage: the results of one content item of a published
// online homework for one class, a row per student the work was given to.
#pragma once

#include "platform/toolkit/ui.h"
#include "service/work_info_record.h"

class ZDetailOnlineWorkPage : public CContainerUI {
 public:
  static constexpr char kName[] = "ZDetailOnlineWorkPage_ZTabOnLineWorkPage_作业项接受详情";

  ZDetailOnlineWorkPage();
  std::string GetClass() const override { return "ZDetailOnlineWorkPage"; }

  // The item's results; its workId and classId are set by the caller.
  void ShowWork(const WorkInfo4& item);
  // Clears the display; the item, submissions and rows stay.
  void ResetPage();

 private:
  WorkInfo4 m_item;
};
