// ZJobReportPanle: the report page's homework analysis, the error rate of
// every question of one class's unit test, read from the answer-card
// results stored on this computer (so it works offline), as bars highest
// first; hovering a bar shows the question's knowledge point. The shown
// analysis exports as an .xls table.
//
// The database is read on the UI thread: the file is local and one unit
// test's rows are few.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/toolkit/ui.h"
#include "reports/error_rates.h"
#include "reports/rate_bar_chart.h"
#include "ui/z_layout_helpers.h"

class ZComboUI;

class ZJobReportPanle : public ZVerticalBox, public INotifyUI, public IMessageFilterUI {
 public:
  static constexpr char kClassCombo[] = "ZComboUI_ZJobReportPanle_班级组合框";
  static constexpr char kPaperCombo[] = "ZComboUI_ZJobReportPanle_试卷组合框";
  static constexpr char kQueryButton[] = "CButtonUI_ZJobReportPanle_查看作业分析报表";
  static constexpr char kExportButton[] = "CButtonUI_ZJobReportPanle_导出作业分析报表";
  static constexpr char kTipBox[] = "ZVerticalBox_ZJobReportPanle_知识点描叙框";
  static constexpr char kTipLabel[] = "CLabelUI_ZJobReportPanle_知识点描叙标签";
  static constexpr char kClassItem[] = "ClassItem";
  static constexpr char kBarEnter[] = "btn_MOUSEENTER";
  static constexpr char kBarLeave[] = "btn_MOUSELEAVE";
  // What of the main window's width the bar row does not get.
  static constexpr int kChartWidthLess = 380;
  static constexpr int kTipHeight = 37;
  static constexpr int kTipAboveBar = 45;

  ZJobReportPanle();
  ~ZJobReportPanle() override;
  std::string GetClass() const override { return "ZJobReportPanle"; }
  void DoInit() override;

  void Notify(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  // Shows the unit test of the class (the report page's option, the
  // unit-test results page's notification): the classes that have unit
  // tests listed, the class and unit test selected, the analysis drawn.
  void SelectClass(std::int32_t classId, std::int32_t unitTestId);
  // The class list changed (3025, 3027): every class listed, the first
  // selected; with one class only its analysis is drawn.
  void ReloadClassList();
  // The selected class and unit test become the shown ones and are drawn.
  void QueryAnalysis();
  // The shown analysis to an .xls file the teacher names.
  void ExportAnalysisXls();

  std::int32_t GetShownClassId() const { return m_nClassId; }
  std::int32_t GetShownUnitTestId() const { return m_nUnitTestId; }
  const std::string& GetShownClassName() const { return m_sClassName; }
  const std::string& GetShownUnitTestName() const { return m_sUnitTestName; }
  const std::vector<QuestionErrorStat>& GetResults() const { return m_results; }
  int GetContentWidth() const { return m_nContentWidth; }
  RateBarChart& GetChart() { return m_chart; }
  ZComboUI* GetClassCombo() const { return m_pClassCombo; }
  ZComboUI* GetPaperCombo() const { return m_pPaperCombo; }
  CContainerUI* GetKnowledgeTip() const { return m_pTip; }

 private:
  CControlUI* BuildFilterBar();
  ZComboUI* NewCombo(const char* name, int width);
  void FillPaperCombo();
  void DrawErrorRateChart(std::int32_t classId, std::int32_t unitTestId);
  void UpdateChartScrollRange();
  void CreateKnowledgeTip();
  void ShowKnowledgeTip(CControlUI* bar, POINT point);
  void HideKnowledgeTip(CControlUI* bar, POINT point);
  bool IsShownBar(CControlUI* bar) const;
  int MeasureTextWidth(const std::string& text) const;
  HWND MainWindow() const;
  int MainWindowWidth() const;
  bool IsMine(const TNotifyUI& msg, const char* name) const;

  std::string m_sSkinPath;
  ZComboUI* m_pClassCombo = nullptr;
  ZComboUI* m_pPaperCombo = nullptr;
  int m_nContentWidth = 0;
  RateBarChart m_chart;
  std::string m_sClassName;
  std::string m_sUnitTestName;
  std::int32_t m_nClassId = 0;
  std::int32_t m_nUnitTestId = 0;
  std::vector<QuestionErrorStat> m_results;
  CContainerUI* m_pTip = nullptr;
  CLabelUI* m_pTipLabel = nullptr;
  bool m_bRegistered = false;
};
