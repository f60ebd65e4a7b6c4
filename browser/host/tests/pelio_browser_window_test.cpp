// The host window on the offscreen host with the tests' page manager: the
// component manager (the build's libplugbay.so) loads libPagehost.so from
// a program folder the test makes, whose page windows record what the host
// sends them. Tabs, the loading window, the command blocks, keys, the close
// button, the watch timer and resizing.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "browser/components/public/helper.h"
#include "browser/host/pelio_browser.h"
#include "browser/host/tests/fake_pagehost.h"
#include "browser/host/tests/host_test_support.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/container.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "testing/test_env.h"

namespace {

using hosttest::Block;
using toolkit::testing::ScopedManualClock;
using toolkit::testing::WindowDriver;

// The default start address, which the page manager records in its CreateFirstPage call.
constexpr const char* kStart = "file:///pages/start.html";

// SetUp only prepares the folder and the record; each test then calls Open itself, so it can first
// set keepWatchedWindow_, refuse the interface or make a main window.
class HostWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = hosttest::MakeProgramFolder();
    record_ = hosttest::LoadFakePagehost(program_);
    ASSERT_NE(record_, nullptr);
  }

  // The host window goes first, then the helper windows, then the queue is drained of the WM_QUIT
  // the host leaves behind.
  void TearDown() override {
    if (hwnd_ && win::IsWindow(hwnd_)) win::DestroyWindow(hwnd_);
    if (mainFrame_) win::DestroyWindow(mainFrame_);
    if (watched_) win::DestroyWindow(watched_);
    // The host's window ends the thread's loop as it goes (WM_QUIT): taken
    // here, or every pump of the next case on this thread would stop at once.
    if (!win::PumpMessages()) win::RunMessageLoop();
  }

  // The host window as main makes it, laid out once ("windowinit").
  CPelioBrowser* Open(const std::string& project = "P", const std::string& start = kStart) {
    // Made before the host so that its first watch already finds it.
    if (keepWatchedWindow_) {
      // The main program's window of this project: without it the host
      // closes itself at its first watch, 2 s in, under a slow run.
      watched_ = win::CreateMessageWindow({std::string(tasklane::kMainFrameClass) + project, "", nullptr, 0, 0},
                                          [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
      EXPECT_NE(watched_, nullptr);
    }
    host_ = new CPelioBrowser();
    host_->SetTitle("选择单词");
    host_->SetProjectName(project);
    host_->SetStartAddress(start);
    // The project name is also the window's title, and the window is 1000 by 800.
    hwnd_ = host_->Create(nullptr, project, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 0, 1000, 800);
    EXPECT_NE(hwnd_, nullptr);
    // A null result lets ASSERT_TRUE(Open()) stop the test.
    if (!hwnd_) return nullptr;
    driver_ = std::make_unique<WindowDriver>(*host_);
    // One render and one pump lay the window out and run what it posted to itself during creation.
    driver_->Render();
    driver_->Pump();
    return host_;
  }

  // A window of the main program's class, empty title, recording what it gets.
  void MakeMainFrame(const std::string& className) {
    mainFrame_ = win::CreateMessageWindow({className, "", nullptr, 0, 0},
                                          [this](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
                                            // Only the host's closing message is recorded, with
                                            // its wParam; everything else is ignored.
                                            if (msg == tasklane::kMsgHostClosing) mainFrameGot_.push_back(w);
                                            (void)h;
                                            (void)l;
                                            return 0;
                                          });
    ASSERT_NE(mainFrame_, nullptr);
  }

  // A block through WM_COPYDATA as another program sends it, then the
  // host's own 11047 (and 3030) handled.
  void SendBlock(const std::string& bytes) {
    COPYDATASTRUCT data;
    data.cbData = static_cast<DWORD>(bytes.size());
    data.lpData = bytes.data();
    // A WM_COPYDATA with a block is answered with 0 at once; the command itself runs from a posted
    // copy, which the pump afterwards handles.
    EXPECT_EQ(win::SendMessage(hwnd_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0);
    driver_->Pump();
  }
  void Send(std::int32_t command, const std::string& text1 = "", const std::string& text2 = "",
            std::int32_t number = -1) {
    SendBlock(Block(command, text1, text2, number));
  }

  // When no page has the id, the expectation fails and a shared static empty page is returned, so
  // the test goes on without dereferencing null; changes made to that page persist between calls.
  fakepagehost::Page& Page(const std::string& id) {
    fakepagehost::Page* page = record_->FindPage(id);
    EXPECT_NE(page, nullptr) << id;
    static fakepagehost::Page none;
    return page ? *page : none;
  }
  static int Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  std::vector<std::string> Ids() const { return host_->ItemIds(); }
  // A host with no loading window counts as not showing it.
  bool LoadingShown() const {
    return host_->GetLoadingWindow() && win::HasVisibleFlag(host_->GetLoadingWindow()->GetHWND());
  }

  std::string program_;
  fakepagehost::Record* record_ = nullptr;
  CPelioBrowser* host_ = nullptr;  // deletes itself with its window
  HWND hwnd_ = nullptr;
  std::unique_ptr<WindowDriver> driver_;
  HWND mainFrame_ = nullptr;
  std::vector<WPARAM> mainFrameGot_;
  bool keepWatchedWindow_ = true;  // false for the test of the watch itself
  HWND watched_ = nullptr;
};

using Strings = std::vector<std::string>;

// The first page exists right after Open: the page manager got the container window first and then
// the start address, in that order, and the container is a child of the host window.
TEST_F(HostWindowTest, StartsWithTheFirstPageInTheSkinsTab) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(win::GetClassName(hwnd_), "pelioVestraBrowser");
  EXPECT_EQ(record_->calls, (Strings{"SetContainerWindow", std::string("CreateFirstPage ") + kStart}));
  ASSERT_NE(host_->GetContainerWindow(), nullptr);
  EXPECT_EQ(record_->container, host_->GetContainerWindow()->GetHWND());
  EXPECT_EQ(record_->hostWindow, hwnd_);
  EXPECT_EQ(win::GetParent(record_->container), hwnd_);
  EXPECT_EQ(Ids(), Strings{"page-1"});
  EXPECT_EQ(host_->SelectedItemId(), "page-1");
  EXPECT_TRUE(host_->IsItemLoading("page-1"));
  auto* first = driver_->Find<COptionUI>("WEBITEM_0");
  ASSERT_NE(first, nullptr);
  // The skin's tab is named with index 0 but carries the user data "WEBITEM_10001".
  EXPECT_EQ(first->GetUserData(), "WEBITEM_10001");
  EXPECT_EQ(driver_->Find("ITEMC_0")->GetUserData(), "ITEMC_10001");
  EXPECT_EQ(driver_->Find<CLabelUI>("labtitle")->GetText(), "选择单词");
  EXPECT_EQ(host_->GetWindowStyle() & WS_THICKFRAME, 0u);
  // With no main program window at start, the host keeps none.
  EXPECT_EQ(host_->MainWindow(), nullptr);
}

TEST_F(HostWindowTest, OpenCommandsAddSelectedTabs) {
  ASSERT_TRUE(Open());
  auto* strip = driver_->Find<CContainerUI>("HorizontalLayoutUI_select_tab_parent");
  ASSERT_NE(strip, nullptr);
  const int before = strip->GetCount();
  // The second text reaches OpenItem after the '|'.
  Send(10001, "http://a.example/", "extra");
  // The same through the in-process message with a block behind lParam.
  hostcmd::HostCommandBlock block;
  block.text1 = "http://b.example/";
  win::SendMessage(hwnd_, tasklane::kMsgOpenPage, 0, reinterpret_cast<LPARAM>(&block));
  Send(11051, "http://c.example/");
  // Each route opens a new item and selects it, so the last one opened, page-4, is selected.
  EXPECT_EQ(Ids(), (Strings{"page-1", "page-2", "page-3", "page-4"}));
  EXPECT_EQ(host_->SelectedItemId(), "page-4");
  EXPECT_EQ(Count(record_->calls, "OpenItem http://a.example/|extra"), 1);
  EXPECT_EQ(Count(record_->calls, "OpenItem http://b.example/|"), 1);
  // A tab and a separator each, before what followed the skin's tab.
  EXPECT_EQ(strip->GetCount(), before + 6);
  // With tab and separator pairs, index 4 is the third tab counting the skin's; it carries the
  // user data WEBITEM_2 and is in the tabs' group.
  auto* thirdTab = dynamic_cast<CContainerUI*>(strip->GetItemAt(4));
  ASSERT_NE(thirdTab, nullptr);
  auto* third = dynamic_cast<COptionUI*>(thirdTab->GetItemAt(0));
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetUserData(), "WEBITEM_2");
  EXPECT_EQ(third->GetGroup(), "item_group");
  int selected = 0;
  // The skin's tab is no longer selected once a later tab of the same group is.
  for (const char* name : {"WEBITEM_0"}) selected += driver_->Find<COptionUI>(name)->IsSelected() ? 1 : 0;
  EXPECT_EQ(selected, 0);
}

TEST_F(HostWindowTest, APageTheManagerRefusesGetsNoTab) {
  ASSERT_TRUE(Open());
  Send(10001, record_->refusedAddress);
  // The manager is still asked to open the address; only the missing page keeps a tab from being
  // added.
  EXPECT_EQ(Count(record_->calls, "OpenItem " + record_->refusedAddress + "|"), 1);
  EXPECT_EQ(Ids(), Strings{"page-1"});
}

// For each route a fresh page is opened, an unknown id closes nothing, the opened page closes and
// selection falls back to page-1, and page-1 itself is never closed.
TEST_F(HostWindowTest, EveryCloseCommandClosesButNeverTheLastTab) {
  ASSERT_TRUE(Open());
  // 10006, 10013 and 11046 by WM_COPYDATA; 11025 and 11046 with a block in-process.
  struct Case {
    std::int32_t command;
    UINT message;  // 0: WM_COPYDATA
  };
  // A zero message means WM_COPYDATA carrying the command; a zero command means the private
  // message with a block pointer in lParam.
  const Case cases[] = {{10006, 0}, {10013, 0}, {11046, 0}, {0, 11025}, {0, 11046}};
  auto close = [&](const Case& c, const std::string& id) {
    if (c.message) {
      hostcmd::HostCommandBlock block;
      block.text1 = id;
      win::SendMessage(hwnd_, c.message, 0, reinterpret_cast<LPARAM>(&block));
      driver_->Pump();
    } else {
      Send(c.command, id);
    }
  };
  for (const Case& c : cases) {
    // The trace shows whichever of the two numbers is set.
    SCOPED_TRACE(c.command ? c.command : static_cast<std::int32_t>(c.message));
    Send(10001, "http://a.example/");
    std::string opened = Ids().back();
    close(c, "page-99");  // names no item
    EXPECT_EQ(Ids(), (Strings{"page-1", opened}));
    close(c, opened);
    EXPECT_EQ(Ids(), Strings{"page-1"});
    EXPECT_EQ(host_->SelectedItemId(), "page-1");
    close(c, "page-1");  // the last one stays
    EXPECT_EQ(Ids(), Strings{"page-1"});
  }
}

// Closing the selected last tab selects its predecessor, and only the newly selected page receives
// 2027.
TEST_F(HostWindowTest, ClosingTheSelectedLastOfThreeSelectsTheMiddleOne) {
  ASSERT_TRUE(Open());
  Send(10001, "http://a.example/");
  Send(10001, "http://b.example/");
  ASSERT_EQ(host_->SelectedItemId(), "page-3");
  Page("page-2").messages.clear();
  Send(10006, "page-3");
  EXPECT_EQ(Ids(), (Strings{"page-1", "page-2"}));
  EXPECT_EQ(host_->SelectedItemId(), "page-2");
  EXPECT_GE(Count(Page("page-2").messages, "2027"), 1);
  EXPECT_EQ(Count(Page("page-1").messages, "2027"), 0);
  // The successor was loading: the loading window shows for it.
  EXPECT_TRUE(LoadingShown());
}

TEST_F(HostWindowTest, ClosingTheSelectedFirstTabSelectsTheNextOne) {
  ASSERT_TRUE(Open());
  Send(10001, "http://a.example/");
  Send(10001, "http://b.example/");
  // Select the first tab as a click would.
  for (const char* name : {"WEBITEM_0"}) driver_->Find<COptionUI>(name)->Selected(true);
  ASSERT_EQ(host_->SelectedItemId(), "page-1");
  // page-2 is marked loaded first, so after it takes over the selection the loading window stays
  // hidden.
  Send(10010, "page-2");  // loaded: the loading window hides with it
  Send(10006, "page-1");
  EXPECT_EQ(Ids(), (Strings{"page-2", "page-3"}));
  EXPECT_EQ(host_->SelectedItemId(), "page-2");
  EXPECT_FALSE(LoadingShown());
}

TEST_F(HostWindowTest, ShrinkMovesThePageWindowUpFromTheBottom) {
  ASSERT_TRUE(Open());
  RECT container = host_->GetContainerWindow()->GetClientRect();
  CWindowWnd* page = CWindowWnd::FromHandle(Page("page-1").window);
  ASSERT_NE(page, nullptr);
  struct Case {
    std::int32_t number;
    int height;
  };
  const int full = container.bottom - container.top;
  // Trace: 0 and -50 leave the full height; full + 10 shrinks to 0 rather than below it; 100
  // leaves full - 100. The top, left and width never change.
  for (Case c : {Case{0, full}, Case{-50, full}, Case{full + 10, 0}, Case{100, full - 100}}) {
    Send(10007, "page-1", "", c.number);
    RECT rc = page->GetPlacementRect();
    EXPECT_EQ(rc.left, 0) << c.number;
    EXPECT_EQ(rc.top, 0) << c.number;
    EXPECT_EQ(rc.right - rc.left, container.right - container.left) << c.number;
    EXPECT_EQ(rc.bottom - rc.top, c.height) << c.number;
  }
  // An identifier of no item moves nothing.
  Send(10007, "page-9", "", 10);
  // The bottom stays where the last case left it, full - 100.
  EXPECT_EQ(page->GetPlacementRect().bottom, full - 100);
}

TEST_F(HostWindowTest, LoadingShowsAndLoadedHidesTheLoadingWindow) {
  ASSERT_TRUE(Open());
  ASSERT_NE(host_->GetLoadingWindow(), nullptr);
  EXPECT_TRUE(LoadingShown());
  Page("page-1").messages.clear();
  // An unknown id leaves both the window and page-1's loading state as they were.
  Send(10010, "page-9");  // no such item
  EXPECT_TRUE(LoadingShown());
  EXPECT_TRUE(host_->IsItemLoading("page-1"));
  Send(10010, "page-1");
  EXPECT_FALSE(LoadingShown());
  EXPECT_FALSE(host_->IsItemLoading("page-1"));
  // The page is told once when it is marked loaded.
  EXPECT_EQ(Count(Page("page-1").messages, "2027"), 1);
  Send(10009, "page-9");
  EXPECT_FALSE(LoadingShown());
  Send(10009, "page-1");
  EXPECT_TRUE(LoadingShown());
  EXPECT_TRUE(host_->IsItemLoading("page-1"));
  // The in-process messages do the same.
  hostcmd::HostCommandBlock block;
  block.text1 = "page-1";
  // The in-process loaded message is checked after a pump; the loading message below takes effect
  // during its own send.
  win::SendMessage(hwnd_, tasklane::kMsgLoaded, 0, reinterpret_cast<LPARAM>(&block));
  driver_->Pump();
  EXPECT_FALSE(LoadingShown());
  win::SendMessage(hwnd_, tasklane::kMsgLoading, 0, reinterpret_cast<LPARAM>(&block));
  EXPECT_TRUE(LoadingShown());
}

TEST_F(HostWindowTest, ForwardAddressSendsA10015BlockToTheSelectedPage) {
  ASSERT_TRUE(Open());
  Send(10001, "http://a.example/");
  // An empty address is not forwarded, which is why page-2 ends up with exactly one message.
  Send(10014, "");  // no address: nothing
  Send(10014, "http://tools.example/v1/tools/页");
  EXPECT_EQ(Page("page-2").messages, Strings{"copydata:10015:http://tools.example/v1/tools/页"});
  EXPECT_EQ(Count(Page("page-1").messages, "copydata:10015:http://tools.example/v1/tools/页"), 0);
  EXPECT_EQ(host_->PendingBlockCount(), 0u);
  // Forwarding also brings the host window to the foreground.
  EXPECT_EQ(win::GetForegroundWindow(), hwnd_);
  // The in-process message forwards as well.
  hostcmd::HostCommandBlock block;
  block.text1 = "http://x.example/";
  win::SendMessage(hwnd_, tasklane::kMsgForwardAddress, 0, reinterpret_cast<LPARAM>(&block));
  // The in-process forward reaches the selected page during the send, without a pump.
  EXPECT_EQ(Page("page-2").messages.back(), "copydata:10015:http://x.example/");
}

TEST_F(HostWindowTest, PassOnHandsBothTextsToThePageManager) {
  ASSERT_TRUE(Open());
  // The two texts reach the page manager joined by '|'.
  Send(10011, "eins", "zwei");
  EXPECT_EQ(record_->calls.back(), "PassCommand eins|zwei");
}

TEST_F(HostWindowTest, CommandsWithoutEffectChangeNothing) {
  ASSERT_TRUE(Open());
  Send(10001, "http://a.example/");
  driver_->Pump();
  // A snapshot of everything observable, compared once every command and message below has been
  // sent.
  const Strings calls = record_->calls;
  const Strings ids = Ids();
  const Strings page2 = Page("page-2").messages;
  const bool loading = LoadingShown();
  // 12345 appears in no mapping; -1 and 10015 map to no action.
  for (std::int32_t command : {10002, 10003, 10004, 10005, 10008, 10015, 10000, 12345, -1}) {
    Send(command, "page-2", "http://a.example/", 5);
  }
  hostcmd::HostCommandBlock block;
  block.text1 = "page-2";
  for (UINT msg : {tasklane::kMsgTitle, 3029u, 11029u, 11030u, 11032u, 11034u, 11035u}) {
    win::SendMessage(hwnd_, msg, 0, reinterpret_cast<LPARAM>(&block));
  }
  driver_->Pump();
  EXPECT_EQ(record_->calls, calls);
  EXPECT_EQ(Ids(), ids);
  EXPECT_EQ(Page("page-2").messages, page2);
  EXPECT_EQ(LoadingShown(), loading);
  EXPECT_EQ(host_->PendingBlockCount(), 0u);
}

TEST_F(HostWindowTest, PayloadsThatAreNoWholeBlockAreDropped) {
  ASSERT_TRUE(Open());
  const Strings calls = record_->calls;
  std::string whole = Block(10001, "http://a.example/");
  std::string unterminated = whole;
  // Setting every unit of the first text field makes it unterminated while the size stays right.
  for (std::size_t i = 0; i < hostcmd::kTextUnits; ++i) unterminated[4 + 2 * i] = 'x';
  for (const std::string& bytes : {whole.substr(0, 100), whole.substr(0, hostcmd::kBlockSize - 1),
                                   whole + std::string(1, '\0'), whole + whole, unterminated, std::string()}) {
    SendBlock(bytes);
  }
  // None of the six payloads reached the page manager or queued a copy.
  EXPECT_EQ(record_->calls, calls);
  EXPECT_EQ(Ids(), Strings{"page-1"});
  EXPECT_EQ(host_->PendingBlockCount(), 0u);
  // The same window still accepts a whole block afterwards, so the drops left nothing broken.
  SendBlock(whole);
  EXPECT_EQ(Ids(), (Strings{"page-1", "page-2"}));
}

TEST_F(HostWindowTest, CopiesStillQueuedWhenTheWindowGoesAreFreedWithIt) {
  ASSERT_TRUE(Open());
  std::string bytes = Block(10001, "http://a.example/");
  COPYDATASTRUCT data;
  data.cbData = static_cast<DWORD>(bytes.size());
  data.lpData = bytes.data();
  // Three sends before any pump: each is answered at once and leaves a queued copy.
  for (int i = 0; i < 3; ++i) win::SendMessage(hwnd_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  // Answered at once; the command waits for the posted copy.
  EXPECT_EQ(host_->PendingBlockCount(), 3u);
  EXPECT_EQ(Ids(), Strings{"page-1"});
  // Gone before its posts run: the copies go with the window (the
  // sanitizer build reports any that would not), and the posts find no window.
  win::DestroyWindow(hwnd_);
  driver_->Pump();
  EXPECT_FALSE(win::IsWindow(hwnd_));
  EXPECT_EQ(Count(record_->calls, "OpenItem http://a.example/|"), 0);
}

TEST_F(HostWindowTest, TheProgramCommandPassesShellCharactersLiterally) {
  ASSERT_TRUE(Open());
  std::string folder = testenv::MakeTempDir("run");
  std::string program = hosttest::RecordingProgram(folder);
  // The program comes as the first text and its parameters as the second, which are split into
  // words without a shell.
  Send(10012, program, "; $(x) `y` \"a b\"");
  EXPECT_EQ(hosttest::WaitForFile(folder + "/args.txt"), ";\n$(x)\n`y`\na b\n");
}

TEST_F(HostWindowTest, ReloadAndDevToolsGoToTheSelectedPage) {
  ASSERT_TRUE(Open());
  Send(10001, "http://a.example/");
  // F5 reloads the selected page, page-2, and does so during the send.
  win::SendMessage(hwnd_, WM_KEYDOWN, 0x74, 0);  // F5
  EXPECT_EQ(record_->calls.back(), "ReloadItem page-2");
  // The entry is removed so that the next check sees a reload of its own.
  record_->calls.pop_back();
  win::SendMessage(hwnd_, tasklane::kMsgReload, 0, 0);
  EXPECT_EQ(record_->calls.back(), "ReloadItem page-2");
  // F12 reaches the page only after the pump, and only the selected page gets 11037.
  win::SendMessage(hwnd_, WM_KEYDOWN, 0x7B, 0);  // F12
  driver_->Pump();
  EXPECT_EQ(Count(Page("page-2").messages, "11037"), 1);
  EXPECT_EQ(Count(Page("page-1").messages, "11037"), 0);
}

TEST_F(HostWindowTest, TheCloseButtonTellsAMainWindowFoundAtStart) {
  // With a window of class "ZMainFrame" (exactly) when the host starts.
  MakeMainFrame("ZMainFrame");
  ASSERT_TRUE(Open());
  EXPECT_EQ(host_->MainWindow(), mainFrame_);
  ASSERT_TRUE(driver_->Click("button_close"));
  driver_->Pump();
  EXPECT_FALSE(win::IsWindow(hwnd_));
  // Before the window goes, the main window gets the closing message with wParam 2 and every item
  // is closed.
  EXPECT_EQ(mainFrameGot_, std::vector<WPARAM>{2});
  EXPECT_EQ(Count(record_->calls, "CloseItems all"), 1);
}

TEST_F(HostWindowTest, TheCloseButtonTellsNoOneWithoutAMainWindowAtStart) {
  ASSERT_TRUE(Open());
  // A main window that comes later is not the one found at start.
  MakeMainFrame("ZMainFrame");
  ASSERT_TRUE(driver_->Click("button_close"));
  driver_->Pump();
  EXPECT_FALSE(win::IsWindow(hwnd_));
  EXPECT_TRUE(mainFrameGot_.empty());
}

TEST_F(HostWindowTest, TheWatchTimerClosesTheWindowWhenTheMainProgramGoes) {
  keepWatchedWindow_ = false;
  ScopedManualClock clock;
  // The main window of project P, the only one the watch accepts.
  MakeMainFrame("ZMainFrameP");
  ASSERT_TRUE(Open("P"));
  // The first tick finds the main window, so the host stays.
  clock.Advance(tasklane::kWatchTimerMs);
  driver_->Pump();
  ASSERT_TRUE(win::IsWindow(hwnd_));
  win::DestroyWindow(mainFrame_);
  mainFrame_ = nullptr;
  // One millisecond short of the second tick, so nothing is checked yet.
  clock.Advance(tasklane::kWatchTimerMs - 1);
  driver_->Pump();
  // Each tick looks; a window of another project does not count.
  MakeMainFrame("ZMainFrameQ");
  EXPECT_TRUE(win::IsWindow(hwnd_));
  // The second tick finds no window of project P; one of project Q does not count, and the host
  // closes.
  clock.Advance(1);
  driver_->Pump();
  EXPECT_FALSE(win::IsWindow(hwnd_));
}

TEST_F(HostWindowTest, ResizingTellsThePagesAndPlacesTheChildWindows) {
  ASSERT_TRUE(Open());
  Send(10001, "http://a.example/");
  for (const char* id : {"page-1", "page-2"}) Page(id).messages.clear();
  // Each page is told 2025 and then 2026 with lParam 1, in that order.
  host_->ResizeClient(900, 700);
  driver_->Pump();
  for (const char* id : {"page-1", "page-2"}) {
    EXPECT_EQ(Page(id).messages, (Strings{"2025", "2026:1"})) << id;
  }
  RECT container = host_->GetContainerWindow()->GetPlacementRect();
  // For the 900 by 700 client the container keeps a 5-pixel margin at each side, starts under the
  // 50-pixel caption and ends 20 pixels above the bottom: (5, 50) to (895, 680).
  EXPECT_EQ(container.left, 5);
  EXPECT_EQ(container.top, 50);
  EXPECT_EQ(container.right, 895);
  EXPECT_EQ(container.bottom, 680);
  RECT loading = host_->GetLoadingWindow()->GetPlacementRect();
  // The loading window covers nearly the whole area under the caption: (1, 50) to (899, 699).
  EXPECT_EQ(loading.left, 1);
  EXPECT_EQ(loading.top, 50);
  EXPECT_EQ(loading.right, 899);
  EXPECT_EQ(loading.bottom, 699);
  // A fresh render places the caption across the full new width.
  driver_->Render();
  RECT caption = driver_->Find("HorizontalLayoutUI_float_caption")->GetPos();
  EXPECT_EQ(caption.left, 0);
  EXPECT_EQ(caption.top, 0);
  EXPECT_EQ(caption.right, 900);
  EXPECT_EQ(caption.bottom, 50);
}

TEST_F(HostWindowTest, NullBlocksWriteTheirHandlersLine) {
  ASSERT_TRUE(Open());
  struct Case {
    UINT msg;
    const char* line;  // empty: nothing is written
  };
  const Case cases[] = {
      {11051, "[CPelioBrowser::OnCopyDataOpenUrl][data为空!]"},
      {11031, "[CPelioBrowser::OnCopyDataTitleChange][data为空!]"},
      {11025, "[CPelioBrowser::OnCopyDataCloseWeb][data为空!]"},
      {11046, "[CPelioBrowser::OnCopyDataCloseWeb][data为空!]"},
      {11037, "[CPelioBrowser::OnCopyDataShowDevTools][data为空!]"},
      {11042, ""},
      {11043, ""},
      {11052, ""},
      {11047, ""},
  };
  for (const Case& c : cases) {
    std::string before = hosttest::ReadBrowserLog();
    // lParam 0: no block behind the message.
    win::SendMessage(hwnd_, c.msg, 0, 0);
    driver_->Pump();
    // The log only grows, so whatever lies beyond its earlier length is what this message wrote.
    std::string added = hosttest::ReadBrowserLog().substr(before.size());
    if (*c.line) {
      EXPECT_NE(added.find(c.line), std::string::npos) << c.msg << ": " << added;
      // Each written line also carries a marker naming the file.
      EXPECT_NE(added.find("[FILE:"), std::string::npos) << c.msg;
    } else {
      EXPECT_EQ(added, "") << c.msg;
    }
  }
  // No null block opened or closed anything.
  EXPECT_EQ(Ids(), Strings{"page-1"});
}

TEST_F(HostWindowTest, WithoutThePageManagersInterfaceTheWindowShowsItsSkinOnly) {
  // The page manager's QueryInterface then refuses its interface, before the host is created.
  record_->refuseInterface = true;
  ASSERT_TRUE(Open());
  EXPECT_EQ(host_->GetPagehost(), nullptr);
  // The host logs the missing page manager under its component-loading method.
  EXPECT_NE(hosttest::ReadBrowserLog().find("[CPelioBrowser::LoadComponent][m_pagehost为空!]"), std::string::npos);
  EXPECT_TRUE(record_->calls.empty());
  EXPECT_EQ(host_->GetContainerWindow(), nullptr);
  Send(10001, "http://a.example/");
  win::SendMessage(hwnd_, WM_KEYDOWN, 0x74, 0);
  EXPECT_TRUE(record_->calls.empty());
  // Without a page manager, opening a page and F5 do nothing, and there are no items.
  EXPECT_TRUE(Ids().empty());
  EXPECT_EQ(host_->PendingBlockCount(), 0u);
  // Its own close button still ends it.
  ASSERT_TRUE(driver_->Click("button_close"));
  driver_->Pump();
  EXPECT_FALSE(win::IsWindow(hwnd_));
}

TEST_F(HostWindowTest, APaymentPageShowsWithoutATab) {
  // The first page is still created with this address.
  ASSERT_TRUE(Open("P", "https://pay.brelo.example/order?id=7"));
  EXPECT_EQ(record_->calls.back(), "CreateFirstPage https://pay.brelo.example/order?id=7");
  // With this start address the skin's tab item is hidden and no item id is listed.
  EXPECT_FALSE(driver_->Find("HorizontalLayoutUI_select_tab_item")->IsVisible());
  EXPECT_TRUE(Ids().empty());
}

TEST_F(HostWindowTest, MaximisingSwapsTheCaptionButtonsAndFillsTheWorkArea) {
  ASSERT_TRUE(Open());
  Send(10001, "http://a.example/");
  Page("page-2").messages.clear();
  auto* max = driver_->Find<CButtonUI>("button_max");
  auto* restore = driver_->Find<CButtonUI>("button_restore");
  ASSERT_TRUE(max && restore);
  EXPECT_TRUE(max->IsVisible());
  EXPECT_FALSE(restore->IsVisible());
  const RECT before = host_->GetWindowRect();
  // Maximising swaps which of the two caption buttons shows, fills the host's work area and tells
  // the selected page 2027.
  win::SendMessage(hwnd_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  driver_->Pump();
  EXPECT_TRUE(win::IsZoomed(hwnd_));
  EXPECT_FALSE(max->IsVisible());
  EXPECT_TRUE(restore->IsVisible());
  EXPECT_EQ(host_->GetWindowRect(), host_->GetHost()->GetWorkArea());
  EXPECT_EQ(Count(Page("page-2").messages, "2027"), 1);
  win::SendMessage(hwnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
  driver_->Pump();
  EXPECT_FALSE(win::IsZoomed(hwnd_));
  EXPECT_TRUE(max->IsVisible());
  EXPECT_FALSE(restore->IsVisible());
  // Back where it was before.
  EXPECT_EQ(host_->GetWindowRect(), before);
  EXPECT_EQ(Count(Page("page-2").messages, "2027"), 2);
}

TEST_F(HostWindowTest, TheSystemCloseCommandClosesTheWindow) {
  ASSERT_TRUE(Open());
  // The system close command returns 0 and closes every item before the window goes.
  EXPECT_EQ(win::SendMessage(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  driver_->Pump();
  EXPECT_FALSE(win::IsWindow(hwnd_));
  EXPECT_EQ(Count(record_->calls, "CloseItems all"), 1);
}

TEST_F(HostWindowTest, TheCaptionDragsExceptOverButtonsAndTabs) {
  ASSERT_TRUE(Open());
  auto hitTest = [&](POINT client) {
    // WM_NCHITTEST takes screen coordinates, so the client point is converted first.
    host_->ClientToScreen(&client);
    return win::SendMessage(hwnd_, WM_NCHITTEST, 0, MAKELPARAM(client.x, client.y));
  };
  EXPECT_EQ(hitTest(driver_->CenterOf("button_close")), HTCLIENT);
  EXPECT_EQ(hitTest(driver_->CenterOf("WEBITEM_0")), HTCLIENT);
  // Buttons and tabs stay clickable; the title label drags the window.
  EXPECT_EQ(hitTest(driver_->CenterOf("labtitle")), HTCAPTION);
}

TEST_F(HostWindowTest, TheSelectedTabLooksSelected) {
  ASSERT_TRUE(Open());
  Send(10001, "http://a.example/");
  Send(10001, "http://b.example/");
  auto* strip = driver_->Find<CContainerUI>("HorizontalLayoutUI_select_tab_parent");
  ASSERT_NE(strip, nullptr);
  ASSERT_GE(strip->GetCount(), 5) << "three tabs with their separators";
  auto tabCentre = [&](int index) {
    // Tabs sit at even indices, each followed by its separator; the point is the centre of the
    // tab's first child.
    RECT rc = dynamic_cast<CContainerUI*>(strip->GetItemAt(2 * index))->GetItemAt(0)->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  };
  driver_->Render();
  // The rendered window is saved as an artifact before the pixels are read.
  EXPECT_TRUE(driver_->SavePng(toolkit::testing::ArtifactPath("tasklane_host_three_tabs.png")));
  DWORD first = driver_->PixelAt(tabCentre(0), false);
  DWORD second = driver_->PixelAt(tabCentre(1), false);
  DWORD third = driver_->PixelAt(tabCentre(2), false);
  // The two unselected tabs share a colour, and the selected third one differs from them.
  EXPECT_EQ(first, second);
  EXPECT_NE(third, second);
}

}  // namespace
