// The homework analysis panel in an offscreen window on a real
// AnswerItemV3.db filled by SaveExamResults: the class and unit-test
// choices, the rates and bar heights, the bars growing on the shared timer
// (a manual clock, nothing sleeps) until the timer leaves the table, the
// scroll range from the main window's width (also after WM_SIZE), the
// knowledge tip and the bars standing on their axis values in a picture.
//
// The panel sits right of a 282-pixel column, as the report page places
// it, so the bar row's own layout agrees with the range the panel sets.
#include "reports/job_report_panel.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/desktop/file_dialog.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/xls/tests/xls_read_back.h"
#include "platform/toolkit/testing/window_driver.h"
#include "shell/project_module_controller.h"
#include "store/answer_item_db.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/auto_msg_box.h"
#include "ui/tests/xls_replace_check.h"
#include "ui/z_combo_ui.h"
#include "userdata/user_obj.h"

namespace {

using xls_test::CellAt;
using xls_test::FirstSheet;

using toolkit::testing::ScopedManualClock;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

constexpr int kLeftColumn = 282;
constexpr char kLongKnowledge[] = "一般现在时第三人称单数的动词变化规则";

ClassRecord Class(std::int32_t id, const char* name) {
  ClassRecord record;
  record.classId = id;
  record.className = name;
  return record;
}

// One student's answer to one question; the question is the row's Version.
ExamResultRow Answer(std::int32_t student, const std::string& showId, std::int32_t number, std::int32_t result,
                     const std::string& desc = {}) {
  ExamResultRow row;
  row.Version = showId.empty() ? "n" + std::to_string(number) : showId;
  row.ShowId = showId;
  row.Number = number;
  row.StudentId = student;
  row.Result = result;
  row.Desc = desc;
  return row;
}

class JobReportPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    ZLockedDbObj& db = GetUserObj().GetAnswerItemDb();
    ASSERT_EQ(OpenAnswerItemDbAt(db, testenv::MakeTempDir("answers") + "/" + kAnswerItemDbFileName), 0);
    GetUserObj().DeleteClassObjects();
    for (const ClassRecord& record : {Class(101, "初一(1)班"), Class(102, "初一(2)班"), Class(103, "初一(3)班")})
      ASSERT_EQ(GetUserObj().AppendClassObj(record), 1);
    // 101: unit tests 7001 and 7002 (7003 below); 102: none; 103: one of 30
    // questions.
    ASSERT_TRUE(ZDbObj::IsOk(CreateExaminationTable(db, 101, 7001, "第一单元测试")));
    ASSERT_TRUE(ZDbObj::IsOk(CreateExaminationTable(db, 101, 7002, "第二单元测试")));
    ASSERT_TRUE(ZDbObj::IsOk(CreateExaminationTable(db, 103, 7101, "期中测试")));
    const std::vector<ExamResultRow> first = {
        // A: 1 wrong, 2 right, 1 not assessed.
        Answer(1, "A", 1, 2, kLongKnowledge), Answer(2, "A", 1, 1), Answer(3, "A", 1, 1), Answer(4, "A", 1, 0),
        // B: 2 of 3 wrong.
        Answer(1, "B", 2, 2, "名词"), Answer(2, "B", 2, 2), Answer(3, "B", 2, 1),
        // Numbered only: "1", "2" and "10", all right.
        Answer(1, "", 1, 1), Answer(1, "", 2, 1), Answer(1, "", 10, 1),
    };
    ASSERT_TRUE(ZDbObj::IsOk(SaveExamResults(db, 101, 7001, first)));
    ASSERT_TRUE(ZDbObj::IsOk(SaveExamResults(db, 101, 7002, {Answer(1, "X", 1, 2, "冠词")})));
    std::vector<ExamResultRow> thirty;
    for (int q = 1; q <= 30; ++q)
      for (int student = 1; student <= 5; ++student)
        thirty.push_back(Answer(student, std::to_string(q), q, student <= q % 6 ? 2 : 1, "知识点" + std::to_string(q)));
    ASSERT_TRUE(ZDbObj::IsOk(SaveExamResults(db, 103, 7101, thirty)));
    // 101's third: 21 questions, the first 1 wrong of 3, the others fewer.
    ASSERT_TRUE(ZDbObj::IsOk(CreateExaminationTable(db, 101, 7003, "第三单元/测试")));
    std::vector<ExamResultRow> many;
    for (int q = 1; q <= 21; ++q)
      for (int student = 1; student <= 3 * q; ++student)
        many.push_back(Answer(student, "Q" + std::to_string(q), q, student == 1 ? 2 : 1, "点" + std::to_string(q)));
    ASSERT_TRUE(ZDbObj::IsOk(SaveExamResults(db, 101, 7003, many)));
  }

  void TearDown() override {
    SetMainFrameWindow(nullptr);
    if (window && window->GetHWND()) window->Close();
    driver.reset();
    window.reset();
    GetUserObj().DeleteClassObjects();
    GetUserObj().GetAnswerItemDb().db.Close();
  }

  void Open(int width = 1024, int height = 768) {
    window = std::make_unique<TestWindow>([this](CPaintManagerUI&) {
      auto* root = new ZHorizontalBox;
      root->SetBkColor(0xffffffff);
      AddFixedWidthSpace(root, kLeftColumn);
      panel = new ZJobReportPanle;
      root->Add(panel);
      return root;
    });
    ASSERT_TRUE(window->CreateSized(width, height));
    SetMainFrameWindow(window->GetHWND());
    driver = std::make_unique<WindowDriver>(*window);
    // The first layout sends "windowinit": the panel draws its empty chart.
    driver->Render();
    EXPECT_TRUE(panel->GetResults().empty());
    EXPECT_EQ(panel->GetChart().GetBarRow()->GetCount(), 0);
  }

  std::vector<std::string> ComboTexts(CComboUI* combo) const {
    std::vector<std::string> texts;
    for (int i = 0; i < combo->GetCount(); ++i) texts.push_back(combo->GetItemAt(i)->GetText());
    return texts;
  }

  std::vector<std::string> Labels() const {
    std::vector<std::string> labels;
    for (const QuestionErrorStat& stat : panel->GetResults()) labels.push_back(stat.label);
    return labels;
  }

  CRateBarUI* BarOf(const std::string& label) {
    const std::vector<QuestionErrorStat>& results = panel->GetResults();
    for (size_t i = 0; i < results.size(); ++i)
      if (results[i].label == label) return panel->GetChart().GetBars()[i];
    ADD_FAILURE() << "no bar " << label;
    return nullptr;
  }

  int Animate() {
    int ticks = 0;
    while (panel->GetChart().IsAnimating() && ticks < 500) {
      clock.Advance(kRateBarTimerMs);
      ++ticks;
    }
    return ticks;
  }

  ScopedManualClock clock;
  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
  ZJobReportPanle* panel = nullptr;
};

TEST_F(JobReportPanelTest, SelectClassListsClassesWithUnitTestsAndDrawsTheChosenOne) {
  Open();
  panel->SelectClass(101, 7001);
  EXPECT_EQ(ComboTexts(panel->GetClassCombo()), (std::vector<std::string>{"初一(1)班", "初一(3)班"}));
  EXPECT_EQ(panel->GetClassCombo()->GetCurSel(), 0);
  EXPECT_EQ(panel->GetClassCombo()->GetToolTip(), "初一(1)班");
  EXPECT_EQ(ComboTexts(panel->GetPaperCombo()), (std::vector<std::string>{"第一单元测试", "第二单元测试", "第三单元/测试"}));
  EXPECT_EQ(panel->GetPaperCombo()->GetCurSel(), 0);
  EXPECT_EQ(panel->GetShownClassId(), 101);
  EXPECT_EQ(panel->GetShownUnitTestId(), 7001);
  EXPECT_EQ(panel->GetShownClassName(), "初一(1)班");
  EXPECT_EQ(panel->GetShownUnitTestName(), "第一单元测试");

  // Highest rate first; "1", "2" and "10" are three questions.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"B", "A", "1", "10", "2"}));
  EXPECT_EQ(panel->GetResults()[1], (QuestionErrorStat{"A", 3, 1, kLongKnowledge}));
  EXPECT_EQ(FormatErrorRate(ErrorRate(panel->GetResults()[1])), "25.00%");
  EXPECT_EQ(BarOf("A")->GetTargetHeight(), 95);
  EXPECT_EQ(BarOf("B")->GetTargetHeight(), 254);
  EXPECT_FALSE(BarOf("10")->IsVisible());
  EXPECT_EQ(BarOf("10")->GetTargetHeight(), 1);
  EXPECT_EQ(BarOf("A")->GetUserData(), kLongKnowledge);
  EXPECT_EQ(panel->GetContentWidth(), 5 * 40 + 20);
  EXPECT_EQ(panel->GetChart().GetBarRow()->GetScrollRange().cx, 0);

  // The second unit test, and a unit test the class lacks (its first shows).
  panel->SelectClass(101, 7002);
  EXPECT_EQ(panel->GetPaperCombo()->GetCurSel(), 1);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"X"}));
  panel->SelectClass(103, 9999);
  EXPECT_EQ(panel->GetClassCombo()->GetCurSel(), 1);
  EXPECT_EQ(panel->GetShownClassId(), 103);
  EXPECT_EQ(panel->GetShownUnitTestId(), 7101);
  EXPECT_EQ(panel->GetShownUnitTestName(), "期中测试");
  // A lone class of three unit tests shows its first, whatever was shown.
  panel->SelectClass(101, 7003);
  GetUserObj().DeleteClassObjects();
  ASSERT_EQ(GetUserObj().AppendClassObj(Class(101, "初一(1)班")), 1);
  panel->ReloadClassList();
  EXPECT_EQ(panel->GetShownClassId(), 101);
  EXPECT_EQ(panel->GetShownUnitTestId(), 7001);
  EXPECT_EQ(panel->GetShownUnitTestName(), "第一单元测试");
}

TEST_F(JobReportPanelTest, NoClassWithUnitTestsKeepsTheChart) {
  Open();
  panel->SelectClass(101, 7001);
  GetUserObj().DeleteClassObjects();
  ASSERT_EQ(GetUserObj().AppendClassObj(Class(102, "初一(2)班")), 1);
  panel->SelectClass(102, 0);
  EXPECT_EQ(panel->GetClassCombo()->GetCount(), 0);
  EXPECT_EQ(panel->GetShownClassId(), 101);
  EXPECT_EQ(panel->GetResults().size(), 5u);
  EXPECT_EQ(panel->GetChart().GetBars().size(), 5u);
}

TEST_F(JobReportPanelTest, ThirtyQuestionsScrollBy576AtWidth1024AndWmSizeRecomputes) {
  Open(1024);
  panel->SelectClass(103, 7101);
  ASSERT_EQ(panel->GetResults().size(), 30u);
  EXPECT_EQ(panel->GetContentWidth(), 1220);
  EXPECT_EQ(panel->GetChart().GetBarRow()->GetScrollRange().cx, 576);
  for (CControlUI* spacer : panel->GetChart().GetSpacers()) EXPECT_TRUE(spacer->IsVisible());
  // The bar row's own layout agrees.
  driver->Render();
  EXPECT_EQ(panel->GetChart().GetBarRow()->GetScrollRange().cx, 576);

  window->ResizeClient(1200, 768);
  EXPECT_EQ(panel->GetChart().GetBarRow()->GetScrollRange().cx, 1220 - (1200 - 380));
  window->ResizeClient(1700, 768);
  EXPECT_EQ(panel->GetChart().GetBarRow()->GetScrollRange().cx, 0);
  for (CControlUI* spacer : panel->GetChart().GetSpacers()) EXPECT_FALSE(spacer->IsVisible());
}

TEST_F(JobReportPanelTest, EveryBarEndsAtItsTargetAndTheTimerLeavesTheTable) {
  Open();
  panel->SelectClass(103, 7101);
  const UINT_PTR id = panel->GetChart().GetTimerId();
  ZTimer* entry = nullptr;
  ASSERT_TRUE(ZTimer::FindTimer(id, entry));
  // A query while the bars grow keeps the one timer.
  panel->QueryAnalysis();
  EXPECT_EQ(panel->GetChart().GetTimerId(), id);
  EXPECT_LE(Animate(), 30);
  EXPECT_FALSE(ZTimer::FindTimer(id, entry));
  const std::vector<CRateBarUI*>& bars = panel->GetChart().GetBars();
  ASSERT_EQ(bars.size(), 30u);
  for (size_t i = 0; i < bars.size(); ++i) {
    const int target = RateBarTarget(ErrorRate(panel->GetResults()[i]));
    EXPECT_EQ(bars[i]->GetCurrentHeight(), target == 0 ? 1 : target) << i;
    EXPECT_EQ(bars[i]->IsVisible(), target > 0) << i;
    EXPECT_EQ(bars[i]->GetFixedHeight(), bars[i]->GetTargetHeight()) << i;
  }
  clock.Advance(100);
  EXPECT_FALSE(panel->GetChart().IsAnimating());
}

TEST_F(JobReportPanelTest, HoveringABarShowsItsKnowledgePointOverIt) {
  Open();
  panel->SelectClass(101, 7001);
  Animate();
  driver->Render();
  CContainerUI* tip = panel->GetKnowledgeTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->GetName(), ZJobReportPanle::kTipBox);
  EXPECT_FALSE(tip->IsVisible());
  auto* label = static_cast<CLabelUI*>(driver->Manager().FindControl(ZJobReportPanle::kTipLabel));
  ASSERT_NE(label, nullptr);

  // A near the left with a long text: the tip starts at 291.
  CRateBarUI* a = BarOf("A");
  const RECT barA = a->GetPos();
  driver->MoveTo({(barA.left + barA.right) / 2, barA.bottom - 2});
  driver->Pump();
  ASSERT_TRUE(tip->IsVisible());
  EXPECT_EQ(label->GetText(), kLongKnowledge);
  const int width = CRenderEngine::GetTextSize(&driver->Manager(), kLongKnowledge, 1, DT_SINGLELINE).cx + 30;
  EXPECT_EQ(label->GetFixedWidth(), width);
  driver->Render();
  EXPECT_EQ(tip->GetPos(), (RECT{291, barA.top - 45, 291 + width / 2 * 2, barA.top - 45 + 37}));
  EXPECT_TRUE(a->IsFocused());
  EXPECT_TRUE(driver->SavePng(toolkit::testing::ArtifactPath("job_report_panel_tip.png")));

  // B, short text: centred over the bar, 7 to the right.
  CRateBarUI* b = BarOf("B");
  const RECT barB = b->GetPos();
  driver->MoveTo({(barB.left + barB.right) / 2, barB.bottom - 2});
  driver->Pump();
  ASSERT_TRUE(tip->IsVisible());
  EXPECT_EQ(label->GetText(), "名词");
  const int half = (CRenderEngine::GetTextSize(&driver->Manager(), "名词", 1, DT_SINGLELINE).cx + 30) / 2;
  EXPECT_EQ(tip->GetPos().left, barB.left - half + 7);
  EXPECT_EQ(tip->GetPos().top, barB.top - 45);

  // Off the bars the tip goes.
  driver->MoveTo({barB.right + 8, barB.top - 100});
  driver->Pump();
  EXPECT_FALSE(tip->IsVisible());

  // An entry heard before the chart was drawn again names a bar that is
  // gone: no tip.
  driver->MoveTo({(barB.left + barB.right) / 2, barB.bottom - 2});
  panel->QueryAnalysis();
  driver->Pump();
  EXPECT_FALSE(tip->IsVisible());
}

TEST_F(JobReportPanelTest, ReloadClassListListsEveryClassAndQueriesOnlyALoneOne) {
  Open();
  panel->SelectClass(101, 7001);
  panel->ReloadClassList();
  CComboUI* classes = panel->GetClassCombo();
  // Spacers around every class, unit tests or not; the first class chosen.
  ASSERT_EQ(classes->GetCount(), 5);
  EXPECT_EQ(ComboTexts(classes), (std::vector<std::string>{"", "初一(1)班", "初一(2)班", "初一(3)班", ""}));
  EXPECT_FALSE(classes->GetItemAt(0)->IsMouseEnabled());
  EXPECT_EQ(classes->GetCurSel(), 1);
  EXPECT_EQ(ComboTexts(panel->GetPaperCombo()), (std::vector<std::string>{"第一单元测试", "第二单元测试", "第三单元/测试"}));
  // Several classes: the chart waits for "查看".
  classes->SelectItem(3);
  EXPECT_EQ(panel->GetShownClassId(), 101);
  EXPECT_EQ(panel->GetResults().size(), 5u);
  driver->Render();
  ASSERT_TRUE(driver->Click(ZJobReportPanle::kQueryButton));
  EXPECT_EQ(panel->GetShownClassId(), 103);
  EXPECT_EQ(panel->GetResults().size(), 30u);

  // A class without unit tests hides the unit-test combo.
  classes->SelectItem(2);
  EXPECT_EQ(panel->GetPaperCombo()->GetCount(), 0);
  EXPECT_FALSE(panel->GetPaperCombo()->IsVisible());

  // One class: its unit test is drawn at once.
  GetUserObj().DeleteClassObjects();
  ASSERT_EQ(GetUserObj().AppendClassObj(Class(103, "初一(3)班")), 1);
  panel->ReloadClassList();
  EXPECT_EQ(panel->GetShownClassId(), 103);
  EXPECT_EQ(panel->GetShownUnitTestId(), 7101);
  EXPECT_EQ(panel->GetShownUnitTestName(), "期中测试");
}

DWORD PixelOf(cairo_surface_t* picture, int x, int y) {
  const int stride = cairo_image_surface_get_stride(picture);
  const unsigned char* data = cairo_image_surface_get_data(picture);
  return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) | 0xff000000;
}

// In the picture of the panel, scrolled or not, a 25 % bar ends half-way
// between the ticks of 20 and 30, a 66 % one a little above the tick of 60
// plus six tenths of a step.
TEST_F(JobReportPanelTest, BarTopsLieOnTheirAxisValuesInThePicture) {
  for (const auto& [classId, codeId, file] : {std::tuple{101, 7001, "job_report_panel.png"},
                                              std::tuple{103, 7101, "job_report_panel_scrolled.png"}}) {
    if (!window) Open();
    panel->SelectClass(classId, codeId);
    Animate();
    driver->Render();
    const std::string path = toolkit::testing::ArtifactPath(file);
    ASSERT_TRUE(driver->SavePng(path));
    cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    const RECT row = panel->GetChart().GetBarRow()->GetPos();
    // Above the scroll bar, whatever its picture holds.
    CScrollBarUI* scroll = panel->GetChart().GetBarRow()->GetHorizontalScrollBar();
    const int plotBottom = scroll->IsVisible() ? scroll->GetPos().top : row.bottom;
    std::vector<int> ticks;
    for (int y = row.top; y < plotBottom; ++y)
      if (PixelOf(picture, row.left, y) == 0xffaaaaaa) ticks.push_back(y);
    ASSERT_EQ(ticks.size(), 11u) << file;
    const int axis = ticks[10];
    for (size_t i = 0; i < std::min<size_t>(panel->GetResults().size(), 12); ++i) {
      CRateBarUI* bar = panel->GetChart().GetBars()[i];
      if (!bar->IsVisible()) continue;
      const int x = (bar->GetPos().left + bar->GetPos().right) / 2;
      // Only white above a bar: the first painted row from the top is its top.
      int top = row.top;
      while (top < axis && PixelOf(picture, x, top) == 0xffffffff) ++top;
      const double value = 100.0 * ErrorRate(panel->GetResults()[i]);
      EXPECT_NEAR(top, axis - value * 38.0 / 10.0, 1.5) << file << " bar " << i << " at " << value;
    }
    cairo_surface_destroy(picture);
  }
}

// ---- export ----------------------------------------------------------------------

class JobReportExportTest : public JobReportPanelTest {
 protected:
  // The export button pressed with the dialog answering `path` (none:
  // cancelled); the dialog's requests.
  std::vector<desktop::FileDialogRequest> Export(const std::string& path) {
    desktop::FileDialogScript script(path.empty() ? std::vector<desktop::FileDialogAnswer>{}
                                                  : std::vector{desktop::FileDialogAnswer::Choose(path)});
    driver->Render();
    EXPECT_TRUE(driver->Click(ZJobReportPanle::kExportButton));
    driver->Pump();
    return script.Requests();
  }

  std::vector<std::string> toasts;
  ScopedAutoMessageHook hook{[this](HWND owner, const std::string& text, UINT ms) {
    EXPECT_EQ(owner, window->GetHWND());
    EXPECT_EQ(ms, 1000u);
    toasts.push_back(text);
  }};
};

TEST_F(JobReportExportTest, TheShownRatesInChartOrderUnderTheirHeaders) {
  Open();
  panel->SelectClass(101, 7001);
  const std::string path = testenv::MakeTempDir("export") + "/analysis.xls";
  const std::vector<desktop::FileDialogRequest> requests = Export(path);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, desktop::FileDialogKind::kSave);
  EXPECT_EQ(requests[0].defaultName, "第一单元测试 初一(1)班分析表.xls");
  EXPECT_EQ(toasts, std::vector<std::string>{"导出Excel成功"});

  const Json::Value sheet = FirstSheet(path);
  ASSERT_TRUE(sheet.isObject()) << "xlrd could not read " << path;
  EXPECT_EQ(sheet["name"].asString(), "第一单元测试");
  EXPECT_EQ(CellAt(sheet, 0, 0)[3].asString(), "第一单元测试 初一(1)班分析表");
  const char* headers[] = {"序号", "题号", "出错率", "知识点"};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(CellAt(sheet, 1, c)[3].asString(), headers[c]);
  struct Expected {
    const char* label;
    const char* rate;
    std::string knowledge;
  };
  const Expected rows[] = {{"B", "66.67%", "名词"}, {"A", "25.00%", kLongKnowledge}, {"1", "0.00%", ""},
                           {"10", "0.00%", ""},    {"2", "0.00%", ""}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(CellAt(sheet, 2 + i, 0)[2].asString(), "number");
    EXPECT_EQ(CellAt(sheet, 2 + i, 0)[3].asInt(), i + 1);
    EXPECT_EQ(CellAt(sheet, 2 + i, 1)[3].asString(), rows[i].label);
    EXPECT_EQ(CellAt(sheet, 2 + i, 2)[3].asString(), rows[i].rate);
    if (rows[i].knowledge.empty())
      EXPECT_TRUE(CellAt(sheet, 2 + i, 3).isNull());
    else
      EXPECT_EQ(CellAt(sheet, 2 + i, 3)[3].asString(), rows[i].knowledge);
  }
  EXPECT_TRUE(CellAt(sheet, 7, 0).isNull());
}

TEST_F(JobReportExportTest, AnExistingFileIsReplacedOnlyWhenTheTeacherSaysYes) {
  Open();
  panel->SelectClass(101, 7001);
  EXPECT_TRUE(xls_test::AsksBeforeReplacing(testenv::MakeTempDir("export"), [this] {
    driver->Render();
    EXPECT_TRUE(driver->Click(ZJobReportPanle::kExportButton));
    driver->Pump();
  }));
}

TEST_F(JobReportExportTest, TwentyOneRatesPutTheLastInASecondBlock) {
  Open();
  panel->SelectClass(101, 7003);
  ASSERT_EQ(panel->GetResults().size(), 21u);
  const std::string path = testenv::MakeTempDir("export") + "/21.xls";
  const std::vector<desktop::FileDialogRequest> requests = Export(path);
  ASSERT_EQ(requests.size(), 1u);
  // "/" cannot be in a file name; the sheet and the title keep it.
  EXPECT_EQ(requests[0].defaultName, "第三单元测试 初一(1)班分析表.xls");
  const Json::Value sheet = FirstSheet(path);
  ASSERT_TRUE(sheet.isObject()) << "xlrd could not read " << path;
  EXPECT_EQ(CellAt(sheet, 0, 0)[3].asString(), "第三单元/测试 初一(1)班分析表");
  // 1 wrong of 3 is the highest.
  EXPECT_EQ(CellAt(sheet, 2, 1)[3].asString(), "Q1");
  EXPECT_EQ(CellAt(sheet, 2, 2)[3].asString(), "33.33%");
  EXPECT_EQ(CellAt(sheet, 21, 0)[3].asInt(), 20);
  EXPECT_TRUE(CellAt(sheet, 22, 0).isNull());
  // The 21st row heads the second block: columns 4 to 7, row 2.
  EXPECT_EQ(CellAt(sheet, 1, 4)[3].asString(), "序号");
  EXPECT_EQ(CellAt(sheet, 1, 7)[3].asString(), "知识点");
  EXPECT_EQ(CellAt(sheet, 2, 4)[3].asInt(), 21);
  EXPECT_EQ(CellAt(sheet, 2, 5)[3].asString(), "Q21");
  EXPECT_EQ(CellAt(sheet, 2, 6)[3].asString(), FormatErrorRate(1.0f / 63.0f));
  EXPECT_EQ(CellAt(sheet, 2, 7)[3].asString(), "点21");
  EXPECT_TRUE(CellAt(sheet, 3, 4).isNull());
}

TEST_F(JobReportExportTest, WithoutAChosenClassNothingIsAskedOrWritten) {
  Open();
  EXPECT_TRUE(Export(testenv::MakeTempDir("export") + "/none.xls").empty());
  // Classes listed but none has unit tests.
  GetUserObj().DeleteClassObjects();
  ASSERT_EQ(GetUserObj().AppendClassObj(Class(102, "初一(2)班")), 1);
  panel->SelectClass(102, 0);
  EXPECT_TRUE(Export(testenv::MakeTempDir("export") + "/none.xls").empty());
  EXPECT_TRUE(toasts.empty());
  // Cancelled: nothing written, no word.
  panel->ReloadClassList();
  EXPECT_EQ(Export("").size(), 1u);
  EXPECT_TRUE(toasts.empty());
}

}  // namespace
