/*
 * Feeds a flow view with one option cell per class and keeps the chosen class ids in a set that
 * outlives the cells. CellAt builds a fresh option whose tag is this view and whose user data is
 * the class id. Notify, registered with the paint manager in DoInit, catches that option's
 * selection changes, updates the set and rewrites the summary label.
 */
#include "assign/z_task_class_grade_list_view.h"

#include <utility>

#include "assign/wizard_controls.h"
#include "assign/z_task_class_grade_element.h"
#include "platform/toolkit/paint_manager.h"

// The view is its own data source, and the skin path is read once here.
ZTaskClassGradeListView::ZTaskClassGradeListView() : m_sSkinFolder(CPaintManagerUI::GetResourcePath()) {
  SetHorizontalGap(20);
  SetVerticalGap(10);
  SetDataSource(this);
}

ZTaskClassGradeListView::~ZTaskClassGradeListView() {
  // Uses the stored manager rather than m_pManager, so the notifier is removed from the manager
  // DoInit added it to.
  if (m_pRegisteredWith) m_pRegisteredWith->RemoveNotifier(this);
}

void ZTaskClassGradeListView::DoInit() {
  ZFlowView::DoInit();
  // Registers only once, even if DoInit runs again.
  if (m_pManager && !m_pRegisteredWith) {
    m_pManager->AddNotifier(this);
    m_pRegisteredWith = m_pManager;
  }
}

void ZTaskClassGradeListView::SetClasses(std::vector<TargetEntry> classes) {
  m_classes = std::move(classes);
  m_chosen.clear();
}

std::vector<TargetEntry> ZTaskClassGradeListView::GetChosenClasses() const {
  std::vector<TargetEntry> chosen;
  for (const TargetEntry& entry : m_classes)
    if (IsChosen(entry.id)) chosen.push_back(entry);
  return chosen;
}

std::string ZTaskClassGradeListView::BuildSummary() const {
  std::string summary;
  for (std::size_t i = 0; i < m_classes.size(); ++i) {
    // With classes A, B and C where A and C are chosen, the result is "A;C".
    if (!IsChosen(m_classes[i].id)) continue;
    summary += m_classes[i].name;
    if (i + 1 != m_classes.size()) summary += ";";
  }
  return summary;
}

int ZTaskClassGradeListView::NumberOfCells() { return static_cast<int>(m_classes.size()); }

SIZE ZTaskClassGradeListView::CellSize() { return {kCellWidth, kCellHeight}; }

CControlUI* ZTaskClassGradeListView::CellAt(int index) {
  // An out-of-range index gives no cell.
  if (index < 0 || index >= NumberOfCells()) return nullptr;
  const TargetEntry& entry = m_classes[static_cast<std::size_t>(index)];
  const std::string image = m_sSkinFolder + "tasklane/byclass.png";
  auto* option = new ZStateOptionUI;
  option->SetName(kOptionName);
  option->SetFixedHeight(kCellHeight);
  option->SetTextPadding({8, 0, 25, 0});
  option->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  option->SetSelectedBkColor(0xFFFF0000);
  option->SetNormalImage(wizard_controls::ImageOf(image, "source='0,0,190,40'"));
  option->SetHotImage(wizard_controls::ImageOf(image, "source='0,40,190,80'"));
  option->SetSelectedImage(wizard_controls::ImageOf(image, "source='0,80,190,120'"));
  option->SetText(entry.name);
  option->SetToolTip(entry.name);
  option->SetUserData(entry.id);
  option->SetFont(3);
  option->SetHotTextColor(wizard_controls::kGreen);
  // Tagging the option with this view lets Notify ignore every other sender.
  option->SetTag(reinterpret_cast<UINT_PTR>(this));
  // Before the cell joins the window: no notification, the choice is
  // already what it shows.
  option->Selected(IsChosen(entry.id));
  return new ZTaskClassGradeElement(option);
}

void ZTaskClassGradeListView::Notify(TNotifyUI& msg) {
  if (!msg.pSender || msg.pSender->GetTag() != reinterpret_cast<UINT_PTR>(this)) return;
  if (msg.sType != UI_NOTIFY_SELECTCHANGED) return;
  auto* option = dynamic_cast<COptionUI*>(msg.pSender);
  if (!option) return;
  // The set ignores a repeated insert and an erase of an absent id, so repeated notifications
  // leave the choice unchanged.
  if (option->IsSelected())
    m_chosen.insert(option->GetUserData());
  else
    m_chosen.erase(option->GetUserData());
  // Without a label the choice is still recorded.
  if (!m_pSummary) return;
  const std::string summary = BuildSummary();
  m_pSummary->SetToolTip(summary);
  m_pSummary->SetText(summary);
}
