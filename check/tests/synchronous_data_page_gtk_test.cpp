// The copy page and its prompt in the GTK host on the test display (Xvfb in
// CI). Screenshots are kept under $BRELO_TEST_ARTIFACTS:
// synchronous_page_gtk.png, the page with three rows, one of them copying at
// 42 % with the progress prompt over the page, and
// synchronous_prompt_question_gtk.png, the question at exit. A few pixels
// are checked so that an empty or misplaced window fails.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "service/work_info_record.h"
#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"
#include "shell/usb_storage.h"
#include "testing/test_env.h"
#include "ui/auto_msg_box.h"
#include "ui/base_dialog.h"
#include "ui/shadow_window.h"
#include "ui/tests/gtk_snapshot.h"
#include "check/synchronous_data_element.h"
#include "check/synchronous_data_page.h"
#include "check/synchronous_prompt_wnd.h"
#include "check/tests/synchronous_page_support.h"
#include "userdata/user_obj.h"
#include "userdata/work_synchroniz_mng.h"

namespace {

using Mng = ZWorkSynchronizMng;
using synchronous_test::Item;
using synchronous_test::kTeacher;
using synchronous_test::kText;
using synchronous_test::kWords;

// Tests a pixel packed as 0xRRGGBB, the layout implied by the white check against 0xFFFFFF below:
// the low byte must be above 0xC0 and the bits from 16 up below 0x80.
bool Bluish(unsigned rgb) { return (rgb & 0xFF) > 0xC0 && (rgb >> 16) < 0x80; }

// Points removable drive lookup at a temporary folder, signs in a teacher and binds the sync
// manager to that user. TearDown removes the works added and clears the global window, host
// factory and compositor hooks so the next test starts without them.
class SynchronousPageOnScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource()); }

  void SetUp() override {
    // An empty string means the display opened; any other text is the failure.
    ASSERT_EQ(uitest::OpenSnapshotDisplay(), "");
    drive_ = testenv::MakeTempDir("usb");
    ASSERT_EQ(setenv(kRemovableDrivesVariable, drive_.c_str(), 1), 0);
    sUserInfo teacher;
    teacher.userId = kTeacher;
    GetUserObj().SetUserInfo(teacher);
    // Work folders are built under the data path, inside a folder named by the teacher id.
    userFolder_ = CProjectModuleController::GetInstance()->GetDataPath() + "/" + std::to_string(kTeacher);
    GetWorkSynchronizMng().SetUserId(kTeacher);
  }

  void TearDown() override {
    Mng& mng = GetWorkSynchronizMng();
    // The manager's worker is stopped before the works it may copy are removed.
    mng.StopWorkThread();
    for (const std::string& workId : workIds_) mng.RemovePulledWork(workId);
    // Matches the unit test pulled with class 7 and code 12 in the first test.
    mng.RemovePulledUnitTest(7, 12);
    mng.SetTargetDrive("");
    SetMainFrameWindow(nullptr);
    toolkit::SetWindowHostFactory(nullptr);
    Quartzlib::CShadowWindow::SetCompositorProbe(nullptr);
  }

  // Registers a published homework as pulled at time added, then stores a publish record that
  // pairs the same work id with its contents. The returned folder is the key that FindRowByFolder
  // looks up.
  std::string AddHomework(const std::string& workId, const std::string& title, std::int64_t added,
                          const std::vector<WorkInfo4>& contents) {
    sWorkSyncInfo task;
    task.strTitle = title;
    task.strTarget = "三年级(2)班";
    task.strFolder = userFolder_ + "/MyJob/" + workId;
    task.strWorkId = workId;
    task.nKind = Mng::kKindPublished;
    GetWorkSynchronizMng().AddPulledWork(task, added);
    workIds_.push_back(workId);
    PublishedWorkRecord record;
    record.workContents = contents;
    PublishedWorkTarget target;
    target.workId = workId;
    record.workList.push_back(target);
    GetUserObj().WorkDetails().StorePublishWorkRecords({record});
    return task.strFolder;
  }

  std::string drive_;
  std::string userFolder_;
  std::vector<std::string> workIds_;
  // Nothing modal opens by itself here.
  ScopedAutoMessageHook quietToasts_{[](HWND, const std::string&, UINT) {}};
};

TEST_F(SynchronousPageOnScreen, ThePageMidCopyWithItsProgressPrompt) {
  const std::string copying = AddHomework(
      "w-gtk-1", "春季第三周作业（朗读与背诵）", 300,
      {Item("Unit 1 Words", kWords, 1), Item("Lesson 2 Let's talk", kText, 3), Item("Lesson 3 Story time", kText, 2)});
  const std::string waiting = AddHomework("w-gtk-2", "春季第二周作业", 200, {Item("Unit 1 Words", kWords, 2)});
  sWorkSyncInfo unit;
  unit.strTitle = "第一单元测试";
  unit.strTarget = "四年级(1)班";
  unit.strFolder = userFolder_ + "/UnitTest/7/12";
  unit.nClassID = 7;
  unit.nCodeID = 12;
  unit.nKind = Mng::kKindUnitTest;
  GetWorkSynchronizMng().AddPulledWork(unit, 100);
  // Three rows in three states: the unit test done, the second homework queued and the first
  // untouched until the worker reports copying.
  ASSERT_TRUE(GetWorkSynchronizMng().SetTaskState(unit.strFolder, Mng::kTaskDone));
  ASSERT_TRUE(GetWorkSynchronizMng().SetTaskState(waiting, Mng::kTaskQueued));
  GetWorkSynchronizMng().SetTargetDrive(drive_);

  ZSynchronousDataPage* page = nullptr;
  CSynchronousPromptWnd* prompt = nullptr;
  // SnapshotWindow builds the page in a 1000 by 720 window and runs the second callback to set it
  // up. It then hands the screenshot to the third callback, whose non-empty return is the failure
  // text.
  const std::string failure = uitest::SnapshotWindow(
      "synchronous_page_gtk", 1000, 720,
      [&](CPaintManagerUI& manager) {
        ZBaseDialog::AddStandardFonts(manager);
        page = new ZSynchronousDataPage;
        return page;
      },
      [&](toolkit::testing::TestWindow& window) {
        SetMainFrameWindow(window.GetHWND());
        page->RefreshPage();
        page->FindRowByFolder(waiting)->GetCheck()->Selected(true);
        window.GetPaintManager().UpdateLayout();
        // The first row copies at 42 % while the program folder goes to the
        // drive: both reports come from a worker, as the copy manager's do.
        // "一键拷贝" with nothing ticked readies the page's prompt and starts nothing.
        page->FindRowByFolder(waiting)->GetCheck()->Selected(false);
        page->CopySelected();
        page->FindRowByFolder(waiting)->GetCheck()->Selected(true);
        std::thread worker([&] {
          page->OnWorkCopyState(copying, Mng::kTaskCopying, 42);
          page->OnSyncProgress(42);
        });
        worker.join();
        // After the join the row may not show 42% yet, so messages are pumped until its percent
        // label reads "42%" or the 10000 limit passes.
        win::PumpMessagesUntil([&] { return page->FindRowByFolder(copying)->GetPercent()->GetText() == "42%"; },
                               10000);
        prompt = page->GetProgressPrompt();
        if (prompt) {
          // The prompt may not be mapped yet, so up to 250 Settle rounds wait for it to become
          // viewable before its layout is refreshed.
          for (int i = 0; i < 250 && !xinput::Viewable(*prompt); ++i) xinput::Settle();
          prompt->GetPaintManager().UpdateLayout();
        }
        window.GetPaintManager().UpdateLayout();
      },
      [&](GdkPixbuf* shot) {
        std::string wrong;
        // A missing or hidden prompt ends the check early with only that message.
        if (!prompt || !win::IsWindowVisible(prompt->GetHWND())) return std::string("no progress prompt shown; ");
        CSynchronousDataElement* row = page->FindRowByFolder(copying);
        if (row->GetStateLabel()->GetText() != "拷贝中...") wrong += "the row is not copying; ";
        // The row's filled bar, right of the prompt.
        RECT bar = row->GetProgress()->GetBar()->GetPos();
        if (!Bluish(uitest::PixelAt(shot, bar.left + 4, (bar.top + bar.bottom) / 2))) wrong += "no row progress; ";
        RECT title = row->GetTitle()->GetPos();
        if (uitest::PixelAt(shot, title.right - 2, title.top + 3) != 0xDDF4D9) wrong += "no green title bar; ";
        // The prompt's own bar, in window coordinates of the page.
        const RECT main = page->GetManager() ? CWindowWnd::FromHandle(page->GetManager()->GetPaintWindow())->GetWindowRect()
                                             : RECT{};
        const RECT over = prompt->GetWindowRect();
        CControlUI* fill =
            static_cast<ZProgress*>(prompt->GetPaintManager().FindControl(CSynchronousPromptWnd::kProgress))->GetBar();
        const RECT f = fill->GetPos();
        const int x = over.left - main.left + f.left + 4;
        const int y = over.top - main.top + (f.top + f.bottom) / 2;
        if (!Bluish(uitest::PixelAt(shot, x, y))) wrong += "no prompt progress over the page; ";
        return wrong;
      });
  EXPECT_EQ(failure, "");
}

// The prompt runs modally. A repeating script waits until it is viewable, checks a screenshot and
// closes it with 2, which Run returns. The guard closes it after 15000 if the script never gets
// that far.
TEST_F(SynchronousPageOnScreen, TheQuestionAtExit) {
  CSynchronousPromptWnd prompt(0);
  std::string failure;
  bool done = false;
  guint script = xinput::RunEvery(20, [&] {
    // Returning false keeps the script polling every 20 until the window exists and is viewable.
    if (!prompt.GetHWND() || !xinput::Viewable(prompt)) return false;
    xinput::Settle();
    prompt.GetPaintManager().UpdateLayout();
    failure += uitest::SnapshotShownWindow(prompt, "synchronous_prompt_question_gtk", [&](GdkPixbuf* shot) {
      std::string wrong;
      RECT confirm = prompt.GetPaintManager().FindControl(CSynchronousPromptWnd::kConfirm)->GetPos();
      if (!Bluish(uitest::PixelAt(shot, confirm.left + 6, (confirm.top + confirm.bottom) / 2)))
        wrong += "no blue confirm button; ";
      if (uitest::PixelAt(shot, 220, 40) != 0xFFFFFF) wrong += "no white dialog; ";
      return wrong;
    });
    done = true;
    prompt.Close(2);
    return true;
  });
  guint guard = xinput::CloseAfter(prompt, 15000);
  const UINT result = prompt.Run(nullptr);
  g_source_remove(guard);
  // If done is still false the script never returned true, so its source is removed here.
  if (!done) g_source_remove(script);
  EXPECT_TRUE(done) << "the dialog never showed";
  EXPECT_EQ(result, 2u);
  EXPECT_EQ(failure, "");
}

}  // namespace
