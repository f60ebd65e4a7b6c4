/*
 * Builds the right-hand panel of the class page, fills it from the class cache, and turns a
 * class's students into an export table. The constructor lays out, in order, the name label, the
 * teacher panel, the button row, the list header, the student list and a floating loading page.
 * ShowClass fills these for one class id. A reload runs in three steps: Reload disables the button
 * and posts a request to the panel's worker; OnPackFinish refreshes the cache on that worker and
 * posts a message to the main window; MessageHandler then stops the worker, reloads the list and
 * re-enables the buttons. Notify routes clicks to the class windows, Reload or Export.
 */
#include "account/class_detail_panel.h"

#include "account/class_window_openers.h"
#include "account/student_list_view.h"
#include "platform/win/message.h"
#include "shell/helpers_text.h"
#include "shell/project_module_controller.h"
#include "ui/loading_page.h"
#include "ui/skin_image.h"
#include "userdata/class_cache.h"
#include "userdata/user_obj.h"

namespace {

// Column order of the exported table; each row built in StudentListTable lists its cells in this
// same order, which differs from the on-screen header where the name comes before the account.
constexpr const char* kBlockHeaders[] = {"序号", "账号", "学生姓名", "试用的服务", "已开通的服务"};

// The image file is a sprite sheet with three 25 px strips stacked vertically: normal at 0–25, hot
// at 25–50, pushed at 50–75. The disabled state reuses the pushed strip. With spriteWidth 50 the
// normal source is "0,0,50,25", so a 90 px button stretches a 50 px slice, and the corner keeps
// its ends unstretched.
CButtonUI* SpriteButton(const char* name, const char* text, const std::string& file, int width, int spriteWidth,
                        const char* corner) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  button->SetFixedWidth(width);
  button->SetFixedHeight(30);
  button->SetFont(2);
  button->SetTextColor(0xffffffff);
  const std::string w = std::to_string(spriteWidth);
  button->SetNormalImage(ImageWithSource(file, ("0,0," + w + ",25").c_str(), corner));
  button->SetHotImage(ImageWithSource(file, ("0,25," + w + ",50").c_str(), corner));
  button->SetPushedImage(ImageWithSource(file, ("0,50," + w + ",75").c_str(), corner));
  button->SetDisabledImage(ImageWithSource(file, ("0,50," + w + ",75").c_str(), corner));
  button->SetDisabledTextColor(0xffdddddd);
  return button;
}

// A width of 0 or less leaves the width unfixed; the list header uses this for its two service
// columns.
CLabelUI* HeaderLabel(const char* text, int width, UINT align = DT_CENTER, int leftPadding = 0) {
  auto* label = new CLabelUI;
  label->SetText(text);
  if (width > 0) label->SetFixedWidth(width);
  label->SetFont(3);
  label->SetTextColor(0xff333333);
  label->SetTextPadding({leftPadding, 0, 0, 0});
  label->SetTextStyle(align | DT_VCENTER | DT_SINGLELINE);
  return label;
}

}  // namespace

XlsBlockTable StudentListTable(const std::string& title, const std::vector<ZStudentObj>& students) {
  XlsBlockTable table;
  table.sheetName = title;
  table.title = title;
  table.headers.assign(std::begin(kBlockHeaders), std::end(kBlockHeaders));
  // Pre-increment numbers the rows from 1, so three students get 1, 2, 3; an empty list yields a
  // table with headers and no rows.
  std::int32_t serial = 0;
  for (const ZStudentObj& student : students)
    table.rows.push_back({++serial, std::to_string(student.userId), student.userName, student.trialServiceNames,
                          student.openedServiceNames});
  return table;
}

ZClassDetailShowPanle::ZClassDetailShowPanle() {
  // Finished requests from the queue come back to this object's OnPackFinish.
  m_queue.SetOwner(this);
  // Must be set before the Build* calls below, which build their image paths from it.
  m_sSkinPath = CPaintManagerUI::GetResourcePath();

  m_pClassName = new CLabelUI;
  m_pClassName->SetName(kClassNameLabel);
  m_pClassName->SetFixedHeight(56);
  m_pClassName->SetFont(5);
  m_pClassName->SetTextColor(0xff333333);
  m_pClassName->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  Add(m_pClassName);
  Add(BuildTeacherPanel());
  AddFixedHeightSpace(this, 12);
  Add(BuildButtonRow());
  AddFixedHeightSpace(this, 12);
  Add(BuildListHeader());

  m_pStudentList = new ZStudentListView;
  m_pStudentList->SetName(kStudentList);
  Add(m_pStudentList);

  // Floating, so it takes no place in the vertical layout; Reload places it over the student
  // list's rectangle.
  m_pLoading = new ZLoadingPage;
  m_pLoading->SetName(kLoadingPage);
  m_pLoading->SetFloat(true);
  m_pLoading->SetBkColor(0xffffffff);
  m_pLoading->SetVisible(false);
  Add(m_pLoading);
}

CControlUI* ZClassDetailShowPanle::BuildTeacherPanel() {
  auto* panel = new ZHorizontalBox;
  panel->SetName(kTeacherPanel);
  panel->SetFixedHeight(50);
  panel->SetInset({16, 0, 16, 0});
  panel->SetBkImage("file='" + m_sSkinPath + "report/handlebkimage.png' corner='10,10,10,10'");
  // Fixed heights: the panel's labels are centred in its whole height.
  CLabelUI* caption = HeaderLabel("老师号:", 60, DT_LEFT);
  caption->SetFixedHeight(50);
  panel->Add(caption);
  m_pTeacherNumber = HeaderLabel("", 110, DT_LEFT);
  m_pTeacherNumber->SetFixedHeight(50);
  m_pTeacherNumber->SetName(kTeacherNumberLabel);
  m_pTeacherNumber->SetTextColor(0xff19b200);
  panel->Add(m_pTeacherNumber);
  CLabelUI* hint = HeaderLabel("(学生可以通过老师号加入班级)", 220, DT_LEFT);
  hint->SetTextColor(0xff999999);
  hint->SetFixedHeight(50);
  panel->Add(hint);
  // Pushes the modify button to the panel's right edge.
  AddFlexibleSpace(panel);
  // Not kept as a member; Notify finds it by its name.
  auto* modify = new CButtonUI;
  modify->SetName(kModifyButton);
  modify->SetText("修改班级信息");
  modify->SetFixedWidth(100);
  modify->SetFixedHeight(50);
  modify->SetFont(3);
  modify->SetTextColor(0xff0094d3);
  modify->SetHotTextColor(0xff19b200);
  panel->Add(modify);
  return panel;
}

CControlUI* ZClassDetailShowPanle::BuildButtonRow() {
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(30);
  const std::string mgr = m_sSkinPath + "ClassMgr/";
  row->Add(SpriteButton(kAddStudentButton, "添加学生", mgr + "btnclassbk.png", 90, 50, "20,2,20,2"));
  AddFixedWidthSpace(row, 12);
  // Kept, like the export button, because Reload, ShowClass and MessageHandler enable and disable
  // them; the add button is found only by name.
  m_pReloadButton = SpriteButton(kReloadButton, "刷新列表", mgr + "updatebtnbk.png", 85, 85, nullptr);
  m_pReloadButton->SetTextColor(0xff333333);
  m_pReloadButton->SetTextPadding({18, 0, 0, 0});  // clear of the arrow
  row->Add(m_pReloadButton);
  AddFixedWidthSpace(row, 12);
  m_pExportButton = SpriteButton(kExportButton, "导出学生名单", mgr + "btnclassbk.png", 110, 50, "20,2,20,2");
  row->Add(m_pExportButton);
  AddFlexibleSpace(row);
  return row;
}

CControlUI* ZClassDetailShowPanle::BuildListHeader() {
  auto* header = new ZHorizontalBox;
  header->SetFixedHeight(40);
  header->SetBkImage("file='" + m_sSkinPath + "ClassMgr/listtitle.png' corner='20,2,20,2'");
  header->Add(HeaderLabel("序号", 60));
  header->Add(HeaderLabel("学生姓名", 130, DT_LEFT, 30));
  CLabelUI* account = HeaderLabel("账号", 110, DT_LEFT, 20);
  header->Add(account);
  header->Add(HeaderLabel("试用的服务", 0));
  header->Add(HeaderLabel("已开通的服务", 0));
  header->Add(HeaderLabel("操作", 80));
  return header;
}

// Unregisters only what DoInit registered; m_bRegistered is also set only when a manager existed.
ZClassDetailShowPanle::~ZClassDetailShowPanle() {
  if (m_bRegistered && m_pManager) {
    m_pManager->RemoveNotifier(this);
    m_pManager->RemoveMessageFilter(this);
  }
  m_queue.StopWorkThread();
}

void ZClassDetailShowPanle::DoInit() {
  ZVerticalBox::DoInit();
  // The flag stops a second DoInit from registering the panel twice.
  if (m_pManager && !m_bRegistered) {
    m_pManager->AddNotifier(this);
    m_pManager->AddMessageFilter(this);
    m_bRegistered = true;
  }
}

void ZClassDetailShowPanle::ShowClass(std::int32_t classId) {
  m_nClassId = classId;
  ClassRecord record;
  // The return value is ignored; the record is used as it comes back.
  GetCachedClassById(classId, record);
  // Export is offered only when the cache holds at least one student of the class.
  m_pExportButton->SetEnabled(GetCachedStudentCount(classId) != 0);
  m_pClassName->SetText(record.className);
  const ZUserObj& user = GetUserObj();
  // The teacher number shows the user's bound mobile only for a class of type 6 or 9 whose admin
  // is the current user; in every other case the label is cleared.
  const bool ownCreated = (record.classType == 6 || record.classType == 9) && record.adminUserId == user.GetUserId();
  m_pTeacherNumber->SetText(ownCreated ? user.GetBoundMobile() : std::string());
  m_pStudentList->LoadStudents(classId);
}

void ZClassDetailShowPanle::Reload() {
  // Stays disabled until MessageHandler finishes the reload, so a second click cannot post another
  // request meanwhile.
  m_pReloadButton->SetEnabled(false);
  m_pLoading->Start(m_pStudentList->GetPos());
  m_queue.StartWorkThread();
  // The class id travels as nId and is read back in OnPackFinish.
  m_queue.PostReqPack(CReqPack(kReqRefreshClass, m_nClassId, 0));
}

// Runs on the worker; controls are not touched here, and the UI work is handed over through the
// posted message.
void ZClassDetailShowPanle::OnPackFinish(CReqPack* pack) {
  if (!pack || pack->nType != kReqRefreshClass) return;
  RefreshCachedClass(static_cast<std::int32_t>(pack->nId));
  win::PostMessage(GetMainFrameWindow(), kMsgRefreshDone, 0, 0);
}

LRESULT ZClassDetailShowPanle::MessageHandler(UINT uMsg, WPARAM, LPARAM, bool&) {
  if (uMsg != kMsgRefreshDone) return 0;
  // Stopped after each reload; Reload starts it again.
  m_queue.StopWorkThread();
  m_pLoading->Stop();
  // Reloads m_nClassId, the class shown now, which can differ from the id the request carried if
  // ShowClass ran meanwhile.
  m_pStudentList->LoadStudents(m_nClassId);
  m_pExportButton->SetEnabled(GetCachedStudentCount(m_nClassId) != 0);
  m_pReloadButton->SetEnabled(true);
  // bHandled is never set, for this message or any other.
  return 0;
}

void ZClassDetailShowPanle::Notify(TNotifyUI& msg) {
  if (msg.sType != "click" || !msg.pSender) return;
  const std::string& name = msg.pSender->GetName();
  ClassWindowOpeners& open = GetClassWindowOpeners();
  const HWND mainWnd = GetMainFrameWindow();
  if (name == kAddStudentButton) {
    open.addStudent(m_nClassId, mainWnd);
  } else if (name == kModifyButton) {
    // Only a result of 1 makes the page reload its class list: ZClassPage answers this
    // notification with a refresh load.
    if (open.modifyClass(m_nClassId, mainWnd) == 1 && m_pManager)
      m_pManager->SendNotify(this, kRefreshClassListNotify, 0, 0, true);
  } else if (name == kReloadButton) {
    Reload();
  } else if (name == kExportButton) {
    Export();
  }
}

void ZClassDetailShowPanle::Export() {
  // Returns without a dialog when the user object holds no class with this id.
  std::shared_ptr<ZClassObj> found = GetUserObj().GetClassById(m_nClassId);
  if (!found) return;
  // The sheet and the title cell keep the name whole; the file name loses
  // what file names cannot hold.
  const std::string title = found->GetRecord().className + "学生名单";
  ExportXlsBlockTable(GetMainFrameWindow(), title, StudentListTable(title, found->CopyStudents()));
}
