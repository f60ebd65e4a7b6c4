/*
 * Shows, for one work item, a row per class member with the results of that member's submission.
 * ShowWork fetches the members through a blocking service call, reads the submissions and hands
 * both to ShowResults, which joins them by user id into m_rows, sorts them and fills the list.
 * Clicks reach Notify; player progress, the correcting program's WM_COPYDATA records, batch
 * notices and sort-menu choices reach MessageHandler. Upload notices from the worker are posted
 * through m_handover to the paint window's thread. m_nGeneration lets a call that waited on the
 * service detect that a newer showing replaced its data meanwhile.
 */
#include "check/detail_online_work_page.h"

#include <algorithm>
#include <cstdio>

#include "check/check_page_openers.h"
#include "check/correct_program_handoff.h"
#include "check/detail_work_element.h"
#include "check/result_page_parts.h"
#include "check/score_export.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "shell/project_module_controller.h"
#include "ui/blocking_call.h"
#include "ui/midi.h"
#include "ui/skin_image.h"
#include "ui/z_layout_helpers.h"
#include "userdata/user_obj.h"

namespace {

// One menu for the score column and one for the time column, each with its menu id and its two
// order choices; ChosenMode maps a chosen entry back to a sort mode.
constexpr ResultSortMenus kOnlineSortMenus{
    {ZDetailOnlineWorkPage::kScoreMenuId, 120, "得分从高到低", "得分从低到高", 60},
    {ZDetailOnlineWorkPage::kTimeMenuId, 150, "提交时间由近到远", "提交时间由远到近", 70}};

constexpr DWORD kPageText = 0xff333333;
constexpr DWORD kPageGreen = 0xff19b200;
constexpr DWORD kPageRed = 0xffff0000;
constexpr UINT kPageHeaderStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr int kTitleFont = 2;
constexpr int kFollowReadOperationWidth = 65;
constexpr int kScoreOperationWidth = 186;

// Together with follow-read, these are the only modules the page fills or exports; any other
// module leaves the header as it was and the list empty.
bool IsScoreModule(std::int32_t moduleId) {
  return moduleId == kModuleListenSpeak || moduleId == kModuleOnlineAnswer || moduleId == kModuleVideoExplain;
}

// Exact-case match on doWorkId; the first match wins, null when none.
DoWorkRecord* FindIn(std::vector<DoWorkRecord>& records, const std::string& doWorkId) {
  for (DoWorkRecord& record : records)
    if (record.strDoWorkId == doWorkId) return &record;
  return nullptr;
}

}  // namespace

// The whole control tree exists before a manager is attached; the upload registration made here is
// undone in the destructor.
ZDetailOnlineWorkPage::ZDetailOnlineWorkPage()
    : m_sResourcePath(CPaintManagerUI::GetResourcePath()), m_pPlayer(std::make_unique<CMidi>()) {
  SetName(kName);
  BuildLayout();
  GetUserObj().UploadSocreSynchronizMgr().RegisterNotify(this);
}

// The filter and notifier are removed only when DoInit added them.
ZDetailOnlineWorkPage::~ZDetailOnlineWorkPage() {
  if (m_bRegistered && m_pManager) {
    m_pManager->RemoveMessageFilter(this);
    m_pManager->RemoveNotifier(this);
  }
  // Waits for a notice in progress; the handover dies after this.
  GetUserObj().UploadSocreSynchronizMgr().UnRegisterNotify(this);
  m_pPlayer->Stop();
}

// Registration happens once however often DoInit runs; the handover targets the paint window, so
// posted notices run on that window's thread.
void ZDetailOnlineWorkPage::DoInit() {
  CContainerUI::DoInit();
  if (m_pManager && !m_bRegistered) {
    m_handover.SetTarget(m_pManager->GetPaintWindow());
    m_pManager->AddNotifier(this);
    m_pManager->AddMessageFilter(this);
    m_bRegistered = true;
  }
  // Offline, both batch buttons stay hidden; ShowHeader may also hide batch upload for follow-read
  // items.
  const bool online = IsOnline();
  m_pBatchUpload->SetVisible(online);
  m_pBatchComment->SetVisible(online);
}

bool ZDetailOnlineWorkPage::IsOnline() const { return GetUserObj().IsOffline() == 0; }

// Prefers the main frame; falls back to the paint window, which is known only after DoInit.
HWND ZDetailOnlineWorkPage::MainWindow() const {
  if (HWND main = GetMainFrameWindow()) return main;
  return m_handover.Target();
}

// ---- layout --------------------------------------------------------------------

void ZDetailOnlineWorkPage::BuildLayout() {
  CControlUI* titleBar = BuildTitleBar();
  CControlUI* summaryBar = BuildSummaryBar();
  CControlUI* header = BuildListHeader();
  m_pList = NewResultList(m_sResourcePath);
  // The list box combines the column header with the list it heads.
  Add(NewResultPageLayout(titleBar, summaryBar, NewResultListBox(header, m_pList)));
}

CControlUI* ZDetailOnlineWorkPage::BuildTitleBar() {
  auto* bar = new ZHorizontalBox;
  bar->SetFixedHeight(40);
  bar->SetBkImage(SkinImage("homework/checkwork_bk.png", "corner='0,3,0,3'"));
  // The title bar's texts in the list's body size: the toolkit's default is
  // too small to read at a glance.
  CLabelUI* star = NewLabel("*", kTitleFont, kPageHeaderStyle, kPageRed, 20);
  bar->Add(star);
  bar->Add(NewLabel("当前查看作业：", kTitleFont, DT_VCENTER | DT_SINGLELINE, kPageText, 100));
  m_pItemName = NewLabel("", kTitleFont, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, kPageGreen);
  m_pItemName->SetName(kItemName);
  bar->Add(m_pItemName);
  m_pModeLabel = NewLabel("", kTitleFont, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, kPageText, 100);
  m_pModeLabel->SetName(kModeLabel);
  bar->Add(m_pModeLabel);
  AddFixedWidthSpace(bar, 20);
  // Every label in the bar gets the bar's 40 height, so all the texts sit on one line.
  for (int i = 0; i < bar->GetCount(); ++i)
    if (auto* label = dynamic_cast<CLabelUI*>(bar->GetItemAt(i))) label->SetFixedHeight(40);
  return bar;
}

CControlUI* ZDetailOnlineWorkPage::BuildSummaryBar() {
  auto* bar = new ZHorizontalBox;
  bar->SetFixedHeight(25);
  CLabelUI* done = NewLabel("完成情况： ", 3, DT_VCENTER | DT_SINGLELINE, kPageText, 80);
  done->SetFixedHeight(25);
  bar->Add(done);
  m_pCountLabel = NewLabel("", 3, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, kPageGreen, 250);
  m_pCountLabel->SetName(kCountLabel);
  m_pCountLabel->SetFixedHeight(25);
  bar->Add(m_pCountLabel);
  AddFlexibleSpace(bar);
  m_pBatchUpload = NewResultBarButton(kBatchUploadButton, "批量上传成绩", 90);
  bar->Add(m_pBatchUpload);
  AddFixedWidthSpace(bar, 10);
  bar->Add(NewResultBarButton(kExportButton, "导出成绩", 60));
  AddFixedWidthSpace(bar, 10);
  m_pBatchComment = NewResultBarButton(kBatchCommentButton, "批量点评", 60);
  bar->Add(m_pBatchComment);
  return bar;
}

CControlUI* ZDetailOnlineWorkPage::BuildSelectAllCell() {
  // NewRowCheckCell creates the check box and stores it in m_pSelectAll, which is named right
  // after.
  CContainerUI* cell = NewRowCheckCell(m_pSelectAll, false);
  m_pSelectAll->SetName(kSelectAll);
  return cell;
}

// The follow-read columns, shown for follow-read items only.
void ZDetailOnlineWorkPage::AddFollowReadHeaders(CContainerUI* header) {
  // These four controls are shown or hidden together by ShowHeader.
  m_pReadCountHeader = NewResultHeaderLabel(kReadCountHeader, "跟读次数", 70);
  header->Add(m_pReadCountHeader);
  m_pSpacer1 = AddFlexibleSpace(header);
  m_pSpacer1->SetName(kSpacer1);
  m_pAudioHeader = NewResultHeaderLabel(kAudioHeader, "跟读音频", 120);
  header->Add(m_pAudioHeader);
  m_pSpacer2 = AddFlexibleSpace(header);
  m_pSpacer2->SetName(kSpacer2);
}

CControlUI* ZDetailOnlineWorkPage::BuildListHeader() {
  auto* header = new ZHorizontalBox;
  header->SetFixedHeight(40);
  header->Add(BuildSelectAllCell());
  AddFlexibleSpace(header);
  header->Add(NewResultHeaderLabel(nullptr, "排名", 40));
  AddFlexibleSpace(header);
  header->Add(NewResultHeaderLabel(nullptr, "姓名", 105));
  AddFlexibleSpace(header);
  // The last argument places the sort arrows; ShowHeader sets the same value for follow-read and
  // another for score modules.
  m_pScoreSort = NewResultSortButton(kScoreSortButton, "跟读得分", 88, "67,11,87,31");
  header->Add(m_pScoreSort);
  AddFlexibleSpace(header);
  AddFollowReadHeaders(header);
  header->Add(NewResultSortButton(kTimeSortButton, "提交时间", 110, "78,11,98,31"));
  AddFlexibleSpace(header);
  m_pOperationHeader = NewResultHeaderLabel(kOperationHeader, "操作", 100);
  header->Add(m_pOperationHeader);
  AddFixedWidthSpace(header, 9);
  return header;
}

// ---- showing an item -------------------------------------------------------------

void ZDetailOnlineWorkPage::ShowWork(const WorkInfo4& item) {
  // ShowResults bumps the generation once more, so any call still waiting on the service sees a
  // mismatch.
  const std::uint64_t generation = ++m_nGeneration;
  // The correcting program's answers that come in this wait change the
  // shown submissions, which are written below.
  std::vector<WorkMemberRecord> members = FetchMembers(item);
  // A newer ShowWork ran in the wait and showed its own item.
  if (generation != m_nGeneration) return;
  // What no batch committed is written, then the details read and the shown
  // submissions replaced, with no message handled in between: nothing
  // applied is replaced unwritten, and the details read hold it, should the
  // item be the same. Unwritten students are told once the new item shows.
  const std::vector<std::string> unsaved = ::FlushCorrections(m_submissions);
  // Read after the flush, so the details include what was just written.
  std::vector<DoWorkRecord> submissions;
  GetUserObj().GetWorkDetails(item.workId, item.versionId, submissions);
  ShowResults(item, std::move(submissions), members);
  // Told only after the new item shows.
  TellUnsavedCorrections(unsaved, MainWindow());
}

void ZDetailOnlineWorkPage::ShowResults(const WorkInfo4& item, std::vector<DoWorkRecord> submissions,
                                        const std::vector<WorkMemberRecord>& members) {
  // Example: ShowWork raises the generation to 5 and this to 6; a FlushCorrections that captured 5
  // before its wait returns without rebuilding.
  ++m_nGeneration;
  m_item = item;
  m_submissions = std::move(submissions);
  // Each newly shown item starts sorted by score, highest first.
  m_nSortMode = kScoreHighFirst;
  const std::size_t rows = BuildRows(members);
  char text[96];
  // Example: 12 submissions and 30 member rows give "12 / 30人完成".
  std::snprintf(text, sizeof text, "%ld / %ld人完成", static_cast<long>(m_submissions.size()),
                static_cast<long>(rows));
  m_pCountLabel->SetText(text);
  m_pItemName->SetText(m_item.resourceName);
  m_pItemName->SetToolTip(m_item.resourceName);
  ShowHeader();
  FillList();
}

// Clears what is shown but keeps m_item, m_rows and m_submissions.
void ZDetailOnlineWorkPage::ResetPage() {
  m_pCountLabel->SetText("0");
  m_pItemName->SetText("");
  m_pItemName->SetToolTip("");
  m_pPlayer->Stop();
  m_pList->RemoveAll();
}

std::vector<WorkMemberRecord> ZDetailOnlineWorkPage::FetchMembers(const WorkInfo4& item) const {
  std::vector<WorkMemberRecord> members;
  // No work id: no service call and no rows, so the count reads "0 / 0人完成".
  if (item.workId.empty()) return members;
  // A service call made as the UI thread's own: the window paints meanwhile.
  ui::RunBlocking(MainWindow(), [&members, &item] {
    GetUserObj().GetWorkMembers(item.workId, members, item.classId, item.serviceType);
  });
  return members;
}

// Each member becomes one row; the first submission with the member's user id fills it, a member
// without one keeps the row's defaults, and a submission with no member gets no row. Returns the
// member count.
std::size_t ZDetailOnlineWorkPage::BuildRows(const std::vector<WorkMemberRecord>& members) {
  m_rows.clear();
  m_rows.reserve(members.size());
  for (const WorkMemberRecord& member : members) {
    StudentResultRow row;
    row.userId = member.userId;
    row.name = member.userName;
    row.serviceFlag = member.state;
    for (const DoWorkRecord& record : m_submissions) {
      if (record.nUserId != member.userId) continue;
      FillFromSubmission(row, record);
      break;
    }
    m_rows.push_back(std::move(row));
  }
  // Uses the sort mode in force: reset by ShowResults, kept by FlushCorrections.
  OrderResultRows(m_rows, m_nSortMode);
  return m_rows.size();
}

// Follow-read shows the mode title and its own columns, hides batch upload and narrows the
// operations column; score modules title the score column by module. Any other module returns
// early and changes nothing.
void ZDetailOnlineWorkPage::ShowHeader() {
  const std::int32_t module = m_item.moduleId;
  if (module == kModuleFollowRead) {
    m_pModeLabel->SetText(FollowReadModeTitle(m_item));
    m_pModeLabel->SetVisible(true);
    m_pScoreSort->SetText("跟读得分");
    SetResultSortArrows(m_pScoreSort, "67,11,87,31");
    m_pBatchUpload->SetVisible(false);
    m_pOperationHeader->SetFixedWidth(kFollowReadOperationWidth);
  } else if (IsScoreModule(module)) {
    m_pModeLabel->SetVisible(false);
    m_pScoreSort->SetText(module == kModuleVideoExplain ? "掌握率" : "得分");
    SetResultSortArrows(m_pScoreSort, "60,11,80,31");
    m_pBatchUpload->SetVisible(IsOnline());
    m_pOperationHeader->SetFixedWidth(kScoreOperationWidth);
  } else {
    return;
  }
  const bool followRead = module == kModuleFollowRead;
  for (CControlUI* control : {m_pReadCountHeader, m_pAudioHeader, m_pSpacer1, m_pSpacer2})
    control->SetVisible(followRead);
}

void ZDetailOnlineWorkPage::FillList() {
  // Counted even when the module leaves the list empty.
  ++m_nFills;
  m_pList->SetScrollPos({0, 0});
  m_pList->RemoveAll();
  // The new rows start unticked, so select-all is cleared to match.
  m_pSelectAll->SetCheck(false);
  const std::int32_t module = m_item.moduleId;
  if (module != kModuleFollowRead && !IsScoreModule(module)) return;
  const bool followRead = module == kModuleFollowRead;
  const DetailRowShow show{module == kModuleVideoExplain, IsRunFromRemovableDisk(), IsOnline()};
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    // Every score module uses the listen-speak row layout.
    auto* row = new CDetailWorkElement(followRead ? kModuleFollowRead : kModuleListenSpeak);
    // The index is the row's position in the current sort order.
    FillDetailRow(*row, m_rows[i], static_cast<int>(i), show);
    m_pList->Add(row);
  }
}

// ---- events and messages ------------------------------------------------------------

void ZDetailOnlineWorkPage::Notify(TNotifyUI& msg) {
  // Only controls inside this page; row buttons carry their doWorkId in user data.
  if (!msg.pSender || !IsWithin(msg.pSender, this)) return;
  const std::string name = msg.pSender->GetName();
  if (msg.sType == "selectchanged" && name == kSelectAll) {
    // Ticks or unticks every row.
    Rows().TickAll(m_pSelectAll->IsSelected(), false);
    return;
  }
  if (msg.sType != "click") return;
  const std::string id = msg.pSender->GetUserData();
  if (name == kExportButton) {
    Export();
  } else if (name == kBatchCommentButton) {
    CommentBatch();
  } else if (name == kBatchUploadButton) {
    UploadBatch();
  } else if (name == kScoreSortButton || name == kTimeSortButton) {
    PopupSortMenu(name == kScoreSortButton, msg.ptMouse);
  } else if (name == CDetailWorkElement::kCommentButton) {
    CommentOne(id);
  } else if (name == CDetailWorkElement::kUploadButton) {
    UploadOne(id);
  } else if (name == CDetailWorkElement::kStopUploadButton) {
    StopUpload(id);
  } else if (name == CDetailWorkElement::kViewButton) {
    OpenCorrectProgram(id);
  } else if (name == CDetailWorkElement::kPlayButton) {
    PlayRecordings(id);
  } else if (name == CDetailWorkElement::kStopAudioButton) {
    StopRecordings(id);
  }
}

LRESULT ZDetailOnlineWorkPage::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool&) {
  switch (uMsg) {
    // Player messages go to the row that is playing.
    case CMidi::kMsgProgress:
    case CMidi::kMsgListEnded:
      ShowRowPlayerMessage(*m_pPlayer, m_pList, uMsg, wParam, lParam);
      break;
    case WM_COPYDATA:
      // Each record the correcting program sends is applied through ApplyAnswerRecord.
      HandleCorrectCopyData({0, 1, kBatchMessage}, wParam, lParam, MainWindow(),
                            [this](const std::string& text) { ApplyAnswerRecord(text); });
      break;
    case kBatchMessage:
      // The batch text is taken from lParam; ApplyAnswerBatch ignores empty text.
      ApplyAnswerBatch(TakeBatchNotice(lParam));
      break;
    case WM_MENU_ITEM_CHOSEN:
      OnMenuChosen(wParam, lParam);
      break;
    default:
      break;
  }
  // Returns 0 and leaves bHandled unchanged, so other filters still see every message.
  return 0;
}

// ---- sorting ------------------------------------------------------------------------

void ZDetailOnlineWorkPage::PopupSortMenu(bool score, POINT at) {
  // The mode in force is passed so the menu can mark it.
  kOnlineSortMenus.Popup(score, m_nSortMode, m_pManager, MainWindow(), at);
}

void ZDetailOnlineWorkPage::OnMenuChosen(WPARAM menuId, LPARAM tag) {
  // A negative mode means the choice belongs to neither menu.
  if (const int mode = kOnlineSortMenus.ChosenMode(menuId, tag); mode >= 0) SortRows(mode);
}

void ZDetailOnlineWorkPage::SortRows(int mode) {
  // Choosing the order in force neither sorts nor refills, so GetFillCount stays the same.
  if (mode == m_nSortMode) return;
  m_nSortMode = mode;
  OrderResultRows(m_rows, m_nSortMode);
  FillList();
}

// ---- rows and submissions --------------------------------------------------------------

DoWorkRecord* ZDetailOnlineWorkPage::FindSubmission(const std::string& doWorkId) {
  return FindIn(m_submissions, doWorkId);
}

// A helper over the list and rows, built anew on each call.
ResultLines<CDetailWorkElement> ZDetailOnlineWorkPage::Rows() { return {m_pList, m_rows, MainWindow()}; }

CDetailWorkElement* ZDetailOnlineWorkPage::RowAt(int index) const {
  return ResultLineAt<CDetailWorkElement>(m_pList, index);
}

CDetailWorkElement* ZDetailOnlineWorkPage::FindRow(const std::string& doWorkId) const {
  return FindResultLine<CDetailWorkElement>(m_pList, doWorkId);
}

// ---- comments -------------------------------------------------------------------------

void ZDetailOnlineWorkPage::ApplyComment(const WorkInfo4& item, const std::vector<std::string>& ids,
                                         const std::string& comment) {
  // The comment window is modal: another item may be shown by now. The
  // service has the comment either way, so it is kept with the submission
  // wherever that is.
  std::vector<DoWorkRecord> collected;
  // Read on every call, even when the submission is shown, as the fallback for ids no longer
  // shown.
  GetUserObj().GetWorkDetails(item.workId, item.versionId, collected);
  for (const std::string& id : ids) {
    Rows().ShowCommented(id, comment);
    // The shown submission first, then the details of the item the comment was asked on.
    DoWorkRecord* record = FindSubmission(id);
    if (!record) record = FindIn(collected, id);
    if (record) KeepResultComment(*record, comment, item.workId);
  }
}

void ZDetailOnlineWorkPage::CommentOne(const std::string& doWorkId) {
  const DoWorkRecord* record = FindSubmission(doWorkId);
  // Copied before the modal dialog, since m_item may change while it runs.
  const WorkInfo4 item = m_item;
  std::string comment;
  // Nothing is done when the submission is not shown or the dialog is cancelled.
  if (record && AskResultComment(*record, MainWindow(), comment)) ApplyComment(item, {doWorkId}, comment);
}

void ZDetailOnlineWorkPage::CommentBatch() {
  std::vector<std::string> ids;
  std::string comment;
  const WorkInfo4 item = m_item;
  if (Rows().AskTickedComment(false, ids, comment)) ApplyComment(item, ids, comment);
}

// ---- score upload ----------------------------------------------------------------------

void ZDetailOnlineWorkPage::UploadOne(const std::string& doWorkId) {
  // Ids resolve to shown submissions only.
  Rows().UploadOne(doWorkId, [this](const std::string& id) { return FindSubmission(id); });
}

void ZDetailOnlineWorkPage::UploadBatch() {
  Rows().UploadTicked([this](const std::string& id) { return FindSubmission(id); });
}

void ZDetailOnlineWorkPage::StopUpload(const std::string& doWorkId) { Rows().StopUpload(doWorkId); }

void ZDetailOnlineWorkPage::OnUploadNotify(const std::string& doWorkId, int state, int) {
  // The id is copied into the task; the progress value is dropped.
  m_handover.Post([this, doWorkId, state] { ShowUploadNotice(doWorkId, state); });
}

void ZDetailOnlineWorkPage::ShowUploadNotice(const std::string& doWorkId, int state) {
  // Only a finished upload marks and saves the record, and only when it is shown; the row notice
  // is passed on for every state.
  if (state == kUploadDone)
    if (DoWorkRecord* record = FindSubmission(doWorkId)) {
      MarkResultUploaded(*record);
      GetUserObj().SaveCorrectResult(*record, m_item.workId);
    }
  Rows().ShowUploadNotice(doWorkId, state);
}

// ---- recordings ---------------------------------------------------------------------------

void ZDetailOnlineWorkPage::PlayRecordings(const std::string& doWorkId) {
  // FindSubmission's result is passed on as it is, null included.
  PlayRowRecordings(*m_pPlayer, m_pList, FindSubmission(doWorkId), doWorkId, MainWindow());
}

void ZDetailOnlineWorkPage::StopRecordings(const std::string& doWorkId) {
  StopRowRecordings(*m_pPlayer, m_pList, doWorkId);
}

// ---- export and the correcting program ------------------------------------------------------

void ZDetailOnlineWorkPage::Export() {
  const std::int32_t module = m_item.moduleId;
  // Exports only the modules the list can show.
  if (module != kModuleFollowRead && !IsScoreModule(module)) return;
  ScoreExport job;
  job.moduleId = module;
  job.itemName = m_item.resourceName;
  if (m_pManager)
    if (CControlUI* target = m_pManager->FindControl(kTargetButton)) job.targetText = target->GetText();
  for (const StudentResultRow& row : m_rows)
    job.AddEntry(row.name, row.score, module == kModuleFollowRead ? row.count : 0, row.submitted);
  ExportScoreTable(job, MainWindow());
}

void ZDetailOnlineWorkPage::OpenCorrectProgram(const std::string& doWorkId) {
  // Remembered so that answers arriving after another item shows can still be matched to this one.
  m_handedItem = m_item;
  ::OpenCorrectProgram(m_submissions, doWorkId, m_item, 0);
}

void ZDetailOnlineWorkPage::ApplyAnswerRecord(const std::string& text) {
  // Both the shown item and the handed one are passed, so the record can be matched to either.
  ApplyPageAnswer(m_submissions, m_item, m_handedItem, text, MainWindow());
}

void ZDetailOnlineWorkPage::ApplyAnswerBatch(const std::string& text) {
  // An empty batch notice changes nothing; otherwise the answers are committed and the rows
  // rebuilt.
  if (text.empty()) return;
  FlushCorrections();
}

void ZDetailOnlineWorkPage::CommitPendingCorrections() { CommitCorrections(m_submissions, MainWindow()); }

void ZDetailOnlineWorkPage::FlushCorrections() {
  CommitPendingCorrections();
  // A showing during the member fetch keeps its own rows; otherwise the rows are rebuilt from the
  // committed submissions in the current sort order.
  const std::uint64_t generation = m_nGeneration;
  const std::vector<WorkMemberRecord> members = FetchMembers(m_item);
  if (generation != m_nGeneration) return;
  BuildRows(members);
  FillList();
}
