// The host window living in this test process (offscreen, the tests' page
// manager) and another process, tasklane_block_sender, that sends it
// command blocks by WM_COPYDATA, payloads that are no whole block, and the
// block-carrying messages whose pointers mean nothing here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "browser/host/host_commands.h"
#include "browser/host/pelio_browser.h"
#include "browser/host/tests/fake_pagehost.h"
#include "browser/host/tests/host_test_support.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/process.h"
#include "platform/win/window.h"
#include "testing/test_env.h"

namespace {

using Strings = std::vector<std::string>;

class HostProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = hosttest::MakeProgramFolder();
    record_ = hosttest::LoadFakePagehost(program_);
    ASSERT_NE(record_, nullptr);
    // The main program's window the host watches: without it the host
    // closes itself at its first watch, 2 s in, and a test on a busy
    // machine would find it gone.
    mainFrame_ = win::CreateMessageWindow({std::string(tasklane::kMainFrameClass) + "P", "", nullptr, 0, 0},
                                          [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    ASSERT_NE(mainFrame_, nullptr);
    host_ = new CPelioBrowser();
    host_->SetTitle("选择段落");
    host_->SetProjectName("P");
    host_->SetStartAddress("file:///pages/start.html");
    hwnd_ = host_->Create(nullptr, "P", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 1000, 800);
    ASSERT_NE(hwnd_, nullptr);
    driver_ = std::make_unique<toolkit::testing::WindowDriver>(*host_);
    driver_->Render();
    driver_->Pump();
  }

  void TearDown() override {
    if (hwnd_ && win::IsWindow(hwnd_)) win::DestroyWindow(hwnd_);
    if (mainFrame_) win::DestroyWindow(mainFrame_);
    // The host's window ends the thread's loop as it goes (WM_QUIT): taken
    // here, or every pump of the next case on this thread would stop at once.
    if (!win::PumpMessages()) win::RunMessageLoop();
  }

  // Runs the sender with the ops, answering its sends meanwhile, then lets
  // the host run what it posted itself. The sender's lines.
  Strings RunSender(const Strings& ops) {
    std::string results = testenv::MakeTempDir("sender") + "/results.txt";
    Strings argv{testenv::ExecutableDir() + "/tasklane_block_sender",
                 std::to_string(reinterpret_cast<std::uintptr_t>(hwnd_)), results};
    argv.insert(argv.end(), ops.begin(), ops.end());
    win::StartOptions options;
    options.environment = testenv::ChildSanitizerEnvironment();
    win::Process sender = win::Process::Start(argv, options);
    EXPECT_TRUE(sender.IsValid());
    EXPECT_TRUE(win::PumpMessagesUntil([&] { return sender.Wait(0) == WAIT_OBJECT_0; }, 60000));
    EXPECT_EQ(sender.ExitCode(), 0);
    driver_->Pump();
    EXPECT_TRUE(win::IsWindow(hwnd_)) << "the host window went";
    Strings lines;
    std::string text = testenv::ReadFile(results);
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }

  static Strings Block(std::int32_t command, const std::string& text1, std::int32_t number = -1) {
    return {"block", std::to_string(command), text1, "", std::to_string(number)};
  }
  static Strings Join(std::initializer_list<Strings> parts) {
    Strings all;
    for (const Strings& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  }
  fakepagehost::Page& Page(const std::string& id) {
    fakepagehost::Page* page = record_->FindPage(id);
    EXPECT_NE(page, nullptr) << id;
    static fakepagehost::Page none;
    return page ? *page : none;
  }
  static int Count(const Strings& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  bool LoadingShown() const { return win::HasVisibleFlag(host_->GetLoadingWindow()->GetHWND()); }

  std::string program_;
  fakepagehost::Record* record_ = nullptr;
  CPelioBrowser* host_ = nullptr;
  HWND hwnd_ = nullptr;
  HWND mainFrame_ = nullptr;
  std::unique_ptr<toolkit::testing::WindowDriver> driver_;
};

TEST_F(HostProcessTest, ASenderWorksTheTabsThroughCommandBlocks) {
  // Two pages open; the last is selected.
  EXPECT_EQ(RunSender(Join({Block(10001, "http://a.example/"), Block(10001, "http://b.example/")})),
            (Strings{"answered 0", "answered 0"}));
  EXPECT_EQ(host_->ItemIds(), (Strings{"page-1", "page-2", "page-3"}));
  EXPECT_EQ(host_->SelectedItemId(), "page-3");
  EXPECT_EQ(host_->PendingBlockCount(), 0u);

  // Loaded hides the loading window, loading shows it again.
  RunSender(Block(10010, "page-3"));
  EXPECT_FALSE(LoadingShown());
  EXPECT_EQ(Count(Page("page-3").messages, "2027"), 1);
  RunSender(Block(10009, "page-3"));
  EXPECT_TRUE(LoadingShown());

  // The page shrinks from the bottom.
  RECT container = host_->GetContainerWindow()->GetClientRect();
  RunSender(Block(10007, "page-3", 120));
  RECT page = CWindowWnd::FromHandle(Page("page-3").window)->GetPlacementRect();
  EXPECT_EQ(page.bottom - page.top, container.bottom - container.top - 120);

  // The address goes on to the selected page as a command-10015 block.
  RunSender(Block(10014, "http://tools.example/v1/tools/x?a=1&b=二"));
  EXPECT_EQ(Count(Page("page-3").messages, "copydata:10015:http://tools.example/v1/tools/x?a=1&b=二"), 1);
  EXPECT_EQ(Count(Page("page-2").messages, "copydata:10015:http://tools.example/v1/tools/x?a=1&b=二"), 0);

  // Closing the selected last of three selects the middle one.
  Page("page-2").messages.clear();
  RunSender(Block(10006, "page-3"));
  EXPECT_EQ(host_->ItemIds(), (Strings{"page-1", "page-2"}));
  EXPECT_EQ(host_->SelectedItemId(), "page-2");
  EXPECT_GE(Count(Page("page-2").messages, "2027"), 1);

  // Never the last tab.
  RunSender(Join({Block(10006, "page-1"), Block(10006, "page-2")}));
  EXPECT_EQ(host_->ItemIds(), Strings{"page-2"});
  EXPECT_EQ(host_->PendingBlockCount(), 0u);
}

TEST_F(HostProcessTest, PayloadsThatAreNoWholeBlockChangeNothing) {
  const Strings calls = record_->calls;
  Strings lines = RunSender({"size", "0", "size", "4", "size", "100", "size", "6251", "size", "6253", "size", "12504",
                             "unterminated"});
  // Each send is answered (with 0) and dropped.
  EXPECT_EQ(lines, Strings(7, "answered 0"));
  EXPECT_EQ(record_->calls, calls);
  EXPECT_EQ(host_->ItemIds(), Strings{"page-1"});
  EXPECT_EQ(host_->PendingBlockCount(), 0u);
  // The same channel carries a whole block.
  EXPECT_EQ(RunSender({"size", "6252"}), Strings{"answered 0"});
  EXPECT_EQ(host_->ItemIds(), (Strings{"page-1", "page-2"}));
}

TEST_F(HostProcessTest, BlockMessagesFromAnotherProcessAreDropped) {
  const Strings calls = record_->calls;
  Strings ops;
  for (UINT msg : tasklane::BlockMessages()) {
    ops.insert(ops.end(), {"post", std::to_string(msg), "send", std::to_string(msg)});
  }
  Strings lines = RunSender(ops);
  ASSERT_EQ(lines.size(), ops.size() / 2);
  for (std::size_t i = 1; i < lines.size(); i += 2) EXPECT_EQ(lines[i], "refused") << ops[2 * i + 1];
  EXPECT_EQ(record_->calls, calls);
  EXPECT_EQ(host_->ItemIds(), Strings{"page-1"});
  EXPECT_TRUE(win::IsWindow(hwnd_));
  // A message without a pointer from that process still works: 11044 reloads.
  EXPECT_EQ(RunSender({"send", "11044"}), Strings{"answered 0"});
  EXPECT_EQ(record_->calls.back(), "ReloadItem page-1");
}

}  // namespace
