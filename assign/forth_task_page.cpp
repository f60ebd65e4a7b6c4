/*
 * Page 4 of the assignment wizard. The constructor builds the whole form once. Refresh refills it
 * from HomeworkSelection each time the wizard moves forward to it, rebuilding one content row per
 * chosen resource. A row's select button opens the section chooser for that resource; the
 * chooser's answer arrives later as WM_COPYDATA through MessageHandler and is applied to the
 * resource remembered in m_lastOpened. Clicks on the back and publish buttons first write the
 * rows' reading combos back into the selection. BuildPublishJson then gathers the edits, the
 * deadline and the brand configuration into the request and sends it while the window waits.
 */
#include "assign/forth_task_page.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "assign/homework_selection.h"
#include "assign/publish_request.h"
#include "assign/resource_kinds.h"
#include "assign/section_chooser.h"
#include "shell/wizard_clock.h"
#include "assign/wizard_controls.h"
#include "assign/wizard_step_header.h"
#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "ui/blocking_call.h"
#include "ui/calendar_ui.h"
#include "ui/z_combo_ui.h"
#include "ui/z_list_cell.h"
#include "userdata/user_obj.h"

using wizard_controls::ImageOf;

namespace {

constexpr DWORD kRowBorder = 0xFFDDDDDD;
constexpr DWORD kCaptionBackground = 0xFFEEEEEE;
constexpr DWORD kDarkText = 0xFF333333;
constexpr int kCaptionWidth = 180;
constexpr int kTaskRowHeight = 40;

}  // namespace

// The skin folder is a member initialised before the body runs, so BuildLayout can already build
// image paths from it.
ForthTaskPage::ForthTaskPage() : m_sSkinFolder(CPaintManagerUI::GetResourcePath()) { BuildLayout(); }

// Unregisters from the manager recorded in DoInit, which is the one the page was added to as
// notifier and message filter.
ForthTaskPage::~ForthTaskPage() {
  if (m_pRegisteredManager) {
    m_pRegisteredManager->RemoveMessageFilter(this);
    m_pRegisteredManager->RemoveNotifier(this);
  }
}

void ForthTaskPage::DoInit() {
  ZVerticalBox::DoInit();
  // Registers once: a DoInit before a manager is set does nothing, and a repeated DoInit finds
  // m_pRegisteredManager set and adds no second notifier or filter.
  if (!m_pManager || m_pRegisteredManager) return;
  m_pManager->AddNotifier(this);
  m_pManager->AddMessageFilter(this);
  m_pRegisteredManager = m_pManager;
}

HWND ForthTaskPage::PageWindow() const { return m_pManager ? m_pManager->GetPaintWindow() : nullptr; }

// ---- layout --------------------------------------------------------------------

void ForthTaskPage::BuildLayout() {
  SetTag(reinterpret_cast<UINT_PTR>(this));
  SetBkColor(0xFFFFFFFF);

  WizardStepHeader header = BuildWizardStepHeader(2, m_sSkinFolder);
  // Refresh writes the targets' summary into the first of these labels and the book's name into
  // the second.
  m_summaries = header.summaries;
  Add(header.box);

  auto* form = new ZVerticalBox;
  form->SetInset({25, 0, 25, 10});
  form->SetChildPadding(10);
  Add(form);

  CContainerUI* nameRow = FormRow(form, "作业名称", 34);
  m_pWorkNameEdit = new CEditUI;
  m_pWorkNameEdit->SetName(kWorkNameEdit);
  m_pWorkNameEdit->SetFont(3);
  m_pWorkNameEdit->SetFixedHeight(32);
  m_pWorkNameEdit->SetTextPadding({15, 0, 0, 0});
  m_pWorkNameEdit->SetDisabledTextColor(0xFF000000);
  nameRow->Add(m_pWorkNameEdit);

  CContainerUI* targetsRow = FormRow(form, "布置对象", 35);
  AddFixedWidthSpace(targetsRow, 15);
  m_pTargetsLabel = NewLabel("", 3, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, 0);
  m_pTargetsLabel->SetName(kTargetsLabel);
  m_pTargetsLabel->SetFixedHeight(33);
  targetsRow->Add(m_pTargetsLabel);

  // Height 0 leaves this row without a fixed height, so it grows with the content list.
  CContainerUI* contentRow = FormRow(form, "作业内容", 0);
  m_pContentList = new ZVerticalBox;
  m_pContentList->SetName(kContentList);
  m_pContentList->EnableScrollBar(true, false);
  contentRow->Add(m_pContentList);

  CContainerUI* deadlineRow = FormRow(form, "截止时间", 35);
  auto* dateBox = new ZHorizontalBox;
  dateBox->SetFixedWidth(120);
  dateBox->SetInset({15, 3, 5, 3});
  // Starts at the default deadline; SetDefaultDeadline sets it again, together with the combos, on
  // every Refresh.
  m_pDateCtl = new CCalendarUI(publish_request::DefaultDeadline(WizardNow()));
  m_pDateCtl->SetName(kDateControl);
  m_pDateCtl->SetTextColor(kDarkText);
  m_pDateCtl->SetFont(2);
  dateBox->Add(m_pDateCtl);
  deadlineRow->Add(dateBox);
  AddVLine(deadlineRow, kRowBorder);
  auto* hourBox = new ZHorizontalBox;
  hourBox->SetFixedWidth(120);
  // 24 items, "0时" to "23时", with 23 selected until the first Refresh.
  m_pHourCombo = NewTimeCombo(kHourCombo, "%d时", 24, 23);
  hourBox->Add(m_pHourCombo);
  deadlineRow->Add(hourBox);
  AddVLine(deadlineRow, kRowBorder);
  auto* minuteBox = new ZHorizontalBox;
  minuteBox->SetFixedWidth(120);
  m_pMinuteCombo = NewTimeCombo(kMinuteCombo, "%d分", 60, 59);
  minuteBox->Add(m_pMinuteCombo);
  deadlineRow->Add(minuteBox);

  CContainerUI* messageRow = FormRow(form, "作业留言", 100);
  m_pMessageEdit = new CRichEditUI;
  m_pMessageEdit->SetName(kMessageEdit);
  m_pMessageEdit->SetFont(3);
  m_pMessageEdit->SetMultiLine(true);
  m_pMessageEdit->SetWordWrap(true);
  m_pMessageEdit->SetInset({15, 0, 15, 0});
  messageRow->Add(m_pMessageEdit);

  AddHLine(this, kRowBorder);

  auto* bottom = new ZHorizontalBox;
  bottom->SetFixedHeight(80);
  bottom->SetInset({0, 20, 0, 20});
  AddFlexibleSpace(bottom);
  CButtonUI* prev = wizard_controls::NewBackButton(kPrevButton, "上一步", 3, m_sSkinFolder);
  prev->SetTag(reinterpret_cast<UINT_PTR>(this));
  bottom->Add(prev);
  AddFixedWidthSpace(bottom, 10);
  CButtonUI* publish = wizard_controls::NewForwardButton(kPublishButton, "发布作业", 119, 3, m_sSkinFolder);
  publish->SetTag(reinterpret_cast<UINT_PTR>(this));
  bottom->Add(publish);
  AddFlexibleSpace(bottom);
  Add(bottom);
}

CContainerUI* ForthTaskPage::FormRow(CContainerUI* form, const char* caption, int height) {
  auto* row = new ZHorizontalBox;
  if (height > 0) row->SetFixedHeight(height);
  row->SetBorderSize(1);
  row->SetBorderColor(kRowBorder);
  row->SetInset({1, 1, 1, 1});
  // The caption's band runs the row's full height, also where the row
  // grows with the content list.
  auto* band = new ZVerticalBox;
  band->SetFixedWidth(kCaptionWidth);
  band->SetBkColor(kCaptionBackground);
  AddFlexibleSpace(band);
  band->Add(NewLabel(caption, 3, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kDarkText));
  AddFlexibleSpace(band);
  row->Add(band);
  form->Add(row);
  return row;
}

ZComboUI* ForthTaskPage::NewTimeCombo(const char* name, const char* format, int count, int selected) {
  auto* combo = new ZComboUI;
  combo->SetName(name);
  combo->SetFixedWidth(120);
  combo->SetFixedHeight(35);
  combo->SetItemTextPadding({40, 0, 6, 0});
  combo->SetItemFont(3);
  combo->SetSelectedItemTextColor(kDarkText);
  combo->SetSelectedItemBkColor(0xFFE8F7E5);
  combo->SetHotItemBkColor(0xFFE5E5E5);
  combo->SetDropBoxSize({120, 300});
  combo->SetDropBoxAttributeList(wizard_controls::ComboDropBoxAttributes(m_sSkinFolder));
  const std::string arrow = m_sSkinFolder + "tasklane/darrow.png";
  combo->SetNormalImage(ImageOf(arrow, "dest='90,10,105,25' source='0,0,15,15'"));
  combo->SetPushedImage(ImageOf(arrow, "dest='90,10,105,25' source='0,15,15,30'"));
  // Item i shows the number i, so a combo's selected index is the hour or minute itself; in the
  // minute combo, item 7 reads "7分".
  for (int i = 0; i < count; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, format, i);
    auto* item = new CListLabelElementUI;
    item->SetText(text);
    item->SetFixedHeight(25);
    combo->Add(item);
  }
  combo->SelectItem(selected);
  return combo;
}

// ---- content rows --------------------------------------------------------------

void ForthTaskPage::BuildContentList() {
  // RemoveAll takes the old rows' controls off the list, so m_rows, which points to them, is
  // cleared along with it before the new rows are added.
  m_pContentList->RemoveAll();
  m_rows.clear();
  const std::vector<BookResourceRecord>& resources = HomeworkSelection::Get().resources;
  m_rows.reserve(resources.size());
  for (std::size_t i = 0; i < resources.size(); ++i) AddContentRow(i, resources[i]);
}

void ForthTaskPage::AddContentRow(std::size_t index, const BookResourceRecord& resource) {
  ContentRow row;
  row.resource = resource;

  auto* cell = new ZListCell;
  cell->SetFixedHeight(kTaskRowHeight);
  auto* line = new ZHorizontalBox;
  line->SetInset({0, 0, 15, 0});
  cell->Add(line);

  row.nameOption = new COptionUI;
  // Disabled, the option only shows the resource's name, and its disabled text color keeps that
  // name black.
  row.nameOption->SetEnabled(false);
  // The row's index: the option outlives no rebuild, so it never points
  // into the selection, which page 3 may change meanwhile.
  row.nameOption->SetTag(index);
  row.nameOption->SetFixedHeight(kTaskRowHeight);
  row.nameOption->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  row.nameOption->SetText(resource.resourceName);
  row.nameOption->SetToolTip(resource.resourceName);
  row.nameOption->SetFont(3);
  row.nameOption->SetDisabledTextColor(0xFF000000);
  row.nameOption->SetTextPadding({15, 10, 0, 0});
  line->Add(row.nameOption);

  // Only follow-reading resources get the two reading combos, which is why their box is 240 wide
  // instead of 60.
  const bool followReading = resource.moduleId == resource_kind::kFollowReadModule;
  auto* box = new ZHorizontalBox;
  box->SetFixedWidth(followReading ? 240 : 60);
  // OnSelectButton finds this row by comparing the clicked button's tag with nameOption.
  box->Add(wizard_controls::NewSelectButton(kSelectButton, resource, row.nameOption));
  AddFixedWidthSpace(box, 10);
  if (followReading) {
    // The settings page 3 stored for the resource, shown again.
    const resource_kind::Kind& kind = resource_kind::KindOf(resource.resourceType);
    row.readingTypeCombo =
        wizard_controls::NewReadingCombo(kReadingTypeCombo, 92, {0, 4, 0, 5}, kind.readingTypes, m_sSkinFolder);
    // A speekingType of 1 to 3 selects item 0 to 2, so 2 picks item 1; any other value leaves the
    // combo's initial selection.
    if (resource.speekingType >= 1 && resource.speekingType <= 3)
      row.readingTypeCombo->SelectItem(resource.speekingType - 1);
    box->Add(row.readingTypeCombo);
    AddFixedWidthSpace(box, 10);
    row.timesCombo =
        wizard_controls::NewReadingCombo(kTimesCombo, 62, {0, 5, 0, 5}, wizard_controls::kReadTimesTexts, m_sSkinFolder);
    // A readTimes of 1 to 3 picks item 0 to 2; 0 or less picks item 0, and 5 picks item 2.
    row.timesCombo->SelectItem(std::clamp(resource.readTimes - 1, 0, 2));
    box->Add(row.timesCombo);
  }
  line->Add(box);

  m_pContentList->Add(cell);
  m_rows.push_back(std::move(row));
}

// ---- what the container and the teacher do ------------------------------------------

void ForthTaskPage::Refresh() {
  HomeworkSelection& selection = HomeworkSelection::Get();
  m_summaries[0]->SetText(selection.targetSummary);
  m_summaries[1]->SetText(selection.bookName);
  // The default name depends on the chapter and the first resource, so it follows a changed
  // selection.
  m_pWorkNameEdit->SetText(publish_request::DefaultWorkName(selection));
  m_pTargetsLabel->SetText(publish_request::TargetsText(selection));
  // Uses the clock at this moment, so each forward entry gets a deadline one day after that entry.
  SetDefaultDeadline();
  BuildContentList();
  m_pMessageEdit->SetText(publish_request::kDefaultWorkMessage);
}

void ForthTaskPage::SetDefaultDeadline() {
  const SYSTEMTIME deadline = publish_request::DefaultDeadline(WizardNow());
  m_pDateCtl->SetTime(deadline);
  // The combos' index equals the hour or minute, so a deadline of 14:05 selects hour item 14 and
  // minute item 5; out-of-range fields fall back to item 0.
  m_pHourCombo->SelectItem(deadline.wHour > 23 ? 0 : deadline.wHour);
  m_pMinuteCombo->SelectItem(deadline.wMinute >= 60 ? 0 : deadline.wMinute);
}

std::int32_t ForthTaskPage::GetCompleteDate() const {
  return publish_request::CompleteDate(m_pDateCtl->GetTime(), m_pHourCombo->GetCurSel(), m_pMinuteCombo->GetCurSel());
}

void ForthTaskPage::ApplyReadingSettings() {
  // Rows are matched to chosen resources by SameResource, not by position, so the settings land on
  // the right entry even if the selection's order differs from the rows'. Every matching pair is
  // applied, and rows without reading combos pass null combos.
  for (BookResourceRecord& chosen : HomeworkSelection::Get().resources) {
    for (const ContentRow& row : m_rows) {
      if (!row.resource.SameResource(chosen)) continue;
      wizard_controls::ApplyReadingCombos(chosen, row.readingTypeCombo, row.timesCombo);
    }
  }
}

void ForthTaskPage::OnSelectButton(CControlUI* button) {
  // The button's tag is read as a COptionUI pointer and is only compared with the rows' options,
  // never dereferenced.
  const auto* option = reinterpret_cast<const COptionUI*>(button->GetTag());
  const auto found = std::find_if(m_rows.begin(), m_rows.end(),
                                  [option](const ContentRow& row) { return row.nameOption == option; });
  // A tag that matches no current row opens nothing.
  if (found == m_rows.end()) return;
  // Kept as the resource, not the button: the answer may come after the
  // rows were rebuilt.
  m_lastOpened = found->resource;
  section_chooser::OpenSectionChooser(found->resource, button->GetUserData(), nullptr);
}

void ForthTaskPage::Notify(TNotifyUI& msg) {
  if (msg.sType != "click" || !msg.pSender) return;
  const std::string& name = msg.pSender->GetName();
  if (name == kSelectButton) {
    OnSelectButton(msg.pSender);
  } else if (name == kPrevButton) {
    // Back stores the reading settings before ending the chooser, while publish ends it first.
    // Either way the settings reach the selection in this notifier, which runs before
    // HomeworkMgr's, so BuildPublishJson then sends them.
    ApplyReadingSettings();
    section_chooser::EndTasklane();
  } else if (name == kPublishButton) {
    section_chooser::EndTasklane();
    ApplyReadingSettings();
  }
}

LRESULT ForthTaskPage::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool&) {
  // Only the chooser's copy-data id is applied, and only while the page is shown, to the resource
  // remembered when the chooser was opened; bHandled is left untouched.
  if (uMsg == WM_COPYDATA && wParam == section_chooser::kSectionsCopyData && IsVisible())
    section_chooser::OnCopyData(m_lastOpened, lParam);
  return 0;
}

bool ForthTaskPage::BuildPublishJson(std::string& message) {
  const CProjectModuleController* brand = CProjectModuleController::GetInstance();
  publish_request::PageInputs inputs;
  inputs.workName = m_pWorkNameEdit->GetText();
  inputs.workMessage = m_pMessageEdit->GetText();
  inputs.workType = GetUserObj().GetCurrentService().id;
  inputs.completeDate = GetCompleteDate();
  inputs.brandId = brand->brandid;
  inputs.sourceType = brand->clientid;
  // The body is built from the selection as it stands, so ApplyReadingSettings must have run
  // first, as it does on the publish click.
  const std::string body = publish_request::BuildBody(HomeworkSelection::Get(), inputs);
  std::string answer;
  // RunBlocking is handed the page's window and the request; body and answer are captured by
  // reference and read after it returns.
  const bool published =
      ui::RunBlocking(PageWindow(), [&] { return ZWebApiObj::GetInstance()->PublishWork(body, answer); });
  // The answer becomes the message whether the request succeeded or not; HomeworkMgr shows it only
  // on failure.
  message = answer;
  return published;
}
