// ZKnowRatePanel: the report page's mastery rates, which share of a class
// mastered each question of a video work, from the service; its student
// view goes into the owner the page hands over.
//
// The filters cascade: a class loads its published works (or, for
// "自主学习", the resources it studied by itself), a work its resources;
// each list selects its first item, which loads the next. "查看" asks the
// service for the paper's order, the first scores and the answers, merges
// them into a row per student (reports/mastery_rows.h) and shows the rates
// as bars and the rows in the student view. Service calls block the
// window's input while they run; one that fails keeps what is shown and
// says "连接服务器失败". A class without students is never offered, and
// nothing is asked without a class. The bar row and the student table
// work out their scroll ranges in every layout, a resize included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/toolkit/ui.h"
#include "records/video_work_records.h"
#include "reports/mastery_rows.h"
#include "reports/rate_bar_chart.h"
#include "ui/z_layout_helpers.h"

class ZComboUI;
class ZMasteryTableBox;

class ZKnowRatePanel : public ZVerticalBox, public INotifyUI {
 public:
  static constexpr char kRootName[] = "stucountsecondview";
  static constexpr char kClassCombo[] = "ZComboUI_ZKnowRatePanel_班级";
  static constexpr char kWorkTypeCombo[] = "ComboName_TaskType_作业类型";
  static constexpr char kWorkCombo[] = "ComboName_TaskType_作业列表";
  static constexpr char kResourceCombo[] = "ComboName_TaskType_资源列表";
  static constexpr char kWorkBox[] = "ZHorizontalBox_ZKnowRatePanel_作业列表";
  static constexpr char kClassItem[] = "ClassItem_knowrate";
  static constexpr char kQueryButton[] = "CButtonUI_ZKnowRatePanel_查看";
  static constexpr char kExportButton[] = "CButtonUI_ZKnowRatePanel_导出";
  static constexpr char kOverviewOption[] = "knowratepanelleftopt";
  static constexpr char kStudentOption[] = "COptionUI_ZKnowRatePanel_学生对小题掌握率统计";
  static constexpr char kBackButton[] = "CButtonUI_ZKnowRatePanel_返回";
  static constexpr char kStudentTable[] = "ZVerticalBox_ZKnowRatePanel_学生掌握率表";
  static constexpr char kPageTabs[] = "TabName_RateReportpagebasetablayout_tab控件";
  static constexpr char kNoDataName[] = "CLabelUI_ZKnowRatePanel_无数据";
  static constexpr char kPublishedWork[] = "我布置的作业";
  static constexpr char kSelfStudy[] = "自主学习";
  static constexpr char kNoConnection[] = "连接服务器失败";
  static constexpr UINT kToastMs = 1000;

  explicit ZKnowRatePanel(CContainerUI* owner);
  ~ZKnowRatePanel() override;
  std::string GetClass() const override { return "ZKnowRatePanel"; }
  void DoInit() override;

  void Notify(TNotifyUI& msg) override;

  // The classes with students, the first selected (its lists load).
  void FillClassCombo();
  // "查看": the rows, rates, table and chart of the selected resource.
  void ComputeMasteryRates();
  // "导出": the rates to an .xls file the teacher names.
  void ExportMasteryXls();

  // ---- what the view and the export read ----
  const std::vector<KnowRateStudentRecord>& GetStudents() const { return m_students; }
  const std::vector<KnowRateItem>& GetRates() const { return m_rates; }
  const std::vector<ExaminationOrderItem>& GetExaminationOrder() const { return m_order; }
  const std::string& GetClassId() const { return m_sClassId; }
  const std::string& GetClassName() const { return m_sClassName; }
  const std::string& GetWorkTypeName() const { return m_sWorkTypeName; }
  const std::string& GetWorkId() const { return m_sWorkId; }
  const std::string& GetWorkName() const { return m_sWorkName; }
  const std::string& GetResourceName() const { return m_sResourceName; }
  const RateBarChart& GetChart() const { return m_chart; }
  CContainerUI* GetStudentTable() const;

 private:
  void BuildUI();
  CControlUI* BuildFilterBar();
  CControlUI* BuildOptionBar();
  void BuildStudentView();
  void FillWorkTypes();

  void OnItemSelect(const std::string& comboName);
  void OnClassSelected();
  void OnWorkTypeSelected();
  void OnWorkSelected();
  void OnResourceSelected();
  void LoadPublishedWorks();
  void LoadWorkResources();
  void LoadSelfLearnResources();
  // Empties the lists below the class (or below the work) and leaves
  // nothing to ask for.
  void ClearWorks();
  void ClearResources();
  void SetResultActionsEnabled(bool enabled);

  void BuildRateChart();
  // Runs a service call with the window's input held; a failure says so.
  template <typename Work>
  bool CallService(Work&& work);

  CContainerUI* m_pOwner;
  std::string m_sSkinPath;
  ZComboUI* m_pClassCombo = nullptr;
  ZComboUI* m_pWorkTypeCombo = nullptr;
  ZComboUI* m_pWorkCombo = nullptr;
  ZComboUI* m_pResourceCombo = nullptr;
  CControlUI* m_pWorkBox = nullptr;
  CButtonUI* m_pQueryButton = nullptr;
  CButtonUI* m_pExportButton = nullptr;
  COptionUI* m_pStudentOption = nullptr;
  ZMasteryTableBox* m_pStudentTable = nullptr;
  RateBarChart m_chart;
  bool m_bRegistered = false;
  // Counts the emptyings of the lists: a call's answer is dropped when the
  // lists changed while it ran (a class-list message is answered during a
  // call).
  int m_nListLoad = 0;

  std::string m_sClassName;
  std::string m_sWorkTypeName;
  std::string m_sWorkName;
  std::string m_sResourceName;
  std::string m_sClassId;
  std::string m_sWorkId;

  std::vector<KnowRateStudentRecord> m_students;
  std::vector<KnowRateItem> m_rates;
  std::vector<ExaminationOrderItem> m_order;
  std::vector<WorkContentRecord> m_workResources;
  std::vector<VideoSelfLearnRecord> m_selfLearnResources;
};
