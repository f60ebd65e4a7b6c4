/*
 * Shows the results page for one self-study resource. ShowResource flushes pending corrections,
 * loads the resource's collected submissions into m_works, and derives one StudentResultRow per
 * submission into m_rows. It then sorts the rows and rebuilds the list controls from them. m_works
 * feeds comments, uploads, recordings and the correcting program; m_rows drives display, sorting
 * and export, so the two are rebuilt together. Once it has a paint manager, the page registers as
 * notifier and message filter and handles clicks, sort menus, player progress, and the correcting
 * program's copy-data answers and batch notices. Upload notices from the score synchronizer are
 * posted through m_handover to the page's window.
 */
#include "check/detail_auto_learning_page.h"

#include <strings.h>

#include <cstdio>

#include "check/auto_learning_page.h"
#include "check/check_page_openers.h"
#include "check/correct_program_handoff.h"
#include "check/detail_work_element.h"
#include "check/result_page_parts.h"
#include "check/score_export.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "shell/project_module_controller.h"
#include "ui/midi.h"
#include "ui/skin_image.h"
#include "ui/z_layout_helpers.h"
#include "userdata/user_obj.h"

namespace {

// Each sort menu lists its two orders. The menu ids let OnMenuChosen tell which menu a choice came
// from.
constexpr ResultSortMenus kStudySortMenus{
    {ZDetailAutoLearningPage::kScoreMenuId, 120, "得分从高到低", "得分从低到高", 60},
    {ZDetailAutoLearningPage::kTimeMenuId, 150, "提交时间由近到远", "提交时间由远到近", 70}};

constexpr DWORD kStudyText = 0xff333333;
constexpr DWORD kStudyGreen = 0xff19b200;
constexpr DWORD kStudyRed = 0xffff0000;
constexpr UINT kStudyHeaderStyle = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr int kStudyTitleFont = 2;
constexpr int kStudyFollowReadOpWidth = 65;
constexpr int kStudyScoreOpWidth = 186;
constexpr char kStudyScoreArrow[] = "67,11,87,31";
constexpr char kStudyTimeArrow[] = "78,11,98,31";

// The control names given to every row, so Notify can tell row buttons apart by name alone.
constexpr DetailRowNames kStudyRowNames{
    ZDetailAutoLearningPage::kRowCheck,         ZDetailAutoLearningPage::kCommentButton,
    ZDetailAutoLearningPage::kUploadButton,     ZDetailAutoLearningPage::kViewButton,
    ZDetailAutoLearningPage::kStopUploadButton, ZDetailAutoLearningPage::kPlayButton,
    ZDetailAutoLearningPage::kStopAudioButton};

// These three modules show a score column and the upload actions. Follow-read is also shown
// (IsStudyShownModule), but with read-count and audio columns instead.
bool IsStudyScoreModule(std::int32_t moduleId) {
  return moduleId == kModuleListenSpeak || moduleId == kModuleOnlineAnswer || moduleId == kModuleVideoExplain;
}

bool IsStudyShownModule(std::int32_t moduleId) { return moduleId == kModuleFollowRead || IsStudyScoreModule(moduleId); }

}  // namespace

ZDetailAutoLearningPage::ZDetailAutoLearningPage()
    : m_sResourcePath(CPaintManagerUI::GetResourcePath()), m_pPlayer(std::make_unique<CMidi>()) {
  SetName(kName);
  BuildLayout();
  // Undone in the destructor, which waits for a notice still in progress.
  GetUserObj().UploadSocreSynchronizMgr().RegisterNotify(this);
}

ZDetailAutoLearningPage::~ZDetailAutoLearningPage() {
  // Undone only if DoInit registered, so a page that never got a manager removes nothing.
  if (m_bRegistered && m_pManager) {
    m_pManager->RemoveMessageFilter(this);
    m_pManager->RemoveNotifier(this);
  }
  // Waits for a notice in progress; the handover dies after this.
  GetUserObj().UploadSocreSynchronizMgr().UnRegisterNotify(this);
  m_pPlayer->Stop();
}

void ZDetailAutoLearningPage::DoInit() {
  CContainerUI::DoInit();
  // m_bRegistered keeps a repeated DoInit from adding the notifier and the filter twice.
  if (m_pManager && !m_bRegistered) {
    // Upload notices are later posted to this paint window.
    m_handover.SetTarget(m_pManager->GetPaintWindow());
    m_pManager->AddNotifier(this);
    m_pManager->AddMessageFilter(this);
    m_bRegistered = true;
  }
}

bool ZDetailAutoLearningPage::IsEditable() const {
  // Editing needs online mode and a program not run from removable disk. It decides whether batch
  // upload is shown and the row actions' editable flag.
  return GetUserObj().IsOffline() == 0 && !IsRunFromRemovableDisk();
}

HWND ZDetailAutoLearningPage::MainWindow() const {
  // Falls back to the page's own paint window when no main frame is set.
  if (HWND main = GetMainFrameWindow()) return main;
  return m_handover.Target();
}

// ---- layout --------------------------------------------------------------------

void ZDetailAutoLearningPage::BuildLayout() {
  CControlUI* titleBar = BuildTitleBar();
  CControlUI* summaryBar = BuildSummaryBar();
  CControlUI* header = BuildListHeader();
  // The list is created before the layout so that m_pList exists for FillList.
  m_pList = NewResultList(m_sResourcePath);
  Add(NewResultPageLayout(titleBar, summaryBar, NewResultListBox(header, m_pList)));
}

CControlUI* ZDetailAutoLearningPage::BuildTitleBar() {
  auto* bar = new ZHorizontalBox;
  bar->SetFixedHeight(40);
  bar->SetBkImage(SkinImage("homework/checkwork_bk.png", "corner='0,3,0,3'"));
  bar->Add(NewLabel("*", kStudyTitleFont, kStudyHeaderStyle, kStudyRed, 20));
  bar->Add(NewLabel("当前查看作业：", kStudyTitleFont, DT_VCENTER | DT_SINGLELINE, kStudyText, 100));
  m_pItemName = NewLabel("", kStudyTitleFont, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, kStudyGreen);
  m_pItemName->SetName(kItemName);
  bar->Add(m_pItemName);
  m_pModeLabel = NewLabel("", kStudyTitleFont, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, kStudyText, 100);
  m_pModeLabel->SetName(kModeLabel);
  bar->Add(m_pModeLabel);
  AddFixedWidthSpace(bar, 20);
  // Only label children are forced to the bar's 40-pixel height.
  for (int i = 0; i < bar->GetCount(); ++i)
    if (auto* label = dynamic_cast<CLabelUI*>(bar->GetItemAt(i))) label->SetFixedHeight(40);
  return bar;
}

CControlUI* ZDetailAutoLearningPage::BuildSummaryBar() {
  auto* bar = new ZHorizontalBox;
  bar->SetFixedHeight(25);
  CLabelUI* done = NewLabel("完成情况： ", 3, DT_VCENTER | DT_SINGLELINE, kStudyText, 80);
  done->SetFixedHeight(25);
  bar->Add(done);
  m_pCountLabel = NewLabel("", 3, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, kStudyGreen, 250);
  m_pCountLabel->SetName(kCountLabel);
  m_pCountLabel->SetFixedHeight(25);
  bar->Add(m_pCountLabel);
  AddFlexibleSpace(bar);
  // Kept so ShowHeader can hide batch upload for follow-read and for sessions that cannot edit.
  m_pBatchUpload = NewResultBarButton(kBatchUploadButton, "批量上传成绩", 90);
  bar->Add(m_pBatchUpload);
  AddFixedWidthSpace(bar, 10);
  bar->Add(NewResultBarButton(kExportButton, "导出成绩", 60));
  AddFixedWidthSpace(bar, 10);
  bar->Add(NewResultBarButton(kBatchCommentButton, "批量点评", 60));
  return bar;
}

CControlUI* ZDetailAutoLearningPage::BuildListHeader() {
  auto* header = new ZHorizontalBox;
  header->SetFixedHeight(40);
  header->Add(NewRowCheckCell(m_pSelectAll, false));
  m_pSelectAll->SetName(kSelectAll);
  AddFlexibleSpace(header);
  header->Add(NewResultHeaderLabel(nullptr, "排名", 40));
  AddFlexibleSpace(header);
  header->Add(NewResultHeaderLabel(nullptr, "姓名", 105));
  AddFlexibleSpace(header);
  // ShowHeader changes this caption to match the module.
  m_pScoreSort = NewResultSortButton(kScoreSortButton, "跟读得分", 88, kStudyScoreArrow);
  header->Add(m_pScoreSort);
  AddFlexibleSpace(header);
  m_pReadCountHeader = NewResultHeaderLabel(kReadCountHeader, "跟读次数", 70);
  header->Add(m_pReadCountHeader);
  // The two named spacers sit beside the follow-read columns and are hidden with them, so the
  // remaining columns spread out.
  m_pSpacer1 = AddFlexibleSpace(header);
  m_pSpacer1->SetName(kSpacer1);
  m_pAudioHeader = NewResultHeaderLabel(kAudioHeader, "跟读音频", 120);
  header->Add(m_pAudioHeader);
  m_pSpacer2 = AddFlexibleSpace(header);
  m_pSpacer2->SetName(kSpacer2);
  header->Add(NewResultSortButton(kTimeSortButton, "提交时间", 110, kStudyTimeArrow));
  AddFlexibleSpace(header);
  m_pOperationHeader = NewResultHeaderLabel(kOperationHeader, "操作", kStudyFollowReadOpWidth);
  header->Add(m_pOperationHeader);
  AddFixedWidthSpace(header, 9);
  return header;
}

// ---- showing a resource ------------------------------------------------------------

void ZDetailAutoLearningPage::ShowResource(const WorkInfo4& resource) {
  // What no batch committed is written, then the details read and the shown
  // works replaced, with no message handled in between: nothing applied is
  // replaced unwritten. Unwritten students are told once the resource shows.
  const std::vector<std::string> unsaved = FlushCorrections(m_works);
  // Playback of the old resource's recordings stops before its works are dropped.
  m_pPlayer->Stop();
  m_rows.clear();
  m_works.clear();
  m_resource = resource;
  // Every newly shown resource starts sorted by score, highest first.
  m_nSortOrder = kScoreHighFirst;
  GetUserObj().GetWorkDetails(m_resource.workId, m_resource.versionId, m_works);
  BuildRows();
  char text[96];
  const long count = static_cast<long>(m_works.size());
  // Both numbers are the count of collected submissions, so the label always shows equal values,
  // such as "45 / 45人完成".
  std::snprintf(text, sizeof text, "%ld / %ld人完成", count, count);
  m_pCountLabel->SetText(text);
  m_pItemName->SetText(m_resource.resourceName);
  m_pItemName->SetToolTip(m_resource.resourceName);
  ShowHeader();
  FillList();
  // Told last, after the new rows are on screen.
  TellUnsavedCorrections(unsaved, MainWindow());
}

void ZDetailAutoLearningPage::CommitPendingCorrections() { CommitCorrections(m_works, MainWindow()); }

std::int32_t ZDetailAutoLearningPage::ServiceFlag(const DoWorkRecord& work) const {
  ZStudentObj student;
  // 2 for opened services, 1 for trial only, and 0 otherwise, including when the student is not
  // found in the class.
  if (GetUserObj().FindClassStudent(work.nClassID, work.nUserId, student) == 0) return 0;
  if (student.hasOpenedServices) return 2;
  return student.hasTrialServices ? 1 : 0;
}

void ZDetailAutoLearningPage::BuildRows() {
  m_rows.clear();
  m_rows.reserve(m_works.size());
  for (const DoWorkRecord& work : m_works) {
    StudentResultRow row;
    row.name = work.strUserName;
    row.userId = work.nUserId;
    row.serviceFlag = ServiceFlag(work);
    FillFromSubmission(row, work);
    m_rows.push_back(std::move(row));
  }
  // Rows are sorted once here; SortBy sorts them again in place.
  OrderResultRows(m_rows, m_nSortOrder);
}

void ZDetailAutoLearningPage::ShowHeader() {
  const std::int32_t module = m_resource.moduleId;
  if (module == kModuleFollowRead) {
    m_pModeLabel->SetText(FollowReadModeTitle(m_resource));
    m_pModeLabel->SetVisible(true);
    m_pScoreSort->SetText("跟读得分");
    m_pBatchUpload->SetVisible(false);
    m_pOperationHeader->SetFixedWidth(kStudyFollowReadOpWidth);
  } else if (IsStudyScoreModule(module)) {
    m_pModeLabel->SetVisible(false);
    m_pScoreSort->SetText(module == kModuleVideoExplain ? "掌握率" : "得分");
    m_pBatchUpload->SetVisible(IsEditable());
    m_pOperationHeader->SetFixedWidth(kStudyScoreOpWidth);
  } else {
    // Any other module leaves the header exactly as it was.
    return;
  }
  const bool followRead = module == kModuleFollowRead;
  // Read-count, audio and their spacers show only for follow-read.
  for (CControlUI* control : {m_pReadCountHeader, m_pAudioHeader, m_pSpacer1, m_pSpacer2})
    control->SetVisible(followRead);
}

void ZDetailAutoLearningPage::FillList() {
  ++m_nFills;
  m_pList->RemoveAll();
  // Scroll position and select-all are reset because every row control is new.
  m_pList->SetScrollPos({0, 0});
  m_pSelectAll->SetCheck(false);
  const std::int32_t module = m_resource.moduleId;
  // For modules that are not shown, the list stays empty after the reset.
  if (!IsStudyShownModule(module)) return;
  const bool followRead = module == kModuleFollowRead;
  const DetailRowShow show{module == kModuleVideoExplain, IsRunFromRemovableDisk(), IsEditable()};
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    // All score modules use the listen-speak row form; follow-read has its own.
    auto* row = new CDetailWorkElement(followRead ? kModuleFollowRead : kModuleListenSpeak, kStudyRowNames);
    // i is the row's position in the current sort order.
    FillDetailRow(*row, m_rows[i], static_cast<int>(i), show);
    m_pList->Add(row);
  }
}

// ---- events and messages ------------------------------------------------------------

void ZDetailAutoLearningPage::Notify(TNotifyUI& msg) {
  // The notifier sees the whole window's notifications, so anything from outside this page is
  // ignored.
  if (!msg.pSender || !IsWithin(msg.pSender, this)) return;
  const std::string name = msg.pSender->GetName();
  if (msg.sType == "selectchanged" && name == kSelectAll) {
    // Boxes of rows that cannot be ticked stay as they are.
    Rows().TickAll(m_pSelectAll->IsSelected(), true);
    return;
  }
  if (msg.sType != "click") return;
  // Row buttons carry their submission's doWorkId as user data.
  const std::string id = msg.pSender->GetUserData();
  if (name == kExportButton) {
    ExportScores();
  } else if (name == kBatchCommentButton) {
    CommentSelected();
  } else if (name == kBatchUploadButton) {
    UploadSelected();
  } else if (name == kScoreSortButton || name == kTimeSortButton) {
    PopupSortMenu(name == kScoreSortButton, msg.ptMouse);
  } else if (name == kCommentButton) {
    CommentOne(id);
  } else if (name == kUploadButton) {
    UploadOne(id);
  } else if (name == kStopUploadButton) {
    StopUpload(id);
  } else if (name == kViewButton) {
    OpenCorrectProgram(id);
  } else if (name == kPlayButton) {
    PlayRecordings(id);
  } else if (name == kStopAudioButton) {
    StopRecordings(id);
  }
}

LRESULT ZDetailAutoLearningPage::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool&) {
  switch (uMsg) {
    case CMidi::kMsgProgress:
    case CMidi::kMsgListEnded:
      ShowRowPlayerMessage(*m_pPlayer, m_pList, uMsg, wParam, lParam);
      break;
    case WM_COPYDATA:
      // An answer is applied during this message; a batch notice returns later as kBatchMessage
      // posted to MainWindow.
      HandleCorrectCopyData({kRecordCode, kBatchCode, kBatchMessage}, wParam, lParam, MainWindow(),
                            [this](const std::string& text) { ApplyCorrectRecord(text); });
      break;
    case kBatchMessage:
      // Taking the notice removes it from the registry, so the same batch is never committed
      // twice.
      ApplyCorrectBatch(TakeBatchNotice(lParam));
      break;
    case WM_MENU_ITEM_CHOSEN:
      OnMenuChosen(wParam, lParam);
      break;
    default:
      break;
  }
  // Always returns 0 without setting the handled flag, so other filters still see every message.
  return 0;
}

// ---- sorting ------------------------------------------------------------------------

void ZDetailAutoLearningPage::PopupSortMenu(bool score, POINT at) {
  kStudySortMenus.Popup(score, m_nSortOrder, m_pManager, MainWindow(), at);
}

void ZDetailAutoLearningPage::OnMenuChosen(WPARAM menuId, LPARAM tag) {
  // ChosenMode is negative for choices that are not sort entries; those are ignored.
  if (const int mode = kStudySortMenus.ChosenMode(menuId, tag); mode >= 0) SortBy(mode);
}

void ZDetailAutoLearningPage::SortBy(int order) {
  // Picking the current order does not rebuild the list.
  if (order == m_nSortOrder) return;
  m_nSortOrder = order;
  OrderResultRows(m_rows, m_nSortOrder);
  FillList();
}

// ---- rows and works --------------------------------------------------------------------

DoWorkRecord* ZDetailAutoLearningPage::FindWork(const std::string& doWorkId, bool anyCase) {
  for (DoWorkRecord& work : m_works) {
    // Uploads match doWorkIds ignoring case; comments, recordings and upload notices need an exact
    // match.
    const bool same = anyCase ? ::strcasecmp(work.strDoWorkId.c_str(), doWorkId.c_str()) == 0
                              : work.strDoWorkId == doWorkId;
    if (same) return &work;
  }
  return nullptr;
}

// A short-lived view over the list, the rows and the main window, built afresh on each call.
ResultLines<CDetailWorkElement> ZDetailAutoLearningPage::Rows() { return {m_pList, m_rows, MainWindow()}; }

CDetailWorkElement* ZDetailAutoLearningPage::RowAt(int index) const {
  return ResultLineAt<CDetailWorkElement>(m_pList, index);
}

CDetailWorkElement* ZDetailAutoLearningPage::FindRow(const std::string& doWorkId) const {
  return FindResultLine<CDetailWorkElement>(m_pList, doWorkId);
}

// ---- comments -------------------------------------------------------------------------

void ZDetailAutoLearningPage::ApplyComment(const std::vector<std::string>& ids, const std::string& comment) {
  for (const std::string& id : ids) {
    Rows().ShowCommented(id, comment);
    // Every submission with the id keeps the comment, not only the first.
    for (DoWorkRecord& work : m_works)
      if (work.strDoWorkId == id) KeepResultComment(work, comment, m_resource.workId);
  }
}

void ZDetailAutoLearningPage::CommentOne(const std::string& doWorkId) {
  const DoWorkRecord* work = FindWork(doWorkId, false);
  std::string comment;
  // Nothing changes when the submission is gone or the comment window returns without a comment.
  if (work && AskResultComment(*work, MainWindow(), comment)) ApplyComment({doWorkId}, comment);
}

// Rows that cannot be ticked (receive failed, being pulled) take no part.
void ZDetailAutoLearningPage::CommentSelected() {
  std::vector<std::string> ids;
  std::string comment;
  if (Rows().AskTickedComment(true, ids, comment)) ApplyComment(ids, comment);
}

// ---- score upload ----------------------------------------------------------------------

void ZDetailAutoLearningPage::UploadOne(const std::string& doWorkId) {
  Rows().UploadOne(doWorkId, [this](const std::string& id) { return FindWork(id, true); });
}

void ZDetailAutoLearningPage::UploadSelected() {
  Rows().UploadTicked([this](const std::string& id) { return FindWork(id, true); });
}

void ZDetailAutoLearningPage::StopUpload(const std::string& doWorkId) { Rows().StopUpload(doWorkId); }

void ZDetailAutoLearningPage::OnUploadNotify(const std::string& doWorkId, int state, int) {
  // The work is not done inside the synchronizer's call; it is posted through m_handover and runs
  // on the page's window.
  m_handover.Post([this, doWorkId, state] { ShowUploadNotice(doWorkId, state); });
}

void ZDetailAutoLearningPage::ShowUploadNotice(const std::string& doWorkId, int state) {
  // Only a finished upload marks and saves the submission, but every state still updates the row.
  if (state == kUploadDone)
    if (DoWorkRecord* work = FindWork(doWorkId, false)) {
      MarkResultUploaded(*work);
      GetUserObj().SaveCorrectResult(*work, m_resource.workId);
    }
  Rows().ShowUploadNotice(doWorkId, state);
}

// ---- recordings ---------------------------------------------------------------------------

void ZDetailAutoLearningPage::PlayRecordings(const std::string& doWorkId) {
  PlayRowRecordings(*m_pPlayer, m_pList, FindWork(doWorkId, false), doWorkId, MainWindow());
}

void ZDetailAutoLearningPage::StopRecordings(const std::string& doWorkId) {
  StopRowRecordings(*m_pPlayer, m_pList, doWorkId);
}

// ---- export and the correcting program ------------------------------------------------------

void ZDetailAutoLearningPage::ExportScores() {
  const std::int32_t module = m_resource.moduleId;
  if (!IsStudyShownModule(module)) return;
  const std::string target = ExportTarget();
  // An empty class name, for example with no manager, cancels the export.
  if (target.empty()) return;
  ScoreExport job;
  job.moduleId = module;
  job.itemName = m_resource.resourceName;
  job.targetText = target;
  for (const StudentResultRow& row : m_rows)
    job.AddEntry(row.name, row.score, module == kModuleFollowRead ? row.count : 0, row.submitted);
  ExportScoreTable(job, MainWindow());
}

// The table names the class whose tab is chosen on the self-study page; a
// class bar without a chosen tab leaves the tab of the resource's class.
std::string ZDetailAutoLearningPage::ExportTarget() const {
  if (!m_pManager) return "";
  // A selected class tab on the self-study page wins over the resource's own class tab.
  for (const COptionUI* tab : m_pManager->GetOptionGroup(ZAutonomousLearningPage::kClassGroup))
    if (tab->IsSelected()) return tab->GetText();
  const CControlUI* own = m_pManager->FindControl(std::string(kClassTabPrefix) + std::to_string(m_resource.classId));
  return own ? own->GetText() : "";
}

void ZDetailAutoLearningPage::OpenCorrectProgram(const std::string& doWorkId) {
  // Remembers the resource the program was handed, so answers that arrive after the page moves on
  // still reach its collected details.
  m_handedResource = m_resource;
  ::OpenCorrectProgram(m_works, doWorkId, m_resource, kCorrectType);
}

void ZDetailAutoLearningPage::ApplyCorrectRecord(const std::string& text) {
  // The result is not used: an answer that matches neither set is simply dropped.
  ApplyPageAnswer(m_works, m_resource, m_handedResource, text, MainWindow());
}

void ZDetailAutoLearningPage::ApplyCorrectBatch(const std::string& text) {
  // An empty notice means its id was already taken, so nothing is committed.
  if (text.empty()) return;
  CommitPendingCorrections();
  // After the commit the rows are rebuilt from m_works, so changed scores show in their new sort
  // order.
  BuildRows();
  FillList();
}
