// The site-message page against the stand-in service with the demo
// teacher's twelve messages (seven unread): pages of ten in the service's
// order, the page bar shown only for more than one page, clamping of the
// requested page, every shown page reported read, the empty state, rows
// with pictures, and hiding on a click beside the panel.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <string>

#include "platform/toolkit/testing/window_driver.h"
#include "service/tests/service_test_support.h"
#include "app/msg_mailer_page.h"
#include "standins/service/demo_messages_video.h"
#include "testing/tree_paths.h"
#include "ui/net_img_down_load_center.h"
#include "ui/net_img_ui.h"
#include "userdata/tests/signed_in_user_support.h"

namespace {

using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

constexpr char kListPath[] = "/v5/message/getMsgsByType";
constexpr char kReadPath[] = "/v5/message/setRead";

TEST(SiteMessageIds, AreJoinedInListOrderWithoutTrailingComma) {
  struct Case {
    std::vector<std::int32_t> ids;
    std::string text;
  };
  const Case cases[] = {{{}, ""}, {{7}, "7"}, {{7, 3, 12}, "7,3,12"}};
  for (const Case& c : cases) {
    SiteMessageList page;
    for (std::int32_t id : c.ids) {
      SiteMessageRecord message;
      message.msgId = id;
      page.messages.push_back(message);
    }
    EXPECT_EQ(MsgMailerPage::JoinMessageIds(page), c.text);
  }
}

class MailerPageTest : public userdata_test::SignedInTest {
 protected:
  void SetUp() override {
    userdata_test::SignedInTest::SetUp();
    if (HasFatalFailure()) return;
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    ZNetImgUI::SetCacheFolder(testenv::MakeTempDir("img"));
    window = std::make_unique<TestWindow>([this](CPaintManagerUI&) {
      page = new MsgMailerPage;
      return page;
    });
    ASSERT_NE(window->CreateSized(949, 700), nullptr);
    driver = std::make_unique<WindowDriver>(*window);
    page->SetVisible(true);
    ASSERT_TRUE(service_.ForgetRequests());
  }
  void TearDown() override {
    window.reset();
    ZNetImgDownLoadCenter::Get().Term();
  }

  std::int32_t UnreadCount() {
    std::int32_t count = -1;
    EXPECT_EQ(client_->GetNoReadMsgCount(count, std::to_string(CProjectModuleController::GetInstance()->brandid)),
              1);
    return count;
  }

  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
  MsgMailerPage* page = nullptr;
};

TEST_F(MailerPageTest, ShowsTheFirstPageOfTenAndReportsItRead) {
  ASSERT_EQ(UnreadCount(), standin::demo::kTeacherUnreadSiteMessages);
  page->ShowPages(2);
  EXPECT_TRUE(page->GetPageControl()->IsVisible());
  EXPECT_EQ(page->GetPageControl()->GetPageCount(), 2);
  const SiteMessageList& answer = page->GetAnswer();
  ASSERT_EQ(answer.messages.size(), 10u);
  EXPECT_EQ(page->GetPageCount(), 2);
  EXPECT_EQ(answer.totalCount, standin::demo::kTeacherSiteMessageCount);
  EXPECT_EQ(page->GetMessageList()->GetCount(), 10);

  const auto reads = service_.RequestsTo(kReadPath);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].params.at("msgIds"), MsgMailerPage::JoinMessageIds(answer));

  // The second page through the page bar; then nothing is left unread.
  page->OnPageChanged(2);
  EXPECT_EQ(page->GetAnswer().messages.size(), 2u);
  EXPECT_EQ(page->GetMessageList()->GetCount(), 2);
  EXPECT_EQ(UnreadCount(), 0);
}

TEST_F(MailerPageTest, OnePageHidesThePageBarAndStillLoads) {
  page->ShowPages(1);
  EXPECT_FALSE(page->GetPageControl()->IsVisible());
  EXPECT_EQ(page->GetAnswer().messages.size(), 10u);
  EXPECT_EQ(service_.RequestsTo(kListPath).size(), 1u);
}

TEST_F(MailerPageTest, NoPageShowsTheEmptyStateWithoutAsking) {
  page->ShowPages(0);
  EXPECT_FALSE(page->GetPageControl()->IsVisible());
  EXPECT_TRUE(page->GetAnswer().messages.empty());
  EXPECT_GT(page->GetMessageList()->GetCount(), 0);  // the "no data" picture
  EXPECT_TRUE(service_.RequestsTo(kListPath).empty());
  EXPECT_TRUE(service_.RequestsTo(kReadPath).empty());
}

TEST_F(MailerPageTest, RequestedPagesAreClampedToTheKnownCount) {
  struct Case {
    int requested;
    const char* asked;
  };
  // Nothing known yet: any page is page 1; then the last known page is 2.
  for (const Case& c : {Case{5, "1"}, Case{99, "2"}, Case{-3, "1"}, Case{2, "2"}}) {
    ASSERT_TRUE(service_.ForgetRequests());
    page->LoadPage(c.requested);
    const auto lists = service_.RequestsTo(kListPath);
    ASSERT_EQ(lists.size(), 1u) << c.requested;
    EXPECT_EQ(lists[0].params.at("page"), c.asked) << c.requested;
  }
}

TEST_F(MailerPageTest, RowsWithPicturesAreTallerAndLoadThePicture) {
  page->ShowPages(2);
  driver->Render();
  const SiteMessageList& answer = page->GetAnswer();
  int pictures = 0;
  for (int i = 0; i < page->GetMessageList()->GetCount(); ++i) {
    auto* row = dynamic_cast<CContainerUI*>(page->GetMessageList()->GetItemAt(i));
    ASSERT_NE(row, nullptr);
    ZNetImgUI* image = nullptr;
    ZRichText* text = nullptr;
    for (int k = 0; k < row->GetCount(); ++k) {
      if (auto* found = dynamic_cast<ZNetImgUI*>(row->GetItemAt(k))) image = found;
      if (auto* found = dynamic_cast<ZRichText*>(row->GetItemAt(k))) text = found;
    }
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), answer.messages[i].content);
    const bool hasPicture = !answer.messages[i].imgUrl.empty();
    EXPECT_EQ(image != nullptr, hasPicture) << i;
    if (image) {
      ++pictures;
      EXPECT_EQ(image->GetUrl(), answer.messages[i].imgUrl);
    }
    const int base = hasPicture ? MsgMailerPage::kRowBaseHeightWithPicture : MsgMailerPage::kRowBaseHeight;
    EXPECT_EQ(text->GetBaseHeight(), base);
    // The row grows by the text's height, which is at least one line.
    EXPECT_GT(row->GetFixedHeight(), base + 10) << i;
  }
  EXPECT_GT(pictures, 0) << "the demo data has messages with pictures";

  // The pictures arrive from the service's download host.
  std::string firstPicture;
  for (const SiteMessageRecord& message : answer.messages) {
    if (!message.imgUrl.empty() && firstPicture.empty()) firstPicture = ZNetImgUI::GetLocalPath(message.imgUrl);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!std::filesystem::exists(firstPicture) && std::chrono::steady_clock::now() < deadline) {
    driver->Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(std::filesystem::exists(firstPicture)) << firstPicture;
}

TEST_F(MailerPageTest, AClickBesideThePanelHidesThePageAndOneInsideDoesNot) {
  page->ShowPages(0);
  driver->Click(driver->CenterOf(MsgMailerPage::kPanelName));
  const RECT panel = window->GetPaintManager().FindControl(MsgMailerPage::kPanelName)->GetPos();
  ASSERT_GT(panel.left, 0);
  EXPECT_TRUE(page->IsVisible());
  driver->Click(POINT{panel.left / 2, panel.top / 2});
  EXPECT_FALSE(page->IsVisible());

  page->SetVisible(true);
  driver->Click(MsgMailerPage::kCloseButtonName);
  EXPECT_FALSE(page->IsVisible());
}

}  // namespace
