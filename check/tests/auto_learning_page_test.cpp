// The self-study page and its chapter tab in the offscreen main frame, against
// the stand-in with the demo teacher signed in: the shelf, classes and
// catalogue of the first book; collection reports in a row; a book's class
// text read safely; class switches under a slow catalogue; the chapter tab's
// one load for chapters opened together, 返回 during a load, an empty
// chapter and a load that cannot start; the rows' states and query answers
// that the homework lists' rows share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/auto_learning_element.h"
#include "check/auto_learning_page.h"
#include "check/detail_auto_learning_page.h"
#include "check/online_work_element.h"
#include "check/tab_auto_learning_page.h"
#include "check/tests/online_work_test_support.h"
#include "check/unit_test_element.h"
#include "platform/toolkit/tree_view.h"
#include "platform/win/thread_handover.h"
#include "service/tests/canned_answer_table.h"
#include "shell/project_module_controller.h"
#include "shell/msg_store.h"
#include "standins/service/demo_data.h"
#include "ui/pagination_ctrl.h"
#include "userdata/new_work_query_agent.h"
#include "userdata/recv_detail.h"

namespace {

using online_test::OnlineListTest;

// Service paths whose requests the fixture counts and can hold, delay or answer with canned
// bodies.
constexpr char kBooksPath[] = "/v5/vestrawork/getSelfLearnBooks";
constexpr char kCataloguePath[] = "/v1/package/catalogues";
constexpr char kResourcesPath[] = "/v1/package/book_resources_v2";
// Product id of the book whose chapters the demo classes handed in to; cases that need its rows
// skip when another book comes first on the shelf.
constexpr std::int32_t kBook = 3056;
// The chapter of the book that holds hand-ins of every kind.
constexpr const char* kHandInsChapter = standin::demo::kEveryKindSelfStudyChapter;
// The book's first unit, whose follow-reading the demo classes handed in.
constexpr char kFirstUnit[] = "30561";

// What the main frame does with the new-work agent's and the message
// store's messages, which the fixture's window leaves to the pages.
class FrameDispatch : public IMessageFilterUI {
 public:
  // Forwards both kinds as the main frame would and returns 0 without setting the handled flag, so
  // the pages' own filters still see them.
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool&) override {
    if (uMsg == kMsgStoreMessage) ZMsgObj::DispatchMsg(lParam, wParam);
    if (uMsg == ZNewWorkQueryAgent::kMsgNewWorkResult) DispatchNewWorkResult(wParam, 0, lParam);
    return 0;
  }
};

class SelfStudyPageTest : public OnlineListTest {
 protected:
  // The work root, the user object and the new-work agent live for the
  // process. Run whole, a case would sign in to the work records of the
  // case that asked first, where a collection left its date, so the counts
  // asked since then were none; the agent would answer from an earlier
  // case's cache, and rows would show its collections and deletes.
  void SetUp() override {
    ForgetWorkRootForTesting();
    GetNewWorkQueryAgent().ForgetCountsForTesting();
    GetUserObj().ClearRecvDetailsForTesting();
    GetUserObj().ClearDeleteTasksForTesting();
    // The base sign-in runs after the resets, so it meets no state left by an earlier case.
    OnlineListTest::SetUp();
  }
  void TearDown() override {
    // Delays set by a case would otherwise slow the next case's loads.
    service_.ClearPathDelays(kCataloguePath);
    service_.ClearPathDelays(kResourcesPath);
    OnlineListTest::TearDown();
  }

  ZAutonomousLearningPage* Page() const { return jobs_->GetSelfStudyPage(); }
  // The chapter tab sits at item 1 of the page tab; item 0 holds the books.
  ZTabAutoLearningPage* Tab() const { return Page()->GetTabPage(); }

  // The self-study option chosen and the first book's catalogue shown.
  bool OpenSelfStudy() {
    OpenList();
    // Activating the option shows the self-study page, which loads the shelf and its first book's
    // catalogue.
    static_cast<COptionUI*>(Find(ZJobFolderPage::kSelfStudyOption))->Activate();
    return WaitForCatalogue();
  }

  bool WaitForCatalogue() {
    // Ready means a catalogue is present and no waiting page shows; the Render that follows lays
    // the controls out, so later position checks read real rectangles.
    const bool shown = userdata_test::PumpUntil(
        [&] { return !Page()->GetCatalogue().empty() && !Page()->GetLoadingPage()->IsVisible(); },
        std::chrono::seconds(30));
    driver_->Render();
    return shown;
  }

  std::vector<std::int32_t> ClassTabs(const char* bar) const {
    std::vector<std::int32_t> ids;
    auto* box = static_cast<CContainerUI*>(Find(bar));
    // Only option children count, and each option's tag is its class id.
    for (int i = 0; i < box->GetCount(); ++i)
      if (auto* option = dynamic_cast<COptionUI*>(box->GetItemAt(i)))
        ids.push_back(static_cast<std::int32_t>(option->GetTag()));
    return ids;
  }

  CAutoLearningElement* HandInsRow() const {
    // The row of that chapter under the class shown now.
    return Page()->FindRow(AutoLearningRowKey(Page()->GetClassId(), kBook, kHandInsChapter));
  }

  // The top-level chapters the new-work answer of the shown class counts,
  // each with its count; empty until the answer is cached.
  std::vector<std::pair<std::string, std::int32_t>> CountedTopChapters() const {
    SelfLearnCountEntry counts;
    const std::string key = ZNewWorkQueryAgent::SelfLearnKey(Page()->GetProductId(), Page()->GetClassId());
    std::vector<std::pair<std::string, std::int32_t>> counted;
    // 1 when the agent holds the answer for the product and class key; anything else means nothing
    // is counted yet.
    if (GetNewWorkQueryAgent().GetSelfLearnCountCache(key, counts) != 1) return counted;
    // Only chapters of the catalogue with a count above zero are kept, since only those get a
    // badge.
    for (const NewWorkCountEntry& entry : counts.results)
      for (const BookChapterRecord& chapter : Page()->GetCatalogue())
        if (chapter.id == entry.cId && entry.addCount > 0) counted.emplace_back(entry.cId, entry.addCount);
    return counted;
  }

  // Every counted top-level chapter's badge shows its count.
  bool BadgesShowTheCounts() const {
    const auto counted = CountedTopChapters();
    // Nothing counted yet gives false, so PumpUntil keeps waiting for the answer.
    if (counted.empty()) return false;
    for (const auto& [chapterId, count] : counted) {
      CAutoLearningElement* row = Page()->FindRow(AutoLearningRowKey(Page()->GetClassId(), kBook, chapterId));
      // Fails on a missing row, a hidden badge, or a badge showing another number.
      if (!row || !row->GetBadge()->IsVisible() || row->GetBadge()->GetText() != std::to_string(count)) return false;
    }
    return true;
  }

  std::vector<std::int32_t> TeacherClasses() const {
    std::vector<ClassRecord> classes;
    // The ids of the signed-in teacher's classes.
    GetUserObj().RefreshClassList(classes, false);
    std::vector<std::int32_t> ids;
    for (const ClassRecord& cls : classes) ids.push_back(cls.classId);
    return ids;
  }
};

TEST_F(SelfStudyPageTest, ShowsTheBooksTheClassesOfTheFirstAndItsCatalogue) {
  ASSERT_TRUE(OpenSelfStudy());
  ASSERT_FALSE(Page()->GetBooks().empty());
  EXPECT_EQ(Page()->GetProductId(), Page()->GetBooks().front().productId);
  EXPECT_EQ(Page()->GetPageTab()->GetCurSel(), 0);
  // One shelf request so far: opening the option asked for page 1 once.
  ASSERT_EQ(service_.RequestsTo(kBooksPath).size(), 1u);
  // The demo teacher's books fill more than one shelf page.
  EXPECT_EQ(Page()->GetBooks().size(), 4u);
  ZPaginationCtrlUI* pager = Page()->GetPager();
  ASSERT_TRUE(pager->IsVisible());
  ASSERT_GT(pager->GetTotalPages(), 1);
  EXPECT_EQ(pager->GetCurrentPage(), 1);
  const std::vector<std::int32_t> tabs = ClassTabs(ZAutonomousLearningPage::kClassBar);
  ASSERT_FALSE(tabs.empty());
  EXPECT_EQ(Page()->GetClassId(), tabs.front());
  EXPECT_GT(Page()->GetTree()->GetCount(), 0);
  EXPECT_EQ(Find(ZJobFolderPage::kSelfStudyPageName), Page());
  SaveScreenshot("self_study_page");
  // The pager's page 2: its books, and the pager on 2.
  const std::vector<SelfStudyBook> first = Page()->GetBooks();
  // The pager's notification with 2 as wParam asks for page 2, as a click on it would.
  driver_->Manager().SendNotify(pager, ZPaginationCtrlUI::kNotification, 2, 0);
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return pager->GetCurrentPage() == 2; }));
  ASSERT_EQ(service_.RequestsTo(kBooksPath).size(), 2u);
  EXPECT_EQ(service_.RequestsTo(kBooksPath).back().params["page"], "2");
  EXPECT_NE(Page()->GetBooks(), first);
  // Page 1 asked for again while it loads goes out once.
  Page()->LoadFirstBookPage();
  Page()->LoadFirstBookPage();
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return pager->GetCurrentPage() == 1; }));
  driver_->Pump();
  EXPECT_EQ(service_.RequestsTo(kBooksPath).size(), 3u);

  // Page 2 waiting behind a held page 1, then dropped for page 1 again: the
  // dropped load is never answered and must not keep the option from
  // reloading afterwards.
  ASSERT_TRUE(service_.HoldNext(kBooksPath));
  // Page 1 is held at the service; then page 2 is asked for and replaced by page 1 before the
  // release.
  Page()->LoadBookPage(1);
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return service_.HeldCount(kBooksPath) == 1; }));
  Page()->LoadBookPage(2);
  Page()->LoadBookPage(1);
  ASSERT_TRUE(service_.Release(kBooksPath));
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return !Page()->IsLoadingBooks(); }))
      << "a dropped load still counts as being answered";
  // 5 = the 3 before, the held load and the last one asked for; page 2 never went out.
  EXPECT_EQ(service_.RequestsTo(kBooksPath).size(), 5u);
  Page()->LoadFirstBookPage();
  EXPECT_TRUE(userdata_test::PumpUntil([&] { return service_.RequestsTo(kBooksPath).size() == 6u; }))
      << "the option reloads page 1 again: " << service_.RequestsTo(kBooksPath).size();
}

TEST_F(SelfStudyPageTest, TheFinishedCollectionTellsTheCountsOfTheLowAndHighHalves) {
  ASSERT_TRUE(OpenSelfStudy());
  std::string bookWithHandIns;
  for (const SelfStudyBook& book : Page()->GetBooks())
    if (book.productId == kBook) bookWithHandIns = book.classIds;
  ASSERT_FALSE(bookWithHandIns.empty()) << "the demo teacher's classes study book 3056";
  Page()->ShowBookClasses(bookWithHandIns);
  // The shelf's first book may be another: the chapter's book chosen.
  ASSERT_TRUE(WaitForCatalogue());
  if (Page()->GetProductId() != kBook) GTEST_SKIP() << "book 3056 is not the first of the shelf";
  CAutoLearningElement* row = HandInsRow();
  ASSERT_NE(row, nullptr);
  // Started and stopped at once only to learn the task id that the messages must carry.
  GetUserObj().StartRecvAutoLearning(Page()->GetClassId(), kBook, kHandInsChapter);
  RecvDetail task;
  ASSERT_EQ(GetUserObj().GetRecvState(row->GetName(), task), 1);
  GetUserObj().StopRecvAutoLearning(Page()->GetClassId(), kBook, kHandInsChapter);
  struct Case {
    LPARAM counts;
    const char* text;
    const char* button;
  };
  // The lParam packs the total in its high 16 bits and the failures in its low bits. (10 << 16) |
  // 2 gives 10 - 2 = 8 collected and 2 failed, and with failures the button reads 重新收取. No
  // failures leave 收作业, and 0 gives zeros for both.
  const Case cases[] = {{(10 << 16) | 2, "成功收取8份，失败2份", "重新收取"},
                        {(5 << 16) | 0, "成功收取5份，失败0份", "收作业"},
                        {0, "成功收取0份，失败0份", "收作业"}};
  for (const Case& c : cases) {
    bool handled = false;
    Page()->MessageHandler(ZUserObj::kMsgRecvStopped, static_cast<WPARAM>(task.nTaskId), c.counts, handled);
    // The page updates the row but leaves the message unhandled for other filters.
    EXPECT_FALSE(handled);
    EXPECT_EQ(row->GetResultLabel()->GetText(), c.text);
    EXPECT_TRUE(row->GetResultLabel()->IsVisible());
    EXPECT_EQ(row->GetReceiveButton()->GetText(), c.button);
    EXPECT_TRUE(row->GetActionBox()->IsVisible());
    EXPECT_FALSE(row->GetProgressBox()->IsVisible());
  }
  // A failure shows 重新接收; it starts the chapter's collection again.
  bool handled = false;
  Page()->MessageHandler(ZUserObj::kMsgRecvFailed, static_cast<WPARAM>(task.nTaskId), 0, handled);
  EXPECT_TRUE(row->GetReceiveAgainButton()->IsVisible());
  EXPECT_EQ(row->GetStatusLabel()->GetText(), "接收失败！");
  // Receiving again starts a task that is no longer in the failed state.
  ClickControl(row->GetReceiveAgainButton());
  ASSERT_EQ(GetUserObj().GetRecvState(row->GetName(), task), 1);
  EXPECT_NE(task.nState, RecvDetail::kStateFailed);
  // 取消 stops it: the user object ends the record.
  ClickControl(row->GetStopButton());
  ASSERT_EQ(GetUserObj().GetRecvState(row->GetName(), task), 1);
  EXPECT_EQ(task.bCancel, 1);
}

TEST_F(SelfStudyPageTest, ABooksClassTextKeepsOnlyNumbersOfTheTeachersClassesInItsOrder) {
  ASSERT_TRUE(OpenSelfStudy());
  const std::vector<std::int32_t> classes = TeacherClasses();
  ASSERT_GE(classes.size(), 2u);
  const std::string a = std::to_string(classes[0]);
  const std::string b = std::to_string(classes[1]);
  struct Case {
    std::string text;
    std::vector<std::int32_t> tabs;
  };
  // "b,,x,a" keeps b then a, in the text's order, and drops the empty and non-numeric parts.
  // "12,,x,7" yields nothing, as neither is one of the teacher's classes. "ax" is not a number and
  // 99999999999999 exceeds 32 bits, so only b remains. "," yields nothing.
  const Case cases[] = {{b + ",," + "x," + a, {classes[1], classes[0]}},
                        {"12,,x,7", {}},
                        {a + "x," + b + ",99999999999999", {classes[1]}},
                        {",", {}}};
  for (const Case& c : cases) {
    Page()->ShowBookClasses(c.text);
    EXPECT_EQ(ClassTabs(ZAutonomousLearningPage::kClassBar), c.tabs) << c.text;
    // With no tab, the class shown is not checked.
    if (!c.tabs.empty()) {
      EXPECT_EQ(Page()->GetClassId(), c.tabs.front()) << c.text;
    }
    // Each text starts a catalogue load; the next case waits for it to end.
    ASSERT_TRUE(userdata_test::PumpUntil([&] { return !Page()->GetLoadingPage()->IsVisible(); }));
  }
}

TEST_F(SelfStudyPageTest, ClassSwitchesUnderASlowCatalogueEndOnTheLastClass) {
  ASSERT_TRUE(OpenSelfStudy());
  const std::vector<std::int32_t> tabs = ClassTabs(ZAutonomousLearningPage::kClassBar);
  ASSERT_GE(tabs.size(), 2u);
  const std::size_t asked = service_.RequestsTo(kCataloguePath).size();
  // Every catalogue answer comes 300 ms late, so the three switches overlap.
  ASSERT_TRUE(service_.DelayPath(kCataloguePath, std::chrono::milliseconds(300)));
  // Back and forth, ending on the second class.
  for (std::int32_t id : {tabs[1], tabs[0], tabs[1]}) {
    static_cast<COptionUI*>(Find(ZAutonomousLearningPage::kClassOptionPrefix + std::to_string(id)))->Activate();
    EXPECT_TRUE(Page()->GetLoadingPage()->IsVisible());
  }
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return !Page()->GetLoadingPage()->IsVisible(); },
                                       std::chrono::seconds(30)));
  EXPECT_EQ(Page()->GetClassId(), tabs[1]);
  // The load running at the first switch, then only the newest: no more.
  EXPECT_LE(service_.RequestsTo(kCataloguePath).size(), asked + 2);
  // The tree's rows must belong to the last class, not to a late answer of an earlier switch.
  auto* firstNode = dynamic_cast<CTreeNodeUI*>(Page()->GetTree()->GetItemAt(0));
  ASSERT_NE(firstNode, nullptr);
  CAutoLearningElement* row = CAutoLearningElement::Of(
      firstNode->FindControl([](CControlUI* c) { return dynamic_cast<CAutoLearningElement*>(c) != nullptr; },
                             UIFIND_ALL));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetClassId(), tabs[1]);
}

TEST_F(SelfStudyPageTest, FiveClassesAreTabsAndFromTheSixthOnTheyWaitInTheMoreBar) {
  ASSERT_TRUE(OpenSelfStudy());
  std::vector<std::int32_t> classes = TeacherClasses();
  ASSERT_FALSE(classes.empty());
  // Classes are added from 990001 on until there are 12, so the book's class text can name 5, 6 or
  // 12 of them.
  for (std::int32_t id = 990001; classes.size() < 12; ++id) {
    ClassRecord record;
    record.classId = id;
    record.className = "自习班" + std::to_string(id);
    ASSERT_EQ(GetUserObj().AppendClassObj(record), 1);
    classes.push_back(id);
  }
  auto* more = static_cast<COptionUI*>(Find(ZAutonomousLearningPage::kMoreClasses));
  struct Case {
    std::size_t count;
    std::size_t tabs;
  };
  // 5 classes are all tabs; 6 leave 1 and 12 leave 7 in the more bar, which stays hidden until the
  // more option opens it.
  for (const Case& c : {Case{5, 5}, Case{6, 5}, Case{12, 5}}) {
    std::string text;
    for (std::size_t i = 0; i < c.count; ++i) text += (i ? "," : "") + std::to_string(classes[i]);
    Page()->ShowBookClasses(text);
    const std::vector<std::int32_t> tabs(classes.begin(), classes.begin() + c.tabs);
    const std::vector<std::int32_t> rest(classes.begin() + c.tabs, classes.begin() + c.count);
    EXPECT_EQ(ClassTabs(ZAutonomousLearningPage::kClassBar), tabs) << c.count;
    EXPECT_EQ(ClassTabs(ZAutonomousLearningPage::kMoreBar), rest) << c.count;
    EXPECT_EQ(more->IsVisible(), !rest.empty()) << c.count;
    EXPECT_FALSE(Find(ZAutonomousLearningPage::kMoreBar)->IsVisible()) << c.count;
    // The text's first class is shown whatever the count.
    EXPECT_EQ(Page()->GetClassId(), classes.front()) << c.count;
    ASSERT_TRUE(userdata_test::PumpUntil([&] { return !Page()->GetLoadingPage()->IsVisible(); }));
    if (rest.empty()) continue;
    // The option opens and closes the more bar; a class there is chosen as a tab is.
    more->Activate();
    EXPECT_TRUE(Find(ZAutonomousLearningPage::kMoreBar)->IsVisible()) << c.count;
    static_cast<COptionUI*>(Find(ZAutonomousLearningPage::kClassOptionPrefix + std::to_string(rest.back())))
        ->Activate();
    EXPECT_EQ(Page()->GetClassId(), rest.back()) << c.count;
    ASSERT_TRUE(userdata_test::PumpUntil([&] { return !Page()->GetLoadingPage()->IsVisible(); }));
    more->Activate();
    EXPECT_FALSE(Find(ZAutonomousLearningPage::kMoreBar)->IsVisible()) << c.count;
  }
}

TEST_F(SelfStudyPageTest, NewWorksReachTheTopChaptersBadgesAlsoWhenTheCountIsCached) {
  ASSERT_TRUE(OpenSelfStudy());
  if (Page()->GetProductId() != kBook) GTEST_SKIP() << "book 3056 is not the first of the shelf";
  const std::int32_t classId = Page()->GetClassId();
  FrameDispatch dispatch;
  // The fixture's window leaves these messages to the pages, so this filter dispatches them as the
  // frame does.
  driver_->Manager().AddMessageFilter(&dispatch);
  GetNewWorkQueryAgent().SetMainWindow(window_->GetHWND());
  // Undo runs on every exit, including an ASSERT's early return, so later cases meet no main
  // window or filter from this one.
  struct Undo {
    CPaintManagerUI& manager;
    FrameDispatch& dispatch;
    ~Undo() {
      GetNewWorkQueryAgent().SetMainWindow(nullptr);
      manager.RemoveMessageFilter(&dispatch);
    }
  } undo{driver_->Manager(), dispatch};
  // The first load's count is cached: each answer comes from the agent's
  // cache at once, racing the catalogue to the window.
  for (int round = 0; round < 4; ++round) {
    // The same class each round, so from the second round on the count comes from the cache.
    Page()->ShowBookClasses(std::to_string(classId));
    ASSERT_TRUE(WaitForCatalogue());
    EXPECT_TRUE(userdata_test::PumpUntil([&] { return BadgesShowTheCounts(); }, std::chrono::seconds(10)))
        << "round " << round << ": " << CountedTopChapters().size() << " counted chapters";
    // Only the low 32 bits are compared.
    EXPECT_EQ(Page()->GetQueryId() & 0xFFFFFFFF, ZNewWorkQueryAgent::LastRequestId() & 0xFFFFFFFF);
  }
  driver_->Render();
  SaveScreenshot("self_study_page_badges");
  // The badge sits on 收作业's top right corner.
  const auto counted = CountedTopChapters();
  ASSERT_FALSE(counted.empty());
  CAutoLearningElement* row = Page()->FindRow(AutoLearningRowKey(classId, kBook, counted.front().first));
  ASSERT_NE(row, nullptr);
  const RECT badge = row->GetBadge()->GetPos();
  const RECT receive = row->GetReceiveButton()->GetPos();
  // The badge overlaps the corner: its left lies before the button's right edge, its right lies
  // beyond the button's last 5 px, its top is at or above the button's top and its bottom below
  // it.
  EXPECT_LT(badge.left, receive.right);
  EXPECT_GT(badge.right, receive.right - 5);
  EXPECT_LE(badge.top, receive.top);
  EXPECT_GT(badge.bottom, receive.top);
}

TEST_F(SelfStudyPageTest, AFailedBookListShowsTheBlankPageWithItsReason) {
  ASSERT_TRUE(OpenSelfStudy());
  struct Case {
    int status;
    const char* body;
  };
  for (const Case& c : {Case{500, "{}"}, Case{200, "not json"}}) {
    // One canned answer per case: a server error, then a success status whose body is not JSON.
    ASSERT_TRUE(service_.QueueCannedAnswer(kBooksPath, c.status, c.body));
    Page()->LoadFirstBookPage();
    ASSERT_TRUE(userdata_test::PumpUntil([&] { return !Page()->IsLoadingBooks(); }));
    driver_->Pump();
    EXPECT_TRUE(Page()->GetBooks().empty()) << c.body;
    // Item 2 of the page tab is the blank page with its reason.
    EXPECT_EQ(Page()->GetPageTab()->GetCurSel(), 2) << c.body;
    EXPECT_TRUE(Page()->GetLoadFailedLabel()->IsVisible()) << c.body;
    EXPECT_EQ(Page()->GetLoadFailedLabel()->GetText(), ZAutonomousLearningPage::kBooksFailedText);
    // The next good answer takes the reason away.
    Page()->LoadFirstBookPage();
    ASSERT_TRUE(userdata_test::PumpUntil([&] { return !Page()->IsLoadingBooks(); }));
    driver_->Pump();
    EXPECT_FALSE(Page()->GetBooks().empty()) << c.body;
    EXPECT_FALSE(Page()->GetLoadFailedLabel()->IsVisible()) << c.body;
    EXPECT_EQ(Page()->GetPageTab()->GetCurSel(), 0) << c.body;
  }
}

TEST_F(SelfStudyPageTest, AfterDroppedLoadsTheOptionStillReloadsPageOne) {
  ASSERT_TRUE(OpenSelfStudy());
  ZPaginationCtrlUI* pager = Page()->GetPager();
  // Loads asked for behind a held one: all but the last are dropped.
  const std::vector<std::vector<int>> cases = {{2, 1}, {2, 3, 1}, {1, 1}, {2}};
  for (const std::vector<int>& pages : cases) {
    const std::size_t before = service_.RequestsTo(kBooksPath).size();
    ASSERT_TRUE(service_.HoldNext(kBooksPath));
    Page()->LoadBookPage(1);
    ASSERT_TRUE(userdata_test::PumpUntil([&] { return service_.HeldCount(kBooksPath) == 1; }));
    for (int page : pages) Page()->LoadBookPage(page);
    ASSERT_TRUE(service_.Release(kBooksPath));
    ASSERT_TRUE(userdata_test::PumpUntil([&] { return !Page()->IsLoadingBooks(); }))
        << "a dropped load still counts as being answered";
    EXPECT_TRUE(userdata_test::PumpUntil([&] { return pager->GetCurrentPage() == pages.back(); }));
    // The held load and the last one went out; the shown page is the last asked for.
    EXPECT_EQ(service_.RequestsTo(kBooksPath).size(), before + 2) << pages.size();
    // One more request proves that no dropped load still blocks the option.
    Page()->LoadFirstBookPage();
    EXPECT_TRUE(userdata_test::PumpUntil([&] { return service_.RequestsTo(kBooksPath).size() == before + 3; }))
        << "the option reloads page 1 again";
    EXPECT_TRUE(userdata_test::PumpUntil([&] { return pager->GetCurrentPage() == 1; }));
  }
}

TEST_F(SelfStudyPageTest, AViewWhoseChapterOrClassWentMeanwhileOpensNothing) {
  ASSERT_TRUE(OpenSelfStudy());
  if (Page()->GetProductId() != kBook) GTEST_SKIP() << "book 3056 is not the first of the shelf";
  const std::vector<std::int32_t> tabs = ClassTabs(ZAutonomousLearningPage::kClassBar);
  ASSERT_GE(tabs.size(), 2u);
  // Hands a callable to the window's thread, where it runs when that thread's messages are pumped.
  win::ThreadHandover later;
  later.SetTarget(window_->GetHWND());
  auto chooseClass = [&](std::int32_t id) {
    static_cast<COptionUI*>(Find(ZAutonomousLearningPage::kClassOptionPrefix + std::to_string(id)))->Activate();
  };
  struct Case {
    const char* what;
    bool duringTheCall;  // else before the click, the new catalogue not there yet
  };
  for (const Case& c : {Case{"another class while the resources come", true},
                        Case{"another class whose catalogue has not come", false}}) {
    // Each case starts on the first class with its catalogue shown.
    chooseClass(tabs[0]);
    ASSERT_TRUE(WaitForCatalogue());
    CAutoLearningElement* row = HandInsRow();
    ASSERT_NE(row, nullptr) << c.what;
    CButtonUI* view = row->GetViewButton();
    const std::size_t asked = service_.RequestsTo(kResourcesPath).size();
    if (c.duringTheCall) {
      // The new catalogue, of the same book, is there before the resources.
      ASSERT_TRUE(service_.DelayPath(kResourcesPath, std::chrono::milliseconds(1500)));
      // The view click asks for the chapter's resources, which answer 1.5 s late; the switch to
      // the second class is posted to the window's thread to run in that time.
      driver_->Manager().SendNotify(view, "click");
      ASSERT_TRUE(later.Post([&] { chooseClass(tabs[1]); }));
      driver_->Pump();
    } else {
      // Only the next catalogue answer is delayed, and the second class is chosen before the
      // click.
      ASSERT_TRUE(service_.DelayPath(kCataloguePath, std::chrono::milliseconds(1500), 1));
      chooseClass(tabs[1]);
      ClickControl(view);
    }
    // One resource request either way. Its answer finds another class, so the tab does not open:
    // the books show, the left column is visible, no start is armed and the tab's chapter is not
    // this one.
    EXPECT_EQ(service_.RequestsTo(kResourcesPath).size(), asked + 1) << c.what;
    EXPECT_EQ(Page()->GetClassId(), tabs[1]) << c.what;
    EXPECT_EQ(Page()->GetPageTab()->GetCurSel(), 0) << c.what;
    EXPECT_TRUE(Find(ZTabAutoLearningPage::kLeftColumn)->IsVisible()) << c.what;
    EXPECT_FALSE(Tab()->IsStartTimerArmed()) << c.what;
    EXPECT_NE(Tab()->GetChapter().id, kHandInsChapter) << c.what;
    // The delay is dropped so the next case's request answers at once.
    service_.ClearPathDelays(kResourcesPath);
    ASSERT_TRUE(userdata_test::PumpUntil([&] { return !Page()->GetLoadingPage()->IsVisible(); }));
  }
}

TEST_F(SelfStudyPageTest, AFailedCatalogueSaysSo) {
  ASSERT_TRUE(OpenSelfStudy());
  // A 500 for the next catalogue, which re-showing the same class asks for.
  ASSERT_TRUE(service_.QueueCannedAnswer(kCataloguePath, 500, "{}"));
  Page()->ShowBookClasses(std::to_string(Page()->GetClassId()));
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return !Page()->GetLoadingPage()->IsVisible(); }));
  driver_->Pump();
  EXPECT_TRUE(Page()->GetCatalogue().empty());
  EXPECT_EQ(Page()->GetTree()->GetCount(), 0);
  EXPECT_TRUE(Page()->GetCatalogueFailedLabel()->IsVisible());
  EXPECT_EQ(Page()->GetCatalogueFailedLabel()->GetText(), ZAutonomousLearningPage::kCatalogueFailedText);
}

class ChapterTabTest : public SelfStudyPageTest {
 protected:
  // A resource whose workId is the key the tab posts.
  static WorkInfo4 Resource(const std::string& name, const std::string& key) {
    WorkInfo4 resource;
    resource.resourceName = name;
    resource.workId = key;
    return resource;
  }
  static CatalogueNode Chapter(const std::string& id, const std::string& name) {
    CatalogueNode node;
    node.id = id;
    node.name = name;
    return node;
  }
  // Count gives the kMsgRecorrected messages the fixture's window has seen; both that count and a
  // closed waiting page are needed.
  bool WaitForAnswers(std::size_t count) {
    return userdata_test::PumpUntil([&] {
      return Count(ZTabAutoLearningPage::kMsgRecorrected) >= count && !Tab()->GetLoadingPage()->IsVisible();
    });
  }
};

TEST_F(ChapterTabTest, TwoChaptersWithinTheStartDelayLoadOnceForTheSecond) {
  ASSERT_TRUE(OpenSelfStudy());
  Page()->GetPageTab()->SelectItem(1);
  const std::size_t before = Count(ZTabAutoLearningPage::kMsgRecorrected);
  // Under the manual clock, timers fire only as Advance moves time.
  toolkit::testing::ScopedManualClock clock;
  Tab()->ShowChapter({Resource("一", "1_3056_a")}, Chapter("a", "第一章"));
  // The second chapter comes at 5 ms, before the 10 ms start. It joins the armed start, which
  // fires at 10 ms with the second chapter's resources, so there is one answer.
  clock.Advance(5);
  Tab()->ShowChapter({Resource("二", "1_3056_b"), Resource("三", "1_3056_b")}, Chapter("b", "第二章"));
  clock.Advance(10);
  ASSERT_TRUE(WaitForAnswers(before + 1));
  driver_->Pump();
  // After a further pump there is still only one answer: the first chapter never posted a load of
  // its own.
  EXPECT_EQ(Count(ZTabAutoLearningPage::kMsgRecorrected), before + 1);
  EXPECT_EQ(Tab()->GetTitleLabel()->GetText(), "第二章");
  EXPECT_EQ(Tab()->GetResourceList()->GetCount(), 2);
  EXPECT_EQ(Tab()->GetResourceList()->GetCurSel(), 0);
}

TEST_F(ChapterTabTest, BackDuringALoadShowsTheBooksAndTheAnswerLeavesThemShown) {
  ASSERT_TRUE(OpenSelfStudy());
  // Hidden as opening a chapter hides it, so that 返回 has to show it again.
  Find(ZTabAutoLearningPage::kLeftColumn)->SetVisible(false);
  Page()->GetPageTab()->SelectItem(1);
  const std::size_t before = Count(ZTabAutoLearningPage::kMsgRecorrected);
  toolkit::testing::ScopedManualClock clock;
  Tab()->ShowChapter({Resource("一", "1_3056_a")}, Chapter("a", "第一章"));
  // The start fires, so the load is running when 返回 is clicked.
  clock.Advance(10);
  driver_->Manager().SendNotify(Find(ZTabAutoLearningPage::kBackButton), "click");
  EXPECT_EQ(Page()->GetPageTab()->GetCurSel(), 0);
  EXPECT_TRUE(Find(ZTabAutoLearningPage::kLeftColumn)->IsVisible());
  ASSERT_TRUE(WaitForAnswers(before + 1));
  driver_->Pump();
  // The answer stops the wait but leaves the teacher on the books.
  EXPECT_FALSE(Tab()->GetLoadingPage()->IsVisible());
  EXPECT_EQ(Page()->GetPageTab()->GetCurSel(), 0);
}

TEST_F(ChapterTabTest, AnEmptyChapterStopsTheWaitAndSelectsNothing) {
  ASSERT_TRUE(OpenSelfStudy());
  Page()->GetPageTab()->SelectItem(1);
  const std::size_t before = Count(ZTabAutoLearningPage::kMsgRecorrected);
  toolkit::testing::ScopedManualClock clock;
  // An empty chapter still posts a load, with an empty key, and gets its answer.
  Tab()->ShowChapter({}, Chapter("e", "空章"));
  clock.Advance(10);
  ASSERT_TRUE(WaitForAnswers(before + 1));
  EXPECT_EQ(Tab()->GetResourceList()->GetCount(), 0);
  // Nothing is selected, so the current selection is -1.
  EXPECT_EQ(Tab()->GetResourceList()->GetCurSel(), -1);
}

TEST_F(ChapterTabTest, AnEmptyChapterAfterAFullOneEmptiesTheResultsToo) {
  ASSERT_TRUE(OpenSelfStudy());
  if (Page()->GetProductId() != kBook) GTEST_SKIP() << "book 3056 is not the first of the shelf";
  // The unit's works collected first, so its results have rows.
  const std::string key = AutoLearningRowKey(Page()->GetClassId(), kBook, kFirstUnit);
  // Collecting the first unit gives its results rows; the collection has up to 90 s to end.
  GetUserObj().StartRecvAutoLearning(Page()->GetClassId(), kBook, kFirstUnit);
  ASSERT_TRUE(userdata_test::PumpUntil(
      [&] {
        RecvDetail task;
        return GetUserObj().GetRecvState(key, task) == 1 && task.nState >= RecvDetail::kStateEnded;
      },
      std::chrono::seconds(90)));
  CAutoLearningElement* row = Page()->FindRow(key);
  ASSERT_NE(row, nullptr);
  std::size_t before = Count(ZTabAutoLearningPage::kMsgRecorrected);
  // View opens the tab on the unit's resources and selects the first one.
  ClickControl(row->GetViewButton());
  ASSERT_TRUE(WaitForAnswers(before + 1));
  driver_->Pump();
  ZDetailAutoLearningPage* results = Tab()->GetResultsPage();
  ASSERT_FALSE(results->GetResource().resourceName.empty());
  ASSERT_GT(results->GetList()->GetCount(), 0);
  ASSERT_FALSE(results->GetRows().empty());
  before = Count(ZTabAutoLearningPage::kMsgRecorrected);
  toolkit::testing::ScopedManualClock clock;
  // The empty chapter that follows must clear those results as well.
  Tab()->ShowChapter({}, Chapter("e", "空章"));
  clock.Advance(10);
  ASSERT_TRUE(WaitForAnswers(before + 1));
  driver_->Pump();
  EXPECT_EQ(Tab()->GetResourceList()->GetCount(), 0);
  EXPECT_TRUE(results->GetResource().resourceName.empty());
  EXPECT_EQ(results->GetList()->GetCount(), 0);
  EXPECT_TRUE(results->GetRows().empty());
}

TEST_F(ChapterTabTest, ALoadThatCannotStartStopsTheWait) {
  ASSERT_TRUE(OpenSelfStudy());
  Page()->GetPageTab()->SelectItem(1);
  // StartWorkThread is refused, as when no thread can be made.
  Tab()->SetRefuseWorkerForTesting(true);
  toolkit::testing::ScopedManualClock clock;
  Tab()->ShowChapter({Resource("一", "1_3056_a")}, Chapter("a", "第一章"));
  // ShowChapter arms the start; its firing disarms it and closes the wait at once.
  EXPECT_TRUE(Tab()->IsStartTimerArmed());
  clock.Advance(10);
  EXPECT_FALSE(Tab()->IsStartTimerArmed());
  EXPECT_FALSE(Tab()->GetLoadingPage()->IsVisible());
}

TEST_F(ChapterTabTest, ViewOnTheChapterOpensItsResources) {
  ASSERT_TRUE(OpenSelfStudy());
  if (Page()->GetProductId() != kBook) GTEST_SKIP() << "book 3056 is not the first of the shelf";
  CAutoLearningElement* row = HandInsRow();
  ASSERT_NE(row, nullptr);
  const std::size_t before = Count(ZTabAutoLearningPage::kMsgRecorrected);
  ClickControl(row->GetViewButton());
  // View selects the tab (item 1) and hides the left column before any answer arrives.
  EXPECT_EQ(Page()->GetPageTab()->GetCurSel(), 1);
  EXPECT_FALSE(Find(ZTabAutoLearningPage::kLeftColumn)->IsVisible());
  ASSERT_TRUE(WaitForAnswers(before + 1));
  EXPECT_FALSE(Tab()->GetResources().empty());
  EXPECT_EQ(Tab()->GetChapter().id, kHandInsChapter);
  driver_->Render();
  SaveScreenshot("self_study_chapter_tab");
}


// ---- the row states the homework lists share ------------------------------------

using WorkRowTest = SelfStudyPageTest;

TEST_F(WorkRowTest, IdleAndActionsHideTheCopyBoxAndTheIdleBadgeShowsTheItemsCount) {
  // Three row kinds that share CWorkStateRow.
  CChildrenElement online(60);
  CUnitTestElement unit;
  CAutoLearningElement chapter;
  struct Case {
    CWorkStateRow* row;
    bool counts;  // the badge shows the count
  };
  for (const Case& c : {Case{&online, true}, Case{&unit, false}, Case{&chapter, true}}) {
    const std::string name = c.row->GetClass();
    // Most rows never leave their actions: no boxes built for them.
    EXPECT_FALSE(c.row->HasProgressBox()) << name;
    EXPECT_FALSE(c.row->HasCopyBox()) << name;
    for (bool idle : {false, true}) {
      // The copy state builds and shows the copy box; both idle and actions must hide it again and
      // show the actions.
      c.row->ShowCopyState(1);
      ASSERT_TRUE(c.row->GetCopyBox()->IsVisible()) << name;
      if (idle) {
        c.row->ShowIdle(3);
      } else {
        c.row->ShowActions();
      }
      EXPECT_FALSE(c.row->GetCopyBox()->IsVisible()) << name << idle;
      EXPECT_TRUE(c.row->GetActionBox()->IsVisible()) << name << idle;
      EXPECT_FALSE(c.row->GetProgressBox()->IsVisible()) << name << idle;
    }
    EXPECT_TRUE(c.row->GetBadge()->IsVisible()) << name;
    // The online and chapter rows show the count 3; the unit test row shows its badge without
    // text.
    EXPECT_EQ(c.row->GetBadge()->GetText(), c.counts ? "3" : "") << name;
    // Idle with 0 hides the badge.
    c.row->ShowIdle(0);
    EXPECT_FALSE(c.row->GetBadge()->IsVisible()) << name;
  }
}

TEST_F(WorkRowTest, AQueryAnswerMatchesTheKeptIdAUnitTestRowKeepingItsLowHalf) {
  struct Case {
    std::int64_t id;
    bool unitTest;
    std::uint32_t low;
    std::uint32_t high;
    bool shown;
  };
  // Ordinary rows match both halves of the kept id: 0x100000005 has low half 5 and high half 1. A
  // unit test row keeps only the low half as a signed 32-bit number. So its 5 has high half 0, and
  // 0x80000001, negative as 32 bits, has high half 0xFFFFFFFF. An ordinary row keeps 0x80000001
  // whole, with high half 0. 1234 never matches 1235.
  const Case cases[] = {
      {0x100000005, false, 5, 1, true},
      {0x100000005, false, 5, 0, false},
      {0x100000005, true, 5, 0, true},
      {0x100000005, true, 5, 1, false},
      {0x80000001, true, 0x80000001u, 0xFFFFFFFFu, true},
      {0x80000001, true, 0x80000001u, 0, false},
      {0x80000001, false, 0x80000001u, 0, true},
      {0x80000001, false, 0x80000001u, 0xFFFFFFFFu, false},
      {1234, true, 1235, 0, false},
  };
  for (const Case& c : cases) {
    // The next id handed out is c.id, which ShowIdle takes, as the assert after it checks.
    ZNewWorkQueryAgent::SetLastRequestIdForTesting(c.id - 1);
    CChildrenElement online(60);
    CUnitTestElement unit;
    CWorkStateRow& row = c.unitTest ? static_cast<CWorkStateRow&>(unit) : online;
    row.ShowIdle(0);
    ASSERT_EQ(ZNewWorkQueryAgent::LastRequestId(), c.id);
    row.OnNewWorkQueryResult(c.low, c.high, 2);
    EXPECT_EQ(row.GetBadge()->IsVisible(), c.shown) << c.id << " " << c.unitTest << " " << c.high;
    // A count of 0 never shows it.
    row.ShowIdle(0);
    // The row's own id, split into its halves, so only the count of 0 can keep the badge hidden.
    row.OnNewWorkQueryResult(static_cast<std::uint32_t>(row.GetQueryId()),
                             static_cast<std::uint32_t>(static_cast<std::uint64_t>(row.GetQueryId()) >> 32), 0);
    EXPECT_FALSE(row.GetBadge()->IsVisible());
  }
}

}  // namespace

// The shelf's pager shows only when the books fill more than one page.
TEST_F(SelfStudyPageTest, ThePagerShowsOnlyForMoreThanOneShelfPage) {
  ASSERT_TRUE(OpenSelfStudy());
  const std::vector<std::int32_t> classes = TeacherClasses();
  ASSERT_FALSE(classes.empty());
  struct Case {
    int pageCount;
    bool pager;
  };
  int round = 0;
  // A single-page shelf after a multi-page one checks that the pager hides again.
  for (const Case& c : {Case{1, false}, Case{3, true}, Case{1, false}}) {
    SCOPED_TRACE(c.pageCount);
    // Each round's book has a name of its own, which tells its answer shown.
    const std::string name = "三年级英语 " + std::to_string(++round);
    // A one-book page with this round's pageCount, the book listed under the teacher's first
    // class.
    const std::string page = R"({"pageCount":)" + std::to_string(c.pageCount) +
                             R"(,"pageList":[{"productId":3056,"productName":")" + name +
                             R"(","cover":"","classIds":")" + std::to_string(classes.front()) + R"("}]})";
    // Waits for any running load to end, so the canned answer goes only to this round's load.
    ASSERT_TRUE(userdata_test::PumpUntil([&] { return !Page()->IsLoadingBooks(); }));
    ASSERT_TRUE(service_.QueueCannedAnswer(kBooksPath, 200, service_test::SuccessWithData(page)));
    Page()->LoadFirstBookPage();
    // The name shows that this round's answer, not an earlier one, is the one displayed.
    ASSERT_TRUE(userdata_test::PumpUntil(
        [&] { return Page()->GetBooks().size() == 1u && Page()->GetBooks()[0].productName == name; }));
    ASSERT_TRUE(WaitForCatalogue());
    EXPECT_EQ(Page()->GetPageTab()->GetCurSel(), 0);
    EXPECT_EQ(Page()->GetPager()->IsVisible(), c.pager);
    if (c.pager) {
      EXPECT_EQ(Page()->GetPager()->GetTotalPages(), c.pageCount);
    }
  }
}
