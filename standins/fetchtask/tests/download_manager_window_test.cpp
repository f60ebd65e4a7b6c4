// The manager's window on the offscreen host: the rows it shows as records
// come in, what a refused record leaves (nothing), and the close button
// ending the program's loop.
#include "standins/fetchtask/download_manager_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/components/public/download_records.h"
#include "browser/components/public/navcore_messages.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

// Each test opens a new manager window in this process. Its log lines go to log_ instead of a
// file, and WindowDriver reads and clicks its controls.
class ManagerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<fetchtask::DownloadManagerWindow>(
        [this](const std::string& line) { log_.push_back(line); });
    ASSERT_TRUE(window_->Open());
    driver_ = std::make_unique<toolkit::testing::WindowDriver>(*window_);
  }

  // The same synchronous copy-data send as in the process test, aimed at this window's handle.
  LRESULT SendCopy(ULONG_PTR kind, const std::string& bytes) {
    COPYDATASTRUCT data;
    data.dwData = kind;
    data.cbData = static_cast<DWORD>(bytes.size());
    data.lpData = bytes.data();
    return win::SendMessage(window_->GetHWND(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }

  // "(missing)" lets a control that is absent from the layout fail the comparison with a readable
  // value instead of a null dereference.
  std::string Text(const std::string& name) {
    CControlUI* control = driver_->Find(name);
    return control ? control->GetText() : "(missing)";
  }

  std::vector<std::string> log_;
  std::unique_ptr<fetchtask::DownloadManagerWindow> window_;
  std::unique_ptr<toolkit::testing::WindowDriver> driver_;
};

TEST_F(ManagerWindow, ShowsOneRowPerDownloadWithItsPercentAndSize) {
  // The window registers the class and title that the process test searches for, so other
  // processes can reach it.
  EXPECT_EQ(win::FindWindow(navcore::kDownloadManagerClass, navcore::kDownloadManagerTitle), window_->GetHWND());
  EXPECT_EQ(Text("statusText"), "还没有下载任务");

  navcore::DownloadHandOff record;
  record.flag = true;
  record.url = "http://files.example/a.mp3";
  record.savePath = "/home/ann/Downloads/听力 第一课.mp3";
  record.totalBytes = 2 * 1024 * 1024;
  record.startTime = 100;
  EXPECT_EQ(SendCopy(navcore::kMsgDownloadHandOff, *navcore::EncodeHandOff(record)), 1);
  // The record is reused with a new path, total 0 and start time 200, so it becomes a second row.
  record.savePath = "/home/ann/Downloads/b.zip";
  record.totalBytes = 0;
  record.startTime = 200;
  EXPECT_EQ(SendCopy(navcore::kMsgDownloadHandOff, *navcore::EncodeHandOff(record)), 1);
  navcore::DownloadProgress progress;
  progress.percent = 25;
  progress.receivedBytes = 512 * 1024;
  // Start time 100 ties this progress to the first row.
  progress.startTime = 100;
  EXPECT_EQ(SendCopy(navcore::kMsgDownloadProgress, navcore::EncodeProgress(progress)), 1);
  // A done message for start time 200 with 300 bytes received. Like an accepted copy-data record,
  // it is answered with 1.
  EXPECT_EQ(win::SendMessage(window_->GetHWND(), navcore::kMsgDownloadDone, 300, 200), 1);
  // A refused record changes nothing on the screen.
  EXPECT_EQ(SendCopy(navcore::kMsgDownloadHandOff, std::string("\x01\0\0", 3)), 0);

  struct Row {
    const char* name;
    const char* percent;
    const char* size;
  } rows[] = {{"听力 第一课.mp3", "25%", "512 KB / 2.0 MB"}, {"b.zip", "完成", "300 B"}};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].name);
    const std::string n = std::to_string(i);
    EXPECT_EQ(Text("rowName" + n), rows[i].name);
    EXPECT_EQ(Text("rowPercent" + n), rows[i].percent);
    EXPECT_EQ(Text("rowSize" + n), rows[i].size);
  }
  // No third row exists: the refused record added nothing.
  EXPECT_EQ(driver_->Manager().FindControl("rowName2"), nullptr);
  EXPECT_EQ(Text("statusText"), "共 2 个任务，已完成 1 个");
  // Five lines: two hand-offs, the progress, the done message and the refusal.
  ASSERT_EQ(log_.size(), 5u);
  EXPECT_EQ(log_.back(), "refused 11040: not a hand-off record (3 bytes)");
  driver_->SavePng(toolkit::testing::ArtifactPath("download_manager_offscreen.png"));
}

TEST_F(ManagerWindow, TheCloseButtonEndsTheProgram) {
  const HWND hwnd = window_->GetHWND();
  ASSERT_TRUE(driver_->Click("closebtn"));
  // PumpMessages returning false means WM_QUIT arrived, so closing the window ended the message
  // loop.
  EXPECT_FALSE(win::PumpMessages()) << "no WM_QUIT after the window closed";
  EXPECT_FALSE(win::IsWindow(hwnd));
}

}  // namespace
