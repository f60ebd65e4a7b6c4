// The browser host's window base and its container and loading windows on
// the offscreen host, built from the skin archive the build packs: the
// caption hit test, the caption buttons, the ends of the message loop, the
// round corners, a skin that cannot be built, the loading window's
// time-out on a manual clock and where message 2026 puts both children.
// The three skins are also rendered to PNG (kept as artifacts) and their
// colours checked where a teacher would see them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "browser/host/child_pelio_browser.h"
#include "browser/host/gif_child_wnd.h"
#include "browser/host/window_impl_base.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "shell/zip_resource_source.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

using toolkit::testing::ScopedManualClock;
using toolkit::testing::WindowDriver;

using Journal = std::shared_ptr<std::vector<std::string>>;

constexpr RECT kWorkArea{0, 0, 1920, 1040};

// A window on the base as the host window uses it: a skin, the caption
// buttons looked up once the tree is built, and (when asked) the host's
// answer that buttons and tab options in the caption take their own clicks.
class CaptionWindow : public CWindowImplBase {
 public:
  CaptionWindow(std::string skin, bool buttonsClickable, Journal journal)
      : m_skin(std::move(skin)), m_buttonsClickable(buttonsClickable), m_journal(std::move(journal)) {}
  ~CaptionWindow() override { m_journal->push_back("deleted"); }

  std::string GetWindowClassName() const override { return "TasklaneCaptionWindow"; }
  std::string GetSkinFile() override { return m_skin; }
  bool IsClickableCaptionControl(CControlUI* control) override {
    if (!m_buttonsClickable) return CWindowImplBase::IsClickableCaptionControl(control);
    return !control || control->GetClass() == "ButtonUI" || control->GetClass() == "OptionUI";
  }
  void OnWindowCreated() override {
    m_journal->push_back("created");
    m_pCloseBtn = dynamic_cast<CButtonUI*>(m_PaintManager.FindControl("button_close"));
    m_pMinBtn = dynamic_cast<CButtonUI*>(m_PaintManager.FindControl("button_min"));
    m_pMaxBtn = dynamic_cast<CButtonUI*>(m_PaintManager.FindControl("button_max"));
    m_pRestoreBtn = dynamic_cast<CButtonUI*>(m_PaintManager.FindControl("button_restore"));
  }
  void InitWindow() override { m_journal->push_back("init"); }
  void OnNotify(TNotifyUI& msg) override {
    m_journal->push_back("notify:" + msg.sType + ":" + (msg.pSender ? msg.pSender->GetName() : ""));
  }

  // Client size w x h at (x, y) on the screen; null when refused.
  HWND CreateAt(int x, int y, int w, int h) {
    return Create(nullptr, "作业", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, x, y, w, h);
  }

 private:
  std::string m_skin;
  bool m_buttonsClickable;
  Journal m_journal;
};

// Destroys what is left of a window at the end of a test; the window
// object then deletes itself.
struct DestroyAtEnd {
  HWND hwnd;
  ~DestroyAtEnd() {
    if (hwnd && win::IsWindow(hwnd)) win::DestroyWindow(hwnd);
  }
};

// Dispatches what is pending; true when a WM_QUIT ended it (the quit is
// taken, so loops of later tests run).
bool LoopEnded() {
  if (win::PumpMessages()) return false;
  win::RunMessageLoop();
  return true;
}

bool Contains(const Journal& journal, const std::string& entry) {
  for (const std::string& e : *journal)
    if (e == entry) return true;
  return false;
}

class TasklaneWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenHost::SetScreen(kWorkArea, 1.0);
    ZipResourceSource::Install();
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_BROWSER_PROGRAM_DIR "/skin/"));
    ASSERT_TRUE(CPaintManagerUI::SetResourceZip("vuruRiruvov.zip")) << testenv::BuildPath(BRELO_TASKLANE_SKIN_ZIP);
  }
  void TearDown() override {
    for (HWND hwnd : opened_)
      if (win::IsWindow(hwnd)) win::DestroyWindow(hwnd);
    LoopEnded();
    CPaintManagerUI::SetResourceSource(nullptr);
  }

  // The host window's skin, at (100, 60), 1000 x 800.
  CaptionWindow* OpenHost(bool buttonsClickable = true) {
    auto* window = new CaptionWindow("xml/peliobrowser.xml", buttonsClickable, journal_);
    HWND hwnd = window->CreateAt(100, 60, 1000, 800);
    if (!hwnd) {
      delete window;
      ADD_FAILURE() << "the host window's skin gave no window";
      return nullptr;
    }
    opened_.push_back(hwnd);
    return window;
  }

  LRESULT HitTest(CaptionWindow& window, POINT client) {
    POINT screen = client;
    window.ClientToScreen(&screen);
    return window.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  }

  ScopedManualClock clock_;
  Journal journal_ = std::make_shared<std::vector<std::string>>();
  std::vector<HWND> opened_;  // destroyed at the end when still there
};

// ---- the caption and the borders --------------------------------------------

TEST_F(TasklaneWindowTest, TheHitTestFindsBordersCornersTheDraggingCaptionAndClickableControls) {
  // The skin: size box 4 on every side, caption 50 high, 1000 x 800.
  using Where = std::variant<POINT, const char*>;  // a point, or a control's centre
  struct Case {
    const char* what;
    Where where;
    LRESULT plain;  // a window that lets the whole caption drag
    LRESULT host;   // buttons and tab options take their own clicks
  } cases[] = {
      {"top-left corner", POINT{0, 0}, HTTOPLEFT, HTTOPLEFT},
      {"top edge", POINT{500, 0}, HTTOP, HTTOP},
      {"top-right corner", POINT{999, 3}, HTTOPRIGHT, HTTOPRIGHT},
      {"left edge", POINT{3, 400}, HTLEFT, HTLEFT},
      {"just inside the left edge", POINT{4, 400}, HTCLIENT, HTCLIENT},
      {"just inside the right edge", POINT{996, 400}, HTCLIENT, HTCLIENT},
      {"right edge", POINT{997, 400}, HTRIGHT, HTRIGHT},
      {"bottom-left corner", POINT{0, 799}, HTBOTTOMLEFT, HTBOTTOMLEFT},
      {"just above the bottom edge", POINT{500, 796}, HTCLIENT, HTCLIENT},
      {"bottom edge", POINT{500, 797}, HTBOTTOM, HTBOTTOM},
      {"bottom-right corner", POINT{999, 799}, HTBOTTOMRIGHT, HTBOTTOMRIGHT},
      {"empty spot of the tab strip", POINT{700, 30}, HTCAPTION, HTCAPTION},
      {"caption above the tabs", POINT{300, 8}, HTCAPTION, HTCAPTION},
      {"page title", "labtitle", HTCAPTION, HTCAPTION},
      {"first tab", "WEBITEM_0", HTCAPTION, HTCLIENT},
      {"close button", "button_close", HTCAPTION, HTCLIENT},
      {"maximise button", "button_max", HTCAPTION, HTCLIENT},
      {"page area", POINT{500, 400}, HTCLIENT, HTCLIENT},
      {"just below the caption", POINT{500, 50}, HTCLIENT, HTCLIENT},
  };
  for (bool clickable : {false, true}) {
    CaptionWindow* window = OpenHost(clickable);
    ASSERT_NE(window, nullptr);
    WindowDriver driver(*window);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (clickable ? " (host)" : " (plain)"));
      POINT pt = std::holds_alternative<POINT>(c.where) ? std::get<POINT>(c.where)
                                                          : driver.CenterOf(std::get<const char*>(c.where));
      EXPECT_EQ(HitTest(*window, pt), clickable ? c.host : c.plain);
    }
  }
}

TEST_F(TasklaneWindowTest, AMaximisedWindowHasNoBordersButKeepsItsCaption) {
  CaptionWindow* window = OpenHost();
  ASSERT_NE(window, nullptr);
  window->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ASSERT_TRUE(win::IsZoomed(window->GetHWND()));
  RECT client = window->GetClientRect();
  struct Case {
    POINT pt;
    LRESULT expected;
  } cases[] = {
      {{0, 0}, HTCAPTION},  // was the top-left corner
      {{client.right - 1, 3}, HTCLIENT},  // the close button reaches the top edge
      {{0, 400}, HTCLIENT},
      {{client.right - 1, 400}, HTCLIENT},
      {{client.right / 2, client.bottom - 1}, HTCLIENT},
      {{client.right / 2, 30}, HTCAPTION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pt.x) + "," + std::to_string(c.pt.y));
    EXPECT_EQ(HitTest(*window, c.pt), c.expected);
  }
}

TEST_F(TasklaneWindowTest, MaximiseAndRestoreSwapTheirButtonsAndTheRoundCorners) {
  CaptionWindow* window = OpenHost();
  ASSERT_NE(window, nullptr);
  WindowDriver driver(*window);
  const RECT before = window->GetWindowRect();
  CControlUI* maxButton = driver.Find("button_max");
  CControlUI* restoreButton = driver.Find("button_restore");
  ASSERT_TRUE(maxButton && restoreButton);
  EXPECT_TRUE(maxButton->IsVisible());
  EXPECT_FALSE(restoreButton->IsVisible());
  EXPECT_EQ(driver.Host().RoundCorner(), (SIZE{4, 4}));

  ASSERT_TRUE(driver.Click("button_max"));
  driver.Pump();
  EXPECT_TRUE(win::IsZoomed(window->GetHWND()));
  EXPECT_EQ(window->GetWindowRect(), kWorkArea);
  EXPECT_FALSE(maxButton->IsVisible());
  EXPECT_TRUE(restoreButton->IsVisible());
  EXPECT_EQ(driver.Host().RoundCorner(), (SIZE{0, 0}));

  // A command that changes nothing leaves the buttons alone.
  window->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_FALSE(maxButton->IsVisible());
  EXPECT_TRUE(restoreButton->IsVisible());

  ASSERT_TRUE(driver.Click("button_restore"));
  driver.Pump();
  EXPECT_FALSE(win::IsZoomed(window->GetHWND()));
  EXPECT_EQ(window->GetWindowRect(), before);
  EXPECT_TRUE(maxButton->IsVisible());
  EXPECT_FALSE(restoreButton->IsVisible());
  EXPECT_EQ(driver.Host().RoundCorner(), (SIZE{4, 4}));

  ASSERT_TRUE(driver.Click("button_min"));
  driver.Pump();
  EXPECT_TRUE(win::IsIconic(window->GetHWND()));
  // The caption buttons' clicks were the base's to take.
  for (const char* name : {"button_max", "button_restore", "button_min"})
    EXPECT_FALSE(Contains(journal_, std::string("notify:click:") + name)) << name;
}

TEST_F(TasklaneWindowTest, MaximisingFillsTheWorkArea) {
  CaptionWindow* window = OpenHost();
  ASSERT_NE(window, nullptr);
  MINMAXINFO info{};
  window->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMaxPosition.x, kWorkArea.left);
  EXPECT_EQ(info.ptMaxPosition.y, kWorkArea.top);
  EXPECT_EQ(info.ptMaxSize.x, kWorkArea.Width());
  EXPECT_EQ(info.ptMaxSize.y, kWorkArea.Height());
}

// ---- creation, the end of the loop, the object's life ------------------------

TEST_F(TasklaneWindowTest, TheTreeIsBuiltBeforeOnWindowCreatedAndInitWindowWaitsForTheFirstLayout) {
  CaptionWindow* window = OpenHost();
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(journal_->empty());
  EXPECT_EQ(journal_->front(), "created");
  EXPECT_NE(window->GetCloseButton(), nullptr);  // looked up in OnWindowCreated
  WindowDriver driver(*window);
  driver.Render();
  std::vector<std::string> expected{"created", "init", "notify:windowinit:"};
  ASSERT_GE(journal_->size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(journal_->begin(), journal_->begin() + 3), expected);
  driver.Render();
  int inits = 0;
  for (const std::string& e : *journal_) inits += e == "init";
  EXPECT_EQ(inits, 1);
  // The caption loses its frame, keeps a minimise box.
  EXPECT_EQ(window->GetWindowStyle() & WS_CAPTION, 0u);
  EXPECT_NE(window->GetWindowStyle() & WS_MINIMIZEBOX, 0u);
}

TEST_F(TasklaneWindowTest, SystemCloseEndsTheMessageLoopAndLeavesTheWindow) {
  struct Case {
    const char* what;
    WPARAM command;
    bool loopEnds;
  } cases[] = {{"close", SC_CLOSE, true}, {"minimise", SC_MINIMIZE, false}, {"restore", SC_RESTORE, false}};
  CaptionWindow* window = OpenHost();
  ASSERT_NE(window, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(window->PostMessage(WM_SYSCOMMAND, c.command, 0));
    EXPECT_EQ(LoopEnded(), c.loopEnds);
    EXPECT_TRUE(win::IsWindow(window->GetHWND()));
  }
  // A modal loop ends the same way.
  win::ModalLoop modal;
  ASSERT_TRUE(window->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0));
  modal.Run();
  EXPECT_TRUE(LoopEnded());
}

TEST_F(TasklaneWindowTest, EscapeDoesNotCloseAndDestroyingEndsTheLoopAndDeletesTheObject) {
  CaptionWindow* window = OpenHost();
  ASSERT_NE(window, nullptr);
  HWND hwnd = window->GetHWND();
  WindowDriver driver(*window);
  driver.Key(VK_ESCAPE);
  driver.Pump();
  EXPECT_TRUE(win::IsWindow(hwnd));
  EXPECT_FALSE(Contains(journal_, "deleted"));

  win::DestroyWindow(hwnd);
  EXPECT_TRUE(LoopEnded());
  EXPECT_FALSE(win::IsWindow(hwnd));
  EXPECT_TRUE(Contains(journal_, "deleted"));
}

// ---- skins that are not the host's -------------------------------------------

class TasklaneOwnSkinTest : public TasklaneWindowTest {
 protected:
  void UseFolder(const std::map<std::string, std::string>& files) {
    std::string folder = testenv::MakeTempDir();
    for (const auto& [name, text] : files) testenv::WriteFile(folder + "/" + name, text);
    CPaintManagerUI::SetResourceSource(std::make_shared<toolkit::FolderResourceSource>(folder));
  }
};

TEST_F(TasklaneOwnSkinTest, RoundCornersComeFromTheSkinAndZeroSetsNoRegion) {
  struct Case {
    const char* corner;
    SIZE expected;
  } cases[] = {{"0,0", {0, 0}}, {"6,6", {6, 6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.corner);
    UseFolder({{"w.xml", std::string("<Window size=\"300,200\" roundcorner=\"") + c.corner +
                             "\"><VerticalLayout bkcolor=\"#FF336699\"/></Window>"}});
    auto* window = new CaptionWindow("w.xml", true, journal_);
    HWND hwnd = window->CreateAt(10, 10, 300, 200);
    ASSERT_NE(hwnd, nullptr);
    DestroyAtEnd end{hwnd};
    WindowDriver driver(*window);
    EXPECT_EQ(driver.Host().RoundCorner(), c.expected);
    window->ResizeClient(320, 220);
    EXPECT_EQ(driver.Host().RoundCorner(), c.expected);
  }
}

TEST_F(TasklaneOwnSkinTest, ASkinThatCannotBeBuiltGivesNoWindow) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
  } cases[] = {
      {"no such file", {}},
      {"not well-formed", {{"w.xml", "<Window><VerticalLayout></Window>"}}},
      {"a missing picture", {{"w.xml", "<Window><Button normalimage=\"res/none.png\"/></Window>"}}},
      {"no Window root", {{"w.xml", "<VerticalLayout/>"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    journal_->clear();
    UseFolder(c.files);
    auto* window = new CaptionWindow("w.xml", true, journal_);
    EXPECT_EQ(window->CreateAt(10, 10, 300, 200), nullptr);
    EXPECT_EQ(window->GetHWND(), nullptr);
    EXPECT_EQ(win::FindWindow("TasklaneCaptionWindow", nullptr), nullptr);
    EXPECT_FALSE(Contains(journal_, "created"));
    EXPECT_FALSE(LoopEnded());  // no window came and went
    delete window;  // no window ever existed: the object is the caller's
  }
}

// ---- the container and the loading window -----------------------------------

TEST_F(TasklaneWindowTest, TheChildWindowsOpenAsShownChildrenWhereTheyAreAsked) {
  CaptionWindow* host = OpenHost();
  ASSERT_NE(host, nullptr);
  auto* container = new CChildPelioBrowser;
  const RECT pageArea{1, 50, 999, 799};
  ASSERT_NE(container->Create(pageArea, host->GetHWND()), nullptr);
  EXPECT_TRUE(container->IsChild());
  EXPECT_EQ(container->GetPlacementRect(), pageArea);
  EXPECT_TRUE(win::IsWindowVisible(container->GetHWND()));
  EXPECT_NE(container->GetWindowExStyle() & WS_EX_TOOLWINDOW, 0u);

  auto* loading = new CGifChildWnd;
  ASSERT_NE(loading->Create(host->GetHWND()), nullptr);
  EXPECT_TRUE(loading->IsChild());
  EXPECT_EQ(loading->GetPlacementRect(), pageArea);
  EXPECT_TRUE(win::IsWindowVisible(loading->GetHWND()));
  WindowDriver loadingDriver(*loading);
  EXPECT_TRUE(loadingDriver.Host().IsTopMost());
  EXPECT_GT(loadingDriver.Host().StackOrder(), WindowDriver(*container).Host().StackOrder());

  auto* orphan = new CChildPelioBrowser;
  EXPECT_EQ(orphan->Create(pageArea, nullptr), nullptr);
  delete orphan;

  // Both go with their parent.
  HWND containerHwnd = container->GetHWND();
  HWND loadingHwnd = loading->GetHWND();
  win::DestroyWindow(host->GetHWND());
  EXPECT_FALSE(win::IsWindow(containerHwnd));
  EXPECT_FALSE(win::IsWindow(loadingHwnd));
}

TEST_F(TasklaneWindowTest, Message2026PlacesBothChildrenOverTheParentsPageAreaAndCentresTheAnimation) {
  CaptionWindow* host = OpenHost();
  ASSERT_NE(host, nullptr);
  auto* container = new CChildPelioBrowser;
  ASSERT_NE(container->Create(RECT{1, 50, 999, 799}, host->GetHWND()), nullptr);
  auto* loading = new CGifChildWnd;
  ASSERT_NE(loading->Create(host->GetHWND()), nullptr);
  WindowDriver loadingDriver(*loading);

  struct Case {
    int width, height;
  } cases[] = {{1000, 800}, {1280, 720}, {801, 601}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    host->ResizeClient(c.width, c.height);
    container->ShowWindow(false, false);
    container->SendMessage(tasklane::kMsgPlaceChild, 0, 0);
    loading->SendMessage(tasklane::kMsgPlaceChild, 0, 0);

    // The container: 5 from the left and right, 50 from the top, 20 from the bottom, shown.
    RECT box = container->GetPlacementRect();
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.top, 50);
    EXPECT_EQ(c.width - box.right, 5);
    EXPECT_EQ(c.height - box.bottom, 20);
    EXPECT_TRUE(win::IsWindowVisible(container->GetHWND()));

    // The loading window: 1 from the left, right and bottom, 50 from the top.
    RECT area = loading->GetPlacementRect();
    EXPECT_EQ(area.left, 1);
    EXPECT_EQ(area.top, 50);
    EXPECT_EQ(c.width - area.right, 1);
    EXPECT_EQ(c.height - area.bottom, 1);

    // The animation: 48 square, in the middle across, its middle 18 above
    // the area's (room for the text under it).
    loadingDriver.Render();
    RECT anim = loading->Animation()->GetPos();
    EXPECT_EQ(anim.Width(), 48);
    EXPECT_EQ(anim.Height(), 48);
    EXPECT_LE(std::abs((anim.left + anim.right) - area.Width()), 2);
    EXPECT_LE(std::abs((anim.top + anim.bottom) - (area.Height() - 36)), 2);
    // The text sits under it, across the window.
    RECT text = loading->LoadingLabel()->GetPos();
    EXPECT_GE(text.top, anim.bottom);
    EXPECT_EQ(text.Width(), area.Width());
  }
}

TEST_F(TasklaneWindowTest, TheTimeOutTextReplacesTheLoadingTextTenSecondsAfterEachShow) {
  CaptionWindow* host = OpenHost();
  ASSERT_NE(host, nullptr);
  auto* loading = new CGifChildWnd;
  ASSERT_NE(loading->Create(host->GetHWND()), nullptr);
  CAnimationUI* animation = loading->Animation();
  CLabelUI* timeOut = loading->TimeOutLabel();
  CLabelUI* loadingText = loading->LoadingLabel();
  ASSERT_TRUE(animation && timeOut && loadingText);
  auto expectShowing = [&](bool window, bool playing, bool text, bool timeOutText) {
    EXPECT_EQ(win::IsWindowVisible(loading->GetHWND()), window);
    EXPECT_EQ(animation->IsPlaying(), playing);
    EXPECT_EQ(loadingText->IsVisible(), text);
    EXPECT_EQ(timeOut->IsVisible(), timeOutText);
  };
  EXPECT_FALSE(loadingText->GetText().empty());
  EXPECT_NE(timeOut->GetText().find("F5"), std::string::npos) << timeOut->GetText();

  {
    SCOPED_TRACE("after creation");
    expectShowing(true, true, true, false);
    clock_.Advance(CGifChildWnd::kTimeOutMs - 1);
    expectShowing(true, true, true, false);
    clock_.Advance(1);
    expectShowing(true, true, false, true);  // the animation goes on
    clock_.Advance(CGifChildWnd::kTimeOutMs);
    expectShowing(true, true, false, true);  // the timer ran once
  }
  {
    SCOPED_TRACE("hidden before the time-out");
    loading->ShowLoading();
    expectShowing(true, true, true, false);
    clock_.Advance(CGifChildWnd::kTimeOutMs / 2);
    loading->HideLoading();
    expectShowing(false, false, false, false);
    clock_.Advance(CGifChildWnd::kTimeOutMs);
    expectShowing(false, false, false, false);
  }
  {
    SCOPED_TRACE("shown again: ten seconds from this show");
    clock_.Advance(3000);
    loading->ShowLoading();
    expectShowing(true, true, true, false);
    clock_.Advance(CGifChildWnd::kTimeOutMs - 1);
    expectShowing(true, true, true, false);
    clock_.Advance(1);
    expectShowing(true, true, false, true);
  }
}

// ---- how the skins look --------------------------------------------------------

DWORD Channel(DWORD argb, int shift) { return (argb >> shift) & 0xFF; }

TEST_F(TasklaneWindowTest, TheSkinsRenderAsATeacherShouldSeeThem) {
  CaptionWindow* host = OpenHost();
  ASSERT_NE(host, nullptr);
  host->GetPaintManager().FindControl("labtitle")->SetText("选择章节");
  WindowDriver hostDriver(*host);
  ASSERT_TRUE(hostDriver.SavePng(toolkit::testing::ArtifactPath("tasklane_host_window.png")));
  // A blue caption with white glyphs, the selected tab in the green of the
  // task pages' head under it.
  DWORD caption = hostDriver.PixelAt({700, 10});
  EXPECT_GT(Channel(caption, 0), Channel(caption, 16) + 80) << std::hex << caption;
  DWORD tab = hostDriver.PixelAt(hostDriver.CenterOf("WEBITEM_0"));
  EXPECT_EQ(tab & 0xFFFFFF, 0x19B200u) << std::hex << tab;

  auto* container = new CChildPelioBrowser;
  ASSERT_NE(container->Create(RECT{1, 50, 999, 799}, host->GetHWND()), nullptr);
  WindowDriver containerDriver(*container);
  ASSERT_TRUE(containerDriver.SavePng(toolkit::testing::ArtifactPath("tasklane_container_window.png")));
  EXPECT_EQ(containerDriver.PixelAt({400, 300}) & 0xFFFFFF, 0xFFFFFFu);

  auto* loading = new CGifChildWnd;
  ASSERT_NE(loading->Create(host->GetHWND()), nullptr);
  WindowDriver loadingDriver(*loading);
  ASSERT_TRUE(loadingDriver.SavePng(toolkit::testing::ArtifactPath("tasklane_loading_window.png")));
  // The spinner's ring shows in the animation, and the text under it is drawn.
  RECT anim = loading->Animation()->GetPos();
  int coloured = 0;
  for (int x = anim.left; x < anim.right; ++x)
    coloured += (loadingDriver.PixelAt({x, (anim.top + anim.bottom) / 2}, false) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(coloured, 4);
  RECT text = loading->LoadingLabel()->GetPos();
  int inked = 0;
  for (int x = text.left; x < text.right; ++x)
    inked += (loadingDriver.PixelAt({x, (text.top + text.bottom) / 2}, false) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(inked, 10);
  clock_.Advance(CGifChildWnd::kTimeOutMs);
  ASSERT_TRUE(loadingDriver.SavePng(toolkit::testing::ArtifactPath("tasklane_loading_timed_out.png")));
  ASSERT_TRUE(hostDriver.SavePng(toolkit::testing::ArtifactPath("tasklane_host_with_children.png")));
}

}  // namespace
