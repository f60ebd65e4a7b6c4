// The page manager's stand-in and the web-logic component as the host has
// them: both loaded by the component manager (libplugbay.so) from a list
// that names libPagehost.so and libNavcore.so in the components' folder,
// page windows in the GTK host on the test display, real web views showing
// loopback pages, whose loads reach the host window as 11042 and 11043.
// A screenshot is kept under $BRELO_TEST_ARTIFACTS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "browser/components/public/helper.h"
#include "browser/components/public/host_command_block.h"
#include "browser/components/public/ipagehost.h"
#include "browser/components/public/navcore_messages.h"
#include "browser/components/tests/component_test_support.h"
#include "platform/toolkit/gtk/gtk_host.h"
#include "platform/toolkit/gtk/tests/x_input.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "standins/pagehost/tests/page_server.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

using toolkit::testing::TestWindow;

constexpr DWORD kPaper = 0xFFE5E7EB;


// Runs the thread's message queue and GTK's events until done() holds. Returns false if timeoutMs
// passes first, which is 20 s unless given.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 20000) {
  return win::PumpMessagesUntil(done, timeoutMs);
}

// Compares the low three bytes channel by channel and ignores the alpha byte. Against 0x1D4ED8, a
// pixel of 0x1D4EC0 differs by 0x18 = 24 in one channel and still matches, while 0x1D4EBF differs
// by 25 and does not.
bool Near(guint32 rgb, guint32 expected, int tolerance = 24) {
  for (int shift : {0, 8, 16}) {
    int a = static_cast<int>((rgb >> shift) & 0xFF), b = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

// Takes a shot of the whole window rectangle and reads the pixel at the client point's offset in
// it. A failed shot gives 0xFFFFFFFF, which Near matches only against near-white colours, so the
// test colours never pass by accident.
guint32 ScreenPixel(CWindowWnd& window, POINT client) {
  GdkPixbuf* shot = xinput::Screenshot(window.GetWindowRect());
  if (!shot) return 0xFFFFFFFF;
  guint32 pixel = xinput::PixelOf(shot, client.x, client.y);
  g_object_unref(shot);
  return pixel;
}

// Retries for up to 15 s, because a page's first frame can reach the screen after its load has
// ended.
bool Shows(CWindowWnd& window, POINT client, guint32 rgb) {
  return PumpUntil([&] { return Near(ScreenPixel(window, client), rgb); }, 15000);
}

CControlUI* Paper(CPaintManagerUI&) {
  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(kPaper);
  return root;
}

TEST(PagehostPlugbayTest, TheListsComponentsShowTwoPagesInTheirPageWindows) {
  // Any non-empty result ends the test here and appears in the failure message.
  ASSERT_EQ(xinput::OpenTestDisplay(), "");
  // The components' folder is the program folder: the libraries, the
  // logger's configuration and libNavcore.so for the second page.
  const std::string programDir = testenv::BuildPath(BRELO_BROWSER_PROGRAM_DIR);
  Helper::SetProcessContext("", programDir);
  const std::string list = testenv::MakeTempDir("list") + "/pages.xml";
  testenv::WriteFile(list,
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config>\n"
                     "  <component file=\"Pagehost.dll\" enable=\"true\" />\n"
                     "  <component file=\"Navcore.dll\" enable=\"true\" />\n</config>\n");

  PageServer server;
  TestWindow frame(Paper, "PagehostPlugbayFrame");
  ASSERT_TRUE(frame.CreateSized(720, 520));
  TestWindow container(Paper, "childPelioBrowser");
  // RECT{1, 50, 719, 519} gives a 718 x 469 container inside the 720 x 520 frame: 50 pixels from
  // the top and 1 from each side.
  ASSERT_TRUE(container.Create(frame.GetHWND(), "container", WS_CHILD | WS_VISIBLE, WS_EX_TOOLWINDOW,
                               RECT{1, 50, 719, 519}));
  frame.ShowWindow(true, true);
  // The pixel checks below read the screen, so nothing proceeds until the frame is viewable.
  ASSERT_TRUE(PumpUntil([&] { return xinput::Viewable(frame); })) << "the frame never showed";

  componenttest::PlugbayLibrary library;
  // A null createObject means libplugbay.so or its entry point was not found, and nothing below
  // could run.
  ASSERT_NE(library.createObject, nullptr);
  IPlugbay* manager = library.NewManager(nullptr);
  ASSERT_NE(manager, nullptr);
  manager->Init(list);
  // Both components named in the list must have loaded, not only the page manager that the test
  // drives.
  ASSERT_NE(manager->GetService("Navcore"), nullptr);
  Dorvik::IUnknown* service = manager->GetService("Pagehost");
  ASSERT_NE(service, nullptr);
  Dorvik::IPagehost* pages = nullptr;
  // QueryInterface adds the reference that pages->Release gives back at the end.
  ASSERT_EQ(service->QueryInterface(IID_IPagehost, reinterpret_cast<void**>(&pages)), Dorvik::S_OK);

  // The host window hears "loading" (11042) and "loaded" (11043), each
  // with a block naming the item.
  std::vector<std::string> heard;
  // The handler reads text1 during the send and keeps only a copy of it. The lambda holds heard by
  // reference, so the window is destroyed before heard goes out of scope.
  HWND hostWindow = win::CreateMessageWindow(
      {"pelioVestraBrowser", "host", nullptr, 0, 0}, [&heard](HWND, UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
        // A report with a zero lParam adds nothing to heard, so it would surface as a missing
        // line.
        if ((msg == 11042 || msg == 11043) && lParam) {
          const auto* block = reinterpret_cast<const hostcmd::HostCommandBlock*>(lParam);
          heard.push_back(std::to_string(msg) + " " + block->text1);
        }
        return 0;
      });
  ASSERT_NE(hostWindow, nullptr);

  pages->SetContainerWindow(container.GetHWND());
  Dorvik::IPageItem* first = nullptr;
  Dorvik::IPageItem* second = nullptr;
  // The message window is the host here, not the frame, so load reports reach the handler above.
  ASSERT_EQ(pages->CreateFirstPage(server.Url("/red"), &first, hostWindow, container.GetHWND()), Dorvik::S_OK);
  ASSERT_EQ(pages->OpenItem(server.Url("/blue"), "", &second), Dorvik::S_OK);
  HWND one = pages->GetItemWindow(first->GetId());
  HWND two = pages->GetItemWindow(second->GetId());
  ASSERT_TRUE(win::IsWindow(one));
  ASSERT_TRUE(win::IsWindow(two));
  EXPECT_NE(one, two);
  auto count = [&heard](const std::string& line) { return std::count(heard.begin(), heard.end(), line); };
  const std::string firstId = first->GetId(), secondId = second->GetId();
  // This is EXPECT rather than ASSERT, so a missing report still lets the pixel checks run.
  EXPECT_TRUE(PumpUntil([&] { return count("11043 " + firstId) > 0 && count("11043 " + secondId) > 0; }))
      << "loads not reported to the host window";
  for (const std::string& id : {firstId, secondId}) {
    // std::find gives the first occurrence, or end() when none is found. A missing start makes
    // started equal end(), which is never below ended, so the check fails.
    auto started = std::find(heard.begin(), heard.end(), "11042 " + id);
    auto ended = std::find(heard.begin(), heard.end(), "11043 " + id);
    EXPECT_TRUE(started < ended) << id << ": the start after the end, or no start";
  }

  // The container's origin (1, 50) plus roughly half of its 718 x 469 size, in the frame's client
  // coordinates.
  POINT middle{1 + 359, 50 + 234};
  struct Step {
    HWND show;
    guint32 colour;
    bool oneShown;
  } steps[] = {{two, 0x1D4ED8, false}, {one, 0xDC2626, true}};
  for (const auto& step : steps) {
    win::PostMessage(step.show, navcore::kMsgShowPage, 0, 0);
    xinput::Settle();
    EXPECT_EQ(win::IsWindowVisible(one), step.oneShown);
    EXPECT_EQ(win::IsWindowVisible(two), !step.oneShown);
    // On failure this prints the pixel actually read, in hex, next to the expected colour.
    EXPECT_TRUE(Shows(frame, middle, step.colour)) << std::hex << ScreenPixel(frame, middle);
  }
  // A failed screenshot is skipped here rather than failing the test; only a failed save counts.
  if (GdkPixbuf* shot = xinput::Screenshot(frame.GetWindowRect())) {
    EXPECT_TRUE(xinput::SavePng(shot, toolkit::testing::ArtifactPath("pagehost_plugbay_gtk.png")));
    g_object_unref(shot);
  }

  // Items are closed and the interface released before the manager unloads its components. The
  // manager's count must then reach 0. The host factory is cleared last so the next test starts
  // without the GTK host.
  pages->CloseItems("all");
  pages->Release();
  manager->Uninit();
  EXPECT_EQ(manager->Release(), 0);
  win::DestroyWindow(frame.GetHWND());
  win::DestroyWindow(hostWindow);
  xinput::Settle();
  toolkit::SetWindowHostFactory(nullptr);
}

}  // namespace
