/*
 * Shows the homework analysis: a class combo, a unit-test combo, query and export buttons, and a
 * bar chart of each question's error rate with a floating tip for a bar's knowledge point.
 * Choosing a class refills the unit tests; a query takes the chosen ids and names, reads that
 * class's results for the unit test from the user's answer-item store, computes the rates and
 * rebuilds the chart, keeping the rates in m_results for the export. The panel registers as
 * notifier and message filter in DoInit and removes itself in the destructor. WM_SIZE recomputes
 * the chart's scroll range, and bar enter and leave notifications sent with the panel as sender
 * move the tip.
 */
#include "reports/job_report_panel.h"

#include <algorithm>

#include "reports/report_buttons.h"
#include "shell/project_module_controller.h"
#include "store/answer_item_db.h"
#include "ui/z_combo_ui.h"
#include "userdata/user_obj.h"

namespace {

constexpr DWORD kAnalysisTextColor = 0xff333333;
constexpr DWORD kAnalysisTitleColor = 0xff19b200;
constexpr DWORD kAnalysisTipColor = 0xffe36060;
constexpr int kAnalysisItemHeight = 25;
// The tip label is drawn and measured with this same font index, so the measured width matches the
// drawn text.
constexpr int kAnalysisTipFont = 1;

// The tip sits where the panel puts it in window coordinates, over the
// bars, whatever the panel's layout would make of a floating child.
class CKnowledgeTipUI : public ZVerticalBox {
 public:
  // The rectangle is kept so every later SetPos, including the layout's, puts the tip back at it.
  void Place(RECT rc) {
    m_place = rc;
    SetFixedWidth(rc.Width());
    SetFixedHeight(rc.Height());
    SetPos(rc);
  }
  // The rectangle passed in is ignored in favour of the stored one.
  void SetPos(RECT, bool needInvalidate = true) override { ZVerticalBox::SetPos(m_place, needInvalidate); }

 private:
  RECT m_place{};
};

// The name sets class items apart from spacers, which the export checks; the tag carries the class
// or unit-test id, read back as std::int32_t.
CListLabelElementUI* NewAnalysisComboItem(const std::string& name, const std::string& text, UINT_PTR tag, int height) {
  auto* item = new CListLabelElementUI;
  item->SetName(name);
  item->SetFixedHeight(height);
  item->SetText(text);
  item->SetToolTip(text);
  item->SetTag(tag);
  return item;
}

CListLabelElementUI* NewAnalysisComboSpacer(int height) {
  auto* spacer = new CListLabelElementUI;
  spacer->SetFixedHeight(height);
  // A spacer takes no mouse input, so it cannot be picked from the drop list; ReloadClassList adds
  // one before and one after the classes, which puts the first class at index 1.
  spacer->SetMouseEnabled(false);
  return spacer;
}

CControlUI* SelectedAnalysisItem(CComboUI* combo) { return combo->GetItemAt(combo->GetCurSel()); }

void ShowAnalysisSelectionTip(CComboUI* combo) {
  CControlUI* item = SelectedAnalysisItem(combo);
  combo->SetToolTip(item ? item->GetText() : std::string());
}

std::vector<ExamRecord> AnalysisUnitTestsOf(std::int32_t classId) {
  std::vector<ExamRecord> exams;
  LoadExaminations(GetUserObj().GetAnswerItemDb(), classId, exams);
  return exams;
}

std::vector<ClassRecord> AnalysisClasses() {
  std::vector<ClassRecord> classes;
  GetUserObj().RefreshClassList(classes, false);
  return classes;
}

}  // namespace

// The skin path is read once here, so it must be set before the panel is made. Notify only handles
// bar enter and leave notifications whose sender is the panel, which is what the chart is given
// here.
ZJobReportPanle::ZJobReportPanle() : m_sSkinPath(CPaintManagerUI::GetResourcePath()) {
  CLabelUI* title = NewLabel("作业分析报告", 4, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kAnalysisTitleColor);
  title->SetFixedHeight(60);
  Add(title);

  auto* body = new ZVerticalBox;
  body->SetInset({20, 0, 20, 5});
  body->Add(BuildFilterBar());
  AddFixedHeightSpace(body, 10);
  m_chart.Build(body, "错误率", "");
  m_chart.SetHoverSender(this);
  Add(body);
}

ZJobReportPanle::~ZJobReportPanle() {
  // Removes itself only if DoInit registered it with a manager.
  if (m_bRegistered && m_pManager) {
    m_pManager->RemoveMessageFilter(this);
    m_pManager->RemoveNotifier(this);
  }
}

void ZJobReportPanle::DoInit() {
  ZVerticalBox::DoInit();
  // m_bRegistered keeps a repeated DoInit from registering the panel twice.
  if (m_pManager && !m_bRegistered) {
    m_pManager->AddNotifier(this);
    m_pManager->AddMessageFilter(this);
    m_bRegistered = true;
  }
}

ZComboUI* ZJobReportPanle::NewCombo(const char* name, int width) {
  auto* combo = new ZComboUI;
  combo->SetName(name);
  combo->SetFixedWidth(width);
  combo->SetFixedHeight(25);
  const std::string image = m_sSkinPath + "report/rpCombo.png";
  // One sprite serves all states: the normal look is the image's top 25 rows, and hot and pushed
  // share the next 25.
  combo->SetNormalImage("file='" + image + "' source='0,0,100,25' corner='20,2,20,2'");
  combo->SetHotImage("file='" + image + "' source='0,25,100,50' corner='20,2,20,2'");
  combo->SetPushedImage("file='" + image + "' source='0,25,100,50' corner='20,2,20,2'");
  combo->SetDropBoxAttributeList("bkimage=\"file='" + m_sSkinPath +
                                 "homework/comboItemBgnd.png' corner='12,12,12,12'\" bordercolor=\"#FFC9C9C9\" "
                                 "bkcolor=\"#FFFFFFFF\"");
  combo->SetDropBoxSize({width, 300});
  combo->SetItemFont(3);
  combo->SetSelectedItemBkColor(0xffe8f7e5);
  combo->SetHotItemBkColor(0xffe5e5e5);
  combo->SetSelectedItemTextColor(kAnalysisTextColor);
  return combo;
}

CControlUI* ZJobReportPanle::BuildFilterBar() {
  auto* bar = new ZHorizontalBox;
  bar->SetFixedHeight(65);
  bar->SetInset({20, 20, 5, 20});
  bar->SetBkImage("file='" + m_sSkinPath + "report/handlebkimage.png' corner='10,10,10,10'");

  auto* classBox = new ZHorizontalBox;
  classBox->SetFixedWidth(200);
  classBox->Add(NewLabel("班级：", 3, DT_LEFT | DT_VCENTER | DT_SINGLELINE, kAnalysisTextColor, 45));
  AddFixedWidthSpace(classBox, 5);
  m_pClassCombo = NewCombo(kClassCombo, 150);
  classBox->Add(m_pClassCombo);
  bar->Add(classBox);
  AddFixedWidthSpace(bar, 5);

  auto* paperBox = new ZHorizontalBox;
  paperBox->SetFixedWidth(295);
  paperBox->Add(NewLabel("单元测试：", 3, DT_LEFT | DT_VCENTER | DT_SINGLELINE, kAnalysisTextColor, 80));
  AddFixedWidthSpace(paperBox, 5);
  m_pPaperCombo = NewCombo(kPaperCombo, 200);
  paperBox->Add(m_pPaperCombo);
  bar->Add(paperBox);

  auto* buttons = new ZHorizontalBox;
  buttons->SetFixedWidth(150);
  CButtonUI* query = NewReportSpriteButton(kQueryButton, "查看", m_sSkinPath, "report/qryBtn.png", 50);
  query->SetTextColor(0xffffffff);
  buttons->Add(query);
  AddFixedWidthSpace(buttons, 10);
  CButtonUI* exportButton = NewReportSpriteButton(kExportButton, "导出", m_sSkinPath, "report/extBtn.png", 60);
  exportButton->SetTextColor(kAnalysisTextColor);
  exportButton->SetHotTextColor(0xffffffff);
  exportButton->SetTextPadding({20, 0, 0, 0});
  buttons->Add(exportButton);
  bar->Add(buttons);
  AddFixedWidthSpace(bar, 20);
  // The flexible space takes the remaining width, keeping the three groups at the bar's left.
  AddFlexibleSpace(bar);
  return bar;
}

// ---- notifications ---------------------------------------------------------

bool ZJobReportPanle::IsMine(const TNotifyUI& msg, const char* name) const {
  // A notification without a sender never matches.
  return msg.pSender && msg.pSender->GetName() == name;
}

void ZJobReportPanle::Notify(TNotifyUI& msg) {
  if (msg.sType == UI_NOTIFY_WINDOWINIT) {
    // The chart is drawn as soon as the window is up, from whatever the combos hold then.
    QueryAnalysis();
  } else if (msg.sType == UI_NOTIFY_CLICK) {
    if (IsMine(msg, kQueryButton)) QueryAnalysis();
    if (IsMine(msg, kExportButton)) ExportAnalysisXls();
  } else if (msg.sType == UI_NOTIFY_ITEMSELECT) {
    if (msg.pSender == m_pClassCombo) {
      ShowAnalysisSelectionTip(m_pClassCombo);
      FillPaperCombo();
    } else if (msg.pSender == m_pPaperCombo) {
      ShowAnalysisSelectionTip(m_pPaperCombo);
    }
  } else if (msg.pSender == this && msg.sType == kBarEnter) {
    // wParam carries a bar pointer that may belong to an earlier chart; the tip methods check it
    // against the current bars before using it.
    ShowKnowledgeTip(reinterpret_cast<CControlUI*>(msg.wParam), msg.ptMouse);
  } else if (msg.pSender == this && msg.sType == kBarLeave) {
    HideKnowledgeTip(reinterpret_cast<CControlUI*>(msg.wParam), msg.ptMouse);
  }
}

LRESULT ZJobReportPanle::MessageHandler(UINT uMsg, WPARAM, LPARAM, bool&) {
  // Returns 0 and leaves the handled flag untouched.
  if (uMsg == WM_SIZE) UpdateChartScrollRange();
  return 0;
}

// ---- the class and unit-test choices ------------------------------------------

void ZJobReportPanle::SelectClass(std::int32_t classId, std::int32_t unitTestId) {
  // Only classes with at least one unit test are listed, without spacers; when classId is not
  // among them, position stays 0 and the first listed class is chosen. Each class costs a lookup
  // of its unit tests.
  m_pClassCombo->RemoveAll();
  m_pPaperCombo->RemoveAll();
  int position = 0;
  for (const ClassRecord& record : AnalysisClasses()) {
    if (AnalysisUnitTestsOf(record.classId).empty()) continue;
    if (record.classId == classId) position = m_pClassCombo->GetCount();
    m_pClassCombo->Add(NewAnalysisComboItem(kClassItem, record.className, static_cast<UINT_PTR>(record.classId),
                                    kAnalysisItemHeight));
  }
  // No class has a unit test: the chart keeps what it shows.
  if (m_pClassCombo->GetCount() == 0) return;
  // Set before the selection because the unit-test list it triggers picks the item whose id equals
  // m_nUnitTestId.
  m_nClassId = classId;
  m_nUnitTestId = unitTestId;
  // Its "itemselect" fills the unit tests and selects the shown one.
  m_pClassCombo->SelectItem(position);
  // QueryAnalysis then takes both ids from the combos' tags whenever both combos have a selection.
  QueryAnalysis();
}

void ZJobReportPanle::FillPaperCombo() {
  m_pPaperCombo->RemoveAll();
  CControlUI* classItem = SelectedAnalysisItem(m_pClassCombo);
  // With no class selected, the id 0 is used for the lookup.
  const auto classId = static_cast<std::int32_t>(classItem ? classItem->GetTag() : 0);
  int position = 0;
  for (const ExamRecord& exam : AnalysisUnitTestsOf(classId)) {
    // The unit test matching m_nUnitTestId is selected, else the first one.
    if (exam.CodeID == m_nUnitTestId) position = m_pPaperCombo->GetCount();
    m_pPaperCombo->Add(NewAnalysisComboItem("", exam.Name, static_cast<UINT_PTR>(exam.CodeID), kAnalysisItemHeight));
  }
  // Shown first: a hidden combo's rows cannot be selected.
  m_pPaperCombo->SetVisible(m_pPaperCombo->GetCount() > 0);
  if (m_pPaperCombo->GetCount() > 0) {
    m_pPaperCombo->SelectItem(position);
    ShowAnalysisSelectionTip(m_pPaperCombo);
  }
}

void ZJobReportPanle::ReloadClassList() {
  m_pClassCombo->RemoveAll();
  // Spacers of 4 and 3 pixels pad the list's ends; selecting index 1 picks the first class, and
  // its itemselect notification refills the unit tests.
  m_pClassCombo->Add(NewAnalysisComboSpacer(4));
  const std::vector<ClassRecord> classes = AnalysisClasses();
  for (const ClassRecord& record : classes)
    m_pClassCombo->Add(NewAnalysisComboItem(kClassItem, record.className, static_cast<UINT_PTR>(record.classId),
                                    kAnalysisItemHeight));
  m_pClassCombo->Add(NewAnalysisComboSpacer(3));
  if (!classes.empty()) m_pClassCombo->SelectItem(1);
  // With several classes the teacher chooses and presses "查看"; a lone
  // class shows its first unit test (this combo has no spacer items).
  if (classes.size() == 1 && !AnalysisUnitTestsOf(classes.front().classId).empty()) {
    m_pPaperCombo->SelectItem(0);
    QueryAnalysis();
  }
  NeedParentUpdate();
}

void ZJobReportPanle::QueryAnalysis() {
  CControlUI* classItem = SelectedAnalysisItem(m_pClassCombo);
  CControlUI* paperItem = SelectedAnalysisItem(m_pPaperCombo);
  // The ids change only when both combos have a selection, but the names are always read from the
  // combos' texts.
  if (classItem && paperItem) {
    m_nClassId = static_cast<std::int32_t>(classItem->GetTag());
    m_nUnitTestId = static_cast<std::int32_t>(paperItem->GetTag());
  }
  m_sUnitTestName = m_pPaperCombo->GetText();
  m_sClassName = m_pClassCombo->GetText();
  DrawErrorRateChart(m_nClassId, m_nUnitTestId);
}

// ---- the chart -------------------------------------------------------------------

void ZJobReportPanle::DrawErrorRateChart(std::int32_t classId, std::int32_t unitTestId) {
  std::vector<ExamResultRow> rows;
  // m_results keeps the sorted rates for the export; the bars are added in that same order, and
  // the content width follows from their count.
  LoadExamResults(GetUserObj().GetAnswerItemDb(), classId, unitTestId, rows);
  m_results = ComputeErrorRates(rows);
  m_chart.Clear();
  for (const QuestionErrorStat& stat : m_results) m_chart.AddBar(stat.label, ErrorRate(stat), stat.knowledge);
  m_nContentWidth = RateChartContentWidth(static_cast<int>(m_results.size()));
  UpdateChartScrollRange();
  CreateKnowledgeTip();
}

void ZJobReportPanle::UpdateChartScrollRange() {
  // The scroll range is the content width less the visible width, which is the main window's
  // client width minus kChartWidthLess.
  m_chart.SetScrollRange(m_nContentWidth - (MainWindowWidth() - kChartWidthLess));
}

HWND ZJobReportPanle::MainWindow() const {
  // The main frame is preferred; without it, the panel's own paint window is used, and with
  // neither the width becomes 0.
  if (HWND main = GetMainFrameWindow()) return main;
  return m_pManager ? m_pManager->GetPaintWindow() : nullptr;
}

int ZJobReportPanle::MainWindowWidth() const {
  CWindowWnd* window = CWindowWnd::FromHandle(MainWindow());
  return window ? window->GetClientRect().Width() : 0;
}

// ---- the knowledge tip --------------------------------------------------------------

void ZJobReportPanle::CreateKnowledgeTip() {
  // Built once and kept hidden as a floating child of the panel; the 100-pixel widths are replaced
  // each time it is shown.
  if (m_pTip) return;
  auto* tip = new CKnowledgeTipUI;
  tip->SetName(kTipBox);
  tip->SetFloat(true);
  tip->SetVisible(false);
  tip->SetFixedWidth(100);
  tip->SetFixedHeight(kTipHeight);
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(30);
  m_pTipLabel = NewLabel("", kAnalysisTipFont, DT_LEFT | DT_VCENTER | DT_SINGLELINE, kAnalysisTipColor, 100);
  m_pTipLabel->SetName(kTipLabel);
  m_pTipLabel->SetFixedHeight(30);
  m_pTipLabel->SetBkImage("file='" + m_sSkinPath + "homework/titletextbk.png' corner='12,2,12,2'");
  m_pTipLabel->SetTextPadding({15, 0, 15, 0});
  row->Add(m_pTipLabel);
  tip->Add(row);
  m_pTip = tip;
  Add(tip);
}

int ZJobReportPanle::MeasureTextWidth(const std::string& text) const {
  // 0 for empty text or without a manager; the caller takes 0 as nothing to show.
  if (!m_pManager || text.empty()) return 0;
  return CRenderEngine::GetTextSize(m_pManager, text, kAnalysisTipFont, DT_SINGLELINE).cx;
}

bool ZJobReportPanle::IsShownBar(CControlUI* bar) const {
  const std::vector<CRateBarUI*>& bars = m_chart.GetBars();
  // The pointer is only compared, never dereferenced, until it is found among the current bars.
  return bar && std::find(bars.begin(), bars.end(), bar) != bars.end();
}

void ZJobReportPanle::ShowKnowledgeTip(CControlUI* bar, POINT point) {
  // The notification comes later than the event: the chart may be new.
  if (!m_pTip || !IsShownBar(bar)) return;
  const RECT bounds = bar->GetPos();
  // The mouse must still be inside the bar when the notification is handled.
  if (!PtInRect(bounds, point)) return;
  bar->SetFocus();
  m_pTip->SetVisible(true);
  m_pTipLabel->SetText(bar->GetUserData());
  int width = MeasureTextWidth(bar->GetUserData());
  // The tip was made visible before measuring, so it is hidden again when there is no text.
  if (width == 0) {
    m_pTip->SetVisible(false);
    return;
  }
  // A 90-pixel text gives a 120-pixel label; the tip sits kTipAboveBar pixels above the bar's top
  // and is kTipHeight tall.
  width += kTipTextMargin;
  m_pTipLabel->SetFixedWidth(width);
  const TipSpan span = PlaceKnowledgeTip(bounds.left, width, MainWindowWidth());
  const int top = bounds.top - kTipAboveBar;
  static_cast<CKnowledgeTipUI*>(m_pTip)->Place({span.left, top, span.right, top + kTipHeight});
  m_pTip->Invalidate();
}

void ZJobReportPanle::HideKnowledgeTip(CControlUI* bar, POINT point) {
  if (!m_pTip) return;
  if (!IsShownBar(bar)) {
    m_pTip->SetVisible(false);
    return;
  }
  // A leave that arrives while the mouse is back inside the bar keeps the tip; an unknown bar
  // always hides it.
  if (!PtInRect(bar->GetPos(), point)) m_pTip->SetVisible(false);
}

// ---- the export ------------------------------------------------------------------

void ZJobReportPanle::ExportAnalysisXls() {
  CControlUI* classItem = SelectedAnalysisItem(m_pClassCombo);
  // Nothing is exported without a selected class item; the names and rates written are those of
  // the last query, not of the current choice in the combos.
  if (!classItem || classItem->GetName() != kClassItem) return;
  ExportXlsBlockTable(MainWindow(), AnalysisExportFileName(m_sUnitTestName, m_sClassName),
                      AnalysisExportTable(m_sUnitTestName, m_sClassName, m_results));
}
