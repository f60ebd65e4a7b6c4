// The mastery-rate panel in the offscreen main frame against the stand-in
// service, the demo teacher signed in: the filters' cascade and the ids it
// sends, no request without a class with students, "查看" on canned answers
// to rows, rates, bars and the student table, a failed or slow call, and
// the export read back by xlrd.
#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/file_dialog.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/thread_handover.h"
#include "reports/know_rate_panel.h"
#include "reports/mastery_cells.h"
#include "reports/mastery_table.h"
#include "platform/xls/tests/xls_read_back.h"
#include "testing/test_env.h"
#include "ui/auto_msg_box.h"
#include "ui/blocking_call.h"
#include "ui/tests/xls_replace_check.h"
#include "ui/z_combo_ui.h"
#include "userdata/class_obj.h"
#include "userdata/testing/main_frame_fixture.h"
#include "userdata/tests/user_obj_test_support.h"
#include "userdata/user_obj.h"

namespace {

using xls_test::CellAt;

using frame_testing::MainFrameTest;

// The paths the panel calls. Tests queue canned answers and read recorded parameters under these
// exact keys, so each must match the path the panel requests. Assigned work uses the publish list
// and then the contents list. Self-study uses the self-learn list instead.
constexpr char kPublishPath[] = "/v5/vestrawork/getVideoWorkPublishRecords";
constexpr char kContentsPath[] = "/v5/vestrawork/getWorkContents";
constexpr char kSelfLearnPath[] = "/v5/vestrawork/getVideoWorkSelfLearnRecords";
// The question order is asked for in both modes. Its versionId is compared with the score and
// answer requests' versionId, because all three name the one selected resource.
constexpr char kOrderPath[] = "/v1/package/examinationOrder";
constexpr char kFirstScorePath[] = "/v5/vestrawork/getFirstWorkScore";
constexpr char kAnswersPath[] = "/v5/vestrawork/getUserVideoWorkAnswers";
// The self-study pair of the first-score and answers calls, used when the work type combo is on
// index 1.
constexpr char kSelfFirstScorePath[] = "/v5/vestrawork/getFirstVideoWorkLearnSelfScore";
constexpr char kSelfAnswersPath[] = "/v5/vestrawork/getSelfLearnVideoWorkAnswers";

// Wraps a payload in the success envelope with ret and errcode 0. The payload is spliced in as raw
// text, so callers pass valid JSON. For example, Success("[]") ends in "data":[]}, and
// Success("null") gives a null data field.
std::string Success(const std::string& data) { return R"({"ret":0,"errcode":0,"msg":"success","data":)" + data + "}"; }

// One work of one resource, for the queries on canned answers.
const std::string kCannedWorks = Success(R"([{"workId":"w-canned","workName":"视频作业一"}])");
// One resource, whose name FillWithCannedWork checks and the export uses as its sheet name and in
// its file name.
const std::string kCannedContents = Success(
    R"([{"packageId":"p1","cId":"c1","moduleId":"123","versionId":"v-canned","parentVersionId":"pv1",)"
    R"("resourceType":"video","resourceName":"Unit 1 课文动画"}])");

// Four questions numbered 5 to 8 (not their positions).
const std::string kCannedOrder = Success(
    R"([{"versionId":"i1","questionId":"q1","orderNo":5},{"versionId":"i2","questionId":"q2","orderNo":6},)"
    R"({"versionId":"i3","questionId":"q3","orderNo":7},{"versionId":"i4","questionId":"q4","orderNo":8}])");
// userId 101 appears twice under two names, so the panel gives it two rows. 103 is absent here, so
// it only enters through the answers. The merged rows are 李明, 王芳, 李明二, 赵雷 in that order.
const std::string kCannedFirstScores = Success(
    R"([{"userId":101,"userName":"李明","actualScore":50},{"userId":102,"userName":"王芳","actualScore":80},)"
    R"({"userId":101,"userName":"李明二","actualScore":60}])");
// 101 (two rows) masters i1 and i3 (its second i1 item wins); 102 masters
// i1, has status 2 on i2 with learn counts, 0 on i3; 103 answers only,
// with i4 alone mastered, as every student did.
const std::string kCannedAnswers = Success(
    R"([{"userId":101,"userName":"李明","actualScore":70,"userAnswers":[)"
    R"({"versionId":"i1","masteredStatus":2,"learnCount":1},{"versionId":"i3","masteredStatus":1,"learnCount":0},)"
    R"({"versionId":"i1","masteredStatus":1,"learnCount":3},{"versionId":"i4","masteredStatus":1,"learnCount":0}]},)"
    R"({"userId":102,"userName":"王芳","actualScore":75,"userAnswers":[)"
    R"({"versionId":"i1","masteredStatus":1,"learnCount":2},{"versionId":"i2","masteredStatus":2,"learnCount":4},)"
    R"({"versionId":"i3","masteredStatus":0,"learnCount":6},{"versionId":"i4","masteredStatus":1,"learnCount":1}]},)"
    R"({"userId":103,"userName":"赵雷","actualScore":40,"userAnswers":[)"
    R"({"versionId":"i2","masteredStatus":2,"learnCount":1},{"versionId":"i4","masteredStatus":1,"learnCount":0}]}])");

// Runs the panel inside the main frame and captures every auto message box text in toasts_, so
// tests can check what the teacher would have been told.
class KnowRatePanelTest : public MainFrameTest {
 protected:
  void SetUp() override {
    // The hook is installed after the frame exists and released before the frame is torn down, so
    // it never outlives what it observes.
    MainFrameTest::SetUp();
    // Only the text is kept; the window handle and flags are ignored.
    hook_ = std::make_unique<ScopedAutoMessageHook>(
        [this](HWND, const std::string& text, UINT) { toasts_.push_back(text); });
  }
  void TearDown() override {
    hook_.reset();
    MainFrameTest::TearDown();
  }

  // The report page's tab: the panel on page 0, its student view's owner
  // on page 1, another view on page 2 (shown when the panel starts hidden).
  void OpenPanel(bool shown = true) {
    // The containers take the raw new'd controls. panel_ is a non-owning pointer into that tree,
    // valid while the page lives. The student option later switches this tab to index 1, which is
    // why the owner box is added second.
    OpenWithPage([this, shown] {
      auto* tabs = new CTabLayoutUI;
      tabs->SetName(ZKnowRatePanel::kPageTabs);
      auto* overview = new ZVerticalBox;
      auto* owner = new ZVerticalBox;
      panel_ = new ZKnowRatePanel(owner);
      overview->Add(panel_);
      tabs->Add(overview);
      tabs->Add(owner);
      tabs->Add(new ZVerticalBox);
      tabs->SelectItem(shown ? 0 : 2);
      return tabs;
    });
    // Runs pending messages so the page is laid out and its startup work is done before any
    // control is queried.
    driver_->Pump();
  }

  // SelectedOf returns -1 when nothing is selected, which the no-class test relies on.
  ZComboUI* Combo(const char* name) const { return Find<ZComboUI>(name); }
  int SelectedOf(const char* name) const { return Combo(name)->GetCurSel(); }

  // The panel's classes, and the first one selected, with canned lists.
  void FillWithCannedWork() {
    // The cascade consumes the works answer and then the contents answer. Because these are fatal
    // assertions inside a helper, a failure returns only from this helper, and the calling test
    // continues.
    ASSERT_TRUE(service_.QueueCannedAnswer(kPublishPath, 200, kCannedWorks));
    ASSERT_TRUE(service_.QueueCannedAnswer(kContentsPath, 200, kCannedContents));
    panel_->FillClassCombo();
    driver_->Pump();
    ASSERT_EQ(panel_->GetWorkId(), "w-canned");
    ASSERT_EQ(panel_->GetResourceName(), "Unit 1 课文动画");
  }

  // The three answers are queued before the click. The checks made right after Click show that the
  // query finishes inside it.
  void QueryCanned() {
    ASSERT_TRUE(service_.QueueCannedAnswer(kOrderPath, 200, kCannedOrder));
    ASSERT_TRUE(service_.QueueCannedAnswer(kFirstScorePath, 200, kCannedFirstScores));
    ASSERT_TRUE(service_.QueueCannedAnswer(kAnswersPath, 200, kCannedAnswers));
    ASSERT_TRUE(Click(ZKnowRatePanel::kQueryButton));
  }

  // The ids of the first classes of the user object that have students.
  static std::vector<std::string> ClassesWithStudents() {
    std::vector<ClassRecord> classes;
    // Keeps the list order and drops classes with no students. Ids are turned into decimal strings
    // because the combo items carry string user data.
    GetUserObj().RefreshClassList(classes, false);
    std::vector<std::string> ids;
    for (const ClassRecord& record : classes) {
      auto found = GetUserObj().GetClassById(record.classId);
      if (found && found->GetStudentCount() > 0) ids.push_back(std::to_string(record.classId));
    }
    return ids;
  }

  // Returns the key's value from the most recent request to the path. A missing request or key
  // becomes a marker string, so an EXPECT_EQ fails with readable text instead of touching an empty
  // vector.
  std::string LastParam(const char* path, const char* key) {
    const std::vector<standin::testing::RecordedRequest> requests = service_.RequestsTo(path);
    if (requests.empty()) return "<no request>";
    auto found = requests.back().params.find(key);
    return found == requests.back().params.end() ? "<no " + std::string(key) + ">" : found->second;
  }

  ZKnowRatePanel* panel_ = nullptr;
  std::vector<std::string> toasts_;
  std::unique_ptr<ScopedAutoMessageHook> hook_;
};

TEST_F(KnowRatePanelTest, TheCascadeAsksForWhatEachListSelected) {
  OpenPanel();
  const std::vector<std::string> classes = ClassesWithStudents();
  ASSERT_FALSE(classes.empty());
  panel_->FillClassCombo();
  driver_->Pump();

  // Spacers around the classes with students; the first class selected.
  ZComboUI* classCombo = Combo(ZKnowRatePanel::kClassCombo);
  // The count is the class count plus two spacer items: the first 4 pixels tall and the last 3.
  // With two classes, that is four items, and the classes sit at indices 1 and 2.
  ASSERT_EQ(classCombo->GetCount(), static_cast<int>(classes.size()) + 2);
  EXPECT_EQ(classCombo->GetItemAt(0)->GetFixedHeight(), 4);
  EXPECT_EQ(classCombo->GetItemAt(classCombo->GetCount() - 1)->GetFixedHeight(), 3);
  for (std::size_t i = 0; i < classes.size(); ++i) {
    EXPECT_EQ(classCombo->GetItemAt(static_cast<int>(i) + 1)->GetUserData(), classes[i]);
    EXPECT_EQ(classCombo->GetItemAt(static_cast<int>(i) + 1)->GetName(), ZKnowRatePanel::kClassItem);
  }
  // Index 1 is the first class, because index 0 is the top spacer.
  EXPECT_EQ(classCombo->GetCurSel(), 1);
  EXPECT_EQ(panel_->GetClassId(), classes[0]);
  EXPECT_EQ(panel_->GetWorkTypeName(), "我布置的作业");

  // Each list asked for with what the list above selected.
  EXPECT_EQ(LastParam(kPublishPath, "classId"), classes[0]);
  // The works list is asked for with the selected class id. Its first item becomes the panel's
  // work, and that work's id is then sent to the contents call.
  ZComboUI* works = Combo(ZKnowRatePanel::kWorkCombo);
  ASSERT_GT(works->GetCount(), 0) << "the demo class has video works";
  EXPECT_EQ(works->GetCurSel(), 0);
  EXPECT_EQ(panel_->GetWorkId(), works->GetItemAt(0)->GetUserData());
  EXPECT_EQ(panel_->GetWorkName(), works->GetItemAt(0)->GetText());
  EXPECT_EQ(LastParam(kContentsPath, "workId"), panel_->GetWorkId());
  ASSERT_GT(Combo(ZKnowRatePanel::kResourceCombo)->GetCount(), 0);
  EXPECT_EQ(SelectedOf(ZKnowRatePanel::kResourceCombo), 0);
  // Query turns on once a resource is selected. Export stays off until a query has produced
  // students.
  EXPECT_TRUE(Find(ZKnowRatePanel::kQueryButton)->IsEnabled());
  EXPECT_FALSE(Find(ZKnowRatePanel::kExportButton)->IsEnabled());

  // "查看" on the stand-in's own data asks for the selected resource.
  ASSERT_TRUE(service_.ForgetRequests());
  ASSERT_TRUE(Click(ZKnowRatePanel::kQueryButton));
  EXPECT_EQ(LastParam(kFirstScorePath, "workId"), panel_->GetWorkId());
  EXPECT_EQ(LastParam(kAnswersPath, "workId"), panel_->GetWorkId());
  EXPECT_EQ(LastParam(kOrderPath, "versionId"), LastParam(kFirstScorePath, "versionId"));
  EXPECT_EQ(LastParam(kAnswersPath, "versionId"), LastParam(kFirstScorePath, "versionId"));
  EXPECT_FALSE(panel_->GetStudents().empty());
  // One rate is kept per entry of the examination order.
  EXPECT_EQ(panel_->GetRates().size(), panel_->GetExaminationOrder().size());

  // Self-study: the work list goes, its name empties, the class's own
  // resources load; and back.
  ASSERT_TRUE(service_.ForgetRequests());
  // Index 1 is self-study. The work box hides, and resources come from the self-learn call for the
  // same class, with no publish call.
  Combo(ZKnowRatePanel::kWorkTypeCombo)->SelectItem(1);
  driver_->Pump();
  EXPECT_FALSE(Find(ZKnowRatePanel::kWorkBox)->IsVisible());
  EXPECT_EQ(panel_->GetWorkName(), "");
  EXPECT_EQ(panel_->GetWorkTypeName(), "自主学习");
  EXPECT_EQ(LastParam(kSelfLearnPath, "classId"), classes[0]);
  EXPECT_TRUE(service_.RequestsTo(kPublishPath).empty());
  // The demo class may have no self-study resources, in which case there is nothing to query.
  if (Combo(ZKnowRatePanel::kResourceCombo)->GetCount() > 0) {
    ASSERT_TRUE(Click(ZKnowRatePanel::kQueryButton));
    EXPECT_EQ(LastParam(kSelfFirstScorePath, "classId"), classes[0]);
    EXPECT_EQ(LastParam(kSelfAnswersPath, "versionId"), LastParam(kOrderPath, "versionId"));
    EXPECT_EQ(LastParam(kSelfAnswersPath, "cid"), LastParam(kSelfFirstScorePath, "cid"));
  }
  Combo(ZKnowRatePanel::kWorkTypeCombo)->SelectItem(0);
  driver_->Pump();
  EXPECT_TRUE(Find(ZKnowRatePanel::kWorkBox)->IsVisible());
  // Since the last ForgetRequests, switching back makes exactly one publish request, which
  // restores the first work's name.
  EXPECT_EQ(service_.RequestsTo(kPublishPath).size(), 1u);
  EXPECT_EQ(panel_->GetWorkName(), works->GetItemAt(0)->GetText());
}

TEST_F(KnowRatePanelTest, WithoutAClassWithStudentsNothingIsAsked) {
  // The teacher's classes, none with students.
  std::vector<ClassRecord> classes;
  GetUserObj().RefreshClassList(classes, false);
  ASSERT_FALSE(classes.empty());
  // Rebuilds the class objects from the bare records. Each append returns 1, and the rebuilt
  // objects have no students, so the panel sees no usable class.
  GetUserObj().DeleteClassObjects();
  for (const ClassRecord& record : classes) ASSERT_EQ(GetUserObj().AppendClassObj(record), 1);
  OpenPanel();
  ASSERT_TRUE(service_.ForgetRequests());

  // Both work types must show the same empty state and make no list requests.
  for (int workType : {0, 1}) {
    SCOPED_TRACE(workType);
    Combo(ZKnowRatePanel::kWorkTypeCombo)->SelectItem(workType);
    panel_->FillClassCombo();
    driver_->Pump();
    EXPECT_EQ(Combo(ZKnowRatePanel::kClassCombo)->GetCount(), 2);  // the spacers
    EXPECT_EQ(SelectedOf(ZKnowRatePanel::kClassCombo), -1);
    EXPECT_EQ(panel_->GetClassId(), "");
    EXPECT_EQ(Combo(ZKnowRatePanel::kWorkCombo)->GetCount(), 0);
    EXPECT_EQ(Combo(ZKnowRatePanel::kResourceCombo)->GetCount(), 0);
    EXPECT_FALSE(Find(ZKnowRatePanel::kQueryButton)->IsEnabled());
    // A spacer chosen by the keyboard is no class either.
    Combo(ZKnowRatePanel::kClassCombo)->SelectItem(1);
    driver_->Pump();
    EXPECT_EQ(panel_->GetClassId(), "");
  }
  for (const char* path : {kPublishPath, kSelfLearnPath, kContentsPath})
    EXPECT_TRUE(service_.RequestsTo(path).empty()) << path;
}

TEST_F(KnowRatePanelTest, AQueryMergesTheAnswersIntoRowsRatesBarsAndTable) {
  OpenPanel();
  // With the manual clock, the bar animation moves only when Advance is called, so the final
  // heights can be checked exactly.
  toolkit::testing::ScopedManualClock clock;
  FillWithCannedWork();
  QueryCanned();

  // Rows: the first scores in order, the answers-only student last.
  const std::vector<KnowRateStudentRecord>& students = panel_->GetStudents();
  // Three rows come from the first scores in their order, and 103 is appended last from the
  // answers alone.
  ASSERT_EQ(students.size(), 4u);
  EXPECT_EQ(students[0].userName, "李明");
  EXPECT_EQ(students[2].userName, "李明二");
  EXPECT_EQ(students[3].userName, "赵雷");
  // The answers-only student has a first score of 0. Its questions are indexed by order position,
  // so questions[1] is i2.
  EXPECT_EQ(students[3].firstScore, 0.0f);
  EXPECT_EQ(students[3].questions[1].masteredStatus, 2);
  // One id, two rows: both updated, the later item of i1 winning.
  for (int row : {0, 2}) {
    EXPECT_EQ(students[row].tutoredScore, 70.0f);
    EXPECT_EQ(students[row].questions[0].masteredStatus, 1);
    EXPECT_EQ(students[row].questions[0].learnCount, 3);
  }
  // i1: 3 of 4 rows; i2: statuses 2 and 0 only; i3: 2 of 4; i4: all.
  EXPECT_EQ(panel_->GetRates(), (std::vector<KnowRateItem>{{5, 75}, {6, 0}, {7, 50}, {8, 100}}));
  EXPECT_TRUE(Find(ZKnowRatePanel::kExportButton)->IsEnabled());
  EXPECT_TRUE(Find(ZKnowRatePanel::kStudentOption)->IsEnabled());

  // Bars labelled by position, grown to trunc(rate × 381), 0 hidden.
  const RateBarChart& chart = panel_->GetChart();
  ASSERT_EQ(chart.GetBars().size(), 4u);
  // Advances at most 400 ticks of 1, stopping as soon as the animation ends, so a stuck animation
  // cannot loop forever.
  for (int tick = 0; tick < 400 && chart.IsAnimating(); ++tick) clock.Advance(1);
  EXPECT_FALSE(chart.IsAnimating());
  // trunc(0.75 × 381) = 285 and trunc(0.5 × 381) = 190. The zero-rate bar reports 1 but is hidden.
  const int expected[] = {285, 1, 190, 381};
  for (std::size_t i = 0; i < 4; ++i) {
    const CRateBarUI* bar = chart.GetBars()[i];
    EXPECT_EQ(bar->GetCurrentHeight(), expected[i]) << i;
    EXPECT_EQ(bar->IsVisible(), i != 1) << i;
  }
  std::vector<std::string> labels;
  // Bar labels are the unnamed label children with text. They read 1 to 4 by position, not the
  // order numbers 5 to 8.
  for (CControlUI* column : frame_testing::Named(chart.GetBarRow(), "")) {
    if (auto* label = dynamic_cast<CLabelUI*>(column); label && !label->GetText().empty())
      labels.push_back(label->GetText());
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"1", "2", "3", "4"}));

  // The table: header, four students, the class row, the tutoring row.
  CContainerUI* table = panel_->GetStudentTable();
  // One header, four students, the class rate row, the tutoring row, and a closing line.
  ASSERT_EQ(table->GetCount(), 1 + 4 + 2 + 1);
  auto cellText = [&](int row, int column) {
    return static_cast<CContainerUI*>(table->GetItemAt(row))->GetItemAt(column)->GetText();
  };
  // The header cells carry the questions' order numbers, 5 to 8.
  EXPECT_EQ(cellText(0, 1), "5");
  EXPECT_EQ(cellText(0, 4), "8");
  EXPECT_EQ(cellText(1, 0), "李明");
  // For a mastered question, the student's cell shows its learn count. The column after the
  // questions shows the first score as a percentage: 50 gives 50.0%, and the answers-only 0 gives
  // 0.0%.
  EXPECT_EQ(cellText(1, 1), "3");  // mastered, learnt three times
  EXPECT_EQ(cellText(1, 5), "50.0%");
  EXPECT_EQ(cellText(4, 5), "0.0%");
  EXPECT_EQ(cellText(5, 0), "班级掌握率%");
  EXPECT_EQ(cellText(5, 1), "75");
  EXPECT_EQ(cellText(5, 2), "0");
  EXPECT_EQ(cellText(6, 0), "APP有效辅导次数");
  // The tutoring row sums learn counts only over rows that mastered the question: i1 is 3 + 2 + 3
  // = 8, and i4 is 0 + 1 + 0 + 0 = 1.
  EXPECT_EQ(cellText(6, 1), "8");  // 3 + 2 + 3: the rows that mastered i1
  EXPECT_EQ(cellText(6, 2), "0");  // learnt, never mastered
  EXPECT_EQ(cellText(6, 4), "1");

  // The student option shows the table on the page's other tab.
  SaveScreenshot("know_rate_chart");
  // Activating the student option selects tab 1, the owner box the panel was built with.
  static_cast<COptionUI*>(Find(ZKnowRatePanel::kStudentOption))->Activate();
  driver_->Pump();
  EXPECT_EQ(Find<CTabLayoutUI>(ZKnowRatePanel::kPageTabs)->GetCurSel(), 1);
  SaveScreenshot("know_rate_student_view");
}

// Three and then two students put the class row on an odd and then an even position, so both
// parities of the closing rows are checked. The empty answers leave only first-score rows.
TEST_F(KnowRatePanelTest, RowsAlternateAndTheClosingRowsContinueTheAlternation) {
  OpenPanel();
  FillWithCannedWork();
  struct Case {
    const char* firstScores;
    std::size_t students;
  };
  const Case cases[] = {
      {R"([{"userId":1,"userName":"甲","actualScore":1},{"userId":2,"userName":"乙","actualScore":2},)"
       R"({"userId":3,"userName":"丙","actualScore":3}])",
       3},
      {R"([{"userId":1,"userName":"甲","actualScore":1},{"userId":2,"userName":"乙","actualScore":2}])", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.students);
    ASSERT_TRUE(service_.QueueCannedAnswer(kOrderPath, 200, kCannedOrder));
    ASSERT_TRUE(service_.QueueCannedAnswer(kFirstScorePath, 200, Success(c.firstScores)));
    ASSERT_TRUE(service_.QueueCannedAnswer(kAnswersPath, 200, Success("[]")));
    ASSERT_TRUE(Click(ZKnowRatePanel::kQueryButton));
    CContainerUI* table = panel_->GetStudentTable();
    // Students plus four: the header, the class row, the tutoring row and the closing line.
    ASSERT_EQ(table->GetCount(), static_cast<int>(c.students) + 4);
    EXPECT_EQ(table->GetItemAt(0)->GetBkColor(), kMasteryHeaderBkColor);
    // After the header, every row alternates starting with the even color. With three students,
    // the class row is index 3 (odd) and the tutoring row index 4 (even).
    for (std::size_t row = 0; row < c.students + 2; ++row)
      EXPECT_EQ(table->GetItemAt(static_cast<int>(row) + 1)->GetBkColor(),
                row % 2 ? kMasteryOddRowBkColor : kMasteryEvenRowBkColor)
          << row;
  }
}

TEST_F(KnowRatePanelTest, NoStudentsShowsTheNoDataPictureAndKeepsExportOff) {
  OpenPanel();
  FillWithCannedWork();
  ASSERT_TRUE(service_.QueueCannedAnswer(kOrderPath, 200, kCannedOrder));
  ASSERT_TRUE(service_.QueueCannedAnswer(kFirstScorePath, 200, Success("[]")));
  // A null data field for the answers must be handled like an empty list.
  ASSERT_TRUE(service_.QueueCannedAnswer(kAnswersPath, 200, Success("null")));
  ASSERT_TRUE(Click(ZKnowRatePanel::kQueryButton));
  EXPECT_TRUE(panel_->GetStudents().empty());
  EXPECT_TRUE(panel_->GetChart().GetBars().empty());
  auto* picture = Find<CLabelUI>(ZKnowRatePanel::kNoDataName);
  ASSERT_NE(picture, nullptr);
  // The picture is loaded from the toolkit's resource path. No bars are built, and export and the
  // student view stay off.
  EXPECT_EQ(picture->GetBkImage(), CPaintManagerUI::GetResourcePath() + "MainFrame/无数据.png");
  EXPECT_FALSE(Find(ZKnowRatePanel::kExportButton)->IsEnabled());
  EXPECT_FALSE(Find(ZKnowRatePanel::kStudentOption)->IsEnabled());
  // Header, class row (rates 0), tutoring row, closing line.
  EXPECT_EQ(panel_->GetStudentTable()->GetCount(), 4);
  SaveScreenshot("know_rate_no_data");
}

TEST_F(KnowRatePanelTest, AFailedQueryKeepsWhatIsShownAndSaysSo) {
  OpenPanel();
  FillWithCannedWork();
  QueryCanned();
  ASSERT_EQ(panel_->GetStudents().size(), 4u);
  const std::vector<KnowRateItem> rates = panel_->GetRates();
  const int tableRows = panel_->GetStudentTable()->GetCount();

  // Only the answers before the failing call are queued, in the order the query makes them: order,
  // first scores, answers. Each failure must produce exactly one toast and leave the earlier rows,
  // rates, table and export untouched.
  for (const char* failing : {kOrderPath, kFirstScorePath, kAnswersPath}) {
    SCOPED_TRACE(failing);
    toasts_.clear();
    if (failing != kOrderPath) {
      ASSERT_TRUE(service_.QueueCannedAnswer(kOrderPath, 200, kCannedOrder));
    }
    if (failing == kAnswersPath) {
      ASSERT_TRUE(service_.QueueCannedAnswer(kFirstScorePath, 200, kCannedFirstScores));
    }
    ASSERT_TRUE(service_.QueueCannedAnswer(failing, 500, "{}"));
    ASSERT_TRUE(Click(ZKnowRatePanel::kQueryButton));
    EXPECT_EQ(toasts_, std::vector<std::string>{"连接服务器失败"});
    EXPECT_EQ(panel_->GetStudents().size(), 4u);
    EXPECT_EQ(panel_->GetRates(), rates);
    EXPECT_EQ(panel_->GetStudentTable()->GetCount(), tableRows);
    EXPECT_TRUE(Find(ZKnowRatePanel::kExportButton)->IsEnabled());
  }

  // A failed list says so too, and leaves nothing to ask for.
  toasts_.clear();
  // A failed self-learn list also gives one toast. It leaves no resource, so Query is off, while
  // the earlier results stay.
  ASSERT_TRUE(service_.QueueCannedAnswer(kSelfLearnPath, 500, "{}"));
  Combo(ZKnowRatePanel::kWorkTypeCombo)->SelectItem(1);
  driver_->Pump();
  EXPECT_EQ(toasts_, std::vector<std::string>{"连接服务器失败"});
  EXPECT_FALSE(Find(ZKnowRatePanel::kQueryButton)->IsEnabled());
  EXPECT_EQ(panel_->GetStudents().size(), 4u);
}

TEST_F(KnowRatePanelTest, WhileTheServiceHoldsAnAnswerThePagePaintsAndTakesNoClicks) {
  OpenPanel();
  FillWithCannedWork();
  const POINT typeCombo = driver_->CenterOf(ZKnowRatePanel::kWorkTypeCombo);
  // The filter bar's background beside the class combo (the query button
  // is pressed meanwhile).
  const RECT& classCombo = Find(ZKnowRatePanel::kClassCombo)->GetPos();
  // Samples a pixel 3 pixels left of the class combo at its vertical middle. The value read before
  // the call is the reference for repainting during it.
  const POINT sample{classCombo.left - 3, (classCombo.top + classCombo.bottom) / 2};
  const DWORD before = driver_->PixelAt(sample);
  ASSERT_NE(before, 0xffffffffu) << "the filter bar's picture";

  ASSERT_TRUE(service_.QueueCannedAnswer(kOrderPath, 200, kCannedOrder));
  ASSERT_TRUE(service_.QueueCannedAnswer(kFirstScorePath, 200, kCannedFirstScores));
  ASSERT_TRUE(service_.QueueCannedAnswer(kAnswersPath, 200, kCannedAnswers));
  // Only the first answers request is delayed by 1.5 seconds, which keeps the query's call waiting
  // long enough to probe.
  ASSERT_TRUE(service_.DelayPath(kAnswersPath, std::chrono::milliseconds(1500), 1));
  const HWND window = driver_->Hwnd();
  bool held = false;
  DWORD during = 0;
  bool clickReached = true;
  int tries = 0;
  win::ThreadHandover later;
  later.SetTarget(window);
  // Posted to the window, this runs only while messages are pumped. It re-posts itself until the
  // query's call holds input, giving up after 1000 tries. It then reads the pixel and clicks the
  // type combo, which counts as reached only if its drop window opened.
  std::function<void()> look = [&] {
    // Until the query's call holds the window, look again later.
    if (ui::WindowInputHold::CountOf(window) == 0 && ++tries < 1000) {
      later.Post(look);
      return;
    }
    held = ui::WindowInputHold::CountOf(window) > 0;
    during = driver_->PixelAt(sample);
    clickReached = driver_->Click(typeCombo) && Combo(ZKnowRatePanel::kWorkTypeCombo)->GetDropWindow() != nullptr;
  };
  // Posted before the click because Click returns only after the query ends, so the probe must
  // already be waiting in the queue.
  ASSERT_TRUE(later.Post(look));
  ASSERT_TRUE(Click(ZKnowRatePanel::kQueryButton));

  EXPECT_TRUE(held);
  EXPECT_EQ(during, before);
  // The click was swallowed, the selection is unchanged, and the query still finished with one
  // answers request and four rows.
  EXPECT_FALSE(clickReached);
  EXPECT_EQ(SelectedOf(ZKnowRatePanel::kWorkTypeCombo), 0);
  EXPECT_EQ(panel_->GetStudents().size(), 4u);
  EXPECT_EQ(service_.RequestsTo(kAnswersPath).size(), 1u);
}

TEST_F(KnowRatePanelTest, AClassListChangeDuringACallLeavesTheNewerListAlone) {
  OpenPanel();
  FillWithCannedWork();
  // The class list changes (the page's 3025) while the works of the same
  // class are on their way: the slower, older answer is dropped.
  ASSERT_TRUE(service_.QueueCannedAnswer(kPublishPath, 200, kCannedWorks));
  ASSERT_TRUE(service_.QueueCannedAnswer(kPublishPath, 200, kCannedWorks));
  ASSERT_TRUE(service_.QueueCannedAnswer(kContentsPath, 200, kCannedContents));
  ASSERT_TRUE(service_.QueueCannedAnswer(kContentsPath, 200, kCannedContents));
  // Only the first publish request is delayed. The re-fill issued during that wait gets the
  // undelayed second answer, and the late first answer must not add a duplicate or replace it.
  ASSERT_TRUE(service_.DelayPath(kPublishPath, std::chrono::milliseconds(1000), 1));
  const HWND window = driver_->Hwnd();
  int tries = 0;
  bool refilled = false;
  win::ThreadHandover later;
  later.SetTarget(window);
  // Waits, like the probe above, until the first fill's call holds input, then fills again from
  // inside that wait.
  std::function<void()> refill = [&] {
    if (ui::WindowInputHold::CountOf(window) == 0 && ++tries < 1000) {
      later.Post(refill);
      return;
    }
    panel_->FillClassCombo();
    refilled = true;
  };
  ASSERT_TRUE(later.Post(refill));
  panel_->FillClassCombo();
  driver_->Pump();

  EXPECT_TRUE(refilled);
  // Three publish requests: one from FillWithCannedWork and two here. The lists still hold exactly
  // one work and one resource.
  EXPECT_EQ(service_.RequestsTo(kPublishPath).size(), 3u);
  EXPECT_EQ(Combo(ZKnowRatePanel::kWorkCombo)->GetCount(), 1);
  EXPECT_EQ(Combo(ZKnowRatePanel::kResourceCombo)->GetCount(), 1);
  EXPECT_EQ(panel_->GetWorkId(), "w-canned");
  EXPECT_TRUE(Find(ZKnowRatePanel::kQueryButton)->IsEnabled());
}

TEST_F(KnowRatePanelTest, APanelFirstFilledWhileHiddenAsksOnlyWhenShown) {
  // As on the report page: the panel joins the window on a page not shown,
  // and a class-list change (3025) may fill it there.
  OpenPanel(false);
  ASSERT_TRUE(service_.ForgetRequests());
  // Filling while the panel's tab is not selected selects no class and sends nothing.
  panel_->FillClassCombo();
  driver_->Pump();
  EXPECT_EQ(panel_->GetClassId(), "");
  EXPECT_EQ(Combo(ZKnowRatePanel::kWorkCombo)->GetCount(), 0);
  EXPECT_FALSE(Find(ZKnowRatePanel::kQueryButton)->IsEnabled());
  EXPECT_TRUE(service_.RequestsTo(kPublishPath).empty());
  EXPECT_TRUE(service_.RequestsTo(kSelfLearnPath).empty());

  // Shown, then filled (the page's option): the published works of the
  // first class.
  Find<CTabLayoutUI>(ZKnowRatePanel::kPageTabs)->SelectItem(0);
  ASSERT_TRUE(service_.QueueCannedAnswer(kPublishPath, 200, kCannedWorks));
  ASSERT_TRUE(service_.QueueCannedAnswer(kContentsPath, 200, kCannedContents));
  panel_->FillClassCombo();
  driver_->Pump();
  EXPECT_EQ(SelectedOf(ZKnowRatePanel::kWorkTypeCombo), 0);
  EXPECT_EQ(panel_->GetWorkTypeName(), "我布置的作业");
  EXPECT_EQ(panel_->GetClassId(), ClassesWithStudents().front());
  EXPECT_EQ(LastParam(kPublishPath, "classId"), panel_->GetClassId());
  EXPECT_EQ(panel_->GetWorkId(), "w-canned");
  EXPECT_TRUE(service_.RequestsTo(kSelfLearnPath).empty());
}

// ---- export ----------------------------------------------------------------------

class KnowRateExportTest : public KnowRatePanelTest {
 protected:
  // Exports with the dialog giving `answer`; what the dialog was asked.
  std::vector<desktop::FileDialogRequest> Export(desktop::FileDialogAnswer answer) {
    // The script answers the next file dialog and records what it was asked. EXPECT is used
    // because a fatal assertion cannot return from a function with a value.
    desktop::FileDialogScript script({std::move(answer)});
    EXPECT_TRUE(Click(ZKnowRatePanel::kExportButton));
    return script.Requests();
  }

  // The only sheet of the file as xlrd reads it; null when unreadable.
  static Json::Value SheetOf(const std::string& path) {
    // The reader returns an object keyed by path. Anything other than exactly one sheet yields a
    // null value, which callers assert against.
    Json::Value all = xls_test::ReadWithPython("cells", {path});
    if (!all.isObject() || !all[path].isMember("sheets") || all[path]["sheets"].size() != 1) return Json::Value();
    return all[path]["sheets"][0];
  }

  static std::string TextAt(const Json::Value& sheet, int row, int column) {
    const Json::Value cell = CellAt(sheet, row, column);
    // A cell is an array whose index 2 holds its type and index 3 its value. Missing or non-text
    // cells become a marker string.
    return cell.isNull() || cell[2].asString() != "text" ? "<not text>" : cell[3].asString();
  }

  // Each test gets its own temporary folder, so earlier exports never collide.
  std::string folder_ = testenv::MakeTempDir("mastery-export");
};

TEST_F(KnowRateExportTest, RatesGoOutAsTextPairsUnderTheFourNames) {
  OpenPanel();
  FillWithCannedWork();
  QueryCanned();
  const std::string path = folder_ + "/掌握率.XLS";
  const std::vector<desktop::FileDialogRequest> requests = Export(desktop::FileDialogAnswer::Choose(path));

  // The default name joins work type, work name, resource name and class name with underscores,
  // then adds "_掌握率统计表.xls".
  const std::string names = "我布置的作业_视频作业一_Unit 1 课文动画_" + panel_->GetClassName();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, desktop::FileDialogKind::kSave);
  EXPECT_EQ(requests[0].defaultName, names + "_掌握率统计表.xls");
  EXPECT_EQ(toasts_, std::vector<std::string>{"导出Excel成功"});

  // ".XLS" kept: the file is where the teacher said.
  const Json::Value sheet = SheetOf(path);
  ASSERT_FALSE(sheet.isNull()) << "no workbook at " << path;
  EXPECT_EQ(sheet["name"].asString(), "Unit 1 课文动画");
  EXPECT_EQ(TextAt(sheet, 0, 0), names + "_分析表");
  EXPECT_EQ(TextAt(sheet, 1, 0), "题号");
  EXPECT_EQ(TextAt(sheet, 1, 1), "掌握率");
  // The questions' own numbers, not the bars' positions.
  const char* expected[][2] = {{"5", "75%"}, {"6", "0%"}, {"7", "50%"}, {"8", "100%"}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(TextAt(sheet, 2 + i, 0), expected[i][0]) << i;
    EXPECT_EQ(TextAt(sheet, 2 + i, 1), expected[i][1]) << i;
  }
  // Title, two header cells, and four pairs; any extra cell fails the count.
  EXPECT_EQ(sheet["cells"].size(), 3u + 2 * 4) << "nothing else";
}

TEST_F(KnowRateExportTest, AnExistingFileIsReplacedOnlyWhenTheTeacherSaysYes) {
  OpenPanel();
  FillWithCannedWork();
  QueryCanned();
  // The shared helper checks that a file is replaced only after the teacher confirms, using this
  // panel's export click.
  EXPECT_TRUE(xls_test::AsksBeforeReplacing(folder_, [this] { EXPECT_TRUE(Click(ZKnowRatePanel::kExportButton)); }));
}

TEST_F(KnowRateExportTest, TwentyOneRatesPutTheLastInASecondBlock) {
  OpenPanel();
  FillWithCannedWork();
  std::string order = "[";
  std::string items = "[";
  // Order numbers run from 101 to 121. The one student masters the odd-numbered items, so odd
  // questions rate 100% and even ones 0%.
  for (int i = 1; i <= 21; ++i) {
    const std::string id = "\"i" + std::to_string(i) + "\"";
    order += std::string(i > 1 ? "," : "") + R"({"versionId":)" + id + R"(,"questionId":"q","orderNo":)" +
             std::to_string(100 + i) + "}";
    // Odd questions mastered by the one student.
    items += std::string(i > 1 ? "," : "") + R"({"versionId":)" + id + R"(,"masteredStatus":)" +
             (i % 2 ? "1" : "2") + R"(,"learnCount":1})";
  }
  ASSERT_TRUE(service_.QueueCannedAnswer(kOrderPath, 200, Success(order + "]")));
  // With no first scores, the single row comes from the answers alone.
  ASSERT_TRUE(service_.QueueCannedAnswer(kFirstScorePath, 200, Success("[]")));
  ASSERT_TRUE(service_.QueueCannedAnswer(
      kAnswersPath, 200, Success(R"([{"userId":7,"userName":"甲","actualScore":60,"userAnswers":)" + items + "]}]")));
  ASSERT_TRUE(Click(ZKnowRatePanel::kQueryButton));
  ASSERT_EQ(panel_->GetRates().size(), 21u);

  // With no extension given, ".xls" is appended to the chosen path.
  const std::string path = folder_ + "/二十一题";
  Export(desktop::FileDialogAnswer::Choose(path));
  const Json::Value sheet = SheetOf(path + ".xls");
  ASSERT_FALSE(sheet.isNull());
  // The first block holds 20 rates in rows 2 to 21, ending at 120 (even, so 0%). The 21st, 121,
  // starts a second block in columns 2 and 3 under its own header row.
  EXPECT_EQ(TextAt(sheet, 21, 0), "120");
  EXPECT_EQ(TextAt(sheet, 21, 1), "0%");
  EXPECT_EQ(TextAt(sheet, 1, 2), "题号");
  EXPECT_EQ(TextAt(sheet, 1, 3), "掌握率");
  EXPECT_EQ(TextAt(sheet, 2, 2), "121");
  EXPECT_EQ(TextAt(sheet, 2, 3), "100%");
  EXPECT_TRUE(CellAt(sheet, 3, 2).isNull()) << "the second block holds one rate";
  EXPECT_TRUE(CellAt(sheet, 22, 0).isNull()) << "blocks of 20";
}

TEST_F(KnowRateExportTest, SelfStudyNamesTheFileWithoutAWorkAndXlsxGetsXls) {
  OpenPanel();
  FillWithCannedWork();
  // The self-study resource carries packageId p2 and cId c2, which the query sends as packageId
  // and cid.
  ASSERT_TRUE(service_.QueueCannedAnswer(
      kSelfLearnPath, 200,
      Success(R"([{"versionId":"v-self","resourceName":"Unit 2 儿歌","packageId":"p2","cId":"c2"}])")));
  Combo(ZKnowRatePanel::kWorkTypeCombo)->SelectItem(1);
  driver_->Pump();
  ASSERT_EQ(panel_->GetResourceName(), "Unit 2 儿歌");
  ASSERT_TRUE(service_.QueueCannedAnswer(kOrderPath, 200, kCannedOrder));
  ASSERT_TRUE(service_.QueueCannedAnswer(kSelfFirstScorePath, 200, kCannedFirstScores));
  ASSERT_TRUE(service_.QueueCannedAnswer(kSelfAnswersPath, 200, kCannedAnswers));
  ASSERT_TRUE(Click(ZKnowRatePanel::kQueryButton));
  EXPECT_EQ(LastParam(kSelfFirstScorePath, "packageId"), "p2");
  EXPECT_EQ(LastParam(kSelfAnswersPath, "cid"), "c2");
  ASSERT_TRUE(Find(ZKnowRatePanel::kExportButton)->IsEnabled());

  // Cancelled: no file, no word.
  std::vector<desktop::FileDialogRequest> requests = Export(desktop::FileDialogAnswer::Cancel());
  ASSERT_EQ(requests.size(), 1u);
  // In self-study the work name is empty, so the default name has two underscores in a row.
  // Cancelling writes nothing and shows no toast.
  EXPECT_EQ(requests[0].defaultName, "自主学习__Unit 2 儿歌_" + panel_->GetClassName() + "_掌握率统计表.xls");
  EXPECT_TRUE(toasts_.empty());

  const std::string path = folder_ + "/自学.xlsx";
  Export(desktop::FileDialogAnswer::Choose(path));
  // ".xlsx" is not kept: nothing is written at that path, and the workbook goes to the path with
  // ".xls" appended.
  EXPECT_FALSE(std::filesystem::exists(path));
  const Json::Value sheet = SheetOf(path + ".xls");
  ASSERT_FALSE(sheet.isNull());
  EXPECT_EQ(TextAt(sheet, 0, 0), "自主学习__Unit 2 儿歌_" + panel_->GetClassName() + "_分析表");
  EXPECT_EQ(toasts_, std::vector<std::string>{"导出Excel成功"});
}

}  // namespace
