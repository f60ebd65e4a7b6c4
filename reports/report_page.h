// ZReportPage: page 2 of the main frame, the homework reports. A column of
// three options on the left chooses the view on the right: the completion
// statistics of a class over a date range (this file, with the plain
// functions of completion_stats.h), the unit-test analysis
// (ZJobReportPanle) and the mastery rates (ZKnowRatePanel).
//
// The statistics come from the service's class report: "查看" asks for
// all work and then for follow-reading, and both views change together once
// both answers came; a failed call keeps what is shown and says so. The class
// choice lists the classes with students and keeps the class chosen while
// it is listed; without one nothing can be asked. The first load happens
// when the page is first shown online (offline, or from a removable drive,
// it waits for a later showing).
//
// The page is the notifier and message filter of its manager: 3025 and
// 3027 (the class list changed) reload the three class choices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/toolkit/ui.h"
#include "reports/completion_stats.h"
#include "ui/calendar_dates.h"
#include "ui/z_layout_helpers.h"

class CCalendarUI;
class ZComboUI;
class ZJobReportPanle;
class ZKnowRatePanel;

class ZReportPage : public CContainerUI, public INotifyUI, public IMessageFilterUI {
 public:
  static constexpr char kPageTab[] = "TabName_RateReportpagebasetablayout_tab控件";
  static constexpr char kCountOption[] = "COptionUI_ZReportPage_作业统计报告";
  static constexpr char kAnalysisOption[] = "COptionUI_ZReportPage_作业分析报告";
  static constexpr char kMasteryOption[] = "COptionUI_ZReportPage_掌握率统计";
  static constexpr char kAnalysisPanel[] = "ZJobReportPanle_ZReportPage_作业分析报告面板";
  static constexpr char kMasteryPanel[] = "ZKnowRatePanel_ZReportPage_掌握率统计报告面板";
  static constexpr char kClassCombo[] = "UI_CMB_CLASS";
  static constexpr char kClassItem[] = "ClassItem";
  static constexpr char kFromDate[] = "fromeDateCtl";
  static constexpr char kToDate[] = "toDateCtl";
  static constexpr char kQueryButton[] = "CButtonUI_ZReportPage_查看";
  static constexpr char kExportButton[] = "CButtonUI_ZReportPage_导出Excel表格";
  static constexpr char kMasteryBackButton[] = "CButtonUI_ZKnowRatePanel_返回";
  static constexpr char kMasteryLeftOption[] = "knowratepanelleftopt";
  static constexpr char kAllWorkSwitch[] = "BTN_LEFTVIEW";
  static constexpr char kFollowReadingSwitch[] = "BTN_RIGHTVIEW";
  // Inside each list row, for whoever reads the list back.
  static constexpr char kRowName[] = "ReportRow";
  static constexpr char kStudentLabel[] = "ReportStudentName";
  static constexpr char kCountBar[] = "ReportCountBar";
  static constexpr char kTimeBar[] = "ReportTimeBar";
  static constexpr char kCountText[] = "ReportCountText";
  static constexpr char kTimeText[] = "ReportTimeText";

  static constexpr char kConnectFailed[] = "连接服务器失败";
  static constexpr char kRangeReversed[] = "开始时间不能晚于结束时间";
  static constexpr UINT kToastMs = 1000;
  // The class-list notifications to the main window.
  static constexpr UINT kMsgClassCreated = 3025;
  static constexpr UINT kMsgClassListChanged = 3027;

  static constexpr DWORD kGreen = 0xff19b200;
  static constexpr DWORD kDarkText = 0xff333333;
  static constexpr DWORD kGreyText = 0xffcccccc;

  ZReportPage();
  ~ZReportPage() override;
  std::string GetClass() const override { return "ZReportPage"; }
  void DoInit() override;
  void Notify(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  // The frame calls both each time it shows the page, in this order.
  void LoadClassList();
  void RefreshReport();
  // "查看": both views of the chosen class and dates.
  void QueryReport();
  // "导出": the view on show, as the last load left it.
  void ExportCompletionXls();
  // The mastery panel's student view closed.
  void ShowMasteryOverview();

  std::int32_t GetStoredClassId() const { return m_nClassId; }
  const std::string& GetStoredClassName() const { return m_sClassName; }
  bool IsFirstRefreshPending() const { return m_bFirstRefreshPending; }
  const std::vector<CompletionRow>& GetRows(CompletionView view) const { return Stats(view).rows; }
  const CompletionMaxima& GetMaxima(CompletionView view) const { return Stats(view).maxima; }
  CContainerUI* GetList(CompletionView view) const {
    return view == CompletionView::kAllWork ? m_pAllWorkList : m_pFollowReadingList;
  }
  ZComboUI* GetClassCombo() const { return m_pClassCombo; }
  CCalendarUI* GetFromDateField() const { return m_pFromDate; }
  CCalendarUI* GetToDateField() const { return m_pToDate; }
  CButtonUI* GetQueryButton() const { return m_pQueryButton; }
  CTabLayoutUI* GetPageTab() const { return m_pPageTab; }
  CTabLayoutUI* GetContentTab() const { return m_pContentTab; }
  CTabLayoutUI* GetViewTab() const { return m_pViewTab; }
  ZJobReportPanle* GetAnalysisPanel() const { return m_pAnalysisPanel; }
  ZKnowRatePanel* GetMasteryPanel() const { return m_pMasteryPanel; }

 private:
  const CompletionList& Stats(CompletionView view) const {
    return view == CompletionView::kAllWork ? m_allWork : m_followReading;
  }
  std::string Image(const std::string& file, const std::string& extra) const;
  CControlUI* BuildOptionColumn();
  COptionUI* NewViewOption(const char* name, const char* text, const char* icon);
  CControlUI* BuildStatisticsView();
  CControlUI* BuildFilterBlock();
  CControlUI* BuildSwitchRow();
  COptionUI* NewSwitchOption(const char* name, const char* text);
  CCalendarUI* NewDateField(const char* name, const SYSTEMTIME& date);

  // The chosen class and dates stored, both views loaded; false (and the
  // teacher told) when a call failed, what was shown stays then, rows,
  // class and dates alike.
  bool LoadBothViews(std::int32_t classId);
  // One view's rows from the class's students and the service's report
  // into stats; false when the call failed.
  bool LoadCompletionStats(std::int32_t classId, const CompletionLoadTexts& range, CompletionView view,
                           CompletionList& stats);
  void BuildCompletionList(CompletionView view);
  CControlUI* NewAllWorkRow(const CompletionRow& row) const;
  CControlUI* NewFollowReadingRow(const CompletionRow& row) const;
  CLabelUI* NewNameLabel(const CompletionRow& row) const;
  // A row's name, its line and the empty bar area (out in bars) the view
  // fills.
  ZHorizontalBox* NewRowFrame(const CompletionRow& row, int height, ZHorizontalBox*& bars) const;
  CLabelUI* NewBar(const char* name, const char* picture, int width) const;
  void Toast(const std::string& text) const;
  // Whether the combo lists a class (between its spacers).
  bool HasClassItems() const;
  void SelectStoredClass(int position);

  std::string m_sSkinFolder;
  CTabLayoutUI* m_pPageTab = nullptr;
  CContainerUI* m_pMasteryHost = nullptr;  // the page tab's item 1
  CTabLayoutUI* m_pContentTab = nullptr;
  CTabLayoutUI* m_pViewTab = nullptr;
  ZJobReportPanle* m_pAnalysisPanel = nullptr;
  ZKnowRatePanel* m_pMasteryPanel = nullptr;
  ZComboUI* m_pClassCombo = nullptr;
  CButtonUI* m_pQueryButton = nullptr;
  CContainerUI* m_pAllWorkList = nullptr;
  CContainerUI* m_pFollowReadingList = nullptr;
  CompletionList m_allWork;
  CompletionList m_followReading;
  std::int32_t m_nClassId = -1;
  std::string m_sClassName;
  SYSTEMTIME m_fromDate;
  SYSTEMTIME m_toDate;
  CCalendarUI* m_pFromDate = nullptr;
  CCalendarUI* m_pToDate = nullptr;
  bool m_bFirstRefreshPending = true;
  bool m_bRegistered = false;
};
