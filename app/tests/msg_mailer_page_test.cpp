// The site-message page against the stand-in service with the demo
// teacher's twelve messages (seven unread): pages of ten in the service's
// order, the page bar shown only for more than one page, clamping of the
// requested page, every shown page reported read, the empty state, rows
// with pictures, hiding on a click beside the panel, and the delete
// question of a row: only its 确定 removes the row, and only on this page.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <string>

#include "platform/toolkit/testing/window_driver.h"
#include "service/tests/service_test_support.h"
#include "app/msg_mailer_page.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "standins/service/demo_messages_video.h"
#include "app/tests/frame_test_support.h"
#include "testing/tree_paths.h"
#include "ui/net_img_down_load_center.h"
#include "ui/net_img_ui.h"
#include "userdata/tests/signed_in_user_support.h"

namespace {

using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;


// Service paths looked up in the recorded requests: the list of one page of messages, and the
// report that the shown messages were read.
constexpr char kListPath[] = "/v5/message/getMsgsByType";
constexpr char kReadPath[] = "/v5/message/setRead";

// JoinMessageIds is checked with no ids, one id and three ids: 7, 3, 12 gives "7,3,12", so the
// list's order is kept rather than sorted, and no comma follows the last id.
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

// Each test gets a signed-in user, a 949 x 700 test window whose root is a new MsgMailerPage, a
// driver for that window, and a service with its request record cleared.
class MailerPageTest : public userdata_test::SignedInTest {
 protected:
  void SetUp() override {
    userdata_test::SignedInTest::SetUp();
    if (HasFatalFailure()) return;
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    ZNetImgUI::SetCacheFolder(testenv::MakeTempDir("img"));
    // The page is never deleted here; the raw pointer is only used while `window` lives, and
    // TearDown resets `window` first.
    window = std::make_unique<TestWindow>([this](CPaintManagerUI&) {
      page = new MsgMailerPage;
      return page;
    });
    ASSERT_NE(window->CreateSized(949, 700), nullptr);
    driver = std::make_unique<WindowDriver>(*window);
    page->SetVisible(true);
    // Cleared after the page is built, so RequestsTo later counts only what the test itself
    // caused.
    ASSERT_TRUE(service_.ForgetRequests());
  }
  void TearDown() override {
    window.reset();
    ZNetImgDownLoadCenter::Get().Term();
  }

  // Asks the web client directly with the brand id; the call must return 1, and -1 comes back if
  // it never fills the count.
  std::int32_t UnreadCount() {
    std::int32_t count = -1;
    EXPECT_EQ(client_->GetNoReadMsgCount(count, std::to_string(CProjectModuleController::GetInstance()->brandid)),
              1);
    return count;
  }

  // Gives nullptr when the list item at `index` is not a container.
  CContainerUI* RowAt(int index) { return dynamic_cast<CContainerUI*>(page->GetMessageList()->GetItemAt(index)); }
  // The delete button of a row, found under the row's header.
  static CControlUI* DeleteButtonOf(CContainerUI* row) {
    // The header is the row's first item; only its direct children are searched by name.
    auto* header = dynamic_cast<CContainerUI*>(row->GetItemAt(0));
    if (!header) return nullptr;
    for (int i = 0; i < header->GetCount(); ++i)
      if (header->GetItemAt(i)->GetName() == MsgMailerPage::kDeleteButtonName) return header->GetItemAt(i);
    return nullptr;
  }

  // What was seen of the delete question while it was open, read before it is answered; `shown`
  // stays false if no window of the question's class was found.
  struct Question {
    bool shown = false;
    std::string text;
    SIZE size{};
    HWND owner = nullptr;
    DWORD exStyle = 0;
    RECT place{};
  };
  // Clicks the row's delete button and answers the question that opens
  // with a click on the named button of it.
  Question DeleteRow(int index, const char* answer) {
    // Lays the page out so the button's position is current before its centre is clicked.
    driver->Render();
    CControlUI* button = DeleteButtonOf(RowAt(index));
    EXPECT_NE(button, nullptr);
    if (!button) return {};
    const RECT pos = button->GetPos();
    Question seen;
    // Both the click and the task are posted and only run inside `driver->Pump()`: the click opens
    // the question, and the task behind it finds the open question by class name, records it and
    // answers it. Capturing `seen` by reference holds because Pump returns before this method
    // does.
    driver->PostClick(POINT{(pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2});
    win::PostTask(window->GetHWND(), [&] {
      auto* question =
          dynamic_cast<DeleteMsgPopWnd*>(CWindowWnd::FromHandle(win::FindWindow(DeleteMsgPopWnd::kClassName, nullptr)));
      if (!question) return;
      WindowDriver answering(*question);
      seen.shown = true;
      const RECT client = question->GetClientRect();
      // A client rectangle starts at 0,0, so its right and bottom are the width and height.
      seen.size = {client.right, client.bottom};
      seen.owner = question->GetOwner();
      seen.exStyle = question->GetWindowExStyle();
      seen.place = question->GetWindowRect();
      // The one text that is not on a button.
      CControlUI* label = answering.Manager().GetRoot()->FindControl(
          [](CControlUI* control) { return !dynamic_cast<CButtonUI*>(control) && !control->GetText().empty(); },
          UIFIND_VISIBLE);
      // With no such visible label, `text` stays empty and the caller's text check fails.
      if (label) seen.text = label->GetText();
      answering.Click(answer);
    });
    driver->Pump();
    // Every answer, 确定, 取消 or the close button, must have closed the question by the time Pump
    // returns.
    EXPECT_EQ(win::FindWindow(DeleteMsgPopWnd::kClassName, nullptr), nullptr) << "the question is still open";
    return seen;
  }

  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
  MsgMailerPage* page = nullptr;
};

// With 12 messages and pages of ten, ShowPages(2) shows a bar of 2 pages and loads ten rows; page
// 2 holds the remaining 2, and after both pages are shown all seven unread messages are reported
// read.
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

  // Exactly one read report, and its msgIds are the ten shown ids in list order.
  const auto reads = service_.RequestsTo(kReadPath);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].params.at("msgIds"), MsgMailerPage::JoinMessageIds(answer));

  // The second page through the page bar; then nothing is left unread.
  page->OnPageChanged(2);
  EXPECT_EQ(page->GetAnswer().messages.size(), 2u);
  EXPECT_EQ(page->GetMessageList()->GetCount(), 2);
  EXPECT_EQ(UnreadCount(), 0);
}

// One page: the bar is hidden, yet the list is still asked for once.
TEST_F(MailerPageTest, OnePageHidesThePageBarAndStillLoads) {
  page->ShowPages(1);
  EXPECT_FALSE(page->GetPageControl()->IsVisible());
  EXPECT_EQ(page->GetAnswer().messages.size(), 10u);
  EXPECT_EQ(service_.RequestsTo(kListPath).size(), 1u);
}

// ShowPages(0) asks the service nothing; the list is still not empty because it holds the no-data
// picture.
TEST_F(MailerPageTest, NoPageShowsTheEmptyStateWithoutAsking) {
  page->ShowPages(0);
  EXPECT_FALSE(page->GetPageControl()->IsVisible());
  EXPECT_TRUE(page->GetAnswer().messages.empty());
  EXPECT_GT(page->GetMessageList()->GetCount(), 0);  // the "no data" picture
  EXPECT_TRUE(service_.RequestsTo(kListPath).empty());
  EXPECT_TRUE(service_.RequestsTo(kReadPath).empty());
}

// The cases depend on their order: LoadPage(5) runs before any count is known, so page 1 is asked;
// its answer makes 2 the known count, so 99 is clamped to 2, -3 to 1, and 2 is kept.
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

// Each row's rich text carries the message content; a picture control exists exactly when imgUrl
// is not empty, and it picks the taller base height.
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
    // Only the row's direct children are scanned; the last match of each type is kept.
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
    // Only the first message with a picture is waited for.
    if (!message.imgUrl.empty() && firstPicture.empty()) firstPicture = ZNetImgUI::GetLocalPath(message.imgUrl);
  }
  // Up to 15 s, pumping the window's loop and sleeping 20 ms between checks, until the picture's
  // local file exists.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!std::filesystem::exists(firstPicture) && std::chrono::steady_clock::now() < deadline) {
    driver->Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(std::filesystem::exists(firstPicture)) << firstPicture;
}

// ShowPages(0) is enough, since only the panel's place matters. A click at the panel's centre
// keeps the page; halving the panel's left and top offsets lands beside it, for example a panel at
// 200, 100 gives a click at 100, 50. `panel.left > 0` guarantees that point lies left of the
// panel.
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

TEST_F(MailerPageTest, EveryRowHasADeleteButtonRightOfItsDate) {
  page->ShowPages(2);
  driver->Render();
  for (int i = 0; i < page->GetMessageList()->GetCount(); ++i) {
    CControlUI* button = DeleteButtonOf(RowAt(i));
    ASSERT_NE(button, nullptr) << i;
    // Each delete button's tag carries the page's address.
    EXPECT_EQ(button->GetTag(), reinterpret_cast<UINT_PTR>(page)) << i;
    auto* header = dynamic_cast<CContainerUI*>(RowAt(i)->GetItemAt(0));
    // The header's third item is the date, showing publishDate; the button sits right of it on the
    // same top.
    const RECT date = header->GetItemAt(2)->GetPos();
    EXPECT_EQ(header->GetItemAt(2)->GetText(), page->GetAnswer().messages[i].publishDate);
    EXPECT_GE(button->GetPos().left, date.right) << i;
    EXPECT_EQ(button->GetPos().top, date.top) << i;
  }
  EXPECT_TRUE(driver->SavePng(frame_test::ArtifactPath("frame_mailer_rows.png")));
}

// Only 确定 removes the row. Each case reloads with ShowPages(2), so it starts from ten rows, and
// clears the requests after loading, so only the delete counts.
TEST_F(MailerPageTest, TheDeleteQuestionRemovesExactlyThatRowOnlyOnOk) {
  struct Case {
    const char* answer;
    bool removed;
  };
  const Case cases[] = {{DeleteMsgPopWnd::kOkName, true}, {DeleteMsgPopWnd::kCancelName, false}, {"btnClose", false}};
  // Shown once, before the loop; every case relies on it.
  window->ShowWindow(true, false);  // the question centres over a shown window only
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    page->ShowPages(2);
    ASSERT_TRUE(service_.ForgetRequests());
    std::vector<CControlUI*> before;
    for (int i = 0; i < page->GetMessageList()->GetCount(); ++i) before.push_back(RowAt(i));
    ASSERT_EQ(before.size(), 10u);

    const Question question = DeleteRow(1, c.answer);
    EXPECT_TRUE(question.shown);
    EXPECT_EQ(question.text, "确定删除该条站内信么?");
    EXPECT_EQ(question.size.cx, DeleteMsgPopWnd::kWidth);
    EXPECT_EQ(question.size.cy, DeleteMsgPopWnd::kHeight);
    EXPECT_EQ(question.owner, window->GetHWND());
    EXPECT_TRUE(question.exStyle & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(question.exStyle & WS_EX_APPWINDOW);
    // Centred over the page's window.
    const RECT frame = window->GetWindowRect();
    // The margins on each side may differ by 1 pixel: a 290-wide question over a 949-wide frame
    // leaves 659, which splits into 329 and 330.
    EXPECT_LE(std::abs((question.place.left - frame.left) - (frame.right - question.place.right)), 1);
    EXPECT_LE(std::abs((question.place.top - frame.top) - (frame.bottom - question.place.bottom)), 1);

    // Row pointers are compared, so the rows left must be the same objects in the same order, not
    // rebuilt ones; removing index 1 drops the second row only.
    std::vector<CControlUI*> expected = before;
    if (c.removed) expected.erase(expected.begin() + 1);
    std::vector<CControlUI*> after;
    for (int i = 0; i < page->GetMessageList()->GetCount(); ++i) after.push_back(RowAt(i));
    EXPECT_EQ(after, expected);
    // The message stays with the service: nothing was asked or reported.
    EXPECT_TRUE(service_.RequestsTo(kListPath).empty());
    EXPECT_TRUE(service_.RequestsTo(kReadPath).empty());
    // The answer still holds ten messages after a row is removed; only the shown list changed.
    EXPECT_EQ(page->GetAnswer().messages.size(), 10u);
  }
}

// Scrolled to the end, the last row is deleted. The range shrinks by exactly that row's height,
// and the position follows it so the list stays at its end.
TEST_F(MailerPageTest, ARemovedRowLeavesTheScrollAndThePageBarRight) {
  page->ShowPages(2);
  driver->Render();
  CContainerUI* list = page->GetMessageList();
  ASSERT_GT(list->GetScrollRange().cy, 0) << "ten rows should not fit";
  list->SetScrollPos({0, list->GetScrollRange().cy});
  const int lastRowHeight = RowAt(9)->GetHeight();
  const int rangeBefore = list->GetScrollRange().cy;
  // Nine rows must still overflow, so the new range stays positive and keeping the position at the
  // end can be checked.
  ASSERT_GT(rangeBefore, lastRowHeight) << "nine rows should not fit either";
  ASSERT_TRUE(service_.ForgetRequests());

  // The last row, seen at the bottom of the scrolled list.
  DeleteRow(9, DeleteMsgPopWnd::kOkName);
  driver->Render();
  ASSERT_EQ(list->GetCount(), 9);
  EXPECT_EQ(list->GetScrollRange().cy, rangeBefore - lastRowHeight);
  EXPECT_EQ(list->GetScrollPos().cy, list->GetScrollRange().cy);
  // No gap below the new last row: it ends where the list shows its end.
  EXPECT_EQ(RowAt(8)->GetPos().bottom, list->GetPos().bottom);

  // Removing a row leaves the bar alone: still 2 pages, on page 1, and the list's bottom does not
  // reach past the bar's top.
  ZPageControlUI* bar = page->GetPageControl();
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_EQ(bar->GetPageCount(), 2);
  EXPECT_EQ(bar->GetCurrentPage(), 1);
  EXPECT_EQ(page->GetPageCount(), 2);
  EXPECT_LE(list->GetPos().bottom, bar->GetPos().top);
  EXPECT_TRUE(service_.RequestsTo(kListPath).empty());

  // The page bar still works: page 2 comes from the service.
  bar->GetNextButton()->Activate();
  EXPECT_EQ(service_.RequestsTo(kListPath).size(), 1u);
  EXPECT_EQ(list->GetCount(), 2);
}

}  // namespace
