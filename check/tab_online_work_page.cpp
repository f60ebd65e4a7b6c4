/*
 * Builds the page of one published homework and formats the times it shows. ShowWork keeps the
 * batch and the class's work and starts a new cycle by bumping m_nCycle. It fills the header, the
 * floating panel and the content list, then arms a short start timer. OnTimer shows the waiting
 * page, starts the queue's worker and posts a request carrying the cycle and the work id. On the
 * worker, OnPackFinish has the user object rebuild the work and posts the cycle back.
 * MessageHandler acts only on the current cycle: it stops the worker and the wait and selects the
 * first content. BackToList starts a cycle no request carries, so a late answer is dropped.
 */
#include "check/tab_online_work_page.h"

#include <cstdio>

#include "check/detail_online_work_page.h"
#include "check/work_tab_parts.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/win/message.h"
#include "shell/helpers_text.h"
#include "ui/loading_page.h"
#include "ui/skin_image.h"
#include "ui/z_layout_helpers.h"
#include "userdata/user_obj.h"

namespace {

constexpr DWORD kTabGreen = 0xff19b200;
constexpr DWORD kTabCaptionColor = 0xff666666;
constexpr DWORD kTabValueColor = 0xff333333;
// Left-aligned lines for the panel; the centred style is for the homework's name.
constexpr UINT kTabStyleLine = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr UINT kTabStyleCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr UINT kTabStartDelayMs = 10;

// The image holds two 16 by 16 states stacked one above the other: the top one is normal, the
// lower one serves hot and pushed.
CButtonUI* TabArrowButton(const char* name, const char* file, bool visible) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetFixedWidth(16);
  button->SetFixedHeight(16);
  button->SetNormalImage(SkinImage(file, "source='0,0,16,16'"));
  button->SetHotImage(SkinImage(file, "source='0,16,16,32'"));
  button->SetPushedImage(SkinImage(file, "source='0,16,16,32'"));
  button->SetVisible(visible);
  return button;
}

// Searches root's own subtree by exact name with UIFIND_ALL, so labels of this page are found
// without going through the window.
CControlUI* TabFindIn(CControlUI* root, const char* name) {
  return root->FindControl([name](CControlUI* c) { return c->GetName() == name; }, UIFIND_ALL);
}

}  // namespace

// Example: a stamp ending in " 08:05:09" gives the clock "08:05:09", which is cut at its last
// colon to "08:05". The date is all the text before the last blank.
DateAndWeekTime SplitDateTimeWeek(std::int64_t seconds) {
  const std::string stamp = FormatTime64(seconds);  // date, a blank, "%02d:%02d:%02d"
  const std::size_t blank = stamp.rfind(' ');
  const std::string clock = stamp.substr(blank + 1);
  int year = 0, month = 0, day = 0;
  // A stamp that does not start with three numbers leaves them at zero.
  std::sscanf(stamp.c_str(), "%d-%d-%d", &year, &month, &day);
  // Brings the weekday into 0..6 before indexing g_weekDayNames: 9 gives 2, and -1 gives (-1 + 7)
  // % 7 = 6.
  const int weekday = (GetDayOfWeek(year, month, day) % 7 + 7) % 7;
  return {stamp.substr(0, blank), std::string(g_weekDayNames[weekday]) + " " + clock.substr(0, clock.rfind(':'))};
}

std::string FormatDateTimeWeek(std::int64_t seconds) {
  const DateAndWeekTime split = SplitDateTimeWeek(seconds);
  return split.date + " " + split.weekTime;
}

ZTabOnLineWorkPage::ZTabOnLineWorkPage() : m_sResourcePath(CPaintManagerUI::GetResourcePath()) {
  BuildUI();
  m_queue.SetOwner(this);
}

ZTabOnLineWorkPage::~ZTabOnLineWorkPage() {
  // The handler posts to the window: the worker ends first.
  m_queue.ClearReqPacks();
  m_queue.StopWorkThread();
  // Only what DoInit added is removed; a page never attached has no manager.
  if (m_bRegistered && m_pManager) {
    m_pManager->RemoveMessageFilter(this);
    m_pManager->RemoveNotifier(this);
  }
  m_startTimer.KillTimer();
}

void ZTabOnLineWorkPage::DoInit() {
  CContainerUI::DoInit();
  // DoInit may run more than once; m_bRegistered keeps the registration to one.
  if (m_pManager && !m_bRegistered) {
    m_pManager->AddNotifier(this);
    m_pManager->AddMessageFilter(this);
    m_bRegistered = true;
  }
}

// ---- building ----------------------------------------------------------------

void ZTabOnLineWorkPage::BuildUI() {
  auto* root = new ZVerticalBox;
  root->SetBkColor(0xffffffff);
  root->Add(BuildHeader());
  auto* body = new ZHorizontalBox;
  body->Add(BuildContentsColumn());
  auto* results = new ZVerticalBox;
  m_pResults = new ZDetailOnlineWorkPage;
  m_pResults->SetName(ZDetailOnlineWorkPage::kName);
  results->Add(m_pResults);
  m_pLoading = new ZLoadingPage;
  m_pLoading->SetName(kLoadingPage);
  m_pLoading->SetBkColor(0xfff1f1f1);
  m_pLoading->SetFloat(true);
  m_pLoading->SetVisible(false);
  results->Add(m_pLoading);
  body->Add(results);
  root->Add(body);
  Add(root);
  // Added to this page rather than to root, and floating, so the XY that ShowMessagePanel sets is
  // relative to this page's corner.
  Add(BuildPanel());
}

CControlUI* ZTabOnLineWorkPage::BuildHeader() {
  auto* header = new ZVerticalBox;
  header->SetFixedHeight(70);
  auto* top = new ZHorizontalBox;
  AddFlexibleSpace(top);
  auto* column = new ZVerticalBox;
  column->SetFixedWidth(240);
  AddFlexibleSpace(column);
  auto* name = NewLabel("", 5, kTabStyleCentred, kTabGreen);
  name->SetName(kNameLabel);
  name->SetFixedHeight(25);
  column->Add(name);
  auto* arrows = new ZHorizontalBox;
  arrows->SetFixedHeight(16);
  AddFlexibleSpace(arrows);
  // Only one arrow shows at a time: the show arrow at first. ShowMessagePanel swaps them.
  m_pHidePanel = TabArrowButton(kHidePanelButton, "homework/arrow_up.png", false);
  arrows->Add(m_pHidePanel);
  m_pShowPanel = TabArrowButton(kShowPanelButton, "homework/arrow_low.png", true);
  arrows->Add(m_pShowPanel);
  AddFlexibleSpace(arrows);
  column->Add(arrows);
  AddFixedHeightSpace(column, 10);
  top->Add(column);
  AddFlexibleSpace(top);

  auto* back = NewWorkTabBackButton(kBackButton);
  top->Add(back);
  header->Add(top);
  // The header's 2 px lower edge.
  AddHLine(header, 0xffdbdddd);
  AddHLine(header, 0xffdbdddd);
  return header;
}

CControlUI* ZTabOnLineWorkPage::BuildContentsColumn() {
  auto* column = new ZVerticalBox;
  column->SetFixedWidth(205);
  column->SetBkImage(SkinImage("homework/worktype_bk.png", "corner='5,0,5,0'"));
  auto* title = NewLabel("作业内容", 4, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kTabGreen);
  title->SetFixedHeight(60);
  column->Add(title);
  // Left unnamed; Notify and OnContentSelected reach it through m_pContents.
  m_pContents = NewWorkTabContentList(m_sResourcePath);
  column->Add(m_pContents);
  return column;
}

CControlUI* ZTabOnLineWorkPage::BuildPanel() {
  auto* panel = new ZVerticalBox;
  panel->SetName(kPanel);
  panel->SetFloat(true);
  panel->SetFixedWidth(kPanelWidth);
  panel->SetFixedHeight(kPanelHeight);
  panel->SetBkImage(SkinImage("homework/downtip_bk.png", "corner='10,40,10,20'"));
  panel->SetInset({30, 0, 30, 0});
  panel->SetVisible(false);
  // Each caption is paired with the name of the value label that SetLabel later fills.
  const std::pair<const char*, const char*> lines[] = {{"布置对象：", kClassLabel},
                                                       {"布置时间：", kPublishLabel},
                                                       {"截止时间：", kDeadlineLabel},
                                                       {"作业留言：", kMessageLabel}};
  AddFlexibleSpace(panel);
  bool first = true;
  for (const auto& [caption, name] : lines) {
    // Gaps go only between lines: four lines of 20 px and three gaps of 15 px take 125 of the 176
    // px, and the flexible spaces above and below share the rest.
    if (!first) AddFixedHeightSpace(panel, 15);
    first = false;
    auto* line = new ZHorizontalBox;
    line->SetFixedHeight(20);
    auto* captionLabel = NewLabel(caption, 2, kTabStyleLine, kTabCaptionColor, 70);
    captionLabel->SetFixedHeight(20);
    line->Add(captionLabel);
    auto* value = NewLabel("", 2, kTabStyleLine, kTabValueColor);
    value->SetName(name);
    value->SetFixedHeight(20);
    line->Add(value);
    panel->Add(line);
  }
  AddFlexibleSpace(panel);
  m_pPanel = panel;
  return panel;
}

// ---- showing a homework --------------------------------------------------------

CControlUI* ZTabOnLineWorkPage::FindInWindow(const char* name) const {
  return m_pManager ? m_pManager->FindControl(name) : nullptr;
}

void ZTabOnLineWorkPage::SetLabel(const char* name, const std::string& text, bool inWindow) {
  // Only the class label is looked up in the window; the others are searched in this page's own
  // tree. A label not found is skipped.
  CControlUI* label = inWindow ? FindInWindow(name) : TabFindIn(this, name);
  if (!label) return;
  label->SetText(text);
  // The tooltip holds the whole text that the ellipsis style may cut.
  label->SetToolTip(text);
}

void ZTabOnLineWorkPage::ShowWork(const PublishedWorkTarget& classWork, const PublishedWorkRecord& batch) {
  m_batch = batch;
  m_classWork = classWork;
  // One cycle per homework shown, bumped before anything is posted, so an answer for the previous
  // one no longer matches.
  ++m_nCycle;
  SetLabel(kNameLabel, batch.workName, false);
  SetLabel(kClassLabel, classWork.reviceObject, true);
  SetLabel(kDeadlineLabel, FormatDateTimeWeek(batch.effectiveDate), false);
  SetLabel(kMessageLabel, batch.workMessage, false);
  SetLabel(kPublishLabel, FormatDateTimeWeek(batch.publishDate), false);
  FillContentList();
  // Each call arms the start anew; the request is posted only when the timer fires.
  m_startTimer.pOwner = this;
  m_startTimer.SetTimer(kTabStartDelayMs);
}

void ZTabOnLineWorkPage::FillContentList() {
  if (!m_pContents) return;
  // Rows are tagged with their index into m_batch.workContents.
  m_pContents->RemoveAll();
  for (std::size_t i = 0; i < m_batch.workContents.size(); ++i)
    AddWorkTabContentItem(m_pContents, m_pManager, kContentItem, m_batch.workContents[i].resourceName, i);
}

void ZTabOnLineWorkPage::OnTimer(UINT_PTR timerId, DWORD) {
  if (timerId != m_startTimer.nTimerId) return;
  m_startTimer.KillTimer();
  m_pLoading->Start(m_pResults->GetPos());
  if (m_bRefuseWorker || !m_queue.StartWorkThread()) {
    // Nothing will answer: the results stay reachable instead of waiting.
    m_pLoading->Stop();
    return;
  }
  // An earlier homework's request still waiting is of no use; the request
  // carries its own work id, as ShowWork may change the page's meanwhile.
  m_queue.ClearReqPacks();
  // The request's id is the cycle, which OnPackFinish hands back as the message's wParam.
  m_queue.PostReqPack(CReqPack(kReqRecorrect, m_nCycle, 0, m_classWork.workId));
}

void ZTabOnLineWorkPage::OnPackFinish(CReqPack* pack) {
  if (!pack || pack->nType != kReqRecorrect) return;
  // On the worker thread it reads only the pack, using the work id the pack carries rather than
  // m_classWork.
  GetUserObj().RecorrectMyFixUpJob(pack->strText1);
  if (m_pManager) win::PostMessage(m_pManager->GetPaintWindow(), kMsgRecorrected, static_cast<WPARAM>(pack->nId), 0);
}

LRESULT ZTabOnLineWorkPage::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled) {
  if (uMsg != kMsgRecorrected) return 0;
  bHandled = true;
  // The answer of a homework left before its end: the shown one's follows.
  if (static_cast<std::int64_t>(wParam) != m_nCycle) return 0;
  // Stopped only by the shown cycle's answer; OnTimer starts it again for the next homework.
  m_queue.StopWorkThread();
  m_pLoading->Stop();
  // Selecting the first content shows its results through Notify's item select.
  if (m_pContents) m_pContents->SelectItem(0, false);
  return 0;
}

void ZTabOnLineWorkPage::Notify(TNotifyUI& msg) {
  if (!msg.pSender) return;
  if (msg.sType == "click") {
    const std::string& name = msg.pSender->GetName();
    if (name == kHidePanelButton) {
      ShowMessagePanel(false);
    } else if (name == kShowPanelButton) {
      ShowMessagePanel(true);
    } else if (name == kBackButton) {
      BackToList();
    }
  } else if (msg.sType == "itemselect" && msg.pSender == m_pContents) {
    OnContentSelected(static_cast<int>(msg.wParam));
  }
}

void ZTabOnLineWorkPage::ShowMessagePanel(bool shown) {
  // The position is computed only when showing, from where the show button is now.
  if (shown) {
    // Example: with kPanelWidth 382, a button spanning x 500 to 516 with bottom 120, on a page
    // whose corner is at (100, 50), puts the panel at (508 - 191 - 100, 120 - 50) = (217, 70),
    // centred under the arrow.
    const RECT& button = m_pShowPanel->GetPos();
    const RECT& page = GetPos();
    m_pPanel->SetFixedXY({(button.left + button.right) / 2 - kPanelWidth / 2 - page.left, button.bottom - page.top});
  }
  m_pPanel->SetVisible(shown);
  m_pHidePanel->SetVisible(shown);
  m_pShowPanel->SetVisible(!shown);
}

void ZTabOnLineWorkPage::OnContentSelected(int index) {
  CControlUI* item = m_pContents ? m_pContents->GetItemAt(index) : nullptr;
  if (!item) return;
  const UINT_PTR tag = item->GetTag();
  // Tags past the contents, as from rows of an earlier fill, are ignored.
  if (tag >= m_batch.workContents.size()) return;
  // The copy gets the class work's ids; m_batch keeps its contents unchanged.
  WorkInfo4 content = m_batch.workContents[tag];
  content.workId = m_classWork.workId;
  content.classId = m_classWork.classId;
  m_pResults->ShowWork(content);
}

void ZTabOnLineWorkPage::BackToList() {
  // Ends the homework's cycle without waiting for its worker.
  ++m_nCycle;
  // The pending start is cancelled and the wait closed at once; MessageHandler drops the answer
  // still to come for its old cycle.
  m_startTimer.KillTimer();
  m_pLoading->Stop();
  ShowMessagePanel(false);
  // The list and the left column belong to the enclosing page and are found in the window; missing
  // ones are skipped.
  if (CControlUI* list = FindInWindow(kListPage)) list->SetVisible(true);
  if (CControlUI* left = FindInWindow(kLeftColumn)) left->SetVisible(true);
  // Marks the correcting program applied but no batch committed yet are kept.
  m_pResults->CommitPendingCorrections();
  // Reset only after the commit, so the pending marks are still there to commit.
  m_pResults->ResetPage();
  // Hidden last, once the list is shown again.
  SetVisible(false);
}
