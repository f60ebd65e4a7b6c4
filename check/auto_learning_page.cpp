/*
 * Runs the self-study page: a shelf of books loaded page by page, class tabs for the chosen book,
 * a tree of chapter rows for the chosen class, and a tab that shows one chapter's resources. Loads
 * go through two request queues. OnPackFinish fetches on the worker side, then posts the result
 * through m_handover to an On…Loaded handler, which drops any answer whose load number is no
 * longer the newest. The chain runs book page → first book's classes → first class tab selected →
 * its catalogue → rows. New-work counts arrive as a broadcast matched by m_nQueryId, and
 * collection progress arrives as window messages. DoInit must run first, because it registers the
 * notifier and filter and sets the handover target.
 */
#include "check/auto_learning_page.h"

#include <charconv>
#include <utility>

#include "check/auto_learning_element.h"
#include "check/tab_auto_learning_page.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/tree_view.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "store/work_records_db.h"
#include "ui/blank_page_display.h"
#include "ui/blocking_call.h"
#include "ui/loading_page.h"
#include "ui/pagination_ctrl.h"
#include "ui/skin_image.h"
#include "ui/z_layout_helpers.h"
#include "ui/z_scroll_bar_skin.h"
#include "userdata/class_obj.h"
#include "userdata/recv_detail.h"
#include "userdata/user_obj.h"

namespace {

constexpr DWORD kSelfStudyGreen = 0xff19b200;
constexpr DWORD kSelfStudyGrey = 0xff6d6d6d;
constexpr UINT kSelfStudyCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
// What the main window keeps beside and above the catalogue.
constexpr int kLoadingWidthLess = 330;
constexpr int kLoadingHeightLess = 410;

// The class ids of a book's text, in its order; parts that are no number
// are skipped.
std::vector<std::int32_t> ParseClassIds(const std::string& text) {
  std::vector<std::int32_t> ids;
  std::size_t start = 0;
  // Uses <= so that a trailing empty part is still visited and skipped. For example, "12,a,7"
  // gives {12, 7}, "3,8," gives {3, 8}, and empty text gives nothing.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::int32_t id = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + end;
    const auto [ptr, ec] = std::from_chars(first, last, id);
    // The whole part must be consumed: "7x" and " 7" are rejected, while "-3" is accepted.
    if (first != last && ec == std::errc() && ptr == last) ids.push_back(id);
    start = end + 1;
  }
  return ids;
}

// Pre-order search, where a parent is tested before its children and the first match wins. The
// returned pointer points into the vector and stays valid only until that vector is replaced.
template <typename Node, typename Visit>
const Node* FindDepthFirst(const std::vector<Node>& nodes, const Visit& match) {
  for (const Node& node : nodes) {
    if (match(node)) return &node;
    if (const Node* found = FindDepthFirst(node.children, match)) return found;
  }
  return nullptr;
}

}  // namespace

// The resource path is initialised before BuildUI, which reads it.
ZAutonomousLearningPage::ZAutonomousLearningPage() : m_sResourcePath(CPaintManagerUI::GetResourcePath()) {
  BuildUI();
  m_bookQueue.SetOwner(this);
  m_catalogueQueue.SetOwner(this);
}

ZAutonomousLearningPage::~ZAutonomousLearningPage() {
  // The handlers hand over through members: the workers end first.
  m_bookQueue.ClearReqPacks();
  m_catalogueQueue.ClearReqPacks();
  m_bookQueue.StopWorkThread();
  m_catalogueQueue.StopWorkThread();
  // Unregisters only what DoInit registered.
  if (m_bRegistered && m_pManager) {
    m_pManager->RemoveMessageFilter(this);
    m_pManager->RemoveNotifier(this);
  }
}

void ZAutonomousLearningPage::DoInit() {
  CContainerUI::DoInit();
  // Registers only once, even if DoInit runs again.
  if (m_pManager && !m_bRegistered) {
    m_handover.SetTarget(m_pManager->GetPaintWindow());
    m_pManager->AddNotifier(this);
    m_pManager->AddMessageFilter(this);
    m_bRegistered = true;
  }
}

HWND ZAutonomousLearningPage::MainWindow() const {
  // Without a main frame, falls back to the paint window set in DoInit.
  if (HWND main = GetMainFrameWindow()) return main;
  return m_handover.Target();
}

CControlUI* ZAutonomousLearningPage::FindInWindow(const char* name) const {
  return m_pManager ? m_pManager->FindControl(name) : nullptr;
}

// ---- building ----------------------------------------------------------------

void ZAutonomousLearningPage::BuildUI() {
  // Tab order matters: 0 is the book view, 1 the chapter page and 2 the blank area, and SelectItem
  // elsewhere uses these indices.
  m_pPageTab = new CTabLayoutUI;
  m_pPageTab->SetName(kPageTab);
  m_pPageTab->SetBkColor(0xffffffff);
  m_pPageTab->Add(BuildBookView());
  m_pTabPage = new ZTabAutoLearningPage;
  m_pTabPage->SetName(kTabPage);
  m_pPageTab->Add(m_pTabPage);

  auto* blankArea = new ZVerticalBox;
  AddFlexibleSpace(blankArea);
  m_pBlank = new CBlankPageDisplay("file='" + m_sResourcePath + "MainFrame/无数据.png' corner='2,2,2,2'");
  m_pBlank->SetName(kBlankPage);
  m_pBlank->SetFixedHeight(180);
  blankArea->Add(m_pBlank);
  // Below the picture the reason when the books could not be had.
  m_pLoadFailed = NewLabel(kBooksFailedText, 3, kSelfStudyCentred, 0xff999999);
  m_pLoadFailed->SetName(kLoadFailedLabel);
  m_pLoadFailed->SetFixedHeight(30);
  m_pLoadFailed->SetVisible(false);
  blankArea->Add(m_pLoadFailed);
  AddFlexibleSpace(blankArea);
  m_pPageTab->Add(blankArea);
  Add(m_pPageTab);
}

CControlUI* ZAutonomousLearningPage::BuildBookView() {
  auto* view = new ZVerticalBox;
  view->SetName(kBookView);
  view->SetInset({20, 0, 20, 20});
  auto* title = NewLabel("自主学习", 4, kSelfStudyCentred, kSelfStudyGreen);
  title->SetFixedHeight(70);
  view->Add(title);
  auto* panel = new ZVerticalBox;
  panel->SetName(kBookPanel);
  panel->Add(BuildShelfArea());
  AddFixedHeightSpace(panel, 20);
  panel->Add(BuildClassArea());
  view->Add(panel);
  return view;
}

CControlUI* ZAutonomousLearningPage::BuildShelfArea() {
  auto* area = new ZVerticalBox;
  area->SetFixedHeight(265);
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(230);
  AddFlexibleSpace(row);
  m_pShelf = new CResourceImageView;
  m_pShelf->SetFixedWidth(650);
  row->Add(m_pShelf);
  AddFlexibleSpace(row);
  area->Add(row);
  AddFixedHeightSpace(area, 10);
  m_pPager = new ZPaginationCtrlUI;
  m_pPager->SetName(kPager);
  m_pPager->SetFixedHeight(25);
  m_pPager->SetVisible(false);
  area->Add(m_pPager);
  return area;
}

CControlUI* ZAutonomousLearningPage::BuildClassArea() {
  auto* area = new ZVerticalBox;
  area->SetBorderSize(1);
  area->SetBorderColor(0xffe8e8e8);
  area->SetInset({1, 1, 1, 1});
  auto* tabs = new ZHorizontalBox;
  tabs->SetFixedHeight(40);
  auto* caption = NewLabel("班级：", 3, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, kSelfStudyGrey, 55);
  tabs->Add(caption);
  m_pClassBar = new ZHorizontalBox;
  m_pClassBar->SetName(kClassBar);
  m_pClassBar->SetFixedHeight(40);
  m_pClassBar->SetFixedWidth(550);
  tabs->Add(m_pClassBar);
  AddFixedWidthSpace(tabs, 20);
  auto* arrowBox = new ZVerticalBox;
  arrowBox->SetFixedWidth(20);
  AddFlexibleSpace(arrowBox);
  m_pMoreClasses = new COptionUI;
  m_pMoreClasses->SetName(kMoreClasses);
  m_pMoreClasses->SetToolTip("更多班级");
  m_pMoreClasses->SetFixedWidth(20);
  m_pMoreClasses->SetFixedHeight(20);
  m_pMoreClasses->SetSelectedImage(SkinImage("homework/moreclass_arrow.png", "source='0,40,20,60' corner='5,5,5,5'"));
  m_pMoreClasses->SetNormalImage(SkinImage("homework/moreclass_arrow.png", "source='0,0,20,20' corner='5,5,5,5'"));
  m_pMoreClasses->SetVisible(false);
  arrowBox->Add(m_pMoreClasses);
  AddFlexibleSpace(arrowBox);
  tabs->Add(arrowBox);
  AddFlexibleSpace(tabs);
  area->Add(tabs);
  m_pMoreBar = new ZHorizontalBox;
  m_pMoreBar->SetName(kMoreBar);
  m_pMoreBar->SetFixedHeight(40);
  m_pMoreBar->SetVisible(false);
  area->Add(m_pMoreBar);
  AddHLine(area, 0xffe8e8e8);

  auto* treeBox = new ZVerticalBox;
  m_pTree = new CTreeViewUI;
  m_pTree->EnableScrollBar(true, false);
  SkinVScrollBar(m_pTree->GetVerticalScrollBar(), m_sResourcePath + "App/ScrollBar/");
  m_pTree->SetItemBkColor(0);
  m_pTree->SetHotItemBkColor(0);
  m_pTree->SetSelectedItemBkColor(0);
  treeBox->Add(m_pTree);
  m_pCatalogueFailed = NewLabel(kCatalogueFailedText, 3, kSelfStudyCentred, 0xff999999);
  m_pCatalogueFailed->SetFixedHeight(60);
  m_pCatalogueFailed->SetVisible(false);
  treeBox->Add(m_pCatalogueFailed);
  area->Add(treeBox);
  m_pLoading = new ZLoadingPage;
  m_pLoading->SetName(kLoadingPage);
  m_pLoading->SetBkColor(0xfff1f1f1);
  // The loading page floats over the class area; FitLoadingPage sizes it.
  m_pLoading->SetFloat(true);
  m_pLoading->SetVisible(false);
  area->Add(m_pLoading);
  return area;
}

// ---- the shelf -----------------------------------------------------------------

void ZAutonomousLearningPage::LoadFirstBookPage() {
  // A page-1 load already pending is not asked for again.
  if (m_booksInFlight.load() > 0 && m_nNewestBookPage == 1) return;
  LoadBookPage(1);
}

void ZAutonomousLearningPage::LoadBookPage(int page) {
  // If no worker can start, nothing is posted and the shelf stays as it is.
  if (!m_bookQueue.StartWorkThread()) return;
  // Pages still waiting are no longer wanted, never to be answered; one
  // running ends first and its result is dropped.
  m_booksInFlight -= static_cast<int>(m_bookQueue.ClearReqPacks());
  CReqPack request(kReqBookPage, page, 0);
  // The load number travels with the request. If page 2 is asked as load 5 and page 3 as load 6,
  // the answer to 5 is dropped in OnBooksLoaded.
  request.nExtra = ++m_nNewestBookLoad;
  m_nNewestBookPage = page;
  ++m_booksInFlight;
  // Undoes the count when the post fails, so the worker can still be stopped.
  if (!m_bookQueue.PostReqPack(request)) --m_booksInFlight;
}

// Fetches synchronously, then lowers the in-flight count before posting. When the handler runs, a
// count of zero means nothing else is queued.
void ZAutonomousLearningPage::OnPackFinish(CReqPack* pack) {
  if (!pack) return;
  if (pack->nType == kReqBookPage) {
    LoadedBooks loaded;
    loaded.load = pack->nExtra;
    loaded.page = static_cast<std::int32_t>(pack->nId);
    LoadBooks(loaded);
    --m_booksInFlight;
    m_handover.Post([this, loaded = std::move(loaded)]() mutable { OnBooksLoaded(std::move(loaded)); });
  } else if (pack->nType == kReqCatalogue) {
    LoadedCatalogue loaded;
    loaded.load = pack->nExtra;
    loaded.productId = static_cast<std::int32_t>(pack->nId);
    loaded.classId = static_cast<std::int32_t>(pack->nValue1);
    LoadCatalogue(loaded);
    --m_cataloguesInFlight;
    m_handover.Post([this, loaded = std::move(loaded)]() mutable { OnCatalogueLoaded(std::move(loaded)); });
  }
}

void ZAutonomousLearningPage::LoadBooks(LoadedBooks& loaded) const {
  std::vector<ClassRecord> classes;
  const bool classesKnown = GetUserObj().RefreshClassList(classes, false) == 1;
  std::string classIds;
  // Joins the class ids with commas: classes 3 and 8 give "3,8".
  for (const ClassRecord& cls : classes) classIds += (classIds.empty() ? "" : ",") + std::to_string(cls.classId);
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  const int result =
      client ? client->GetSelfLearnBooks(loaded.books, classIds, loaded.page, kBooksPerPage, loaded.pageCount) : 0;
  // The load counts as failed if either the class list or the book call did not return 1.
  loaded.failed = !classesKnown || result != 1;
}

void ZAutonomousLearningPage::OnBooksLoaded(LoadedBooks loaded) {
  if (loaded.load != m_nNewestBookLoad) return;
  // The worker stops only once no request remains.
  if (m_booksInFlight.load() == 0) m_bookQueue.StopWorkThread();
  m_books = std::move(loaded.books);
  m_pShelf->SetBooks(m_books);
  // The pager appears only for two or more pages.
  if (loaded.pageCount > 1) {
    m_pPager->SetVisible(true);
    m_pPager->SetPageInfo(loaded.page, loaded.pageCount);
  } else {
    m_pPager->SetVisible(false);
  }
  if (m_books.empty()) {
    // Offline, the cache answers; a refusal there is an empty cache.
    m_pLoadFailed->SetVisible(loaded.failed && !GetUserObj().IsOffline());
    // No books: the blank area is shown.
    m_pPageTab->SelectItem(2);
    return;
  }
  m_pLoadFailed->SetVisible(false);
  // The first book is chosen by default, and its classes drive the tabs.
  m_nProductId = m_books.front().productId;
  ShowBookClasses(m_books.front().classIds);
}

void ZAutonomousLearningPage::OnBookSelected(std::int32_t productId, LPARAM textId) {
  m_nProductId = productId;
  const std::string classIds = TakeCopyDataString(static_cast<std::int32_t>(textId), true);
  // Empty text leaves the current tabs unchanged.
  if (!classIds.empty()) ShowBookClasses(classIds);
}

void ZAutonomousLearningPage::ShowBookClasses(const std::string& classIdsText) {
  std::vector<std::pair<std::int32_t, std::string>> classes;
  // Ids the user object has no record of are dropped, and the text's order is kept.
  for (std::int32_t id : ParseClassIds(classIdsText)) {
    ClassRecord record;
    if (GetUserObj().GetClassRecord(id, record)) classes.emplace_back(id, record.className);
  }
  BuildClassTabs(classes);
  m_pPageTab->SelectItem(0);
}

// ---- the classes ---------------------------------------------------------------

COptionUI* ZAutonomousLearningPage::NewClassOption(std::int32_t classId, const std::string& name) {
  auto* option = new COptionUI;
  option->SetName(kClassOptionPrefix + std::to_string(classId));
  // Goes through uint32 so that a negative id survives the reverse cast in OnClassSelected.
  option->SetTag(static_cast<UINT_PTR>(static_cast<std::uint32_t>(classId)));
  option->SetText(name);
  option->SetToolTip(name);
  option->SetFixedWidth(110);
  option->SetFixedHeight(40);
  option->SetFont(3);
  option->SetTextStyle(kSelfStudyCentred | DT_END_ELLIPSIS);
  option->SetSelectedTextColor(kSelfStudyGreen);
  option->SetTextColor(kSelfStudyGrey);
  option->SetSelectedImage(SkinImage("ClassMgr/addmember_tab.png", "source='0,3,100,36' corner='5,5,5,5'"));
  option->SetTextPadding({5, 0, 5, 0});
  // The shared group makes the class options exclusive.
  option->SetGroup(kClassGroup);
  return option;
}

void ZAutonomousLearningPage::BuildClassTabs(const std::vector<std::pair<std::int32_t, std::string>>& classes) {
  if (!m_pClassBar || !m_pMoreBar || !m_pMoreClasses) return;
  m_pMoreClasses->Selected(false);
  m_pMoreClasses->SetVisible(false);
  m_pClassBar->RemoveAll();
  m_pMoreBar->RemoveAll();
  m_pMoreBar->SetVisible(false);
  // Lines the extra classes up under the tab bar.
  AddFixedWidthSpace(m_pMoreBar, 55);
  COptionUI* first = nullptr;
  for (std::size_t i = 0; i < classes.size(); ++i) {
    COptionUI* option = NewClassOption(classes[i].first, classes[i].second);
    (i < kClassTabs ? m_pClassBar : m_pMoreBar)->Add(option);
    if (i == 0) first = option;
  }
  m_pMoreClasses->SetVisible(classes.size() > kClassTabs);
  // With no classes, the tree and m_nClassId are left as they were.
  if (!first) return;
  m_nClassId = classes.front().first;
  // Selecting it raises "selectchanged", which loads its catalogue.
  first->Selected(true);
}

void ZAutonomousLearningPage::OnClassSelected(COptionUI& option) {
  // selectchanged also arrives for the option losing selection; only the selected one loads.
  if (!option.IsSelected()) return;
  m_nClassId = static_cast<std::int32_t>(static_cast<std::uint32_t>(option.GetTag()));
  m_newWork.clear();
  // Until the new catalogue arrives, FindChapter finds nothing, so receive and view do nothing for
  // the old rows.
  m_catalogue.clear();
  LoadCatalogueOfClass();
}

void ZAutonomousLearningPage::LoadCatalogueOfClass() {
  RECT at = m_pTree->GetPos();
  m_pLoading->Start(at);
  FitLoadingPage();
  if (m_bRefuseWorker || !m_catalogueQueue.StartWorkThread()) {
    // Nothing will answer: the catalogue stays reachable.
    m_pLoading->Stop();
    return;
  }
  // A catalogue still waiting is never to be answered.
  m_cataloguesInFlight -= static_cast<int>(m_catalogueQueue.ClearReqPacks());
  // The product id goes in nId and the class id in nValue1; OnPackFinish reads them back in the
  // same slots.
  CReqPack request(kReqCatalogue, m_nProductId, m_nClassId);
  request.nExtra = ++m_nNewestCatalogueLoad;
  ++m_cataloguesInFlight;
  if (!m_catalogueQueue.PostReqPack(request)) {
    --m_cataloguesInFlight;
    m_pLoading->Stop();
  }
}

// Called for every unhandled window message, so the size follows the window. A 1280×800 client
// area gives 950×390.
void ZAutonomousLearningPage::FitLoadingPage() {
  if (!m_pLoading->IsVisible()) return;
  CWindowWnd* main = CWindowWnd::FromHandle(MainWindow());
  if (!main) return;
  const RECT client = main->GetClientRect();
  m_pLoading->SetFixedWidth(client.Width() - kLoadingWidthLess);
  m_pLoading->SetFixedHeight(client.Height() - kLoadingHeightLess);
}

// ---- the catalogue -------------------------------------------------------------

void ZAutonomousLearningPage::LoadCatalogue(LoadedCatalogue& loaded) const {
  // Read on the worker side; the new-work query later uses it.
  loaded.lastDate = GetAutoLearningLastRecvDate(loaded.classId, loaded.productId);
  ZWebApiObj* client = ZWebApiObj::GetInstance();
  // Fails if there is no client or the call returns false.
  loaded.failed = !client || !client->GetBookCatalogues(loaded.catalogue, loaded.productId, "");
}

void ZAutonomousLearningPage::OnCatalogueLoaded(LoadedCatalogue loaded) {
  if (loaded.load != m_nNewestCatalogueLoad) return;
  // Same stopping rule as for books.
  if (m_cataloguesInFlight.load() == 0) m_catalogueQueue.StopWorkThread();
  m_pLoading->Stop();
  // Asked here, where its id is kept before any answer can be handled: a
  // cached count answers at once, and one that came before its id was
  // known would be dropped.
  const std::int64_t queryId =
      GetNewWorkQueryAgent().QuerySelfLearnAddCount(loaded.productId, loaded.classId, loaded.lastDate);
  ShowCatalogue(std::move(loaded.catalogue), queryId, loaded.failed);
}

void ZAutonomousLearningPage::ShowCatalogue(std::vector<BookChapterRecord> catalogue, std::int64_t queryId,
                                            bool failed) {
  m_catalogue = std::move(catalogue);
  m_nQueryId = queryId;
  // Removing the old rows is what frees a row a pending click may still point at (see Notify).
  m_pTree->RemoveAll();
  // Each unit is built whole before it joins the tree: a control named or
  // added inside the window costs a walk of the window's tree.
  for (const BookChapterRecord& chapter : m_catalogue) {
    auto* node = new CTreeNodeUI;
    FillNode(node, chapter);
    m_pTree->Add(node);
  }
  // The failure label needs an empty, failed and online load; otherwise an empty tree is shown.
  ShowCatalogueFailed(m_catalogue.empty() && failed && !GetUserObj().IsOffline());
}

void ZAutonomousLearningPage::ShowCatalogueFailed(bool failed) {
  m_pCatalogueFailed->SetVisible(failed);
  m_pTree->SetVisible(!failed);
}

// Linear search by chapter id. The pointer is valid until m_newWork is replaced.
const NewWorkCountEntry* ZAutonomousLearningPage::FindNewWork(const std::string& chapterId) const {
  for (const NewWorkCountEntry& entry : m_newWork)
    if (entry.cId == chapterId) return &entry;
  return nullptr;
}

void ZAutonomousLearningPage::FillNode(CTreeNodeUI* node, const BookChapterRecord& chapter) {
  node->SetItemText(chapter.name);
  if (CLabelUI* label = node->GetItemButton()) {
    label->SetTextStyle(DT_VCENTER | DT_SINGLELINE);
    label->SetFont(4);
  }
  node->SetFixedHeight(CAutoLearningElement::kHeight);
  node->SetInset({0, 0, 0, 1});
  // The key uses the chapter's own packageId, so it matches the key that SetChapter names the row
  // by.
  const std::string key = AutoLearningRowKey(m_nClassId, chapter.packageId, chapter.id);
  // A positive count forces the buttons visible even without a new-work entry.
  const int count = GetUserObj().RecorrectAutoLearningByKey(key);
  auto* row = new CAutoLearningElement;
  const NewWorkCountEntry* newWork = FindNewWork(chapter.id);
  row->SetChapter(m_nClassId, chapter.packageId, chapter.id, newWork, newWork != nullptr || count > 0);
  node->Add(row);
  for (const BookChapterRecord& child : chapter.children) {
    auto* childNode = new CTreeNodeUI;
    // The parent is not in the tree yet, so the child still joins outside the window.
    node->AddChildNode(childNode);
    FillNode(childNode, child);
  }
}

const BookChapterRecord* ZAutonomousLearningPage::FindChapter(const std::string& chapterId) const {
  return FindDepthFirst(m_catalogue, [&](const BookChapterRecord& node) { return node.id == chapterId; });
}

CAutoLearningElement* ZAutonomousLearningPage::FindRow(const std::string& key) const {
  // Searches all nodes by name. A control with that name that is not a row yields null from the
  // cast.
  if (!m_pTree || key.empty()) return nullptr;
  CControlUI* found =
      m_pTree->FindControl([&key](CControlUI* c) { return c->GetName() == key; }, UIFIND_ALL);
  return dynamic_cast<CAutoLearningElement*>(found);
}

int ZAutonomousLearningPage::OnBroadcastMsg(sMsgInfo* msg) {
  // Returns 1 for messages that are not this page's query, and 0 once it is handled.
  if (!msg || msg->strName != ZNewWorkQueryAgent::kSelfLearnResultMsg) return 1;
  // Zero means no query has been asked for the shown catalogue.
  if (m_nQueryId == 0 || msg->nKey != static_cast<std::int32_t>(m_nQueryId)) return 1;
  SelfLearnCountEntry counts;
  if (GetNewWorkQueryAgent().GetSelfLearnCountCache(msg->strParam, counts) != 1) return 0;
  m_newWork = counts.results;
  // Only the top level is refreshed, as the rows of the first build are.
  for (const BookChapterRecord& chapter : m_catalogue) {
    const NewWorkCountEntry* entry = FindNewWork(chapter.id);
    if (!entry) continue;
    if (CAutoLearningElement* row = FindRow(AutoLearningRowKey(m_nClassId, chapter.packageId, chapter.id)))
      row->SetChapter(m_nClassId, chapter.packageId, chapter.id, entry, false);
  }
  return 0;
}

// ---- collecting and opening a chapter -------------------------------------------

void ZAutonomousLearningPage::OnReceiveChapter(const std::string& chapterId) {
  GetUserObj().StartRecvAutoLearning(m_nClassId, m_nProductId, chapterId);
  const BookChapterRecord* chapter = FindChapter(chapterId);
  // The collection starts even when no chapter of the catalogue on show matches; only the row
  // update is skipped.
  if (!chapter) return;
  if (CAutoLearningElement* row = FindRow(AutoLearningRowKey(m_nClassId, chapter->packageId, chapter->id)))
    row->ShowWaiting(true);
}

void ZAutonomousLearningPage::OnReceiveAgain(CControlUI& button) {
  CAutoLearningElement* row = CAutoLearningElement::Of(&button);
  if (!row) return;
  // Uses the ids stored in the row, not the current selection, so the restart targets the row's
  // own chapter.
  GetUserObj().StartRecvAutoLearning(row->GetClassId(), row->GetProductId(), row->GetChapterId());
  row->ShowWaiting(true);
}

void ZAutonomousLearningPage::OnStopReceive(CControlUI& button) {
  CAutoLearningElement* row = CAutoLearningElement::Of(&button);
  if (!row) return;
  // A failed collection has nothing to stop: back to the actions.
  if (row->GetReceiveAgainButton()->IsVisible()) row->ShowNewWork(nullptr, true);
  GetUserObj().StopRecvAutoLearning(row->GetClassId(), row->GetProductId(), row->GetChapterId());
}

void ZAutonomousLearningPage::OnViewChapter(const std::string& chapterId) {
  std::vector<WorkInfo4> resources;
  // Copies taken before the call, so they can be compared afterwards.
  const std::int32_t classId = m_nClassId;
  const std::int32_t productId = m_nProductId;
  ui::RunBlocking(MainWindow(), [&] {
    ZWebApiObj* client = ZWebApiObj::GetInstance();
    return client && client->GetChapterResources(resources, classId, productId, chapterId);
  });
  // While the call ran another class or book may have been chosen, or the
  // catalogue rebuilt: what came is then of no chapter on show.
  if (classId != m_nClassId || productId != m_nProductId) return;
  const BookChapterRecord* chapter = FindChapter(chapterId);
  if (!chapter) return;
  // Hides the window's left column and switches to the chapter tab.
  if (CControlUI* left = FindInWindow(kLeftColumn)) left->SetVisible(false);
  m_pPageTab->SelectItem(1);
  m_pTabPage->ShowChapter(resources, *chapter);
}

// ---- collection reports ----------------------------------------------------------

CAutoLearningElement* ZAutonomousLearningPage::RecvRow(WPARAM taskId, RecvDetail& task) const {
  // Maps the task id to its collection record. Only self-study records are kept, and their key
  // then finds the row.
  if (GetUserObj().FindRecvDetailByOwner(static_cast<std::int32_t>(taskId), task) != 1) return nullptr;
  if (task.nKind != RecvDetail::kKindAutoLearning) return nullptr;
  return FindRow(task.strKey);
}

void ZAutonomousLearningPage::OnReceiveProgress(WPARAM taskId, LPARAM percent) {
  RecvDetail task;
  CAutoLearningElement* row = RecvRow(taskId, task);
  if (!row) return;
  row->GetStatusLabel()->SetText("正在接收...");
  row->SetProgressPercent(static_cast<std::int32_t>(percent));
}

void ZAutonomousLearningPage::OnReceiveFinished(WPARAM taskId, LPARAM counts) {
  RecvDetail task;
  CAutoLearningElement* row = RecvRow(taskId, task);
  if (!row) return;
  row->GetStatusLabel()->SetText("接收完成");
  row->ShowNewWork(nullptr, true);
  // Attempted above bit 16, failed in the low 16 bits.
  const auto failed = static_cast<std::int32_t>(counts & 0xFFFF);
  const auto total = static_cast<std::int32_t>((counts >> 16) & 0xFFFF);
  // For counts 0x00050002, total is 5 and failed is 2, so 3 are shown as received and 2 as failed.
  row->ShowReceiveResult(total - failed, failed);
}

void ZAutonomousLearningPage::OnReceiveFailed(WPARAM taskId) {
  RecvDetail task;
  CAutoLearningElement* row = RecvRow(taskId, task);
  if (!row) return;
  // The state is forced on the local copy only, to show the row as failed.
  task.nState = RecvDetail::kStateFailed;
  row->ShowReceiveState(task);
}

// ---- notifications and messages --------------------------------------------------

void ZAutonomousLearningPage::Notify(TNotifyUI& msg) {
  // Notifications without a sender are ignored.
  if (!msg.pSender) return;
  CControlUI& sender = *msg.pSender;
  const std::string& name = sender.GetName();
  if (msg.sType == "click") {
    // Opened after the click: a catalogue that arrives during the blocking
    // call frees the clicked row, which the click's notifiers still hold.
    if (name == CAutoLearningElement::kViewButton)
      m_handover.Post([this, chapterId = sender.GetUserData()] { OnViewChapter(chapterId); });
    if (name == CAutoLearningElement::kReceiveButton) OnReceiveChapter(sender.GetUserData());
    if (name == CAutoLearningElement::kReceiveAgainButton) OnReceiveAgain(sender);
    if (name == CAutoLearningElement::kStopReceiveButton) OnStopReceive(sender);
  } else if (msg.sType == "selectchanged") {
    // Matches names starting with the class option prefix.
    if (name.rfind(kClassOptionPrefix, 0) == 0) {
      if (auto* option = dynamic_cast<COptionUI*>(&sender)) OnClassSelected(*option);
    } else if (&sender == m_pMoreClasses) {
      // The arrow's selection shows or hides the extra classes bar.
      m_pMoreBar->SetVisible(m_pMoreClasses->IsSelected());
    }
  } else if (msg.sType == ZPaginationCtrlUI::kNotification && &sender == m_pPager) {
    // wParam carries the page asked for.
    LoadBookPage(static_cast<int>(msg.wParam));
  } else if (msg.sType == CResourceImageView::kBookChosenNotify && &sender == m_pShelf) {
    OnBookSelected(static_cast<std::int32_t>(msg.wParam), msg.lParam);
  }
}

LRESULT ZAutonomousLearningPage::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool&) {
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
    default:
      // Any other message refits the loading page, for example after a resize.
      FitLoadingPage();
      break;
  }
  // Every page sees every message: none is marked handled.
  return 0;
}
