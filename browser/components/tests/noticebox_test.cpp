// The notice box on the offscreen host, built from the noticebox.zip the
// build packs: what each mode shows, what each button answers, the caption,
// the alert's moved button, the owner of a box over a child window, the
// process's resource source given back after the box, a skin that cannot be
// built, and one picture per mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "browser/components/noticebox/notice_box.h"
#include "platform/toolkit/layouts.h"
#include "platform/toolkit/resource_source.h"
#include "platform/toolkit/testing/image_compare.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "shell/zip_resource_source.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

using toolkit::testing::MatchesGolden;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// Passed as the origin of every box here. The caption and the window title are built from it.
constexpr char kOrigin[] = "https://homework.example";
// The body text. The TextContent control holds it in every mode, even where the control is hidden.
constexpr char kMessage[] = "确定要提交本次作业吗？";

// Each test gets a shown 800 x 600 owner window, and the process starts each test with no resource
// source.
class NoticeBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZipResourceSource::Install();
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_BROWSER_PROGRAM_DIR "/skin/"));
    // Starting from no source lets the source tests set their own and check it is the one
    // restored.
    CPaintManagerUI::SetResourceSource(nullptr);
    ASSERT_TRUE(owner_.CreateSized(800, 600));
    owner_.ShowWindow(true, true);
  }
  // Clears any source a test set, so it does not reach the next test.
  void TearDown() override { CPaintManagerUI::SetResourceSource(nullptr); }

  // Runs one box; `inside` runs within its modal loop once it is up and
  // filled, and must end it.
  UINT Show(CNoticeBoxUI& box, int mode, const std::function<void(CNoticeBoxUI&, WindowDriver&)>& inside,
            std::string* typed = nullptr, HWND owner = nullptr) {
    // The task is posted to the owner before ShowNoticeBox is called, so it can only run once the
    // box's loop is pumping messages. box is captured by reference, and inside is copied so it
    // outlives this call.
    win::PostTask(owner_.GetHWND(), [&box, inside] {
      WindowDriver driver(box, box.GetPaintManager());
      // Lays the box out first, so positions, hit tests and clicks inside see real rectangles.
      driver.Manager().UpdateLayout();
      inside(box, driver);
    });
    std::string text;
    // Without an explicit owner, the fixture's window owns the box. text receives the answer
    // whatever the result.
    UINT result = CNoticeBoxUI::ShowNoticeBox(text, owner ? owner : owner_.GetHWND(), box, kMessage, kOrigin, mode);
    // The caller's string is always overwritten, so a value left from before cannot survive a
    // close.
    if (typed) *typed = text;
    return result;
  }

  TestWindow owner_{[](CPaintManagerUI&) { return new CVerticalLayoutUI; }, "Owner"};
};

// Per mode, which of the three buttons, the input field and the message text are visible.
struct ModeCase {
  int mode;
  bool first, second, third, edit, text;
};

TEST_F(NoticeBoxTest, EachModeShowsItsButtonsAndFields) {
  // Alert shows only Btn_Second. Confirm shows Btn_First and Btn_Third. Prompt adds the field and
  // hides the message. The unknown modes 2 and -1 show no button, so only closebtn ends them.
  const ModeCase cases[] = {
      {noticebox::kModeAlert, false, true, false, false, true},
      {noticebox::kModeConfirm, true, false, true, false, true},
      {noticebox::kModePrompt, true, false, true, true, false},
      {2, false, false, false, false, true},
      {-1, false, false, false, false, true},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    // The constructor's text becomes the prompt field's starting value.
    CNoticeBoxUI box("默认答案");
    Show(box, c.mode, [&](CNoticeBoxUI& shown, WindowDriver& driver) {
      EXPECT_EQ(driver.Find("Btn_First")->IsVisible(), c.first);
      EXPECT_EQ(driver.Find("Btn_Second")->IsVisible(), c.second);
      EXPECT_EQ(driver.Find("Btn_Third")->IsVisible(), c.third);
      EXPECT_EQ(driver.Find("inedit")->IsVisible(), c.edit);
      EXPECT_EQ(driver.Find("TextContent")->IsVisible(), c.text);
      EXPECT_EQ(driver.Find("TextContent")->GetText(), kMessage);
      if (c.first) {
        EXPECT_EQ(driver.Find("Btn_First")->GetText(), "确定");
        // The tags match the results of the next test: the OK button answers 1 and the cancel
        // button answers 2.
        EXPECT_EQ(driver.Find("Btn_First")->GetTag(), 1u);
      }
      if (c.third) {
        EXPECT_EQ(driver.Find("Btn_Third")->GetText(), "取消");
        EXPECT_EQ(driver.Find("Btn_Third")->GetTag(), 2u);
      }
      if (c.second) {
        EXPECT_EQ(driver.Find("Btn_Second")->GetText(), "确定");
        EXPECT_EQ(driver.Find("Btn_Second")->GetTag(), 1u);
      }
      if (c.edit) {
        EXPECT_EQ(driver.Find("inedit")->GetText(), "默认答案");
      }
      // The layout's size, centred over the 800 x 600 owner.
      EXPECT_EQ(shown.GetWindowRect(), (RECT{210, 219, 590, 380}));
      driver.Click("closebtn");
    });
  }
}

// One closing click per row, with optional typing first, and the result and answer string it
// should give.
struct ClickCase {
  int mode;
  const char* button;
  const char* typing;  // typed at the end of the prompt's field first
  UINT result;
  const char* typed;
};

TEST_F(NoticeBoxTest, TheClosingButtonGivesTheResultAndAPromptsText) {
  // closebtn answers 0 in every mode, including unknown mode 7. A prompt's Btn_First answers 1
  // with the field's text, for example "默认" plus "答案b". Btn_Third and closebtn give an empty
  // answer even after typing.
  const ClickCase cases[] = {
      {noticebox::kModeAlert, "Btn_Second", "", 1, ""},
      {noticebox::kModeAlert, "closebtn", "", 0, ""},
      {noticebox::kModeConfirm, "Btn_First", "", 1, ""},
      {noticebox::kModeConfirm, "Btn_Third", "", 2, ""},
      {noticebox::kModeConfirm, "closebtn", "", 0, ""},
      {noticebox::kModePrompt, "Btn_First", "", 1, "默认"},
      {noticebox::kModePrompt, "Btn_First", "答案b", 1, "默认答案b"},
      {noticebox::kModePrompt, "Btn_Third", "答案b", 2, ""},
      {noticebox::kModePrompt, "closebtn", "答案b", 0, ""},
      {7, "closebtn", "", 0, ""},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.button + " " + c.typing);
    CNoticeBoxUI box("默认");
    // Prefilled so the test proves Show always replaces it.
    std::string typed = "left from before";
    UINT result = Show(
        box, c.mode,
        [&](CNoticeBoxUI&, WindowDriver& driver) {
          // VK_END puts the caret after the default text, so the typing is appended rather than
          // inserted in front.
          if (*c.typing) {
            driver.Key(VK_END);
            driver.Type(c.typing);
          }
          EXPECT_TRUE(driver.Click(std::string(c.button)));
        },
        &typed);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(typed, c.typed);
    // After every close, the box has no window and the owner that was disabled while it was up is
    // enabled again.
    EXPECT_EQ(box.GetHWND(), nullptr);
    EXPECT_TRUE(owner_.IsWindowEnabled());
  }
}

// Clicks on the message and the caption leave the box open. A system close ends it with result 0,
// like closebtn.
TEST_F(NoticeBoxTest, OtherClicksAndTheSystemCloseLeaveTheResultAlone) {
  CNoticeBoxUI box;
  UINT result = Show(box, noticebox::kModeConfirm, [](CNoticeBoxUI& shown, WindowDriver& driver) {
    driver.Click("TextContent");
    driver.Click("labtitle");
    // Handles pending messages, so a close caused by the clicks would have happened before the
    // check.
    driver.Pump();
    EXPECT_NE(shown.GetHWND(), nullptr) << "a click on no button closed the box";
    shown.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(box.GetHWND(), nullptr);
}

// First reads Btn_Second's layout x from a confirm box, then expects the alert's Btn_Second 50
// pixels further right, both in its fixed position and in its laid-out rectangle.
TEST_F(NoticeBoxTest, TheCaptionNamesTheOriginAndTheAlertButtonMovesRight) {
  int layoutX = -1;
  CNoticeBoxUI confirm;
  Show(confirm, noticebox::kModeConfirm, [&](CNoticeBoxUI&, WindowDriver& driver) {
    layoutX = driver.Find("Btn_Second")->GetFixedXY().cx;
    driver.Click("closebtn");
  });
  // Fails the test if the first box's task never ran and layoutX is still -1.
  ASSERT_GE(layoutX, 0);

  CNoticeBoxUI alert;
  Show(alert, noticebox::kModeAlert, [&](CNoticeBoxUI& shown, WindowDriver& driver) {
    const std::string caption = std::string(kOrigin) + " 上的网页显示:";
    EXPECT_EQ(noticebox::CaptionFor(kOrigin), caption);
    EXPECT_EQ(driver.Find("labtitle")->GetText(), caption);
    EXPECT_EQ(driver.Find("labtitle")->GetToolTip(), caption);
    // The window title is the bare origin, without the suffix the caption label adds.
    EXPECT_EQ(win::GetWindowText(shown.GetHWND()), kOrigin);
    CControlUI* second = driver.Find("Btn_Second");
    EXPECT_EQ(second->GetFixedXY().cx, layoutX + 50);
    EXPECT_EQ(second->GetPos().left, layoutX + 50);
    driver.Click("Btn_Second");
  });
}

// The caption label and the body above the field return HTCAPTION, so they drag the window. The
// close button, the field and the buttons below return HTCLIENT.
TEST_F(NoticeBoxTest, TheCaptionStripDragsExceptOverButtonsAndFields) {
  CNoticeBoxUI box;
  Show(box, noticebox::kModePrompt, [](CNoticeBoxUI& shown, WindowDriver& driver) {
    RECT window = shown.GetWindowRect();
    auto hit = [&](POINT client) {
      // Client points are shifted by the window's top-left into the screen coordinates
      // WM_NCHITTEST takes.
      return shown.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.left + client.x, window.top + client.y));
    };
    EXPECT_EQ(hit(driver.CenterOf("labtitle")), HTCAPTION);
    EXPECT_EQ(hit({200, 60}), HTCAPTION);  // the body above the field
    EXPECT_EQ(hit(driver.CenterOf("closebtn")), HTCLIENT);
    EXPECT_EQ(hit(driver.CenterOf("inedit")), HTCLIENT);
    EXPECT_EQ(hit(driver.CenterOf("Btn_First")), HTCLIENT);  // below the strip
    driver.Click("Btn_Third");
  });
}

// OwnerFor walks child windows up to their top-level window: inner to page to owner_. A top-level
// window maps to itself and null maps to null.
TEST_F(NoticeBoxTest, ABoxOverAChildWindowBelongsToItsTopLevelWindow) {
  TestWindow page([](CPaintManagerUI&) { return new CVerticalLayoutUI; }, "Page");
  ASSERT_TRUE(page.Create(owner_.GetHWND(), "page", WS_CHILD | WS_VISIBLE, 0, 0, 0, 400, 300));
  TestWindow inner([](CPaintManagerUI&) { return new CVerticalLayoutUI; }, "Inner");
  ASSERT_TRUE(inner.Create(page.GetHWND(), "inner", WS_CHILD | WS_VISIBLE, 0, 0, 0, 100, 100));
  EXPECT_EQ(noticebox::OwnerFor(inner.GetHWND()), owner_.GetHWND());
  EXPECT_EQ(noticebox::OwnerFor(page.GetHWND()), owner_.GetHWND());
  EXPECT_EQ(noticebox::OwnerFor(owner_.GetHWND()), owner_.GetHWND());
  EXPECT_EQ(noticebox::OwnerFor(nullptr), nullptr);

  CNoticeBoxUI box;
  Show(
      box, noticebox::kModeAlert,
      [this](CNoticeBoxUI& shown, WindowDriver& driver) {
        EXPECT_EQ(shown.GetOwner(), owner_.GetHWND());
        // The top-level owner found from inner is disabled while the box is up, and enabled again
        // once it closes.
        EXPECT_FALSE(owner_.IsWindowEnabled());
        driver.Click("Btn_Second");
      },
      nullptr, inner.GetHWND());
  EXPECT_TRUE(owner_.IsWindowEnabled());
}

// Whether the process had a folder source or none, the box runs with a zip source for
// noticebox.zip, also set as its window's source. Afterwards the earlier value, including null, is
// current again.
TEST_F(NoticeBoxTest, TheSourceCurrentBeforeTheBoxIsCurrentAgainAfterIt) {
  auto before = std::make_shared<toolkit::FolderResourceSource>(testenv::MakeTempDir());
  const toolkit::ResourceSourcePtr cases[] = {before, nullptr};
  for (const toolkit::ResourceSourcePtr& source : cases) {
    SCOPED_TRACE(source ? source->Id() : "no source");
    CPaintManagerUI::SetResourceSource(source);
    CNoticeBoxUI box;
    Show(box, noticebox::kModeConfirm, [&](CNoticeBoxUI& shown, WindowDriver& driver) {
      toolkit::ResourceSourcePtr open = CPaintManagerUI::GetResourceSource();
      ASSERT_NE(open, nullptr);
      // An Id starting with "zip:" identifies an archive source as opposed to the folder source
      // set before.
      EXPECT_EQ(open->Id().rfind("zip:", 0), 0u) << open->Id();
      EXPECT_TRUE(open->Id().ends_with("/noticebox.zip")) << open->Id();
      EXPECT_EQ(shown.GetPaintManager().GetWindowResourceSource(), open);
      driver.Click("Btn_First");
    });
    EXPECT_EQ(CPaintManagerUI::GetResourceSource(), source);
  }
}

// Destroying the owner while the box is up ends the box with 0 and no window, and the source from
// before is still given back.
TEST_F(NoticeBoxTest, ABoxGoingWithItsOwnerAnswersZeroAndGivesTheSourceBack) {
  auto before = std::make_shared<toolkit::FolderResourceSource>(testenv::MakeTempDir());
  CPaintManagerUI::SetResourceSource(before);
  TestWindow page([](CPaintManagerUI&) { return new CVerticalLayoutUI; }, "Page");
  ASSERT_TRUE(page.CreateSized(400, 300));
  page.ShowWindow(true, true);
  CNoticeBoxUI box;
  bool wasOpen = false;
  UINT result = Show(
      box, noticebox::kModeConfirm,
      [&](CNoticeBoxUI& shown, WindowDriver&) {
        wasOpen = shown.GetHWND() != nullptr;
        win::DestroyWindow(page.GetHWND());
      },
      nullptr, page.GetHWND());
  EXPECT_TRUE(wasOpen);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(box.GetHWND(), nullptr);
  EXPECT_EQ(CPaintManagerUI::GetResourceSource(), before);
}

// With the resource path on a temp folder, a missing noticebox.zip and one that is not a readable
// archive both give 0 at once. Neither opens a window, the answer is emptied, the skin error names
// the file, the source is kept and the owner stays enabled.
TEST_F(NoticeBoxTest, ASkinThatCannotBeBuiltGivesNoBoxAndKeepsTheSource) {
  const std::string folder = testenv::MakeTempDir();
  struct Case {
    const char* name;
    const char* archive;  // bytes of noticebox.zip; null: no file
  } cases[] = {{"no archive", nullptr}, {"not an archive", "PK\x03\x04 but nothing after"}};
  auto before = std::make_shared<toolkit::FolderResourceSource>(folder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's file, so the "no archive" case really has none.
    std::filesystem::remove(folder + "/noticebox.zip");
    if (c.archive) testenv::WriteFile(folder + "/noticebox.zip", c.archive);
    CPaintManagerUI::SetResourcePath(folder);
    CPaintManagerUI::SetResourceSource(before);
    CNoticeBoxUI box;
    std::string typed = "x";
    EXPECT_EQ(CNoticeBoxUI::ShowNoticeBox(typed, owner_.GetHWND(), box, kMessage, kOrigin, 1), 0u);
    EXPECT_EQ(typed, "");
    EXPECT_EQ(box.GetHWND(), nullptr);
    EXPECT_NE(box.GetSkinError().find("noticebox.zip"), std::string::npos) << box.GetSkinError();
    EXPECT_EQ(CPaintManagerUI::GetResourceSource(), before);
    EXPECT_TRUE(owner_.IsWindowEnabled());
  }
}

// Each mode's offscreen render must match its reference picture in NOTICEBOX_GOLDEN_DIR.
TEST_F(NoticeBoxTest, EachModeLooksAsItsReference) {
  const std::pair<int, const char*> cases[] = {{noticebox::kModeAlert, "notice_box_alert.png"},
                                               {noticebox::kModeConfirm, "notice_box_confirm.png"},
                                               {noticebox::kModePrompt, "notice_box_prompt.png"}};
  for (const auto& [mode, golden] : cases) {
    SCOPED_TRACE(golden);
    CNoticeBoxUI box("张老师");
    // golden is copied in as a string, so the posted task owns its text and does not depend on the
    // loop variable.
    Show(box, mode, [golden = std::string(golden)](CNoticeBoxUI&, WindowDriver& driver) {
      EXPECT_TRUE(MatchesGolden(driver.Render(), testenv::SourcePath(NOTICEBOX_GOLDEN_DIR "/") + golden));
      driver.Click("closebtn");
    });
  }
}

}  // namespace
