/*
 * Builds and runs the wizard's target page. A mode row switches a tab between the class grid and a
 * by-name page. On the by-name page a class column fills a left student list, and four move
 * buttons or double-clicks shift students to a right list. Every control the page reacts to
 * carries this object's address as its tag, and Notify filters on that tag before dispatching by
 * sender pointer or name. Each move rewrites the shared summary label. The choice reaches
 * HomeworkSelection only through CollectTargets on the next button, and CheckTargets reads it back
 * from there.
 */
#include "assign/second_select_task_obj.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>

#include "assign/homework_selection.h"
#include "assign/wizard_controls.h"
#include "assign/wizard_message.h"
#include "assign/wizard_step_header.h"
#include "assign/z_state_option.h"
#include "assign/z_task_class_grade_list_view.h"
#include "ui/message_box.h"
#include "ui/z_scroll_bar_skin.h"
#include "userdata/class_cache.h"
#include "userdata/user_obj.h"

// Contents: building the page; reset and the classes; the student lists
// and their moves; the notifications; collecting and checking.

using wizard_controls::ImageOf;
using wizard_controls::kGreen;

namespace {

constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr int kScrollBarWidth = 15;

// Accepts only a whole decimal int32. Empty text, trailing characters such as "12a", or a value
// beyond the int32 range all give nullopt.
std::optional<std::int32_t> ParseId(const std::string& text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

// ---- building the page --------------------------------------------------------

SecondSelectTaskObj::SecondSelectTaskObj() : m_sSkinFolder(CPaintManagerUI::GetResourcePath()) {
  WizardStepHeader header = BuildWizardStepHeader(0, m_sSkinFolder);
  m_pSummary = header.summaries[0];
  m_pSummary2 = header.summaries[1];
  m_pSummary3 = header.summaries[2];
  Add(header.box);

  auto* body = new ZVerticalBox;
  body->SetInset({20, 0, 20, 0});
  body->Add(BuildModeRow());

  // Tab 0 is the class grid and tab 1 the by-name page. Notify and Reset select them by these
  // indices, so the order of the Add calls matters.
  m_pTab = new CTabLayoutUI;
  m_pTab->SetBorderSize(1);
  m_pTab->SetBorderColor(0xFFECECEC);
  m_pTab->SetBkColor(kWhite);
  auto* byClass = new ZVerticalBox;
  AddFixedHeightSpace(byClass, 28);
  m_pClassGrid = new ZTaskClassGradeListView;
  // The grid writes the same label that the by-name moves write. That shared label is why a mode
  // switch saves the text and later restores it.
  m_pClassGrid->SetSummaryLabel(m_pSummary);
  byClass->Add(m_pClassGrid);
  m_pTab->Add(byClass);
  m_pTab->Add(BuildByNamePage());
  m_pTab->SelectItem(0);
  body->Add(m_pTab);
  Add(body);

  AddFixedHeightSpace(this, 15);
  Add(BuildBottomRow());
  AddFixedHeightSpace(this, 33);
}

SecondSelectTaskObj::~SecondSelectTaskObj() {
  if (m_pRegisteredWith) m_pRegisteredWith->RemoveNotifier(this);
}

// The paint manager is known only once the control is in a window, so registration waits for
// DoInit. m_pRegisteredWith stops a second DoInit from adding the notifier twice, and it lets the
// destructor remove it from the same manager.
void SecondSelectTaskObj::DoInit() {
  ZVerticalBox::DoInit();
  SetBkColor(0xFFF8F8F8);
  if (m_pManager && !m_pRegisteredWith) {
    m_pManager->AddNotifier(this);
    m_pRegisteredWith = m_pManager;
  }
}

CControlUI* SecondSelectTaskObj::BuildModeRow() {
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(40);
  const std::string file = m_sSkinFolder + "tasklane/opt.png";
  // Both mode options share one group, so selecting one unselects the other. Each picture holds
  // three 40-pixel bands: normal, hot and selected.
  auto mode = [&](const char* name, const char* text) {
    auto* option = new COptionUI;
    option->SetName(name);
    option->SetText(text);
    option->SetFixedWidth(150);
    option->SetFixedHeight(40);
    option->SetGroup("settasktype");
    option->SetFont(3);
    option->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    option->SetSelectedTextColor(kWhite);
    option->SetNormalImage(ImageOf(file, "source='0,0,150,40'"));
    option->SetHotImage(ImageOf(file, "source='0,40,150,80'"));
    option->SetSelectedImage(ImageOf(file, "source='0,80,150,120'"));
    option->SetTag(reinterpret_cast<UINT_PTR>(this));
    row->Add(option);
    return option;
  };
  m_pByClass = mode(kByClassOption, "按班级布置");
  AddFixedWidthSpace(row, 5);
  m_pByName = mode(kByNameOption, "按人名布置");
  // Not in the window yet: no notification, the page starts in this mode.
  m_pByClass->Selected(true);
  return row;
}

CContainerUI* SecondSelectTaskObj::NewStudentList(DWORD background) {
  auto* list = new ZVerticalBox;
  list->SetBkColor(background);
  list->SetInset({20, 20, 5, 20});
  list->EnableScrollBar(true, false);
  if (CScrollBarUI* bar = list->GetVerticalScrollBar()) {
    bar->SetFixedWidth(kScrollBarWidth);
    SkinVScrollBar(bar, m_sSkinFolder + "App/ScrollBar/");
  }
  return list;
}

// The picture has four 26-pixel bands: normal, hot, pushed and disabled. Buttons start disabled;
// ShowClassStudents and the moves enable them as the lists fill.
CButtonUI* SecondSelectTaskObj::NewMoveButton(const char* name, const char* file) {
  const std::string path = m_sSkinFolder + file;
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetFixedWidth(40);
  button->SetFixedHeight(26);
  button->SetTag(reinterpret_cast<UINT_PTR>(this));
  button->SetNormalImage(ImageOf(path, "source='0,0,40,26'"));
  button->SetHotImage(ImageOf(path, "source='0,26,40,52'"));
  button->SetPushedImage(ImageOf(path, "source='0,52,40,78'"));
  button->SetDisabledImage(ImageOf(path, "source='0,78,40,104'"));
  button->SetEnabled(false);
  return button;
}

CControlUI* SecondSelectTaskObj::BuildMoveColumn() {
  auto* column = new ZVerticalBox;
  column->SetFixedWidth(100);
  column->SetInset({30, 0, 30, 0});
  m_pMoveAllRight = NewMoveButton("taskrightallbtn", "tasklane/dbright.png");
  m_pMoveRight = NewMoveButton("taskrightbtn", "tasklane/right.png");
  m_pMoveLeft = NewMoveButton("taskleftbtn", "tasklane/left.png");
  m_pMoveAllLeft = NewMoveButton("taskleftbtn", "tasklane/dbleft.png");
  AddFlexibleSpace(column);
  // From top to bottom: all right, right, left, all left. The flexible spaces before and after
  // centre the group vertically.
  CButtonUI* buttons[] = {m_pMoveAllRight, m_pMoveRight, m_pMoveLeft, m_pMoveAllLeft};
  for (CButtonUI* button : buttons) {
    // Apart, so that a teacher does not hit the neighbour.
    if (button != m_pMoveAllRight) AddFixedHeightSpace(column, 12);
    column->Add(button);
  }
  AddFlexibleSpace(column);
  return column;
}

CControlUI* SecondSelectTaskObj::BuildByNamePage() {
  auto* page = new ZHorizontalBox;
  page->SetInset({0, 30, 0, 0});
  AddFixedWidthSpace(page, 30);

  // In the flow, not floating over the page, and scrolling: a teacher with
  // more classes than fit the page still reaches every one.
  m_pClassColumn = new ZVerticalBox;
  m_pClassColumn->SetFixedWidth(150);
  // Capped at 600 pixels; beyond that the column scrolls instead of growing.
  m_pClassColumn->SetMaxHeight(600);
  m_pClassColumn->EnableScrollBar(true, false);
  if (CScrollBarUI* bar = m_pClassColumn->GetVerticalScrollBar()) {
    bar->SetFixedWidth(kScrollBarWidth);
    SkinVScrollBar(bar, m_sSkinFolder + "App/ScrollBar/");
  }
  page->Add(m_pClassColumn);

  auto* beside = new ZHorizontalBox;
  beside->SetInset({0, 0, 20, 20});
  auto* framed = new ZVerticalBox;
  // These lines draw only the top and left edges of the frame around the two lists.
  AddHLine(framed, 0xFFDBD4CE);
  auto* framedRow = new ZHorizontalBox;
  AddVLine(framedRow, 0xFFDBD4CE);
  auto* lists = new ZHorizontalBox;
  lists->SetInset({20, 20, 20, 0});
  m_pAvailable = NewStudentList(0xFFF6F6F6);
  lists->Add(m_pAvailable);
  lists->Add(BuildMoveColumn());
  m_pChosen = NewStudentList(0xFFFCF7F3);
  lists->Add(m_pChosen);
  framedRow->Add(lists);
  framed->Add(framedRow);
  beside->Add(framed);
  page->Add(beside);
  return page;
}

CControlUI* SecondSelectTaskObj::BuildBottomRow() {
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(40);
  // Notify finds this button by its name, while it compares the move buttons by pointer.
  CButtonUI* next = wizard_controls::NewForwardButton(kNextButton, "下一步", 119, 4, m_sSkinFolder);
  next->SetTag(reinterpret_cast<UINT_PTR>(this));
  AddFlexibleSpace(row);
  row->Add(next);
  AddFlexibleSpace(row);
  return row;
}

// ---- reset and the classes ------------------------------------------------------

void SecondSelectTaskObj::Reset() {
  // ReloadClasses clears m_pChosenClassOption, so no summary written after the reset can name an
  // earlier class.
  ReloadClasses();
  EmptyStudentLists();
  // The mode first: its change saves the label's text, which a reset
  // must not bring back in the mode by name.
  m_pByClass->Selected(true);
  m_pSummary->SetText("");
  m_pSummary->SetToolTip("");
  m_pSummary2->SetText("");
  m_pSummary3->SetText("");
  m_sSavedSummary.clear();
  m_pTab->SelectItem(0);
}

// The chosen-class pointer is dropped here because the options it may point to leave the column in
// the same call.
void SecondSelectTaskObj::ClearClassOptions() {
  m_pChosenClassOption = nullptr;
  m_classOptions.clear();
  m_pClassColumn->RemoveAll();
}

ZStateOptionUI* SecondSelectTaskObj::NewClassOption(const std::string& name, const std::string& id) {
  const std::string file = m_sSkinFolder + "tasklane/byname.png";
  auto* option = new ZStateOptionUI;
  option->SetName(kClassOptionName);
  option->SetText(name);
  option->SetToolTip(name);
  option->SetFixedWidth(150);
  option->SetFixedHeight(40);
  option->SetUserData(id);
  option->SetTag(reinterpret_cast<UINT_PTR>(this));
  option->SetGroup("classgroup");
  option->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  option->SetFont(3);
  option->SetTextPadding({10, 8, 0, 0});
  // Drawn at the picture's own size, so no corner: insets of 20,15,120,30
  // would not fit the 140 x 40 picture, and the toolkit draws nothing then.
  option->SetNormalImage(ImageOf(file, "dest='0,0,140,40' source='0,0,140,40'"));
  option->SetHotImage(ImageOf(file, "dest='0,0,140,40' source='0,40,140,80'"));
  option->SetSelectedImage(ImageOf(file, "source='0,80,150,120'"));
  return option;
}

// Walks the class cache by index. A class is listed once, and only when the user object knows it
// and it has students. Example: cache ids 7, 7, 9, where class 9 has no students, give a single
// entry, 7, in both the grid and the column.
void SecondSelectTaskObj::ReloadClasses() {
  ClearClassOptions();
  std::vector<TargetEntry> entries;
  std::unordered_set<std::int32_t> listed;
  const std::size_t count = GetCachedClassCount();
  for (std::size_t i = 0; i < count; ++i) {
    ClassRecord record;
    if (!GetCachedClassAt(i, record)) break;  // the cache shrank meanwhile
    // A class twice in the cache would be published to twice.
    if (!listed.insert(record.classId).second) continue;
    std::shared_ptr<ZClassObj> classObj = GetUserObj().GetClassById(record.classId);
    if (!classObj || classObj->GetStudentCount() == 0) continue;
    const std::string id = std::to_string(record.classId);
    entries.push_back({record.className, id});

    ZStateOptionUI* option = NewClassOption(record.className, id);
    m_pClassColumn->Add(option);
    // The 10-pixel space after each option is a child of the column too, so the column holds twice
    // as many items as there are classes. m_classOptions keeps only the options.
    AddFixedHeightSpace(m_pClassColumn, 10);
    m_classOptions.push_back(option);
  }
  // The grid is refilled and redrawn from the same list the column shows.
  m_pClassGrid->SetClasses(std::move(entries));
  m_pClassGrid->ReloadData();
  m_pClassGrid->NeedUpdate();
  Invalidate();
}

// ---- the student lists and their moves ------------------------------------------

void SecondSelectTaskObj::EmptyStudentLists() {
  // Both lists are now empty, so all four move buttons turn off.
  m_pAvailable->RemoveAll();
  m_pChosen->RemoveAll();
  m_pMoveAllRight->SetEnabled(false);
  m_pMoveRight->SetEnabled(false);
  m_pMoveLeft->SetEnabled(false);
  m_pMoveAllLeft->SetEnabled(false);
}

// The name tells Notify which list an option is in. Double-click notices let one gesture move a
// single student.
ZStateOptionUI* SecondSelectTaskObj::NewStudentOption(const char* name, const std::string& text,
                                                       const std::string& id) {
  auto* option = new ZStateOptionUI;
  option->SetName(name);
  option->SetFixedHeight(30);
  option->SetSelectedBkColor(0xFFE9E9E9);
  option->SetHotTextColor(kGreen);
  option->SetFont(3);
  option->SetText(text);
  option->SetToolTip(text);
  option->SetUserData(id);
  option->SetTag(reinterpret_cast<UINT_PTR>(this));
  option->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  option->SetTextPadding({20, 4, 0, 0});
  option->EnableDoubleClickNotify();
  return option;
}

// Both lists are emptied even when the id does not parse or the class has no students, so a bad
// choice leaves nothing to move. Afterwards only move-all-right can be on; move-right waits for a
// selection.
void SecondSelectTaskObj::ShowClassStudents(const std::string& classId) {
  EmptyStudentLists();
  std::optional<std::int32_t> id = ParseId(classId);
  if (!id) return;
  std::shared_ptr<ZClassObj> classObj = GetUserObj().GetClassById(*id);
  if (!classObj || classObj->GetStudentCount() == 0) return;
  std::vector<ZStudentObj> students;
  GetUserObj().GetClassStudents(students, *id);
  for (const ZStudentObj& student : students)
    m_pAvailable->Add(NewStudentOption(kAvailableStudentName, student.userName, std::to_string(student.userId)));
  m_pMoveAllRight->SetEnabled(!students.empty());
}

// Returns a copy, so callers may remove items from the list while walking it.
std::vector<CControlUI*> SecondSelectTaskObj::OptionsOf(CContainerUI* list) const {
  std::vector<CControlUI*> options;
  for (int i = 0; i < list->GetCount(); ++i) options.push_back(list->GetItemAt(i));
  return options;
}

std::vector<CControlUI*> SecondSelectTaskObj::SelectedOptionsOf(CContainerUI* list) const {
  std::vector<CControlUI*> selected;
  for (CControlUI* control : OptionsOf(list)) {
    auto* option = dynamic_cast<COptionUI*>(control);
    if (option && option->IsSelected()) selected.push_back(control);
  }
  return selected;
}

// Each option is created anew under newName, because the name is what Notify uses to tell left
// from right. An option no longer in the source, such as a second copy in the vector, is skipped.
void SecondSelectTaskObj::MoveOptions(const std::vector<CControlUI*>& options, CContainerUI* from,
                                      CContainerUI* to, const char* newName) {
  for (CControlUI* option : options) {
    if (from->GetItemIndex(option) < 0) continue;
    to->Add(NewStudentOption(newName, option->GetText(), option->GetUserData()));
    // Deleted after the current message: the option may be the sender.
    from->Remove(option);
  }
}

// Nothing in the left list is selected after a move, so move-right turns off. Example: with 3
// available and 1 moved, move-all-right stays on; with 1 available and 1 moved, it turns off.
void SecondSelectTaskObj::AfterMoveRight() {
  m_pMoveRight->SetEnabled(false);
  if (m_pAvailable->GetCount() == 0) m_pMoveAllRight->SetEnabled(false);
  m_pMoveAllLeft->SetEnabled(true);
  WriteSummaryWithClass();
}

// Mirror of AfterMoveRight. Its summary lists only the students, without the class name.
void SecondSelectTaskObj::AfterMoveLeft() {
  m_pMoveLeft->SetEnabled(false);
  if (m_pChosen->GetCount() == 0) m_pMoveAllLeft->SetEnabled(false);
  m_pMoveAllRight->SetEnabled(true);
  WriteStudentSummary();
}

void SecondSelectTaskObj::MoveAllRight() {
  // Every remaining option moves, so both right-pointing buttons turn off and move-all-left turns
  // on.
  MoveOptions(OptionsOf(m_pAvailable), m_pAvailable, m_pChosen, kChosenStudentName);
  m_pMoveRight->SetEnabled(false);
  m_pMoveAllRight->SetEnabled(false);
  m_pMoveAllLeft->SetEnabled(true);
  WriteSummaryWithClass();
}

void SecondSelectTaskObj::MoveSelectedRight() {
  MoveOptions(SelectedOptionsOf(m_pAvailable), m_pAvailable, m_pChosen, kChosenStudentName);
  AfterMoveRight();
}

void SecondSelectTaskObj::MoveOneRight(CControlUI* option) {
  MoveOptions({option}, m_pAvailable, m_pChosen, kChosenStudentName);
  AfterMoveRight();
}

void SecondSelectTaskObj::MoveSelectedLeft() {
  MoveOptions(SelectedOptionsOf(m_pChosen), m_pChosen, m_pAvailable, kAvailableStudentName);
  AfterMoveLeft();
}

void SecondSelectTaskObj::MoveOneLeft(CControlUI* option) {
  MoveOptions({option}, m_pChosen, m_pAvailable, kAvailableStudentName);
  AfterMoveLeft();
}

void SecondSelectTaskObj::MoveAllLeft() {
  MoveOptions(OptionsOf(m_pChosen), m_pChosen, m_pAvailable, kAvailableStudentName);
  m_pMoveLeft->SetEnabled(false);
  m_pMoveAllLeft->SetEnabled(false);
  m_pMoveAllRight->SetEnabled(true);
  // The right list is now empty, so the summary is cleared outright rather than rebuilt.
  m_pSummary->SetText("");
  m_pSummary->SetToolTip("");
}

void SecondSelectTaskObj::WriteStudentSummary() {
  std::string summary;
  for (CControlUI* option : OptionsOf(m_pChosen)) summary += option->GetText() + ";";
  m_pSummary->SetText(summary);
  m_pSummary->SetToolTip(summary);
}

// Example: with class option "Class 1" chosen and students A and B on the right, the text is
// "Class 1--A;B;".
void SecondSelectTaskObj::WriteSummaryWithClass() {
  std::string summary;
  if (m_pChosenClassOption) summary = m_pChosenClassOption->GetText() + "--";
  for (CControlUI* option : OptionsOf(m_pChosen)) summary += option->GetText() + ";";
  m_pSummary->SetText(summary);
  m_pSummary->SetToolTip(summary);
}

// ---- the notifications ------------------------------------------------------------

bool SecondSelectTaskObj::IsMine(const CControlUI* control) const {
  // A null control, or one tagged with another object's address, is ignored. Notices from other
  // pages sharing the manager never act here.
  return control && control->GetTag() == reinterpret_cast<UINT_PTR>(this);
}

// True only when neither mode holds a choice. A late class-list notice rebuilds the classes just
// then, so it never wipes a choice already made.
bool SecondSelectTaskObj::NothingChosen() const {
  return m_pClassGrid->GetChosenClasses().empty() && !m_pChosenClassOption && m_pChosen->GetCount() == 0;
}

void SecondSelectTaskObj::Notify(TNotifyUI& msg) {
  // The class page fills the class cache on its worker after sign-in; a
  // wizard shown before that found no class to list.
  if (msg.sType == kClassListLoadedNotify) {
    if (msg.wParam == 1 && NothingChosen()) ReloadClasses();
    return;
  }
  CControlUI* sender = msg.pSender;
  if (!IsMine(sender)) return;
  // Options are recreated on every move, so students are matched by name rather than by pointer.
  const std::string name = sender->GetName();
  if (msg.sType == UI_NOTIFY_SELECTCHANGED) {
    if (sender == m_pByClass) {
      // The option losing its selection also sends a notice; only the one gaining it acts.
      if (!m_pByClass->IsSelected()) return;
      // On entering class mode, the by-name summary is saved and the label cleared for the grid.
      // Entering by-name mode restores it below.
      m_sSavedSummary = m_pSummary->GetText();
      m_pSummary->SetText("");
      m_pSummary->SetToolTip("");
      m_pTab->SelectItem(0);
    } else if (sender == m_pByName) {
      if (!m_pByName->IsSelected()) return;
      m_pSummary->SetText(m_sSavedSummary);
      m_pSummary->SetToolTip(m_sSavedSummary);
      m_pTab->SelectItem(1);
    } else if (name == kAvailableStudentName) {
      m_pMoveRight->SetEnabled(!SelectedOptionsOf(m_pAvailable).empty());
    } else if (name == kChosenStudentName) {
      m_pMoveLeft->SetEnabled(!SelectedOptionsOf(m_pChosen).empty());
    } else if (name == kClassOptionName) {
      // Selecting a class option refills the left list and drops whatever students were on the
      // right.
      auto* option = dynamic_cast<COptionUI*>(sender);
      if (!option || !option->IsSelected()) return;
      m_pChosenClassOption = option;
      ShowClassStudents(option->GetUserData());
    }
    return;
  }
  // A double-click moves that one student to the other side.
  if (msg.sType == ZStateOptionUI::kDoubleClickNotify) {
    if (name == kAvailableStudentName)
      MoveOneRight(sender);
    else if (name == kChosenStudentName)
      MoveOneLeft(sender);
    return;
  }
  if (msg.sType != UI_NOTIFY_CLICK) return;
  if (sender == m_pMoveAllRight)
    MoveAllRight();
  else if (sender == m_pMoveRight)
    MoveSelectedRight();
  else if (sender == m_pMoveLeft)
    MoveSelectedLeft();
  else if (sender == m_pMoveAllLeft)
    MoveAllLeft();
  else if (name == kNextButton)
    CollectTargets();
}

// ---- collecting and checking ------------------------------------------------------

void SecondSelectTaskObj::CollectTargets() {
  // Every call starts from no targets and empty lists, so a second click keeps nothing from an
  // earlier choice.
  HomeworkSelection& selection = HomeworkSelection::Get();
  selection.publishType = HomeworkSelection::kNoTargets;
  selection.classes.clear();
  selection.students.clear();
  if (m_pByClass->IsSelected()) {
    // In class mode the grid's chosen classes are the targets; with none chosen the publish type
    // stays kNoTargets.
    selection.classes = m_pClassGrid->GetChosenClasses();
    if (!selection.classes.empty()) selection.publishType = HomeworkSelection::kWholeClasses;
    return;
  }
  if (!m_pByName->IsSelected()) return;
  // In name mode the selected class option goes into classes. The publish type is set only when at
  // least one student was moved right, so a class chosen without students still gives kNoTargets.
  for (ZStateOptionUI* option : m_classOptions)
    if (option->IsSelected()) selection.classes.push_back({option->GetText(), option->GetUserData()});
  for (CControlUI* option : OptionsOf(m_pChosen))
    selection.students.push_back({option->GetText(), option->GetUserData()});
  if (!selection.students.empty()) selection.publishType = HomeworkSelection::kStudentsOfOneClass;
}

bool SecondSelectTaskObj::CheckTargets() {
  // Reads HomeworkSelection, not the controls, so the result reflects the last CollectTargets. The
  // warning box gets this page's window as parent when the page has a manager.
  if (HomeworkSelection::Get().publishType != HomeworkSelection::kNoTargets) return true;
  ShowWizardMessage(m_pManager ? m_pManager->GetPaintWindow() : nullptr, kNoTargetsMessage, MB_FLAG_WARNING);
  return false;
}

std::string SecondSelectTaskObj::GetTargetSummary() const { return m_pSummary->GetText(); }
