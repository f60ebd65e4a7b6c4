// Page 2 of the assignment wizard in the GTK host on the test display (Xvfb
// in CI), with the demo teacher signed in against the stand-in service, in
// both modes: two classes chosen in the grid, and two students of a class
// moved to the right. Screenshots are kept under $BRELO_TEST_ARTIFACTS as
// targets_byclass_gtk.png and targets_byname_gtk.png; a few pixels are
// checked so an empty window fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assign/homework_selection.h"
#include "assign/second_select_task_obj.h"
#include "assign/tests/wizard_fixture.h"
#include "assign/z_state_option.h"
#include "assign/z_task_class_grade_list_view.h"
#include "platform/toolkit/gtk/gtk_host.h"
#include "shell/project_module_controller.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/base_dialog.h"
#include "ui/shadow_window.h"
#include "ui/tests/gtk_snapshot.h"
#include "userdata/class_cache.h"
#include "userdata/user_obj.h"

namespace {

// The colour of the class-cell sprite at (x, y) of the state row `row`
// (0 normal, 2 selected): what a cell must show there.
unsigned SpriteColour(int row, int x, int y) {
  // Loads the skin's sprite again on each call and reads one pixel from it. The states are stacked
  // in rows 40 pixels tall, so row 2 at (4, 20) reads the sprite at (4, 2 * 40 + 20) = (4, 100).
  GdkPixbuf* sprite =
      gdk_pixbuf_new_from_file(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/tasklane/byclass.png").c_str(), nullptr);
  // If the sprite cannot be loaded, both states read as 0, so the "states look alike" check in the
  // test fails instead of passing quietly.
  if (!sprite) return 0;
  const unsigned colour = uitest::PixelAt(sprite, x, row * 40 + y);
  g_object_unref(sprite);
  return colour;
}

// GetPos gives the control's rectangle in window coordinates, so the result can be used directly
// as a pixel position in the screenshot.
POINT Inside(const CControlUI* control, int dx, int dy) {
  const RECT& rc = control->GetPos();
  return {rc.left + dx, rc.top + dy};
}

class SecondSelectTaskObjOnScreen : public ::testing::Test {
 protected:
  // Loaded once for the whole suite. Every test needs the project's resources before any page can
  // be built.
  static void SetUpTestSuite() { ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource()); }

  void SetUp() override {
    // An empty string means the display opened. Any other text is the reason it did not, and it is
    // printed by the failing assertion.
    ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");
    // service_ is a member, so it has already been started by the time SetUp runs. If it is not
    // running, its error text explains why.
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    wizard_testing::SignInDemoTeacher();
    // HomeworkSelection::Get() is shared by every test, so targets left over from an earlier test
    // are cleared first.
    HomeworkSelection::Get().ClearTargets();
  }

  // Undoes the process-wide state each test leaves behind: the class cache, the user object's
  // worker thread, the window host factory and the compositor probe. The last two are set back to
  // null so the next test starts from defaults.
  void TearDown() override {
    ClearClassCache();
    GetUserObj().StopWorkThread();
    toolkit::SetWindowHostFactory(nullptr);
    Quartzlib::CShadowWindow::SetCompositorProbe(nullptr);
  }

  // Returns the text from uitest::SnapshotWindow, and check's failures are part of it. page is
  // shared by reference across the three callbacks: the first creates it, the second resets it and
  // applies prepare between two layouts, and the third inspects the shot. The first layout lets
  // the grid create its cells before prepare looks for them. The second makes the choices show in
  // the picture.
  std::string Shoot(const std::string& name, std::function<void(SecondSelectTaskObj*)> prepare,
                    std::function<std::string(SecondSelectTaskObj*, GdkPixbuf*)> check) {
    SecondSelectTaskObj* page = nullptr;
    return uitest::SnapshotWindow(
        name, 1040, 640,
        [&](CPaintManagerUI& manager) {
          ZBaseDialog::AddStandardFonts(manager);
          page = new SecondSelectTaskObj;
          return page;
        },
        [&](toolkit::testing::TestWindow& window) {
          page->Reset();
          window.GetPaintManager().UpdateLayout();
          prepare(page);
          window.GetPaintManager().UpdateLayout();
        },
        [&](GdkPixbuf* shot) { return check(page, shot); });
  }

  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
};

// Follows the grid's shape element > box > option, taking item 0 at each level. Items without that
// shape are skipped, so the result can be shorter than GetCount().
std::vector<COptionUI*> Cells(ZTaskClassGradeListView* grid) {
  std::vector<COptionUI*> cells;
  for (int i = 0; i < grid->GetCount(); ++i)
    if (auto* element = dynamic_cast<CContainerUI*>(grid->GetItemAt(i)))
      if (auto* box = dynamic_cast<CContainerUI*>(element->GetItemAt(0)))
        if (auto* option = dynamic_cast<COptionUI*>(box->GetItemAt(0))) cells.push_back(option);
  return cells;
}

TEST_F(SecondSelectTaskObjOnScreen, ByClassWithTwoClassesChosen) {
  EXPECT_EQ(Shoot("targets_byclass_gtk",
                  [](SecondSelectTaskObj* page) {
                    std::vector<COptionUI*> cells = Cells(page->GetClassGrid());
                    // An ASSERT here only returns from the lambda. The test is still marked
                    // failed, but Shoot goes on and takes the picture.
                    ASSERT_GE(cells.size(), 3u);
                    // The first and third cells are chosen, and the second is left plain so both
                    // looks can be compared.
                    cells[0]->Selected(true);
                    cells[2]->Selected(true);
                  },
                  [](SecondSelectTaskObj* page, GdkPixbuf* shot) {
                    std::string wrong;
                    std::vector<COptionUI*> cells = Cells(page->GetClassGrid());
                    // check must return text rather than assert, so a missing cell is reported as
                    // one of the failures.
                    if (cells.size() < 3) return std::string("the grid lost its cells; ");
                    // Both points are sampled at (4, 20) inside their cells, the same offset that
                    // SpriteColour reads, so each screen pixel can be compared with its sprite
                    // state.
                    POINT chosen = Inside(cells[0], 4, 20), plain = Inside(cells[1], 4, 20);
                    // If the sprite's two rows had the same colour, the next two checks would pass
                    // even for a cell that ignored its choice.
                    if (SpriteColour(2, 4, 20) == SpriteColour(0, 4, 20)) wrong += "the sprite's states look alike; ";
                    if (uitest::PixelAt(shot, chosen.x, chosen.y) != SpriteColour(2, 4, 20)) wrong += "no chosen cell colour; ";
                    if (uitest::PixelAt(shot, plain.x, plain.y) != SpriteColour(0, 4, 20)) wrong += "no plain cell colour; ";
                    if (page->GetTargetSummary().empty()) wrong += "no summary; ";
                    return wrong;
                  }),
            "");
}

TEST_F(SecondSelectTaskObjOnScreen, ByNameWithTwoStudentsMoved) {
  EXPECT_EQ(Shoot("targets_byname_gtk",
                  [](SecondSelectTaskObj* page) {
                    // Switches to the by-name mode by setting the option directly rather than by
                    // clicking it.
                    static_cast<COptionUI*>(page->GetManager()->FindControl(SecondSelectTaskObj::kByNameOption))
                        ->Selected(true);
                    ASSERT_FALSE(page->GetClassOptions().empty());
                    // Choosing the first class fills the left list with that class's students.
                    page->GetClassOptions()[0]->Selected(true);
                    CContainerUI* left = page->GetAvailableList();
                    ASSERT_GE(left->GetCount(), 3);
                    // Rows 0 and 2 are selected before the move, so two students go right
                    // together.
                    static_cast<COptionUI*>(left->GetItemAt(0))->Selected(true);
                    static_cast<COptionUI*>(left->GetItemAt(2))->Selected(true);
                    page->MoveSelectedRight();
                    static_cast<COptionUI*>(left->GetItemAt(1))->Selected(true);
                  },
                  [](SecondSelectTaskObj* page, GdkPixbuf* shot) {
                    std::string wrong;
                    // Each point lies 3 pixels in from the list's left edge and 5 pixels above its
                    // bottom, where the list's own background is expected rather than a row.
                    POINT left = Inside(page->GetAvailableList(), 3, page->GetAvailableList()->GetHeight() - 5);
                    POINT right = Inside(page->GetChosenList(), 3, page->GetChosenList()->GetHeight() - 5);
                    // Exact RGB values are compared, so any change to either list's background
                    // colour in the skin breaks this check.
                    if (uitest::PixelAt(shot, left.x, left.y) != 0xF6F6F6) wrong += "no grey left list; ";
                    if (uitest::PixelAt(shot, right.x, right.y) != 0xFCF7F3) wrong += "no warm right list; ";
                    if (page->GetChosenList()->GetCount() != 2) wrong += "not two students chosen; ";
                    return wrong;
                  }),
            "");
}

}  // namespace
