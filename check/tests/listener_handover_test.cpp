// The checking pages' listeners under the real managers' workers: the user
// object's score-upload manager, with a routine of the test's own where the
// service would be, and the copy manager copying to a folder played as the
// USB disk. The pages sit in one offscreen window whose thread pumps while
// the workers report. What the rows end with says the notices came in the
// order they were sent; pages deleted while their notices wait in the
// window's queue, or while a worker walks the listeners, are never reached
// (the sanitizer builds see any touch).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "check/check_page_openers.h"
#include "check/detail_online_work_page.h"
#include "check/detail_work_element.h"
#include "check/online_work_element.h"
#include "check/online_work_page.h"
#include "check/synchronous_data_element.h"
#include "check/synchronous_data_page.h"
#include "records/do_work_record.h"
#include "shell/helpers_data_paths.h"
#include "shell/helpers_path.h"
#include "shell/project_module_controller.h"
#include "shell/usb_storage.h"
#include "store/work_records_db.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"
#include "ui/auto_msg_box.h"
#include "ui/base_dialog.h"
#include "ui/menu.h"
#include "userdata/user_obj.h"
#include "userdata/work_synchroniz_mng.h"

namespace {

using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

constexpr std::int32_t kTeacher = 4321;
constexpr std::int32_t kListenSpeak = 15;
constexpr char kRunning[] = "正在上传,请稍等...";
constexpr char kFailed[] = "上传失败";
constexpr char kUploaded[] = "已上传";

// A door a worker waits at until the test's thread opens it.
class Gate {
 public:
  void Open() {
    std::lock_guard hold(lock_);
    open_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock hold(lock_);
    changed_.wait(hold, [this] { return open_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false;
};

bool WaitWithoutPumping(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  win::PumpMessagesUntil([&] { return done() || std::chrono::steady_clock::now() > deadline; });
  return done();
}

void Put(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(EnsureParentFolder(path));
  testenv::WriteFile(path, bytes);
}

class ListenerHandover : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
  }

  void SetUp() override {
    sUserInfo teacher;
    teacher.userId = kTeacher;
    GetUserObj().SetUserInfo(teacher);
    CheckPageOpeners& open = GetCheckPageOpeners();
    open.prompt = [this](HWND, int mode) {
      toasts_.push_back("prompt " + std::to_string(mode));
      return 1u;
    };
    // The more menu answers with the copy.
    open.menu = [](HWND result, ZMenuUI& menu, POINT) {
      win::PostMessage(result, WM_MENU_ITEM_CHOSEN, menu.GetMenuId(), ZOnLineWorkPage::kItemCopy);
    };
    window_ = std::make_unique<TestWindow>([this](CPaintManagerUI& manager) {
      ZBaseDialog::AddStandardFonts(manager);
      host_ = new CVerticalLayoutUI;
      return host_;
    });
    ASSERT_NE(window_->CreateSized(1000, 1400), nullptr);
    driver_ = std::make_unique<WindowDriver>(*window_);
  }

  void TearDown() override {
    CUploadSocreSynchronizMgr& uploads = GetUserObj().UploadSocreSynchronizMgr();
    uploads.StopWorkThread();
    uploads.SetUploadRoutineForTesting({});
    ZWorkSynchronizMng& copies = GetWorkSynchronizMng();
    copies.StopWorkThread();
    for (const std::string& workId : copied_) copies.RemovePulledWork(workId);
    copies.SetTargetDrive("");
    unsetenv(kRemovableDrivesVariable);
    driver_.reset();
    window_.reset();
    win::PumpMessages();
    ResetCheckPageOpeners();
    CloseWorkRecordsDb();
  }

  template <typename Page>
  Page* AddPage() {
    auto* page = new Page;
    host_->Add(page);
    return page;
  }

  // Deleted now, still in its window, on this thread, whatever waits for
  // it in the queue.
  void DeletePage(CControlUI* page) {
    host_->SetDelayedDestroy(false);
    ASSERT_TRUE(host_->Remove(page));
  }

  // A listen-and-speak item with a submission per id, the i-th student's.
  static void ShowSubmissions(ZDetailOnlineWorkPage& page, const std::vector<std::string>& ids) {
    WorkInfo4 item;
    item.workId = "w-upload";
    item.moduleId = kListenSpeak;
    item.resourceName = "Unit 3 Listening";
    std::vector<DoWorkRecord> submissions;
    std::vector<WorkMemberRecord> members;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      DoWorkRecord record;
      record.strDoWorkId = ids[i];
      record.strWorkId = item.workId;
      record.nModuleId = kListenSpeak;
      record.nUserId = 100 + static_cast<std::int32_t>(i);
      record.bSubjectiveHadCorrected = 1;
      record.AnswersContentOfTingShuoMoKao.scores.strDoWorkID = ids[i];
      record.AnswersContentOfTingShuoMoKao.scores.fActualScore = 10.0f - static_cast<float>(i);
      submissions.push_back(record);
      members.push_back({record.nUserId, "学生" + std::to_string(i), 0});
    }
    page.ShowResults(item, submissions, members);
  }

  // Queued or uploading, as the row shows it.
  static bool Busy(const ZDetailOnlineWorkPage& page, const std::string& id) {
    return page.FindRow(id)->GetUploadStateCell()->IsVisible();
  }

  static std::string UploadText(const CDetailWorkElement& row) {
    if (row.GetUploadStateCell()->IsVisible()) return row.GetUploadStateLabel()->GetText();
    return row.GetUploadButton()->GetText();
  }

  std::unique_ptr<TestWindow> window_;
  std::unique_ptr<WindowDriver> driver_;
  CContainerUI* host_ = nullptr;
  std::vector<std::string> toasts_;
  ScopedAutoMessageHook toastHook_{[this](HWND, const std::string& text, UINT) { toasts_.push_back(text); }};
  std::vector<std::string> copied_;
};

TEST_F(ListenerHandover, UploadNoticesReachTheRowsOnTheUiThreadInTheWorkersOrder) {
  const std::vector<std::string> ids = {"dw-a", "dw-b", "dw-c"};
  constexpr int kReports = 200;
  CUploadSocreSynchronizMgr& uploads = GetUserObj().UploadSocreSynchronizMgr();
  Gate firstHeld;
  std::atomic<std::thread::id> worker;
  uploads.SetUploadRoutineForTesting([&](std::int32_t code, DoWorkRecord* record) {
    EXPECT_EQ(code, CUploadSocreSynchronizMgr::kReqListenSpeak);
    worker = std::this_thread::get_id();
    if (record->strDoWorkId == ids[0]) firstHeld.Wait();
    // Progress notices right before the end: one of them overtaking the
    // end would leave the row uploading.
    for (int i = 1; i <= kReports; ++i) uploads.ReportUploadProgress(record->strDoWorkId, i, kReports);
    return record->strDoWorkId == ids[1] ? 4 : 3;
  });
  auto* page = AddPage<ZDetailOnlineWorkPage>();
  ShowSubmissions(*page, ids);
  for (const std::string& id : ids) page->UploadOne(id);
  for (const std::string& id : ids) EXPECT_EQ(UploadText(*page->FindRow(id)), "等待中...") << id;

  // The worker holds the first upload: the row learns of it by the UI thread's pump.
  ASSERT_TRUE(PumpUntil([&] { return UploadText(*page->FindRow(ids[0])) == kRunning; }));
  EXPECT_NE(worker.load(), std::this_thread::get_id());
  EXPECT_EQ(UploadText(*page->FindRow(ids[1])), "等待中...");
  firstHeld.Open();

  // The end is the last notice of each: once the rows show it, anything
  // sent before it that overtook it would show instead after the pump.
  ASSERT_TRUE(PumpUntil([&] { return std::ranges::none_of(ids, [&](const std::string& id) { return Busy(*page, id); }); }));
  win::PumpMessages();
  EXPECT_EQ(UploadText(*page->FindRow(ids[0])), kUploaded);
  // A failed upload offers the button again, the failure in the hidden cell.
  EXPECT_EQ(UploadText(*page->FindRow(ids[1])), "上传");
  EXPECT_EQ(page->FindRow(ids[1])->GetUploadStateLabel()->GetText(), kFailed);
  EXPECT_EQ(UploadText(*page->FindRow(ids[2])), kUploaded);
  for (const DoWorkRecord& record : page->GetSubmissions())
    EXPECT_EQ(record.nWorkStatus == kWorkStatusChecked, record.strDoWorkId != ids[1]) << record.strDoWorkId;
  EXPECT_TRUE(toasts_.empty());
}

TEST_F(ListenerHandover, PagesDeletedWithNoticesQueuedOrBeingWalkedAreNeverReached) {
  const std::string id = "dw-held";
  CUploadSocreSynchronizMgr& uploads = GetUserObj().UploadSocreSynchronizMgr();
  Gate resume;
  std::atomic<bool> queued{false};
  std::atomic<bool> walking{false};
  std::atomic<bool> stop{false};
  uploads.SetUploadRoutineForTesting([&](std::int32_t, DoWorkRecord* record) {
    for (int i = 1; i <= 50; ++i) uploads.ReportUploadProgress(record->strDoWorkId, i, 100);
    queued = true;
    resume.Wait();
    // Notices one after another while pages go on the UI thread.
    for (int i = 0; !stop && i < 5000; ++i) {
      uploads.ReportUploadProgress(record->strDoWorkId, i % 100, 100);
      walking = true;
      std::this_thread::yield();
    }
    return 3;
  });
  auto* kept = AddPage<ZDetailOnlineWorkPage>();
  std::vector<ZDetailOnlineWorkPage*> going;
  for (int i = 0; i < 4; ++i) going.push_back(AddPage<ZDetailOnlineWorkPage>());
  for (ZDetailOnlineWorkPage* page : going) ShowSubmissions(*page, {id});
  ShowSubmissions(*kept, {id});
  kept->UploadOne(id);

  // Fifty notices for every page wait in the window's queue.
  ASSERT_TRUE(WaitWithoutPumping([&] { return queued.load(); }));
  DeletePage(going[0]);
  resume.Open();
  ASSERT_TRUE(WaitWithoutPumping([&] { return walking.load(); }));
  // The worker walks the listeners meanwhile: each delete waits for a walk
  // that may hold its page, and the pump between runs what was queued.
  for (std::size_t i = 1; i < going.size(); ++i) {
    DeletePage(going[i]);
    win::PumpMessages();
  }
  stop = true;
  ASSERT_TRUE(PumpUntil([&] { return !Busy(*kept, id); }));
  win::PumpMessages();
  EXPECT_EQ(UploadText(*kept->FindRow(id)), kUploaded);
  EXPECT_EQ(kept->GetSubmissions()[0].nWorkStatus, kWorkStatusChecked);
}

TEST_F(ListenerHandover, CopyReportsReachTheListAndTheCopyPageInOrderAndSkipADeletedPage) {
  // A homework of many files: a report after each.
  const std::string workId = "w-copy";
  const std::string folder = GetHomeworkFolder(kTeacher, 1, workId);
  for (int i = 0; i < 60; ++i) Put(folder + "/Doodle/" + std::to_string(i) + ".png", std::string(512, 'd'));
  sWorkSyncInfo task;
  task.strTitle = "春季第三周作业";
  task.strTarget = "三年级(2)班";
  task.strFolder = folder;
  task.strWorkId = workId;
  task.nKind = ZWorkSynchronizMng::kKindPublished;
  ZWorkSynchronizMng& copies = GetWorkSynchronizMng();
  copies.AddPulledWork(task);
  copied_.push_back(workId);
  const std::string drive = testenv::MakeTempDir("usb");
  ASSERT_EQ(setenv(kRemovableDrivesVariable, drive.c_str(), 1), 0);
  const std::string program = testenv::MakeTempDir("program");
  for (int i = 0; i < 20; ++i) Put(program + "/part" + std::to_string(i), "program");
  ZWorkSynchronizMng::ResetProgramCopiedForTest();
  copies.SetProgramFolder(program);
  copies.SetUserId(kTeacher);
  copies.SetTargetDrive(drive);

  auto* list = AddPage<ZOnLineWorkPage>();
  PublishedWorkRecord batch;
  batch.batchId = 7;
  batch.workName = task.strTitle;
  PublishedWorkTarget target;
  target.workId = workId;
  target.reviceObject = task.strTarget;
  batch.workList.push_back(target);
  list->SetBatchesForTesting({batch});
  list->FillRows();
  auto* copyPage = AddPage<ZSynchronousDataPage>();
  copyPage->RefreshPage();
  auto* goingPage = AddPage<ZSynchronousDataPage>();
  goingPage->RefreshPage();
  CChildrenElement* listRow = list->FindClassRow(batch.batchId, workId);
  ASSERT_NE(listRow, nullptr);
  auto* copyRow = dynamic_cast<CSynchronousDataElement*>(copyPage->GetTaskList()->GetItemAt(0));
  ASSERT_NE(copyRow, nullptr);

  // The teacher copies from the list row's menu.
  driver_->Render();
  ASSERT_TRUE(driver_->Click(driver_->CenterOf(CChildrenElement::kMoreButton)));
  driver_->Pump();
  ASSERT_NE(list->GetCopyPrompt(), nullptr);
  // The program's reports are queued by the time the homework copies.
  ASSERT_TRUE(WaitWithoutPumping([&] {
    sWorkSyncInfo now;
    return copies.FindCopyTask(folder, now) && now.nState >= ZWorkSynchronizMng::kTaskCopying;
  }));
  DeletePage(goingPage);

  // What the rows show after each round of the UI thread: the percent never
  // falls while copying, and nothing follows the end.
  std::vector<std::pair<std::string, std::string>> listSeen;
  std::vector<std::pair<std::string, std::string>> copySeen;
  auto watch = [](std::vector<std::pair<std::string, std::string>>& seen, CLabelUI* state, CLabelUI* percent) {
    std::pair<std::string, std::string> now{state->GetText(), percent->GetText()};
    if (seen.empty() || seen.back() != now) seen.push_back(now);
  };
  ASSERT_TRUE(PumpUntil([&] {
    watch(listSeen, listRow->GetCopyStatusLabel(), listRow->GetCopyPercentLabel());
    watch(copySeen, copyRow->GetStateLabel(), copyRow->GetPercent());
    // The copy stops waiting before its end is told to the rows.
    const auto copying = [](const std::vector<std::pair<std::string, std::string>>& seen) {
      return !seen.empty() && seen.back().first == "拷贝中...";
    };
    return !copies.HasWaitingRequests() && !copying(listSeen) && !copying(copySeen);
  }));
  win::PumpMessages();
  watch(listSeen, listRow->GetCopyStatusLabel(), listRow->GetCopyPercentLabel());
  watch(copySeen, copyRow->GetStateLabel(), copyRow->GetPercent());
  for (const auto* seen : {&listSeen, &copySeen}) {
    ASSERT_FALSE(seen->empty());
    EXPECT_EQ(seen->back(), (std::pair<std::string, std::string>{"拷贝成功", "0%"}));
    int last = -1;
    for (const auto& [state, percent] : *seen) {
      if (state != "拷贝中...") continue;
      const int value = std::stoi(percent);
      EXPECT_GE(value, last) << state << " " << percent;
      last = value;
    }
  }
  EXPECT_TRUE(window_->IsWindowEnabled()) << "the program's copy reached 100";
  EXPECT_TRUE(std::filesystem::exists(drive + StripWorkRoot(folder) + "/Doodle/59.png"));
  EXPECT_TRUE(toasts_.empty());
}

}  // namespace
