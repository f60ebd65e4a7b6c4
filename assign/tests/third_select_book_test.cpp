// Page 3 of the assignment wizard on the offscreen host against the stand-in
// service, with the demo teacher signed in as a sign-in leaves him: the
// grade filter per period, the book list and its page bar, the chapter tree
// with its first enabled leaf, the resource loads on the page's worker
// (stale answers dropped while the teacher clicks on), the resource rows
// and their section heights, ticking, and the reading settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <json/json.h>

#include "assign/book_chapter_tree_node.h"
#include "assign/homework_selection.h"
#include "assign/resource_kinds.h"
#include "assign/tests/wizard_fixture.h"
#include "assign/third_select_book.h"
#include "assign/third_select_book_parts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "standins/service/demo_data.h"
#include "ui/blank_page_display.h"
#include "ui/loading_page.h"
#include "ui/z_list_cell.h"
#include "userdata/user_obj.h"

namespace {

namespace demo = standin::demo;
using third_select_book::GradeChoice;
using wizard_testing::Centre;
using wizard_testing::Named;
using wizard_testing::TextsOf;

// Service path of the book list; requests carry serviceId, page, pageSize and, with a grade
// chosen, gradeId.
constexpr char kBooksPath[] = "/v1/agent/my_service_products";
// Service path of a book's chapter catalogue, queued by OpenFirstBook before each book click.
constexpr char kCataloguePath[] = "/v1/package/catalogues";
// Service path of one chapter's resources; requests carry cId and packageId, which
// RequestedChapters and the book-switch test read.
constexpr char kResourcesPath[] = "/v1/package/book_resources_v2";
// The longest any wait for the page's loads may take before a test fails.
constexpr DWORD kLoadLimitMs = 60000;

// ---- canned answers --------------------------------------------------------------

std::string Answer(const Json::Value& data) {
  // Wraps data in the success envelope the page reads: ret 0, errcode 0 and msg "success".
  Json::Value answer(Json::objectValue);
  answer["ret"] = 0;
  answer["errcode"] = 0;
  answer["msg"] = "success";
  answer["data"] = data;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  return Json::writeString(writer, answer);
}

// One catalogue node for CatalogueAnswer; enabled decides whether it gets a download address.
struct Chapter {
  std::string id;
  std::string name;
  bool enabled = true;
  std::vector<Chapter> children;
};

Json::Value ChapterJson(const Chapter& chapter) {
  Json::Value node(Json::objectValue);
  node["id"] = chapter.id;
  node["name"] = chapter.name;
  // A disabled chapter gets an empty downLoadUrl; the tree test shows such a node drawn disabled
  // and passed over when the first leaf is chosen.
  node["downLoadUrl"] = chapter.enabled ? "http://download.brelo.example/package/" + chapter.id + ".zip" : "";
  node["children"] = Json::Value(Json::arrayValue);
  // Children are written recursively, so chapters of any depth reach the answer.
  for (const Chapter& child : chapter.children) node["children"].append(ChapterJson(child));
  return node;
}

std::string CatalogueAnswer(const std::vector<Chapter>& chapters) {
  Json::Value data(Json::arrayValue);
  for (const Chapter& chapter : chapters) data.append(ChapterJson(chapter));
  return Answer(data);
}

// One module entry of a resources answer; each name becomes one resource row of resourceType.
struct Module {
  std::int32_t moduleId;
  std::string moduleName;
  std::vector<std::string> names;
  std::string resourceType = "4c1e7a52-0b6f-4f0e-9b2d-1a6e8f3c5d01";
};

std::string ResourcesAnswer(const std::vector<Module>& modules) {
  Json::Value data(Json::arrayValue);
  // One counter over the whole answer, so versionIds run v1, v2, ... across modules: in the
  // interleaved test a1 is v1, a2 v2, b1 v3.
  int version = 0;
  for (const Module& module : modules) {
    Json::Value entry(Json::objectValue);
    // Derived from moduleId only, so two entries with the same id share packageCatalogueId and
    // parentVersionId, e.g. both module 10 entries get "pc-10" and "p10".
    entry["moduleInfo"]["packageCatalogueId"] = "pc-" + std::to_string(module.moduleId);
    entry["moduleInfo"]["moduleId"] = module.moduleId;
    entry["moduleInfo"]["moduleName"] = module.moduleName;
    entry["resourceList"] = Json::Value(Json::arrayValue);
    for (const std::string& name : module.names) {
      Json::Value resource(Json::objectValue);
      resource["parentVersionId"] = "p" + std::to_string(module.moduleId);
      resource["versionId"] = "v" + std::to_string(++version);
      resource["resourceName"] = name;
      resource["resourceType"] = module.resourceType;
      entry["resourceList"].append(resource);
    }
    data.append(entry);
  }
  return Answer(data);
}

// Sees the page's messages after the page: what the resource area shows
// each time a load's answer has been handled.
class AnswerRecorder final : public IMessageFilterUI {
 public:
  // Installed by OpenPage and removed in the fixture's TearDown.
  explicit AnswerRecorder(ThirdSelectBook* page) : page_(page) {}
  // Never sets the handled flag and returns 0; every other message passes through unrecorded.
  LRESULT MessageHandler(UINT uMsg, WPARAM, LPARAM, bool&) override {
    // The snapshot is taken as the message passes, so it shows the tick options as the page left
    // them for that answer.
    if (uMsg == ThirdSelectBook::kMsgResourcesLoaded)
      shown.push_back(TextsOf(Named(page_->GetResourceArea(), ThirdSelectBook::kTickOption)));
    return 0;
  }
  // One snapshot per handled answer, in arrival order; the quick-click test expects two for its
  // two requests.
  std::vector<std::vector<std::string>> shown;

 private:
  ThirdSelectBook* page_;
};

// ---- the grade table ----------------------------------------------------------------

TEST(ThirdSelectBookGrades, EachPeriodOffersItsGradesAndOthersNone) {
  // Tags are grade ids: 1101 to 1106 for 小学, 1107 to 1109 for 初中, then 1111 to 1113 for 高中; a
  // period not in the table, or an empty one, offers nothing.
  struct Case {
    const char* period;
    std::vector<GradeChoice> grades;
  };
  const Case cases[] = {
      {"小学",
       {{"一年级", 1101}, {"二年级", 1102}, {"三年级", 1103}, {"四年级", 1104}, {"五年级", 1105}, {"六年级", 1106}}},
      {"初中", {{"七年级", 1107}, {"八年级", 1108}, {"九年级", 1109}}},
      {"高中", {{"高一", 1111}, {"高二", 1112}, {"高三", 1113}}},
      {"大学", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    EXPECT_EQ(third_select_book::GradesOfPeriod(c.period), c.grades);
  }
}

TEST(ThirdSelectBookGrades, SectionsAreAsHighAsTheirOwnRows) {
  // One box of n rows: 40 n + 2, its section 40 n + 53.
  for (int rows : {1, 3, 10}) {
    // Example: three rows give a box of 122 and a section of 173, i.e. SectionHeight adds 51 to
    // the box height.
    EXPECT_EQ(third_select_book::ModuleBoxHeight(rows), 40 * rows + 2);
    EXPECT_EQ(third_select_book::SectionHeight(third_select_book::ModuleBoxHeight(rows)), 40 * rows + 53);
  }
}

// ---- the page --------------------------------------------------------------------------

class ThirdSelectBookTest : public wizard_testing::WizardTest {
 protected:
  void TearDown() override {
    // The filter is removed while the driver still exists, before the base class tears the window
    // down.
    if (recorder_ && driver_) driver_->Manager().RemoveMessageFilter(recorder_.get());
    WizardTest::TearDown();
  }

  // The page alone in the main window's tab 0.
  void OpenPage() {
    // The window is 1100 by 720; the waiting-page test derives its expected sizes from these two
    // numbers.
    OpenWithPage(
        [this] {
          // The factory keeps a raw pointer to the page it creates, which every helper below uses.
          page_ = new ThirdSelectBook;
          return page_;
        },
        1100, 720);
    recorder_ = std::make_unique<AnswerRecorder>(page_);
    // The recorder sees what the window's manager passes from here on, so it catches every later
    // load.
    driver_->Manager().AddMessageFilter(recorder_.get());
    driver_->Render();
  }

  std::vector<CControlUI*> BookButtons() {
    // Rendering first lays the grid out, so the buttons found have positions to click.
    driver_->Render();
    return Named(page_->GetBookGrid(), ThirdSelectBook::kBookButton);
  }

  std::vector<COptionUI*> TickOptions() {
    driver_->Render();
    std::vector<COptionUI*> options;
    // Every control named kTickOption is a COptionUI, so the static cast holds.
    for (CControlUI* c : Named(page_->GetResourceArea(), ThirdSelectBook::kTickOption))
      options.push_back(static_cast<COptionUI*>(c));
    return options;
  }

  std::vector<CTreeNodeUI*> Leaves() {
    std::vector<CTreeNodeUI*> leaves;
    // Only leaves carry the name kChapterNode, so inner chapter nodes are left out.
    for (CControlUI* c : Named(page_->GetChapterTree(), ThirdSelectBook::kChapterNode))
      leaves.push_back(static_cast<CTreeNodeUI*>(c->GetInterface("TreeNode")));
    return leaves;
  }

  // Waits until the page has no load on its way.
  bool WaitIdle() {
    // Turns the message loop until the page reports no load under way, up to kLoadLimitMs, then
    // lets the driver pump once more before the test reads the page; returns whether idle was
    // reached.
    bool done = win::PumpMessagesUntil([&] { return page_->IsIdle(); }, kLoadLimitMs);
    driver_->Pump();
    return done;
  }

  // Enters from page 2 and opens the first book of the list; its catalogue
  // and (optionally) its first chapter's resources are canned.
  void OpenFirstBook(const std::vector<Chapter>& catalogue, const std::string* resources = nullptr) {
    // A non-empty target summary, as page 2 hands over; entering loads the first page of books.
    page_->EnterFromTargets("三年级(1)班;");
    std::vector<CControlUI*> books = BookButtons();
    ASSERT_FALSE(books.empty());
    // Queued before the click so the catalogue request the click makes gets this answer; without
    // canned resources the service answers the first leaf's load itself.
    ASSERT_TRUE(service_.QueueCannedAnswer(kCataloguePath, 200, CatalogueAnswer(catalogue)));
    if (resources) {
      ASSERT_TRUE(service_.QueueCannedAnswer(kResourcesPath, 200, *resources));
    }
    ASSERT_TRUE(driver_->Click(Centre(books.front())));
    // The click loads the catalogue and then the first enabled leaf's resources; idle means both
    // are done.
    ASSERT_TRUE(WaitIdle());
  }

  std::vector<std::string> RequestedChapters() {
    std::vector<std::string> ids;
    // cId of every resources request in the order sent; at() throws if a request lacks it, failing
    // the test.
    for (const auto& request : service_.RequestsTo(kResourcesPath)) ids.push_back(request.params.at("cId"));
    return ids;
  }

  std::unique_ptr<AnswerRecorder> recorder_;
  ThirdSelectBook* page_ = nullptr;
};

// ---- grades and books -------------------------------------------------------------------

TEST_F(ThirdSelectBookTest, GradeOptionsFollowThePeriodOfTheServiceInUse) {
  OpenPage();
  struct Case {
    std::int32_t serviceId;
    std::vector<std::string> texts;
    std::vector<UINT_PTR> tags;
  };
  const Case cases[] = {
      {demo::kServiceIds[0], {"一年级", "二年级", "三年级", "四年级", "五年级", "六年级"},
       {1101, 1102, 1103, 1104, 1105, 1106}},
      {demo::kServiceIds[1], {"七年级", "八年级", "九年级"}, {1107, 1108, 1109}},
  };
  // Each service has its own period, and entering again rebuilds the grade options for the service
  // now in use.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serviceId);
    // The switch must report 1 before the page is entered again.
    ASSERT_EQ(GetUserObj().SetSubscribeService(c.serviceId), 1);
    page_->EnterFromTargets("");
    std::vector<CControlUI*> options = Named(page_->GetGradeBox(), ThirdSelectBook::kGradeOption);
    EXPECT_EQ(TextsOf(options), c.texts);
    std::vector<UINT_PTR> tags;
    for (CControlUI* option : options) {
      // Each option's tag is its grade id, the value a grade click sends as gradeId.
      tags.push_back(option->GetTag());
      EXPECT_EQ(static_cast<COptionUI*>(option)->GetGroup(), ThirdSelectBook::kGradeGroup);
    }
    EXPECT_EQ(tags, c.tags);
    // Entering starts with the all-grades option selected, whichever service is in use.
    EXPECT_TRUE(driver_->Find<COptionUI>(ThirdSelectBook::kAllGradesOption)->IsSelected());
  }
}

TEST_F(ThirdSelectBookTest, EnteringSelectsAllAndShowsFourBooksAPageWithTheBarOnlyForMorePages) {
  OpenPage();
  struct Case {
    std::int32_t serviceId;
    int pages;
    bool barShown;
  };
  // The first service has more than four books, the second four.
  static_assert(demo::kPrimaryServiceBookCount > 4 && demo::kPrimaryServiceBookCount <= 8);
  // More than four but at most eight books gives two pages and shows the bar; exactly four gives
  // one page and hides it.
  const Case cases[] = {{demo::kServiceIds[0], 2, true}, {demo::kServiceIds[1], 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serviceId);
    ASSERT_EQ(GetUserObj().SetSubscribeService(c.serviceId), 1);
    page_->EnterFromTargets("三年级(1)班;");
    // A grade chosen before leaving the page is forgotten on the next entry.
    std::vector<CControlUI*> grades = Named(page_->GetGradeBox(), ThirdSelectBook::kGradeOption);
    ASSERT_FALSE(grades.empty());
    driver_->Render();
    // This grade click only sets up the state the next entry must forget.
    ASSERT_TRUE(driver_->Click(Centre(grades.front())));
    // Requests are forgotten so the single books request counted below is the second entry's.
    ASSERT_TRUE(service_.ForgetRequests());

    page_->EnterFromTargets("三年级(1)班;");
    EXPECT_TRUE(driver_->Find<COptionUI>(ThirdSelectBook::kAllGradesOption)->IsSelected());
    EXPECT_FALSE(static_cast<COptionUI*>(grades.front())->IsSelected());
    EXPECT_EQ(page_->GetSummaryLabel()->GetText(), "三年级(1)班;");
    EXPECT_EQ(HomeworkSelection::Get().targetSummary, "三年级(1)班;");
    const auto requests = service_.RequestsTo(kBooksPath);
    ASSERT_EQ(requests.size(), 1u) << "one load per entry";
    EXPECT_EQ(requests[0].params.at("serviceId"), std::to_string(c.serviceId));
    EXPECT_EQ(requests[0].params.at("page"), "1");
    EXPECT_EQ(requests[0].params.at("pageSize"), "4");
    // With all grades selected the request carries no gradeId at all.
    EXPECT_EQ(requests[0].params.count("gradeId"), 0u);
    EXPECT_EQ(page_->GetPageCount(), c.pages);
    EXPECT_EQ(page_->GetPageBar()->IsVisible(), c.barShown);
    // A page holds at most four books, and both services fill their first page.
    EXPECT_EQ(BookButtons().size(), 4u);
    EXPECT_EQ(page_->GetBooks().size(), 4u);
  }
  // The second page of the first service holds the books after the first four.
  ASSERT_EQ(GetUserObj().SetSubscribeService(demo::kServiceIds[0]), 1);
  page_->EnterFromTargets("");
  // Page 2 of the first service holds the books past the first four.
  page_->OnPageChanged(2);
  EXPECT_EQ(BookButtons().size(), static_cast<std::size_t>(demo::kPrimaryServiceBookCount - 4));
  page_->OnPageChanged(9);  // past the last page: the last page
  // The last books request names page 2, not 9.
  EXPECT_EQ(service_.RequestsTo(kBooksPath).back().params.at("page"), "2");
}

TEST_F(ThirdSelectBookTest, AGradeAsksForItsBooksAndAnEmptyAnswerShowsTheNoDataPicture) {
  OpenPage();
  page_->EnterFromTargets("");
  std::vector<CControlUI*> grades = Named(page_->GetGradeBox(), ThirdSelectBook::kGradeOption);
  // The first service's six 小学 grades.
  ASSERT_EQ(grades.size(), 6u);
  ASSERT_TRUE(service_.ForgetRequests());
  Json::Value empty(Json::objectValue);
  empty["page"] = 1;
  empty["pageCount"] = 0;
  empty["totalCount"] = 0;
  empty["pageList"] = Json::Value(Json::arrayValue);
  // The grade's books request gets an empty page: no books, zero pages.
  ASSERT_TRUE(service_.QueueCannedAnswer(kBooksPath, 200, Answer(empty)));
  driver_->Render();
  // grades[2] is 三年级, whose tag is 1103.
  ASSERT_TRUE(driver_->Click(Centre(grades[2])));
  const auto requests = service_.RequestsTo(kBooksPath);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].params.at("gradeId"), "1103");
  EXPECT_EQ(page_->GetGradeFilter(), 1103);
  EXPECT_TRUE(BookButtons().empty());
  // An empty list leaves exactly one item in the grid: the blank display with the no-data picture.
  ASSERT_EQ(page_->GetBookGrid()->GetCount(), 1);
  auto* blank = dynamic_cast<CBlankPageDisplay*>(page_->GetBookGrid()->GetItemAt(0));
  ASSERT_NE(blank, nullptr);
  EXPECT_NE(blank->GetPicture().find("MainFrame/无数据.png"), std::string::npos);
  // No pages, so no page bar.
  EXPECT_FALSE(page_->GetPageBar()->IsVisible());
}

TEST_F(ThirdSelectBookTest, SwitchingTheServiceTellsTheMainWindowThenShowsTheNewServicesBooks) {
  OpenPage();
  page_->EnterFromTargets("");
  int told = 0;
  // The main frame changes the service in use while it handles the notice.
  auto frame = window_->onNotify;
  // The previous handler runs first, so the window's own handling of every notice still happens.
  window_->onNotify = [&](TNotifyUI& msg) {
    if (frame) frame(msg);
    if (msg.sType != ThirdSelectBook::kSwitchServiceNotify) return;
    ++told;
    EXPECT_EQ(msg.pSender, page_);
    // The switch happens inside the notice, so the page must read the service in use only after
    // the notice returns.
    ASSERT_EQ(GetUserObj().SetSubscribeService(demo::kServiceIds[1]), 1);
  };
  // Cleared so the one books request counted is the reload after the switch.
  ASSERT_TRUE(service_.ForgetRequests());
  ASSERT_TRUE(driver_->Click(ThirdSelectBook::kSwitchServiceButton));
  EXPECT_EQ(told, 1);
  EXPECT_EQ(TextsOf(Named(page_->GetGradeBox(), ThirdSelectBook::kGradeOption)),
            (std::vector<std::string>{"七年级", "八年级", "九年级"}));
  const auto requests = service_.RequestsTo(kBooksPath);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].params.at("serviceId"), std::to_string(demo::kServiceIds[1]));
}

// ---- the chapter tree ------------------------------------------------------------------

TEST_F(ThirdSelectBookTest, ABookShowsItsTreeWithTheFirstEnabledLeafSelectedAndLoading) {
  OpenPage();
  // Unit 1 holds a lesson with sections of its own (whose children are not
  // shown) and a disabled lesson; the review at the top is a leaf.
  const std::vector<Chapter> catalogue{
      {"30561", "Unit 1", true,
       {{"30561-1", "Part A", true, {{"30561-1-1", "对话 1", false, {{"deep", "不显示", true, {}}}}, {"30561-1-2", "对话 2", true, {}}}},
        {"30561-2", "Part B", false, {}}}},
      {"3056R", "期末复习", true, {}},
  };
  // No resources are queued, so the service itself answers the first leaf's load.
  OpenFirstBook(catalogue);
  const HomeworkSelection& selection = HomeworkSelection::Get();
  // Tab 1 of the page's inner tab is the chapter view.
  EXPECT_EQ(page_->GetInnerTab(), 1);
  EXPECT_EQ(selection.book, page_->GetBooks().front());
  EXPECT_EQ(selection.bookName, page_->GetBooks().front().productName);

  struct Row {
    std::string text;
    int level;
    bool enabled;
    bool leaf;
  };
  // Six rows: "不显示", the child of "对话 1", is not shown, and "Part B" has no children, so it is a
  // leaf though disabled.
  const std::vector<Row> rows{{"Unit 1", 0, true, false},   {"Part A", 1, true, false}, {"对话 1", 2, false, true},
                              {"对话 2", 2, true, true},    {"Part B", 1, false, true}, {"期末复习", 0, true, true}};
  CTreeViewUI* tree = page_->GetChapterTree();
  ASSERT_EQ(tree->GetCount(), static_cast<int>(rows.size()));
  for (int i = 0; i < tree->GetCount(); ++i) {
    SCOPED_TRACE(rows[i].text);
    auto* node = static_cast<CTreeNodeUI*>(tree->GetItemAt(i)->GetInterface("TreeNode"));
    ASSERT_NE(node, nullptr);
    EXPECT_NE(dynamic_cast<BookChapterTreeNode*>(node), nullptr);
    EXPECT_EQ(node->GetItemText(), rows[i].text);
    EXPECT_EQ(node->GetTreeLevel(), rows[i].level);
    EXPECT_EQ(node->IsEnabled(), rows[i].enabled);
    // A node is named kChapterNode exactly when it is a leaf.
    EXPECT_EQ(node->GetName() == ThirdSelectBook::kChapterNode, rows[i].leaf);
    EXPECT_EQ(node->GetFixedHeight(), BookChapterTreeNode::kHeight);
  }
  // "对话 1" has no address: the first enabled leaf is "对话 2".
  CTreeNodeUI* first = static_cast<CTreeNodeUI*>(tree->GetItemAt(3)->GetInterface("TreeNode"));
  // Row 3 is "对话 2"; the tree's selection, the page's current node and the chosen chapter all
  // agree on it.
  EXPECT_EQ(tree->GetCurSel(), 3);
  EXPECT_TRUE(first->IsSelected());
  EXPECT_EQ(page_->GetCurrentChapterNode(), first);
  EXPECT_EQ(selection.chapter.id, "30561-1-2");
  // Exactly one resources request, for the chosen leaf.
  EXPECT_EQ(RequestedChapters(), std::vector<std::string>{"30561-1-2"});
  EXPECT_EQ(page_->GetCurrentChapterLabel()->GetText(), "对话 2");
  // The load is finished, so the waiting page is hidden and stopped.
  EXPECT_FALSE(page_->GetWaitingPage()->IsVisible());
  EXPECT_FALSE(page_->GetWaitingPage()->IsRunning());

  // A disabled leaf takes no click.
  ASSERT_TRUE(driver_->Click(Centre(tree->GetItemAt(4))));
  // Row 4 is "Part B": the click starts no load and leaves the chosen chapter as it was.
  EXPECT_TRUE(page_->IsIdle());
  EXPECT_EQ(selection.chapter.id, "30561-1-2");

  // "thirdReturnBtn" goes back to the book list.
  ASSERT_TRUE(driver_->Click(ThirdSelectBook::kReturnButton));
  EXPECT_EQ(page_->GetInnerTab(), 0);
}

TEST_F(ThirdSelectBookTest, ATreeLongerThanItsColumnOpensAtItsFirstRow) {
  OpenPage();
  std::vector<Chapter> catalogue;
  // Four units, each with one part of four lessons: six rows per unit, 24 in all.
  for (int unit = 1; unit <= 4; ++unit) {
    const std::string id = std::to_string(30560 + unit);
    Chapter part{id + "-1", "Part A", true, {}};
    for (int lesson = 1; lesson <= 4; ++lesson)
      part.children.push_back({id + "-1-" + std::to_string(lesson), "对话 " + std::to_string(lesson), true, {}});
    catalogue.push_back({id, "Unit " + std::to_string(unit), true, {part}});
  }
  OpenFirstBook(catalogue);
  driver_->Render();
  CTreeViewUI* tree = page_->GetChapterTree();
  ASSERT_EQ(tree->GetCount(), 4 * 6);
  // Without a scroll range the checks below would prove nothing, hence this guard.
  ASSERT_GT(tree->GetScrollRange().cy, 0) << "the tree must be longer than its column";
  // Row 2 is the first lesson of unit 1, after its unit and part rows.
  EXPECT_EQ(tree->GetCurSel(), 2) << "the first leaf is chosen";
  // Rows from the tree's top, none hidden above the chosen leaf.
  EXPECT_EQ(tree->GetScrollPos().cy, 0);
  const RECT body = tree->GetPos();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Rows stack kHeight apart from the tree's top, so none is scrolled out of view above the
    // chosen leaf.
    EXPECT_EQ(tree->GetItemAt(i)->GetPos().top, body.top + i * BookChapterTreeNode::kHeight);
  }
  // Keeps a picture of the long tree under this name.
  SaveScreenshot("third_select_book_long_tree");
}

TEST_F(ThirdSelectBookTest, ThreeQuickChapterClicksLoadTheFirstThenOnlyTheLast) {
  OpenPage();
  // The units of the first demo book, each with resources of its own.
  const std::vector<Chapter> catalogue{{"30561", "Unit 1", true, {}},
                                       {"30562", "Unit 2", true, {}},
                                       {"30563", "Unit 3", true, {}},
                                       {"30564", "Unit 4", true, {}}};
  OpenFirstBook(catalogue);
  // Opening the book loaded unit 1 only.
  ASSERT_EQ(RequestedChapters(), std::vector<std::string>{"30561"});
  std::vector<CTreeNodeUI*> leaves = Leaves();
  ASSERT_EQ(leaves.size(), 4u);
  // Cleared so only snapshots and requests from the clicks below count.
  recorder_->shown.clear();
  ASSERT_TRUE(service_.ForgetRequests());

  // The second unit's answer is held at the service while the teacher
  // clicks the third and the fourth.
  ASSERT_TRUE(service_.HoldNext(kResourcesPath));
  driver_->Render();
  ASSERT_TRUE(driver_->Click(Centre(leaves[1])));
  // Waits until the unit 2 request is really held before the next clicks.
  ASSERT_TRUE(service_.WaitUntilHeld(kResourcesPath));
  ASSERT_TRUE(driver_->Click(Centre(leaves[2])));
  // Unit 3 and then unit 4 are clicked while unit 2's answer is still held.
  ASSERT_TRUE(driver_->Click(Centre(leaves[3])));
  EXPECT_FALSE(page_->IsIdle());
  EXPECT_TRUE(page_->GetWaitingPage()->IsVisible());
  // The tree selection follows the last click at once, before any answer comes.
  EXPECT_TRUE(leaves[3]->IsSelected());
  EXPECT_FALSE(leaves[1]->IsSelected());
  // The chosen chapter is set when the leaf is clicked, not when its answer arrives.
  EXPECT_EQ(HomeworkSelection::Get().chapter.id, "30564");
  ASSERT_TRUE(service_.Release(kResourcesPath));
  // Two snapshots, one per request, and idle means no load is left.
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return recorder_->shown.size() >= 2 && page_->IsIdle(); }, kLoadLimitMs));

  // Unit 3 is never asked for: of the clicks made during the held load, only the last is loaded
  // once the held answer has come.
  EXPECT_EQ(RequestedChapters(), (std::vector<std::string>{"30562", "30564"}));
  // The second unit's answer was never shown; the fourth's is.
  for (const std::string& name : recorder_->shown.front()) EXPECT_EQ(name.find("Unit 2"), std::string::npos) << name;
  const std::vector<COptionUI*> shownOptions = TickOptions();
  std::vector<std::string> last = TextsOf(std::vector<CControlUI*>(shownOptions.begin(), shownOptions.end()));
  ASSERT_FALSE(last.empty());
  // The checks take each resource name to contain its unit's name.
  for (const std::string& name : last) EXPECT_NE(name.find("Unit 4"), std::string::npos) << name;
  // The last snapshot is what the area shows now.
  EXPECT_EQ(recorder_->shown.back(), last);
  EXPECT_EQ(page_->GetCurrentChapterLabel()->GetText(), "Unit 4");
  EXPECT_FALSE(page_->GetWaitingPage()->IsVisible());
}

TEST_F(ThirdSelectBookTest, ChapterNodesFollowTheMouseAndThePressedOneTurnsWhite) {
  OpenPage();
  OpenFirstBook({{"30561", "Unit 1", true, {}}, {"30562", "Unit 2", true, {}}, {"30563", "Unit 3", false, {}}});
  CTreeViewUI* tree = page_->GetChapterTree();
  ASSERT_EQ(tree->GetCount(), 3);
  // The tree's items are BookChapterTreeNode objects, as the tree test checks.
  auto node = [&](int i) { return static_cast<BookChapterTreeNode*>(tree->GetItemAt(i)); };
  driver_->Render();
  // A point over the resource area, off every node.
  const POINT away = Centre(page_->GetResourceArea());
  ASSERT_TRUE(node(0)->IsSelected());
  // The first node was chosen on opening, so it starts in the pressed colour.
  EXPECT_EQ(node(0)->GetBkColor(), BookChapterTreeNode::kPressedBkColor);

  struct Step {
    const char* what;
    std::function<void()> act;
    int node;
    DWORD bk;
  };
  // Hovering gives the hot colour and leaving the normal one, but the selected node keeps the
  // pressed colour both ways; pressing another node moves the pressed colour to it and returns the
  // former one to normal.
  const Step steps[] = {
      {"enter a node", [&] { driver_->MoveTo(Centre(node(1))); }, 1, BookChapterTreeNode::kHotBkColor},
      {"leave it", [&] { driver_->MoveTo(away); }, 1, BookChapterTreeNode::kNormalBkColor},
      {"enter the selected node", [&] { driver_->MoveTo(Centre(node(0))); }, 0, BookChapterTreeNode::kPressedBkColor},
      {"leave the selected node", [&] { driver_->MoveTo(away); }, 0, BookChapterTreeNode::kPressedBkColor},
      {"press another", [&] { ASSERT_TRUE(driver_->Click(Centre(node(1)))); }, 1, BookChapterTreeNode::kPressedBkColor},
      {"the one before", [] {}, 0, BookChapterTreeNode::kNormalBkColor},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(node(step.node)->GetBkColor(), step.bk);
  }
  // The selected node's text takes kSelectedTextColor and the former one's goes back to
  // kNormalTextColor.
  EXPECT_EQ(node(1)->GetItemButton()->GetTextColor(), BookChapterTreeNode::kSelectedTextColor);
  EXPECT_EQ(node(0)->GetItemButton()->GetTextColor(), BookChapterTreeNode::kNormalTextColor);
  // Pressing node 1 started its load; once idle, unit 2 is the chosen chapter.
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(HomeworkSelection::Get().chapter.id, "30562");

  // Cleared so only the double-click's notifications are searched.
  window_->notifications.clear();
  ASSERT_TRUE(driver_->DoubleClick(Centre(node(1))));
  // The window records each notification as its type and sender name joined by a colon; a leaf's
  // double-click comes from kChapterNode.
  EXPECT_NE(std::find(window_->notifications.begin(), window_->notifications.end(),
                      std::string("itemdbclick:") + ThirdSelectBook::kChapterNode),
            window_->notifications.end());
  ASSERT_TRUE(WaitIdle());

  // A disabled node keeps its disabled colour and its background.
  driver_->MoveTo(Centre(node(2)));
  // Hovering a disabled node changes nothing.
  EXPECT_FALSE(node(2)->IsEnabled());
  EXPECT_EQ(node(2)->GetBkColor(), BookChapterTreeNode::kNormalBkColor);
}

TEST_F(ThirdSelectBookTest, TheWaitingPageFollowsTheWindowSizeWhileItShows) {
  OpenPage();
  OpenFirstBook({{"30561", "Unit 1", true, {}}, {"30562", "Unit 2", true, {}}});
  ASSERT_TRUE(service_.HoldNext(kResourcesPath));
  driver_->Render();
  // Unit 2's load is held at the service so the waiting page stays up.
  ASSERT_TRUE(driver_->Click(Centre(Leaves()[1])));
  ASSERT_TRUE(service_.WaitUntilHeld(kResourcesPath));
  ZLoadingPage* waiting = page_->GetWaitingPage();
  ASSERT_TRUE(waiting->IsVisible());
  ASSERT_TRUE(waiting->IsRunning());
  // The size message carries zero width and height, yet the sizes below follow the 1100 by 720
  // window, so the page takes the window's own size.
  win::SendMessage(window_->GetHWND(), WM_SIZE, 0, 0);
  // 1100 - 330 = 770 wide and 720 - 193 = 527 high.
  EXPECT_EQ(waiting->GetFixedWidth(), 1100 - 330);
  EXPECT_EQ(waiting->GetFixedHeight(), 720 - 193);
  ASSERT_TRUE(service_.Release(kResourcesPath));
  ASSERT_TRUE(WaitIdle());
  // Once the answer is handled the waiting page is hidden and stopped.
  EXPECT_FALSE(waiting->IsVisible());
  EXPECT_FALSE(waiting->IsRunning());
}

TEST_F(ThirdSelectBookTest, AnotherBookChosenWhileAChapterLoadsDropsTheOldBooksAnswer) {
  OpenPage();
  OpenFirstBook({{"30561", "Unit 1", true, {}}, {"30562", "Unit 2", true, {}}});
  ASSERT_TRUE(service_.ForgetRequests());
  // The first book's unit 2 load is held while the teacher goes back.
  ASSERT_TRUE(service_.HoldNext(kResourcesPath));
  driver_->Render();
  ASSERT_TRUE(driver_->Click(Centre(Leaves()[1])));
  ASSERT_TRUE(service_.WaitUntilHeld(kResourcesPath));

  // Back to the books, the second one, whose first module loads on its own.
  ASSERT_TRUE(driver_->Click(ThirdSelectBook::kReturnButton));
  std::vector<CControlUI*> books = BookButtons();
  ASSERT_GE(books.size(), 2u);
  const std::string secondBook = page_->GetBooks()[1].packageId;
  // The second book's catalogue has one unit, its package id with "1" appended.
  const std::string firstUnit = secondBook + "1";
  ASSERT_TRUE(service_.QueueCannedAnswer(kCataloguePath, 200, CatalogueAnswer({{firstUnit, "Module 1", true, {}}})));
  ASSERT_TRUE(driver_->Click(Centre(books[1])));
  // Book and chapter switch at once, while the first book's answer is still held.
  EXPECT_EQ(HomeworkSelection::Get().book.packageId, secondBook);
  EXPECT_EQ(HomeworkSelection::Get().chapter.id, firstUnit);
  // The held answer now arrives after the new book's load was asked for, and must be dropped.
  ASSERT_TRUE(service_.Release(kResourcesPath));
  ASSERT_TRUE(win::PumpMessagesUntil([&] { return recorder_->shown.size() >= 2 && page_->IsIdle(); }, kLoadLimitMs));

  const auto requests = service_.RequestsTo(kResourcesPath);
  // Two requests in all: the held one and the new book's first unit.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].params.at("packageId"), secondBook);
  EXPECT_EQ(requests[1].params.at("cId"), firstUnit);
  const std::vector<COptionUI*> options = TickOptions();
  ASSERT_FALSE(options.empty());
  for (COptionUI* option : options) EXPECT_EQ(option->GetText().find("Unit 2"), std::string::npos) << option->GetText();
  // The page's resource list matches the options shown, so no row of the dropped answer is kept.
  EXPECT_EQ(page_->GetChapterResources().size(), options.size());
}

TEST_F(ThirdSelectBookTest, AFailedCatalogueLeavesTheTreeEmptyAndLoadsNothing) {
  OpenPage();
  page_->EnterFromTargets("");
  std::vector<CControlUI*> books = BookButtons();
  ASSERT_FALSE(books.empty());
  ASSERT_TRUE(service_.ForgetRequests());
  // The catalogue request fails with a 500 and a plain-text body.
  ASSERT_TRUE(service_.QueueCannedAnswer(kCataloguePath, 500, "busy", "text/plain"));
  ASSERT_TRUE(driver_->Click(Centre(books.front())));
  // The chapter view still opens, with an empty tree.
  EXPECT_EQ(page_->GetInnerTab(), 1);
  EXPECT_EQ(page_->GetChapterTree()->GetCount(), 0);
  EXPECT_EQ(page_->GetCurrentChapterNode(), nullptr);
  EXPECT_TRUE(page_->IsIdle());
  // The resource area is empty, without even the no-data picture.
  EXPECT_EQ(page_->GetResourceArea()->GetCount(), 0);
  // With no leaf there is nothing to load.
  EXPECT_TRUE(service_.RequestsTo(kResourcesPath).empty());
  EXPECT_EQ(page_->GetCurrentChapterLabel()->GetText(), "");
}

// ---- resource rows -----------------------------------------------------------------------

TEST_F(ThirdSelectBookTest, TickingAndUntickingChangeExactlyOneEntryAndAnotherChapterEmptiesThem) {
  OpenPage();
  const std::vector<Chapter> catalogue{{"30561", "Unit 1", true, {}}, {"30562", "Unit 2", true, {}}};
  OpenFirstBook(catalogue);
  std::vector<COptionUI*> options = TickOptions();
  ASSERT_GE(options.size(), 3u);
  // Each tick option's tag holds the address of its BookResourceRecord, copied out here.
  auto resourceOf = [](COptionUI* option) { return *reinterpret_cast<const BookResourceRecord*>(option->GetTag()); };

  struct Step {
    int option;
    std::vector<int> chosen;  // options whose resources are chosen, in order
  };
  // Each step clicks one option and lists the chosen resources after it: ticking appends,
  // unticking removes only that row and keeps the others' order, e.g. after clicks 0, 2, 0, 1, 0
  // the list is 2, 1, 0, and unticking 2 leaves 1, 0.
  const Step steps[] = {{0, {0}}, {2, {0, 2}}, {0, {2}}, {1, {2, 1}}, {0, {2, 1, 0}}, {2, {1, 0}}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.option);
    // Options are looked up afresh for every click.
    options = TickOptions();
    ASSERT_TRUE(driver_->Click(Centre(options[step.option])));
    const std::vector<BookResourceRecord>& chosen = HomeworkSelection::Get().resources;
    ASSERT_EQ(chosen.size(), step.chosen.size());
    for (std::size_t i = 0; i < chosen.size(); ++i) EXPECT_TRUE(chosen[i].SameResource(resourceOf(options[step.chosen[i]])));
    EXPECT_EQ(page_->GetTickedOptions().size(), step.chosen.size());
    const bool ticked = options[step.option]->IsSelected();
    // The option sits in a line inside a ZListCell row, whose selected state follows the tick.
    auto* row = static_cast<ZListCell*>(options[step.option]->GetParent()->GetParent()->GetInterface("ZListCell"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->IsSelected(), ticked);
    auto* line = static_cast<CContainerUI*>(options[step.option]->GetParent()->GetInterface("Container"));
    // Item 1 of the line holds the row's settings and select button, shown only while ticked.
    CControlUI* settings = line->GetItemAt(1);
    EXPECT_EQ(settings && settings->IsVisible(), ticked) << "the row's settings and select button";
  }

  // The select button of a ticked row is remembered as its resource.
  options = TickOptions();
  // After the steps option 1 is still ticked, so its select button is visible.
  std::vector<CControlUI*> buttons = Named(options[1]->GetParent(), ThirdSelectBook::kSelectButton);
  ASSERT_EQ(buttons.size(), 1u);
  ASSERT_TRUE(buttons[0]->IsVisible());
  driver_->Render();
  ASSERT_TRUE(driver_->Click(Centre(buttons[0])));
  // Clicking the select button remembers that row's resource as the last one selected.
  ASSERT_TRUE(page_->GetLastSelectedResource().has_value());
  EXPECT_TRUE(page_->GetLastSelectedResource()->SameResource(resourceOf(options[1])));

  // Another chapter is chosen afresh.
  ASSERT_TRUE(driver_->Click(Centre(Leaves()[1])));
  ASSERT_TRUE(WaitIdle());
  // Unit 2's rows start unticked: no chosen resources, no ticks and no last selected resource.
  EXPECT_TRUE(HomeworkSelection::Get().resources.empty());
  EXPECT_TRUE(page_->GetTickedOptions().empty());
  EXPECT_FALSE(page_->GetLastSelectedResource().has_value());
  for (COptionUI* option : TickOptions()) EXPECT_FALSE(option->IsSelected());
}

TEST_F(ThirdSelectBookTest, ReadingTypeAndTimesGoToTheChosenResourceWhenThePageIsLeftForwards) {
  OpenPage();
  // The rows come out in this order: 0 the word list, 1 and 2 texts, 3 a listening item.
  const std::string resources = ResourcesAnswer({
      {10, "课文跟读", {"单词表"}, resource_kind::kWords},
      {10, "课文跟读", {"课文"}, resource_kind::kParagraphs},
      {10, "课文跟读", {"对话"}, resource_kind::kParagraphs},
      {15, "听说训练", {"听说一"}, resource_kind::kBigQuestions},
  });
  OpenFirstBook({{"30561", "Unit 1", true, {}}}, &resources);
  std::vector<COptionUI*> options = TickOptions();
  ASSERT_EQ(options.size(), 4u);

  struct Case {
    int row;
    int typeItem;
    int timesItem;
    std::string typeText;
    std::int32_t speekingType;
    std::int32_t readTimes;
  };
  // In these cases speekingType is the type item's index plus one and readTimes the times item's
  // index plus one, e.g. row 0 with items 1 and 2 gives 2 and 3.
  const Case cases[] = {
      {0, 1, 2, "单词通读", 2, 3},
      {1, 2, 1, "选段背诵", 3, 2},
      {2, 0, 0, "逐句跟读", 1, 1},
  };
  for (const Case& c : cases) {
    // Ticking the row shows its combos.
    ASSERT_TRUE(driver_->Click(Centre(options[c.row])));
    auto* line = static_cast<CContainerUI*>(options[c.row]->GetParent()->GetInterface("Container"));
    std::vector<CControlUI*> types = Named(line, ThirdSelectBook::kReadingTypeCombo);
    std::vector<CControlUI*> times = Named(line, ThirdSelectBook::kReadTimesCombo);
    ASSERT_EQ(types.size(), 1u);
    ASSERT_EQ(times.size(), 1u);
    auto* type = static_cast<CComboUI*>(types[0]->GetInterface("Combo"));
    auto* count = static_cast<CComboUI*>(times[0]->GetInterface("Combo"));
    // Every reading row offers three read counts.
    EXPECT_EQ(count->GetCount(), 3);
    ASSERT_TRUE(type->SelectItem(c.typeItem));
    ASSERT_TRUE(count->SelectItem(c.timesItem));
    EXPECT_EQ(type->GetText(), c.typeText);
  }
  // The word list offers two reading types, a text three.
  EXPECT_EQ(static_cast<CComboUI*>(Named(page_->GetResourceArea(), ThirdSelectBook::kReadingTypeCombo)[0])->GetCount(), 2);
  EXPECT_EQ(static_cast<CComboUI*>(Named(page_->GetResourceArea(), ThirdSelectBook::kReadingTypeCombo)[1])->GetCount(), 3);
  // A listening row has no reading settings.
  ASSERT_TRUE(driver_->Click(Centre(options[3])));
  // The listening row is ticked too, so four resources are chosen.
  auto* listening = static_cast<CContainerUI*>(options[3]->GetParent()->GetInterface("Container"));
  EXPECT_TRUE(Named(listening, ThirdSelectBook::kReadingTypeCombo).empty());
  EXPECT_EQ(Named(listening, ThirdSelectBook::kSelectButton)[0]->GetText(), "选择大题");

  driver_->Render();
  // The reading settings reach the chosen resources when Next is clicked.
  ASSERT_TRUE(driver_->Click(ThirdSelectBook::kNextButton));
  const std::vector<BookResourceRecord>& chosen = HomeworkSelection::Get().resources;
  ASSERT_EQ(chosen.size(), 4u);
  // Rows were ticked in order 0 to 3, so chosen[i] is row i.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].typeText);
    EXPECT_EQ(chosen[i].speekingType, cases[i].speekingType);
    EXPECT_EQ(chosen[i].readTimes, cases[i].readTimes);
  }
  // Without reading settings the defaults stay.
  EXPECT_EQ(chosen[3].speekingType, 1);
  EXPECT_EQ(chosen[3].readTimes, 1);
  // Each select button's text follows its row's kind.
  EXPECT_EQ(TextsOf(Named(page_->GetResourceArea(), ThirdSelectBook::kSelectButton)),
            (std::vector<std::string>{"选择单词", "选择段落", "选择段落", "选择大题"}));
}

TEST_F(ThirdSelectBookTest, InterleavedModulesGetSectionsAsHighAsTheirOwnRows) {
  OpenPage();
  // Follow-reading comes back after listening; "练习" holds two modules.
  const std::string resources = ResourcesAnswer({
      {10, "课文跟读", {"a1", "a2"}},
      {15, "听说训练", {"b1"}},
      {10, "课文跟读", {"a3", "a4", "a5"}},
      {123, "练习", {"c1"}},
      {15, "听说训练", {"b2", "b3"}},
      {124, "练习", {"d1", "d2"}},
      {5, "其他", {"x1"}},
  });
  OpenFirstBook({{"30561", "Unit 1", true, {}}}, &resources);
  struct Expected {
    std::string section;
    std::vector<std::pair<std::int32_t, int>> boxes;  // module id, rows
    std::vector<std::string> names;
  };
  // Sections follow the first appearance of each module name; entries with the same module id join
  // one box, 2 + 3 = 5 rows for module 10, while 123 and 124 share the "练习" section in two boxes.
  const Expected expected[] = {
      {"课文跟读", {{10, 5}}, {"a1", "a2", "a3", "a4", "a5"}},
      {"听说训练", {{15, 3}}, {"b1", "b2", "b3"}},
      {"练习", {{123, 1}, {124, 2}}, {"c1", "d1", "d2"}},
  };
  CContainerUI* area = page_->GetResourceArea();
  ASSERT_EQ(area->GetCount(), 3) << "the module 5 is not shown";
  driver_->Render();
  for (int i = 0; i < 3; ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(e.section);
    auto* section = static_cast<CContainerUI*>(area->GetItemAt(i)->GetInterface("Container"));
    EXPECT_EQ(section->GetName(), "ResourceSection_" + e.section);
    int boxes = 0;
    for (const auto& [moduleId, rows] : e.boxes) {
      // Boxes are named by module id, sections by module name.
      std::vector<CControlUI*> found = Named(section, "ResourceSectionChild_" + std::to_string(moduleId));
      ASSERT_EQ(found.size(), 1u);
      // A box is 40 per row plus 2, e.g. 202 for module 10's five rows.
      EXPECT_EQ(found[0]->GetFixedHeight(), 40 * rows + 2);
      // Every row is whole inside its box.
      EXPECT_EQ(found[0]->GetPos().bottom - found[0]->GetPos().top, 40 * rows + 2);
      boxes += 40 * rows + 2;
    }
    // A section is 51 above the sum of its boxes: 练习 has 42 + 82 = 124, so 175.
    EXPECT_EQ(section->GetFixedHeight(), 51 + boxes);
    if (e.boxes.size() == 1) {
      // With one box this equals SectionHeight's 40 n + 53.
      EXPECT_EQ(section->GetFixedHeight(), 40 * e.boxes[0].second + 53);
    }
    EXPECT_EQ(TextsOf(Named(section, ThirdSelectBook::kTickOption)), e.names);
    for (CControlUI* option : Named(section, ThirdSelectBook::kTickOption)) {
      const RECT& row = option->GetParent()->GetParent()->GetPos();
      // Each row is 40 high, matching the 40 per row in the box height.
      EXPECT_EQ(row.bottom - row.top, 40) << option->GetText();
    }
  }
}

TEST_F(ThirdSelectBookTest, AChapterWithoutShownModulesOrWhoseCallFailedShowsOnlyTheNoDataPicture) {
  OpenPage();
  // Modules left unshown, a failed call and an answer without modules all end in the same single
  // no-data item.
  struct Case {
    const char* what;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"other modules", 200, ResourcesAnswer({{5, "同步练习", {"x1", "x2"}}, {99, "其他", {"y1"}}})},
      {"a failed call", 500, "busy"},
      {"no module", 200, ResourcesAnswer({})},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    // The first case is loaded by opening the book, as unit 1's resources.
    if (i == 0) {
      OpenFirstBook({{"30561", "Unit 1", true, {}}, {"30562", "Unit 2", true, {}}}, &c.body);
    } else {
      // The other unit each time, so that every case is a new load.
      ASSERT_TRUE(service_.QueueCannedAnswer(kResourcesPath, c.status, c.body,
                                             c.status == 200 ? "application/json;charset=UTF-8" : "text/plain"));
      // Plain text goes with the failed call and JSON with the good ones; rendering first gives
      // the leaves positions to click.
      driver_->Render();
      // i % 2 picks unit 2 for the second case and unit 1 for the third, each time the unit not
      // shown now, so every case is a fresh load.
      ASSERT_TRUE(driver_->Click(Centre(Leaves()[i % 2])));
      ASSERT_TRUE(WaitIdle());
    }
    CContainerUI* area = page_->GetResourceArea();
    // One item only, the blank display, and no tick options.
    ASSERT_EQ(area->GetCount(), 1);
    auto* blank = dynamic_cast<CBlankPageDisplay*>(area->GetItemAt(0));
    ASSERT_NE(blank, nullptr);
    EXPECT_NE(blank->GetPicture().find("MainFrame/无数据.png"), std::string::npos);
    EXPECT_TRUE(TickOptions().empty());
  }
}

}  // namespace
