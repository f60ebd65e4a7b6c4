/*
 * Builds and drives the mastery-rate page: a filter bar of class, type, work and resource combos
 * with query and export buttons, an option bar, a chart area, and a student view added to the
 * owner container. Selections cascade through Notify, OnItemSelect and the On*Selected handlers
 * into the Load* methods; each load refills the next combo and selects its first item, and that
 * selection starts the next step. Every service call goes through CallService. m_nListLoad is
 * bumped on every emptying of the lists, so an answer that arrives after the lists changed is
 * dropped. The query merges the paper order, first scores and answers into student rows, then
 * refreshes the table, the chart and the enabled state of export and the student option.
 */
#include "reports/know_rate_panel.h"

#include <utility>

#include "reports/mastery_export.h"
#include "reports/mastery_table.h"
#include "reports/report_buttons.h"
#include "reports/report_service_call.h"
#include "service/web_api_obj.h"
#include "ui/auto_msg_box.h"
#include "ui/xls_export.h"
#include "ui/z_combo_ui.h"
#include "ui/z_scroll_bar_skin.h"
#include "userdata/class_obj.h"
#include "userdata/user_obj.h"

namespace {

// ARGB colours used across the panel; the green marks the title, the selected option text and the
// back button's normal text.
constexpr DWORD kKnowRateGreen = 0xff19b200;
constexpr DWORD kKnowRateText = 0xff333333;
constexpr DWORD kKnowRateWhite = 0xffffffff;
constexpr DWORD kKnowRateDisabledText = 0xffdadada;
constexpr DWORD kKnowRateSeparator = 0xffc9c9c9;
// One width and one row height are shared by combos, their items and the filter labels; the drop
// box also takes the combo's width.
constexpr int kKnowRateComboWidth = 165;
constexpr int kKnowRateRowHeight = 25;
constexpr UINT kKnowRateFilterLabelStyle = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;

// Joins a file and extra geometry into the toolkit's image attribute string, e.g. "a.png" with
// "corner='1,1,1,1'" gives "file='a.png' corner='1,1,1,1'".
std::string KnowRateImage(const std::string& file, const char* geometry) {
  return "file='" + file + "' " + geometry;
}

// A skinned combo of fixed size whose drop box is 165 wide and 300 tall; the caller adds it to a
// layout.
ZComboUI* NewKnowRateCombo(const char* name, const std::string& skin) {
  auto* combo = new ZComboUI;
  combo->SetName(name);
  combo->SetFixedWidth(kKnowRateComboWidth);
  combo->SetFixedHeight(kKnowRateRowHeight);
  combo->SetTextPadding({5, 0, 15, 0});
  combo->SetAttribute("itemendellipsis", "true");
  combo->SetItemTextPadding({5, 0, 6, 0});
  combo->SetSelectedItemTextColor(kKnowRateText);
  combo->SetItemFont(3);
  combo->SetSelectedItemBkColor(0xffe8f7e5);
  combo->SetHotItemBkColor(0xffe5e5e5);
  combo->SetDropBoxSize({kKnowRateComboWidth, 300});
  // The drop box's look is passed as one attribute string, so the skin path is spliced into the
  // quoted file name.
  combo->SetDropBoxAttributeList("bkimage=\"file='" + skin +
                                 "homework/comboItemBgnd.png' corner='12,12,12,12'\" vscrollbar=\"true\" "
                                 "bordercolor=\"0xffc9c9c9\" bkcolor=\"0xffffffff\"");
  // One sprite holds both states: the rows 0 to 25 draw the normal state, and the rows 25 to 50
  // draw both hot and pushed.
  const std::string picture = skin + "report/rpCombo.png";
  combo->SetNormalImage(KnowRateImage(picture, "source='0,0,100,25' corner='20,2,20,2'"));
  combo->SetHotImage(KnowRateImage(picture, "source='0,25,100,50' corner='20,2,20,2'"));
  combo->SetPushedImage(KnowRateImage(picture, "source='0,25,100,50' corner='20,2,20,2'"));
  return combo;
}

// The tooltip repeats the text, so a name cut short by the combo's end ellipsis can still be read
// in full.
CListLabelElementUI* NewKnowRateComboItem(const std::string& text) {
  auto* item = new CListLabelElementUI;
  item->SetFixedHeight(kKnowRateRowHeight);
  item->SetText(text);
  item->SetToolTip(text);
  return item;
}

// The class list's top and bottom margins.
CListLabelElementUI* NewKnowRateClassSpacer(int height) {
  // Spacers take no mouse input and get no name, so IsKnowRateClassItem rejects them and they are
  // never chosen as a class.
  auto* spacer = new CListLabelElementUI;
  spacer->SetFixedHeight(height);
  spacer->SetMouseEnabled(false);
  return spacer;
}

CLabelUI* NewKnowRateFilterLabel(const char* text, int width) {
  // Font 3, right-aligned and vertically centred, so each label's text sits against the combo that
  // follows it.
  CLabelUI* label = NewLabel(text, 3, kKnowRateFilterLabelStyle, kKnowRateText, width);
  label->SetFixedHeight(kKnowRateRowHeight);
  return label;
}

CButtonUI* NewKnowRateSpriteButton(const char* name, const char* text, const std::string& skin, const char* picture,
                                   int width) {
  // The disabled text colour makes the query and export buttons look greyed while ClearResources
  // or SetResultActionsEnabled keeps them off.
  CButtonUI* button = NewReportSpriteButton(name, text, skin, picture, width);
  button->SetFont(3);
  button->SetDisabledTextColor(kKnowRateDisabledText);
  return button;
}

// Both options share the group "knowrateOpt", so selecting one clears the other; the selected
// image draws a bar from x 5 to 145 and y 32 to 35 under the text.
COptionUI* NewKnowRateOption(const char* name, const char* text, const std::string& skin) {
  auto* option = new COptionUI;
  option->SetName(name);
  option->SetText(text);
  option->SetFixedWidth(150);
  option->SetFixedHeight(35);
  option->SetFont(3);
  option->SetTextColor(kKnowRateText);
  option->SetSelectedTextColor(kKnowRateGreen);
  option->SetGroup("knowrateOpt");
  option->SetSelectedImage(KnowRateImage(skin + "report/switch.png", "dest='5,32,145,35'"));
  return option;
}

// Only rows named kClassItem count as classes; a null item does not.
bool IsKnowRateClassItem(const CControlUI* item) { return item && item->GetName() == ZKnowRatePanel::kClassItem; }

}  // namespace

// BuildUI runs here, so every combo and button pointer exists before DoInit, Notify or
// FillClassCombo can use it.
ZKnowRatePanel::ZKnowRatePanel(CContainerUI* owner)
    : m_pOwner(owner), m_sSkinPath(CPaintManagerUI::GetResourcePath()) {
  BuildUI();
}

ZKnowRatePanel::~ZKnowRatePanel() {
  // The notifier is removed only if DoInit added it and a manager is still known.
  if (m_bRegistered && m_pManager) m_pManager->RemoveNotifier(this);
}

void ZKnowRatePanel::DoInit() {
  ZVerticalBox::DoInit();
  // The flag keeps a repeated DoInit from adding the notifier twice or building a second student
  // view in the owner.
  if (!m_pManager || m_bRegistered) return;
  m_pManager->AddNotifier(this);
  m_bRegistered = true;
  BuildStudentView();
  FillWorkTypes();
  // Export and the student option stay off until a query yields students.
  SetResultActionsEnabled(false);
}

CContainerUI* ZKnowRatePanel::GetStudentTable() const { return m_pStudentTable; }

// ---- building ----------------------------------------------------------------

void ZKnowRatePanel::BuildUI() {
  auto* root = new ZVerticalBox;
  // The root carries kRootName so the page can find it by name.
  root->SetName(kRootName);

  CLabelUI* title = NewLabel("掌握率统计报告", 4, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kKnowRateGreen);
  title->SetFixedHeight(60);
  root->Add(title);
  root->Add(BuildFilterBar());
  root->Add(BuildOptionBar());

  auto* chartArea = new ZVerticalBox;
  // The chart area is inset 33 on the left, 20 on the right and 10 at the bottom; flexible space
  // under the chart pushes it to the top.
  chartArea->SetInset({33, 0, 20, 10});
  AddFixedHeightSpace(chartArea, 10);
  m_chart.Build(chartArea, "掌握率", "_knowrate");
  AddFlexibleSpace(chartArea);
  root->Add(chartArea);
  Add(root);
}

CControlUI* ZKnowRatePanel::BuildFilterBar() {
  auto* bar = new ZVerticalBox;
  bar->SetFixedHeight(78);
  bar->SetBkImage(KnowRateImage(m_sSkinPath + "report/handlebkimage.png", "corner='10,10,10,10'"));
  bar->SetInset({0, 10, 0, 0});
  bar->SetPadding({20, 0, 20, 0});

  // First row: the class combo and the work-type combo, each behind its label.
  auto* first = new ZHorizontalBox;
  first->SetFixedHeight(kKnowRateRowHeight);
  first->Add(NewKnowRateFilterLabel("   班级:", 80));
  AddFixedWidthSpace(first, 5);
  m_pClassCombo = NewKnowRateCombo(kClassCombo, m_sSkinPath);
  first->Add(m_pClassCombo);
  AddFixedWidthSpace(first, 15);
  first->Add(NewKnowRateFilterLabel("类型:", 30));
  AddFixedWidthSpace(first, 5);
  m_pWorkTypeCombo = NewKnowRateCombo(kWorkTypeCombo, m_sSkinPath);
  first->Add(m_pWorkTypeCombo);
  bar->Add(first);
  AddFixedHeightSpace(bar, 10);

  // Second row: the work box, the resource box, then the query and export buttons, pushed left by
  // the trailing flexible space.
  auto* second = new ZHorizontalBox;
  second->SetFixedHeight(kKnowRateRowHeight);
  auto* workBox = new ZHorizontalBox;
  workBox->SetName(kWorkBox);
  workBox->SetFixedWidth(250);
  workBox->Add(NewKnowRateFilterLabel("作业列表:", 80));
  AddFixedWidthSpace(workBox, 5);
  m_pWorkCombo = NewKnowRateCombo(kWorkCombo, m_sSkinPath);
  workBox->Add(m_pWorkCombo);
  // The work box is kept so OnWorkTypeSelected can hide the label and combo together for
  // self-study.
  m_pWorkBox = workBox;
  second->Add(workBox);
  auto* resourceBox = new ZHorizontalBox;
  resourceBox->SetFixedWidth(250);
  resourceBox->Add(NewKnowRateFilterLabel("资源列表:", 80));
  AddFixedWidthSpace(resourceBox, 5);
  m_pResourceCombo = NewKnowRateCombo(kResourceCombo, m_sSkinPath);
  resourceBox->Add(m_pResourceCombo);
  second->Add(resourceBox);
  AddFixedWidthSpace(second, 30);
  m_pQueryButton = NewKnowRateSpriteButton(kQueryButton, "查看", m_sSkinPath, "report/qryBtn.png", 50);
  m_pQueryButton->SetTextColor(kKnowRateWhite);
  second->Add(m_pQueryButton);
  AddFixedWidthSpace(second, 10);
  m_pExportButton = NewKnowRateSpriteButton(kExportButton, "导出", m_sSkinPath, "report/extBtn.png", 60);
  m_pExportButton->SetTextColor(kKnowRateText);
  m_pExportButton->SetHotTextColor(kKnowRateWhite);
  m_pExportButton->SetTextPadding({20, 0, 0, 0});
  second->Add(m_pExportButton);
  AddFlexibleSpace(second);
  bar->Add(second);
  AddFixedHeightSpace(bar, 10);
  return bar;
}

CControlUI* ZKnowRatePanel::BuildOptionBar() {
  auto* bar = new ZHorizontalBox;
  bar->SetFixedHeight(45);
  bar->SetInset({0, 10, 0, 0});
  // A floating one-pixel line at y 42, 3000 wide, spans the whole bar as a separator under the
  // options.
  auto* line = new CControlUI;
  line->SetFloat(true);
  line->SetFixedXY({0, 42});
  line->SetFixedWidth(3000);
  line->SetFixedHeight(1);
  line->SetBkColor(kKnowRateSeparator);
  bar->Add(line);
  AddFixedWidthSpace(bar, 20);
  COptionUI* overview = NewKnowRateOption(kOverviewOption, "小题平均掌握率", m_sSkinPath);
  // The overview starts selected; selecting the student option switches the page tabs in Notify.
  overview->Selected(true);
  bar->Add(overview);
  AddFixedWidthSpace(bar, 15);
  m_pStudentOption = NewKnowRateOption(kStudentOption, "学生对小题掌握率统计", m_sSkinPath);
  bar->Add(m_pStudentOption);
  AddFlexibleSpace(bar);
  return bar;
}

void ZKnowRatePanel::BuildStudentView() {
  // Without an owner no student view is built and m_pStudentTable stays null.
  if (!m_pOwner) return;
  auto* view = new ZVerticalBox;

  auto* header = new ZHorizontalBox;
  header->SetFixedHeight(60);
  header->Add(NewLabel("学生对小题掌握率统计", 4, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kKnowRateGreen));
  // The back button floats at x 0, y 15 over the centred header; its sprite has three 30-pixel
  // rows for normal, hot and pushed.
  auto* back = new CButtonUI;
  back->SetName(kBackButton);
  back->SetText("返回");
  back->SetFloat(true);
  back->SetFixedXY({0, 15});
  back->SetFixedWidth(80);
  back->SetFixedHeight(30);
  back->SetFont(3);
  back->SetTextColor(kKnowRateGreen);
  back->SetHotTextColor(kKnowRateWhite);
  back->SetPushedTextColor(kKnowRateWhite);
  back->SetTextPadding({20, 0, 0, 0});
  const std::string picture = m_sSkinPath + "homework/back.png";
  back->SetNormalImage(KnowRateImage(picture, "source='0,0,80,30' corner='5,5,5,5'"));
  back->SetHotImage(KnowRateImage(picture, "source='0,30,80,60' corner='5,5,5,5'"));
  back->SetPushedImage(KnowRateImage(picture, "source='0,60,80,90' corner='5,5,5,5'"));
  header->Add(back);
  view->Add(header);
  AddFixedHeightSpace(view, 20);

  // The table scrolls both ways; its vertical bar is 15 wide and skinned from App/ScrollBar, and
  // its horizontal bar takes the report skin.
  m_pStudentTable = new ZMasteryTableBox;
  m_pStudentTable->SetName(kStudentTable);
  m_pStudentTable->SetBorderColor(kMasteryLineColor);
  m_pStudentTable->SetBorderSize(1);
  m_pStudentTable->SetInset({1, 1, 1, 1});
  m_pStudentTable->EnableScrollBar(true, true);
  if (CScrollBarUI* vertical = m_pStudentTable->GetVerticalScrollBar()) {
    vertical->SetFixedWidth(15);
    SkinVScrollBar(vertical, m_sSkinPath + "App/ScrollBar/");
  }
  SkinReportScrollBar(m_pStudentTable->GetHorizontalScrollBar());
  view->Add(m_pStudentTable);
  m_pOwner->Add(view);
}

void ZKnowRatePanel::FillWorkTypes() {
  // Row 0 is published work and row 1 is self-study; OnWorkTypeSelected, OnClassSelected and
  // ComputeMasteryRates test these indices.
  m_pWorkTypeCombo->RemoveAll();
  m_pWorkTypeCombo->Add(NewKnowRateComboItem(kPublishedWork));
  m_pWorkTypeCombo->Add(NewKnowRateComboItem(kSelfStudy));
  m_pWorkTypeCombo->SelectItem(0);
}

// ---- the cascade ---------------------------------------------------------------

void ZKnowRatePanel::Notify(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  // Senders are compared by pointer, so notifications from other controls of the window are
  // ignored.
  if (!sender) return;
  if (msg.sType == "click") {
    if (sender == m_pExportButton) ExportMasteryXls();
    if (sender == m_pQueryButton) ComputeMasteryRates();
  } else if (msg.sType == "selectchanged") {
    // Only the student option, and only while it can be found through the manager, switches the
    // page tabs to their second page.
    if (sender != m_pStudentOption || !m_pManager) return;
    if (auto* tabs = dynamic_cast<CTabLayoutUI*>(m_pManager->FindControl(kPageTabs))) tabs->SelectItem(1);
  } else if (msg.sType == "itemselect") {
    // Only this panel's four combos are passed on, by name, to OnItemSelect.
    if (sender == m_pClassCombo || sender == m_pWorkTypeCombo || sender == m_pWorkCombo ||
        sender == m_pResourceCombo)
      OnItemSelect(sender->GetName());
  }
}

void ZKnowRatePanel::OnItemSelect(const std::string& comboName) {
  if (comboName == kClassCombo) OnClassSelected();
  if (comboName == kWorkTypeCombo) OnWorkTypeSelected();
  if (comboName == kWorkCombo) OnWorkSelected();
  if (comboName == kResourceCombo) OnResourceSelected();
}

void ZKnowRatePanel::FillClassCombo() {
  // A combo's rows cannot be selected while the panel is hidden, as it was
  // when it joined the window: the work type is chosen on the first showing.
  if (m_pWorkTypeCombo->GetCurSel() < 0) m_pWorkTypeCombo->SelectItem(0);
  // The combo is rebuilt from scratch each time: a 4-pixel spacer, one row per class with
  // students, then a 3-pixel spacer.
  m_pClassCombo->RemoveAll();
  std::vector<ClassRecord> classes;
  ZUserObj& user = GetUserObj();
  user.RefreshClassList(classes, false);
  m_pClassCombo->Add(NewKnowRateClassSpacer(4));
  for (const ClassRecord& record : classes) {
    std::shared_ptr<ZClassObj> found = user.GetClassById(record.classId);
    // Classes the user object cannot resolve, or that have no students, are left out of the list.
    if (!found || found->GetStudentCount() == 0) continue;
    CListLabelElementUI* item = NewKnowRateComboItem(record.className);
    item->SetName(kClassItem);
    // The class id is stored as text in the user data, which OnClassSelected reads back, and also
    // as the tag.
    item->SetUserData(std::to_string(record.classId));
    item->SetTag(static_cast<UINT_PTR>(record.classId));
    m_pClassCombo->Add(item);
  }
  m_pClassCombo->Add(NewKnowRateClassSpacer(3));
  // The first class, never a spacer: without classes nothing is asked, nor
  // while the panel is hidden (its next showing fills it again).
  for (int i = 0; i < m_pClassCombo->GetCount(); ++i) {
    if (!IsKnowRateClassItem(m_pClassCombo->GetItemAt(i))) continue;
    // A successful select raises itemselect, which reaches OnClassSelected and loads the lists; if
    // it fails, the loop stops instead of trying a later class.
    if (m_pClassCombo->SelectItem(i)) return;
    break;
  }
  // With no class chosen, the id and name are emptied and the lists cleared, so the Load* methods
  // ask nothing.
  m_sClassId.clear();
  m_sClassName.clear();
  ClearWorks();
}

void ZKnowRatePanel::OnClassSelected() {
  const int selected = m_pClassCombo->GetCurSel();
  if (selected < 0) return;
  CControlUI* item = m_pClassCombo->GetItemAt(selected);
  // A spacer or any unnamed row clears the class, so no lists load for it.
  if (!IsKnowRateClassItem(item)) {
    m_sClassId.clear();
    m_sClassName.clear();
    ClearWorks();
    return;
  }
  m_sClassName = m_pClassCombo->GetText();
  // The id comes from the user data set in FillClassCombo; the type combo then decides which list
  // loads, with row 0 for works and any other row for self-study.
  m_sClassId = item->GetUserData();
  if (m_pWorkTypeCombo->GetCurSel() == 0)
    LoadPublishedWorks();
  else
    LoadSelfLearnResources();
}

void ZKnowRatePanel::OnWorkTypeSelected() {
  const int selected = m_pWorkTypeCombo->GetCurSel();
  // Both branches reload with the current class; the loaders return early if no class id is set.
  if (selected == 0) {
    m_sWorkTypeName = kPublishedWork;
    m_pWorkBox->SetVisible(true);
    LoadPublishedWorks();
  } else if (selected == 1) {
    // Self-study has no work level, so the work name is emptied and the export names carry none.
    m_sWorkName.clear();
    m_sWorkTypeName = kSelfStudy;
    m_pWorkBox->SetVisible(false);
    LoadSelfLearnResources();
  }
}

void ZKnowRatePanel::OnWorkSelected() {
  const int selected = m_pWorkCombo->GetCurSel();
  if (selected < 0) return;
  // The work id is the user data that LoadPublishedWorks set on each row.
  m_sWorkId = m_pWorkCombo->GetItemAt(selected)->GetUserData();
  m_sWorkName = m_pWorkCombo->GetText();
  LoadWorkResources();
}

void ZKnowRatePanel::OnResourceSelected() {
  if (m_pResourceCombo->GetCurSel() >= 0) m_sResourceName = m_pResourceCombo->GetText();
  // A new resource makes the shown results stale, so export and the student view go off; the query
  // button stays as it was.
  SetResultActionsEnabled(false);
}

void ZKnowRatePanel::ClearWorks() {
  // Emptying the works also empties the resources and bumps the load count through ClearResources.
  m_pWorkCombo->RemoveAll();
  ClearResources();
}

void ZKnowRatePanel::ClearResources() {
  // Each emptying raises the count. For example, a call copies 3 and starts, a class-list message
  // refills the lists during the call, and the count becomes 4, so the late answer is dropped.
  ++m_nListLoad;
  m_pResourceCombo->RemoveAll();
  m_workResources.clear();
  m_selfLearnResources.clear();
  m_pQueryButton->SetEnabled(false);
  // The chart stays, but no longer stands for what is chosen.
  SetResultActionsEnabled(false);
}

void ZKnowRatePanel::SetResultActionsEnabled(bool enabled) {
  // Export and the student view are switched on and off together.
  m_pExportButton->SetEnabled(enabled);
  m_pStudentOption->SetEnabled(enabled);
}

template <typename Work>
bool ZKnowRatePanel::CallService(Work&& work) {
  // On a false result, a toast shows kNoConnection for kToastMs, 1000 ms, on the panel's window,
  // or with no window when the manager is missing.
  const bool ok = RunReportCall(this, std::forward<Work>(work));
  if (!ok) ShowAutoMessage(m_pManager ? m_pManager->GetPaintWindow() : nullptr, kNoConnection, kToastMs);
  return ok;
}

void ZKnowRatePanel::LoadPublishedWorks() {
  // Clearing first means a failed or dropped call leaves empty lists and a disabled query button,
  // not lists from the previous class.
  ClearWorks();
  if (m_sClassId.empty()) return;
  std::vector<VideoWorkPublishRecord> works;
  const std::string classId = m_sClassId;
  // The count is read after ClearWorks, so only emptyings that happen during the call make it
  // differ.
  const int load = m_nListLoad;
  if (!CallService([&] { return ZWebApiObj::GetInstance()->GetVideoWorkPublishRecords(classId, works) == 1; }) ||
      load != m_nListLoad)
    return;
  for (const VideoWorkPublishRecord& work : works) {
    CListLabelElementUI* item = NewKnowRateComboItem(work.workName);
    item->SetUserData(work.workId);
    m_pWorkCombo->Add(item);
  }
  // Selecting the first work leads to LoadWorkResources, which disables the query again until its
  // resources arrive.
  m_pQueryButton->SetEnabled(!works.empty());
  if (!works.empty()) m_pWorkCombo->SelectItem(0);
}

void ZKnowRatePanel::LoadWorkResources() {
  ClearResources();
  if (m_sWorkId.empty()) return;
  std::vector<WorkContentRecord> resources;
  const std::string workId = m_sWorkId;
  const int load = m_nListLoad;
  if (!CallService([&] { return ZWebApiObj::GetInstance()->GetWorkContents(workId, resources) == 1; }) ||
      load != m_nListLoad)
    return;
  m_workResources = std::move(resources);
  for (std::size_t i = 0; i < m_workResources.size(); ++i) {
    CListLabelElementUI* item = NewKnowRateComboItem(m_workResources[i].resourceName);
    // The tag holds the row's index into m_workResources, which ComputeMasteryRates reads back.
    item->SetTag(i);
    m_pResourceCombo->Add(item);
  }
  m_pQueryButton->SetEnabled(!m_workResources.empty());
  if (!m_workResources.empty()) m_pResourceCombo->SelectItem(0);
}

// Self-study resources hang directly off the class; there is no work to choose.
void ZKnowRatePanel::LoadSelfLearnResources() {
  ClearResources();
  if (m_sClassId.empty()) return;
  std::vector<VideoSelfLearnRecord> resources;
  const std::string classId = m_sClassId;
  const int load = m_nListLoad;
  if (!CallService(
          [&] { return ZWebApiObj::GetInstance()->GetVideoWorkSelfLearnRecords(classId, resources) == 1; }) ||
      load != m_nListLoad)
    return;
  m_selfLearnResources = std::move(resources);
  for (std::size_t i = 0; i < m_selfLearnResources.size(); ++i) {
    CListLabelElementUI* item = NewKnowRateComboItem(m_selfLearnResources[i].resourceName);
    // As with work resources, the tag is the index into m_selfLearnResources.
    item->SetTag(i);
    m_pResourceCombo->Add(item);
  }
  m_pQueryButton->SetEnabled(!m_selfLearnResources.empty());
  if (!m_selfLearnResources.empty()) m_pResourceCombo->SelectItem(0);
}

// ---- the query -------------------------------------------------------------------

void ZKnowRatePanel::ComputeMasteryRates() {
  const int workType = m_pWorkTypeCombo->GetCurSel();
  const int selected = m_pResourceCombo->GetCurSel();
  std::vector<ExaminationOrderItem> order;
  std::vector<KnowRateStudentRecord> students;
  // With no selection the index is 0, but it is only used when a row is selected and it falls
  // inside the stored list.
  const std::size_t index = selected >= 0 ? m_pResourceCombo->GetItemAt(selected)->GetTag() : 0;
  std::vector<UserFirstScoreRecord> scores;
  std::vector<UserVideoAnswersRecord> answers;
  const int lists = m_nListLoad;
  bool asked = false;
  // If the type, selection or index do not match the stored lists, nothing is asked: empty rows
  // replace the shown ones, the chart shows the no-data picture, and the actions go off.
  if (selected >= 0 && workType == 0 && index < m_workResources.size()) {
    // The resource and the work id are copied, so the call does not read lists that change while
    // it runs.
    const WorkContentRecord resource = m_workResources[index];
    const std::string workId = m_sWorkId;
    if (!CallService([&] {
          ZWebApiObj* api = ZWebApiObj::GetInstance();
          // The three requests are chained with &&, so the first failure stops the rest; any
          // failure shows the toast and leaves the shown results in place.
          return api->GetExaminationOrder(resource.versionId, order) == 1 &&
                 api->GetFirstWorkScore(workId, resource.versionId, resource.parentVersionId, resource.resourceType,
                                        scores) == 1 &&
                 api->GetUserVideoWorkAnswers(workId, resource.versionId, answers) == 1;
        }))
      return;
    asked = true;
  } else if (selected >= 0 && workType == 1 && index < m_selfLearnResources.size()) {
    const VideoSelfLearnRecord resource = m_selfLearnResources[index];
    const std::string classId = m_sClassId;
    if (!CallService([&] {
          ZWebApiObj* api = ZWebApiObj::GetInstance();
          return api->GetExaminationOrder(resource.versionId, order) == 1 &&
                 api->GetFirstVideoWorkLearnSelfScore(classId, resource.versionId, resource.packageId, resource.cId,
                                                      scores) == 1 &&
                 api->GetSelfLearnVideoWorkAnswers(classId, resource.versionId, resource.packageId, resource.cId,
                                                   answers) == 1;
        }))
      return;
    asked = true;
  }
  // The lists changed under the call: its answer is for another choice.
  if (lists != m_nListLoad) return;
  if (asked) {
    // Rows are built from the first scores in paper order, and then the answers are merged into
    // them.
    students = RowsOfFirstScores(scores, order);
    MergeVideoAnswers(students, answers, order);
  }
  m_order = std::move(order);
  m_students = std::move(students);
  // The class-level rows come from the merged students; their rates feed both the chart and the
  // export.
  const MasteryClassRows classRows = BuildClassRows(m_students, m_order);
  m_rates = classRows.rates;
  FillMasteryTable(m_pStudentTable, m_students, m_order, classRows, m_sSkinPath);
  BuildRateChart();
  // Export and the student view are offered only when at least one student row exists.
  SetResultActionsEnabled(!m_students.empty());
}

void ZKnowRatePanel::BuildRateChart() {
  // The chart is cleared first, so a query always replaces the previous bars or picture.
  m_chart.Clear();
  CHorizontalLayoutUI* row = m_chart.GetBarRow();
  if (!row) return;
  // With no students, a 136-wide box holding a 163-tall no-data picture is centred by flexible
  // space on every side.
  if (m_students.empty()) {
    AddFlexibleSpace(row);
    auto* box = new ZVerticalBox;
    box->SetFixedWidth(136);
    AddFlexibleSpace(box);
    auto* picture = new CLabelUI;
    picture->SetName(kNoDataName);
    picture->SetFixedHeight(163);
    picture->SetBkImage(m_sSkinPath + "MainFrame/无数据.png");
    box->Add(picture);
    AddFlexibleSpace(box);
    row->Add(box);
    AddFlexibleSpace(row);
    return;
  }
  // Bars are labelled by position; the table and the export give the
  // questions' own numbers.
  for (std::size_t i = 0; i < m_rates.size(); ++i)
    m_chart.AddBar(std::to_string(i + 1), static_cast<float>(m_rates[i].rate) / 100.0f);
}

// ---- export ----------------------------------------------------------------------

void ZKnowRatePanel::ExportMasteryXls() {
  // Nothing is written until a query has produced rates.
  if (m_rates.empty()) return;
  // The same names give both the file name and the table's headings; for self-study the work name
  // is empty.
  const MasteryExportNames names{m_sWorkTypeName, m_sWorkName, m_sResourceName, m_sClassName};
  ExportXlsBlockTable(m_pManager ? m_pManager->GetPaintWindow() : nullptr, MasteryExportFileName(names),
                      MasteryExportTable(m_rates, names));
}
