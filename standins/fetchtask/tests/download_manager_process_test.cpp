// The download manager as the web-logic component meets it: a program of its
// own whose window this test finds by class and title and sends the
// copy-data records and the completion message to, as another process.
// Every message gives one line of its log; malformed ones are refused and
// leave no row. Under a display a screenshot of the window with two rows is
// kept as download_manager.png under $BRELO_TEST_ARTIFACTS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "browser/components/public/download_records.h"
#include "browser/components/public/navcore_messages.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/win/message.h"
#include "platform/win/process.h"
#include "platform/win/window.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

// Each test starts the download manager as a child process, with its log file and screenshot path
// set through environment variables, and reaches its window only by class and title, as a sender
// in another process would.
class DownloadManagerProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh temporary folder for each test, so Log() reads only the lines of this run.
    logPath_ = testenv::MakeTempDir("manager") + "/manager.log";
    shotPath_ = toolkit::testing::ArtifactPath("download_manager.png");
    // A screenshot left from an earlier run is removed first; otherwise the size check further
    // down could pass on an old file.
    std::remove(shotPath_.c_str());
    win::StartOptions options;
    options.environment = {{"BRELO_DOWNLOADMGR_LOG", logPath_}, {"BRELO_DOWNLOADMGR_SHOT", shotPath_}};
    for (auto& variable : testenv::ChildSanitizerEnvironment()) options.environment.push_back(variable);
    process_ = win::Process::Start({testenv::BuildPath(BRELO_DOWNLOAD_MANAGER)}, options);
    ASSERT_TRUE(process_.IsValid()) << "error " << process_.Error();
    // Polls for up to 30 s and stops early if the process has already ended, so a manager that
    // dies at start fails the test at once instead of after the whole timeout.
    ASSERT_TRUE(win::PumpMessagesUntil(
        [&] {
          window_ = win::FindWindow(navcore::kDownloadManagerClass, navcore::kDownloadManagerTitle);
          return window_ != nullptr || process_.Wait(0) == WAIT_OBJECT_0;
        },
        30000));
    ASSERT_NE(window_, nullptr) << "the manager ended or never showed its window";
  }

  void TearDown() override {
    if (!process_.IsValid()) return;
    // A manager still running at this point is killed with exit code 4; the unbounded Wait after
    // it reaps the process in either case.
    if (process_.Wait(0) != WAIT_OBJECT_0) process_.Terminate(4);
    process_.Wait();
  }

  // SendMessage waits for the answer, so the bytes only have to live as long as this call. The
  // manager answers 1 for a record it accepts and 0 for one it refuses.
  LRESULT SendCopy(ULONG_PTR kind, const std::string& bytes) {
    COPYDATASTRUCT data;
    data.dwData = kind;
    data.cbData = static_cast<DWORD>(bytes.size());
    data.lpData = bytes.data();
    return win::SendMessage(window_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }

  // Reads the whole log file again on each call and splits it into lines, because the manager
  // appends to it from its own process.
  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    std::istringstream in(testenv::ReadFile(logPath_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::string logPath_;
  std::string shotPath_;
  win::Process process_;
  HWND window_ = nullptr;
};

TEST_F(DownloadManagerProcess, LogsWhatItIsSentAndRefusesWhatIsMalformed) {
  navcore::DownloadHandOff first;
  first.flag = true;
  first.url = "http://files.example/unit3.pdf";
  first.savePath = "/home/ann/Downloads/第三单元 听力.pdf";
  first.totalBytes = 3 * 1024 * 1024;
  first.startTime = 1765600000;
  // A made-up handle value. It is only carried in the record and appears in the log as host=0x2a.
  first.hostWindow = reinterpret_cast<HWND>(std::uintptr_t{0x2a});
  // The copy keeps the flag and the host window. The address, path, size and start time change,
  // and total -1 is logged as total=-1.
  navcore::DownloadHandOff second = first;
  second.url = "http://files.example/words";
  second.savePath = "/home/ann/Downloads/单词表 (2).xls";
  second.totalBytes = -1;
  second.startTime = 1765600007;
  navcore::DownloadProgress progress;
  progress.speed = 65536;
  progress.percent = 40;
  progress.receivedBytes = 1258291;
  // Progress and done messages find their row by start time, so this progress belongs to the first
  // download.
  progress.startTime = first.startTime;

  const std::string firstBytes = *navcore::EncodeHandOff(first);
  const std::string progressBytes = navcore::EncodeProgress(progress);
  std::string garbled = firstBytes;
  // Byte 1 is a padding byte of the hand-off layout and must be zero; the length stays right, so
  // the refusal comes from the padding alone.
  garbled[1] = 7;  // padding

  struct Step {
    const char* what;
    LRESULT answer;
    std::function<LRESULT()> send;
  } steps[] = {
      {"hand-off", 1, [&] { return SendCopy(navcore::kMsgDownloadHandOff, firstBytes); }},
      {"progress", 1, [&] { return SendCopy(navcore::kMsgDownloadProgress, progressBytes); }},
      {"second hand-off", 1, [&] { return SendCopy(navcore::kMsgDownloadHandOff, *navcore::EncodeHandOff(second)); }},
      {"done", 1, [&] { return win::SendMessage(window_, navcore::kMsgDownloadDone, 5000, second.startTime); }},
      {"short hand-off", 0, [&] { return SendCopy(navcore::kMsgDownloadHandOff, firstBytes.substr(0, 27)); }},
      {"garbled hand-off", 0, [&] { return SendCopy(navcore::kMsgDownloadHandOff, garbled); }},
      {"long progress", 0, [&] { return SendCopy(navcore::kMsgDownloadProgress, progressBytes + "x"); }},
      {"unknown kind", 0, [&] { return SendCopy(7, progressBytes); }},
      {"a bare 2047", 0, [&] { return win::SendMessage(window_, navcore::kMsgDownloadProgress, 0, 0x1000); }},
  };
  // Each step is sent in table order and must get its expected answer. The log lines the steps
  // produce are compared afterwards, in the same order.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(step.send(), step.answer);
  }

  // The log starts with a start line, then one line per step. Each refusal names the message
  // number and the byte count: 27 is one byte short of the 28-byte fixed part of a hand-off, and
  // 21 is one byte past the 20-byte progress record.
  const std::vector<std::string> expected = {
      "start",
      "handoff flag=1 total=3145728 start=1765600000 host=0x2a url=http://files.example/unit3.pdf "
      "path=/home/ann/Downloads/第三单元 听力.pdf",
      "progress speed=65536 percent=40 received=1258291 start=1765600000",
      "handoff flag=1 total=-1 start=1765600007 host=0x2a url=http://files.example/words "
      "path=/home/ann/Downloads/单词表 (2).xls",
      "done received=5000 start=1765600007",
      "refused 11040: not a hand-off record (27 bytes)",
      "refused 11040: not a hand-off record (" + std::to_string(garbled.size()) + " bytes)",
      "refused 2047: not a progress record (21 bytes)",
      "refused copy data 7: unknown kind (20 bytes)",
      "refused 2047: a record must come as copy data",
  };
  std::vector<std::string> log = Log();
  // The picture is taken a moment after the rows last changed ("done"),
  // which on a busy machine can come before the refusals are logged; a
  // sanitized window on such a machine also takes its time to paint.
  const auto pictureAfterDone = [&log] {
    // Looks for the first shot or error line that comes after the done line; log.end() means there
    // is none yet.
    auto line = std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("done ", 0) == 0; });
    return std::find_if(line, log.end(),
                        [](const std::string& l) { return l.rfind("shot ", 0) == 0 || l.rfind("error", 0) == 0; });
  };
  // A screenshot is expected only when DISPLAY is set and not empty.
  const bool screen = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
  if (screen) {
    // Rereads the log for up to 60 s until a shot or error line has followed done.
    EXPECT_TRUE(win::PumpMessagesUntil(
        [&] {
          log = Log();
          return pictureAfterDone() != log.end();
        },
        60000));
    ASSERT_NE(pictureAfterDone(), log.end());
    // If an error line came instead of a shot line, this comparison fails and prints that line.
    EXPECT_EQ(*pictureAfterDone(), "shot " + shotPath_);
    EXPECT_GT(testenv::ReadFile(shotPath_).size(), 1000u) << "no screenshot at " << shotPath_;
    // Shot lines are dropped, so the rest compares with the same expected list whether or not a
    // display is present.
    std::vector<std::string> rest;
    for (const std::string& line : log)
      if (line.rfind("shot ", 0) != 0) rest.push_back(line);
    log = rest;
  }
  EXPECT_EQ(log, expected);

  // Closed as a user closes it, the program ends by itself.
  win::PostMessage(window_, WM_CLOSE, 0, 0);
  // The process must end on its own within 15 s with exit code 0, which leaves TearDown nothing to
  // terminate.
  EXPECT_TRUE(win::PumpMessagesUntil([&] { return process_.Wait(0) == WAIT_OBJECT_0; }, 15000));
  EXPECT_EQ(process_.ExitCode(), 0);
}

}  // namespace
