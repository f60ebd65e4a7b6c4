// The checking pages inside the program's own main frame, against the
// stand-in with the demo teacher signed in: 批阅 on a unit test's results
// opens the frame's marking page and its close button (clicked, while the
// frame hides the results) brings them back reloaded; a USB drive that
// arrives, played through BRELO_REMOVABLE_DRIVES and nothing else, becomes
// the frame's copy target, to which a unit test's menu then copies; the
// frame's check option returns to the online list from an open homework.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "check/check_page_openers.h"
#include "check/auto_learning_page.h"
#include "check/detail_auto_learning_page.h"
#include "check/detail_unit_test_element.h"
#include "check/detail_unit_test_work_page.h"
#include "check/job_folder_page.h"
#include "check/online_work_element.h"
#include "check/online_work_page.h"
#include "check/review_paper_page.h"
#include "check/tab_auto_learning_page.h"
#include "check/tab_online_work_page.h"
#include "check/unit_test_element.h"
#include "check/unit_test_page.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/codepage.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "shell/helpers_data_paths.h"
#include "shell/usb_detect.h"
#include "shell/project_module_controller.h"
#include "shell/usb_storage.h"
#include "standins/service/demo_data.h"
#include "store/work_records_db.h"
#include "testing/test_env.h"
#include "ui/auto_msg_box.h"
#include "ui/loading_page.h"
#include "ui/menu.h"
#include "userdata/new_work_query_agent.h"
#include "userdata/recv_detail.h"
#include "userdata/server_state_query_agent.h"
#include "userdata/testing/main_frame_fixture.h"
#include "userdata/tests/user_obj_test_support.h"
#include "userdata/user_obj.h"
#include "userdata/work_synchroniz_mng.h"

namespace {

namespace fs = std::filesystem;

// The frame with its own windows answered: none of them is under test here.
class QuietFrame : public ZMainFrame {
 protected:
  // Each override stands in for one of the frame's own windows or actions with nothing. The ones
  // that return a value give a fixed answer, so the frame carries on without opening anything that
  // would wait for input inside the pumped test loop.
  void PopupHelpMenu(POINT, bool) override {}
  UINT RunOfflineNotice() override { return 2; }
  void OpenAboutWindow() override {}
  void RunAdviserWindow() override {}
  UINT RunCopyPrompt() override { return 2; }
  // When the frame asks whether to leave while a copy is running, it is always told IDOK. The copy
  // test can therefore finish without a prompt.
  UINT AskToLeaveCopying() override { return IDOK; }
  void RunFirstClassWindow() override {}
  void OpenAddress(const std::string&) override {}
  void StartNewInstance() override {}
};

// Builds a real QuietFrame on top of MainFrameTest's set-up and routes the check pages' message
// boxes and menus through the fixture. Each test drives the frame's own controls and then waits on
// pumped messages for the pages to load.
class CheckPagesInFrame : public frame_testing::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    // If the base set-up failed fatally, there is nothing to build the frame on, so the rest is
    // skipped.
    if (HasFatalFailure()) return;
    CheckPageOpeners& open = GetCheckPageOpeners();
    // Every message box from the check pages is answered at once with 1, without showing.
    open.messageBox = [](HWND, const std::string&, const std::string&, UINT, UINT) { return 1u; };
    // No menu is shown. When menuChoice_ holds a choice, the chosen-item message is posted to the
    // result window with the menu's id and that choice, as a real pick would be. With the default
    // -1, opening a menu does nothing.
    open.menu = [this](HWND result, ZMenuUI& menu, POINT) {
      if (menuChoice_ >= 0) win::PostMessage(result, WM_MENU_ITEM_CHOSEN, menu.GetMenuId(), menuChoice_);
    };
    // The frame is registered as the main frame before Create, so the main-frame pointer is
    // already set while the window is being created.
    frame_ = new QuietFrame;
    SetMainFramePointer(frame_);
    // The style values are passed as they stand. A null window ends the set-up with a fatal
    // failure.
    ASSERT_NE(frame_->Create(nullptr, "", 0x10CF0000, 0x100), nullptr);
    hwnd_ = frame_->GetHWND();
    // The driver clicks frame controls by name. The first Pump runs the messages queued by
    // creation so the frame is laid out before any test starts.
    frameDriver_ = std::make_unique<toolkit::testing::WindowDriver>(*frame_);
    frameDriver_->Pump();
  }

  // The order matters. The drive variable is cleared first so a later rescan finds no drive. The
  // copy thread is stopped before its target drive and the pulled unit test are taken away. item_
  // is still default here when a test never opened a row.
  void TearDown() override {
    unsetenv(kRemovableDrivesVariable);
    ZWorkSynchronizMng& copies = GetWorkSynchronizMng();
    copies.StopWorkThread();
    copies.SetTargetDrive("");
    copies.RemovePulledUnitTest(item_.classId, item_.codeId);
    GetUserObj().KillUnreadMsgTimer();
    // The main-frame pointer is cleared before the window goes away, so nothing reaches the
    // deleted frame through it.
    SetMainFramePointer(nullptr);
    // The driver refers to the frame, so it is dropped before the frame is destroyed.
    frameDriver_.reset();
    if (win::IsWindow(hwnd_)) win::DestroyWindow(hwnd_);  // the frame deletes itself
    // Runs the messages the destruction queued before the default openers come back.
    win::PumpMessages();
    // Restores the check pages' normal message boxes and menus for whatever runs next.
    ResetCheckPageOpeners();
    // The frame's start set workers going; none may outlive the test.
    GetUserObj().StopWorkThread();
    StopServerStateQueryAgent();
    StopNewWorkQueryAgent();
    MainFrameTest::TearDown();
  }

  // Finds a control by name in the frame's paint manager. The result is null when no control has
  // that name or when it is not a T.
  template <typename T>
  T* InFrame(const std::string& name) const {
    return dynamic_cast<T*>(frame_->GetPaintManager().FindControl(name));
  }
  // Index of the root tab layout's current page. The tests read 0 as the usual pages and 1 as the
  // marking page.
  int RootTab() const { return dynamic_cast<CTabLayoutUI*>(frame_->GetPaintManager().GetRoot())->GetCurSel(); }
  // The job folder page is the frame page named by index 1.
  ZJobFolderPage* Jobs() const { return InFrame<ZJobFolderPage>(ZMainFrame::PageName(1)); }
  ZUnitTestPage* Units() const { return Jobs()->GetUnitTestPage(); }

  // Sends the click notification straight through the paint manager, with no hit test. Controls
  // inside list rows can be clicked this way. The pump then lets the click's work run.
  void ClickControl(CControlUI* control) {
    frame_->GetPaintManager().SendNotify(control, "click");
    frameDriver_->Pump();
  }

  // The frame's check option, then the unit-test option: the first row.
  CUnitTestElement* OpenUnitTestRow() {
    // Returns null when the check option cannot be clicked, so the caller's assertion fails
    // instead of dereferencing.
    if (!frameDriver_->Click(ZMainFrame::OptionName(1))) return nullptr;
    frameDriver_->Pump();
    // Activate selects the unit-test option the way a user's click would.
    InFrame<COptionUI>(ZJobFolderPage::kUnitTestOption)->Activate();
    // The list counts as loaded only when it has items and its loading page is hidden. If that
    // takes longer than 30 seconds, the result is null.
    const bool loaded = userdata_test::PumpUntil(
        [&] { return !Units()->GetItems().empty() && !Units()->GetLoadingPage()->IsVisible(); },
        std::chrono::seconds(30));
    if (!loaded) return nullptr;
    // The first item is kept in item_ so the tests can build records for it and TearDown can
    // remove its pulled copy. Its row is found by the class and code key.
    item_ = Units()->GetItems().front();
    return Units()->FindRow(UnitTestRowKey(item_.classId, item_.codeId));
  }

  QuietFrame* frame_ = nullptr;
  HWND hwnd_ = nullptr;
  std::unique_ptr<toolkit::testing::WindowDriver> frameDriver_;
  // -1 means the menu hook posts no choice. A test sets a row id before clicking a menu button.
  LPARAM menuChoice_ = -1;
  UnitTestListItem item_;
  // Swallows every automatic message box for the fixture's lifetime.
  ScopedAutoMessageHook quietToasts_{[](HWND, const std::string&, UINT) {}};
};

TEST_F(CheckPagesInFrame, TheMarkingPagesCloseBringsTheUnitTestResultsBackReloaded) {
  CUnitTestElement* row = OpenUnitTestRow();
  ASSERT_NE(row, nullptr);
  // The record is built for the first student of the class as a submitted, subjectively corrected
  // unit test with its pictures. The results page then lists a line with a review button for it.
  std::vector<ZStudentObj> members;
  GetUserObj().CopyClassStudents(members, item_.classId);
  ASSERT_FALSE(members.empty());
  DoWorkRecord record;
  record.nUserId = members[0].userId;
  record.strUserName = members[0].userName;
  // The work id is "ut-" followed by the student's user id. It is how the line is found later.
  record.strDoWorkId = "ut-" + std::to_string(members[0].userId);
  record.nClassID = item_.classId;
  record.nCodeId = item_.codeId;
  record.eWorkType = kWorkTypeUnitTest;
  record.nModuleId = ZDetailUnitTestWorkPage::kUnitTestModule;
  record.nSubmitDate = 300;
  record.bSubjectiveHadCorrected = 1;
  record.scorrectresult.nScoreOfPicA = 12;
  record.scorrectresult.strPicBLocalPath = "/b.jpg";
  record.scorrectresult.strPicCLocalPath = "/c.jpg";
  // Merged into the unit test's details before the view button is clicked, so the results page
  // fills from them.
  GetUserObj().MergeUnitTestDetails(item_.classId, item_.codeId, {record});
  auto* results = InFrame<ZDetailUnitTestWorkPage>(ZDetailUnitTestWorkPage::kName);
  ASSERT_NE(results, nullptr);
  ClickControl(row->GetViewButton());
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return results->FindLine(record.strDoWorkId) != nullptr; }));

  // The review button on the record's line opens the marking page.
  ClickControl(results->FindLine(record.strDoWorkId)->GetReviewButton());
  ASSERT_EQ(RootTab(), 1) << "the marking page shows";
  ASSERT_FALSE(results->IsVisible()) << "the frame hides the results meanwhile";

  // The fill count is taken before the close. A reload then shows as exactly one more fill. For
  // example, with fills at 3 the check expects 4.
  const int fills = results->GetFillCount();
  // The marking page's keyboard help covers it the first time; then the
  // close button, clicked as the teacher does.
  if (InFrame<CControlUI>(CReviewPaperPage::kKeyboardHelp)->IsVisible()) {
    ASSERT_TRUE(frameDriver_->Click(CReviewPaperPage::kKeyboardHelpKnow));
  }
  ASSERT_TRUE(frameDriver_->Click(ZDetailUnitTestWorkPage::kReviewCloseButton));
  frameDriver_->Pump();
  EXPECT_EQ(RootTab(), 0);
  EXPECT_TRUE(results->IsVisible());
  EXPECT_EQ(results->GetFillCount(), fills + 1) << "the results were not reloaded";
}

TEST_F(CheckPagesInFrame, ADriveArrivingThroughTheVariableIsWhereAUnitTestIsCopied) {
  ZWorkSynchronizMng& copies = GetWorkSynchronizMng();
  // Precondition: no copy target has been set before the drive arrives.
  ASSERT_TRUE(copies.GetTargetDrive().empty());
  // The drive arrives as the watcher sees it: only through the variable.
  const std::string drive = testenv::MakeTempDir("usb");
  ASSERT_EQ(setenv(kRemovableDrivesVariable, drive.c_str(), 1), 0);
  // The rescan reads the variable. The pump then lets the frame take the new drive as the copy
  // target.
  RescanDrives();
  frameDriver_->Pump();
  ASSERT_EQ(copies.GetTargetDrive(), drive);

  CUnitTestElement* row = OpenUnitTestRow();
  ASSERT_NE(row, nullptr);
  // The unit test's folder for the signed-in user gets one file, card.txt, so the copy has
  // something to carry that can be checked on the drive.
  const std::string folder = GetUnitTestFolderOf(GetUserObj().GetUserId(), {item_.codeId, item_.classId});
  fs::create_directories(folder);
  testenv::WriteFile(folder + "/card.txt", "card");
  // The pulled work entry that links the folder to the item's class and code. The kind value is
  // used as it stands.
  sWorkSyncInfo copy;
  copy.strTitle = "unit";
  copy.strFolder = folder;
  copy.nClassID = item_.classId;
  copy.nCodeID = item_.codeId;
  copy.nKind = 2;
  copies.AddPulledWork(copy);
  // A program folder holding one file is set up for the copy, and the copy manager's
  // program-copied state is reset before the folder is set.
  const std::string program = testenv::MakeTempDir("program");
  testenv::WriteFile(program + "/brelo", "program");
  ZWorkSynchronizMng::ResetProgramCopiedForTest();
  copies.SetProgramFolder(program);
  copies.SetUserId(GetUserObj().GetUserId());
  // Set before More is clicked, so the menu hook posts the copy item as soon as the row's menu
  // opens.
  menuChoice_ = ZUnitTestPage::kItemCopy;
  ClickControl(row->GetMoreButton());
  // Success is read from the row's copy status label, allowing up to 30 seconds.
  ASSERT_TRUE(userdata_test::PumpUntil([&] { return row->GetCopyStatusLabel()->GetText() == "拷贝成功"; },
                                       std::chrono::seconds(30)));
  bool copied = false;
  // The whole drive is walked, because the test does not fix where the copy lands under it. The
  // copy is found once any card.txt with the content "card" turns up.
  for (const auto& entry : fs::recursive_directory_iterator(drive))
    copied = copied || (entry.path().filename() == "card.txt" && testenv::ReadFile(entry.path()) == "card");
  EXPECT_TRUE(copied) << "nothing of the unit test reached " << drive;
  // The frame is expected to be enabled again once the copy has finished.
  EXPECT_TRUE(userdata_test::PumpUntil([&] { return frame_->IsWindowEnabled(); }));
}

TEST_F(CheckPagesInFrame, TheCheckOptionClosesAnOpenHomeworkAndShowsTheOnlineList) {
  ASSERT_TRUE(frameDriver_->Click(ZMainFrame::OptionName(1)));
  ZOnLineWorkPage* online = Jobs()->GetOnlinePage();
  ASSERT_TRUE(userdata_test::PumpUntil(
      [&] { return !online->GetBatches().empty() && !online->GetLoadingPage()->IsVisible(); },
      std::chrono::seconds(30)));
  // The first batch and its first work pick the row whose view button opens the homework tab.
  const PublishedWorkRecord batch = online->GetBatches().at(0);
  CChildrenElement* row = online->FindClassRow(batch.batchId, batch.workList.at(0).workId);
  ASSERT_NE(row, nullptr);
  ClickControl(row->GetViewButton());
  auto* homework = InFrame<ZTabOnLineWorkPage>(ZOnLineWorkPage::kTabPage);
  ASSERT_TRUE(homework->IsVisible());
  CControlUI* left = InFrame<CControlUI>(ZJobFolderPage::kLeftColumn);
  // While a homework is open, the job folder's left column is hidden.
  ASSERT_FALSE(left->IsVisible());

  // To the wizard and back by the frame's options.
  ASSERT_TRUE(frameDriver_->Click(ZMainFrame::OptionName(0)));
  frameDriver_->Pump();
  ASSERT_TRUE(frameDriver_->Click(ZMainFrame::OptionName(1)));
  frameDriver_->Pump();
  // Coming back through the check option closes the homework, shows the left column again and
  // lands on the online list.
  EXPECT_FALSE(homework->IsVisible());
  EXPECT_TRUE(left->IsVisible());
  EXPECT_TRUE(InFrame<COptionUI>(ZJobFolderPage::kOnlineOption)->IsSelected());
  EXPECT_TRUE(InFrame<CControlUI>(ZOnLineWorkPage::kListPage)->IsVisible());
}

TEST_F(CheckPagesInFrame, TheCheckOptionTakesAnOpenChapterBackToItsBooksWithItsMarksCommitted) {
  // Class and book ids used as they stand with the demo chapter. Together they make the record key
  // the chapter is received and looked up under.
  constexpr std::int32_t kClass = 52011;
  constexpr std::int32_t kBook = 3056;
  constexpr const char* kChapter = standin::demo::kEveryKindSelfStudyChapter;
  const std::string key = MakeRecordKey(kClass, kBook, kChapter);
  // Receiving runs asynchronously. The wait needs state 1 from GetRecvState and a detail state of
  // at least ended, allowing up to 90 seconds.
  GetUserObj().StartRecvAutoLearning(kClass, kBook, kChapter);
  ASSERT_TRUE(userdata_test::PumpUntil(
      [&] {
        RecvDetail detail;
        return GetUserObj().GetRecvState(key, detail) == 1 && detail.nState >= RecvDetail::kStateEnded;
      },
      std::chrono::seconds(90)));
  // The chapter's online answers, the one resource of the chapter shown.
  std::vector<DoWorkRecord> works;
  GetUserObj().WorkDetails().CollectWorkDetails(key, works);
  // Only the online-answer works remain. One of them supplies the version id of the single
  // resource shown.
  std::erase_if(works, [](const DoWorkRecord& work) { return work.nModuleId != kModuleOnlineAnswer; });
  ASSERT_FALSE(works.empty());
  WorkInfo4 resource;
  resource.moduleId = kModuleOnlineAnswer;
  // The resource's work id is the record key itself.
  resource.workId = key;
  resource.classId = kClass;
  resource.versionId = works[0].strVersionId;
  resource.resourceName = "在线答题";
  CatalogueNode chapter;
  chapter.id = kChapter;
  chapter.name = "Unit 1 Hello!";

  ASSERT_TRUE(frameDriver_->Click(ZMainFrame::OptionName(1)));
  InFrame<COptionUI>(ZJobFolderPage::kSelfStudyOption)->Activate();
  ZAutonomousLearningPage* study = Jobs()->GetSelfStudyPage();
  ASSERT_TRUE(userdata_test::PumpUntil(
      [&] { return !study->GetCatalogue().empty() && !study->GetLoadingPage()->IsVisible(); },
      std::chrono::seconds(30)));
  // Switches the self-study page's tab to index 1. The test later expects it back at 0 once the
  // chapter has returned to its books.
  study->GetPageTab()->SelectItem(1);
  ZTabAutoLearningPage* tab = study->GetTabPage();
  ZDetailAutoLearningPage* results = tab->GetResultsPage();
  tab->ShowChapter({resource}, chapter);
  ASSERT_TRUE(userdata_test::PumpUntil(
      [&] { return !results->GetWorks().empty() && !tab->GetLoadingPage()->IsVisible(); }, std::chrono::seconds(30)));

  // A mark of the correcting program, its batch not committed yet.
  const std::string windowClass = "pelioVestraBrowser" + CProjectModuleController::GetInstance()->projectname;
  HWND correcting = win::CreateMessageWindow({windowClass, "批改作业"}, [](HWND, UINT, WPARAM, LPARAM) { return LRESULT{0}; });
  ASSERT_NE(correcting, nullptr);
  const DoWorkRecord target = results->GetWorks().at(0);
  // Fields are joined by '&': the user id, values used as they stand, the item key "sk1", another
  // value, and the work id. For user 7 and work id "w" this gives "7&2&1.25&&&sk1&124&w".
  const std::string answer = std::to_string(target.nUserId) + "&2&1.25&&&sk1&124&" + target.strDoWorkId;
  // The text goes as UTF-16LE bytes followed by two zero bytes, ending the wide string. A failed
  // conversion sends only the zeros.
  const std::string bytes = win::Utf8ToUtf16LeBytes(answer).value_or("") + std::string(2, '\0');
  COPYDATASTRUCT block;
  block.cbData = static_cast<DWORD>(bytes.size());
  block.lpData = bytes.data();
  // SendMessage returns after the frame has handled the data, so the pending flag can be checked
  // right after. The wParam 4 is passed as it stands.
  win::SendMessage(hwnd_, WM_COPYDATA, 4, reinterpret_cast<LPARAM>(&block));
  // The target's modified flag, or -1 when the target is no longer among the works.
  const auto pending = [&] {
    for (const DoWorkRecord& work : results->GetWorks())
      if (work.strDoWorkId == target.strDoWorkId) return work.bCorrectResultHasModify;
    return -1;
  };
  // 1 means the mark is held but not yet committed.
  ASSERT_EQ(pending(), 1);

  ASSERT_TRUE(frameDriver_->Click(ZMainFrame::OptionName(0)));
  frameDriver_->Pump();
  ASSERT_TRUE(frameDriver_->Click(ZMainFrame::OptionName(1)));
  frameDriver_->Pump();
  // The correcting window is destroyed only after the round trip that was expected to commit the
  // mark.
  win::DestroyWindow(correcting);
  EXPECT_EQ(study->GetPageTab()->GetCurSel(), 0) << "the chapter went back to its books";
  EXPECT_TRUE(InFrame<CControlUI>(ZJobFolderPage::kLeftColumn)->IsVisible());
  EXPECT_TRUE(InFrame<COptionUI>(ZJobFolderPage::kOnlineOption)->IsSelected());
  EXPECT_EQ(pending(), 0) << "the mark was not committed";
  DoWorkRecord saved;
  // The committed result is read back from storage and must parse for the signed-in user and hold
  // a score for "sk1".
  ASSERT_TRUE(saved.FromJson(LoadAutoLearningCorrectResult(target.strDoWorkId), GetUserObj().GetUserId()));
  EXPECT_EQ(saved.AnswersContentOfOnlineAnswer.scores.mapContentItem.count("sk1"), 1u);
}

}  // namespace
