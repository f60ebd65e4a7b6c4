/*
 * Builds the report page as a page tab. Its item 0 holds the option column beside a content tab,
 * and its item 1 is the host the mastery panel fills. The content tab's items 0, 1 and 2 are the
 * statistics view, the analysis panel and the mastery panel, the indices Notify selects. The
 * statistics view keeps its two loaded lists in m_allWork and m_followReading. LoadBothViews
 * stores both before BuildCompletionList draws either, because each row's bar is scaled against
 * the stored maxima. The chosen class lives in m_nClassId, which LoadClassList, SelectStoredClass
 * and the combo's itemselect set, and which the refresh, query and export paths read.
 */
#include "reports/report_page.h"

#include <algorithm>

#include "platform/toolkit/paint_manager.h"
#include "reports/job_report_panel.h"
#include "reports/know_rate_panel.h"
#include "reports/report_buttons.h"
#include "reports/report_service_call.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "shell/wizard_clock.h"
#include "ui/auto_msg_box.h"
#include "ui/blocking_call.h"
#include "ui/calendar_ui.h"
#include "ui/xls_export.h"
#include "ui/z_combo_ui.h"
#include "ui/z_layout_helpers.h"
#include "ui/z_scroll_bar_skin.h"
#include "userdata/user_obj.h"

namespace {

constexpr DWORD kColumnBackground = 0xFFF6F6F6;
constexpr DWORD kOptionText = 0xff444444;
constexpr DWORD kLineColor = 0xffc9c9c9;
// Options sharing a group name exclude each other, so each group has one selected option at a
// time.
constexpr char kOptionGroup[] = "workreport";
constexpr char kSwitchGroup[] = "reportOpt";
// A follow-reading row stacks an 18-pixel count line over a 15-pixel time line, so it gets more
// height than an all-work row.
constexpr int kAllWorkRowHeight = 40;
constexpr int kFollowReadingRowHeight = 55;

CTabLayoutUI* NewTab() { return new CTabLayoutUI; }

// The spacers around the class items; the mouse passes through them.
CListLabelElementUI* NewComboSpacer(int height) {
  auto* spacer = new CListLabelElementUI;
  spacer->SetFixedHeight(height);
  spacer->SetMouseEnabled(false);
  return spacer;
}

// A count or a time beside its bar; empty for a student without work.
CLabelUI* NewBarText(const char* name, const std::string& text, RECT padding, int height) {
  auto* label = NewLabel(text, 3, DT_LEFT | DT_VCENTER | DT_SINGLELINE, ZReportPage::kDarkText);
  label->SetName(name);
  label->SetPadding(padding);
  label->SetFixedHeight(height);
  return label;
}

std::string CountText(const CompletionRow& row) {
  // A count of 3 gives "3次"; a count of zero or less gives an empty text.
  return row.count > 0 ? std::to_string(row.count) + "次" : std::string();
}

}  // namespace

// The stored dates start at the default completion range for the wizard clock's now. They fill the
// date fields when the filter block is built, and they serve the export until a load replaces
// them.
ZReportPage::ZReportPage() : m_sSkinFolder(CPaintManagerUI::GetResourcePath()) {
  const CompletionRange range = DefaultCompletionRange(WizardNow());
  m_fromDate = range.from;
  m_toDate = range.to;

  m_pPageTab = NewTab();
  m_pPageTab->SetName(kPageTab);
  auto* columns = new ZHorizontalBox;
  columns->Add(BuildOptionColumn());
  auto* right = new ZVerticalBox;
  m_pContentTab = NewTab();
  m_pContentTab->SetTag(reinterpret_cast<UINT_PTR>(this));
  m_pContentTab->Add(BuildStatisticsView());
  auto* analysisBox = new ZVerticalBox;
  m_pAnalysisPanel = new ZJobReportPanle;
  m_pAnalysisPanel->SetName(kAnalysisPanel);
  analysisBox->Add(m_pAnalysisPanel);
  m_pContentTab->Add(analysisBox);
  auto* masteryBox = new ZVerticalBox;
  // The mastery panel shows its students over the whole page, in item 1.
  auto* masteryHost = new ZVerticalBox;
  masteryHost->SetInset({20, 0, 20, 15});
  m_pMasteryHost = masteryHost;
  m_pMasteryPanel = new ZKnowRatePanel(masteryHost);
  m_pMasteryPanel->SetName(kMasteryPanel);
  masteryBox->Add(m_pMasteryPanel);
  m_pContentTab->Add(masteryBox);
  right->Add(m_pContentTab);
  columns->Add(right);
  m_pPageTab->Add(columns);
  // Added after the columns, so the host becomes page tab item 1, the item ShowMasteryOverview
  // leaves by selecting item 0.
  m_pPageTab->Add(masteryHost);
  m_pPageTab->SelectItem(0);
  Add(m_pPageTab);
}

ZReportPage::~ZReportPage() {
  // Only a page that registered in DoInit removes itself, so a page never initialised leaves its
  // manager alone.
  if (m_bRegistered && m_pManager) {
    m_pManager->RemoveMessageFilter(this);
    m_pManager->RemoveNotifier(this);
  }
}

void ZReportPage::DoInit() {
  CContainerUI::DoInit();
  // The flag keeps a second DoInit from adding the page twice as notifier and as filter.
  if (m_pManager && !m_bRegistered) {
    m_pManager->AddNotifier(this);
    m_pManager->AddMessageFilter(this);
    m_bRegistered = true;
  }
}

std::string ZReportPage::Image(const std::string& file, const std::string& extra) const {
  // For file "report/x.png" and extra "source='0,0,30,30'" this gives "file='<skin
  // folder>report/x.png' source='0,0,30,30'"; an empty extra leaves a trailing space.
  return "file='" + m_sSkinFolder + file + "' " + extra;
}

// ---- building ---------------------------------------------------------------

CControlUI* ZReportPage::BuildOptionColumn() {
  auto* left = new ZHorizontalBox;
  // 202 is the 200-pixel column plus the 2-pixel border added after it.
  left->SetFixedWidth(202);
  auto* column = new ZVerticalBox;
  column->SetFixedWidth(200);
  column->SetBkColor(kColumnBackground);
  auto* title = NewLabel("作业报告", 4, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kGreen);
  title->SetFixedHeight(70);
  column->Add(title);
  COptionUI* count = NewViewOption(kCountOption, "作业统计报告", "report/rpCount.png");
  column->Add(count);
  AddFixedHeightSpace(column, 10);
  column->Add(NewViewOption(kAnalysisOption, "作业分析报告", "report/anaReport.png"));
  AddFixedHeightSpace(column, 10);
  column->Add(NewViewOption(kMasteryOption, "掌握率统计报告", "report/pop.png"));
  // The count option starts selected to match the statistics view, the content tab's item 0.
  count->Selected(true);
  left->Add(column);
  auto* border = new CControlUI;
  border->SetFixedWidth(2);
  border->SetBkColor(0xffdddddd);
  left->Add(border);
  return left;
}

COptionUI* ZReportPage::NewViewOption(const char* name, const char* text, const char* icon) {
  auto* option = new COptionUI;
  option->SetName(name);
  option->SetText(text);
  option->SetFixedWidth(200);
  option->SetFixedHeight(40);
  // All three view options share one group, so choosing one clears the others, and Notify switches
  // the content tab on the selectchanged.
  option->SetGroup(kOptionGroup);
  option->SetFont(3);
  option->SetTextStyle(DT_VCENTER | DT_SINGLELINE);
  option->SetTextPadding({50, 0, 0, 0});
  option->SetTextColor(kOptionText);
  option->SetSelectedTextColor(kGreen);
  option->SetSelectedImage(Image("homework/worktype_tabbk.png", "corner='5,5,5,5' dest='0,0,200,40'"));
  // The icon picture holds two 30-pixel squares, one above the other. The top one is the normal
  // image and the lower one the fore image, both drawn at the same spot, which the 50-pixel text
  // padding keeps clear of the text.
  option->SetNormalImage(Image(icon, "source='0,0,30,30' dest='15,5,45,35'"));
  option->SetForeImage(Image(icon, "source='0,30,30,60' dest='15,5,45,35'"));
  return option;
}

CControlUI* ZReportPage::BuildStatisticsView() {
  auto* view = new ZVerticalBox;
  auto* title = NewLabel("作业统计报告", 4, DT_CENTER | DT_TOP | DT_SINGLELINE, kGreen);
  title->SetFixedHeight(60);
  title->SetTextPadding({0, 20, 0, 0});
  view->Add(title);
  view->Add(BuildFilterBlock());
  view->Add(BuildSwitchRow());
  AddFixedHeightSpace(view, 5);
  // Item 0 of the view tab is the all-work list and item 1 the follow-reading list; the switch
  // options and ExportCompletionXls both rely on that order.
  m_pViewTab = NewTab();
  m_pViewTab->SetInset({0, 15, 10, 14});
  m_pAllWorkList = new ZVerticalBox;
  m_pFollowReadingList = new ZVerticalBox;
  m_pViewTab->Add(m_pAllWorkList);
  m_pViewTab->Add(m_pFollowReadingList);
  m_pViewTab->SelectItem(0);
  view->Add(m_pViewTab);
  AddFixedHeightSpace(view, 8);
  return view;
}

CCalendarUI* ZReportPage::NewDateField(const char* name, const SYSTEMTIME& date) {
  auto* field = new CCalendarUI(date);
  field->SetName(name);
  field->SetBorderSize(1);
  field->SetBorderColor(0xffcccccc);
  field->SetBorderRound({5, 5});
  field->SetTextColor(kDarkText);
  field->SetFont(2);
  field->SetTextPadding({5, 0, 0, 0});
  return field;
}

CControlUI* ZReportPage::BuildFilterBlock() {
  auto* block = new ZVerticalBox;
  block->SetFixedHeight(105);
  block->SetBkColor(kColumnBackground);
  block->SetBorderRound({5, 5});
  block->SetPadding({20, 0, 20, 0});
  block->SetInset({30, 0, 0, 0});
  AddFixedHeightSpace(block, 20);

  auto* classRow = new ZHorizontalBox;
  classRow->SetFixedHeight(25);
  classRow->Add(NewLabel("班级：", 3, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, kDarkText, 70));
  AddFixedWidthSpace(classRow, 10);
  m_pClassCombo = new ZComboUI;
  m_pClassCombo->SetName(kClassCombo);
  m_pClassCombo->SetFixedWidth(150);
  m_pClassCombo->SetFixedHeight(25);
  m_pClassCombo->SetDropBoxSize({150, 300});
  m_pClassCombo->SetHotItemBkColor(0xffe8f7e5);
  m_pClassCombo->SetHotItemTextColor(kGreen);
  m_pClassCombo->SetSelectedItemBkColor(0xffe5e5e5);
  m_pClassCombo->SetSelectedItemTextColor(kDarkText);
  m_pClassCombo->SetItemFont(3);
  m_pClassCombo->SetItemTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  m_pClassCombo->SetTextPadding({8, 0, 25, 0});
  m_pClassCombo->SetNormalImage(Image("report/rpCombo.png", "source='0,0,100,25' corner='20,2,20,2'"));
  m_pClassCombo->SetHotImage(Image("report/rpCombo.png", "source='0,25,100,50' corner='20,2,20,2'"));
  m_pClassCombo->SetPushedImage(Image("report/rpCombo.png", "source='0,25,100,50' corner='20,2,20,2'"));
  // The drop box takes its background through an attribute list, so the image string is wrapped in
  // bkimage="...".
  m_pClassCombo->SetDropBoxAttributeList("bkimage=\"" + Image("report/cmbItembg.png", "") + "\"");
  classRow->Add(m_pClassCombo);
  block->Add(classRow);
  AddFixedHeightSpace(block, 15);

  auto* dateRow = new ZHorizontalBox;
  dateRow->SetFixedHeight(26);
  dateRow->Add(NewLabel("统计时间：", 3, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, kDarkText, 70));
  AddFixedWidthSpace(dateRow, 10);
  auto* fromBox = new ZHorizontalBox;
  fromBox->SetFixedWidth(110);
  // The fields start from the stored dates, which are the default range at construction.
  m_pFromDate = NewDateField(kFromDate, m_fromDate);
  fromBox->Add(m_pFromDate);
  dateRow->Add(fromBox);
  AddFixedWidthSpace(dateRow, 10);
  dateRow->Add(NewLabel("至", 3, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kDarkText, 20));
  AddFixedWidthSpace(dateRow, 10);
  auto* toBox = new ZHorizontalBox;
  toBox->SetFixedWidth(110);
  m_pToDate = NewDateField(kToDate, m_toDate);
  toBox->Add(m_pToDate);
  dateRow->Add(toBox);
  AddFixedWidthSpace(dateRow, 10);

  m_pQueryButton = NewReportSpriteButton(kQueryButton, "查看", m_sSkinFolder, "report/qryBtn.png", 50);
  m_pQueryButton->SetFont(3);
  m_pQueryButton->SetTextColor(0xffffffff);
  // Nothing to ask for until a class with students is listed.
  m_pQueryButton->SetEnabled(false);
  dateRow->Add(m_pQueryButton);
  AddFixedWidthSpace(dateRow, 10);

  // The export button is not kept in a member: Notify recognises its click by kExportButton.
  CButtonUI* exportButton = NewReportSpriteButton(kExportButton, "导出", m_sSkinFolder, "report/extBtn.png", 60);
  exportButton->SetFont(3);
  exportButton->SetTextColor(kDarkText);
  exportButton->SetHotTextColor(0xffffffff);
  exportButton->SetTextPadding({27, 0, 0, 0});
  dateRow->Add(exportButton);
  block->Add(dateRow);
  return block;
}

COptionUI* ZReportPage::NewSwitchOption(const char* name, const char* text) {
  auto* option = new COptionUI;
  option->SetName(name);
  option->SetText(text);
  option->SetFixedWidth(85);
  option->SetFixedHeight(35);
  option->SetGroup(kSwitchGroup);
  option->SetFont(3);
  option->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  option->SetTextColor(kDarkText);
  option->SetSelectedTextColor(kGreen);
  // The selected image fills only a 3-pixel strip at the bottom of the 35-pixel option, from x 5
  // to 80, as the underline of the chosen switch.
  option->SetSelectedImage(Image("report/switch.png", "dest='5,32,80,35'"));
  return option;
}

CControlUI* ZReportPage::BuildSwitchRow() {
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(60);
  row->SetInset({0, 20, 0, 0});
  auto* line = new CControlUI;
  // A floating 1-pixel line at y 53 runs under both switches, made 3000 pixels wide so it spans
  // the row.
  line->SetFloat(true);
  line->SetFixedXY({0, 53});
  line->SetFixedWidth(3000);
  line->SetFixedHeight(1);
  line->SetBkColor(kLineColor);
  row->Add(line);
  AddFixedWidthSpace(row, 20);
  COptionUI* allWork = NewSwitchOption(kAllWorkSwitch, "全部作业");
  row->Add(allWork);
  AddFixedWidthSpace(row, 15);
  row->Add(NewSwitchOption(kFollowReadingSwitch, "跟读作业"));
  // All-work starts selected, matching view tab item 0.
  allWork->Selected(true);
  return row;
}

// ---- notifications and messages ------------------------------------------------

void ZReportPage::Notify(TNotifyUI& msg) {
  // Every branch compares the sender's name, so a notification without a sender is dropped.
  if (!msg.pSender) return;
  const std::string& name = msg.pSender->GetName();
  if (msg.sType == "click") {
    if (name == kExportButton) {
      ExportCompletionXls();
    } else if (name == kQueryButton) {
      QueryReport();
    } else if (name == kMasteryBackButton) {
      ShowMasteryOverview();
    }
    return;
  }
  if (msg.sType == "selectchanged") {
    // Guards against a selection change arriving before the content tab exists.
    if (!m_pContentTab) return;
    if (name == kCountOption) {
      m_pContentTab->SelectItem(0);
    } else if (name == kAnalysisOption) {
      m_pContentTab->SelectItem(1);
      // Hands the analysis panel the class and unit test it already shows, each time its view is
      // chosen.
      m_pAnalysisPanel->SelectClass(m_pAnalysisPanel->GetShownClassId(), m_pAnalysisPanel->GetShownUnitTestId());
    } else if (name == kMasteryOption) {
      m_pContentTab->SelectItem(2);
      // The mastery panel's class combo is refilled each time its view is chosen.
      m_pMasteryPanel->FillClassCombo();
    } else if (name == kAllWorkSwitch) {
      m_pViewTab->SelectItem(0);
    } else if (name == kFollowReadingSwitch) {
      m_pViewTab->SelectItem(1);
    }
    return;
  }
  if (msg.sType == "itemselect" && msg.pSender == m_pClassCombo) {
    // Only class items carry a class; a spacer is never chosen.
    CControlUI* item = m_pClassCombo->GetItemAt(m_pClassCombo->GetCurSel());
    if (item && item->GetName() == kClassItem) {
      // The tag holds the class id that LoadClassList stored on the item.
      m_nClassId = static_cast<std::int32_t>(item->GetTag());
      m_pClassCombo->SetToolTip(item->GetText());
    }
  }
}

LRESULT ZReportPage::MessageHandler(UINT uMsg, WPARAM, LPARAM, bool&) {
  // 3025 carries the class page's record, which is its own to read: the
  // list is read again from the user object instead.
  if (uMsg == kMsgClassCreated || uMsg == kMsgClassListChanged) {
    // The page's own list is reloaded first, then the two panels' lists.
    LoadClassList();
    m_pAnalysisPanel->ReloadClassList();
    m_pMasteryPanel->FillClassCombo();
  }
  return 0;
}

void ZReportPage::ShowMasteryOverview() {
  // Returns from page item 1 to the columns. It then selects the mastery panel's left option,
  // found by name through the manager; without a manager or that control, only the tab changes.
  m_pPageTab->SelectItem(0);
  if (auto* option = dynamic_cast<COptionUI*>(m_pManager ? m_pManager->FindControl(kMasteryLeftOption) : nullptr))
    option->Selected(true);
}

// ---- the class choice -----------------------------------------------------------

bool ZReportPage::HasClassItems() const { return m_pClassCombo && m_pClassCombo->GetCount() > 2; }

void ZReportPage::LoadClassList() {
  ZUserObj& user = GetUserObj();
  std::vector<ClassRecord> records;
  // The user object asks the service only when it holds no class yet.
  if (user.GetClassCount() == 0 && m_pManager)
    ui::RunBlocking(m_pManager->GetPaintWindow(), [&] { return user.RefreshClassList(records, false); });
  else
    user.RefreshClassList(records, false);

  // The list is rebuilt between a 4-pixel spacer at position 0 and a 3-pixel one at the end, so
  // class items sit at positions 1 to count minus 2.
  m_pClassCombo->RemoveAll();
  m_pClassCombo->Add(NewComboSpacer(4));
  int keptPosition = -1;
  for (const ClassRecord& record : records) {
    std::shared_ptr<ZClassObj> classObj = user.GetClassById(record.classId);
    // Classes the user object does not know, or that have no students, are left out, so no query
    // can be made for an empty class.
    if (!classObj || classObj->GetStudentCount() == 0) continue;
    auto* item = new CListLabelElementUI;
    item->SetName(kClassItem);
    item->SetFixedHeight(25);
    item->SetText(record.className);
    item->SetToolTip(record.className);
    item->SetTag(static_cast<UINT_PTR>(record.classId));
    m_pClassCombo->Add(item);
    // The position counts the leading spacer, so the third class listed sits at 3; only the first
    // match is kept.
    if (record.classId == m_nClassId && keptPosition < 0) keptPosition = m_pClassCombo->GetCount() - 1;
  }
  // When the earlier class is no longer listed, position 1, the first class, is chosen.
  m_pClassCombo->Add(NewComboSpacer(3));
  // The class chosen before stays chosen while it is listed.
  SelectStoredClass(keptPosition >= 0 ? keptPosition : 1);
}

void ZReportPage::SelectStoredClass(int position) {
  // With no class listed the id returns to -1, which RefreshReport and QueryReport treat as
  // nothing chosen.
  if (!HasClassItems()) {
    m_nClassId = -1;
    m_pClassCombo->SetToolTip("");
    m_pQueryButton->SetEnabled(false);
    return;
  }
  // The position must name a class item; LoadClassList passes a kept position or 1, and with at
  // least one class listed both are class items.
  m_pClassCombo->SelectItem(position);
  CControlUI* item = m_pClassCombo->GetItemAt(position);
  m_nClassId = static_cast<std::int32_t>(item->GetTag());
  m_pClassCombo->SetToolTip(item->GetText());
  m_pQueryButton->SetEnabled(true);
}

// ---- loading ------------------------------------------------------------------

void ZReportPage::RefreshReport() {
  // This path loads once. The flag is cleared when there is no class, or just before the first
  // load, so a failed first load is not retried here. Offline the flag stays set.
  if (!m_bFirstRefreshPending) return;
  if (!HasClassItems() || m_nClassId == -1) {
    m_bFirstRefreshPending = false;
    return;
  }
  // Offline the service is not asked; a later showing online loads.
  if (IsRunFromRemovableDisk() || GetUserObj().IsOffline()) return;
  m_bFirstRefreshPending = false;
  LoadBothViews(m_nClassId);
}

void ZReportPage::QueryReport() {
  // Without a class or both date fields, the query does nothing.
  if (m_nClassId == -1 || !m_pFromDate || !m_pToDate) return;
  // A reversed range is refused with a toast before the service is asked, and the shown rows stay.
  if (CompletionRangeReversed(m_pFromDate->GetTime(), m_pToDate->GetTime())) {
    Toast(kRangeReversed);
    return;
  }
  LoadBothViews(m_nClassId);
}

bool ZReportPage::LoadBothViews(std::int32_t classId) {
  const SYSTEMTIME from = m_pFromDate->GetTime();
  const SYSTEMTIME to = m_pToDate->GetTime();
  const CompletionLoadTexts range = CompletionRangeTexts(from, to);
  // Both answers before either view changes: what is shown and exported is
  // always one load's rows under that load's class and dates.
  CompletionList allWork;
  CompletionList followReading;
  // The follow-reading call is made only if the all-work call succeeded. Results land in locals,
  // so a failure leaves the stored lists untouched.
  if (!LoadCompletionStats(classId, range, CompletionView::kAllWork, allWork) ||
      !LoadCompletionStats(classId, range, CompletionView::kFollowReading, followReading)) {
    Toast(kConnectFailed);
    return false;
  }
  // The lists are stored before the rows are built, because each row's bar width is scaled against
  // its view's stored maxima.
  m_allWork = std::move(allWork);
  m_followReading = std::move(followReading);
  BuildCompletionList(CompletionView::kAllWork);
  BuildCompletionList(CompletionView::kFollowReading);
  // The export names what was loaded, whatever the fields show later.
  m_fromDate = from;
  m_toDate = to;
  // The name comes from the combo's current item, which the combo handlers keep in step with
  // m_nClassId.
  if (CControlUI* item = m_pClassCombo->GetItemAt(m_pClassCombo->GetCurSel())) m_sClassName = item->GetText();
  return true;
}

bool ZReportPage::LoadCompletionStats(std::int32_t classId, const CompletionLoadTexts& range, CompletionView view,
                                      CompletionList& stats) {
  std::shared_ptr<ZClassObj> classObj = GetUserObj().GetClassById(classId);
  // A class no longer known has no rows, which is no failure.
  if (!classObj) {
    stats = {};
    return true;
  }
  std::vector<StudentWorkReport> reports;
  // The view decides which module ids the report covers.
  const std::string modules = CompletionModuleIds(view);
  // The call runs through RunReportCall with the view's list; only an answer of 1 counts as
  // success, and any other value fails the load.
  const int answered = RunReportCall(GetList(view), [&] {
    return ZWebApiObj::GetInstance()->GetDoWorkClassReport(classId, modules, range.begin, range.end, reports);
  });
  if (answered != 1) return false;
  // Rows join the class's copied students with the service's reports.
  stats = BuildCompletionRows(view, classObj->CopyStudents(), std::move(reports));
  return true;
}

// ---- the lists ------------------------------------------------------------------

CLabelUI* ZReportPage::NewBar(const char* name, const char* picture, int width) const {
  auto* bar = new CLabelUI;
  bar->SetName(name);
  bar->SetFixedHeight(10);
  // A negative width is clamped to 0, and a bar of width 0 is hidden rather than drawn.
  bar->SetFixedWidth(std::max(width, 0));
  bar->SetBkImage(m_sSkinFolder + picture);
  bar->SetVisible(width > 0);
  return bar;
}

CLabelUI* ZReportPage::NewNameLabel(const CompletionRow& row) const {
  auto* label = NewLabel(row.name, 3, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS,
                         row.count > 0 ? kDarkText : kGreyText, 52);
  label->SetName(kStudentLabel);
  label->SetFixedHeight(24);
  label->SetPadding({0, 12, 0, 0});
  label->SetToolTip(row.name);
  return label;
}

ZHorizontalBox* ZReportPage::NewRowFrame(const CompletionRow& row, int height, ZHorizontalBox*& bars) const {
  auto* line = new ZHorizontalBox;
  line->SetName(kRowName);
  line->SetFixedHeight(height);
  line->Add(NewNameLabel(row));
  AddFixedWidthSpace(line, 20);
  AddVLine(line, kLineColor);
  bars = new ZHorizontalBox;
  // 748 pixels hold the bars and their texts, and the flexible space after them takes the rest of
  // the row.
  bars->SetFixedWidth(748);
  bars->SetInset({2, 5, 10, 5});
  line->Add(bars);
  AddFlexibleSpace(line);
  return line;
}

CControlUI* ZReportPage::NewAllWorkRow(const CompletionRow& row) const {
  ZHorizontalBox* bars = nullptr;
  ZHorizontalBox* line = NewRowFrame(row, kAllWorkRowHeight, bars);
  // The bar width compares this row's count with the largest count in the all-work list, so
  // m_allWork must already hold the loaded rows.
  CLabelUI* bar = NewBar(kCountBar, "report/hState.png", CompletionBarWidth(row.count, m_allWork.maxima.count));
  bar->SetPadding({0, 10, 0, 0});
  bars->Add(bar);
  AddFixedWidthSpace(bars, 10);
  bars->Add(NewBarText(kCountText, CountText(row), {0, 5, 0, 0}, 19));
  return line;
}

CControlUI* ZReportPage::NewFollowReadingRow(const CompletionRow& row) const {
  const CompletionMaxima& maxima = m_followReading.maxima;
  ZHorizontalBox* bars = nullptr;
  ZHorizontalBox* line = NewRowFrame(row, kFollowReadingRowHeight, bars);
  AddFixedWidthSpace(bars, 2);
  auto* stack = new ZVerticalBox;

  auto* countRow = new ZHorizontalBox;
  countRow->SetFixedHeight(18);
  // Both bars scale against the follow-reading maxima: the count bar against the largest count,
  // the time bar against the most seconds.
  CLabelUI* countBar = NewBar(kCountBar, "report/hState.png", CompletionBarWidth(row.count, maxima.count));
  countBar->SetPadding({0, 5, 0, 0});
  countRow->Add(countBar);
  countRow->Add(NewBarText(kCountText, CountText(row), {4, 0, 4, 0}, 18));
  stack->Add(countRow);

  auto* timeRow = new ZHorizontalBox;
  timeRow->SetFixedHeight(15);
  timeRow->Add(NewBar(kTimeBar, "report/rpTime.png", CompletionBarWidth(row.seconds, maxima.seconds)));
  // A time without a count says nothing: the text follows the count.
  timeRow->Add(NewBarText(kTimeText, row.count > 0 ? FormatHms(row.seconds) : std::string(), {4, 0, 4, 0}, 15));
  stack->Add(timeRow);

  bars->Add(stack);
  return line;
}

void ZReportPage::BuildCompletionList(CompletionView view) {
  CContainerUI* list = GetList(view);
  const std::vector<CompletionRow>& rows = Stats(view).rows;
  list->RemoveAll();
  // The list scrolls back to the top because all its rows are replaced.
  list->SetScrollPos({0, 0});
  // The list scrolls only past the rows the page leaves room for.
  const bool scrolls = CompletionScrollRange(rows.size()) > 0;
  // The scroll bar is switched only when the need for it changed, and a newly created bar is
  // skinned.
  if (scrolls != (list->GetVerticalScrollBar() != nullptr)) {
    list->EnableScrollBar(scrolls, false);
    if (scrolls) SkinReportScrollBar(list->GetVerticalScrollBar());
  }
  list->SetInset({30, 0, 0, 0});
  for (const CompletionRow& row : rows)
    list->Add(view == CompletionView::kAllWork ? NewAllWorkRow(row) : NewFollowReadingRow(row));
}

// ---- export and toasts -------------------------------------------------------------

void ZReportPage::ExportCompletionXls() {
  // Nothing is exported without a listed class and a current combo selection.
  if (!HasClassItems() || m_pClassCombo->GetCurSel() < 0) return;
  // View tab item 0 exports all work; any other item exports follow-reading.
  const CompletionView view = m_pViewTab->GetCurSel() == 0 ? CompletionView::kAllWork : CompletionView::kFollowReading;
  // The file name and the table take the class name and dates stored by the last successful load,
  // matching the rows they export.
  ExportXlsBlockTable(m_pManager ? m_pManager->GetPaintWindow() : nullptr,
                      CompletionExportFileName(view, m_sClassName, m_fromDate, m_toDate),
                      CompletionExportTable(view, m_sClassName, m_fromDate, m_toDate, Stats(view).rows));
}

void ZReportPage::Toast(const std::string& text) const {
  // Without a manager the message gets no owner window; kToastMs is passed as its duration.
  ShowAutoMessage(m_pManager ? m_pManager->GetPaintWindow() : nullptr, text, kToastMs);
}
