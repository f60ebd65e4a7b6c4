// The About window on the offscreen host: its lines come from the brand
// record and the program's version note, the copyright-owner line shows
// only when the brand has an owner, and closing it tells the main frame
// once (2038, wParam 7).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "app/about_wnd.h"
#include "app/tests/frame_test_support.h"
#include "shell/project_module_controller.h"
#include "testing/tree_paths.h"

namespace {

using toolkit::testing::WindowDriver;

// Popup style flag passed to Create for windows built directly in a test.
constexpr DWORD kTestPopupStyle = 0x80000000;

// SetUp loads the brand record and the skin folder, then registers a message window as the main
// frame so that whatever the About window sends there is recorded. TearDown undoes this in reverse
// order.
class AboutWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    CProjectModuleController& brand = *CProjectModuleController::GetInstance();
    ASSERT_TRUE(brand.LoadFromResource());
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    frame = win::CreateMessageWindow({"AboutTestFrame", "", nullptr, 0, 0},
                                     [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
                                       received.push_back({msg, wParam, lParam});
                                       return 0;
                                     });
    ASSERT_NE(frame, nullptr);
    // From here on, About windows that notify the main frame reach this recorder.
    SetMainFrameWindow(frame);
  }
  void TearDown() override {
    SetMainFrameWindow(nullptr);
    win::DestroyWindow(frame);
  }

  // Keeps only messages with id 2038, in arrival order; other traffic the frame gets is ignored.
  std::vector<std::tuple<UINT, WPARAM, LPARAM>> AboutClosedMessages() const {
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> found;
    for (const auto& m : received)
      if (std::get<0>(m) == 2038u) found.push_back(m);
    return found;
  }

  HWND frame = nullptr;
  std::vector<std::tuple<UINT, WPARAM, LPARAM>> received;
};

// The brand is a process-wide singleton, so each case sets both owner and publisher before
// building its window. The same layout is then checked with and without the owner line.
TEST_F(AboutWindow, ShowsTheBrandsLinesAndTheProgramsVersion) {
  CProjectModuleController& brand = *CProjectModuleController::GetInstance();
  struct Case {
    const char* what;
    std::string owner;
    std::string publisher;
  };
  const Case cases[] = {{"a brand without copyright owner", "", ""},
                        {"a brand with owner and publisher", "贝乐教育科技有限公司", "贝乐出版社"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    brand.brandcopyrightowner = c.owner;
    brand.regpublisher = c.publisher;
    CAboutWnd about;
    // The brand's about title becomes the window title; a null parent makes it top-level.
    ASSERT_TRUE(about.Create(nullptr, brand.GetAboutTitle(), kTestPopupStyle, 0));
    WindowDriver driver(about);
    RECT rc = about.GetWindowRect();
    EXPECT_EQ(rc.Width(), 700);
    EXPECT_EQ(rc.Height(), 540);
    EXPECT_EQ(driver.Find("ui_ctrl_label_aboutwnd_brandname")->GetText(), "贝乐英语");
    EXPECT_EQ(driver.Find("ui_ctrl_label_aboutwnd_version")->GetText(), "Version v3.2.1.45");
    auto* description = driver.Find<CRichEditUI>("ui_ctrl_richedit_aboutwnd_description");
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->GetText(), brand.aboutdesc);
    // Checked so that the equality above is not met by two empty strings.
    EXPECT_FALSE(description->GetText().empty());
    EXPECT_EQ(description->GetToolTip(), brand.aboutdesc);
    // The description is shown but cannot be edited, and its full text is also the tooltip.
    EXPECT_FALSE(description->IsEnabled());
    EXPECT_EQ(driver.Find("ui_ctrl_label_aboutwnd_productor")->GetText(), brand.copyrightLine);
    EXPECT_FALSE(brand.copyrightLine.empty());
    EXPECT_EQ(driver.Find("ui_ctrl_multilinelabel_aboutwnd_publiser")->GetText(), c.publisher);
    CControlUI* owner = driver.Find("ui_ctrl_label_aboutwnd_copyrightowner");
    EXPECT_EQ(owner->GetText(), c.owner);
    // The owner label is visible only when the owner text is non-empty.
    EXPECT_EQ(owner->IsVisible(), !c.owner.empty());
    // The lines above keep their places whether or not the owner shows.
    driver.Manager().UpdateLayout();
    EXPECT_EQ(driver.Find("ui_ctrl_label_aboutwnd_version")->GetPos().top, 50 + 35 + 120 + 20 + 25);
    EXPECT_EQ(driver.Find("ui_ctrl_label_aboutwnd_productor")->GetPos().bottom, 540 - 20 - 20);
    // The green title row and the white body.
    EXPECT_EQ(driver.PixelAt({300, 25}), 0xff19b200u);
    EXPECT_EQ(driver.PixelAt({30, 300}, false), 0xffffffffu);
    // Each case saves its own picture, so the two runs do not overwrite each other.
    driver.SavePng(frame_test::ArtifactPath(c.owner.empty() ? "frame_about.png" : "frame_about_owner.png"));
    about.Close(1);
    // Pumping lets the close finish before the stack object is destroyed and the next case starts.
    win::PumpMessages();
  }
  // Closing through Close(1) must send no 2038 notice; only the close button sends one.
  EXPECT_TRUE(AboutClosedMessages().empty()) << "closing from code is not the close button";
}

TEST_F(AboutWindow, TheCloseButtonClosesAndTellsTheMainFrameOnce) {
  CAboutWnd* about = CAboutWnd::Open();
  ASSERT_NE(about, nullptr);
  // The handle is taken before the click because the window deletes itself on closing, so the
  // pointer must not be used afterwards.
  HWND hwnd = about->GetHWND();
  ASSERT_TRUE(win::IsWindow(hwnd));
  EXPECT_EQ(about->GetWindowClassName(), "CAboutWnd");
  {
    // The driver is scoped so that it is gone before the pump lets the window close and delete
    // itself.
    WindowDriver driver(*about);
    EXPECT_TRUE(driver.Click("btnClose"));
  }
  win::PumpMessages();
  EXPECT_FALSE(win::IsWindow(hwnd)) << "the window is gone (and deleted itself)";
  auto closed = AboutClosedMessages();
  ASSERT_EQ(closed.size(), 1u);
  // The single notice carries wParam 7 and lParam 0.
  EXPECT_EQ(std::get<1>(closed[0]), 7u);
  EXPECT_EQ(std::get<2>(closed[0]), 0);
}

// Open builds a new window on each call rather than reusing one. Closing the first leaves the
// second alive, and each close sends its own notice, two in all.
TEST_F(AboutWindow, SeveralCanBeOpenAtOnce) {
  CAboutWnd* first = CAboutWnd::Open();
  CAboutWnd* second = CAboutWnd::Open();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  HWND a = first->GetHWND();
  HWND b = second->GetHWND();
  EXPECT_NE(a, b);
  {
    WindowDriver driver(*first);
    EXPECT_TRUE(driver.Click("btnClose"));
  }
  win::PumpMessages();
  EXPECT_FALSE(win::IsWindow(a));
  EXPECT_TRUE(win::IsWindow(b));
  {
    WindowDriver driver(*second);
    EXPECT_TRUE(driver.Click("btnClose"));
  }
  win::PumpMessages();
  EXPECT_FALSE(win::IsWindow(b));
  EXPECT_EQ(AboutClosedMessages().size(), 2u);
}

}  // namespace
