// A fake browser host window ("pelioVestraBrowser", titled with the project)
// whose message loop another process ends with WM_QUIT.
#include <gtest/gtest.h>

#include "platform/win/message.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"
#include "testing/peer_process.h"
#include "testing/test_env.h"

namespace {

constexpr char kHostClass[] = "pelioVestraBrowser";

class HostQuit : public ::testing::Test {};

// A loop that WM_QUIT never reaches ends by this timer with -1, so a
// failure fails instead of hanging.
constexpr UINT kGiveUpMs = 20000;

TEST_F(HostQuit, WmQuitFromAnotherProcessEndsTheHostsLoopWithItsCode) {
  HWND other = win::CreateMessageWindow({kHostClass, "其他项目", nullptr, WS_VISIBLE, 0},
                                        [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  bool hostSawQuit = false;
  HWND host = win::CreateMessageWindow({kHostClass, "英语作业", nullptr, WS_VISIBLE, 0},
                                       [&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
                                         if (msg == WM_QUIT) hostSawQuit = true;  // a thread's, never a window's
                                         return 0;
                                       });
  ASSERT_NE(host, nullptr);
  ASSERT_NE(other, nullptr);
  win::SetTimer(host, 1, kGiveUpMs, [](HWND, UINT, UINT_PTR, DWORD) { win::PostQuitMessage(-1); });

  testenv::PeerProcess peer({testenv::ExecutableDir() + "/win_host_quit_peer", kHostClass, "英语作业", "4"});
  EXPECT_EQ(win::RunMessageLoop(), 4);
  EXPECT_EQ(peer.Wait(), 0);
  EXPECT_FALSE(hostSawQuit);
  EXPECT_TRUE(win::IsWindow(host));  // the loop ended; the window stays until destroyed
  win::DestroyWindow(host);
  win::DestroyWindow(other);
}

TEST_F(HostQuit, NoWindowOfThatTitleNoQuit) {
  HWND host = win::CreateMessageWindow({kHostClass, "英语作业", nullptr, WS_VISIBLE, 0},
                                       [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  ASSERT_NE(host, nullptr);
  testenv::PeerProcess peer({testenv::ExecutableDir() + "/win_host_quit_peer", kHostClass, "别的项目", "4"});
  EXPECT_EQ(peer.Wait(), 3);
  EXPECT_TRUE(win::PumpMessages());  // nothing quits this thread
  win::DestroyWindow(host);
}

}  // namespace
