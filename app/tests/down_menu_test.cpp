// The help menu on the offscreen host: its rows in order with their icons,
// each row's click posting 2824 (0, row id) to the window it was popped for,
// its size and frame.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "app/down_menu.h"
#include "app/tests/frame_test_support.h"
#include "shell/project_module_controller.h"
#include "testing/tree_paths.h"

namespace {

using toolkit::testing::WindowDriver;

// One message the owner window received.
struct Posted {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// True only for an existing regular file. A missing path or a directory gives false.
bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class HelpMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loads the project settings, whose brand name appears in a row. It points images at the skin
    // folder and sets a 1280 by 800 screen at scale 1.
    ASSERT_TRUE(CProjectModuleController::GetInstance()->LoadFromResource());
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    OffscreenHost::SetScreen({0, 0, 1280, 800}, 1.0);
    // The owner records only the chosen-item message, so posted holds menu picks and nothing else.
    frame = win::CreateMessageWindow({"HelpMenuOwner", "", nullptr, 0, 0},
                                     [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
                                       if (msg == WM_MENU_ITEM_CHOSEN) posted.push_back({msg, wParam, lParam});
                                       return 0;
                                     });
    ASSERT_NE(frame, nullptr);
  }
  void TearDown() override {
    win::DestroyWindow(frame);
    // Puts the screen back to 1920 by 1040 for other tests.
    OffscreenHost::SetScreen({0, 0, 1920, 1040}, 1.0);
  }

  // Pops a menu up at (x, y) and runs `inside` in its modal loop; a menu
  // still open afterwards fails the test.
  void PopupAndRun(CDownMenu& menu, int x, int y, const std::function<void(WindowDriver&)>& inside) {
    // This task is posted before Popup and runs inside the menu's modal loop. Its own posted task
    // runs after `inside`, and a menu still open then is failed and destroyed so the loop can end.
    win::PostTask(frame, [&menu, inside, this] {
      ASSERT_TRUE(menu.GetHWND());
      WindowDriver driver(menu);
      inside(driver);
      win::PostTask(frame, [&menu] {
        if (!menu.GetHWND() || !win::IsWindow(menu.GetHWND())) return;
        ADD_FAILURE() << "the menu stayed open";
        win::DestroyWindow(menu.GetHWND());
      });
    });
    menu.Popup(frame, x, y, true);
    // Drains whatever the menu's close left queued.
    win::PumpMessages();
  }

  HWND frame = nullptr;
  std::vector<Posted> posted;
};

TEST_F(HelpMenu, OffersTheFourCommandsInOrder) {
  const std::string about = "关于" + CProjectModuleController::GetInstance()->brandname;
  // With an empty brand name, the about row would read only the prefix.
  ASSERT_GT(about.size(), std::string("关于").size()) << "the brand has a name";
  std::vector<CDownMenu::Row> rows = CDownMenu::Rows();
  ASSERT_EQ(rows.size(), 4u);
  // Text, icon file and id of each row, in menu order. The ids are compared as they stand.
  const CDownMenu::Row expected[] = {
      {"常见问题", "comQs.png", 2}, {"我的教育顾问", "gw.png", 3}, {about, "ab.png", 5}, {"退出", "quit.png", 6}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(rows[i].text, expected[i].text);
    EXPECT_EQ(rows[i].iconFile, expected[i].iconFile);
    EXPECT_EQ(rows[i].id, expected[i].id);
    // Each icon must be a regular file in the skin's about folder.
    EXPECT_TRUE(FileExists(testenv::BuildPath(BRELO_SKIN_DIR) + "/Images1/about/" + rows[i].iconFile))
        << "the skin has no picture " << rows[i].iconFile;
  }
}

TEST_F(HelpMenu, EachRowPostsItsIdWithMenuIdZeroToTheOwner) {
  // Each row gets a fresh menu popped up, so one click per menu yields exactly one posted message.
  for (const CDownMenu::Row& row : CDownMenu::Rows()) {
    SCOPED_TRACE(row.text);
    posted.clear();
    CDownMenu menu;
    PopupAndRun(menu, 200, 200, [&](WindowDriver& driver) { EXPECT_TRUE(driver.Click(row.text)); });
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].msg, 2824u);
    EXPECT_EQ(posted[0].wParam, 0u);
    EXPECT_EQ(posted[0].lParam, static_cast<LPARAM>(row.id));
  }
}

// The 142 height fits four 35-pixel rows plus a 1-pixel border above and below: 4 × 35 + 2 = 142.
TEST_F(HelpMenu, IsA160By142FramedListWithIconsNearTheEdge) {
  CDownMenu menu;
  PopupAndRun(menu, 300, 300, [&](WindowDriver& driver) {
    RECT rc = menu.GetWindowRect();
    EXPECT_EQ(rc.Width(), 160);
    EXPECT_EQ(rc.Height(), 142);
    EXPECT_EQ(menu.GetImageFolder(), testenv::BuildPath(BRELO_SKIN_DIR) + "/Images1/about/");
    ZVerticalBox* list = menu.GetRoot();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 4);
    for (int i = 0; i < list->GetCount(); ++i) {
      auto* row = dynamic_cast<ZMenuItem*>(list->GetItemAt(i));
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->GetFixedHeight(), 35);
      EXPECT_EQ(row->GetHoverColor(), 0xffe5e5e5u);
      auto* content = dynamic_cast<CContainerUI*>(row->GetItemAt(0));
      ASSERT_NE(content, nullptr);
      RECT inset = content->GetInset();
      EXPECT_EQ(inset.left, 3);
      EXPECT_EQ(inset.right, 10);
      ASSERT_NE(row->GetIcon(), nullptr);
      EXPECT_EQ(row->GetIcon()->GetFixedWidth(), 24);
      EXPECT_EQ(row->GetIcon()->GetFixedHeight(), 24);
    }
    // The frame: grey border around, white behind the rows, grey under
    // the hovered row.
    EXPECT_EQ(driver.PixelAt({0, 70}), 0xffaaaaaau);
    EXPECT_EQ(driver.PixelAt({159, 70}), 0xffaaaaaau);
    EXPECT_EQ(driver.PixelAt({150, 20}), 0xffffffffu);
    driver.Hover("我的教育顾问");
    // 1 + 35 + 17 is the top border, the first row and half of the hovered second row.
    EXPECT_EQ(driver.PixelAt({150, 1 + 35 + 17}), 0xffe5e5e5u);
    // A drawn icon in the first row: something darker than the background.
    bool inked = false;
    // Scans the first row's 24-by-24 icon area starting at (4, 6). Any pixel whose low byte is
    // under 0xc0 counts as ink.
    for (int x = 4; x < 28 && !inked; ++x)
      for (int y = 6; y < 30 && !inked; ++y) inked = (driver.PixelAt({x, y}, false) & 0xff) < 0xc0;
    EXPECT_TRUE(inked) << "no icon in the first row";
    driver.SavePng(frame_test::ArtifactPath("frame_help_menu.png"));
    // A click outside the menu closes it, which the check posted by PopupAndRun expects.
    driver.Click(POINT{-10, -10});
  });
}

}  // namespace
