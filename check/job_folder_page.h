// ZJobFolderPage: page 1 of the main frame, where the teacher checks the
// homework students handed in: a column of job-type options on the left,
// the chosen list on the right (online homework, answer-card homework,
// self-study).
#pragma once

#include "platform/toolkit/ui.h"
#include "ui/z_layout_helpers.h"

class ZAutonomousLearningPage;
class ZOnLineWorkPage;
class ZUnitTestPage;

class ZJobFolderPage : public ZVerticalBox, public INotifyUI {
 public:
  static constexpr char kLeftColumn[] = "ui_ctrl_vbox_jobfolderpage_leftjobtype";
  static constexpr char kTabLayout[] = "CTabLayoutUI_ZJobFolderPage_检查作业页面右边页面容器";
  static constexpr char kOnlineOption[] = "COptionUI_ZJobFolderPage_我布置的作业";
  static constexpr char kUnitTestOption[] = "COptionUI_ZJobFolderPage_答题卡作业";
  static constexpr char kSelfStudyOption[] = "COptionUI_ZJobFolderPage_自主学习";
  static constexpr char kOnlinePageName[] = "ZOnLineWorkPage_ZJobFolderPage_我布置的作业页面";
  static constexpr char kUnitTestPageName[] = "ZUnitTestPage_ZJobFolderPage_答题卡作业页面";
  static constexpr char kSelfStudyPageName[] = "ZAutonomousLearningPage_ZJobFolderPage_自主学习作业页面";

  ZJobFolderPage();
  ~ZJobFolderPage() override;
  void DoInit() override;
  void Notify(TNotifyUI& msg) override;

  // Each time the frame shows the page: the online list's first page
  // again, its option chosen, and an open homework or unit test closed.
  void ShowMyHomeworkPage();

  ZOnLineWorkPage* GetOnlinePage() const { return m_pOnline; }
  ZUnitTestPage* GetUnitTestPage() const { return m_pUnitTest; }
  ZAutonomousLearningPage* GetSelfStudyPage() const { return m_pSelfStudy; }
  CTabLayoutUI* GetTabLayout() const { return m_pTab; }

 private:
  CControlUI* BuildLeftColumn();
  COptionUI* NewJobTypeOption(const char* name, const char* text, const char* icon);
  void ShowOnlineTab();
  void ShowUnitTestTab();
  void ShowSelfStudyTab();

  std::string m_sResourcePath;
  CTabLayoutUI* m_pTab = nullptr;
  ZOnLineWorkPage* m_pOnline = nullptr;
  ZUnitTestPage* m_pUnitTest = nullptr;
  ZAutonomousLearningPage* m_pSelfStudy = nullptr;
  bool m_bRegistered = false;
};
