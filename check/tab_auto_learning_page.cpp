/*
 * Builds the chapter tab and runs one background load per chapter. ShowChapter keeps the chapter's
 * resources, fills the list and arms a short start timer. OnTimer puts the waiting page over the
 * results, starts the queue's worker and posts a request with the next load number. On the worker,
 * OnPackFinish has the user object recorrect the chapter by the key the request carries, then
 * posts that number back to the window. There MessageHandler acts only on the newest number: it
 * ends the wait and selects the first resource. DoInit adds the notifier and message filter once;
 * the destructor removes them after the worker has stopped.
 */
#include "check/tab_auto_learning_page.h"

#include "check/detail_auto_learning_page.h"
#include "check/work_tab_parts.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/win/message.h"
#include "ui/loading_page.h"
#include "ui/skin_image.h"
#include "ui/z_layout_helpers.h"
#include "userdata/user_obj.h"

namespace {

constexpr DWORD kChapterGreen = 0xff19b200;

}  // namespace

// Building here sets m_pList, m_pTitle, m_pResults and m_pLoading before any other method can
// reach them.
ZTabAutoLearningPage::ZTabAutoLearningPage() : m_sResourcePath(CPaintManagerUI::GetResourcePath()) {
  BuildUI();
  m_queue.SetOwner(this);
}

ZTabAutoLearningPage::~ZTabAutoLearningPage() {
  // The handler posts to the window: the worker ends first.
  m_queue.ClearReqPacks();
  m_queue.StopWorkThread();
  // Only what DoInit added is removed; a page never attached has no manager to remove from.
  if (m_bRegistered && m_pManager) {
    m_pManager->RemoveMessageFilter(this);
    m_pManager->RemoveNotifier(this);
  }
  m_startTimer.KillTimer();
}

void ZTabAutoLearningPage::DoInit() {
  CContainerUI::DoInit();
  // DoInit can run again; m_bRegistered keeps each interface registered once.
  if (m_pManager && !m_bRegistered) {
    m_pManager->AddNotifier(this);
    m_pManager->AddMessageFilter(this);
    m_bRegistered = true;
  }
}

// Searches the whole window, so controls of the enclosing page are found too; null before the page
// has a manager.
CControlUI* ZTabAutoLearningPage::FindInWindow(const char* name) const {
  return m_pManager ? m_pManager->FindControl(name) : nullptr;
}

// ---- building ----------------------------------------------------------------

void ZTabAutoLearningPage::BuildUI() {
  auto* root = new ZVerticalBox;
  root->SetBkColor(0xffffffff);
  root->Add(BuildTopBar());
  auto* body = new ZHorizontalBox;
  body->Add(BuildResourceColumn());
  auto* results = new ZVerticalBox;
  m_pResults = new ZDetailAutoLearningPage;
  m_pResults->SetName(ZDetailAutoLearningPage::kName);
  results->Add(m_pResults);
  // Floats over the results and stays hidden until OnTimer starts it over their rectangle.
  m_pLoading = new ZLoadingPage;
  m_pLoading->SetName(kLoadingPage);
  m_pLoading->SetBkColor(0xfff1f1f1);
  m_pLoading->SetFloat(true);
  m_pLoading->SetVisible(false);
  results->Add(m_pLoading);
  body->Add(results);
  root->Add(body);
  Add(root);
}

CControlUI* ZTabAutoLearningPage::BuildTopBar() {
  auto* bar = new ZVerticalBox;
  bar->SetFixedHeight(70);
  auto* top = new ZHorizontalBox;
  AddFlexibleSpace(top);
  auto* column = new ZVerticalBox;
  column->SetFixedWidth(240);
  AddFlexibleSpace(column);
  m_pTitle = NewLabel("", 5, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, kChapterGreen);
  m_pTitle->SetName(kTitleLabel);
  m_pTitle->SetFixedHeight(25);
  column->Add(m_pTitle);
  AddFlexibleSpace(column);
  top->Add(column);
  AddFlexibleSpace(top);
  top->Add(NewWorkTabBackButton(kBackButton));
  bar->Add(top);
  // The bar's 2 px lower edge.
  AddHLine(bar, 0xffdbdddd);
  AddHLine(bar, 0xffdbdddd);
  return bar;
}

CControlUI* ZTabAutoLearningPage::BuildResourceColumn() {
  auto* column = new ZVerticalBox;
  column->SetFixedWidth(205);
  column->SetBkImage(SkinImage("homework/worktype_bk.png", "corner='5,0,5,0'"));
  auto* title = NewLabel("内容", 4, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kChapterGreen);
  title->SetFixedHeight(60);
  column->Add(title);
  m_pList = NewWorkTabContentList(m_sResourcePath);
  m_pList->SetName(kResourceList);
  column->Add(m_pList);
  return column;
}

// ---- a chapter -------------------------------------------------------------------

void ZTabAutoLearningPage::ShowChapter(const std::vector<WorkInfo4>& resources, const CatalogueNode& chapter) {
  m_resources = resources;
  m_chapter = chapter;
  m_pTitle->SetText(chapter.name);
  m_pTitle->SetToolTip(chapter.name);
  FillResourceList();
  // A chapter opened while the start is pending joins it: one load.
  if (IsStartTimerArmed()) return;
  // Armed only when idle. With the delay of 10 ms, chapter A at 0 ms arms the timer and chapter B
  // at 5 ms returns above. The firing at 10 ms then loads B, since OnTimer reads m_resources only
  // then.
  m_startTimer.pOwner = this;
  m_startTimer.SetTimer(kStartDelayMs);
}

void ZTabAutoLearningPage::FillResourceList() {
  // Each row's tag is its index into m_resources, which OnResourceSelected checks against the
  // vector's size.
  m_pList->RemoveAll();
  for (std::size_t i = 0; i < m_resources.size(); ++i)
    AddWorkTabContentItem(m_pList, m_pManager, kResourceItem, m_resources[i].resourceName, i);
}

void ZTabAutoLearningPage::OnTimer(UINT_PTR timerId, DWORD) {
  if (timerId != m_startTimer.nTimerId) return;
  // Killed first, so IsStartTimerArmed is false again and the next ShowChapter arms a new start.
  m_startTimer.KillTimer();
  m_pLoading->Start(m_pResults->GetPos());
  if (m_bRefuseWorker || !m_queue.StartWorkThread()) {
    // Nothing will answer: the results stay reachable instead of waiting.
    m_pLoading->Stop();
    return;
  }
  // An earlier chapter's load still waiting is of no use, never to be
  // answered; one running ends first and its answer is dropped.
  m_loadsInFlight -= static_cast<int>(m_queue.ClearReqPacks());
  // An empty chapter posts an empty key; OnPackFinish then skips the recorrect but still answers,
  // so the wait ends.
  const std::string key = m_resources.empty() ? std::string() : m_resources.front().workId;
  CReqPack request(kReqRecorrect, ++m_nNewestLoad, 0, key);
  // Counted before posting, so the worker's decrement can never come before it.
  ++m_loadsInFlight;
  if (!m_queue.PostReqPack(request)) {
    --m_loadsInFlight;
    m_pLoading->Stop();
  }
}

// Runs on the worker thread and touches only the user object, the atomic count and the window's
// message queue. The key comes from the pack, not from m_resources, which ShowChapter may replace
// meanwhile.
void ZTabAutoLearningPage::OnPackFinish(CReqPack* pack) {
  if (!pack || pack->nType != kReqRecorrect) return;
  if (!pack->strText1.empty()) GetUserObj().RecorrectAutoLearning(pack->strText1);
  --m_loadsInFlight;
  if (m_pManager) win::PostMessage(m_pManager->GetPaintWindow(), kMsgRecorrected, static_cast<WPARAM>(pack->nId), 0);
}

LRESULT ZTabAutoLearningPage::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
  if (uMsg != kMsgRecorrected) return 0;
  bHandled = true;
  // Older answers end nothing: with loads 1 and 2 posted, the answer carrying 1 returns here and
  // the wait stays until the answer carrying 2.
  if (static_cast<std::int32_t>(wParam) != m_nNewestLoad) return 0;
  // The worker stays while a posted load's handler has not ended; OnTimer starts it again for the
  // next chapter.
  if (m_loadsInFlight.load() == 0) m_queue.StopWorkThread();
  m_pLoading->Stop();
  // A chapter without resources leaves no earlier chapter's rows behind.
  if (m_resources.empty()) {
    m_pResults->ShowResource(WorkInfo4{});
    return 0;
  }
  // The list's item select reaches Notify, which shows the first resource's results.
  m_pList->SelectItem(0, false);
  return 0;
}

void ZTabAutoLearningPage::Notify(TNotifyUI& msg) {
  if (!msg.pSender) return;
  if (msg.sType == "click" && msg.pSender->GetName() == kBackButton) {
    BackToBooks();
  } else if (msg.sType == "itemselect" && msg.pSender == m_pList) {
    OnResourceSelected(static_cast<int>(msg.wParam));
  }
}

void ZTabAutoLearningPage::OnResourceSelected(int index) {
  // A tag beyond the vector, as from a row of an earlier fill, is ignored.
  CControlUI* item = m_pList->GetItemAt(index);
  if (!item) return;
  const UINT_PTR tag = item->GetTag();
  if (tag >= m_resources.size()) return;
  m_pResults->ShowResource(m_resources[tag]);
}

void ZTabAutoLearningPage::BackToBooks() {
  // Marks the correcting program applied but no batch committed yet are kept.
  m_pResults->CommitPendingCorrections();
  // Both controls belong to the enclosing page and a missing one is skipped; item 0 of the page
  // tab holds the books.
  if (CControlUI* left = FindInWindow(kLeftColumn)) left->SetVisible(true);
  if (auto* tab = dynamic_cast<CTabLayoutUI*>(FindInWindow(kPageTab))) tab->SelectItem(0);
}
