// The marking page in the GTK host on the X display the tests run with
// (Xvfb in CI), its reference answers in a real web view: card 2 with its
// bands, card 3 with the score chooser open, card 3 with the reference
// answers. Each is photographed from the screen, checked for what a teacher
// must see there and kept as review_page_*_gtk.png under
// $BRELO_TEST_ARTIFACTS (default: beside this executable).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "check/card_layout.h"
#include "correct/refer_answer_cache.h"
#include "check/review_card_pages.h"
#include "check/review_paper_page.h"
#include "check/tests/review_page_support.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/web/engine_module.h"
#include "platform/web/web_browser_engine.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "service/tests/service_test_support.h"
#include "shell/helpers_data_paths.h"
#include "shell/log_file.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"
#include "ui/image_display_ui.h"
#include "userdata/class_obj.h"
#include "userdata/user_obj.h"
#include "store/work_records_db.h"

namespace {

using namespace reviewnames;
using namespace review_test;

class PageWindow : public WindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "ReviewPageGtkTestWindow"; }
  void InitWindow() override {
    ZBaseDialog::AddStandardFonts(m_PaintManager);
    page = new CReviewPaperPage;
    m_PaintManager.AttachDialog(page);
  }
  CPaintManagerUI& Manager() { return m_PaintManager; }
  CReviewPaperPage* page = nullptr;
};

using xinput::PixelOf;

using xinput::InkIn;

class ReviewPageOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "no X display: this test needs one (.ci/lib.sh brelo_start_xvfb)";
    ASSERT_TRUE(xinput::InstallGtkHostOnTestDisplay()) << "GTK could not open the display " << display;
    service_test::LoadLinkedBrand();
    if (HasFatalFailure()) return;
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    review_test::SeedCollectedUnitTest(records_);
    if (HasFatalFailure()) return;
    // The unit test's answer page, as the correction leaves it.
    testenv::WriteFile(GetVezezeVoraHtmlPath(kTeacher, kClass, kCode),
                       "<html><head><meta charset='utf-8'><title>参考范文</title></head><body style='font-size:22px;padding:16px'>"
                       "<h2>书面表达 参考范文</h2><p>Last Sunday my brother Tom and I got up at seven. "
                       "We went to the park and flew a kite together. It was a happy day.</p></body></html>");
  }
  void TearDown() override {
    if (window_.GetHWND()) win::DestroyWindow(window_.GetHWND());
    win::PumpMessages();
    SetReviewBrowserEngineMaker({});
    SetCardLayoutDbPath({});
    ClearGlobalIdObjectMap();
    CloseWorkRecordsDb();
    toolkit::SetWindowHostFactory(nullptr);
  }

  template <typename T = CControlUI>
  T* Find(const char* name) {
    T* control = dynamic_cast<T*>(window_.Manager().FindControl(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  // Lets the screen catch up, photographs the window, keeps the picture.
  GdkPixbuf* Photograph(const std::string& artifact) {
    window_.Manager().Invalidate();
    win::PumpMessagesUntil([] { return false; }, 300);
    xinput::Settle();
    GdkPixbuf* shot = xinput::Screenshot(window_.GetWindowRect());
    EXPECT_NE(shot, nullptr);
    if (shot) {
      EXPECT_TRUE(xinput::SavePng(shot, toolkit::testing::ArtifactPath(artifact)));
    }
    return shot;
  }

  // The engine the page's reference browser got from the module, if any.
  web::WebBrowserEngine* ReferenceEngine() {
    auto* browser = Find<CWebBrowserUI>(kReferenceBrowser);
    return browser ? dynamic_cast<web::WebBrowserEngine*>(browser->GetEngine()) : nullptr;
  }

  // Opens the page on the first student, past the keyboard help.
  void ShowFirstStudent() {
    ASSERT_TRUE(window_.Create(nullptr, "批改答题卡", WS_POPUP | WS_VISIBLE, 0, 0, 0, 1600, 1000));
    ASSERT_TRUE(win::PumpMessagesUntil([&] { return xinput::Viewable(window_); }, 10000)) << "the window never showed";
    window_.page->LoadStudents("DW-2", records_);
    ASSERT_TRUE(win::PumpMessagesUntil([&] { return window_.page->GetCurrentRecord() != nullptr; }, 5000));
    if (auto* know = Find<CButtonUI>(CReviewPaperPage::kKeyboardHelpKnow); know && know->IsVisible()) know->Activate();
  }

  std::vector<DoWorkRecord> records_;
  PageWindow window_;
};

TEST_F(ReviewPageOnScreen, TheThreeCardsWithChooserAndReferenceAnswers) {
  // The engine module the program finds beside itself.
  SetReviewBrowserEngineMaker(ModuleBrowserEngineMaker(testenv::BuildPath(BRELO_PROGRAM_DIR)));
  ShowFirstStudent();
  if (HasFatalFailure()) return;

  GdkPixbuf* card2 = Photograph("review_page_card2_gtk.png");
  ASSERT_NE(card2, nullptr);
  EXPECT_EQ(PixelOf(card2, 800, 10), 0x19b200u) << "no title bar";
  auto* display = Find<CImageDisplayUI>(kCard2Display);
  ASSERT_TRUE(display->HasImage());
  const RECT shown = display->GetDisplayedRect();
  EXPECT_GT(InkIn(card2, shown), 1000) << "no card-2 picture";
  EXPECT_EQ(display->GetDisplayRegions().size(), 2u);
  g_object_unref(card2);

  Find<COptionUI>(CReviewPaperPage::kCard3Option)->Selected(true);
  Find<COptionUI>(kScoreMarksOption)->Selected(true);
  GdkPixbuf* chooser = Photograph("review_page_card3_chooser_gtk.png");
  ASSERT_NE(chooser, nullptr);
  const RECT rows = Find(kChooser)->GetPos();
  EXPECT_GT(InkIn(chooser, {rows.left + 420, rows.top + 30, rows.left + 700, rows.top + 70}), 40) << "no scores";
  EXPECT_GT(InkIn(chooser, {rows.left + 10, rows.top + 30, rows.left + 400, rows.top + 80}), 40) << "no bands";
  g_object_unref(chooser);

  Find<COptionUI>(kScoreMarksOption)->Selected(false);
  EXPECT_EQ(Find<CWebBrowserUI>(kReferenceBrowser)->GetEngine(), nullptr)
      << "a web view before anyone asked for the reference answers";
  Find<COptionUI>(kReferenceOption)->Selected(true);
  web::WebBrowserEngine* engine = ReferenceEngine();
  ASSERT_NE(engine, nullptr) << "the reference browser got no view";
  ASSERT_TRUE(win::PumpMessagesUntil(
      [engine] { return !engine->View().IsLoading() && engine->View().Title() == "参考范文"; }, 20000))
      << "the answer page never showed: " << engine->View().Url() << " " << engine->View().Title();
  // A loaded page reaches the screen a little later on a busy machine.
  int ink = 0;
  for (int attempt = 0; attempt < 20 && ink <= 200; ++attempt) {
    GdkPixbuf* reference = Photograph("review_page_card3_reference_gtk.png");
    ASSERT_NE(reference, nullptr);
    const RECT box = Find(kReferenceBrowser)->GetPos();  // laid out by now
    ink = InkIn(reference, {box.left, box.top, box.right, box.top + 120});
    g_object_unref(reference);
  }
  EXPECT_GT(ink, 200) << "no reference answers";
}

// A module renamed away or one that is no library: the box says the page
// cannot be opened, the page goes on and the log says why.
struct MissingModuleCase {
  const char* name;
  const char* moduleBytes;  // null: no file
};

class ReviewPageWithoutEngine : public ReviewPageOnScreen,
                                public ::testing::WithParamInterface<MissingModuleCase> {};

TEST_P(ReviewPageWithoutEngine, TheReferenceBoxSaysThePageCannotBeOpened) {
  const MissingModuleCase& c = GetParam();
  const std::string folder = testenv::MakeTempDir(c.name);
  if (c.moduleBytes) testenv::WriteFile(folder + "/" + web::kBrowserEngineModule, c.moduleBytes);
  // The log opens once a process: each case reads what it added.
  static const std::string log = testenv::MakeTempDir("log") + "/user.log";
  ASSERT_TRUE(UserLog().Open(log));
  const std::size_t logged = testenv::ReadFile(log).size();
  SetReviewBrowserEngineMaker(ModuleBrowserEngineMaker(folder));
  ShowFirstStudent();
  if (HasFatalFailure()) return;
  Find<COptionUI>(CReviewPaperPage::kCard3Option)->Selected(true);
  win::PumpMessagesUntil([] { return false; }, 300);  // card 3 laid out, as a teacher sees it
  Find<COptionUI>(kReferenceOption)->Selected(true);

  auto* browser = Find<CWebBrowserUI>(kReferenceBrowser);
  EXPECT_EQ(browser->GetEngine(), nullptr);
  EXPECT_EQ(browser->GetText(), web::kPageNotOpenedText);
  GdkPixbuf* shot = Photograph(std::string("review_page_no_engine_") + c.name + "_gtk.png");
  ASSERT_NE(shot, nullptr);
  EXPECT_GT(InkIn(shot, browser->GetPos()), 40) << "the box shows nothing";
  g_object_unref(shot);
  const std::string added = testenv::ReadFile(log).substr(logged);
  EXPECT_NE(added.find("网页组件无法加载:"), std::string::npos) << added;

  // The page goes on: card 2 again, with its picture.
  Find<COptionUI>(CReviewPaperPage::kCard2Option)->Selected(true);
  GdkPixbuf* card2 = Photograph(std::string("review_page_no_engine_") + c.name + "_card2_gtk.png");
  ASSERT_NE(card2, nullptr);
  EXPECT_GT(InkIn(card2, Find<CImageDisplayUI>(kCard2Display)->GetDisplayedRect()), 1000);
  g_object_unref(card2);
}

INSTANTIATE_TEST_SUITE_P(Modules, ReviewPageWithoutEngine,
                         ::testing::Values(MissingModuleCase{"renamed_away", nullptr},
                                           MissingModuleCase{"not_a_library", "MZ not an ELF file"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
