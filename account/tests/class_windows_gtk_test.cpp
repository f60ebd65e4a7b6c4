// The create-class and add-student windows in the GTK host on the test
// display (Xvfb in CI), worked through the X server with the demo teacher
// signed in against the stand-in service. Screenshots are kept under
// $BRELO_TEST_ARTIFACTS: account_add_class_form_gtk.png (the form with the
// default school), account_add_class_search_gtk.png (a page of the school
// directory), account_add_class_results_gtk.png (two classes created),
// account_add_member_found_gtk.png (a student found) and
// account_add_member_new_gtk.png (a new account made). A few pixels say
// that each shows what it should.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "account/add_class_wnd.h"
#include "account/class_add_member_wnd.h"
#include "account/school_member_item_view.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/window_host.h"
#include "testing/tree_paths.h"
#include "ui/address_control.h"
#include "ui/address_db.h"
#include "ui/shadow_window.h"
#include "ui/tests/gtk_snapshot.h"
#include "store/setting_db.h"
#include "userdata/tests/user_obj_login_support.h"

namespace {

namespace demo = standin::demo;
// Style both windows here are created with; each use masks out WS_VISIBLE, so a window first
// appears when ShowModal shows it and the script below sees it only from then on.
constexpr DWORD kPopupStyle = 0x96C80000;

// Reads the pixel as 0xRRGGBB: green must exceed 0x90 while red and blue stay under 0x60, so
// 0x20A040 passes and 0x80A040 fails on red.
bool Greenish(unsigned rgb) { return ((rgb >> 8) & 0xFF) > 0x90 && (rgb >> 16) < 0x60 && (rgb & 0xFF) < 0x60; }
// Only blue and red are tested, blue above 0xC0 and red below 0x80; green is free, so 0x3080FF and
// 0x30E0FF both count as blue.
bool Bluish(unsigned rgb) { return (rgb & 0xFF) > 0xC0 && (rgb >> 16) < 0x80; }

// Adds the window's top-left corner to the middle of the control's rectangle to get a screen point
// for xinput::Click; a window at (100, 50) with a control spanning 10..50 by 20..40 gives (130,
// 80).
POINT ScreenCentre(CWindowWnd& window, CControlUI* control) {
  RECT rc = window.GetWindowRect();
  RECT pos = control->GetPos();
  return {rc.left + (pos.left + pos.right) / 2, rc.top + (pos.top + pos.bottom) / 2};
}

// Runs the steps one after another while the window is shown modally; a
// step answers true when it is done, false to be asked again. The window is
// closed after the last one. Answers what failed.
std::string RunSteps(ZBaseDialog& window, std::vector<std::function<bool()>> steps, UINT& result) {
  std::size_t next = 0;
  std::string failure;
  bool finished = false;
  // Every 40 ms inside ShowModal's loop; nothing happens until the window exists and is viewable.
  // At most one step advances per tick, so the step after a click sees its effects at least one
  // tick later.
  guint script = xinput::RunEvery(40, [&] {
    if (!window.GetHWND() || !xinput::Viewable(window)) return false;
    // Refreshes control positions so the GetPos reads inside a step match what is on screen.
    window.GetPaintManager().UpdateLayout();
    // A step answering false stays current and is asked again next tick; the waiting steps rely on
    // this to poll.
    if (next < steps.size() && steps[next]()) ++next;
    if (next < steps.size()) return false;
    finished = true;
    // The 2 becomes ShowModal's return value, which both tests expect; answering true ends this
    // repeat.
    window.Close(2);
    return true;
  });
  // Closes the window after 60 s if a step never finishes, so the modal loop ends and the test
  // fails instead of hanging.
  guint guard = xinput::CloseAfter(window, 60000);
  result = window.ShowModal();
  // Removed right after ShowModal returns so it cannot fire later on a closed window.
  g_source_remove(guard);
  // The script removes itself only by answering true, so an unfinished run still has it
  // registered; it is removed before the captured locals go out of scope, and the failure names
  // the index of the step it stopped at.
  if (!finished) {
    g_source_remove(script);
    failure += "stopped at step " + std::to_string(next) + "; ";
  }
  return failure;
}

class ClassWindowsOnScreen : public ::testing::Test {
 protected:
  // Once per suite: the brand and the address database that the province and district pickers
  // read.
  static void SetUpTestSuite() {
    signin_test::LoadLinkedBrand();
    ASSERT_TRUE(OpenAddressDbAt(testenv::BuildPath(BRELO_ADDRESS_DB)));
  }

  // Every test signs the demo teacher into a fresh client and routes the windows' notifications to
  // mainWindow_ through SetMainFrameWindow.
  void SetUp() override {
    ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");
    ASSERT_TRUE(service_.IsRunning()) << service_.error();
    signin_test::FreshClient();
    std::optional<signin_test::Outcome> outcome = signin_test::SignIn(demo::kTeacherAccount, demo::kTeacherPassword);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_EQ(outcome->msg, ZUserObj::kMsgLoginSucceeded);
    ZWebApiObj::GetInstance()->GetBindInfo();
    SetMainFrameWindow(mainWindow_.hwnd);
  }

  // Detaches the main window first so no notification reaches the recorder, then clears the
  // process-wide host factory and compositor probe so later suites do not inherit them.
  void TearDown() override {
    SetMainFrameWindow(nullptr);
    GetUserObj().StopWorkThread();
    toolkit::SetWindowHostFactory(nullptr);
    Quartzlib::CShadowWindow::SetCompositorProbe(nullptr);
  }

  // A service process per test, started on a fresh temporary directory.
  standin::testing::StandinServiceProcess service_{{testenv::MakeTempDir("standin"), true, true}};
  // The receiver owns the NewClassRecord sent with kMsgClassCreated, so it is deleted here;
  // without this each created class would leak its record.
  userdata_test::RecordingWindow mainWindow_{[](const userdata_test::Received& got) {
    if (got.msg == CAddClassWnd::kMsgClassCreated) delete reinterpret_cast<NewClassRecord*>(got.lParam);
  }};
};

// Saving a default school first makes the form open with it, so the first step can snapshot a
// filled form.
TEST_F(ClassWindowsOnScreen, CreateClassFormSchoolSearchAndResults) {
  SchoolRecord school;
  school.schoolId = demo::kSchoolIds[0];
  school.period = demo::kSchoolPeriods[0];
  school.schoolName = "上海市黄浦区第一中心小学";
  SaveDefaultSchool(school);
  // Allocated with new because the window deletes itself when it closes; nothing here may touch it
  // after RunSteps.
  auto* window = new CAddClassWnd(1);
  ASSERT_NE(window->Create(nullptr, "", kPopupStyle & ~WS_VISIBLE, 0), nullptr);
  window->CenterWindow();
  CPaintManagerUI& manager = window->GetPaintManager();
  auto find = [&](const std::string& name) { return manager.FindControl(name); };
  std::string failure;
  // Lets pending input and drawing settle, takes the snapshot and appends whatever the check
  // reports to failure.
  auto shoot = [&](const char* name, std::function<std::string(GdkPixbuf*)> check) {
    xinput::Settle();
    failure += uitest::SnapshotShownWindow(*window, name, std::move(check));
  };
  auto click = [&](CControlUI* control) {
    xinput::Click(ScreenCentre(*window, control));
    xinput::Settle();
  };
  std::vector<std::function<bool()>> steps = {
      [&] {
        shoot("account_add_class_form_gtk", [&](GdkPixbuf* shot) {
          std::string wrong;
          // The page background at (10, 200) must be exactly white, not merely light.
          if (uitest::PixelAt(shot, 10, 200) != 0xFFFFFF) wrong += "no white page; ";
          RECT ok = find(CAddClassWnd::kOkButtonName)->GetPos();
          if (!Bluish(uitest::PixelAt(shot, ok.left + 5, ok.top + ok.Height() / 2))) wrong += "no blue OK button; ";
          return wrong;
        });
        click(find(CAddClassWnd::kSchoolButtonName));
        AddressControl* address = window->GetAddressControl();
        // Selects the first item whose text contains the name; a missing name answers false and
        // leaves the combo as it was.
        auto choose = [](ZComboUI* combo, const std::string& name) {
          for (int i = 0; i < combo->GetCount(); ++i)
            if (combo->GetItemAt(i)->GetText().find(name) != std::string::npos) return combo->SelectItem(i);
          return false;
        };
        // A failed choice is recorded but the step still ends, so the next step then waits for
        // nine schools until the guard closes the window.
        if (!choose(address->GetProvinceCombo(), "上海市") || !choose(address->GetCityCombo(), "黄浦区"))
          failure += "no 上海市 黄浦区 in the address picker; ";
        return true;
      },
      [&] { return window->GetSchoolList()->GetSchools().size() == 9u; },
      [&] {
        shoot("account_add_class_search_gtk", [&](GdkPixbuf* shot) {
          std::string wrong;
          RECT next = find(CAddClassWnd::kNextPageName)->GetPos();
          if (!find(CAddClassWnd::kPagingBarName)->IsVisible()) wrong += "no paging bar; ";
          if (uitest::PixelAt(shot, next.left, next.top + next.Height() / 2) == 0xFFFFFF) wrong += "no page button frame; ";
          return wrong;
        });
        // Back to the form, with two classes to create.
        click(find(CAddClassWnd::kCloseSearchName));
        CControlUI* edit = find(CAddClassWnd::kClassNameEditName);
        edit->SetText("三年级(6)班");
        // The name edit's grandparent is the box of class rows; the fourth item of that box's
        // parent is the add-row button clicked next.
        CControlUI* rows = edit->GetParent()->GetParent();
        click(dynamic_cast<CContainerUI*>(rows->GetParent())->GetItemAt(3));
        auto* box = dynamic_cast<CContainerUI*>(rows);
        // Without a second row the step still ends; the later wait for two results then runs into
        // the guard.
        if (box->GetCount() != 2) {
          failure += "no second row; ";
          return true;
        }
        // Item 2 of the second row takes the second class name.
        auto* second = dynamic_cast<CContainerUI*>(box->GetItemAt(1));
        second->GetItemAt(2)->SetText("三年级(7)班");
        click(find(CAddClassWnd::kOkButtonName));
        return true;
      },
      [&] { return window->GetCreateResults().size() == 2u; },
      [&] {
        // Counts greenish pixels along the middle line of each status label reading 创建成功; fewer
        // than 10 over all rows means the success text is not drawn in green.
        shoot("account_add_class_results_gtk", [&](GdkPixbuf* shot) {
          std::string wrong;
          auto* box = dynamic_cast<CContainerUI*>(find(CAddClassWnd::kResultsBoxName));
          int green = 0;
          for (int i = 0; i < box->GetCount(); ++i) {
            auto* row = dynamic_cast<CContainerUI*>(box->GetItemAt(i));
            // Rows with fewer than three items or another status text are skipped.
            if (!row || row->GetCount() < 3 || row->GetItemAt(2)->GetText() != "创建成功") continue;
            RECT status = row->GetItemAt(2)->GetPos();
            for (int x = status.left; x < status.right; ++x)
              if (Greenish(uitest::PixelAt(shot, x, status.top + status.Height() / 2))) ++green;
          }
          if (green < 10) wrong += "no green 创建成功; ";
          return wrong;
        });
        return true;
      },
  };
  UINT result = 0;
  failure += RunSteps(*window, std::move(steps), result);
  // The window deleted itself when it closed.
  EXPECT_EQ(failure, "");
  EXPECT_EQ(result, 2u);
}

// Lives on the stack; the class id must be set before Create.
TEST_F(ClassWindowsOnScreen, AddStudentFoundAndNewAccount) {
  CClassAddMemberWnd window;
  window.SetClassId(demo::kClasses[0].classId);
  ASSERT_NE(window.Create(nullptr, "", kPopupStyle & ~WS_VISIBLE, 0), nullptr);
  window.CenterWindow();
  CPaintManagerUI& manager = window.GetPaintManager();
  auto find = [&](const std::string& name) { return manager.FindControl(name); };
  std::string failure;
  auto click = [&](CControlUI* control) {
    xinput::Click(ScreenCentre(window, control));
    xinput::Settle();
  };
  std::vector<std::function<bool()>> steps = {
      [&] {
        // Looks up the third unclassed demo student by id.
        find(CClassAddMemberWnd::kAccountEditName)->SetText(std::to_string(demo::kUnclassedStudentUserIds[2]));
        click(find(CClassAddMemberWnd::kSearchButtonName));
        return true;
      },
      [&] { return find(CClassAddMemberWnd::kFoundRowName)->IsVisible(); },
      [&] {
        xinput::Settle();
        failure += uitest::SnapshotShownWindow(window, "account_add_member_found_gtk", [&](GdkPixbuf* shot) {
          RECT add = find(CClassAddMemberWnd::kAddButtonName)->GetPos();
          // Samples 4 px inside the add button's left edge at mid-height.
          return Bluish(uitest::PixelAt(shot, add.left + 4, add.top + add.Height() / 2)) ? "" : "no blue add button; ";
        });
        // Switches to the new-account page, names the student and creates the account.
        click(find(CClassAddMemberWnd::kNewOptionName));
        find(CClassAddMemberWnd::kStudentNameEditName)->SetText("周小雨");
        click(find(CClassAddMemberWnd::kCreateButtonName));
        return true;
      },
      [&] { return dynamic_cast<CTabLayoutUI*>(find(CClassAddMemberWnd::kPagesName))->GetCurSel() == 2; },
      [&] {
        xinput::Settle();
        failure += uitest::SnapshotShownWindow(window, "account_add_member_new_gtk", [&](GdkPixbuf* shot) {
          RECT list = find(CClassAddMemberWnd::kShowListName)->GetPos();
          return Bluish(uitest::PixelAt(shot, list.left + 4, list.top + list.Height() / 2)) ? ""
                                                                                          : "no blue list button; ";
        });
        return true;
      },
  };
  UINT result = 0;
  failure += RunSteps(window, std::move(steps), result);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(result, 2u);
  // Only the registration reaches the main window, as exactly one kMsgStudentAdded.
  EXPECT_EQ(mainWindow_.Got(CClassAddMemberWnd::kMsgStudentAdded).size(), 1u);
}

}  // namespace
