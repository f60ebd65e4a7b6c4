// What the online list's and the homework tab's tests share: the offscreen
// main frame with the check-homework page in its tab 1, the demo teacher
// signed in against the stand-in, the windows the page opens recorded
// through its openers and the toast hook (a menu answers with the item a
// test chose), and the wait for a page of the list.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "check/check_page_openers.h"
#include "check/job_folder_page.h"
#include "check/online_work_element.h"
#include "check/online_work_page.h"
#include "platform/win/message.h"
#include "ui/auto_msg_box.h"
#include "ui/loading_page.h"
#include "ui/menu.h"
#include "userdata/testing/main_frame_fixture.h"
#include "userdata/tests/user_obj_test_support.h"
#include "userdata/user_obj.h"

namespace online_test {

inline constexpr char kListPath[] = "/v5/vestrawork/getPublishWorkRecords";

struct Opened {
  std::vector<std::string> toasts;
  std::vector<std::string> boxes;
  std::vector<UINT> boxFlags;
  std::vector<UINT> boxMs;
  std::vector<int> prompts;
  std::vector<std::vector<std::pair<UINT, std::string>>> menus;
  std::vector<POINT> menuPoints;  // screen points the menus popped up at
};

class OnlineListTest : public frame_testing::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    if (HasFatalFailure()) return;
    CheckPageOpeners& open = GetCheckPageOpeners();
    open.messageBox = [this](HWND, const std::string&, const std::string& text, UINT flags, UINT ms) {
      opened_.boxes.push_back(text);
      opened_.boxFlags.push_back(flags);
      opened_.boxMs.push_back(ms);
      return boxAnswer_;
    };
    open.prompt = [this](HWND, int mode) {
      opened_.prompts.push_back(mode);
      return 1u;
    };
    open.menu = [this](HWND result, ZMenuUI& menu, POINT at) {
      opened_.menuPoints.push_back(at);
      std::vector<std::pair<UINT, std::string>> items;
      for (int i = 0; i < menu.GetRoot()->GetCount(); ++i) {
        auto* row = dynamic_cast<ZMenuItem*>(menu.GetRoot()->GetItemAt(i));
        if (row) items.emplace_back(static_cast<UINT>(row->GetTag()), row->GetLabel()->GetText());
      }
      opened_.menus.push_back(items);
      if (menuChoice_ >= 0) win::PostMessage(result, WM_MENU_ITEM_CHOSEN, menu.GetMenuId(), menuChoice_);
    };
  }

  void TearDown() override {
    if (window_) GetUserObj().RemoveRegisteredWindow(window_->GetHWND());
    jobs_ = nullptr;
    MainFrameTest::TearDown();
    // The class rows started its worker, which must not outlive main.
    StopNewWorkQueryAgent();
    ResetCheckPageOpeners();
  }

  // The check-homework page in tab 1, shown as the frame shows it: page 1 loaded.
  void OpenList() {
    OpenWithPage(
        [this] {
          jobs_ = new ZJobFolderPage;
          return jobs_;
        },
        1);
    GetUserObj().AddRegisteredWindow(window_->GetHWND());
    jobs_->ShowMyHomeworkPage();
    ASSERT_TRUE(WaitForLoad(0));
  }

  ZOnLineWorkPage* Page() const { return jobs_->GetOnlinePage(); }

  std::size_t Count(UINT message) const {
    std::size_t n = 0;
    for (UINT m : window_->programMessages) n += m == message;
    return n;
  }

  // Waits for the 0x7FB after `before` of them and for the waiting page to go.
  bool WaitForLoad(std::size_t before) {
    const bool loaded = userdata_test::PumpUntil(
        [&] { return Count(ZOnLineWorkPage::kMsgListLoaded) > before && !Page()->GetLoadingPage()->IsVisible(); },
        std::chrono::seconds(30));
    driver_->Render();
    return loaded;
  }

  // The batch of that name on the shown page and its first class row.
  const PublishedWorkRecord* Batch(const std::string& name) const {
    for (const PublishedWorkRecord& batch : Page()->GetBatches())
      if (batch.workName == name) return &batch;
    return nullptr;
  }
  CChildrenElement* FirstClassRow(const PublishedWorkRecord& batch) const {
    return Page()->FindClassRow(batch.batchId, batch.workList.at(0).workId);
  }

  // 取消 of a row that shows a waiting delete: its actions again, and no
  // toast (a refused cancel says so).
  void CancelWaitingDelete(CWorkStateRow& row, const char* stopName) {
    ASSERT_EQ(row.GetStatusLabel()->GetText(), "等待中...");
    ASSERT_EQ(row.GetStopButton()->GetName(), stopName);
    ClickControl(row.GetStopButton());
    EXPECT_TRUE(ShowsActions(row));
    EXPECT_TRUE(opened_.toasts.empty()) << "the cancel was refused";
  }
  // The actions shown and no progress, whether its box was built or not.
  static bool ShowsActions(CWorkStateRow& row) {
    return row.GetActionBox()->IsVisible() && !(row.HasProgressBox() && row.GetProgressBox()->IsVisible());
  }

  // A row as a finished delete leaves it: its actions under "删除成功", the
  // toast that says so, and its folder gone.
  void ExpectShownDeleted(CWorkStateRow& row, const std::string& folder) const {
    EXPECT_EQ(row.GetStatusLabel()->GetText(), "删除成功");
    EXPECT_TRUE(row.GetActionBox()->IsVisible());
    EXPECT_FALSE(row.GetProgressBox()->IsVisible());
    EXPECT_EQ(opened_.toasts, std::vector<std::string>{"删除成功"});
    EXPECT_FALSE(std::filesystem::exists(folder));
  }

  // A click of a row's control as the toolkit reports it.
  void ClickControl(CControlUI* control) {
    driver_->Manager().SendNotify(control, "click");
    driver_->Pump();
  }

  Opened opened_;
  ScopedAutoMessageHook toastHook_{[this](HWND, const std::string& text, UINT) { opened_.toasts.push_back(text); }};
  UINT boxAnswer_ = 1;
  LPARAM menuChoice_ = -1;
  ZJobFolderPage* jobs_ = nullptr;
};

}  // namespace online_test
