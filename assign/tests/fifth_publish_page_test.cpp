// The published page on its own in the main window's stand-in: its
// picture, text and buttons, and the message it posts to the main window
// for "查看作业" (and not for "继续布置作业" nor for a button of that name
// elsewhere); a picture of the page inside the wizard kept as an artifact.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "assign/fifth_publish_page.h"
#include "assign/homework_mgr.h"
#include "assign/tests/wizard_fixture.h"
#include "platform/win/message.h"

namespace {

using wizard_testing::WizardTest;

class FifthPublishPageTest : public WizardTest {
 protected:
  void OpenPage() {
    OpenWithPage([this] {
      page_ = new FifthPublishPage;
      return page_;
    });
  }
  long CheckPageRequests() const {
    return std::count(window_->programMessages.begin(), window_->programMessages.end(),
                      FifthPublishPage::kMsgShowCheckPage);
  }
  FifthPublishPage* page_ = nullptr;
};

TEST_F(FifthPublishPageTest, ShowsThePictureTheTextAndBothWaysOnCentred) {
  OpenPage();
  const std::string skin = CPaintManagerUI::GetResourcePath();
  auto* view = Find<CButtonUI>(FifthPublishPage::kViewButtonName);
  auto* more = Find<CButtonUI>(FifthPublishPage::kContinueButtonName);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(view->GetText(), "查看作业");
  EXPECT_EQ(view->GetWidth(), 120);
  EXPECT_EQ(view->GetTextColor(), 0xFFFFFFFFu);
  EXPECT_EQ(view->GetNormalImage(), "file='" + skin + "tasklane/cmmbtn.png' source='0,0,50,25' corner='10,10,10,10'");
  EXPECT_EQ(more->GetText(), "继续布置作业");
  EXPECT_EQ(more->GetWidth(), 119);
  EXPECT_EQ(more->GetTextColor(), 0xFF7C7C7Cu);
  EXPECT_EQ(more->GetPushedTextColor(), 0xFFFFFFFFu);
  EXPECT_EQ(more->GetPushedImage(), "file='" + skin + "tasklane/backbtn.png' source='0,80,119,120' corner='10,10,10,10'");
  EXPECT_EQ(more->GetPos().left, view->GetPos().right + 20);
  EXPECT_EQ(view->GetHeight(), 40);
  // The pair, and the block as a whole, sit in the middle of the page.
  const RECT page = page_->GetPos();
  EXPECT_NEAR(view->GetPos().left - page.left, page.right - more->GetPos().right, 1);
  const int blockTop = view->GetPos().bottom - 40 - 35 - 30 - 25 - 77;
  EXPECT_NEAR(blockTop - page.top, page.bottom - view->GetPos().bottom, 1);
}

TEST_F(FifthPublishPageTest, ViewingPostsTheCheckPageMessageToTheMainWindowOnce) {
  struct Case {
    const char* button;
    long posted;
  };
  const Case cases[] = {{FifthPublishPage::kViewButtonName, 1}, {FifthPublishPage::kContinueButtonName, 0}};
  OpenPage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    window_->programMessages.clear();
    ASSERT_TRUE(Click(c.button));
    win::PumpMessages();
    EXPECT_EQ(CheckPageRequests(), c.posted);
  }
  // A control of the same name that is not the page's own asks nothing.
  window_->programMessages.clear();
  NotifyClickFrom(FifthPublishPage::kViewButtonName);
  win::PumpMessages();
  EXPECT_EQ(CheckPageRequests(), 0);
}

TEST_F(FifthPublishPageTest, InsideTheWizardItLooksAsPublished) {
  OpenWizard();
  auto* tabs = Find<CTabLayoutUI>(HomeworkMgr::kTabsName);
  ASSERT_TRUE(tabs->SelectItem(HomeworkMgr::kPublishedPage));
  SaveScreenshot("fifth_publish_page");
  EXPECT_TRUE(Find(FifthPublishPage::kViewButtonName)->IsVisible());
}

}  // namespace
