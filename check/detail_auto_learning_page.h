// ZDetailAutoLearningPage: the collected works of one self-study resource
// of a chapter, a row per work.
#pragma once

#include "platform/toolkit/ui.h"
#include "service/work_info_record.h"

class ZDetailAutoLearningPage : public CContainerUI {
 public:
  static constexpr char kName[] = "ZDetailAutoLearningPage_ZTabAutoLearningPage_作业接收详情页";

  ZDetailAutoLearningPage();
  std::string GetClass() const override { return "ZDetailAutoLearningPage"; }

  // The resource's works; its workId is the chapter's key, classId the class.
  void ShowResource(const WorkInfo4& resource);

 private:
  WorkInfo4 m_resource;
};
