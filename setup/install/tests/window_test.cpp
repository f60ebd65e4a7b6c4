// The installer's wizard on the offscreen host with the skin, licence and
// brand the program links: the agreement and the install button, the
// custom options, what "立即安装" hands the worker, the folders it refuses,
// the picker, progress and the end the worker reports, the licence window;
// and the frame animation with its premultiplied pictures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/file_dialog.h"
#include "platform/toolkit/testing/artifacts.h"
#include "platform/toolkit/testing/image_compare.h"
#include "platform/toolkit/testing/skin_window.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "setup/install/window/image_view.h"
#include "setup/install/window/install_window.h"
#include "setup/install/window/license_window.h"
#include "shell/project_module_controller.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace install {
namespace {

using toolkit::testing::ScopedManualClock;
using toolkit::testing::WindowDriver;

class InstallWindowTest : public ::testing::Test {
 protected:
  // Both loads are fatal assertions, so when the installer's resources or the update skin fail to
  // load the test body never runs and no window is created.
  void SetUp() override {
    ASSERT_TRUE(CProjectModuleController::GetInstance()->Load(CProjectModuleController::kInstallerResourceId));
    ASSERT_TRUE(update::InstallUpdateSkin());
  }
  // Clears the paint manager's resource source, so a source set during one test does not stay in
  // place for the next one; ImageViewTest clears it the same way.
  void TearDown() override { CPaintManagerUI::SetResourceSource(nullptr); }

  // The real folder rules with a payload of `payloadBytes`; the worker is
  // the test's: it records what it was handed.
  ZMainFrame::Hooks Hooks(std::uint64_t payloadBytes = 1 << 20, std::string root = "/opt/教学") {
    // PathHooks keeps the real folder checks, sized by payloadBytes. The lines below replace only
    // the default root, the worker's start and the failure text.
    ZMainFrame::Hooks hooks = ZMainFrame::PathHooks(payloadBytes);
    hooks.defaultRoot = [root] { return root; };
    // Captures `this`, so these hooks must not outlive the fixture. Each start appends to starts_,
    // so its size counts the installs the wizard began. The returned startAnswer_ decides whether
    // the wizard goes on, and false is used to end the window with failure_.
    hooks.start = [this](const InstallChoice& choice, HWND window) {
      starts_.push_back(choice);
      window_ = window;
      return startAnswer_;
    };
    hooks.lastFailure = [this] { return failure_; };
    return hooks;
  }

  static bool Open(ZMainFrame& frame) {
    // True only when Create returned a window handle; later calls to ShowModal depend on that
    // handle.
    return frame.Create(nullptr, ZMainFrame::Title(), WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_WINDOWEDGE) != nullptr;
  }

  static int Page(const WindowDriver& driver) {
    // The current tab of the page container. The tests below read 1 as the settings, 2 as the
    // progress and 3 as the finish.
    return driver.Find<CTabLayoutUI>("CTabLayoutUI_框架页面容器")->GetCurSel();
  }

  static void SetFolderText(WindowDriver& driver, const std::string& text) {
    // Sets the edit's text directly, without typing events, so whatever the edit does on
    // keystrokes is bypassed.
    driver.Find("CEditUI_安装路径")->SetText(text);
  }

  // Clicks "立即安装" inside the frame's loop; a box it opens is read and
  // closed. The box's text (empty when none came up) and the loop's result
  // (when `ends`, else the frame is closed with 9 afterwards).
  std::string InstallAndReadBox(ZMainFrame& frame, WindowDriver& driver, UINT* result = nullptr) {
    std::string text;
    // Every task is posted to the frame, so none runs until ShowModal below starts its loop. Each
    // nesting level queues behind whatever the step before it posted.
    win::PostTask(frame.GetHWND(), [&] {
      driver.PostClick("CButtonUI_立即安装");
      win::PostTask(frame.GetHWND(), [&] {
        // A box from the click is read and closed with 1. When the click opened no box, text stays
        // empty.
        if (ZNoticeBox* box = frame.NoticeBox()) {
          text = box->Text();
          box->Close(1);
        }
        // After what the click itself posted (a closing window's own end).
        win::PostTask(frame.GetHWND(), [&] {
          // Two more levels run after the box has closed, and the frame is closed only if its
          // window still exists, because a start or a failure may already have ended it. A result
          // of 9 therefore means nothing but this task ended the wizard.
          win::PostTask(frame.GetHWND(), [&] {
            if (frame.GetHWND() && win::IsWindow(frame.GetHWND())) frame.Close(9);
          });
        });
      });
    });
    // Blocks until some Close; all the tasks posted above run inside this call.
    UINT ends = frame.ShowModal();
    if (result) *result = ends;
    return text;
  }

  // Each start the worker hook saw, in order. Tests that loop over cases clear it themselves,
  // because it lives as long as the fixture.
  std::vector<InstallChoice> starts_;
  HWND window_ = nullptr;
  // What the start hook answers; false makes the wizard treat the start as refused.
  bool startAnswer_ = true;
  // The text the lastFailure hook returns, shown in the failure boxes.
  std::string failure_;
};

TEST_F(InstallWindowTest, OpensOnTheSettingsWithEverythingChosen) {
  ZMainFrame frame(Hooks());
  ASSERT_TRUE(Open(frame));
  WindowDriver driver(frame);
  EXPECT_EQ(frame.GetWindowClassName(), "ZMainFrame2");
  EXPECT_EQ(ZMainFrame::Title(), "贝乐英语安装程序");
  EXPECT_EQ(Page(driver), 1);
  EXPECT_EQ(frame.GetClientRect().Width(), 560);
  EXPECT_EQ(frame.GetClientRect().Height(), 400);
  EXPECT_EQ(frame.GetWindowStyle() & (WS_CAPTION | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX), 0u);
  EXPECT_EQ(driver.Find("CEditUI_安装路径")->GetText(), "/opt/教学");
  // All four options start selected, the agreement among them, which is why the install button
  // starts enabled.
  for (const char* option : {"COptionUI_阅读并同意", "COptionUI_建立桌面快捷方式", "COptionUI_添加到快捷启动栏",
                             "COptionUI_开机自动运行"})
    EXPECT_TRUE(driver.Find<COptionUI>(option)->IsSelected()) << option;
  EXPECT_TRUE(driver.Find("CButtonUI_立即安装")->IsEnabled());
  EXPECT_FALSE(driver.Find("CContainerUI_自定义选项面板")->IsVisible());
  // The brand name under the logo, on the settings and the finish page.
  EXPECT_EQ(driver.Manager().GetFontInfo(4).iSize, 18);
  EXPECT_EQ(driver.Manager().GetCustomFontCount(), 6);
  EXPECT_TRUE(driver.Manager().GetFontInfo(2).bUnderline);
  driver.SavePng(toolkit::testing::ArtifactPath("install_window_settings.png"));
}

TEST_F(InstallWindowTest, TheAgreementTogglesTheInstallButton) {
  ZMainFrame frame(Hooks());
  ASSERT_TRUE(Open(frame));
  WindowDriver driver(frame);
  CControlUI* install = driver.Find("CButtonUI_立即安装");
  // The agreement starts selected, so the first click clears it; the expected states therefore
  // alternate from false.
  for (bool agreed : {false, true, false, true}) {
    ASSERT_TRUE(driver.Click("COptionUI_阅读并同意"));
    EXPECT_EQ(driver.Find<COptionUI>("COptionUI_阅读并同意")->IsSelected(), agreed);
    EXPECT_EQ(install->IsEnabled(), agreed);
  }
  // A disabled button starts nothing.
  ASSERT_TRUE(driver.Click("COptionUI_阅读并同意"));
  // After five clicks the agreement is cleared, so the button is disabled and this click must
  // neither start the worker nor leave the settings page.
  driver.Click("CButtonUI_立即安装");
  EXPECT_TRUE(starts_.empty());
  EXPECT_EQ(Page(driver), 1);
}

TEST_F(InstallWindowTest, CustomOptionsTwiceGiveBackTheSmallWindow) {
  ZMainFrame frame(Hooks());
  ASSERT_TRUE(Open(frame));
  WindowDriver driver(frame);
  const RECT before = frame.GetWindowRect();
  struct Step {
    int height;
    bool panel;
    const char* shadow;
    const char* image;
  };
  // The toggle alternates between 540 and 400 pixels high. Each step also changes the shadow
  // picture and the arrow on the button, while the left and top edges stay where they were.
  const Step steps[] = {{540, true, "shadow_bk2.png", "file='up.png' dest='2,4,18,20' source='0,0,16,16'"},
                        {400, false, "shadow_bk1.png", "file='down.png' dest='2,4,18,20' source='0,0,16,16'"},
                        {540, true, "shadow_bk2.png", "file='up.png' dest='2,4,18,20' source='0,0,16,16'"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.height);
    ASSERT_TRUE(driver.Click("CButtonUI_自定义选项"));
    RECT now = frame.GetWindowRect();
    EXPECT_EQ(now.Height(), step.height);
    EXPECT_EQ(now.Width(), 560);
    EXPECT_EQ(now.left, before.left);
    EXPECT_EQ(now.top, before.top);
    EXPECT_EQ(driver.Find("CContainerUI_自定义选项面板")->IsVisible(), step.panel);
    EXPECT_EQ(frame.ShadowImage(), step.shadow);
    EXPECT_EQ(driver.Find<CButtonUI>("CButtonUI_自定义选项")->GetNormalImage(), step.image);
  }
  // Laid out in the tall window: the agreement row at the bottom, the
  // options inside it.
  driver.Manager().UpdateLayout();
  EXPECT_LE(driver.Find("COptionUI_阅读并同意")->GetPos().bottom, 540);
  EXPECT_GE(driver.Find("COptionUI_开机自动运行")->GetPos().top, 230 + 120 + 80);
  driver.SavePng(toolkit::testing::ArtifactPath("install_window_custom_options.png"));
}

TEST_F(InstallWindowTest, InstallNowHandsTheFolderAndTheThreeFlagsToTheWorker) {
  struct Case {
    std::vector<const char*> cleared;
    std::int32_t desktop, quickLaunch, autoRun;
  };
  // Every option starts selected, so a cleared option is expected as 0 and each untouched one as
  // 1.
  const Case cases[] = {{{}, 1, 1, 1},
                        {{"COptionUI_建立桌面快捷方式"}, 0, 1, 1},
                        {{"COptionUI_添加到快捷启动栏", "COptionUI_开机自动运行"}, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cleared.size());
    starts_.clear();
    // A fresh, writable temporary root lets the real folder checks pass; the wizard appends
    // "/Brelo" to it.
    std::string root = testenv::MakeTempDir();
    ZMainFrame frame(Hooks(1 << 20, root));
    ASSERT_TRUE(Open(frame));
    WindowDriver driver(frame);
    ASSERT_TRUE(driver.Click("CButtonUI_自定义选项"));
    for (const char* option : c.cleared) ASSERT_TRUE(driver.Click(option));
    EXPECT_TRUE(driver.Click("CButtonUI_立即安装"));
    // Runs the queued messages before the checks below read the page and the window size.
    driver.Pump();
    ASSERT_EQ(starts_.size(), 1u);
    EXPECT_EQ(starts_[0].folder, root + "/Brelo");
    EXPECT_EQ(starts_[0].desktopShortcut, c.desktop);
    EXPECT_EQ(starts_[0].quickLaunch, c.quickLaunch);
    EXPECT_EQ(starts_[0].autoRun, c.autoRun);
    EXPECT_EQ(window_, frame.GetHWND());
    // Straight to the progress page, which cannot be dragged.
    EXPECT_EQ(Page(driver), 2);
    EXPECT_EQ(frame.GetWindowRect().Height(), 460);
    EXPECT_EQ(frame.ShadowImage(), "shadow_bk3.png");
    EXPECT_EQ(driver.Manager().GetCaptionRect(), (RECT{0, 0, 0, 0}));
    // The same point answers HTCAPTION on the settings page (see the dragging test), so HTCLIENT
    // here shows that the progress page turns dragging off.
    EXPECT_EQ(frame.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(frame.GetWindowRect().left + 100, frame.GetWindowRect().top + 100)),
              HTCLIENT);
    // A second press (the page is gone, but a queued click) starts nothing.
    frame.OnInstallNow();
    EXPECT_EQ(starts_.size(), 1u);
  }
}

TEST_F(InstallWindowTest, BadFoldersAreNamedAndStartNothing) {
  const std::string tmp = testenv::MakeTempDir();
  struct Case {
    std::string text;
    std::uint64_t payload;
    std::string box;  // the start of the box's text
  };
  // Empty, blank and relative texts get the invalid-path box; /proc/1 gets the unwritable box; a
  // payload of 2^62 bytes is larger than the temporary disk and gets the disk-space box.
  const Case cases[] = {
      {"", 1, "请选择有效的安装路径"},
      {"   ", 1, "请选择有效的安装路径"},
      {"relative/folder", 1, "请选择有效的安装路径"},
      // Not even root may write into a process's folder.
      {"/proc/1", 1, "安装路径无法写入"},
      {tmp, std::uint64_t{1} << 62, "磁盘空间不足"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    starts_.clear();
    ZMainFrame frame(Hooks(c.payload));
    ASSERT_TRUE(Open(frame));
    WindowDriver driver(frame);
    SetFolderText(driver, c.text);
    UINT result = 0;
    std::string box = InstallAndReadBox(frame, driver, &result);
    // rfind from position 0 can only match at the very start, so this checks that the box's text
    // begins with the expected prefix.
    EXPECT_EQ(box.rfind(c.box, 0), 0u) << box;
    EXPECT_TRUE(starts_.empty());
    // Still on the settings, draggable, until the test closed it.
    EXPECT_EQ(result, 9u);
  }
}

TEST_F(InstallWindowTest, TheFolderIsCleanedBeforeTheProjectNameGoesOn) {
  const std::string tmp = testenv::MakeTempDir();
  ASSERT_EQ(mkdir((tmp + "/y").c_str(), 0755), 0);
  // The folder x is never created, yet the first case expects tmp/y/Brelo, and repeated and
  // trailing slashes or "." all reduce to the same folder before "/Brelo" is added.
  const std::pair<std::string, std::string> cases[] = {
      {tmp + "/x/../y", tmp + "/y/Brelo"},
      {tmp + "/y/", tmp + "/y/Brelo"},
      {tmp + "//y/./", tmp + "/y/Brelo"},
  };
  for (const auto& [text, folder] : cases) {
    SCOPED_TRACE(text);
    starts_.clear();
    ZMainFrame frame(Hooks());
    ASSERT_TRUE(Open(frame));
    WindowDriver driver(frame);
    SetFolderText(driver, text);
    EXPECT_TRUE(driver.Click("CButtonUI_立即安装"));
    ASSERT_EQ(starts_.size(), 1u);
    EXPECT_EQ(starts_[0].folder, folder);
  }
}

TEST_F(InstallWindowTest, ThePickerReplacesTheFolderAndCancelKeepsIt) {
  ZMainFrame frame(Hooks());
  ASSERT_TRUE(Open(frame));
  WindowDriver driver(frame);
  ASSERT_TRUE(driver.Click("CButtonUI_自定义选项"));
  // The scripted picker answers in order: the first request chooses a folder and the second
  // cancels.
  desktop::FolderDialogScript picker({desktop::FileDialogAnswer::Choose("/home/老师/软件"),
                                      desktop::FileDialogAnswer::Cancel()});
  ASSERT_TRUE(driver.Click("CButtonUI_浏览"));
  EXPECT_EQ(driver.Find("CEditUI_安装路径")->GetText(), "/home/老师/软件");
  ASSERT_TRUE(driver.Click("CButtonUI_浏览"));
  // A cancelled pick leaves the folder from the earlier choice in place.
  EXPECT_EQ(driver.Find("CEditUI_安装路径")->GetText(), "/home/老师/软件");
  ASSERT_EQ(picker.Requests().size(), 2u);
  EXPECT_EQ(picker.Requests()[0].title, "选择安装路径");
  EXPECT_EQ(picker.Requests()[0].owner, nullptr);
}

TEST_F(InstallWindowTest, ProgressFillsTheBarAndCountsDown) {
  ZMainFrame frame(Hooks());
  ASSERT_TRUE(Open(frame));
  WindowDriver driver(frame);
  ASSERT_TRUE(driver.Click("CButtonUI_立即安装"));
  auto* page = driver.Find<ZPage3>("ZPage3_安装进度页");
  ASSERT_NE(page, nullptr);
  CControlUI* percent = driver.Find("CLabelUI_安装进度");
  EXPECT_EQ(percent->GetText(), "22%");
  struct Case {
    WPARAM index;
    LPARAM count;
    int fill;
    const char* text;
  };
  // The expected fills equal index*520/count rounded down and capped at 515, which is the
  // 520-pixel bar minus the 5-pixel point; for example 249*520/499 = 259.4 gives 259, and 498/499
  // would give 518 but is capped at 515. The percentages are also rounded down, so 3/8 gives 37%.
  // A count of 0 keeps the previous state.
  const Case cases[] = {
      {0, 499, 0, "0%"},      {1, 499, 1, "0%"},     {249, 499, 259, "49%"}, {498, 499, 518 > 515 ? 515 : 518, "99%"},
      {3, 8, 195, "37%"},     {7, 8, 455, "87%"},    {99, 100, 514, "99%"},  {100, 100, 515, "100%"},
      // Nothing known: nothing changes.
      {5, 0, 515, "100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + "/" + std::to_string(c.count));
    frame.SendMessage(ZMainFrame::kMsgProgress, c.index, c.count);
    EXPECT_EQ(page->Progress()->Fill()->GetFixedWidth(), c.fill);
    EXPECT_EQ(percent->GetText(), c.text);
    driver.Manager().UpdateLayout();
    RECT bar = page->Progress()->GetPos();
    RECT point = page->Progress()->Point()->GetPos();
    EXPECT_EQ(bar.Width(), 520);
    // The point follows the fill's end; with no fill it sits at the left.
    EXPECT_EQ(point.left - bar.left, c.fill);
    EXPECT_EQ(point.Width(), 5);
  }
  // 2036 changes nothing.
  frame.SendMessage(ZMainFrame::kMsgReserved, 1, 2);
  EXPECT_EQ(Page(driver), 2);
  EXPECT_EQ(percent->GetText(), "100%");
}

TEST_F(InstallWindowTest, TheWorkersEndOpensTheFinishPageOrNamesTheFailure) {
  struct Case {
    WPARAM outcome;
    std::string failure;
  };
  // Outcome 0 is a success and leads to the finish page; outcome 1 is a failure and shows failure_
  // in a box.
  const Case cases[] = {{0, ""}, {1, "无法写入文件: brelo"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    failure_ = c.failure;
    ZMainFrame frame(Hooks(1 << 20, testenv::MakeTempDir()));
    ASSERT_TRUE(Open(frame));
    WindowDriver driver(frame);
    ASSERT_TRUE(driver.Click("CButtonUI_立即安装"));
    frame.SendMessage(ZMainFrame::kMsgProgress, 3, 8);
    std::string box;
    // The end is posted from inside ShowModal's loop, and the follow-up task runs after the frame
    // has handled it, seeing either a box or the finish page.
    win::PostTask(frame.GetHWND(), [&] {
      frame.PostMessage(ZMainFrame::kMsgDone, c.outcome, 0);
      win::PostTask(frame.GetHWND(), [&] {
        if (ZNoticeBox* shown = frame.NoticeBox()) {
          box = shown->Text();
          // Closing the failure box with 1 is what ends the frame with 1, as the check of the
          // result below expects.
          shown->Close(1);
          return;
        }
        EXPECT_EQ(Page(driver), 3);
        EXPECT_EQ(frame.GetWindowRect().Height(), 350);
        EXPECT_EQ(frame.ShadowImage(), "shadow_bk4.png");
        EXPECT_EQ(driver.Manager().GetCaptionRect(), (RECT{0, 0, 0, 560}));
        driver.SavePng(toolkit::testing::ArtifactPath("install_window_finish.png"));
        // A second end changes nothing; 完成安装 ends with 0.
        frame.SendMessage(ZMainFrame::kMsgDone, 1, 0);
        EXPECT_EQ(frame.NoticeBox(), nullptr);
        driver.PostClick("CButtonUI_完成安装");
      });
    });
    UINT result = frame.ShowModal();
    EXPECT_EQ(result, c.outcome == 0 ? 0u : 1u);
    // A failure box shows the fixed prefix "安装失败：" followed by the hook's failure text.
    EXPECT_EQ(box, c.outcome == 0 ? "" : "安装失败：" + c.failure);
  }
}

TEST_F(InstallWindowTest, AWorkerThatQueuesNothingEndsTheWindowWithItsReason) {
  // A refused start shows failure_ without that prefix and ends the window with 1, unlike the
  // worker's reported failure.
  startAnswer_ = false;
  failure_ = "安装已经开始";
  ZMainFrame frame(Hooks(1 << 20, testenv::MakeTempDir()));
  ASSERT_TRUE(Open(frame));
  WindowDriver driver(frame);
  UINT result = 0;
  EXPECT_EQ(InstallAndReadBox(frame, driver, &result), "安装已经开始");
  EXPECT_EQ(result, 1u);
}

TEST_F(InstallWindowTest, TheWindowDragsByItsPicturesOnlyAndIsNeverMaximised) {
  ZMainFrame frame(Hooks());
  ASSERT_TRUE(Open(frame));
  WindowDriver driver(frame);
  ASSERT_TRUE(driver.Click("CButtonUI_自定义选项"));
  // Taken once after the toggle, so every hit point is relative to the tall window's top-left
  // corner.
  RECT window = frame.GetWindowRect();
  auto hit = [&](POINT pt) {
    return frame.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.left + pt.x, window.top + pt.y));
  };
  EXPECT_EQ(hit({100, 100}), HTCAPTION);  // the picture
  EXPECT_EQ(hit({20, 460}), HTCAPTION);   // a spacer of the options
  // Controls answer HTCLIENT even though they lie on the draggable area, so clicks reach them
  // instead of moving the window.
  for (const char* name : {"CButtonUI_立即安装", "CEditUI_安装路径", "CButtonUI_浏览", "COptionUI_开机自动运行",
                           "CButtonUI_软件许可使用协议", "btnClose"})
    EXPECT_EQ(hit(driver.CenterOf(name)), HTCLIENT) << name;
  // The close box floats at the top right corner.
  RECT close = driver.Find("btnClose")->GetPos();
  // The close box sits 10 pixels in from the right edge and 5 pixels down from the top.
  EXPECT_EQ(close.right, 560 - 10);
  EXPECT_EQ(close.top, 5);
  EXPECT_EQ(close.Width(), 20);

  // A maximize command leaves the window unzoomed and at its fixed width.
  frame.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_FALSE(win::IsZoomed(frame.GetHWND()));
  EXPECT_EQ(frame.GetClientRect().Width(), 560);
}

TEST_F(InstallWindowTest, TheCloseBoxEndsTheWindowOnEveryPage) {
  for (int page : {1, 2, 3}) {
    SCOPED_TRACE(page);
    ZMainFrame frame(Hooks(1 << 20, testenv::MakeTempDir()));
    ASSERT_TRUE(Open(frame));
    WindowDriver driver(frame);
    // Page 2 is reached by starting the install and page 3 by a successful end on top of that;
    // whichever page is showing, the close box ends the loop with 0.
    if (page >= 2) {
      ASSERT_TRUE(driver.Click("CButtonUI_立即安装"));
    }
    if (page == 3) frame.SendMessage(ZMainFrame::kMsgDone, 0, 0);
    ASSERT_EQ(Page(driver), page);
    win::PostTask(frame.GetHWND(), [&] { driver.PostClick("btnClose"); });
    EXPECT_EQ(frame.ShowModal(), 0u);
  }
}

// ---- the licence window ----

TEST_F(InstallWindowTest, TheLicenceWindowShowsTheAgreementAndClosesWithOne) {
  const std::string text = LoadAgreementText();
  ASSERT_FALSE(text.empty());
  // The agreement text must not begin with a UTF-8 byte order mark.
  EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
  // The first occurrence of the title must end right where the first newline begins, so the title
  // closes the first line.
  EXPECT_EQ(text.find("软件许可使用协议"), text.find('\n') - std::string("软件许可使用协议").size());

  // Allocated with new and never deleted here, because the window deletes itself when it closes.
  auto* wnd = new CLicenseAgreementWnd;
  ASSERT_TRUE(wnd->Create(nullptr, "", kDialogStyle, 0));
  WindowDriver driver(*wnd);
  EXPECT_EQ(wnd->GetWindowClassName(), "LicenseAgreementWnd");
  EXPECT_EQ(wnd->GetClientRect().Width(), 560);
  EXPECT_EQ(wnd->GetClientRect().Height(), 540);
  EXPECT_TRUE(wnd->GetWindowExStyle() & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(wnd->GetWindowExStyle() & WS_EX_APPWINDOW);
  EXPECT_EQ(wnd->GetWindowStyle() & (WS_CAPTION | WS_THICKFRAME), 0u);
  EXPECT_EQ(wnd->Content()->GetText(), text);
  EXPECT_TRUE(wnd->Content()->IsReadOnly());
  RECT window = wnd->GetWindowRect();
  auto hit = [&](POINT pt) { return wnd->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.left + pt.x, window.top + pt.y)); };
  // Only the top strip of the licence window drags it; the text area below it and the close button
  // take clicks.
  EXPECT_EQ(hit({200, 10}), HTCAPTION);
  EXPECT_EQ(hit({200, 100}), HTCLIENT);
  EXPECT_EQ(hit(driver.CenterOf("ui_ctrl_btn_btnClose")), HTCLIENT);
  EXPECT_TRUE(toolkit::testing::MatchesGolden(driver.Render(),
                                              testenv::SourcePath(INSTALL_GOLDEN_DIR "/licence_window.png"),
                                              {16, 200}));
  win::PostTask(wnd->GetHWND(), [&] { driver.PostClick("ui_ctrl_btn_btnClose"); });
  EXPECT_EQ(wnd->ShowModal(), 1u);  // the window deletes itself
}

TEST_F(InstallWindowTest, ClosingTheLicenceLeavesTheOptionsAsTheyWere) {
  ZMainFrame frame(Hooks());
  ASSERT_TRUE(Open(frame));
  WindowDriver driver(frame);
  ASSERT_TRUE(driver.Click("CButtonUI_自定义选项"));
  ASSERT_TRUE(driver.Click("COptionUI_添加到快捷启动栏"));
  bool shown = false;
  win::PostTask(frame.GetHWND(), [&] {
    driver.PostClick("CButtonUI_软件许可使用协议");
    win::PostTask(frame.GetHWND(), [&] {
      // The licence window is up over the frame: close it by its button.
      if (CLicenseAgreementWnd* wnd = CLicenseAgreementWnd::Shown()) {
        // Either an owner or a parent link to the frame counts as the licence window being opened
        // over the frame.
        shown = wnd->GetOwner() == frame.GetHWND() || win::GetParent(wnd->GetHWND()) == frame.GetHWND();
        WindowDriver licence(*wnd);
        licence.PostClick("ui_ctrl_btn_btnClose");
      }
      // Posted after the licence's close click, so the licence is gone by the time the frame is
      // closed with 5.
      win::PostTask(frame.GetHWND(), [&] { frame.Close(5); });
    });
  });
  EXPECT_EQ(frame.ShowModal(), 5u);
  EXPECT_TRUE(shown);
  // The quick-launch option cleared before opening the licence stays cleared and the others stay
  // selected, while the window keeps the tall height of the custom options.
  EXPECT_TRUE(driver.Find<COptionUI>("COptionUI_建立桌面快捷方式")->IsSelected());
  EXPECT_FALSE(driver.Find<COptionUI>("COptionUI_添加到快捷启动栏")->IsSelected());
  EXPECT_TRUE(driver.Find<COptionUI>("COptionUI_阅读并同意")->IsSelected());
  EXPECT_EQ(frame.GetWindowRect().Height(), 540);
}

// ---- the frame animation ----

// Pictures by name, made in the test.
class PictureSource : public toolkit::IResourceSource {
 public:
  // Picture bytes by file name; tests fill and replace this map directly, including bytes that do
  // not decode.
  std::map<std::string, std::string> files;
  std::string Id() const override { return "test:pictures"; }
  // Copies the stored bytes out and returns false for any name the map does not hold.
  bool Read(const std::string& name, std::string* bytes) const override {
    auto it = files.find(name);
    if (it == files.end()) return false;
    *bytes = it->second;
    return true;
  }
  bool Exists(const std::string& name) const override { return files.count(name) != 0; }
};

using toolkit::testing::SolidPng;

TEST(PremultiplyAlpha, MultipliesTheColoursOfThirtyTwoBitPicturesAndRoundsDown) {
  struct Case {
    std::uint32_t straight;
    std::uint32_t premultiplied;
  };
  const Case cases[] = {
      {0xFF80C0FF, 0xFF80C0FF},  // opaque: unchanged
      {0x80FFFFFF, 0x80808080},  // 255 * 128 / 255 = 128
      {0x80C86432, 0x80643219},  // 200 -> 100.39, 100 -> 50.19, 50 -> 25.09
      {0x80010101, 0x80000000},  // 1 * 128 / 255 = 0.5: down
      {0x00FFFFFF, 0x00000000},  // transparent: black
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.straight);
    ZImage image;
    // Two identical pixels, so the check below covers more than the first pixel.
    image.Assign(2, 1, 32, {c.straight, c.straight});
    PremultiplyAlpha(image);
    EXPECT_EQ(image.Pixels()[0], c.premultiplied);
    EXPECT_EQ(image.Pixels()[1], c.premultiplied);
    EXPECT_TRUE(image.IsPremultiplied());
  }
  // A picture without alpha is left alone.
  ZImage opaque;
  // At 24 bits the top byte is not treated as alpha, so the pixel keeps its bits and the picture
  // is not marked premultiplied.
  opaque.Assign(1, 1, 24, {0x80FFFFFF});
  PremultiplyAlpha(opaque);
  EXPECT_EQ(opaque.Pixels()[0], 0x80FFFFFFu);
  EXPECT_FALSE(opaque.IsPremultiplied());
}

TEST(LoadImageFromMemory, DecodesStraightPixelsAndCountsUndecodableBytes) {
  ZImage image;
  // A null target or empty bytes give 0. Any non-empty bytes give 1, even when they do not decode,
  // and the image is then left null.
  EXPECT_EQ(LoadImageFromMemory(nullptr, SolidPng(1, 1, 0xFF000000)), 0);
  EXPECT_EQ(LoadImageFromMemory(&image, ""), 0);
  ASSERT_EQ(LoadImageFromMemory(&image, SolidPng(3, 2, 0x80C86432)), 1);
  EXPECT_EQ(image.GetWidth(), 3);
  EXPECT_EQ(image.GetHeight(), 2);
  EXPECT_EQ(image.GetBPP(), 32);
  // Straight alpha, as decoded (the PNG keeps 8 bits a channel).
  EXPECT_EQ(image.Pixels()[5] >> 24, 0x80u);
  EXPECT_NEAR(static_cast<int>((image.Pixels()[5] >> 16) & 0xFF), 0xC8, 1);
  EXPECT_EQ(LoadImageFromMemory(&image, "not a picture"), 1);
  EXPECT_TRUE(image.IsNull());
}

class ImageViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Three solid 4 by 4 pictures in red, green and blue under the names the progress page's view
    // loads, so each frame can be recognised by its colour.
    pictures_->files["animate_pic1.png"] = SolidPng(4, 4, 0xFFFF0000);
    pictures_->files["animate_pic2.png"] = SolidPng(4, 4, 0xFF00FF00);
    pictures_->files["animate_pic3.png"] = SolidPng(4, 4, 0xFF0000FF);
    CPaintManagerUI::SetResourceSource(pictures_);
  }
  void TearDown() override { CPaintManagerUI::SetResourceSource(nullptr); }

  // A window with the progress page on it, as the wizard builds it.
  toolkit::testing::TestWindow Window() {
    // The window builds the progress page through this factory; page_ keeps a pointer to it so
    // tests can reach its view.
    return toolkit::testing::TestWindow([this](CPaintManagerUI&) {
      page_ = new ZPage3;
      return page_;
    });
  }

  std::shared_ptr<PictureSource> pictures_ = std::make_shared<PictureSource>();
  ZPage3* page_ = nullptr;
};

TEST_F(ImageViewTest, FramesGoOneTwoThreeOneEvery6666Ms) {
  ScopedManualClock clock;
  auto window = Window();
  ASSERT_TRUE(window.CreateSized(560, 460));
  WindowDriver driver(window);
  ZImageView* view = page_->View();
  ASSERT_EQ(view->FrameCount(), 3);
  EXPECT_TRUE(view->IsLooping());
  EXPECT_EQ(view->TimerId(), static_cast<int>(ZImageView::kTimerId));
  // Red at once, then green, blue, red again; nothing between the steps.
  const DWORD colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFF0000, 0xFF00FF00};
  for (int step = 0; step < 5; ++step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(view->CurrentFrame(), step % 3);
    EXPECT_EQ(driver.PixelAt({280, 200}), colours[step]);
    // One millisecond short of the interval keeps the frame, and the next millisecond moves it on.
    clock.Advance(6665);
    EXPECT_EQ(view->CurrentFrame(), step % 3);
    clock.Advance(1);
  }
}

TEST_F(ImageViewTest, AHiddenViewKeepsItsFrame) {
  ScopedManualClock clock;
  auto window = Window();
  ASSERT_TRUE(window.CreateSized(560, 460));
  WindowDriver driver(window);
  ZImageView* view = page_->View();
  clock.Advance(6666);
  ASSERT_EQ(view->CurrentFrame(), 1);
  view->SetVisible(false);
  // Four intervals pass while the view is hidden without moving its frame. After it is shown
  // again, a single interval moves it from 1 to 2.
  clock.Advance(6666 * 4);
  EXPECT_EQ(view->CurrentFrame(), 1);
  view->SetVisible(true);
  clock.Advance(6666);
  EXPECT_EQ(view->CurrentFrame(), 2);
}

TEST_F(ImageViewTest, AMissingFrameIsSkippedAndAnUndecodableOneCounts) {
  struct Case {
    std::vector<std::string> present;  // of animate_pic1..3
    bool secondBroken;
    int frames;
    int intervalMs;
  };
  // The expected intervals, 10000 ms for two frames and 6666 ms for three, equal 20000 ms divided
  // by the frame count and rounded down. A missing picture is not counted, while the broken second
  // picture still counts as a frame.
  const Case cases[] = {
      {{"animate_pic1.png", "animate_pic3.png"}, false, 2, 10000},
      {{"animate_pic1.png", "animate_pic2.png", "animate_pic3.png"}, true, 3, 6666},
      {{}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    // The full map is saved here and restored at the end of each case, because every case removes
    // pictures from the shared source.
    std::map<std::string, std::string> all = pictures_->files;
    pictures_->files.clear();
    for (const std::string& name : c.present) pictures_->files[name] = all[name];
    // Bytes that begin like a PNG but do not decode become a null frame that still takes its turn.
    if (c.secondBroken) pictures_->files["animate_pic2.png"] = "\x89PNG broken";
    ScopedManualClock clock;
    auto window = Window();
    ASSERT_TRUE(window.CreateSized(560, 460));
    WindowDriver driver(window);
    ZImageView* view = page_->View();
    EXPECT_EQ(view->FrameCount(), c.frames);
    if (c.frames == 0) {
      // No frames: no timer, nothing drawn.
      EXPECT_EQ(view->TimerId(), -1);
      // With no frames loaded, adding a name the source does not hold answers -1.
      EXPECT_EQ(view->AddFrame("animate_pic9.png"), -1);
    } else {
      clock.Advance(static_cast<std::uint64_t>(c.intervalMs) - 1);
      EXPECT_EQ(view->CurrentFrame(), 0);
      clock.Advance(1);
      EXPECT_EQ(view->CurrentFrame(), 1);
      if (c.secondBroken) {
        // The blank frame takes its turn and paints nothing.
        EXPECT_TRUE(view->Frame(1)->IsNull());
        // An alpha of 0 at the view's centre shows that the null frame painted nothing there.
        EXPECT_EQ(driver.PixelAt({280, 200}) >> 24, 0u);
      } else {  // the third picture is the second frame
        EXPECT_EQ(driver.PixelAt({280, 200}), 0xFF0000FFu);
      }
      // The remaining intervals bring the view back to frame 0 after its last frame.
      for (int step = 1; step < c.frames; ++step) clock.Advance(static_cast<std::uint64_t>(c.intervalMs));
      EXPECT_EQ(view->CurrentFrame(), 0);
    }
    pictures_->files = all;
  }
}

}  // namespace
}  // namespace install
