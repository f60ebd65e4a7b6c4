/*
 * Shows one unit test's results for one class, with a row for each class member. ShowWork posts a
 * load request to a worker queue. On the worker, OnPackFinish re-marks the test, reads the
 * records, stores them in a locked map under the request id, and posts kMsgLoaded to the window.
 * MessageHandler then takes the records and shows them, but only for the newest request.
 * ShowRecords joins the records to the class members, sorts them and fills the list. Comments,
 * uploads, sorting and export work on those rows through the shared ResultLines helpers. Upload
 * notices arrive on the manager's worker and are handed over to the UI thread.
 */
#include "check/detail_unit_test_work_page.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <atomic>

#include "check/check_page_openers.h"
#include "check/detail_unit_test_element.h"
#include "check/result_page_parts.h"
#include "check/review_paper_page.h"
#include "check/score_export.h"
#include "platform/win/message.h"
#include "shell/project_module_controller.h"
#include "ui/loading_page.h"
#include "ui/menu.h"
#include "ui/skin_image.h"
#include "ui/z_layout_helpers.h"
#include "userdata/user_obj.h"

namespace {

// These are the score and time sort menus. ChosenMode turns the chosen menu item back into a sort
// mode.
constexpr ResultSortMenus kUnitSortMenus{
    {ZDetailUnitTestWorkPage::kScoreMenuId, 120, "得分从高到低", "得分从低到高", 60},
    {ZDetailUnitTestWorkPage::kTimeMenuId, 150, "提交时间由进到远", "提交时间由远到进", 70}};

constexpr DWORD kUnitPageText = 0xff333333;
constexpr DWORD kUnitPageGreen = 0xff19b200;

// Request ids unique in the process: a page's answer is never another's.
std::int64_t NextLoadId() {
  // The counter is atomic, so pages that load at the same time still get distinct ids. The first
  // id is 1.
  static std::atomic<std::int64_t> next{0};
  return ++next;
}

}  // namespace

ZDetailUnitTestWorkPage::ZDetailUnitTestWorkPage() : m_sResourcePath(CPaintManagerUI::GetResourcePath()) {
  SetName(kName);
  BuildLayout();
  // The queue's worker reports each finished request back to this page through OnPackFinish.
  m_queue.SetOwner(this);
  GetUserObj().UploadSocreSynchronizMgr().RegisterNotify(this);
}

ZDetailUnitTestWorkPage::~ZDetailUnitTestWorkPage() {
  // Pending requests are dropped before the worker stops, so no queued load runs after the page
  // starts to go away.
  m_queue.ClearReqPacks();
  // The worker is done: records never taken die with the page.
  m_queue.StopWorkThread();
  // The filters are removed only if DoInit registered them.
  if (m_bRegistered && m_pManager) {
    m_pManager->RemoveMessageFilter(this);
    m_pManager->RemoveNotifier(this);
  }
  // Waits for a notice in progress; the handover dies after this.
  GetUserObj().UploadSocreSynchronizMgr().UnRegisterNotify(this);
}

void ZDetailUnitTestWorkPage::DoInit() {
  CContainerUI::DoInit();
  // The guard keeps a repeated DoInit from registering twice. The handover targets the paint
  // window, so posted work runs on the UI thread.
  if (m_pManager && !m_bRegistered) {
    m_handover.SetTarget(m_pManager->GetPaintWindow());
    m_pManager->AddNotifier(this);
    m_pManager->AddMessageFilter(this);
    m_bRegistered = true;
  }
  // The mode rules are applied again on every DoInit.
  ApplyModeRules();
}

void ZDetailUnitTestWorkPage::ApplyModeRules() {
  const bool viewOnly = IsViewOnly();
  // In view-only mode, the batch upload and batch comment buttons are hidden.
  m_pBatchUpload->SetVisible(!viewOnly);
  m_pBatchComment->SetVisible(!viewOnly);
  // The analysis report button is hidden whenever the program runs from a removable disk.
  m_pReport->SetVisible(!IsRunFromRemovableDisk());
}

// IsOffline covers the removable disk too.
bool ZDetailUnitTestWorkPage::IsViewOnly() const { return GetUserObj().IsOffline() != 0; }

HWND ZDetailUnitTestWorkPage::MainWindow() const {
  if (HWND main = GetMainFrameWindow()) return main;
  // This falls back to the paint window, which is null until DoInit sets the handover target.
  return m_handover.Target();
}

// ---- layout --------------------------------------------------------------------

void ZDetailUnitTestWorkPage::BuildLayout() {
  auto* root = new ZVerticalBox;
  root->SetBkColor(0xffffffff);
  root->Add(BuildTopBar());
  m_pBody = new ZVerticalBox;
  m_pBody->SetName(kBody);
  m_pBody->SetInset({20, 10, 20, 20});
  m_pBody->SetChildPadding(10);
  m_pBody->Add(BuildHeader());
  CControlUI* header = BuildTableHeader();
  // BuildTableHeader runs before the list is boxed because it creates m_pSelectAll and returns the
  // header that NewResultListBox places above the list.
  m_pList = NewResultList(m_sResourcePath);
  AddFixedHeightSpace(m_pBody, 1);
  m_pBody->Add(NewResultListBox(header, m_pList));
  root->Add(m_pBody);
  Add(root);
  // The loading page floats and is hidden. ShowWork starts it over the body's rectangle, so the
  // top bar stays uncovered.
  m_pLoading = new ZLoadingPage;
  m_pLoading->SetName(kLoadingPage);
  m_pLoading->SetBkColor(0xfff1f1f1);
  m_pLoading->SetFloat(true);
  m_pLoading->SetVisible(false);
  Add(m_pLoading);
}

CControlUI* ZDetailUnitTestWorkPage::BuildTopBar() {
  auto* bar = new ZHorizontalBox;
  bar->SetFixedHeight(68);
  AddFlexibleSpace(bar);
  m_pItemName = NewLabel("", 2, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, kUnitPageGreen, 240);
  m_pItemName->SetName(kItemName);
  m_pItemName->SetFixedHeight(68);
  bar->Add(m_pItemName);
  AddFlexibleSpace(bar);
  auto* back = new CButtonUI;
  back->SetName(kBackButton);
  back->SetText("返回");
  // Because the back button floats at a fixed position, it takes no space from the centred item
  // name.
  back->SetFloat(true);
  back->SetFixedXY({30, 20});
  back->SetFixedWidth(80);
  back->SetFixedHeight(30);
  // Each button state uses its own 30-pixel strip of back.png, stacked from the top.
  back->SetNormalImage(ImageWithSource("homework/back.png", "0,0,80,30"));
  back->SetHotImage(ImageWithSource("homework/back.png", "0,30,80,60"));
  back->SetPushedImage(ImageWithSource("homework/back.png", "0,60,80,90"));
  bar->Add(back);
  auto* top = new ZVerticalBox;
  top->SetFixedHeight(70);
  top->Add(bar);
  auto* border = new CControlUI;
  border->SetFixedHeight(2);
  border->SetBkColor(0xffdbdddd);
  top->Add(border);
  return top;
}

CControlUI* ZDetailUnitTestWorkPage::BuildHeader() {
  auto* header = new ZVerticalBox;
  header->SetFixedHeight(55);
  auto* first = new ZHorizontalBox;
  first->SetFixedHeight(30);
  first->Add(NewLabel("考试对象：", 3, DT_VCENTER | DT_SINGLELINE, kUnitPageText, 75));
  m_pTarget = NewLabel("", 3, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, kUnitPageText);
  m_pTarget->SetName(kTargetLabel);
  first->Add(m_pTarget);
  header->Add(first);
  auto* second = new ZHorizontalBox;
  second->SetFixedHeight(25);
  second->Add(NewLabel("完成情况： ", 3, DT_VCENTER | DT_SINGLELINE, kUnitPageText, 80));
  m_pCount = NewLabel("", 3, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, kUnitPageGreen, 250);
  m_pCount->SetName(kCountLabel);
  second->Add(m_pCount);
  AddFlexibleSpace(second);
  // The report, batch upload and batch comment buttons are kept as members so ApplyModeRules can
  // hide them. The export button is always shown.
  m_pReport = NewResultBarButton(kReportButton, "分析报告", 60);
  m_pBatchUpload = NewResultBarButton(kBatchUploadButton, "批量上传成绩", 90);
  m_pBatchComment = NewResultBarButton(kBatchCommentButton, "批量点评", 60);
  second->Add(m_pReport);
  second->Add(m_pBatchUpload);
  second->Add(NewResultBarButton(kExportButton, "导出成绩", 60));
  second->Add(m_pBatchComment);
  second->SetChildPadding(10);
  header->Add(second);
  return header;
}

CControlUI* ZDetailUnitTestWorkPage::BuildTableHeader() {
  auto* header = new ZHorizontalBox;
  header->SetFixedHeight(40);
  header->Add(NewRowCheckCell(m_pSelectAll, false));
  m_pSelectAll->SetName(kSelectAll);
  header->Add(NewResultHeaderLabel(nullptr, "排名", 60));
  header->Add(NewResultHeaderLabel(nullptr, "姓名", 117));
  // The column widths match those of CDetailUnitTestElement's cells, ending with the 186-pixel
  // operations column.
  for (const char* card : {"答题卡1得分", "答题卡2得分", "答题卡3得分"}) header->Add(NewResultHeaderLabel(nullptr, card, 95));
  // The total and submit-time headers are buttons that open the sort menus.
  header->Add(NewResultSortButton(kScoreSortButton, "总分", 90, "60,11,80,31"));
  header->Add(NewResultSortButton(kTimeSortButton, "提交时间", 90, "70,11,90,31"));
  header->Add(NewResultHeaderLabel(nullptr, "操作", 186));
  return header;
}

// ---- loading -------------------------------------------------------------------

void ZDetailUnitTestWorkPage::ShowWork(const UnitTestListItem& item) {
  m_item = item;
  // Each newly shown item starts in score-high-first order.
  m_nSortMode = kScoreHighFirst;
  m_pLoading->Start(m_pBody->GetPos());
  if (!m_queue.StartWorkThread()) {
    // Nothing would answer: the stored records rather than a page that waits.
    m_pLoading->Stop();
    Load();
    return;
  }
  // A fresh id makes any answer still on its way for an earlier item fail the check in
  // MessageHandler.
  m_nRequest = NextLoadId();
  // Class and code in one number, the window in the other: the worker
  // touches nothing of the page but its locked answers.
  const std::int64_t unit = (static_cast<std::int64_t>(item.classId) << 32) | static_cast<std::uint32_t>(item.codeId);
  CReqPack pack(kReqLoad, m_nRequest, unit);
  // The window handle is carried as an integer in the second value.
  pack.nValue2 = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(MainWindow()));
  m_queue.PostReqPack(pack);
}

void ZDetailUnitTestWorkPage::OnPackFinish(CReqPack* pack) {
  // Packs of any other type are ignored.
  if (!pack || pack->nType != kReqLoad) return;
  const auto classId = static_cast<std::int32_t>(pack->nValue1 >> 32);
  const auto codeId = static_cast<std::int32_t>(pack->nValue1 & 0xffffffff);
  // The test is re-marked on the worker before its details are read, so the records reflect that
  // marking.
  GetUserObj().RecorrectUnitTest(classId, codeId);
  std::vector<DoWorkRecord> records;
  GetUserObj().GetUnitTestDetails(classId, codeId, records);
  // The answer is stored before the message is posted, so the UI thread finds it when the message
  // arrives.
  PutLoaded(pack->nId, std::move(records));
  const auto window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(pack->nValue2));
  // If the post fails, the answer is taken back out, so the map never keeps a record set that
  // nobody will ask for.
  if (!win::PostMessage(window, kMsgLoaded, static_cast<WPARAM>(pack->nId), 0)) TakeLoaded(pack->nId);
}

void ZDetailUnitTestWorkPage::PutLoaded(std::int64_t requestId, std::vector<DoWorkRecord> records) {
  std::lock_guard<std::mutex> lock(m_loadedLock);
  // Storing an answer under an id that is already present replaces the earlier answer.
  m_loaded[requestId] = std::move(records);
}

std::optional<std::vector<DoWorkRecord>> ZDetailUnitTestWorkPage::TakeLoaded(std::int64_t requestId) {
  std::lock_guard<std::mutex> lock(m_loadedLock);
  // An id that is absent (another page's, or one already taken) gives nullopt.
  auto found = m_loaded.find(requestId);
  if (found == m_loaded.end()) return std::nullopt;
  std::vector<DoWorkRecord> records = std::move(found->second);
  // Erasing the entry means each answer is shown at most once.
  m_loaded.erase(found);
  return records;
}

// This reads the stored records synchronously for the current item without re-marking. It serves
// the fallback in ShowWork and the return from the marking page.
void ZDetailUnitTestWorkPage::Load() {
  std::vector<DoWorkRecord> records;
  GetUserObj().GetUnitTestDetails(m_item.classId, m_item.codeId, records);
  ShowRecords(std::move(records));
}

void ZDetailUnitTestWorkPage::ShowRecords(std::vector<DoWorkRecord> records) {
  m_records = std::move(records);
  ClassRecord cls;
  const bool known = GetUserObj().GetClassRecord(m_item.classId, cls);
  // If the class is unknown, both the class name and the school name are empty.
  m_sClassName = known ? cls.className : "";
  m_sSchoolName = known ? cls.schoolName : "";
  BuildLines();
  std::vector<ZStudentObj> members;
  GetUserObj().CopyClassStudents(members, m_item.classId);
  char text[96];
  // This counts every record against every class member. For example, 18 records in a 25-member
  // class show "18 / 25人完成".
  std::snprintf(text, sizeof text, "%d / %d人完成", static_cast<int>(m_records.size()), static_cast<int>(members.size()));
  m_pCount->SetText(text);
  m_pTarget->SetText(m_sClassName);
  m_pItemName->SetText(m_item.name);
  m_pItemName->SetToolTip(m_item.name);
  // The lines are built before the list is filled, so the list shows the new records in the
  // current sort order.
  FillList();
}

void ZDetailUnitTestWorkPage::BuildLines() {
  m_lines.clear();
  std::vector<ZStudentObj> members;
  GetUserObj().CopyClassStudents(members, m_item.classId);
  m_lines.reserve(members.size());
  // There is one line per class member. A record whose user is not a member gets no line, and a
  // member without a record keeps the line's defaults.
  for (const ZStudentObj& member : members) {
    StudentResultRow line;
    line.name = member.userName;
    line.userId = member.userId;
    // If a user has more than one record, the first one found is used.
    const auto found = std::find_if(m_records.begin(), m_records.end(),
                                    [&](const DoWorkRecord& record) { return record.nUserId == member.userId; });
    if (found != m_records.end()) {
      const DoWorkRecord& record = *found;
      const float card1 = record.scorrectresult.nScoreOfPicA;
      const float card2 = Card2Score(record);
      const float card3 = record.scorrectresult.nScoreOfPicC;
      line.doWorkId = record.strDoWorkId;
      line.scores[0] = card1;
      // Card 2 comes from Card2Score, and the other cards come straight from the result. For
      // example, cards 10, 5 and 3 give scores {10, 8, 5, 3} and a total of 18.
      line.scores[1] = card2 + card3;
      line.scores[2] = card2;
      line.scores[3] = card3;
      line.score = card1 + card2 + card3;
      line.submitDate = record.nSubmitDate;
      line.submitted = true;
      line.commented = !record.strCommentContent.empty();
      line.uploaded = record.nWorkStatus == kWorkStatusChecked;
      // A record counts as correctable once it is uploaded or its subjective part has been
      // corrected.
      line.correctable = line.uploaded || record.bSubjectiveHadCorrected != 0;
      line.recvStatus = record.nResRecvStatu;
    }
    m_lines.push_back(std::move(line));
  }
  OrderResultRows(m_lines, m_nSortMode);
}

void ZDetailUnitTestWorkPage::FillList() {
  if (!m_pList) return;
  // The fill counter rises on every rebuild; GetFillCount reads it.
  ++m_nFills;
  // The list is rebuilt with new elements every time. Select-all is cleared because the new lines
  // start unticked.
  m_pList->RemoveAll();
  m_pList->SetScrollPos({0, 0});
  m_pSelectAll->SetCheck(false);
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    auto* line = new CDetailUnitTestElement;
    // The rank is the index plus one, so ranks follow the order in force, time orders included.
    FillLine(line, m_lines[i], static_cast<int>(i));
    m_pList->Add(line);
  }
}

void ZDetailUnitTestWorkPage::FillLine(CDetailUnitTestElement* line, const StudentResultRow& row, int index) {
  line->Fill(row, index + 1, IsRunFromRemovableDisk());
  if (row.submitted) {
    int state = 0;
    // An upload state known to the manager (the call returns 1) takes priority over the receive
    // status. Only then do statuses 4 and 5 show the failure box; otherwise the normal operations
    // show.
    if (GetUserObj().UploadSocreSynchronizMgr().GetUploadState(row.doWorkId, state) == 1) {
      line->ShowUploadState(state);
    } else if (row.recvStatus == 4 || row.recvStatus == 5) {
      line->ShowReceiveFailure(row.recvStatus);
    } else {
      line->ShowNormal(row);
    }
  }
  // View-only mode disables uploading and commenting on every line, whatever Fill and the show
  // calls left visible.
  if (IsViewOnly()) {
    line->GetUploadButton()->SetEnabled(false);
    line->GetCommentButton()->SetEnabled(false);
  }
}

// ---- events and messages ------------------------------------------------------------

void ZDetailUnitTestWorkPage::Notify(TNotifyUI& msg) {
  if (!msg.pSender) return;
  const std::string name = msg.pSender->GetName();
  // The marking page's close: the only way back from it. The frame hides
  // this page while the marking page shows, so what counts is who opened it.
  if (msg.sType == "click" && ::strcasecmp(name.c_str(), kReviewCloseButton) == 0) {
    if (!m_bReviewOpen) return;
    m_bReviewOpen = false;
    // Reloading before the marking page closes brings its markings into the lines.
    Load();
    CloseReviewPaperPage();
    return;
  }
  // Every other notice must come from a control inside this page.
  if (!IsWithin(msg.pSender, this)) return;
  if (msg.sType == "selectchanged" && name == kSelectAll) {
    Lines().TickAll(m_pSelectAll->IsSelected(), true);
    return;
  }
  if (msg.sType != "click") return;
  // For line buttons, the user data is the do-work id that Fill set. It is not used for the
  // top-bar buttons.
  const std::string id = msg.pSender->GetUserData();
  if (name == kReportButton) {
    if (m_pManager)
      m_pManager->SendNotify(this, kReportNotification, static_cast<WPARAM>(m_item.classId),
                             static_cast<LPARAM>(m_item.codeId), false);
  } else if (name == kScoreSortButton || name == kTimeSortButton) {
    PopupSortMenu(name == kScoreSortButton, msg.ptMouse);
  } else if (name == kBatchUploadButton) {
    UploadChecked();
  } else if (name == kExportButton) {
    ExportScores();
  } else if (name == kBatchCommentButton) {
    CommentChecked();
  } else if (name == CDetailUnitTestElement::kCommentButton) {
    CommentOne(id);
  } else if (name == CDetailUnitTestElement::kReviewButton) {
    // The flag is set before the page opens, so only this page reacts to its close. The page
    // receives every shown record.
    m_bReviewOpen = true;
    OpenReviewPaperPage(id, m_records);
  } else if (name == CDetailUnitTestElement::kUploadButton) {
    UploadOne(id);
  } else if (name == CDetailUnitTestElement::kStopUploadButton) {
    StopUpload(id);
  }
}

LRESULT ZDetailUnitTestWorkPage::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool&) {
  if (uMsg == kMsgLoaded) {
    // Another page's answer is that page's to take.
    std::optional<std::vector<DoWorkRecord>> records = TakeLoaded(static_cast<std::int64_t>(wParam));
    // An older request's answer: the newest one follows.
    if (!records || static_cast<std::int64_t>(wParam) != m_nRequest) return 0;
    // The worker stops once the newest answer is shown; the next ShowWork starts it again.
    m_queue.StopWorkThread();
    m_pLoading->Stop();
    ShowRecords(std::move(*records));
  } else if (uMsg == WM_MENU_ITEM_CHOSEN) {
    OnMenuChosen(wParam, lParam);
  }
  return 0;
}

// ---- sorting ------------------------------------------------------------------------

void ZDetailUnitTestWorkPage::PopupSortMenu(bool score, POINT at) {
  // The menu opens at the click point and is owned by the main window; its choice returns as
  // WM_MENU_ITEM_CHOSEN.
  kUnitSortMenus.Popup(score, m_nSortMode, m_pManager, MainWindow(), at);
}

void ZDetailUnitTestWorkPage::OnMenuChosen(WPARAM menuId, LPARAM tag) {
  // A negative mode means the message was not a choice from these menus.
  if (const int mode = kUnitSortMenus.ChosenMode(menuId, tag); mode >= 0) SetSortMode(mode);
}

void ZDetailUnitTestWorkPage::SetSortMode(int mode) {
  // Choosing the order already in force neither reorders nor refills the list.
  if (mode == m_nSortMode) return;
  m_nSortMode = mode;
  // This reorders the existing lines without reloading the records.
  OrderResultRows(m_lines, m_nSortMode);
  FillList();
}

// ---- lines and records ------------------------------------------------------------------

ResultLines<CDetailUnitTestElement> ZDetailUnitTestWorkPage::Lines() {
  // This binds the list, the lines and the owner window for the shared helpers; it is built fresh
  // on each call.
  return {m_pList, m_lines, MainWindow()};
}

CDetailUnitTestElement* ZDetailUnitTestWorkPage::LineAt(int index) const {
  return ResultLineAt<CDetailUnitTestElement>(m_pList, index);
}

CDetailUnitTestElement* ZDetailUnitTestWorkPage::FindLine(const std::string& doWorkId) const {
  return FindResultLine<CDetailUnitTestElement>(m_pList, doWorkId);
}

DoWorkRecord* ZDetailUnitTestWorkPage::FindRecord(const std::string& doWorkId) {
  // This is an exact-match linear search. The returned pointer stays valid only until ShowRecords
  // replaces m_records.
  for (DoWorkRecord& record : m_records)
    if (record.strDoWorkId == doWorkId) return &record;
  return nullptr;
}

// ---- comments -------------------------------------------------------------------------

void ZDetailUnitTestWorkPage::ApplyComment(const std::vector<std::string>& ids, const std::string& comment) {
  for (const std::string& id : ids) {
    // An id without a line changes nothing.
    if (!FindLine(id)) continue;
    // The line shows the comment first; the record then keeps it through KeepResultComment.
    Lines().ShowCommented(id, comment);
    if (DoWorkRecord* record = FindRecord(id)) KeepResultComment(*record, comment, "");
  }
}

void ZDetailUnitTestWorkPage::CommentOne(const std::string& doWorkId) {
  const DoWorkRecord* record = FindRecord(doWorkId);
  std::string comment;
  // The line is updated only when the comment dialog returns true, and an unknown id asks nothing.
  if (record && AskResultComment(*record, MainWindow(), comment)) ApplyComment({doWorkId}, comment);
}

void ZDetailUnitTestWorkPage::CommentChecked() {
  std::vector<std::string> ids;
  std::string comment;
  // The helper collects the ticked lines' ids and one comment for all of them.
  if (Lines().AskTickedComment(true, ids, comment)) ApplyComment(ids, comment);
}

// ---- score upload ----------------------------------------------------------------------

void ZDetailUnitTestWorkPage::UploadOne(const std::string& doWorkId) {
  // The lookup lets the helper turn an id into its record; an unknown id gives null.
  Lines().UploadOne(doWorkId, [this](const std::string& id) { return FindRecord(id); });
}

void ZDetailUnitTestWorkPage::UploadChecked() {
  Lines().UploadTicked([this](const std::string& id) { return FindRecord(id); });
}

void ZDetailUnitTestWorkPage::StopUpload(const std::string& doWorkId) { Lines().StopUpload(doWorkId); }

void ZDetailUnitTestWorkPage::OnUploadNotify(const std::string& doWorkId, int state, int) {
  // This runs on the upload worker. The id and state are copied into the posted task, and progress
  // is ignored.
  m_handover.Post([this, doWorkId, state] { ShowUploadNotice(doWorkId, state); });
}

void ZDetailUnitTestWorkPage::ShowUploadNotice(const std::string& doWorkId, int state) {
  // The upload manager stored the record itself.
  if (state == kUploadDone)
    if (DoWorkRecord* record = FindRecord(doWorkId)) MarkResultUploaded(*record);
  // The line shows the notice whatever the state.
  Lines().ShowUploadNotice(doWorkId, state);
}

// ---- export ------------------------------------------------------------------------------

void ZDetailUnitTestWorkPage::ExportScores() {
  ScoreExport job;
  job.moduleId = kUnitTestModule;
  job.itemName = m_item.name;
  // The class and school names come from the last ShowRecords.
  job.targetText = m_sClassName;
  job.extraText = m_sSchoolName;
  // Entries follow the current sort order and include students without a submission. The second
  // score is cards 2 and 3 combined; for example, a line with scores {10, 8, 5, 3} exports 10 and
  // 8.
  for (const StudentResultRow& row : m_lines) job.AddUnitTestEntry(row.name, row.scores[0], row.scores[1], row.submitted);
  ExportScoreTable(job, MainWindow());
}
