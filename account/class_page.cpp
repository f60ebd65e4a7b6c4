/*
 * Builds the class page and keeps its class list, detail panel and empty page in step with the
 * class cache. DoInit shows the loading page and posts a load to the page's worker. OnPackFinish
 * rebuilds the cache on that worker and posts a task that sends the load-finish notification,
 * which Notify hands to OnClassListLoaded on the UI thread. MessageHandler takes the class
 * windows' messages for a created class, an added student and a changed list; each updates the
 * cache and then the list and panel. FitClassList sizes the list to the cache's row count so that
 * the surrounding container does the scrolling.
 */
#include "account/class_page.h"

#include <mutex>

#include "account/class_detail_panel.h"
#include "account/class_list_view.h"
#include "account/class_window_openers.h"
#include "platform/win/message.h"
#include "service/new_class_record.h"
#include "shell/project_module_controller.h"
#include "ui/blank_page_display.h"
#include "ui/blocking_call.h"
#include "ui/loading_page.h"
#include "ui/message_box.h"
#include "ui/z_layout_helpers.h"
#include "ui/z_scroll_bar_skin.h"
#include "userdata/class_cache.h"
#include "userdata/user_obj.h"

void ZClassPage::DeclareMessages() {
  static std::once_flag declared;
  // call_once makes the start-up call and every constructor's call declare the message once in
  // all.
  std::call_once(declared, [] { win::DeclarePointerMessage(kMsgClassCreated); });
}

ZClassPage::ZClassPage() {
  DeclareMessages();
  m_queue.SetOwner(this);

  auto* root = new ZHorizontalBox;
  root->SetBkColor(0xffffffff);
  root->Add(BuildLeftColumn());
  root->Add(BuildRightSide());
  Add(root);

  m_pLoading = new ZLoadingPage;
  m_pLoading->SetName(kLoadingPage);
  m_pLoading->SetFloat(true);
  // Starts visible at the page's origin; SetPos keeps it the page's size, and DoInit starts the
  // first load at once.
  m_pLoading->SetFixedXY({0, 0});
  m_pLoading->SetBkColor(0xffffffff);
  Add(m_pLoading);
}

CControlUI* ZClassPage::BuildLeftColumn() {
  const std::string skin = CPaintManagerUI::GetResourcePath();
  auto* left = new ZHorizontalBox;
  left->SetFixedWidth(200);
  auto* column = new ZVerticalBox;
  column->SetBkColor(0xfff6f6f6);
  column->SetInset({0, 0, 0, 10});

  auto* title = new CLabelUI;
  title->SetText("我的班级");
  title->SetFixedHeight(70);
  title->SetFont(4);
  title->SetTextColor(0xff19b200);
  title->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  column->Add(title);

  auto* container = new ZVerticalBox;
  container->SetName(kClassListContainer);
  container->EnableScrollBar(true, false);
  SkinVScrollBar(container->GetVerticalScrollBar());
  m_pClassList = new ZClassListView;
  m_pClassList->SetName(kClassList);
  // Stays 0 until FitClassList gives it the height of all its rows, so the container, not the
  // list, scrolls.
  m_pClassList->SetFixedHeight(0);
  container->Add(m_pClassList);
  m_pListContainer = container;
  column->Add(container);
  AddFixedHeightSpace(column, 15);

  auto* buttonRow = new ZHorizontalBox;
  buttonRow->SetFixedHeight(40);
  AddFlexibleSpace(buttonRow);
  auto* create = new CButtonUI;
  create->SetName(kCreateClassButton);
  create->SetText("创建班级");
  create->SetFixedWidth(120);
  create->SetTextColor(0xffffffff);
  create->SetTextPadding({20, 0, 0, 0});
  create->SetFont(3);
  // The create button's sprite has three 40 px strips: normal, hot and pushed.
  const std::string image = "file='" + skin + "ClassMgr/createclassbtnbk.png' source='";
  create->SetNormalImage(image + "0,0,120,40'");
  create->SetHotImage(image + "0,40,120,80'");
  create->SetPushedImage(image + "0,80,120,120'");
  buttonRow->Add(create);
  AddFlexibleSpace(buttonRow);
  column->Add(buttonRow);
  AddFixedHeightSpace(column, 17);

  left->Add(column);
  // The column's right border.
  auto* border = new CControlUI;
  border->SetFixedWidth(2);
  border->SetBkColor(0xffdddddd);
  left->Add(border);
  return left;
}

CControlUI* ZClassPage::BuildRightSide() {
  auto* right = new ZVerticalBox;
  right->SetInset({20, 0, 20, 5});
  m_pPanel = new ZClassDetailShowPanle;
  m_pPanel->SetName(kDetailPanel);
  right->Add(m_pPanel);
  // Shares the right side with the panel; SetEmptyPageShown shows exactly one of the two.
  auto* empty = new ZVerticalBox;
  empty->SetName(kEmptyPage);
  empty->SetBkColor(0xffffffff);
  AddNoDataBlankState(empty);
  auto* hint = new CLabelUI;
  hint->SetText("您还没有班级，请点击左侧“创建班级”");
  hint->SetFixedHeight(60);
  hint->SetFont(3);
  hint->SetTextColor(0xff999999);
  hint->SetTextStyle(DT_CENTER | DT_TOP | DT_SINGLELINE);
  empty->Add(hint);
  empty->SetVisible(false);
  m_pEmptyPage = empty;
  right->Add(empty);
  return right;
}

ZClassPage::~ZClassPage() {
  // The worker, whose OnPackFinish writes the cache, is stopped before the cache is cleared.
  m_queue.StopWorkThread();
  ClearClassCache();
  if (m_bRegistered && m_pManager) {
    m_pManager->RemoveNotifier(this);
    m_pManager->RemoveMessageFilter(this);
  }
}

void ZClassPage::DoInit() {
  CContainerUI::DoInit();
  if (m_pManager && !m_bRegistered) {
    // Kept for OnPackFinish, which posts its task to this window from the worker.
    m_hPaintWnd = m_pManager->GetPaintWindow();
    m_pManager->AddNotifier(this);
    m_pManager->AddMessageFilter(this);
    m_bRegistered = true;
  }
  // Runs on every DoInit, not only the first.
  StartLoad(kReqLoad);
}

void ZClassPage::SetPos(RECT rc, bool needInvalidate) {
  // The loading page covers the whole page whatever its size.
  m_pLoading->SetFixedWidth(rc.right - rc.left);
  m_pLoading->SetFixedHeight(rc.bottom - rc.top);
  CContainerUI::SetPos(rc, needInvalidate);
}

void ZClassPage::StartLoad(std::int32_t code) {
  m_pLoading->Start(GetPos());
  m_queue.StartWorkThread();
  m_queue.PostReqPack(CReqPack(code, 0, 0));
}

void ZClassPage::OnPackFinish(CReqPack* pack) {
  if (!pack || (pack->nType != kReqLoad && pack->nType != kReqLoadRefresh)) return;
  // Runs on the worker; the cache is emptied and filled again, and 101 asks LoadClassCache for a
  // full refresh.
  ClearClassCache();
  const ClassCacheLoadResult result = LoadClassCache(pack->nType == kReqLoadRefresh);
  std::weak_ptr<int> alive = m_alive;
  // Notifying goes through a posted task because controls are touched only on the UI thread. The
  // weak copy of m_alive lets a task that runs after the page is destroyed do nothing.
  win::PostTask(m_hPaintWnd, [this, alive, result] {
    if (!alive.lock() || !m_pManager) return;
    m_pManager->SendNotify(this, kLoadFinishNotify, result.ok ? 1 : 0, result.noClasses ? 1 : 0);
  });
}

void ZClassPage::FitClassList() {
  // One fixed row height per cached class: 3 classes give 3 × 52 = 156 px.
  m_pClassList->SetFixedHeight(static_cast<int>(GetCachedClassCount()) * ZClassCell::kRowHeight);
  // Rebuilding calls CellForRow, which selects the stored class again.
  m_pClassList->ReloadData();
}

void ZClassPage::SetEmptyPageShown(bool shown) {
  m_pEmptyPage->SetVisible(shown);
  m_pPanel->SetVisible(!shown);
}

void ZClassPage::ShowFirstClassOrEmpty(std::int32_t classId) {
  if (classId != 0) m_pPanel->ShowClass(classId);
  SetEmptyPageShown(classId == 0);
}

void ZClassPage::OnClassListLoaded(bool ok, bool noClasses) {
  m_pLoading->Stop();
  ClassWindowOpeners& open = GetClassWindowOpeners();
  if (!ok) {
    const UINT answer = open.messageBox(GetMainFrameWindow(), "提示", "加载班级数据失败是否重试？",
                                        MB_FLAG_QUESTION | MB_FLAG_CANCEL);
    // An answer of 1 retries with a plain load (100), even when the failed load was a refresh; any
    // other answer leaves the empty page.
    if (answer == 1) {
      StartLoad(kReqLoad);
    } else {
      SetEmptyPageShown(true);
    }
    return;
  }
  // Cleared so that CellForRow selects the first row and the panel below shows that same class.
  m_pClassList->SetSelectedClassId(0);
  FitClassList();
  ClassRecord first;
  if (GetCachedClassAt(0, first)) {
    m_pClassList->SetVisible(true);
    ShowFirstClassOrEmpty(first.classId);
  } else {
    m_pClassList->SetVisible(false);
    SetEmptyPageShown(true);
  }
  // Told here, on the UI thread, once the page already shows the empty state.
  if (noClasses) open.toast(nullptr, "您没有班级", kNoClassToastMs);
}

void ZClassPage::OnClassCreated(LPARAM lParam) {
  // Owning the record here deletes it on every path out, including the early return.
  std::unique_ptr<NewClassRecord> created(reinterpret_cast<NewClassRecord*>(lParam));
  if (!created) return;
  ClassRecord record;
  record.classId = created->classId;
  record.classType = 6;
  record.userRole = 2;
  record.className = created->className;
  record.classAvatar = created->classAvatar;
  record.schoolId = created->schoolId;
  // The current user as admin with type 6 is what makes ShowClass show the teacher number for the
  // new class.
  record.adminUserId = GetUserObj().GetUserId();
  std::unique_ptr<ClassCacheEntry> entry = MakeClassCacheEntry(record);
  entry->secondFlag = 1;
  AddCachedClass(std::move(entry));

  FitClassList();
  m_pClassList->SetVisible(true);
  // Laid out again now, so that the range includes the new row.
  m_pListContainer->SetPos(m_pListContainer->GetPos(), true);
  // Scrolls to the bottom, where the new row was added.
  m_pListContainer->EndDown();
  // Only the first class replaces the empty page; otherwise the panel keeps the class it shows.
  if (GetCachedClassCount() == 1) ShowFirstClassOrEmpty(record.classId);
}

void ZClassPage::OnStudentAdded(std::int32_t classId, std::int32_t userId) {
  ui::RunBlocking(GetMainFrameWindow(), [&] { AddCachedStudent(classId, userId); });
  // The list follows when it shows that class; another class only changes
  // the cache.
  if (m_pPanel->GetClassId() == classId) m_pPanel->ShowClass(classId);
}

void ZClassPage::OnClassListChanged() {
  // The list keeps its stored selection here, unlike after a load; the panel shows the first
  // cached class.
  FitClassList();
  ClassRecord first;
  GetCachedClassAt(0, first);
  ShowFirstClassOrEmpty(first.classId);
}

LRESULT ZClassPage::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool&) {
  switch (uMsg) {
    case kMsgClassCreated:
      // Declared a pointer message, another process's 3025 never gets here;
      // the check keeps that true should the declaration ever be missed.
      if (!win::CurrentMessageFromOtherProcess()) OnClassCreated(lParam);
      break;
    case kMsgStudentAdded:
      // wParam carries the class id and lParam the user id.
      OnStudentAdded(static_cast<std::int32_t>(wParam), static_cast<std::int32_t>(lParam));
      break;
    case kMsgClassListChanged:
      OnClassListChanged();
      break;
    default:
      break;
  }
  return 0;
}

void ZClassPage::Notify(TNotifyUI& msg) {
  if (!msg.pSender) return;
  // Only this page's own notification counts; wParam 1 means loaded and lParam 1 means no classes.
  if (msg.sType == kLoadFinishNotify && msg.pSender == this) {
    OnClassListLoaded(msg.wParam == 1, msg.lParam == 1);
  } else if (msg.sType == ZClassDetailShowPanle::kRefreshClassListNotify && msg.pSender == m_pPanel) {
    // Sent by the panel after a class was modified; 101 reloads everything from the service.
    StartLoad(kReqLoadRefresh);
  } else if (msg.sType == "click" && msg.pSender->GetName() == kCreateClassButton) {
    GetClassWindowOpeners().createClass(GetMainFrameWindow());
  } else if (msg.sType == "click" && msg.pSender->GetName() == ZClassCell::kOptionName) {
    // The option name is shared, so the click counts only when the option lies inside this page's
    // class list; ZClassListView records the same click as its selection.
    for (CControlUI* parent = msg.pSender->GetParent(); parent; parent = parent->GetParent()) {
      if (parent != m_pClassList) continue;
      m_pPanel->ShowClass(static_cast<std::int32_t>(msg.pSender->GetTag()));
      break;
    }
  }
}
