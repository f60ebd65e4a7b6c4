/*
 * Builds the rows of one class's student list and handles their delete buttons and service-state
 * broadcasts. ZStudentCell lays out a row: number, name with its icons, account, tried and opened
 * services, and a delete button. Show fills that row from a ZStudentObj. ZStudentListView takes
 * the row count from the class cache and each row's contents from m_students, its copy of the user
 * object's students. LoadStudents, a successful delete and a matching broadcast each refresh that
 * copy and then call ReloadData. A delete click is re-sent as kDeleteNotify to the view itself,
 * which confirms it, removes the student through a blocking call and shows a toast with the
 * outcome.
 */
#include "account/student_list_view.h"

#include "account/class_window_openers.h"
#include "platform/toolkit/thread_check.h"
#include "shell/project_module_controller.h"
#include "ui/blocking_call.h"
#include "ui/z_layout_helpers.h"
#include "userdata/class_cache.h"
#include "userdata/user_obj.h"

namespace {

constexpr DWORD kStudentTextColor = 0xff333333;

// A read-only edit one pixel shorter than the row, so the separator line below fits; a width of 0
// sets no maximum width, and long text ends in an ellipsis.
CEditUI* ReadOnlyText(const char* name, int width, RECT padding) {
  auto* edit = new CEditUI;
  edit->SetName(name);
  edit->SetFixedHeight(ZStudentCell::kRowHeight - 1);
  if (width > 0) edit->SetMaxWidth(width);
  edit->SetReadOnly(true);
  edit->SetFont(3);
  edit->SetTextColor(kStudentTextColor);
  // Read-only edits are given the same disabled colour as their normal text, so names and accounts
  // are drawn in the row's usual grey-black.
  edit->SetDisabledTextColor(kStudentTextColor);
  edit->SetTextPadding(padding);
  edit->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  edit->SetBkColor(0);
  return edit;
}

CLabelUI* CentredLabel(const char* name) {
  auto* label = new CLabelUI;
  label->SetName(name);
  label->SetFixedHeight(ZStudentCell::kRowHeight - 1);
  label->SetFont(3);
  label->SetTextColor(kStudentTextColor);
  label->SetTextPadding({4, 0, 4, 0});
  label->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  return label;
}

// A 16-pixel-high control pushed 22 down from the row top, so a 60-high row centres it; an empty
// file gives no image, which is how the 3-wide marker is made. Each starts hidden; Show decides
// visibility.
CControlUI* Icon(const char* name, const std::string& file, int width) {
  auto* icon = new CControlUI;
  icon->SetName(name);
  icon->SetFixedWidth(width);
  icon->SetFixedHeight(16);
  icon->SetPadding({0, 22, 0, 0});
  if (!file.empty()) icon->SetBkImage("file='" + file + "' corner='5,5,5,5'");
  icon->SetVisible(false);
  return icon;
}

}  // namespace

// ---- ZStudentCell -----------------------------------------------------------

ZStudentCell::ZStudentCell(const std::string& skinPath) {
  SetFixedHeight(kRowHeight);
  SetNormalColor(0xffeeeeee);
  auto* column = new ZVerticalBox;
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(kRowHeight - 1);  // the line closes the row

  m_pNumber = CentredLabel(kNumberName);
  m_pNumber->SetFixedWidth(60);
  row->Add(m_pNumber);

  auto* nameColumn = new ZHorizontalBox;
  nameColumn->SetFixedWidth(130);
  nameColumn->SetBorderColor(0xffdbdddd);
  auto* icons = new ZHorizontalBox;
  // 35 = 16 (trial icon) + 3 (marker) + 16 (opened icon), the three controls added below.
  icons->SetFixedWidth(35);
  m_pTrialIcon = Icon(kTrialIconName, skinPath + "homework/trialservice.png", 16);
  icons->Add(m_pTrialIcon);
  m_pMarker = Icon(kMarkerName, "", 3);
  icons->Add(m_pMarker);
  m_pOpenedIcon = Icon(kOpenedIconName, skinPath + "homework/vip.png", 16);
  icons->Add(m_pOpenedIcon);
  nameColumn->Add(icons);
  m_pName = ReadOnlyText(kNameName, 0, {0, 0, 4, 0});
  nameColumn->Add(m_pName);
  row->Add(nameColumn);

  m_pAccount = ReadOnlyText(kAccountName, 110, {20, 0, 4, 0});
  m_pAccount->SetFixedWidth(110);
  row->Add(m_pAccount);
  m_pTrial = CentredLabel(kTrialName);
  row->Add(m_pTrial);
  m_pOpened = CentredLabel(kOpenedName);
  row->Add(m_pOpened);

  auto* actions = new ZHorizontalBox;
  actions->SetFixedWidth(80);
  // Flexible space on both sides centres the 40-wide button in the 80-wide box.
  AddFlexibleSpace(actions);
  m_pDelete = new CButtonUI;
  m_pDelete->SetName(kDeleteName);
  m_pDelete->SetText("删除");
  m_pDelete->SetFixedWidth(40);
  m_pDelete->SetFixedHeight(30);
  m_pDelete->SetPadding({0, 15, 0, 0});
  m_pDelete->SetFont(3);
  m_pDelete->SetTextColor(0xff0094d3);
  m_pDelete->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  actions->Add(m_pDelete);
  AddFlexibleSpace(actions);
  row->Add(actions);

  column->Add(row);
  AddHLine(column, 0xffe9e9e9);
  Add(column);
}

void ZStudentCell::Show(const ZStudentObj& student, int number) {
  m_pNumber->SetText(std::to_string(number));
  m_pName->SetText(student.userName);
  m_pName->SetToolTip(student.userName);
  const std::string account = std::to_string(student.userId);
  m_pAccount->SetText(account);
  m_pAccount->SetToolTip(account);
  m_pTrial->SetText(student.trialServiceNames);
  m_pTrial->SetToolTip(student.trialServiceNames);
  m_pOpened->SetText(student.openedServiceNames);
  m_pOpened->SetToolTip(student.openedServiceNames);
  // The id goes through uint32 so a negative id is not sign-extended into the tag; Notify casts
  // wParam back to int32, so -1 becomes 0xFFFFFFFF here and -1 again there.
  m_pDelete->SetTag(static_cast<UINT_PTR>(static_cast<std::uint32_t>(student.userId)));
  m_pTrialIcon->SetVisible(student.hasTrialServices != 0);
  // The marker and the opened icon both follow hasOpenedServices; the trial icon alone follows
  // hasTrialServices.
  m_pMarker->SetVisible(student.hasOpenedServices != 0);
  m_pOpenedIcon->SetVisible(student.hasOpenedServices != 0);
}

// ---- ZStudentListView -------------------------------------------------------

ZStudentListView::ZStudentListView() {
  // Read once; every cell built later takes its icon paths from this folder.
  m_sSkinPath = CPaintManagerUI::GetResourcePath();
  BuildLayout();
}

ZStudentListView::~ZStudentListView() {
  // Removes only what DoInit registered, and only while a manager is attached.
  if (m_bRegistered && m_pManager) m_pManager->RemoveNotifier(this);
}

void ZStudentListView::DoInit() {
  ZListView::DoInit();
  SkinScrollBar();
  // The flag keeps a repeated DoInit from registering twice, and records failure so the destructor
  // does not remove an unregistered notifier.
  if (m_pManager && !m_bRegistered) m_bRegistered = m_pManager->AddNotifier(this);
}

// The count comes from the cache, not from m_students, so the two can differ (see CellForRow).
int ZStudentListView::NumberOfRowsInSection(int) { return static_cast<int>(GetCachedStudentCount(m_nClassId)); }

ZListCell* ZStudentListView::CellForRow(int, int row) {
  auto* cell = new ZStudentCell(m_sSkinPath);
  // The count comes from the cache and the rows from the class: a row past
  // the class's students stays empty.
  if (row >= 0 && static_cast<std::size_t>(row) < m_students.size()) cell->Show(m_students[row], row + 1);
  return cell;
}

// Starts from an empty vector, then takes the class's students from the user object.
void ZStudentListView::CopyStudents() {
  m_students.clear();
  GetUserObj().CopyClassStudents(m_students, m_nClassId);
}

void ZStudentListView::LoadStudents(std::int32_t classId) {
  m_nClassId = classId;
  ClassRecord record;
  GetCachedClassById(classId, record);
  if (m_pManager) {
    // The modify button belongs to the window; it shows only when the class's admin is the
    // signed-in user.
    if (CControlUI* modify = m_pManager->FindControl(kModifyButtonName))
      modify->SetVisible(record.adminUserId == GetUserObj().GetUserId());
  }
  CopyStudents();
  ReloadData();
}

// Walks the sender's ancestors, not the sender itself. Every row's delete button has the same
// name, so the name alone cannot tell which list a click came from.
bool ZStudentListView::Owns(CControlUI* control) const {
  for (CControlUI* parent = control ? control->GetParent() : nullptr; parent; parent = parent->GetParent())
    if (parent == this) return true;
  return false;
}

void ZStudentListView::Notify(TNotifyUI& msg) {
  if (msg.sType == "click" && msg.pSender && msg.pSender->GetName() == ZStudentCell::kDeleteName &&
      Owns(msg.pSender)) {
    // The student's id travels as wParam, taken from the button's tag. The delete itself runs when
    // kDeleteNotify comes back to this method with the view as sender.
    if (m_pManager) m_pManager->SendNotify(this, kDeleteNotify, msg.pSender->GetTag(), 0, true);
  } else if (msg.sType == kDeleteNotify && msg.pSender == this) {
    DeleteStudent(static_cast<std::int32_t>(msg.wParam));
  }
}

void ZStudentListView::DeleteStudent(std::int32_t userId) {
  ZStudentObj student;
  // A student no longer in the user object's class is ignored without a prompt.
  if (!GetUserObj().FindClassStudent(m_nClassId, userId, student)) return;
  ClassWindowOpeners& open = GetClassWindowOpeners();
  const HWND mainWnd = GetMainFrameWindow();
  // Only an answer of 1 from the confirmation goes on.
  if (open.confirmDelete("确定删除该学生:" + student.userName + "吗？", mainWnd) != 1) return;
  const std::int32_t classId = m_nClassId;
  // The removal runs through ui::RunBlocking with the main window as owner; the worker reads the
  // local copies of the class and user ids. Its bool decides which toast appears.
  const bool removed = ui::RunBlocking(mainWnd, [&] { return KickOutCachedStudent(classId, userId); });
  if (removed) {
    // The rows are rebuilt only after a successful removal; a failure leaves them as they were.
    CopyStudents();
    ReloadData();
    open.toast(mainWnd, "删除成功", kToastMs);
  } else {
    open.toast(mainWnd, "删除失败", kToastMs);
  }
}

int ZStudentListView::OnBroadcastMsg(sMsgInfo* msg) {
  // Returns 1 to decline. This covers other message names, other classes, and a view with no class
  // loaded (id 0), since a broadcast keyed 0 must not match it.
  if (!msg || msg->strName != kStudentServiceUpdatedMsg || msg->nKey != m_nClassId || m_nClassId == 0) return 1;
  // Delivered through the main window's 3038; before the window exists the
  // store broadcasts on the sender's thread, where no control may be touched.
  if (!toolkit::IsUiThread(m_pManager)) return 1;
  CopyStudents();
  ReloadData();
  return 0;
}
