// Page windows in the GTK host on the test display (Xvfb in CI): the
// container is a WS_CHILD of a top-level window, each page a WS_CHILD of
// the container with a real web view in it showing a loopback page. The
// browser objects here are the tests' own over web::WebView, placed as the
// web-logic component places its view (the host window's client area).
// Screenshots are kept under $BRELO_TEST_ARTIFACTS.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/components/public/host_command_block.h"
#include "browser/components/public/navcore_messages.h"
#include "browser/components/tests/fake_plugbay.h"
#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/web/web_view.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "standins/pagehost/pagehost.h"
#include "standins/pagehost/tests/fake_navcore.h"
#include "standins/pagehost/tests/page_server.h"

namespace {

using pagehost::Pagehost;
using toolkit::testing::TestWindow;

constexpr DWORD kPaper = 0xFFE5E7EB;

// A browser object that shows a web view in its host window, as the
// web-logic component does, and reports titles with 11031.
class ViewNavcore final : public pagehosttest::CountedNavcore {
 public:
  bool InitCefObject(HWND hostWindow, const std::string& startUrl, bool, std::int32_t) override {
    if (startUrl.empty()) return false;
    m_host = hostWindow;
    m_view = std::make_unique<web::WebView>();
    web::WebView::Listener listener;
    listener.finished = [this](const std::string& url) { finished.push_back(url); };
    listener.titleChanged = [this](const std::string& title) {
      this->title = title;
      auto* text = new char[title.size() + 1];
      std::copy(title.c_str(), title.c_str() + title.size() + 1, text);
      if (!win::PostMessage(m_host, navcore::kMsgTitleChanged, 0, reinterpret_cast<LPARAM>(text))) delete[] text;
    };
    m_view->SetListener(std::move(listener));
    if (!m_view->AttachTo(hostWindow)) return false;
    ResizeBrowser(0);
    m_view->Load(startUrl);
    return true;
  }
  bool LoadUrl(const std::string& url) override {
    if (!m_view) return false;
    m_view->Load(url);
    return true;
  }
  bool CloseBrowser() override {
    if (!m_view) return false;
    m_view->Detach();
    m_view.reset();
    return true;
  }
  bool GoForward() override { return false; }
  bool GoBack() override { return false; }
  bool Reload() override { return false; }
  bool StopLoad() override { return false; }
  bool ResizeBrowser(std::int32_t sizeKind) override {
    CWindowWnd* host = CWindowWnd::FromHandle(m_host);
    if (sizeKind != 1 && m_view && host) m_view->Place(host->GetClientRect(), true);
    return true;
  }
  bool ShowDevTools(HWND) override { return false; }
  std::string GetUrl() override { return m_view ? m_view->Url() : std::string(); }
  void SetCloseMode(std::int32_t, std::int32_t) override {}
  void ForwardToHandler() override {}
  void SetFocus() override {
    if (m_view) m_view->Focus();
  }

  // The view as GTK placed it, in its host window's coordinates.
  SIZE ViewSize() const {
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(m_view->Native()), &a);
    return {a.width, a.height};
  }
  std::vector<std::string> finished;
  std::string title;  // the last one the view reported

 private:
  HWND m_host = nullptr;
  std::unique_ptr<web::WebView> m_view;
};


// The thread's message queue and GTK's events both, until done() or the
// time is up; false on time-out.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 20000) {
  return win::PumpMessagesUntil(done, timeoutMs);
}

bool Near(guint32 rgb, guint32 expected, int tolerance = 24) {
  for (int shift : {0, 8, 16}) {
    int a = static_cast<int>((rgb >> shift) & 0xFF), b = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

guint32 ScreenPixel(CWindowWnd& window, POINT client) {
  GdkPixbuf* shot = xinput::Screenshot(window.GetWindowRect());
  if (!shot) return 0xFFFFFFFF;
  guint32 pixel = xinput::PixelOf(shot, client.x, client.y);
  g_object_unref(shot);
  return pixel;
}

// Whether the screen comes to show the colour at a client point of the
// window: a page's first frame may come a little after its load ends.
bool Shows(CWindowWnd& window, POINT client, guint32 rgb) {
  return PumpUntil([&] { return Near(ScreenPixel(window, client), rgb); }, 10000);
}

void KeepScreenshot(CWindowWnd& window, const std::string& name) {
  GdkPixbuf* shot = xinput::Screenshot(window.GetWindowRect());
  ASSERT_TRUE(shot);
  EXPECT_TRUE(xinput::SavePng(shot, toolkit::testing::ArtifactPath(name)));
  g_object_unref(shot);
}

CControlUI* Paper(CPaintManagerUI&) {
  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(kPaper);
  return root;
}

class PagehostGtkTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(xinput::OpenTestDisplay(), ""); }
  void TearDown() override { toolkit::SetWindowHostFactory(nullptr); }
};

TEST_F(PagehostGtkTest, PagesShowTheirPagesFitTheContainerAndLoadAddresses) {
  PageServer server;
  TestWindow frame(Paper, "PagehostGtkFrame");
  ASSERT_TRUE(frame.CreateSized(720, 520));
  TestWindow container(Paper, "childPelioBrowser");
  // As the host places its container: 50 from the top, 1 from the sides.
  ASSERT_TRUE(container.Create(frame.GetHWND(), "container", WS_CHILD | WS_VISIBLE, WS_EX_TOOLWINDOW,
                               RECT{1, 50, 719, 519}));
  frame.ShowWindow(true, true);
  ASSERT_TRUE(PumpUntil([&] { return xinput::Viewable(frame); })) << "the frame never showed";

  std::vector<ViewNavcore*> browsers;
  componenttest::FakePlugbay manager;
  auto* pages = new ComObject<Pagehost>();
  pages->SetNavcoreSource([&]() -> Dorvik::INavcore* {
    browsers.push_back(new ViewNavcore);
    return browsers.back();
  });
  pages->Init(&manager, "");
  pages->SetContainerWindow(container.GetHWND());

  Dorvik::IPageItem* first = nullptr;
  Dorvik::IPageItem* second = nullptr;
  ASSERT_EQ(pages->CreateFirstPage(server.Url("/red"), &first, frame.GetHWND(), container.GetHWND()), Dorvik::S_OK);
  ASSERT_EQ(pages->OpenItem(server.Url("/blue"), "", &second), Dorvik::S_OK);
  HWND one = pages->GetItemWindow(first->GetId());
  HWND two = pages->GetItemWindow(second->GetId());
  ASSERT_TRUE(PumpUntil([&] { return !browsers[0]->finished.empty() && !browsers[1]->finished.empty(); }))
      << "the pages never loaded";
  ASSERT_TRUE(PumpUntil([&] { return pages->FindItem("page-2")->PageWindow()->Title() == "blue 页面"; }))
      << "the title never came: \"" << pages->FindItem("page-2")->PageWindow()->Title() << "\" from "
      << browsers[1]->title;

  // The container's middle, in the frame's client coordinates.
  POINT middle{1 + 359, 50 + 234};
  struct Step {
    HWND show;
    guint32 colour;
    bool oneShown;
    const char* shot;
  } steps[] = {
      {two, 0x1D4ED8, false, "pagehost_gtk_blue.png"},
      {one, 0xDC2626, true, "pagehost_gtk_red.png"},
  };
  for (const auto& step : steps) {
    win::PostMessage(step.show, navcore::kMsgShowPage, 0, 0);
    xinput::Settle();
    EXPECT_EQ(win::IsWindowVisible(one), step.oneShown) << step.shot;
    EXPECT_EQ(win::IsWindowVisible(two), !step.oneShown) << step.shot;
    EXPECT_TRUE(Shows(frame, middle, step.colour)) << step.shot;
    KeepScreenshot(frame, step.shot);
  }

  // The host grows: its container follows (2026 with 0), then every page
  // fits itself to the container (2026 with 1).
  frame.ResizeClient(900, 640);
  container.MoveWindow(1, 50, 898, 589);
  for (HWND page : {one, two}) win::SendMessage(page, navcore::kMsgAfterHostResize, 0, 1);
  xinput::Settle();
  // GTK sizes only shown widgets: each page is looked at while on show.
  for (int i : {1, 0}) {
    HWND page = i == 0 ? one : two;
    EXPECT_EQ(CWindowWnd::FromHandle(page)->GetPlacementRect(), (RECT{0, 0, 898, 589}));
    win::PostMessage(page, navcore::kMsgShowPage, 0, 0);
    EXPECT_TRUE(PumpUntil([&] {
      SIZE size = browsers[i]->ViewSize();
      return size.cx == 898 && size.cy == 589;
    })) << "page " << i + 1 << "'s view is " << browsers[i]->ViewSize().cx << "x" << browsers[i]->ViewSize().cy;
  }
  EXPECT_TRUE(Shows(frame, POINT{1 + 890, 50 + 580}, 0xDC2626)) << "the page reaches the grown corner";

  // An address for the page on show, as the host forwards it.
  hostcmd::HostCommandBlock block;
  block.command = hostcmd::kCommandAddressForPage;
  block.text1 = server.Url("/green");
  std::string bytes = *hostcmd::Encode(block);
  COPYDATASTRUCT data;
  data.cbData = static_cast<DWORD>(bytes.size());
  data.lpData = bytes.data();
  EXPECT_EQ(win::SendMessage(one, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 1);
  EXPECT_TRUE(PumpUntil([&] { return browsers[0]->finished.back() == server.Url("/green"); }));
  EXPECT_TRUE(Shows(frame, middle, 0x16A34A));
  KeepScreenshot(frame, "pagehost_gtk_green.png");

  pages->Uninit(&manager);
  pages->Release();
  win::DestroyWindow(frame.GetHWND());
  xinput::Settle();
}

}  // namespace
