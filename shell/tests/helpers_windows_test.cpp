// SendToProcessWindows over real message windows of this process: which
// windows get the message, in which order, and windows that close on it.
#include "shell/helpers_windows.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

// A message number above WM_USER, the range left for an application's own messages.
constexpr UINT kNotice = WM_USER + 9;

class ProcessWindows : public ::testing::Test {
 protected:
  // A window that logs its name for every kNotice and WM_CLOSE it gets;
  // closeOnClose makes WM_CLOSE destroy it, children included.
  HWND Make(const std::string& name, HWND parent = nullptr, bool closeOnClose = false) {
    // The handler records the name and both parameters for kNotice and WM_CLOSE. With
    // closeOnClose, the window destroys itself from inside its WM_CLOSE handler.
    HWND hwnd = win::CreateMessageWindow({"HelperWindowsTest", name, parent},
                                         [this, name, closeOnClose](HWND self, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
                                           if (msg == kNotice || msg == WM_CLOSE) {
                                             log_.push_back(name);
                                             params_[name] = {w, l};
                                             if (msg == WM_CLOSE && closeOnClose) win::DestroyWindow(self);
                                           }
                                           return 0;
                                         });
    EXPECT_NE(hwnd, nullptr) << name;
    made_.push_back(hwnd);
    return hwnd;
  }
  // Closing tests destroy some windows, and destroying a parent takes its children, so only
  // windows that still exist are destroyed.
  void TearDown() override {
    for (HWND hwnd : made_)
      if (win::IsWindow(hwnd)) win::DestroyWindow(hwnd);
  }
  // Where name stands in the log; -1 when it never got the message.
  int Position(const std::string& name) const {
    for (std::size_t i = 0; i < log_.size(); ++i)
      if (log_[i] == name) return static_cast<int>(i);
    return -1;
  }

  std::vector<HWND> made_;
  std::vector<std::string> log_;
  std::map<std::string, std::pair<WPARAM, LPARAM>> params_;
};

TEST_F(ProcessWindows, EveryWindowButTheSkippedTreeGetsItOnceParentsFirst) {
  HWND a = Make("a");
  HWND a1 = Make("a1", a);
  Make("a11", a1);
  Make("a2", a);
  HWND skipped = Make("skipped");
  Make("skipped-child", skipped);
  Make("b");

  // The request gives the process id, the message, wParam 7, lParam -3, and a window whose whole
  // tree is skipped. Five windows remain to receive it. Only parent-before-child order is checked;
  // the order among siblings is not.
  int sent = SendToProcessWindows({getpid(), kNotice, 7, -3, skipped});
  EXPECT_EQ(sent, 5);
  ASSERT_EQ(log_.size(), 5u);
  for (const char* name : {"a", "a1", "a11", "a2", "b"}) {
    EXPECT_NE(Position(name), -1) << name;
    EXPECT_EQ(params_[name], (std::pair<WPARAM, LPARAM>{7, -3})) << name;
  }
  EXPECT_LT(Position("a"), Position("a1"));
  EXPECT_LT(Position("a1"), Position("a11"));
  EXPECT_LT(Position("a"), Position("a2"));
  EXPECT_EQ(Position("skipped"), -1);
  EXPECT_EQ(Position("skipped-child"), -1);
}

TEST_F(ProcessWindows, WindowsThatCloseOnTheMessageTakeTheirChildrenAlong) {
  HWND closing = Make("closing", nullptr, true);
  Make("closing-child", closing);
  HWND staying = Make("staying");
  Make("staying-child", staying);

  // closing destroys itself and its child when it handles WM_CLOSE, before the child is reached.
  // That leaves 3 windows reached: closing, staying and staying-child.
  EXPECT_EQ(SendToProcessWindows({getpid(), WM_CLOSE, 0, 0, nullptr}), 3);
  EXPECT_FALSE(win::IsWindow(closing));
  EXPECT_EQ(Position("closing-child"), -1);
  EXPECT_NE(Position("closing"), -1);
  EXPECT_NE(Position("staying"), -1);
  EXPECT_NE(Position("staying-child"), -1);
}

TEST_F(ProcessWindows, AnotherProcessIdOrNoneReachesNothingHere) {
  Make("a");
  Make("b");
  struct Case {
    const char* what;
    int processId;
  } cases[] = {{"the parent process", static_cast<int>(getppid())}, {"no process", 0}, {"a negative id", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(SendToProcessWindows({c.processId, kNotice, 0, 0, nullptr}), 0) << c.what;
  }
  EXPECT_TRUE(log_.empty());
}

}  // namespace
