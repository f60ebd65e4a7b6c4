// The comment window in the offscreen host with a sender that records what
// it is handed and gives the answer a test sets (the pages send through the
// user object, whose service call is tested with the client): what it shows,
// an empty box refused before any call, a preset replacing the typed text,
// the ids sent joined by commas, a comment with "&", "#", "?" and a line
// break handed over intact and off the UI thread, success closing with 1 and
// the text for the caller, refusals, no answer and no sender keeping it
// open, and the ways it closes with 2.
//
// Toasts are recorded by a subclass, except in the one test that shows the
// real toast over the window.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "testing/tree_paths.h"
#include "ui/comments_wnd.h"

namespace {

using toolkit::testing::ScopedManualClock;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

constexpr char kEdit[] = "ui_ctrl_richedit_commentswnd_content";
constexpr char kTip[] = "ui_ctrl_label_commentswnd_contenttip";
constexpr char kOk[] = "ui_ctrl_btn_commentswnd_confirm";
constexpr char kCancel[] = "ui_ctrl_btn_commentswnd_Cancel";
constexpr DWORD kPopupStyle = 0x96C80000;

class RecordingCommentsWnd : public CommentsWnd {
 public:
  using CommentsWnd::CommentsWnd;
  std::vector<std::string> toasts;

 protected:
  void ShowToast(const std::string& text) override { toasts.push_back(text); }
};

// One call of the sender.
struct SentComment {
  std::string ids;
  std::string text;
  std::thread::id thread;
};

class CommentsWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPaintManagerUI::SetResourcePath(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/"));
    ASSERT_TRUE(owner_.CreateSized(900, 700));
    owner_.ShowWindow(true, true);
  }

  std::vector<std::string> OwnSubmissions() { return {"DW-101", "DW-102", "DW-103"}; }

  // Records each call and answers what answer_ holds.
  CommentsWnd::Sender Sender() {
    return [this](const std::string& ids, const std::string& text) {
      std::lock_guard lock(sentLock_);
      sent_.push_back({ids, text, std::this_thread::get_id()});
      return answer_;
    };
  }
  std::vector<SentComment> Sent() {
    std::lock_guard lock(sentLock_);
    return sent_;
  }
  void ForgetSent() {
    std::lock_guard lock(sentLock_);
    sent_.clear();
  }

  // Creates the window over the owner as the pages do, runs it modally and
  // calls `inside` once it is up. A window still open after `inside` is
  // closed with 0, so a test sees whether it closed itself.
  UINT Run(CommentsWnd& wnd, const std::function<void(CommentsWnd&, WindowDriver&)>& inside) {
    EXPECT_NE(wnd.Create(owner_.GetHWND(), "", kPopupStyle & ~WS_VISIBLE, 0), nullptr);
    wnd.CenterWindow();
    win::PostTask(owner_.GetHWND(), [&wnd, inside] {
      WindowDriver driver(wnd);
      inside(wnd, driver);
      if (wnd.GetHWND()) wnd.Close(0);
    });
    return wnd.ShowModal();
  }

  std::mutex sentLock_;
  std::vector<SentComment> sent_;
  std::string answer_ = "success";
  TestWindow owner_{[](CPaintManagerUI&) { return new CVerticalLayoutUI; }, "Owner"};
};

TEST_F(CommentsWndTest, ItShowsTheTitleTheNameAndTheStartingComment) {
  struct Case {
    int batch;
    const char* title;
    const char* name;
    const char* comment;
  };
  const Case cases[] = {
      {0, "点评", "张小明", ""},
      {1, "批量点评", "张小明、李华、王芳", "继续保持"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    RecordingCommentsWnd wnd(c.batch, Sender());
    wnd.m_sTargetName = c.name;
    wnd.m_sComment = c.comment;
    Run(wnd, [&](CommentsWnd& shown, WindowDriver& driver) {
      EXPECT_EQ(driver.Find("ui_ctrl_label_commentswnd_title")->GetText(), c.title);
      EXPECT_EQ(driver.Find("ui_ctrl_label_commentswnd_name")->GetText(), c.name);
      auto* edit = driver.Find<CRichEditUI>(kEdit);
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->GetText(), c.comment);
      EXPECT_EQ(edit->GetLimitText(), 300);
      // A starting comment takes the focus, so the hint goes.
      bool hasComment = *c.comment != '\0';
      EXPECT_EQ(edit->IsFocused(), hasComment);
      EXPECT_EQ(driver.Find(kTip)->IsVisible(), !hasComment);

      RECT rc = shown.GetWindowRect();
      EXPECT_EQ(rc.Width(), 450);
      EXPECT_EQ(rc.Height(), 290);
      EXPECT_TRUE(shown.GetWindowExStyle() & WS_EX_TOOLWINDOW);
      EXPECT_FALSE(shown.GetWindowExStyle() & WS_EX_APPWINDOW);
      EXPECT_FALSE(shown.GetWindowStyle() & WS_THICKFRAME);
      EXPECT_EQ(shown.GetPaintManager().GetCaptionRect().bottom, 40);
      // The box and its hint sit where the text is typed, 20 pixels in.
      shown.GetPaintManager().UpdateLayout();
      EXPECT_EQ(edit->GetPos(), (RECT{20, 125, 430, 215}));
      EXPECT_EQ(driver.Find(kOk)->GetPos().Width(), 100);
    });
  }
}

TEST_F(CommentsWndTest, AnEmptyBoxIsRefusedWithAToastAndNothingIsSent) {
  RecordingCommentsWnd wnd(0, Sender());
  wnd.m_vecDoWorkIds = OwnSubmissions();
  ASSERT_FALSE(wnd.m_vecDoWorkIds.empty());
  UINT result = Run(wnd, [&](CommentsWnd& shown, WindowDriver& driver) {
    EXPECT_TRUE(driver.Click(kOk));
    EXPECT_NE(shown.GetHWND(), nullptr) << "it stays open";
    EXPECT_FALSE(shown.Submit());
  });
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(wnd.toasts, (std::vector<std::string>{"请先输入评语！", "请先输入评语！"}));
  EXPECT_TRUE(Sent().empty());
}

TEST_F(CommentsWndTest, APresetReplacesTheTypedTextAndHidesTheHint) {
  const std::pair<const char*, const char*> presets[] = {
      {"ui_ctrl_option_commentswnd_perfect", "加油！"},
      {"ui_ctrl_option_commentswnd_good", "太棒了！"},
      {"ui_ctrl_option_commentswnd_excellent", "做的不错！"},
  };
  RecordingCommentsWnd wnd(0, Sender());
  Run(wnd, [&](CommentsWnd&, WindowDriver& driver) {
    auto* edit = driver.Find<CRichEditUI>(kEdit);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(driver.Find(kTip)->IsVisible());
    for (const auto& [option, phrase] : presets) {
      SCOPED_TRACE(phrase);
      EXPECT_TRUE(driver.Click(kEdit));
      driver.Type("读得还行");
      EXPECT_EQ(edit->GetText().find("读得还行") != std::string::npos, true);
      EXPECT_FALSE(driver.Find(kTip)->IsVisible());
      EXPECT_EQ(driver.Find(option)->GetToolTip(), phrase);
      EXPECT_TRUE(driver.Click(option));
      EXPECT_TRUE(driver.Find<COptionUI>(option)->IsSelected());
      EXPECT_EQ(edit->GetText(), phrase);
      EXPECT_TRUE(edit->IsFocused());
    }
    // Emptied and left, the box shows its hint again.
    edit->SetText("");
    EXPECT_TRUE(driver.Click("ui_ctrl_label_commentswnd_name"));
    EXPECT_FALSE(edit->IsFocused());
    EXPECT_TRUE(driver.Find(kTip)->IsVisible());
  });
  EXPECT_TRUE(Sent().empty());
}

TEST_F(CommentsWndTest, ASentCommentArrivesIntactClosesWithOneAndIsLeftForTheCaller) {
  const std::vector<std::string> ids = OwnSubmissions();
  ASSERT_EQ(ids.size(), 3u);
  struct Case {
    std::vector<std::string> ids;
    std::string joined;
  };
  const Case cases[] = {
      {ids, ids[0] + "," + ids[1] + "," + ids[2]},
      {{ids[1]}, ids[1]},
  };
  const std::string expected = "好&#? x\n第二行 100%";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.joined);
    ForgetSent();
    RecordingCommentsWnd wnd(c.ids.size() > 1 ? 1 : 0, Sender());
    wnd.m_vecDoWorkIds = c.ids;
    wnd.m_sComment = "";
    UINT result = Run(wnd, [&](CommentsWnd&, WindowDriver& driver) {
      EXPECT_TRUE(driver.Click(kEdit));
      driver.Type("好&#? x");
      driver.Key(VK_RETURN);
      driver.Type("第二行 100%");
      EXPECT_TRUE(driver.Click(kOk));
    });
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(wnd.toasts, std::vector<std::string>{"点评成功！"});
    EXPECT_EQ(wnd.m_sComment, expected);
    std::vector<SentComment> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].ids, c.joined);
    EXPECT_EQ(sent[0].text, expected);
    EXPECT_NE(sent[0].thread, std::this_thread::get_id()) << "the window waits; a worker sends";
  }
}

TEST_F(CommentsWndTest, ARefusalOrALostServiceKeepsTheWindowOpenWithAFailureToast) {
  const std::vector<std::string> own = OwnSubmissions();
  struct Case {
    const char* label;
    std::vector<std::string> ids;
    std::string sentIds;
    std::string answer;
    bool hasSender;
  };
  const Case cases[] = {
      {"ids unknown to the service", {"a", "b", "c"}, "a,b,c", "作业不存在", true},
      {"one known, one unknown", {own[0], "no-such-submission"}, own[0] + ",no-such-submission", "作业不存在", true},
      {"no ids at all", {}, "", "缺少参数doWorkIds", true},
      {"service gone", {own[0]}, own[0], "无法连接服务器", true},
      {"no answer at all", {own[0]}, own[0], "", true},
      {"no sender", {own[0]}, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ForgetSent();
    answer_ = c.answer;
    RecordingCommentsWnd wnd(0, c.hasSender ? Sender() : CommentsWnd::Sender());
    wnd.m_vecDoWorkIds = c.ids;
    wnd.m_sComment = "不该保存";
    bool stayedOpen = false;
    UINT result = Run(wnd, [&](CommentsWnd& shown, WindowDriver& driver) {
      EXPECT_TRUE(driver.Click(kOk));
      stayedOpen = shown.GetHWND() != nullptr;
      // The teacher gives up.
      EXPECT_TRUE(driver.Click(kCancel));
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, 2u);
    EXPECT_EQ(wnd.toasts, std::vector<std::string>{"点评失败！"});
    EXPECT_EQ(wnd.m_sComment, "不该保存") << "the caller's text is only replaced by a sent one";
    std::vector<SentComment> sent = Sent();
    ASSERT_EQ(sent.size(), c.hasSender ? 1u : 0u);
    if (c.hasSender) {
      EXPECT_EQ(sent[0].ids, c.sentIds);
    }
  }
}

TEST_F(CommentsWndTest, CancelCloseAndMessage2039CloseWithTwo) {
  const std::vector<std::function<void(CommentsWnd&, WindowDriver&)>> ways = {
      [](CommentsWnd&, WindowDriver& driver) { EXPECT_TRUE(driver.Click(kCancel)); },
      [](CommentsWnd&, WindowDriver& driver) { EXPECT_TRUE(driver.Click("btnClose")); },
      [](CommentsWnd& shown, WindowDriver& driver) {
        win::PostMessage(shown.GetHWND(), CommentsWnd::kMsgCloseWnd, 0, 0);
        driver.Pump();
      },
  };
  for (std::size_t i = 0; i < ways.size(); ++i) {
    SCOPED_TRACE(i);
    RecordingCommentsWnd wnd(0, Sender());
    wnd.m_vecDoWorkIds = OwnSubmissions();
    wnd.m_sComment = "未发送";
    EXPECT_EQ(Run(wnd, ways[i]), 2u);
    EXPECT_TRUE(wnd.toasts.empty());
  }
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(owner_.IsWindowEnabled());
}

TEST_F(CommentsWndTest, TheBoxTakesAtMostThreeHundredCharacters) {
  RecordingCommentsWnd wnd(0, Sender());
  Run(wnd, [&](CommentsWnd&, WindowDriver& driver) {
    EXPECT_TRUE(driver.Click(kEdit));
    std::string text;
    for (int i = 0; i < 310; ++i) text += i % 2 ? "好" : "a";
    driver.Type(text);
    EXPECT_EQ(driver.Find<CRichEditUI>(kEdit)->GetTextLength(), 300);
  });
}

// The real toast: shown over the window, modal for its time on the clock,
// while the comment window stays open behind it.
TEST_F(CommentsWndTest, TheRefusalOfAnEmptyBoxIsAToastOverTheWindow) {
  ScopedManualClock clock;
  CommentsWnd wnd(0, Sender());
  bool toastSeen = false;
  Run(wnd, [&](CommentsWnd& shown, WindowDriver& driver) {
    // Runs inside the toast's own modal loop, which the click opens.
    win::PostTask(owner_.GetHWND(), [&] {
      HWND toast = win::FindWindow("CAutoMsgBox", nullptr);
      toastSeen = toast != nullptr && win::IsWindowVisible(toast);
      if (toastSeen) {
        RECT box = CWindowWnd::FromHandle(toast)->GetWindowRect();
        RECT dialog = shown.GetWindowRect();
        // Centred on the comment window.
        EXPECT_NEAR(box.left + box.Width() / 2, dialog.left + dialog.Width() / 2, 1);
      }
      clock.Clock().Advance(CommentsWnd::kToastMs);
    });
    EXPECT_TRUE(driver.Click(kOk));
    EXPECT_EQ(win::FindWindow("CAutoMsgBox", nullptr), nullptr) << "the toast has closed";
    EXPECT_NE(shown.GetHWND(), nullptr);
  });
  EXPECT_TRUE(toastSeen);
  EXPECT_TRUE(Sent().empty());
}

// The window cuts its buttons' states out of these pictures and stretches
// its background around corner insets of 10, 50, 10 and 20 pixels.
TEST(CommentsWndSkin, ThePicturesHaveTheSizesTheWindowCutsThemTo) {
  struct Picture {
    const char* file;
    int width;
    int height;
  };
  const Picture pictures[] = {
      {"App/SysButton/btn_bkg.png", 25, 75},        {"App/SysButton/close.png", 30, 60},
      {"homework/resolutioncancel.png", 100, 80},   {"homework/good.png", 32, 32},
      {"homework/excellent.png", 32, 32},           {"homework/perfect.png", 32, 32},
      {"homework/cmm_hot.png", 32, 32},             {"homework/cmm_push.png", 32, 32},
  };
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.file);
    int width = 0, height = 0;
    ASSERT_NE(
        gdk_pixbuf_get_file_info((testenv::BuildPath(BRELO_SKIN_DIR "/Images1/") + std::string(picture.file)).c_str(),
                                 &width, &height),
        nullptr);
    EXPECT_EQ(width, picture.width);
    EXPECT_EQ(height, picture.height);
  }
  int width = 0, height = 0;
  ASSERT_NE(gdk_pixbuf_get_file_info(testenv::BuildPath(BRELO_SKIN_DIR "/Images1/homework/commentwnd_bk.png").c_str(),
                                     &width, &height),
            nullptr);
  EXPECT_GT(width, 10 + 10);
  EXPECT_GT(height, 50 + 20);
}

}  // namespace
