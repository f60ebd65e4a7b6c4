// Messages within one process: posting, sending between threads, nested
// loops, quitting, destruction and the join that keeps answering sends.
#include "platform/win/message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/thread.h"
#include "platform/win/thread_queue.h"
#include "platform/win/window.h"

namespace {

using namespace win;

constexpr UINT kPing = WM_USER + 1;
constexpr UINT kAsk = WM_USER + 2;

// Logs each message and its wParam in arrival order and answers kAsk with twice its wParam. The
// procedure captures this, so each test destroys the window before the Recorder goes out of scope.
struct Recorder {
  std::vector<std::pair<UINT, WPARAM>> seen;
  HWND Make(const std::string& cls = "TestClass", const std::string& title = "test", HWND parent = nullptr) {
    return CreateMessageWindow({cls, title, parent, 0, 0}, [this](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
      seen.emplace_back(msg, w);
      return msg == kAsk ? static_cast<LRESULT>(w * 2) : 0;
    });
  }
  std::size_t Count(UINT msg) const {
    std::size_t n = 0;
    // Counts only the messages equal to msg; a bool adds 0 or 1.
    for (auto& [m, w] : seen) n += m == msg;
    return n;
  }
};

// The poster is joined before any pumping, so all 500 pings are already queued, and the pump must
// hand them over in posting order.
TEST(Messages, PostsFromAnotherThreadArriveInOrder) {
  Recorder recorder;
  HWND hwnd = recorder.Make();
  std::thread poster([hwnd] {
    for (WPARAM i = 0; i < 500; ++i) ASSERT_TRUE(PostMessage(hwnd, kPing, i, 0));
  });
  poster.join();
  ASSERT_TRUE(PumpMessagesUntil([&] { return recorder.Count(kPing) == 500; }, 5000));
  WPARAM expected = 0;
  for (auto& [msg, w] : recorder.seen) {
    if (msg == kPing) {
      EXPECT_EQ(w, expected++);
    }
  }
  DestroyWindow(hwnd);
}

// On the owner thread no pumping is needed: the procedure runs inside the call and answers 21 * 2
// = 42, counted once.
TEST(Messages, SendOnTheOwnerThreadCallsDirectly) {
  Recorder recorder;
  HWND hwnd = recorder.Make();
  EXPECT_EQ(SendMessage(hwnd, kAsk, 21, 0), 42);
  EXPECT_EQ(recorder.Count(kAsk), 1u);
  DestroyWindow(hwnd);
}

// The sending thread blocks until this thread pumps, which is how the send gets delivered; 50
// comes back as 100.
TEST(Messages, SendFromAnotherThreadWaitsForTheAnswer) {
  Recorder recorder;
  HWND hwnd = recorder.Make();
  auto answer = std::async(std::launch::async, [hwnd] { return SendMessage(hwnd, kAsk, 50, 0); });
  ASSERT_TRUE(PumpMessagesUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000));
  EXPECT_EQ(answer.get(), 100);
  DestroyWindow(hwnd);
}

// Two threads that send to each other while each is inside a send: each
// waiting thread answers the other's send, so both complete.
TEST(Messages, CrossedSendsDoNotDeadlock) {
  std::promise<HWND> workerWindow;
  std::atomic<bool> stop{false};
  HWND uiWindow = CreateMessageWindow({"Ui", "", nullptr, 0, 0}, [](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
    return msg == kAsk ? static_cast<LRESULT>(w + 1) : 0;
  });
  std::thread worker([&] {
    HWND mine = CreateMessageWindow({"Worker", "", nullptr, 0, 0}, [&](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
      // While the UI thread waits for this answer, ask it something back.
      return msg == kAsk ? SendMessage(uiWindow, kAsk, w * 10, 0) : 0;
    });
    workerWindow.set_value(mine);
    PumpMessagesUntil([&] { return stop.load(); });
    DestroyWindow(mine);
  });
  HWND other = workerWindow.get_future().get();
  // 7 reaches the worker, whose procedure sends 70 back to uiWindow while this thread waits. That
  // wait answers 71, which the worker then returns.
  EXPECT_EQ(SendMessage(other, kAsk, 7, 0), 71);
  stop = true;
  // The post gives the worker's pump a message to wake on, so it checks stop again.
  PostMessage(other, WM_NULL, 0, 0);
  worker.join();
  DestroyWindow(uiWindow);
}

// Join is called on the thread that owns hwnd while the worker waits for that window's answer.
// Join must answer the send as it waits; otherwise neither side ends. 8 comes back as 16.
TEST(Messages, JoiningAWorkerBlockedInASendToTheJoinerCompletes) {
  Recorder recorder;
  HWND hwnd = recorder.Make();
  LRESULT workerGot = 0;
  Thread worker([&] { workerGot = SendMessage(hwnd, kAsk, 8, 0); });
  EXPECT_EQ(worker.Join(10000), WAIT_OBJECT_0);
  EXPECT_EQ(workerGot, 16);
  DestroyWindow(hwnd);
}

// The owner spins until the send is queued, then ends without ever pumping. The pending send still
// completes and reports success with 0 instead of waiting forever under INFINITE. The window goes
// with its thread. result starts at -1, so 0 shows it was written.
TEST(Messages, SendToAWindowWhoseThreadEndsIsAnsweredWithZero) {
  std::promise<HWND> made;
  std::thread owner([&] {
    HWND hwnd = CreateMessageWindow({"Doomed", "", nullptr, 0, 0}, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 5; });
    made.set_value(hwnd);
    // Ends without ever pumping, once the send below is queued.
    auto queue = ThreadQueue::Current();
    while (!queue->HasWork()) std::this_thread::yield();
  });
  HWND hwnd = made.get_future().get();
  LRESULT result = -1;
  EXPECT_TRUE(SendMessageTimeout(hwnd, kAsk, 1, 0, SMTO_NORMAL, INFINITE, &result));
  EXPECT_EQ(result, 0);
  owner.join();
  EXPECT_FALSE(IsWindow(hwnd));
}

// With a ManualClock in place, the timeout is measured on that clock. The advancer moves it 100 ms
// per turn until the call returns, so at least 3000 ms must be seen to have passed. The real clock
// is restored last so later tests use it.
TEST(Messages, SendTimeoutToAHungThreadEndsOnTheClock) {
  ManualClock clock;
  SetClockForTesting(&clock);
  std::promise<HWND> made;
  std::promise<void> release;
  std::thread hung([&] {
    HWND hwnd = CreateMessageWindow({"Hung", "", nullptr, 0, 0}, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 1; });
    made.set_value(hwnd);
    release.get_future().wait();
  });
  HWND hwnd = made.get_future().get();
  std::atomic<bool> returned{false};
  std::thread advancer([&] {
    while (!returned) {
      clock.Advance(100);
      std::this_thread::yield();
    }
  });
  std::uint64_t before = clock.NowMs();
  LRESULT result = 7;
  EXPECT_FALSE(SendMessageTimeout(hwnd, kAsk, 1, 0, SMTO_NORMAL, 3000, &result));
  EXPECT_GE(clock.NowMs() - before, 3000u);
  // Stop the advancer before joining it, then let the hung thread end.
  returned = true;
  advancer.join();
  release.set_value();
  hung.join();
  SetClockForTesting(nullptr);
}

// Only cbData = 4 bytes of the 11-byte buffer arrive, giving "0123", and dwData 77 comes back as
// the answer. Posting WM_COPYDATA is refused.
TEST(Messages, CopyDataBetweenThreadsIsACopyBoundedByItsSize) {
  std::string received;
  HWND hwnd = CreateMessageWindow({"Copy", "", nullptr, 0, 0}, [&](HWND, UINT msg, WPARAM, LPARAM l) -> LRESULT {
    if (msg != WM_COPYDATA) return 0;
    auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l);
    received.assign(static_cast<const char*>(data->lpData), data->cbData);
    return static_cast<LRESULT>(data->dwData);
  });
  auto answer = std::async(std::launch::async, [hwnd] {
    char buffer[] = "0123456789";
    COPYDATASTRUCT data{77, 4, buffer};
    return SendMessage(hwnd, WM_COPYDATA, 2, reinterpret_cast<LPARAM>(&data));
  });
  ASSERT_TRUE(PumpMessagesUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000));
  EXPECT_EQ(answer.get(), 77);
  EXPECT_EQ(received, "0123");
  EXPECT_FALSE(PostMessage(hwnd, WM_COPYDATA, 0, 0));
  DestroyWindow(hwnd);
}

TEST(Loops, ModalLoopReturnsTheResultItWasEndedWith) {
  ModalLoop loop;
  HWND hwnd = CreateMessageWindow({"Modal", "", nullptr, 0, 0}, [&](HWND, UINT msg, WPARAM w, LPARAM) -> LRESULT {
    if (msg == kPing) loop.End(static_cast<LRESULT>(w));
    return 0;
  });
  // Posted before Run, so the loop's first message ends it with 2.
  PostMessage(hwnd, kPing, 2, 0);
  EXPECT_EQ(loop.Run(), 2);
  EXPECT_FALSE(loop.IsRunning());
  DestroyWindow(hwnd);
}

// The outer loop delivers the ping. The handler posts quit 9 and opens an inner loop, which ends
// on that quit. The quit then reaches the outer loop, which returns 9, so innerEnded shows the
// handler resumed.
TEST(Loops, QuitEndsNestedLoopsAndReachesTheOuterLoop) {
  ModalLoop inner;
  bool innerEnded = false;
  HWND hwnd = CreateMessageWindow({"Nest", "", nullptr, 0, 0}, [&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == kPing) {
      PostQuitMessage(9);
      inner.Run();  // opened inside a handler, like a dialog; ends on the quit
      innerEnded = true;
    }
    return 0;
  });
  PostMessage(hwnd, kPing, 0, 0);
  EXPECT_EQ(RunMessageLoop(), 9);
  EXPECT_TRUE(innerEnded);
  EXPECT_TRUE(PumpMessages());  // the quit was taken by the outer loop
  DestroyWindow(hwnd);
}

// The parent's WM_DESTROY comes before its child's. The ping queued for the child before
// destruction is never delivered, so no ping appears in order. Afterwards posts fail and sends
// answer 0.
TEST(Windows, DestroyTakesChildrenAndDropsLaterMessages) {
  std::vector<std::string> order;
  // Each procedure copies its name and shares order by reference.
  auto proc = [&](const std::string& name) {
    return [&, name](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
      if (msg == WM_DESTROY) order.push_back(name + ":destroy");
      if (msg == kPing) order.push_back(name + ":ping");
      return 0;
    };
  };
  HWND parent = CreateMessageWindow({"P", "", nullptr, 0, 0}, proc("parent"));
  HWND child = CreateMessageWindow({"C", "", parent, 0, 0}, proc("child"));
  EXPECT_EQ(GetParent(child), parent);
  ASSERT_EQ(GetChildren(parent), std::vector<HWND>{child});
  PostMessage(child, kPing, 0, 0);
  EXPECT_TRUE(DestroyWindow(parent));
  PumpMessages();
  EXPECT_EQ(order, (std::vector<std::string>{"parent:destroy", "child:destroy"}));
  EXPECT_FALSE(IsWindow(parent));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(PostMessage(child, kPing, 0, 0));
  EXPECT_EQ(SendMessage(parent, kAsk, 1, 0), 0);
}

// Answering WM_CREATE with -1 refuses the window: null comes back, and nothing is findable by its
// class.
TEST(Windows, CreationCanBeRefused) {
  HWND hwnd = CreateMessageWindow({"No", "", nullptr, 0, 0}, [](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    return msg == WM_CREATE ? -1 : 0;
  });
  EXPECT_EQ(hwnd, nullptr);
  EXPECT_EQ(FindWindow("No", nullptr), nullptr);
}

// A null title matches any window, while "" matches only an empty one. The newest window is found
// first until SetForegroundWindow raises another. The hook is on first only, so it records its
// activation, minimize and restore. ShowWindow returns the earlier visibility: second was hidden.
// A property that is absent reads 0, and removing it twice fails the second time.
TEST(Windows, StateFindAndOrderOfActivation) {
  auto nothing = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
  HWND first = CreateMessageWindow({"Frame", "甲", nullptr, WS_VISIBLE, 0}, nothing);
  HWND second = CreateMessageWindow({"Frame", "乙", nullptr, 0, 0}, nothing);
  std::vector<int> hookCalls;
  SetWindowStateHook(first, [&](HWND, int cmd) { hookCalls.push_back(cmd); });

  EXPECT_EQ(FindWindow("Frame", "甲"), first);
  EXPECT_EQ(FindWindow("Frame", nullptr), second);  // the newer one is on top
  EXPECT_EQ(FindWindow(nullptr, "乙"), second);
  EXPECT_EQ(FindWindow("Frame", ""), nullptr);
  ASSERT_TRUE(SetForegroundWindow(first));
  EXPECT_EQ(FindWindow("Frame", nullptr), first);
  EXPECT_EQ(GetForegroundWindow(), first);

  EXPECT_TRUE(ShowWindow(first, SW_MINIMIZE));
  EXPECT_TRUE(IsIconic(first));
  ShowWindow(first, SW_RESTORE);
  EXPECT_FALSE(IsIconic(first));
  EXPECT_FALSE(ShowWindow(second, SW_SHOW));  // was hidden
  EXPECT_TRUE(IsWindowVisible(second));
  EXPECT_EQ(hookCalls, (std::vector<int>{kStateActivate, SW_MINIMIZE, SW_RESTORE}));

  EXPECT_TRUE(SetProp(first, "DEFAULTMARK_VESTRA_Brelo", 1));
  EXPECT_EQ(GetProp(first, "DEFAULTMARK_VESTRA_Brelo"), 1);
  EXPECT_EQ(GetProp(second, "DEFAULTMARK_VESTRA_Brelo"), 0);
  EXPECT_TRUE(RemoveProp(first, "DEFAULTMARK_VESTRA_Brelo"));
  EXPECT_FALSE(RemoveProp(first, "DEFAULTMARK_VESTRA_Brelo"));
  EXPECT_TRUE(SetWindowText(second, "丙"));
  EXPECT_EQ(GetWindowText(second), "丙");
  EXPECT_EQ(GetClassName(second), "Frame");
  DestroyWindow(first);
  DestroyWindow(second);
}

}  // namespace
