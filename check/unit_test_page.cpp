/*
 * Runs the unit-test list page and routes events to the matching row: row clicks, menu choices,
 * window messages from the user object, and the copy manager's callbacks. LoadPage posts a request
 * that carries a load number. OnPackFinish runs on the worker: it reads the class list and that
 * page's unit tests and hands a LoadedPage through m_handover to OnListLoaded, which drops any
 * result that is not from the newest load. Click handlers read the row's index in m_items from the
 * button's tag and the row's key from the button's user data. The notifier and message filter are
 * added in DoInit once a manager exists, and removed in the destructor after the load worker
 * stops.
 */
#include "check/unit_test_page.h"

#include <utility>

#include "check/check_page_openers.h"
#include "check/detail_unit_test_work_page.h"
#include "check/synchronous_prompt_wnd.h"
#include "check/unit_test_element.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "shell/helpers_data_paths.h"
#include "shell/project_module_controller.h"
#include "store/work_records_db.h"
#include "ui/auto_msg_box.h"
#include "ui/blank_page_display.h"
#include "ui/loading_page.h"
#include "ui/menu.h"
#include "ui/z_layout_helpers.h"
#include "userdata/class_obj.h"
#include "userdata/delete_task.h"
#include "userdata/new_work_query_agent.h"
#include "userdata/recv_detail.h"
#include "userdata/user_obj.h"

namespace {

constexpr DWORD kUnitListGreen = 0xff19b200;
constexpr UINT kUnitListQuestionFlags = 6;
constexpr UINT kUnitListToastMs = 1000;
constexpr UINT kUnitListStopDeleteToastMs = 1500;

// Returns an empty name when the user object has no record for the class.
std::string UnitListClassName(std::int32_t classId) {
  ClassRecord record;
  return GetUserObj().GetClassRecord(classId, record) ? record.className : std::string();
}

// Returns 0 for an unknown class, so that row's count reads "n / 0".
long UnitListClassSize(std::int32_t classId) {
  auto found = GetUserObj().GetClassById(classId);
  return found ? static_cast<long>(found->GetStudentCount()) : 0;
}

}  // namespace

// BuildUI runs in the body, after every member is initialised, so the list box and menu images get
// the captured resource path.
ZUnitTestPage::ZUnitTestPage() : m_sResourcePath(CPaintManagerUI::GetResourcePath()) {
  BuildUI();
  // Copy reports can reach OnSyncProgress and OnWorkCopyState from here on, before DoInit gives
  // the handover its target.
  GetWorkSynchronizMng().RegisterNotify(this);
}

ZUnitTestPage::~ZUnitTestPage() {
  // The handler hands over through members: the worker ends first.
  m_loads.Stop();
  // Removal happens only if DoInit registered the page with a manager.
  if (m_bRegistered && m_pManager) {
    m_pManager->RemoveMessageFilter(this);
    m_pManager->RemoveNotifier(this);
  }
  // Waits for a listener call in progress; the handover dies after this.
  GetWorkSynchronizMng().UnRegisterNotify(this);
}

void ZUnitTestPage::DoInit() {
  CContainerUI::DoInit();
  // m_bRegistered keeps a second DoInit from adding the notifier and filter twice.
  if (m_pManager && !m_bRegistered) {
    // Handed-over calls are posted to the paint window, so they run on that window's thread.
    m_handover.SetTarget(m_pManager->GetPaintWindow());
    m_pManager->AddNotifier(this);
    m_pManager->AddMessageFilter(this);
    m_bRegistered = true;
  }
}

HWND ZUnitTestPage::MainWindow() const {
  // Falls back to the page's own paint window when there is no main frame window.
  if (HWND main = GetMainFrameWindow()) return main;
  return m_handover.Target();
}

CControlUI* ZUnitTestPage::FindInWindow(const char* name) const {
  // Searches the whole window, not only this page, which is how ShowList reaches the check page's
  // left column.
  return m_pManager ? m_pManager->FindControl(name) : nullptr;
}

// ---- building ----------------------------------------------------------------

void ZUnitTestPage::BuildUI() {
  auto* root = new ZVerticalBox;
  root->SetBkColor(0xffffffff);

  // The list page, the detail page and the loading overlay are siblings under root; ShowList and
  // ShowDetail switch the first two by name.
  auto* listPage = new ZVerticalBox;
  listPage->SetName(kListPage);
  listPage->SetInset({20, 0, 10, 20});
  auto* title = NewLabel("答题卡作业", 4, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kUnitListGreen);
  title->SetFixedHeight(70);
  listPage->Add(title);
  listPage->Add(BuildListBox());
  AddFixedHeightSpace(listPage, 20);
  auto* barBox = new ZHorizontalBox;
  barBox->SetFixedHeight(45);
  m_pPageBar = new ZPageControlUI(this);
  m_pPageBar->SetBkColor(0xffffffff);
  m_pPageBar->SetFixedHeight(45);
  m_pPageBar->SetInset({0, 0, 0, 10});
  // The page bar stays hidden until ShowPageCount gets a loaded page count.
  m_pPageBar->SetVisible(false);
  barBox->Add(m_pPageBar);
  listPage->Add(barBox);
  root->Add(listPage);

  auto* detail = new ZDetailUnitTestWorkPage;
  detail->SetName(ZDetailUnitTestWorkPage::kName);
  detail->SetVisible(false);
  root->Add(detail);

  m_pLoading = new ZLoadingPage;
  m_pLoading->SetName(kLoadingPage);
  m_pLoading->SetBkColor(0xfff1f1f1);
  // It floats so that Start can lay it over the list box at the position passed in.
  m_pLoading->SetFloat(true);
  m_pLoading->SetVisible(false);
  root->Add(m_pLoading);
  Add(root);
}

CControlUI* ZUnitTestPage::BuildListBox() {
  // The free helper returns the box, its list and the blank and load-failed parts that
  // ShowLoadState later drives.
  m_listBox = ::BuildListBox(m_sResourcePath, kBlankPage, kLoadFailedLabel, kLoadFailedText);
  m_pList = m_listBox.list;
  return m_listBox.box;
}

// ---- loading -------------------------------------------------------------------

void ZUnitTestPage::ReloadFirstPage() {
  m_nPageCount = 0;
  m_pPageBar->SetVisible(false);
  LoadPage(1);
}

void ZUnitTestPage::LoadPage(int page) {
  // When the queue refuses to start, nothing is asked for.
  if (!m_loads.Start()) return;
  // nId carries the page; nExtra receives the load number further down.
  CReqPack request(kReqLoadPage, page, 0);
  // An identical request still waiting would bring the same rows, so no new load number is issued
  // and the overlay is not restarted.
  if (EqualLoadWaits(request)) return;
  // One running ends first and its result is dropped.
  m_loads.DropWaiting();
  // Example: load 4 is asked for, then load 5. If load 4's result arrives after that, OnListLoaded
  // compares 4 with 5 and drops it.
  request.nExtra = ++m_nNewestLoad;
  m_nNewestPage = page;
  // The overlay covers the list box's current position until OnListLoaded of the newest load stops
  // it.
  m_pLoading->Start(m_listBox.box->GetPos());
  m_loads.Post(request);
}

bool ZUnitTestPage::EqualLoadWaits(const CReqPack& request) {
  // Only the newest load can wait (each load drops those before it). One
  // already running may have read the list before a change: it does not
  // stand for a load asked for now.
  return request.nId == m_nNewestPage && m_nStartedLoad.load() != m_nNewestLoad && m_loads.Has(request);
}

void ZUnitTestPage::OnPackFinish(CReqPack* pack) {
  // Runs on the worker thread; requests of other types are ignored.
  if (!pack || pack->nType != kReqLoadPage) return;
  // Recorded before any reading, so EqualLoadWaits on the UI thread stops treating this load as
  // waiting; the member is atomic for that cross-thread read.
  m_nStartedLoad = pack->nExtra;
  LoadedPage loaded;
  loaded.load = pack->nExtra;
  loaded.page = static_cast<std::int32_t>(pack->nId);
  std::vector<ClassRecord> classes;
  // Only a result of 1 counts as a known class list; any other result flags the load as failed.
  const bool classesKnown = GetUserObj().RefreshClassList(classes, false) == 1;
  for (const ClassRecord& cls : classes)
    loaded.classIds += (loaded.classIds.empty() ? "" : ",") + std::to_string(cls.classId);
  std::vector<UnitTestWorkRecord> tests;
  const int result =
      GetUserObj().GetClassUnitTestWorks(tests, loaded.classIds, loaded.page, kPageSize, loaded.pageCount);
  // The page reads as failed if either the class list or the unit-test query did not return 1.
  loaded.failed = !classesKnown || result != 1;
  for (const UnitTestWorkRecord& test : tests)
    loaded.items.push_back({test.codeId, test.classId, test.resourceName, 0, 0});
  // Handled is called before the hand-over; the worker writes none of the page's list members,
  // only the moved LoadedPage.
  m_loads.Handled();
  // The result is moved into the closure, so the UI thread owns it when OnListLoaded runs.
  m_handover.Post([this, loaded = std::move(loaded)]() mutable { OnListLoaded(std::move(loaded)); });
}

void ZUnitTestPage::OnListLoaded(LoadedPage loaded) {
  // A stale result is discarded without stopping the overlay, which stays up for the newest load.
  if (loaded.load != m_nNewestLoad) return;
  m_loads.StopIfIdle();
  m_pLoading->Stop();
  m_items = std::move(loaded.items);
  m_classIds = std::move(loaded.classIds);
  // Rows are read-only when the program runs from a removable disk.
  FillRows(IsRunFromRemovableDisk());
  // Offline, the cache answers; a refusal there is an empty cache.
  m_listBox.ShowLoadState(m_items.empty(), loaded.failed && !GetUserObj().IsOffline());
  ShowPageCount(*m_pPageBar, m_nPageCount, loaded.pageCount);
}

// ---- rows ------------------------------------------------------------------------

void ZUnitTestPage::FillRows(bool readOnly) {
  if (!m_pList) return;
  // Every old row is destroyed here, so any row pointer held across this call must be looked up
  // again, as OnMoreClick does.
  m_pList->RemoveAll();
  m_pList->SetScrollPos({0, 0});
  ZUserObj& user = GetUserObj();
  // i is the row's index in m_items. It reaches the row's buttons through SetWorkKeys and the
  // cancel-copy tag, and the click handlers check it with ValidRow.
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    const UnitTestListItem& item = m_items[i];
    auto* row = new CUnitTestElement;
    const std::string key = UnitTestRowKey(item.classId, item.codeId);
    row->SetUnitTest(item.codeId, item.classId, item.name);
    // Received counts come from local correct results; the expected count is the class size.
    row->SetCounts(CountUnitTestCorrectResults(item.codeId, item.classId), UnitListClassSize(item.classId));
    row->SetClassName(UnitListClassName(item.classId));
    // Named by its key before it joins the window, as the self-study rows
    // are: a name given inside the window costs a walk of its tree.
    row->SetName(key);
    row->SetUserData(key);
    row->SetWorkKeys(key, static_cast<std::int32_t>(i));
    row->GetCancelCopyButton()->SetTag(i);
    DeleteTask deleting;
    RecvDetail receiving;
    sWorkSyncInfo copying;
    // States are tried in order. A pending local delete wins even when read-only; otherwise
    // read-only shows plain actions, then an existing receive job, then a copy state, and idle
    // when none applies.
    if (user.GetDeleteLocalUnitTestState(item.classId, item.codeId, deleting) == 1) {
      row->ShowDeleteState(deleting);
    } else if (readOnly) {
      row->ShowActions();
    } else if (user.GetUnitTestRecvDetail(item.classId, item.codeId, receiving) == 1) {
      row->ShowReceiveState(receiving);
      // An ended receive job also shows the idle state with the item's new-work count.
      if (receiving.nState == RecvDetail::kStateEnded) row->ShowIdle(item.newCount);
    } else if (GetWorkSynchronizMng().GetUnitTestCopyState(item.classId, item.codeId, copying) == 1) {
      row->ShowCopyState(copying.nState);
      // The copy folder goes on the cancel button, so copy reports and OnCancelCopyClick can find
      // this row through FindRowByCopyKey.
      row->GetCancelCopyButton()->SetUserData(copying.strFolder);
    } else {
      row->ShowIdle(item.newCount);
    }
    if (readOnly) row->GetReceiveButton()->SetVisible(false);
    // Read-only rows are 160 px tall; other rows are 180 px with a right padding of 10.
    row->SetFixedHeight(readOnly ? 160 : 180);
    if (!readOnly) row->SetPadding({0, 0, 10, 0});
    m_pList->Add(row);
  }
}

// A linear search on user data; it returns null for an empty key or when no row on the current
// page matches.
CUnitTestElement* ZUnitTestPage::FindRow(const std::string& key) const {
  if (!m_pList || key.empty()) return nullptr;
  for (int i = 0; i < m_pList->GetCount(); ++i) {
    auto* row = dynamic_cast<CUnitTestElement*>(m_pList->GetItemAt(i));
    if (row && row->GetUserData() == key) return row;
  }
  return nullptr;
}

// The same search, matched on the copy folder stored on each row's cancel-copy button.
CUnitTestElement* ZUnitTestPage::FindRowByCopyKey(const std::string& copyKey) const {
  if (!m_pList || copyKey.empty()) return nullptr;
  for (int i = 0; i < m_pList->GetCount(); ++i) {
    auto* row = dynamic_cast<CUnitTestElement*>(m_pList->GetItemAt(i));
    if (row && row->GetCancelCopyButton()->GetUserData() == copyKey) return row;
  }
  return nullptr;
}

// ---- clicks ------------------------------------------------------------------------

void ZUnitTestPage::Notify(TNotifyUI& msg) {
  // Only clicks are handled, and the sender's control name picks the action.
  if (msg.sType != "click" || !msg.pSender) return;
  CControlUI& sender = *msg.pSender;
  const std::string& name = sender.GetName();
  if (name == CUnitTestElement::kViewButton) {
    ShowDetail(static_cast<int>(sender.GetTag()));
  } else if (name == CUnitTestElement::kReceiveButton) {
    OnReceiveClick(sender, false);
  } else if (name == kBackButton) {
    ShowList();
  } else if (name == CUnitTestElement::kMoreButton) {
    OnMoreClick(sender, msg.ptMouse);
  } else if (name == CUnitTestElement::kReceiveAgainButton) {
    OnReceiveClick(sender, true);
  } else if (name == CUnitTestElement::kStopReceiveButton) {
    OnStopReceiveClick(sender);
  } else if (name == CUnitTestElement::kStopDeleteButton) {
    OnStopDeleteClick(sender);
  } else if (name == CUnitTestElement::kCancelCopyButton) {
    OnCancelCopyClick(sender.GetUserData());
  }
}

void ZUnitTestPage::ShowList() {
  if (CControlUI* list = FindInWindow(kListPage)) list->SetVisible(true);
  if (CControlUI* left = FindInWindow(kLeftColumn)) left->SetVisible(true);
  if (CControlUI* detail = FindInWindow(ZDetailUnitTestWorkPage::kName)) detail->SetVisible(false);
}

void ZUnitTestPage::ShowDetail(int index) {
  // An index out of range does nothing; the item is taken from m_items by that index.
  if (!ValidRow(index)) return;
  if (CControlUI* list = FindInWindow(kListPage)) list->SetVisible(false);
  if (CControlUI* left = FindInWindow(kLeftColumn)) left->SetVisible(false);
  auto* detail = dynamic_cast<ZDetailUnitTestWorkPage*>(FindInWindow(ZDetailUnitTestWorkPage::kName));
  if (!detail) return;
  detail->SetVisible(true);
  detail->ShowWork(m_items[static_cast<std::size_t>(index)]);
}

void ZUnitTestPage::OnReceiveClick(CControlUI& button, bool again) {
  const int index = static_cast<int>(button.GetTag());
  // The row switches to waiting before the index is checked; a retry passes false to ShowWaiting.
  if (CUnitTestElement* row = FindRow(button.GetUserData())) row->ShowWaiting(!again);
  if (!ValidRow(index)) return;
  UnitTestListItem& item = m_items[static_cast<std::size_t>(index)];
  // A first collection clears the new-work count in both the item and the query agent; a retry
  // keeps both.
  if (!again) {
    item.newCount = 0;
    GetNewWorkQueryAgent().ResetUnitTestCount(item.codeId, item.classId);
  }
  GetUserObj().StartRecvUnitTest(item.classId, item.codeId);
}

void ZUnitTestPage::OnStopReceiveClick(CControlUI& button) {
  CUnitTestElement* row = FindRow(button.GetUserData());
  // A failed collection has nothing to stop: back to the actions.
  if (row && row->GetReceiveAgainButton()->IsVisible()) row->ShowActions();
  const int index = static_cast<int>(button.GetTag());
  if (!ValidRow(index)) return;
  const UnitTestListItem& item = m_items[static_cast<std::size_t>(index)];
  // The stop request goes out whenever the index is valid, including for a row that the previous
  // line reset to its actions.
  GetUserObj().StopRecvUnitTest(item.classId, item.codeId);
}

void ZUnitTestPage::OnStopDeleteClick(CControlUI& button) {
  CUnitTestElement* row = FindRow(button.GetUserData());
  const int index = static_cast<int>(button.GetTag());
  if (!row || !ValidRow(index)) return;
  const UnitTestListItem& item = m_items[static_cast<std::size_t>(index)];
  // Only a result of 1 restores the actions; any other result leaves the delete state and shows a
  // 1.5 s message.
  if (GetUserObj().CancelDeleteLocalUnitTest(item.classId, item.codeId) == 1)
    row->ShowActions();
  else
    ShowAutoMessage(MainWindow(), "取消失败！", kUnitListStopDeleteToastMs);
}

void ZUnitTestPage::OnCancelCopyClick(const std::string& copyKey) {
  if (CUnitTestElement* row = FindRowByCopyKey(copyKey)) CancelRowCopy(MainWindow(), *row, copyKey);
}

void ZUnitTestPage::OnMoreClick(CControlUI& button, POINT clickPoint) {
  // The index is kept for the menu's actions, which arrive later as WM_MENU_ITEM_CHOSEN and read
  // m_nMenuRow.
  m_nMenuRow = static_cast<int>(button.GetTag());
  const std::string key = button.GetUserData();
  if (CUnitTestElement* row = FindRow(key)) row->SetMenuOpen(true);
  POINT at = clickPoint;
  // The click point arrives in the paint window's client coordinates; without a window it is used
  // unconverted.
  if (CWindowWnd* window = m_pManager ? CWindowWnd::FromHandle(m_pManager->GetPaintWindow()) : nullptr)
    window->ClientToScreen(&at);
  ShowMoreMenu(at);
  // The menu was modal: the rows may have been rebuilt meanwhile.
  if (CUnitTestElement* again = FindRow(key)) again->SetMenuOpen(false);
}

void ZUnitTestPage::ShowMoreMenu(POINT screenPoint) {
  ZMenuUI menu;
  menu.SetMenuId(kMenuId);
  menu.SetWidth(110);
  menu.SetBkImage("file='" + m_sResourcePath + "homework/menuitem_bk.png' corner='5,5,5,5'");
  // The folder item appears only when the system setting loadFailedWork is non-zero.
  if (GetUserObj().GetSystemSetting().loadFailedWork != 0)
    menu.AddMenuItem("所在文件夹", "", static_cast<UINT>(kItemOpenFolder));
  menu.AddMenuItem("删除作业", "", static_cast<UINT>(kItemDelete));
  sWorkSyncInfo copying;
  if (ValidRow(m_nMenuRow)) {
    const UnitTestListItem& item = m_items[static_cast<std::size_t>(m_nMenuRow)];
    // The copy item is offered only when the copy manager reports a copy state for this unit test.
    if (GetWorkSynchronizMng().GetUnitTestCopyState(item.classId, item.codeId, copying) == 1)
      menu.AddMenuItem("拷贝到U盘", "", static_cast<UINT>(kItemCopy));
  }
  // The menu opens 10 px below the click.
  screenPoint.y += 10;
  GetCheckPageOpeners().menu(MainWindow(), menu, screenPoint);
}

// ---- the menu's actions ------------------------------------------------------------

void ZUnitTestPage::OpenWorkFolder() {
  if (!ValidRow(m_nMenuRow)) return;
  const UnitTestListItem& item = m_items[static_cast<std::size_t>(m_nMenuRow)];
  OpenFolderOrTell(MainWindow(), GetUnitTestFolderOf(GetUserObj().GetUserId(), {item.codeId, item.classId}));
}

void ZUnitTestPage::DeleteWork() {
  // The upload check comes first, so a delete is refused during an upload even for a stale row.
  if (RefuseWhileUploading(MainWindow(), kUploadBeforeDelete)) return;
  if (!ValidRow(m_nMenuRow)) return;
  // A copy: the list may be reloaded while the question waits for its answer.
  const UnitTestListItem item = m_items[static_cast<std::size_t>(m_nMenuRow)];
  const std::string question = "确定要删除'" + item.name + "'作业?";
  // Only an answer of 1 starts the delete; its progress and end return as kMsgFolderDeleteProgress
  // and kMsgLocalDeleteDone.
  if (GetCheckPageOpeners().messageBox(MainWindow(), "提示", question, kUnitListQuestionFlags, 0) != 1) return;
  GetUserObj().StartDeleteLocalUnitTest(item.classId, item.codeId);
}

void ZUnitTestPage::CopyToUDisk() {
  if (!ValidRow(m_nMenuRow) || !m_pList) return;
  const UnitTestListItem& item = m_items[static_cast<std::size_t>(m_nMenuRow)];
  sWorkSyncInfo copying;
  // Without a copy state there is no folder to copy.
  if (GetWorkSynchronizMng().GetUnitTestCopyState(item.classId, item.codeId, copying) != 1) return;
  // With no target drive, the prompt opened with 1 is shown and no copy starts.
  if (GetWorkSynchronizMng().GetTargetDrive().empty()) {
    GetCheckPageOpeners().prompt(MainWindow(), 1);
    return;
  }
  // The row is found by key rather than by list position.
  if (CUnitTestElement* row = FindRow(UnitTestRowKey(item.classId, item.codeId))) {
    row->ShowCopyWaiting(copying.strFolder);
    row->GetCancelCopyButton()->SetUserData(copying.strFolder);
  }
  // The prompt is ensured before StartCopy, so the progress that follows has a window to show in.
  m_prompt.Ensure(MainWindow());
  GetWorkSynchronizMng().StartCopy(copying.strFolder);
}

// ---- copy reports: the copy worker hands them over ----------------------------------

void ZUnitTestPage::OnSyncProgress(std::int32_t percent) {
  // Runs on the copy worker; the percent is copied into the closure and shown on the UI thread.
  m_handover.Post([this, percent] { m_prompt.ShowProgress(MainWindow(), percent); });
}

void ZUnitTestPage::OnWorkCopyState(const std::string& folder, std::int32_t state, std::int32_t percent) {
  // folder is captured by value, because the referenced string need not outlive the listener call.
  m_handover.Post([this, folder, state, percent] { ShowWorkCopyState(folder, state, percent); });
}

void ZUnitTestPage::ShowWorkCopyState(const std::string& folder, std::int32_t state, std::int32_t percent) {
  // FindRowByCopyKey gives null when no row on this page copies that folder; ShowTaskState
  // receives the null as is.
  m_prompt.ShowTaskState(FindRowByCopyKey(folder), state, percent);
}

// ---- window messages ----------------------------------------------------------------

CUnitTestElement* ZUnitTestPage::RecvRow(WPARAM taskId, RecvDetail& task) const {
  // The receive job is looked up by the message's task id, and jobs of any kind other than unit
  // test are ignored.
  if (GetUserObj().FindRecvDetailByOwner(static_cast<std::int32_t>(taskId), task) != 1) return nullptr;
  if (task.nKind != RecvDetail::kKindUnitTest) return nullptr;
  return FindRow(UnitTestRowKey(task.nClassID, task.nCodeID));
}

CUnitTestElement* ZUnitTestPage::DeleteRow(WPARAM taskId, DeleteTask& task) const {
  if (GetUserObj().GetDeleteTaskByOwner(static_cast<std::int32_t>(taskId), task) != 1) return nullptr;
  // Only delete tasks with an empty work id are mapped to rows here.
  if (!task.strWorkId.empty()) return nullptr;
  return FindRow(UnitTestRowKey(task.nClassID, task.nCodeID));
}

void ZUnitTestPage::OnReceiveProgress(WPARAM taskId, LPARAM percent) {
  RecvDetail task;
  if (CUnitTestElement* row = RecvRow(taskId, task)) ShowReceiveProgress(*row, percent);
}

void ZUnitTestPage::OnReceiveFinished(WPARAM taskId, LPARAM counts) {
  RecvDetail task;
  CUnitTestElement* row = RecvRow(taskId, task);
  if (!row) return;
  ShowReceiveFinished(*row, counts);
  // After ShowReceiveFinished handles the message's counts, the row's label is set from the job's
  // detail and student counts.
  row->SetCounts(task.nDetailCount, task.nStudentCount);
}

void ZUnitTestPage::OnReceiveFailed(WPARAM taskId) {
  RecvDetail task;
  if (CUnitTestElement* row = RecvRow(taskId, task)) ShowReceiveFailed(*row, task);
}

void ZUnitTestPage::OnDeleteProgress(WPARAM taskId, LPARAM percent) {
  DeleteTask task;
  if (CUnitTestElement* row = DeleteRow(taskId, task)) ShowDeleteProgress(*row, percent);
}

void ZUnitTestPage::OnDeleteFinished(WPARAM taskId) {
  DeleteTask task;
  if (GetUserObj().GetDeleteTaskByOwner(static_cast<std::int32_t>(taskId), task) != 1 || !task.strWorkId.empty())
    return;
  // Finished even off the current page: a task left behind would show its
  // row as deleting on every later load.
  GetUserObj().FinishDeleteLocalUnitTest(task.nClassID, task.nCodeID);
  CUnitTestElement* row = FindRow(UnitTestRowKey(task.nClassID, task.nCodeID));
  if (!row) return;
  ShowDeleteFinished(*row);
  // After the delete nothing is received, so the label shows 0 against the class size.
  row->SetCounts(0, UnitListClassSize(task.nClassID));
  ShowAutoMessage(MainWindow(), "删除成功", kUnitListToastMs);
  // When running from a removable disk, the list is reloaded from page 1.
  if (IsRunFromRemovableDisk()) ReloadFirstPage();
}

LRESULT ZUnitTestPage::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool&) {
  switch (uMsg) {
    case ZUserObj::kMsgCorrectProgress:
      OnReceiveProgress(wParam, lParam);
      break;
    case ZUserObj::kMsgRecvStopped:
      OnReceiveFinished(wParam, lParam);
      break;
    case ZUserObj::kMsgRecvFailed:
      OnReceiveFailed(wParam);
      break;
    case ZUserObj::kMsgFolderDeleteProgress:
      OnDeleteProgress(wParam, lParam);
      break;
    case ZUserObj::kMsgLocalDeleteDone:
      OnDeleteFinished(wParam);
      break;
    case WM_MENU_ITEM_CHOSEN:
      // Other menus send the same message; only choices from kMenuId are acted on.
      if (wParam != kMenuId) break;
      if (lParam == kItemOpenFolder) OpenWorkFolder();
      if (lParam == kItemDelete) DeleteWork();
      if (lParam == kItemCopy) CopyToUDisk();
      break;
    case WM_SIZE:
      // The loading overlay is refitted to the main window on each resize.
      FitLoadingPage(*m_pLoading, MainWindow());
      break;
    default:
      break;
  }
  // Every page sees every message: none is marked handled.
  return 0;
}
