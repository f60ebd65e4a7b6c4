/*
 * Shows one page of published homework batches and lets the teacher collect, view, delete, recall
 * or copy each class's work. Loading runs in one direction. ReloadFirstPage or OnPageChanged sets
 * the wanted page and arms a delay timer. OnTimer posts a request to the load worker.
 * OnPackFinish, on the worker, stores the result in a locked slot and posts kMsgListLoaded to the
 * main window. MessageHandler then passes it to OnListLoaded, which takes the slot and rebuilds
 * the rows. Receive and delete progress come from the user object as window messages. Copy reports
 * come from the sync manager and are moved onto the window's thread through the hand-over. The
 * menu's actions read the work and batch ids stored when the menu opened.
 */
#include "check/online_work_page.h"

#include <utility>

#include "check/check_page_openers.h"
#include "check/online_work_element.h"
#include "check/synchronous_data_page.h"
#include "check/synchronous_prompt_wnd.h"
#include "check/tab_online_work_page.h"
#include "check/work_list_helpers.h"
#include "platform/desktop/open_address.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "shell/helpers_data_paths.h"
#include "shell/helpers_text.h"
#include "shell/project_module_controller.h"
#include "ui/auto_msg_box.h"
#include "ui/blank_page_display.h"
#include "ui/blocking_call.h"
#include "ui/loading_page.h"
#include "ui/menu.h"
#include "ui/skin_image.h"
#include "ui/z_layout_helpers.h"
#include "userdata/user_obj.h"

namespace {

constexpr DWORD kListGreen = 0xff19b200;
constexpr UINT kListBoxFlagsQuestion = 6;
constexpr UINT kListToastMs = 1000;
constexpr UINT kListStopDeleteToastMs = 1500;
// Height of each content line; AddBatchRow sizes the contents list and the whole row from it.
constexpr int kListContentHeight = 30;
// The blank picture's height with a little room around it.
constexpr int kListFolderModuleMyJob = 1;

// Writes the date and the week-and-time text of a publication time given in seconds into the row's
// two labels.
void ListSetPublishTime(COnLineWorkElement& row, std::int64_t seconds) {
  const DateAndWeekTime time = SplitDateTimeWeek(seconds);
  row.GetDateLabel()->SetText(time.date);
  row.GetTimeLabel()->SetText(time.weekTime);
}

}  // namespace

std::string MyJobFolderAddress(long userId, const std::string& workId) {
  // Empty for an id that is no plain name, as for a delete or a recall.
  const std::string folder = GetHomeworkFolder(userId, kListFolderModuleMyJob, workId);
  return folder.empty() ? std::string() : FolderFileAddress(folder);
}

// Registers with the sync manager at once, so copy reports can arrive before DoInit sets the
// hand-over's target window.
ZOnLineWorkPage::ZOnLineWorkPage() : m_sResourcePath(CPaintManagerUI::GetResourcePath()) {
  BuildUI();
  GetWorkSynchronizMng().RegisterNotify(this);
}

ZOnLineWorkPage::~ZOnLineWorkPage() {
  // The handler writes the hand-over slot: the worker ends first, after the
  // load it may be in; loads still waiting are of no use any more.
  m_loads.Stop();
  if (m_bRegistered && m_pManager) {
    m_pManager->RemoveMessageFilter(this);
    m_pManager->RemoveNotifier(this);
  }
  // Killed after the filters go, so no timer fires into a page being torn down.
  m_loadTimer.KillTimer();
  // Waits for a listener call in progress; the handover dies after this.
  GetWorkSynchronizMng().UnRegisterNotify(this);
}

void ZOnLineWorkPage::DoInit() {
  CContainerUI::DoInit();
  if (m_pManager && !m_bRegistered) {
    // The paint window becomes the hand-over's target, so copy reports posted from other threads
    // run on this window's thread.
    m_handover.SetTarget(m_pManager->GetPaintWindow());
    m_pManager->AddNotifier(this);
    m_pManager->AddMessageFilter(this);
    m_bRegistered = true;
  }
}

HWND ZOnLineWorkPage::MainWindow() const {
  // The main frame is preferred. Before it exists, the page's own paint window receives posted
  // messages and owns dialogs.
  if (HWND main = GetMainFrameWindow()) return main;
  return m_handover.Target();
}

CControlUI* ZOnLineWorkPage::FindInWindow(const char* name) const {
  return m_pManager ? m_pManager->FindControl(name) : nullptr;
}

// ---- building ----------------------------------------------------------------

void ZOnLineWorkPage::BuildUI() {
  auto* root = new ZVerticalBox;
  root->SetBkColor(0xffffffff);

  auto* listPage = new ZVerticalBox;
  // Named so that ShowWorkDetail can find and hide the list through the manager while the detail
  // tab is shown.
  listPage->SetName(kListPage);
  listPage->SetInset({20, 0, 10, 20});
  auto* title = NewLabel("我布置的作业", 4, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kListGreen);
  title->SetFixedHeight(70);
  listPage->Add(title);
  listPage->Add(BuildListBox());
  AddFixedHeightSpace(listPage, 20);
  m_pPageBarBox = new ZHorizontalBox;
  m_pPageBarBox->SetFixedHeight(45);
  m_pPageBar = new ZPageControlUI(this);
  m_pPageBar->SetBkColor(0xffffffff);
  m_pPageBar->SetFixedHeight(45);
  m_pPageBar->SetInset({0, 0, 0, 10});
  // Hidden until a load reports its page count; ReloadFirstPage hides it again.
  m_pPageBar->SetVisible(false);
  m_pPageBarBox->Add(m_pPageBar);
  listPage->Add(m_pPageBarBox);
  root->Add(listPage);

  // The detail view starts hidden and is shown by ShowWorkDetail;
  // ZJobFolderPage::ShowMyHomeworkPage finds it by kTabPage and sends it back to the list.
  auto* tab = new ZTabOnLineWorkPage;
  tab->SetName(kTabPage);
  tab->SetVisible(false);
  root->Add(tab);

  m_pLoading = new ZLoadingPage;
  m_pLoading->SetName(kLoadingPage);
  m_pLoading->SetBkColor(0xfff1f1f1);
  // Floats over the list; OnTimer places it over the list box and WM_SIZE refits it.
  m_pLoading->SetFloat(true);
  m_pLoading->SetVisible(false);
  root->Add(m_pLoading);
  Add(root);
}

CControlUI* ZOnLineWorkPage::BuildListBox() {
  // The leading :: calls the free function of the same name, not this member. The box and the list
  // are kept so that load states can be shown on the box.
  m_listBox = ::BuildListBox(m_sResourcePath, kBlankPage, kLoadFailedLabel, kLoadFailedText);
  m_pList = m_listBox.list;
  return m_listBox.box;
}

// ---- loading -------------------------------------------------------------------

void ZOnLineWorkPage::ReloadFirstPage() {
  // A new count of zero makes ShowPageCount treat the next answer's page count as new.
  m_nPageCount = 0;
  m_pPageBar->SetVisible(false);
  m_nNextPage = 1;
  ArmLoadTimer();
}

void ZOnLineWorkPage::OnPageChanged(int page) {
  m_nNextPage = page;
  ArmLoadTimer();
}

void ZOnLineWorkPage::ArmLoadTimer() {
  // An armed timer stays: a burst of changes loads only the last page.
  if (m_loadTimer.nTimerId != 0) return;
  m_loadTimer.pOwner = this;
  m_loadTimer.SetTimer(kLoadDelayMs);
}

// Only this page's load timer counts. It is killed first, so each timer firing sends at most one
// request.
void ZOnLineWorkPage::OnTimer(UINT_PTR timerId, DWORD) {
  if (timerId != m_loadTimer.nTimerId) return;
  m_loadTimer.KillTimer();
  // If the worker does not start, nothing is asked and no overlay appears.
  if (!m_loads.Start()) return;
  // Requests still queued for older pages are dropped; only the latest wanted page goes out.
  m_loads.DropWaiting();
  // Recorded before posting, so OnListLoaded can tell this answer from earlier ones still on their
  // way.
  m_nAskedPage = m_nNextPage;
  const CReqPack request(kReqLoadPage, m_nNextPage, 0);
  // The same page already queued or running is not posted twice, and the overlay is not restarted.
  if (m_loads.Has(request)) return;
  // The box, not the list: a list hidden by an empty page keeps a stale place.
  m_pLoading->Start(m_listBox.box->GetPos());
  m_loads.Post(request);
}

// Runs on the load worker. It reads the page from the database and returns before touching any
// control.
void ZOnLineWorkPage::OnPackFinish(CReqPack* pack) {
  if (!pack || pack->nType != kReqLoadPage) return;
  LoadedPage loaded;
  // The request's id is the page number posted by OnTimer.
  loaded.page = static_cast<std::int32_t>(pack->nId);
  const int result = GetUserObj().GetPublishWorkRecords(loaded.batches, loaded.page, loaded.pageCount);
  // Only a result of 1 counts as success; anything else shows the load-failed state unless the
  // user is offline.
  loaded.failed = result != 1;
  // Copied out before the move hands loaded to the slot; the posted message carries only these two
  // numbers.
  const std::int32_t page = loaded.page;
  const std::int32_t pageCount = loaded.pageCount;
  {
    std::lock_guard hold(m_loadedLock);
    m_loaded = std::move(loaded);
  }
  // Marked handled before the message is posted, so the worker is free by the time OnListLoaded
  // calls StopIfIdle.
  m_loads.Handled();
  win::PostMessage(MainWindow(), kMsgListLoaded, static_cast<WPARAM>(page), pageCount);
}

void ZOnLineWorkPage::OnListLoaded(int page, int pageCount) {
  // An answer for a page asked for before the last one is not shown; the
  // slot may hold the last one's already and keeps it for its own 0x7FB.
  if (page != m_nAskedPage) return;
  LoadedPage loaded;
  {
    std::lock_guard hold(m_loadedLock);
    // The slot may already hold a different page than this message names; that page's own message
    // will claim it.
    if (m_loaded.page != page) return;
    loaded = std::move(m_loaded);
    // Emptied, so a repeated message for the same page finds nothing and returns.
    m_loaded = LoadedPage{};
  }
  m_loads.StopIfIdle();
  m_pLoading->Stop();
  // The page's batches are kept for FindBatch and FindClassWork, which menu actions and clicks use
  // later.
  m_batches = std::move(loaded.batches);
  // From a removable disk the rows are 40 high and show only actions; otherwise the collection and
  // copy states are shown.
  if (IsRunFromRemovableDisk())
    FillRowsReadOnly();
  else
    FillRows();
  // Offline, the cache answers; a refusal there is an empty cache.
  m_listBox.ShowLoadState(m_batches.empty(), loaded.failed && !GetUserObj().IsOffline());
  ShowPageCount(*m_pPageBar, m_nPageCount, pageCount);
}

// ---- rows ------------------------------------------------------------------------

void ZOnLineWorkPage::FillRows() { FillRowsOf(false); }

void ZOnLineWorkPage::FillRowsReadOnly() { FillRowsOf(true); }

// Rebuilds every row from m_batches and scrolls to the top, so no row or scroll position survives
// from the previous page.
void ZOnLineWorkPage::FillRowsOf(bool readOnly) {
  if (!m_pList) return;
  m_pList->RemoveAll();
  m_pList->SetScrollPos({0, 0});
  const int classRowHeight = readOnly ? 40 : 60;
  for (const PublishedWorkRecord& batch : m_batches) {
    COnLineWorkElement* batchRow = AddBatchRow(batch, classRowHeight);
    CListUI* classes = batchRow->GetClassList();
    for (std::size_t j = 0; j < batch.workList.size(); ++j) {
      const PublishedWorkTarget& work = batch.workList[j];
      auto* row = new CChildrenElement(classRowHeight);
      // The row and its buttons carry the work id and batch id, which FindClassRow and Notify use
      // to find it again.
      row->SetUserData(work.workId);
      // The batch id sits in the cancel-copy button's tag. Its user data gets the copy folder,
      // which is the key FindClassRowByCopyKey searches for.
      row->GetCancelCopyButton()->SetTag(static_cast<UINT_PTR>(batch.batchId));
      row->SetClassName(work.reviceObject);
      row->SetWorkKeys(work.workId, batch.batchId);
      // With three works, j = 0 and 1 get a line below them and j = 2 does not.
      row->ShowBottomLine(j + 1 < batch.workList.size());
      DeleteTask deleting;
      RecvDetail receiving;
      sWorkSyncInfo copying;
      // A pending local delete wins over everything, even in read-only mode. Next comes read-only,
      // then a running collection, then a copy, and otherwise the row is idle.
      if (GetUserObj().GetDeleteLocalMyJobState(work.workId, deleting) == 1) {
        row->ShowDeleteState(deleting);
      } else if (readOnly) {
        row->ShowActions();
      } else if (GetUserObj().GetRecvState(work.workId, receiving) == 1) {
        row->ShowReceiveState(receiving);
      } else if (GetWorkSynchronizMng().GetWorkCopyState(work.workId, copying) == 1) {
        row->ShowCopyState(copying.nState);
        row->GetCancelCopyButton()->SetUserData(copying.strFolder);
      } else {
        row->ShowIdle();
      }
      classes->Add(row);
    }
  }
}

COnLineWorkElement* ZOnLineWorkPage::AddBatchRow(const PublishedWorkRecord& batch, int classRowHeight) {
  auto* row = new COnLineWorkElement;
  // The tag holds the batch id, which FindBatchRow matches.
  row->SetTag(static_cast<UINT_PTR>(batch.batchId));
  row->GetContentList()->RemoveAll();
  row->GetClassList()->RemoveAll();
  row->GetNameLabel()->SetText(batch.workName);
  row->GetNameLabel()->SetToolTip(batch.workName);
  ListSetPublishTime(*row, batch.publishDate);
  for (std::size_t i = 0; i < batch.workContents.size(); ++i) {
    const WorkInfo4& content = batch.workContents[i];
    auto* label = new CListLabelElementUI;
    label->SetFixedHeight(kListContentHeight);
    label->SetText(GetFollowReadModuleTitle(content) + content.resourceName);
    label->SetToolTip(content.resourceName);
    // The tag is the content's index within the batch.
    label->SetTag(i);
    row->GetContentList()->Add(label);
  }
  const int contents = static_cast<int>(batch.workContents.size()) * kListContentHeight;
  const int classes = static_cast<int>(batch.workList.size()) * classRowHeight;
  row->GetContentList()->SetFixedHeight(contents);
  row->GetClassList()->SetFixedHeight(classes);
  // Title bar and header (80) and the frame's inset (20) around the taller
  // of the two columns; the contents column keeps 30 to spare.
  row->SetFixedHeight(contents + kListContentHeight < classes ? classes + 100 : contents + 130);
  row->SetPadding({0, 0, 10, 0});
  m_pList->Add(row);
  return row;
}

// Searches only the rows on screen; a batch on another page gives null.
COnLineWorkElement* ZOnLineWorkPage::FindBatchRow(std::int32_t batchId) const {
  if (!m_pList) return nullptr;
  for (int i = 0; i < m_pList->GetCount(); ++i) {
    auto* row = dynamic_cast<COnLineWorkElement*>(m_pList->GetItemAt(i));
    if (row && row->GetTag() == static_cast<UINT_PTR>(batchId)) return row;
  }
  return nullptr;
}

CChildrenElement* ZOnLineWorkPage::FindClassRow(std::int32_t batchId, const std::string& workId) const {
  COnLineWorkElement* batchRow = FindBatchRow(batchId);
  if (!batchRow) return nullptr;
  CListUI* classes = batchRow->GetClassList();
  for (int i = 0; i < classes->GetCount(); ++i) {
    auto* row = dynamic_cast<CChildrenElement*>(classes->GetItemAt(i));
    if (row && row->GetUserData() == workId) return row;
  }
  return nullptr;
}

CChildrenElement* ZOnLineWorkPage::FindClassRowByCopyKey(const std::string& copyKey) const {
  // An empty key returns null without a search.
  if (!m_pList || copyKey.empty()) return nullptr;
  for (int i = 0; i < m_pList->GetCount(); ++i) {
    auto* batchRow = dynamic_cast<COnLineWorkElement*>(m_pList->GetItemAt(i));
    if (!batchRow) continue;
    CListUI* classes = batchRow->GetClassList();
    for (int j = 0; j < classes->GetCount(); ++j) {
      auto* row = dynamic_cast<CChildrenElement*>(classes->GetItemAt(j));
      if (row && row->GetCancelCopyButton()->GetUserData() == copyKey) return row;
    }
  }
  return nullptr;
}

// Returns a default record when the batch is not on this page, so callers then see an empty name
// and a default service type.
PublishedWorkRecord ZOnLineWorkPage::FindBatch(std::int32_t batchId) const {
  for (const PublishedWorkRecord& batch : m_batches)
    if (batch.batchId == batchId) return batch;
  return {};
}

PublishedWorkTarget ZOnLineWorkPage::FindClassWork(std::int32_t batchId, const std::string& workId) const {
  for (const PublishedWorkRecord& batch : m_batches) {
    if (batch.batchId != batchId) continue;
    for (const PublishedWorkTarget& work : batch.workList)
      if (work.workId == workId) return work;
  }
  return {};
}

// ---- clicks ------------------------------------------------------------------------

void ZOnLineWorkPage::Notify(TNotifyUI& msg) {
  if (msg.sType != "click" || !msg.pSender) return;
  CControlUI& sender = *msg.pSender;
  const std::string& name = sender.GetName();
  // The clicked button carries the work id in its user data and the batch id in its tag. View,
  // menu and cancel-copy clicks need no row lookup.
  const std::string workId = sender.GetUserData();
  const auto batchId = static_cast<std::int32_t>(sender.GetTag());
  if (name == CChildrenElement::kViewButton) {
    ShowWorkDetail(batchId, workId);
    return;
  }
  if (name == CChildrenElement::kMoreButton) {
    OnMoreClick(sender, msg.ptMouse);
    return;
  }
  if (name == CChildrenElement::kCancelCopyButton) {
    OnCancelCopyClick(workId);
    return;
  }
  const bool ours = name == CChildrenElement::kReceiveButton || name == CChildrenElement::kReceiveAgainButton ||
                    name == CChildrenElement::kStopReceiveButton || name == CChildrenElement::kStopDeleteButton;
  // Clicks on other controls, such as the page bar, end here untouched.
  if (!ours) return;
  CChildrenElement* row = FindClassRow(batchId, workId);
  // Each of the four remaining buttons changes the row's state, so a click whose row is no longer
  // listed does nothing.
  if (!row) return;
  if (name == CChildrenElement::kReceiveButton) {
    OnReceiveClick(*row, workId, batchId);
  } else if (name == CChildrenElement::kReceiveAgainButton) {
    row->ShowWaiting(false);
    // A new collection is started with the same ids as a first receive.
    GetUserObj().StartRecvMyFixUpJob(workId, batchId);
  } else if (name == CChildrenElement::kStopReceiveButton) {
    OnStopReceiveClick(*row, workId);
  } else {
    OnStopDeleteClick(*row, workId);
  }
}

void ZOnLineWorkPage::ShowWorkDetail(std::int32_t batchId, const std::string& workId) {
  // The batch is copied before the list is hidden and is handed to the detail tab together with
  // the class's work.
  const PublishedWorkRecord batch = FindBatch(batchId);
  if (CControlUI* list = FindInWindow(kListPage)) list->SetVisible(false);
  if (CControlUI* left = FindInWindow(kLeftColumn)) left->SetVisible(false);
  auto* tab = dynamic_cast<ZTabOnLineWorkPage*>(FindInWindow(kTabPage));
  if (!tab) return;
  tab->SetVisible(true);
  tab->ShowWork(FindClassWork(batchId, workId), batch);
}

void ZOnLineWorkPage::OnReceiveClick(CChildrenElement& row, const std::string& workId, std::int32_t batchId) {
  row.ShowWaiting(true);
  GetUserObj().StartRecvMyFixUpJob(workId, batchId);
}

void ZOnLineWorkPage::OnStopReceiveClick(CChildrenElement& row, const std::string& workId) {
  // A failed collection has nothing to stop: back to the actions.
  if (row.GetReceiveAgainButton()->IsVisible()) {
    row.ShowActions();
    return;
  }
  GetUserObj().StopRecvMyFixUpJob(workId);
}

void ZOnLineWorkPage::OnStopDeleteClick(CChildrenElement& row, const std::string& workId) {
  // Only a result of 1 from the cancel brings the actions back; the row otherwise keeps showing
  // the delete.
  if (GetUserObj().CancelDeleteLocalMyJob(workId) == 1)
    row.ShowActions();
  else
    ShowAutoMessage(MainWindow(), "取消失败！", kListStopDeleteToastMs);
}

void ZOnLineWorkPage::OnCancelCopyClick(const std::string& copyKey) {
  // The key is the copy folder that CopyToUDisk or FillRowsOf stored on the button.
  if (CChildrenElement* row = FindClassRowByCopyKey(copyKey)) CancelRowCopy(MainWindow(), *row, copyKey);
}

void ZOnLineWorkPage::OnMoreClick(CControlUI& button, POINT clickPoint) {
  // Kept in members because the chosen item comes back later as WM_MENU_ITEM_CHOSEN, and the
  // actions read these ids.
  m_menuWorkId = button.GetUserData();
  m_menuBatchId = static_cast<std::int32_t>(button.GetTag());
  CChildrenElement* row = FindClassRow(m_menuBatchId, m_menuWorkId);
  if (row) row->SetMenuOpen(true);
  // At the click point, which the menu gets in screen coordinates.
  POINT at = clickPoint;
  if (CWindowWnd* window = m_pManager ? CWindowWnd::FromHandle(m_pManager->GetPaintWindow()) : nullptr)
    window->ClientToScreen(&at);
  ShowMoreMenu(at);
  // The menu was modal: the rows may have been rebuilt meanwhile.
  if (CChildrenElement* again = FindClassRow(m_menuBatchId, m_menuWorkId)) again->SetMenuOpen(false);
}

void ZOnLineWorkPage::ShowMoreMenu(POINT screenPoint) {
  ZMenuUI menu;
  menu.SetMenuId(kMenuId);
  menu.SetWidth(110);
  menu.SetBkImage("file='" + m_sResourcePath + "homework/menuitem_bk.png' corner='5,5,5,5'");
  ZUserObj& user = GetUserObj();
  // Open-folder and delete appear only when the loadFailedWork setting is nonzero. Recall needs an
  // online session that is not run from a removable disk. Copy needs a known copy state.
  const bool localItems = user.GetSystemSetting().loadFailedWork != 0;
  if (localItems) {
    menu.AddMenuItem("所在文件夹", "", static_cast<UINT>(kItemOpenFolder));
    menu.AddMenuItem("删除作业", "", static_cast<UINT>(kItemDelete));
  }
  if (!IsRunFromRemovableDisk() && !user.IsOffline()) menu.AddMenuItem("撤回作业", "", static_cast<UINT>(kItemRecall));
  sWorkSyncInfo copying;
  if (GetWorkSynchronizMng().GetWorkCopyState(m_menuWorkId, copying) == 1)
    menu.AddMenuItem("拷贝到U盘", "", static_cast<UINT>(kItemCopy));
  // Opens the menu 10 pixels below the click point.
  screenPoint.y += 10;
  GetCheckPageOpeners().menu(MainWindow(), menu, screenPoint);
}

// ---- the menu's actions ------------------------------------------------------------

void ZOnLineWorkPage::OpenWorkFolder() {
  // Nothing opens for a work of which nothing is kept here.
  const std::string address = MyJobFolderAddress(GetUserObj().GetUserId(), m_menuWorkId);
  if (!address.empty()) desktop::OpenAddress(address);
}

bool ZOnLineWorkPage::UploadRunning(const char* refusal) { return RefuseWhileUploading(MainWindow(), refusal); }

void ZOnLineWorkPage::RecallWork() {
  if (UploadRunning(kUploadBeforeRecall)) return;
  // Copied so that the blocking call and its lambda work on a fixed id.
  const std::string workId = m_menuWorkId;
  const std::string question =
      "确定要撤回'" + FindBatch(m_menuBatchId).workName + "作业'? 取消后的作业将不在列表中显示";
  // Any answer but 1 from the box leaves the work untouched.
  if (GetCheckPageOpeners().messageBox(MainWindow(), "提示", question, kListBoxFlagsQuestion, 0) != 1) return;
  // The recall runs without freezing the window. A result of 0 is failure and any other value
  // success, after which the list reloads from page one.
  const int recalled = ui::RunBlocking(MainWindow(), [&workId] { return GetUserObj().DeleteMyFixUpJob(workId); });
  if (recalled == 0) {
    ShowAutoMessage(MainWindow(), "撤回失败", kListToastMs);
    return;
  }
  ShowAutoMessage(MainWindow(), "撤回成功", kListToastMs);
  ReloadFirstPage();
}

void ZOnLineWorkPage::DeleteWork() {
  if (UploadRunning(kUploadBeforeDelete)) return;
  const std::string question = "确定要删除'" + FindBatch(m_menuBatchId).workName + "'作业?";
  if (GetCheckPageOpeners().messageBox(MainWindow(), "提示", question, kListBoxFlagsQuestion, 0) != 1) return;
  // The delete runs in the background, and its progress and end come back as
  // kMsgFolderDeleteProgress and kMsgLocalDeleteDone.
  GetUserObj().StartDeleteLocalMyJob(m_menuWorkId, m_menuBatchId);
}


void ZOnLineWorkPage::CopyToUDisk() {
  sWorkSyncInfo copying;
  // Only a work the sync manager has copy information for can be copied.
  if (GetWorkSynchronizMng().GetWorkCopyState(m_menuWorkId, copying) != 1) return;
  // With no target drive, the prompt with argument 1 is shown and no copy starts.
  if (GetWorkSynchronizMng().GetTargetDrive().empty()) {
    GetCheckPageOpeners().prompt(MainWindow(), 1);
    return;
  }
  if (CChildrenElement* row = FindClassRow(m_menuBatchId, m_menuWorkId)) {
    row->ShowCopyWaiting(copying.strFolder);
    // Stores the folder as the row's copy key, so later copy reports and the cancel button find
    // this row.
    row->GetCancelCopyButton()->SetUserData(copying.strFolder);
  }
  // The prompt is made sure to exist before the copy starts, so the first progress report has
  // somewhere to go.
  m_prompt.Ensure(MainWindow());
  GetWorkSynchronizMng().StartCopy(copying.strFolder);
}

// ---- copy reports: the copy worker hands them over ----------------------------------

void ZOnLineWorkPage::OnSyncProgress(std::int32_t percent) {
  // Called by the sync manager's copy worker. The hand-over runs the lambda on the window's
  // thread, where controls may be touched.
  m_handover.Post([this, percent] { ShowSyncProgress(percent); });
}

void ZOnLineWorkPage::OnWorkCopyState(const std::string& folder, std::int32_t state, std::int32_t percent) {
  // The folder is captured by value, so the string outlives the caller's report.
  m_handover.Post([this, folder, state, percent] { ShowWorkCopyState(folder, state, percent); });
}

void ZOnLineWorkPage::ShowSyncProgress(std::int32_t percent) { m_prompt.ShowProgress(MainWindow(), percent); }

void ZOnLineWorkPage::ShowWorkCopyState(const std::string& folder, std::int32_t state, std::int32_t percent) {
  // The row is null when the copied work is not on the current page; the prompt receives it as it
  // is.
  m_prompt.ShowTaskState(FindClassRowByCopyKey(folder), state, percent);
}

// ---- window messages ----------------------------------------------------------------

CChildrenElement* ZOnLineWorkPage::RecvRow(WPARAM taskId, RecvDetail& task) const {
  // The message's task id names a receive task. Its nTag is the batch id and its strKey the work
  // id. Null when the task is gone or its row is not on this page.
  if (GetUserObj().FindRecvDetailByOwner(static_cast<std::int32_t>(taskId), task) != 1) return nullptr;
  return FindClassRow(task.nTag, task.strKey);
}

CChildrenElement* ZOnLineWorkPage::DeleteRow(WPARAM taskId, DeleteTask& task) const {
  if (GetUserObj().GetDeleteTaskByOwner(static_cast<std::int32_t>(taskId), task) != 1) return nullptr;
  return FindClassRow(task.nTag, task.strWorkId);
}

void ZOnLineWorkPage::OnReceiveProgress(WPARAM taskId, LPARAM percent) {
  RecvDetail task;
  if (CChildrenElement* row = RecvRow(taskId, task)) ShowReceiveProgress(*row, percent);
}

void ZOnLineWorkPage::OnReceiveFinished(WPARAM taskId, LPARAM counts) {
  RecvDetail task;
  CChildrenElement* row = RecvRow(taskId, task);
  if (!row) return;
  ShowReceiveFinished(*row, counts);
  // Both lookups give defaults when the batch left the page, and the member fetch then runs with
  // default class and service values.
  const PublishedWorkTarget work = FindClassWork(task.nTag, task.strKey);
  const std::int32_t serviceType = FindBatch(task.nTag).serviceType;
  const std::string workId = task.strKey;
  // Fills the user object's member cache; the answer itself is not needed.
  ui::RunBlocking(MainWindow(), [&] {
    std::vector<WorkMemberRecord> members;
    GetUserObj().GetWorkMembers(workId, members, work.classId, serviceType);
  });
}

void ZOnLineWorkPage::OnReceiveFailed(WPARAM taskId) {
  RecvDetail task;
  if (CChildrenElement* row = RecvRow(taskId, task)) ShowReceiveFailed(*row, task);
}

void ZOnLineWorkPage::OnDeleteProgress(WPARAM taskId, LPARAM percent) {
  DeleteTask task;
  if (CChildrenElement* row = DeleteRow(taskId, task)) ShowDeleteProgress(*row, percent);
}

void ZOnLineWorkPage::OnDeleteFinished(WPARAM taskId) {
  DeleteTask task;
  // A task that is gone or has no work id is ignored.
  if (GetUserObj().GetDeleteTaskByOwner(static_cast<std::int32_t>(taskId), task) != 1 || task.strWorkId.empty())
    return;
  // Finished even off the current page: a task left behind would show its
  // row as deleting on every later load.
  GetUserObj().FinishDeleteLocalMyJob(task.strWorkId);
  CChildrenElement* row = FindClassRow(task.nTag, task.strWorkId);
  if (!row) return;
  ShowDeleteFinished(*row);
  ShowAutoMessage(MainWindow(), "删除成功", kListToastMs);
  // From a removable disk the list reloads from page one after a delete.
  if (IsRunFromRemovableDisk()) ReloadFirstPage();
}

LRESULT ZOnLineWorkPage::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool&) {
  switch (uMsg) {
    case kMsgListLoaded:
      OnListLoaded(static_cast<int>(wParam), static_cast<int>(lParam));
      break;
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
      // Menus of other pages carry other ids and are left to them.
      if (wParam != kMenuId) break;
      if (lParam == kItemOpenFolder) OpenWorkFolder();
      if (lParam == kItemRecall) RecallWork();
      if (lParam == kItemDelete) DeleteWork();
      if (lParam == kItemCopy) CopyToUDisk();
      break;
    case WM_SIZE:
      // Refits the floating overlay to the window's new size.
      FitLoadingPage(*m_pLoading, MainWindow());
      break;
    default:
      break;
  }
  // Every page sees every message: none is marked handled.
  return 0;
}
