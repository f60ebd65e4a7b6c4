// The page manager's stand-in on the offscreen host, with browser objects
// of the tests' own: one page window per item inside the container, the
// host's messages (2025, 2026, 2027, 11037, a command block), the
// web-logic object's reports (11031, 11025, 11044) and the loads it reports
// (11035), which reach the host window as 11042 and 11043.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/helper.h"
#include "browser/components/public/host_command_block.h"
#include "browser/components/public/navcore_messages.h"
#include "browser/components/tests/fake_plugbay.h"
#include "platform/toolkit/layouts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "standins/pagehost/pagehost.h"
#include "standins/pagehost/tests/fake_navcore.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

using pagehost::Pagehost;
using pagehosttest::FakeNavcore;
using toolkit::testing::TestWindow;

// Returns the lines written so far and empties the shared journal, so each check sees only the
// calls made since the previous Take. Tests call it once after opening pages to drop the
// InitCefObject lines.
std::vector<std::string> Take(const pagehosttest::Journal& journal) {
  std::vector<std::string> lines = *journal;
  journal->clear();
  return lines;
}

RECT RectOf(HWND hwnd) { return CWindowWnd::FromHandle(hwnd)->GetWindowRect(); }

class PagehostTest : public ::testing::Test {
 protected:
  // The container is an 800 x 600 window of class childPelioBrowser. Init registers the component
  // with the manager before the container is set, which is the order the host uses.
  void SetUp() override {
    container = new TestWindow([](CPaintManagerUI&) { return new CVerticalLayoutUI; }, "childPelioBrowser");
    ASSERT_TRUE(container->CreateSized(800, 600));
    container->ShowWindow(true, false);
    pages = new ComObject<Pagehost>();
    // A refusal returns before ++made, so made counts only objects handed out. Their names nav-1,
    // nav-2, … follow creation order, and every object writes into the one journal.
    pages->SetNavcoreSource([this]() -> Dorvik::INavcore* {
      if (refuseBrowsers) return nullptr;
      return new FakeNavcore("nav-" + std::to_string(++made), journal);
    });
    pages->Init(&manager, "");
    pages->SetContainerWindow(container->GetHWND());
  }
  // Uninit comes before Release, and the container is destroyed after both. The pump delivers the
  // destroy-time messages before the TestWindow object itself is deleted.
  void TearDown() override {
    pages->Uninit(&manager);
    pages->Release();
    win::DestroyWindow(container->GetHWND());
    win::PumpMessages();
    delete container;
  }

  // Records a failure but returns nullptr rather than stopping the test, so a case table can run
  // on.
  Dorvik::IPageItem* Open(const std::string& url) {
    Dorvik::IPageItem* item = nullptr;
    EXPECT_EQ(pages->OpenItem(url, "", &item), Dorvik::S_OK) << url;
    return item;
  }
  // A null item gives a null handle instead of a call through a null pointer.
  HWND WindowOf(Dorvik::IPageItem* item) { return item ? pages->GetItemWindow(item->GetId()) : nullptr; }

  componenttest::FakePlugbay manager;
  TestWindow* container = nullptr;
  Pagehost* pages = nullptr;
  pagehosttest::Journal journal = std::make_shared<std::vector<std::string>>();
  int made = 0;
  // While true, the browser source hands out nullptr, which is how a missing browser object is
  // simulated.
  bool refuseBrowsers = false;
};

TEST_F(PagehostTest, TwoItemsGiveTwoPageWindowsInsideTheContainer) {
  // Init alone makes the component the manager's "Pagehost" service.
  EXPECT_EQ(manager.GetService("Pagehost"), static_cast<IComponent*>(pages));
  Dorvik::IPageItem* first = nullptr;
  // The host window is null here, so no load reports are sent; another test checks that.
  ASSERT_EQ(pages->CreateFirstPage("http://127.0.0.1/one", &first, nullptr, container->GetHWND()), Dorvik::S_OK);
  Dorvik::IPageItem* second = Open("http://127.0.0.1/two");
  ASSERT_TRUE(first && second);
  // Identifiers are page-N, counted from 1 in opening order, whichever call made the item.
  EXPECT_EQ(first->GetId(), "page-1");
  EXPECT_EQ(second->GetId(), "page-2");

  HWND one = WindowOf(first);
  HWND two = WindowOf(second);
  ASSERT_TRUE(one && two);
  EXPECT_NE(one, two);
  RECT client = container->GetClientRect();
  for (HWND page : {one, two}) {
    EXPECT_EQ(win::GetParent(page), container->GetHWND());
    EXPECT_TRUE(CWindowWnd::FromHandle(page)->GetWindowStyle() & WS_CHILD);
    RECT placed = CWindowWnd::FromHandle(page)->GetPlacementRect();
    // A placement rect equal to the container's client rect means each page covers the container's
    // whole client area.
    EXPECT_EQ(placed, client) << "over the container's whole client area";
    EXPECT_EQ(RectOf(page), container->GetWindowRect());
  }
  // The newest page is the one on show.
  EXPECT_FALSE(win::IsWindowVisible(one));
  EXPECT_TRUE(win::IsWindowVisible(two));
  auto* nav1 = static_cast<FakeNavcore*>(pages->FindItem("page-1")->Browser());
  auto* nav2 = static_cast<FakeNavcore*>(pages->FindItem("page-2")->Browser());
  EXPECT_EQ(nav1->Host(), one);
  EXPECT_EQ(nav2->Host(), two);
  // Opening calls only InitCefObject: neither showing the newest page nor anything else reaches a
  // browser during OpenItem.
  EXPECT_EQ(Take(journal), (std::vector<std::string>{"nav-1:InitCefObject http://127.0.0.1/one close 0",
                                                      "nav-2:InitCefObject http://127.0.0.1/two close 0"}));
  // An unknown identifier gives a null window rather than a failure.
  EXPECT_EQ(pages->GetItemWindow("page-3"), nullptr);
}

TEST_F(PagehostTest, AfterHostResizeFitsThePageToTheGrownContainer) {
  HWND page = WindowOf(Open("http://127.0.0.1/one"));
  ASSERT_TRUE(page);
  Take(journal);
  // Resizing the container by itself leaves every page at its old size.
  container->ResizeClient(1024, 700);

  // Both 2025 and 2026 with lParam 0 are taken, but neither moves the page nor calls its browser.
  win::SendMessage(page, navcore::kMsgBeforeHostResize, 0, 0);
  win::SendMessage(page, navcore::kMsgAfterHostResize, 0, 0);
  EXPECT_EQ(RectOf(page).Width(), 800) << "2025 and 2026 with lParam 0 leave the page";
  EXPECT_TRUE(Take(journal).empty());

  // Only 2026 with lParam 1 fits the page, here to the grown 1024 x 700 client area. It calls the
  // browser's ResizeBrowser once, with 0.
  win::SendMessage(page, navcore::kMsgAfterHostResize, 0, 1);
  RECT rc = RectOf(page);
  EXPECT_EQ(rc.Width(), 1024);
  EXPECT_EQ(rc.Height(), 700);
  EXPECT_EQ(CWindowWnd::FromHandle(page)->GetPlacementRect(), (RECT{0, 0, 1024, 700}));
  EXPECT_EQ(Take(journal), std::vector<std::string>{"nav-1:ResizeBrowser 0"});
}

TEST_F(PagehostTest, ShowPageShowsItAndHidesTheOthers) {
  HWND one = WindowOf(Open("http://127.0.0.1/one"));
  HWND two = WindowOf(Open("http://127.0.0.1/two"));
  HWND three = WindowOf(Open("http://127.0.0.1/three"));
  Take(journal);
  struct Step {
    HWND show;
    std::vector<bool> visible;
    const char* focused;
  } steps[] = {
      {one, {true, false, false}, "nav-1:SetFocus"},
      {two, {false, true, false}, "nav-2:SetFocus"},
      {two, {false, true, false}, "nav-2:SetFocus"},
      {three, {false, false, true}, "nav-3:SetFocus"},
  };
  for (const auto& step : steps) {
    // Posted rather than sent, so the show is handled from the queue during the pump.
    win::PostMessage(step.show, navcore::kMsgShowPage, 0, 0);
    win::PumpMessages();
    std::vector<bool> visible{win::IsWindowVisible(one), win::IsWindowVisible(two), win::IsWindowVisible(three)};
    EXPECT_EQ(visible, step.visible) << step.focused;
    // Each show gives exactly one SetFocus to the shown page's browser and calls nothing on the
    // others.
    EXPECT_EQ(Take(journal), std::vector<std::string>{step.focused});
  }
  // A page on show is seen only while its container is.
  container->ShowWindow(false, false);
  // IsWindowVisible follows the parent chain, so hiding the container makes the shown page count
  // as hidden.
  EXPECT_FALSE(win::IsWindowVisible(three));
  container->ShowWindow(true, false);
  EXPECT_TRUE(win::IsWindowVisible(three));
}

TEST_F(PagehostTest, CommandBlocksLoadTheirAddressAndBadOnesAreDropped) {
  HWND page = WindowOf(Open("http://127.0.0.1/one"));
  ASSERT_TRUE(page);
  Take(journal);
  // Encode's result is dereferenced unchecked, so every block built here must encode.
  auto block = [](std::int32_t command, const std::string& text1) {
    hostcmd::HostCommandBlock b;
    b.command = command;
    b.text1 = text1;
    return *hostcmd::Encode(b);
  };
  // Command 10015 asks the page to load text1. The address carries non-ASCII characters and a
  // query string, which must reach LoadUrl unchanged.
  std::string good = block(10015, "http://127.0.0.1/页面?q=1");
  std::string unterminated = good;
  // text1 is taken as kTextUnits two-byte units starting at byte offset 4. One byte of every unit
  // is set to 'a', so no unit is zero and the field has no terminator within its bounds.
  for (std::size_t i = 4; i < 4 + 2 * hostcmd::kTextUnits; i += 2) unterminated[i] = 'a';
  struct Case {
    const char* what;
    std::string bytes;
    LRESULT result;
    std::vector<std::string> calls;
  } cases[] = {
      {"an address for the page", good, 1, {"nav-1:LoadUrl http://127.0.0.1/页面?q=1"}},
      {"another command", block(10014, "http://127.0.0.1/x"), 0, {}},
      {"an empty address", block(10015, ""), 0, {}},
      {"a short block", good.substr(0, 6000), 0, {}},
      {"a text without its zero", unterminated, 0, {}},
  };
  for (const auto& c : cases) {
    COPYDATASTRUCT data;
    data.dwData = 0;
    data.cbData = static_cast<DWORD>(c.bytes.size());
    data.lpData = c.bytes.data();
    // The page's WM_COPYDATA handler returns 1 when it took the block and 0 when it dropped it.
    EXPECT_EQ(win::SendMessage(page, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), c.result) << c.what;
    EXPECT_EQ(Take(journal), c.calls) << c.what;
  }
}

// The host window as the browser host has it: it reads the block behind
// lParam during the send and keeps a copy of what it read.
class FakeHostWindow {
 public:
  // A report pairs the message number with a copy of its block, and whole reports compare with the
  // defaulted ==.
  struct Report {
    UINT msg;
    hostcmd::HostCommandBlock block;
    bool operator==(const Report&) const = default;
  };
  FakeHostWindow() {
    hwnd_ = win::CreateMessageWindow({"pelioVestraBrowser", "host", nullptr, 0, 0},
                                     [this](HWND, UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
                                       // Every other message is ignored, so only loading and
                                       // loaded reports are recorded.
                                       if (msg != pagehost::kMsgHostLoading && msg != pagehost::kMsgHostLoaded) return 0;
                                       const auto* block = reinterpret_cast<const hostcmd::HostCommandBlock*>(lParam);
                                       // A null lParam is recorded as a default block, so a report
                                       // sent without a block still counts as a report.
                                       reports_.push_back({msg, block ? *block : hostcmd::HostCommandBlock{}});
                                       return 0;
                                     });
  }
  ~FakeHostWindow() {
    // The IsWindow check avoids destroying a window that is already gone.
    if (win::IsWindow(hwnd_)) win::DestroyWindow(hwnd_);
  }
  FakeHostWindow(const FakeHostWindow&) = delete;
  FakeHostWindow& operator=(const FakeHostWindow&) = delete;
  HWND Handle() const { return hwnd_; }
  // Hands over the reports gathered so far and leaves the list empty for the next case.
  std::vector<Report> Take() { return std::exchange(reports_, {}); }

 private:
  HWND hwnd_ = nullptr;
  std::vector<Report> reports_;
};

// Builds the expected report: a default block with only text1 set to the item id. Comparing
// against it also checks that every other field keeps its default.
FakeHostWindow::Report HostReport(UINT msg, const std::string& itemId) {
  hostcmd::HostCommandBlock block;
  block.text1 = itemId;
  return {msg, block};
}

TEST_F(PagehostTest, LoadsAreToldToTheHostWindowWithTheItemsIdentifier) {
  FakeHostWindow host;
  ASSERT_TRUE(host.Handle());
  Dorvik::IPageItem* first = nullptr;
  // Passing the host to the first page is enough; the case for page-2 shows that later items
  // report to the same window.
  ASSERT_EQ(pages->CreateFirstPage("http://127.0.0.1/one", &first, host.Handle(), container->GetHWND()), Dorvik::S_OK);
  HWND one = WindowOf(first);
  HWND two = WindowOf(Open("http://127.0.0.1/two"));
  ASSERT_TRUE(one && two);
  using Reports = std::vector<FakeHostWindow::Report>;
  struct Case {
    const char* what;
    HWND page;
    LPARAM state;
    Reports reports;
  } cases[] = {
      {"the first page starts loading", one, 1, {HostReport(pagehost::kMsgHostLoading, "page-1")}},
      {"the first page has loaded", one, 0, {HostReport(pagehost::kMsgHostLoaded, "page-1")}},
      {"a page opened later reports to the same host", two, 1, {HostReport(pagehost::kMsgHostLoading, "page-2")}},
      {"and its end", two, 0, {HostReport(pagehost::kMsgHostLoaded, "page-2")}},
      {"a state that is neither start nor end", one, 2, {}},
      {"a negative state", one, -1, {}},
  };
  for (const auto& c : cases) {
    win::PostMessage(c.page, navcore::kMsgLoadState, 0, c.state);
    win::PumpMessages();
    EXPECT_EQ(host.Take(), c.reports) << c.what;
  }
  // The block is the one a host initialises, apart from the identifier.
  win::PostMessage(one, navcore::kMsgLoadState, 0, 1);
  win::PumpMessages();
  Reports reports = host.Take();
  ASSERT_EQ(reports.size(), 1u);
  // command and number both read -1 here.
  EXPECT_EQ(reports[0].block.command, -1);
  EXPECT_EQ(reports[0].block.number, -1);
  EXPECT_TRUE(reports[0].block.text2.empty() && reports[0].block.text3.empty());
}

TEST_F(PagehostTest, WithoutAHostWindowLoadsAreKeptQuiet) {
  // A window of the host's class exists, but with a null host nothing reaches it, because the page
  // manager does not search for the host by class.
  FakeHostWindow bystander;
  Dorvik::IPageItem* first = nullptr;
  ASSERT_EQ(pages->CreateFirstPage("http://127.0.0.1/one", &first, nullptr, container->GetHWND()), Dorvik::S_OK);
  HWND one = WindowOf(first);
  ASSERT_TRUE(one);
  for (LPARAM state : {1, 0}) win::PostMessage(one, navcore::kMsgLoadState, 0, state);
  win::PumpMessages();
  EXPECT_TRUE(bystander.Take().empty()) << "no window of the host's class is looked for";
  // The page survives load reports that have nowhere to go.
  EXPECT_TRUE(win::IsWindow(one));
}

TEST_F(PagehostTest, TitleIsKeptAndItsTextFreed) {
  HWND page = WindowOf(Open("http://127.0.0.1/one"));
  ASSERT_TRUE(page);
  for (const char* title : {"第一页", "Second title"}) {
    std::string text = title;
    // The text is allocated with new[] and handed over with the post; the page window keeps the
    // title and frees this copy.
    char* copy = new char[text.size() + 1];
    std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
    win::PostMessage(page, navcore::kMsgTitleChanged, 0, reinterpret_cast<LPARAM>(copy));
    win::PumpMessages();
    EXPECT_EQ(pages->FindItem("page-1")->PageWindow()->Title(), text);
    // The title also becomes the page window's own text.
    EXPECT_EQ(win::GetWindowText(page), text);
  }
  // A null lParam is a title with no text, and the last title is kept.
  win::PostMessage(page, navcore::kMsgTitleChanged, 0, 0);
  win::PumpMessages();
  EXPECT_EQ(pages->FindItem("page-1")->PageWindow()->Title(), "Second title") << "a null title changes nothing";
}

TEST_F(PagehostTest, BrowserReportsReachTheBrowserOrCloseTheItem) {
  HWND one = WindowOf(Open("http://127.0.0.1/one"));
  HWND two = WindowOf(Open("http://127.0.0.1/two"));
  Take(journal);

  // Both are posted and reach the browser in the order they were posted.
  win::PostMessage(one, navcore::kMsgShowDevTools, 0, 0);
  win::PostMessage(one, navcore::kMsgReload, 0, 0);
  win::PumpMessages();
  EXPECT_EQ(Take(journal), (std::vector<std::string>{"nav-1:ShowDevTools page", "nav-1:Reload"}));

  // Sent, as the browser object does after a download: the close waits.
  win::SendMessage(one, navcore::kMsgCloseItem, 0, 0);
  // The send returns with the window still present and no browser call made; the close waits in
  // the queue.
  EXPECT_TRUE(win::IsWindow(one));
  EXPECT_TRUE(Take(journal).empty());
  // The pump runs the deferred close: CloseBrowser, then the object's release, the window
  // destroyed and the identifier forgotten.
  win::PumpMessages();
  EXPECT_FALSE(win::IsWindow(one));
  EXPECT_EQ(pages->GetItemWindow("page-1"), nullptr);
  EXPECT_EQ(Take(journal), (std::vector<std::string>{"nav-1:CloseBrowser", "nav-1:released"}));
  EXPECT_EQ(pages->GetItemWindow("page-2"), two) << "the other page stays";

  // A closed identifier and an unknown one are both ignored; only page-2 reloads.
  pages->ReloadItem("page-1");
  pages->ReloadItem("page-9");
  pages->ReloadItem("page-2");
  EXPECT_EQ(Take(journal), std::vector<std::string>{"nav-2:Reload"});
}

TEST_F(PagehostTest, CloseItemsAllClosesEveryPage) {
  HWND one = WindowOf(Open("http://127.0.0.1/one"));
  HWND two = WindowOf(Open("http://127.0.0.1/two"));
  Take(journal);
  // An identifier that matches no item closes nothing.
  pages->CloseItems("page-7");
  EXPECT_TRUE(Take(journal).empty());
  // "all" closes the pages in opening order, each browser closed and then released.
  pages->CloseItems("all");
  win::PumpMessages();
  EXPECT_FALSE(win::IsWindow(one));
  EXPECT_FALSE(win::IsWindow(two));
  EXPECT_EQ(Take(journal), (std::vector<std::string>{"nav-1:CloseBrowser", "nav-1:released", "nav-2:CloseBrowser",
                                                      "nav-2:released"}));
  // Closing does not drop items from the list, and identifiers keep counting, so the next item is
  // page-3 rather than a reuse of page-1.
  EXPECT_EQ(pages->Items().size(), 2u) << "the host may still hold the items";
  EXPECT_EQ(pages->Items()[0]->GetId(), "page-1");
  Dorvik::IPageItem* third = Open("http://127.0.0.1/three");
  ASSERT_TRUE(third);
  EXPECT_EQ(third->GetId(), "page-3");
}

TEST_F(PagehostTest, APageWithoutBrowserIsNoPage) {
  struct Case {
    const char* what;
    std::string url;
    bool refuse;
    std::vector<std::string> calls;
  } cases[] = {
      {"no browser object", "http://127.0.0.1/one", true, {}},
      {"the browser refuses the address", "", false, {"nav-1:InitCefObject  close 0", "nav-1:CloseBrowser", "nav-1:released"}},
  };
  for (const auto& c : cases) {
    refuseBrowsers = c.refuse;
    std::size_t before = win::GetChildren(container->GetHWND()).size();
    // A non-null sentinel: the check below requires the failure to write nullptr, not just leave
    // the pointer as it was.
    Dorvik::IPageItem* item = reinterpret_cast<Dorvik::IPageItem*>(1);
    EXPECT_EQ(pages->OpenItem(c.url, "", &item), pagehost::kE_FAIL) << c.what;
    EXPECT_EQ(item, nullptr) << c.what;
    win::PumpMessages();
    // No page window is left behind in the container after either failure.
    EXPECT_EQ(win::GetChildren(container->GetHWND()).size(), before) << c.what;
    EXPECT_EQ(Take(journal), c.calls) << c.what;
  }
  // A null out pointer is refused with E_INVALIDARG before anything else is done.
  EXPECT_EQ(pages->OpenItem("http://x", "", nullptr), Dorvik::E_INVALIDARG);
  // A failed open leaves no item in the list.
  EXPECT_TRUE(pages->Items().empty());
}

TEST_F(PagehostTest, NoContainerNoPage) {
  pages->SetContainerWindow(nullptr);
  Dorvik::IPageItem* item = nullptr;
  EXPECT_EQ(pages->OpenItem("http://127.0.0.1/one", "", &item), pagehost::kE_FAIL);
  EXPECT_EQ(item, nullptr);
  // Without a container, no browser object is even requested.
  EXPECT_EQ(made, 0);
}

TEST_F(PagehostTest, ClosingTheContainerReleasesTheBrowsers) {
  Open("http://127.0.0.1/one");
  Take(journal);
  HWND containerHandle = container->GetHWND();
  // Destroying the container alone closes and releases each page's browser.
  win::DestroyWindow(containerHandle);
  win::PumpMessages();
  EXPECT_EQ(Take(journal), (std::vector<std::string>{"nav-1:CloseBrowser", "nav-1:released"}));
  EXPECT_EQ(pages->GetItemWindow("page-1"), nullptr);
}

// The first page takes the manager's "Navcore" object when there is one.
TEST(PagehostServiceTest, FirstPageTakesTheManagersObject) {
  auto journal = std::make_shared<std::vector<std::string>>();
  auto* shared = new FakeNavcore("service", journal);
  componenttest::FakePlugbay manager;
  // The manager's "Navcore" service is used for the first page in place of the browser source.
  manager.RegisterService("Navcore", shared);
  TestWindow container([](CPaintManagerUI&) { return new CVerticalLayoutUI; });
  ASSERT_TRUE(container.CreateSized(400, 300));
  auto* pages = new ComObject<Pagehost>();
  pages->Init(&manager, "");
  Dorvik::IPageItem* item = nullptr;
  ASSERT_EQ(pages->CreateFirstPage("http://127.0.0.1/one", &item, nullptr, container.GetHWND()), Dorvik::S_OK);
  EXPECT_EQ(pages->FindItem("page-1")->Browser(), shared);
  pages->CloseItems("all");
  EXPECT_EQ(Take(journal), (std::vector<std::string>{"service:InitCefObject http://127.0.0.1/one close 0",
                                                      "service:CloseBrowser"}))
      << "the manager's object is not released to its end";
  // Uninit removes the component from the manager's services.
  pages->Uninit(&manager);
  EXPECT_EQ(manager.GetService("Pagehost"), nullptr);
  pages->Release();
  win::DestroyWindow(container.GetHWND());
  win::PumpMessages();
  // "released" appears only after the test's own Release, so neither CloseItems nor Uninit ended
  // the manager's object.
  shared->Release();
  EXPECT_EQ(Take(journal), std::vector<std::string>{"service:released"});
}

TEST(PagehostComponentTest, QueryInterfaceAndRefusals) {
  auto* pages = new ComObject<Pagehost>();
  struct Case {
    const char* what;
    const Dorvik::GUID* iid;
    Dorvik::HRESULT result;
    void* face;
  } cases[] = {
      {"IUnknown", &Dorvik::IID_IUnknown, Dorvik::S_OK, static_cast<IComponent*>(pages)},
      {"IComponent", &IID_IComponent, Dorvik::S_OK, static_cast<IComponent*>(pages)},
      {"IPagehost", &IID_IPagehost, Dorvik::S_OK, static_cast<Dorvik::IPagehost*>(pages)},
      {"INavcore", &IID_INavcore, Dorvik::E_NOINTERFACE, nullptr},
  };
  for (const auto& c : cases) {
    // Pre-set to 1, so the refusal case must write nullptr into the out pointer itself.
    void* face = reinterpret_cast<void*>(1);
    EXPECT_EQ(pages->QueryInterface(*c.iid, &face), c.result) << c.what;
    EXPECT_EQ(face, c.face) << c.what;
    // Each success adds a reference, and it is given back here so that the Release at the end ends
    // the object.
    if (face) pages->Release();  // one count for the whole object
  }
  EXPECT_EQ(pages->QueryInterface(IID_IPagehost, nullptr), Dorvik::E_INVALIDARG);
  // The unary + turns each captureless lambda into a function pointer, so both fit in one
  // initializer list.
  for (auto call : {+[](Pagehost* p) { p->Init(nullptr, ""); }, +[](Pagehost* p) { p->Uninit(nullptr); }}) {
    try {
      call(pages);
      ADD_FAILURE() << "no exception";
    } catch (const Dorvik::Exception& e) {
      // Both calls throw a Dorvik::Exception whose text contains this phrase, including its
      // trailing space.
      EXPECT_NE(e.GetMessageText().find("参数manager不能为空 "), std::string::npos);
    }
  }
  pages->Release();
}

// The library as the component manager loads it: one export answering only
// the component id.
TEST(PagehostComponentTest, LibraryExportsCreateObject) {
  // RTLD_LOCAL keeps the library's symbols out of the global scope, so only dlsym on this handle
  // finds them.
  void* module = dlopen(testenv::BuildPath(PAGEHOST_LIBRARY).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(module) << dlerror();
  auto create = reinterpret_cast<CreateObjectFunction>(dlsym(module, "CreateObject"));
  ASSERT_TRUE(create);
  // A symbol of the class itself must not be visible; only the exported entry point is.
  EXPECT_EQ(dlsym(module, "_ZN8pagehost8PagehostC2Ev"), nullptr) << "only CreateObject is exported";
  void* const sentinel = reinterpret_cast<void*>(1);
  void* object = sentinel;
  // Only IID_IComponent is accepted, even IUnknown and IPagehost are refused, and every refusal
  // leaves the out pointer as it was.
  for (const Dorvik::GUID* refused : {&Dorvik::IID_IUnknown, &IID_IPagehost, &IID_INavcore}) {
    EXPECT_EQ(create(refused, &object), Dorvik::E_NOINTERFACE);
    EXPECT_EQ(object, sentinel) << "a refusal leaves the out pointer alone";
  }
  // A null out pointer gives E_INVALIDARG even for the accepted id.
  EXPECT_EQ(create(&IID_IComponent, nullptr), Dorvik::E_INVALIDARG);
  ASSERT_EQ(create(&IID_IComponent, &object), Dorvik::S_OK);
  auto* component = static_cast<IComponent*>(object);
  void* face = nullptr;
  ASSERT_EQ(component->QueryInterface(IID_IPagehost, &face), Dorvik::S_OK);
  ASSERT_TRUE(face);
  static_cast<Dorvik::IPagehost*>(face)->Release();
  // Reaching 0 here shows that the IPagehost reference and the component share one count.
  EXPECT_EQ(component->Release(), 0);
  dlclose(module);
}

// Without the manager's object, every page loads its own from libNavcore.so
// in the program folder; without that library no page is made.
TEST(PagehostLibraryTest, PagesTakeObjectsOfTheirOwnFromTheLibrary) {
  TestWindow container([](CPaintManagerUI&) { return new CVerticalLayoutUI; });
  ASSERT_TRUE(container.CreateSized(400, 300));
  componenttest::FakePlugbay manager;

  // An empty temporary folder as the program folder has no libNavcore.so, so no page can be made.
  Helper::SetProcessContext("", testenv::MakeTempDir("no-navcore"));
  auto* lonely = new ComObject<Pagehost>();
  lonely->Init(&manager, "");
  Dorvik::IPageItem* item = nullptr;
  // The failure is kE_FAIL and the out pointer is left null.
  EXPECT_EQ(lonely->CreateFirstPage("http://127.0.0.1/one", &item, nullptr, container.GetHWND()), pagehost::kE_FAIL);
  EXPECT_EQ(item, nullptr);
  lonely->Uninit(&manager);
  lonely->Release();

  // From here on, libNavcore.so is taken from the test library's folder.
  Helper::SetProcessContext("", testenv::BuildPath(TEST_NAVCORE_DIR));
  auto* pages = new ComObject<Pagehost>();
  pages->Init(&manager, "");
  ASSERT_EQ(pages->CreateFirstPage("http://127.0.0.1/one", &item, nullptr, container.GetHWND()), Dorvik::S_OK);
  ASSERT_EQ(pages->OpenItem("http://127.0.0.1/two", "", &item), Dorvik::S_OK);
  pages->ReloadItem("page-2");
  pages->CloseItems("all");
  // RTLD_NOLOAD succeeds only if the library is already loaded, so this proves the page manager
  // still holds it after CloseItems. The dlclose below gives back only this call's reference.
  void* library = dlopen(testenv::BuildPath(TEST_NAVCORE_DIR "/libNavcore.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_TRUE(library) << "the page manager keeps the library loaded";
  auto journal = reinterpret_cast<const char* (*)()>(dlsym(library, "TestNavcoreJournal"));
  ASSERT_TRUE(journal);
  // Objects are numbered 1 and 2 in creation order, and the journal interleaves the calls of both.
  // Closing goes in page order, each close followed by its release.
  EXPECT_EQ(std::string(journal()),
            "1:InitCefObject http://127.0.0.1/one\n2:InitCefObject http://127.0.0.1/two\n2:Reload\n"
            "1:CloseBrowser\n1:released\n2:CloseBrowser\n2:released\n");
  dlclose(library);
  pages->Uninit(&manager);
  pages->Release();
  // The process context is cleared so later tests do not look in the test library's folder.
  Helper::ClearProcessContext();
  win::DestroyWindow(container.GetHWND());
  win::PumpMessages();
}

}  // namespace
