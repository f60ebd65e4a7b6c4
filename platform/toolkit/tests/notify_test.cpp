// Notifications, delegates and message filters: who hears what, in which
// order, and when.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"

namespace {

using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// Writes "name:type" to the shared log for each notification, then runs the optional onNotify
// hook, so a test can act in the middle of a delivery. The log is held by reference and must
// outlive the listener.
struct Listener : INotifyUI {
  Listener(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
  void Notify(TNotifyUI& msg) override {
    log.push_back(name + ":" + msg.sType);
    if (onNotify) onNotify(msg);
  }
  std::string name;
  std::vector<std::string>& log;
  std::function<void(TNotifyUI&)> onNotify;
};

// Each test gets a 100 x 20 window with a row of two buttons, "btnOK" (40 x 20) and "other" (40
// wide). The window's own notifications go into the same log as "window:type", so their order
// against listeners and delegates can be checked.
class ToolkitTwoButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<TestWindow>([this](CPaintManagerUI&) {
      auto* root = new CHorizontalLayoutUI;
      ok = new CButtonUI;
      ok->SetName("btnOK");
      ok->SetFixedWidth(40);
      ok->SetFixedHeight(20);
      other = new CButtonUI;
      other->SetName("other");
      other->SetFixedWidth(40);
      root->Add(ok);
      root->Add(other);
      return root;
    });
    // The window is the first receiver, so its entries show where the window falls between the
    // sender's delegate and the registered notifiers.
    window->onNotify = [this](TNotifyUI& msg) { log.push_back("window:" + msg.sType); };
    ASSERT_TRUE(window->CreateSized(100, 20));
    driver = std::make_unique<WindowDriver>(*window);
    // Only the log is cleared. window->notifications keeps the "windowinit" entry, which
    // WindowInitComesOnceAfterTheFirstLayout reads.
    driver->Render();  // the first layout, and its "windowinit"
    log.clear();
  }

  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
  // These are set inside the builder lambda and stay null until the window builds its content.
  CButtonUI* ok = nullptr;
  CButtonUI* other = nullptr;
  std::vector<std::string> log;
};

TEST_F(ToolkitTwoButtons, TheSenderHearsFirstThenNotifiersInRegistrationOrder) {
  Listener a("A", log), b("B", log);
  CPaintManagerUI& manager = window->GetPaintManager();
  manager.AddNotifier(&a);
  manager.AddNotifier(&b);
  // A second AddNotifier for a listener already registered returns false, so each notifier is
  // called at most once per notification.
  EXPECT_FALSE(manager.AddNotifier(&a));  // once only
  ok->OnNotify += [this](void* param) {
    log.push_back("delegate:" + static_cast<TNotifyUI*>(param)->sType);
    return true;
  };
  // The focus is moved before the log is cleared, so focus notifications stay out of the expected
  // sequence, which holds only the click.
  ok->SetFocus();
  log.clear();
  driver->Click("btnOK");
  EXPECT_EQ(log, (std::vector<std::string>{"delegate:click", "window:click", "A:click", "B:click"}));
  // The listeners are locals that die before the fixture's window, so they are unregistered here.
  manager.RemoveNotifier(&a);
  manager.RemoveNotifier(&b);
}

TEST_F(ToolkitTwoButtons, ANotifierRemovedDuringDeliveryIsNotCalled) {
  Listener a("A", log), b("B", log);
  CPaintManagerUI& manager = window->GetPaintManager();
  // A removes B while the click is being delivered. The expected log shows that B is not called
  // even though it was registered when delivery began.
  a.onNotify = [&](TNotifyUI&) { manager.RemoveNotifier(&b); };
  manager.AddNotifier(&a);
  manager.AddNotifier(&b);
  manager.SendNotify(ok, "click");
  EXPECT_EQ(log, (std::vector<std::string>{"window:click", "A:click"}));
  manager.RemoveNotifier(&a);
}

TEST_F(ToolkitTwoButtons, FocusMovesWithClicksAndTellsBothSides) {
  window->notifications.clear();
  driver->Click("btnOK");
  driver->Click("other");
  EXPECT_EQ(window->notifications, (std::vector<std::string>{"setfocus:btnOK", "click:btnOK", "killfocus:btnOK",
                                                             "setfocus:other", "click:other"}));
}

TEST_F(ToolkitTwoButtons, WindowInitComesOnceAfterTheFirstLayout) {
  // The windowinit entry has nothing after its colon. The count stays at 1 after a resize and a
  // second render.
  auto inits = [&] { return std::count(window->notifications.begin(), window->notifications.end(), "windowinit:"); };
  EXPECT_EQ(inits(), 1);
  EXPECT_EQ(window->notifications.front(), "windowinit:");
  EXPECT_EQ(ok->GetPos(), (RECT{0, 0, 40, 20}));
  window->ResizeClient(120, 30);
  driver->Render();
  EXPECT_EQ(inits(), 1);
}

TEST_F(ToolkitTwoButtons, AsyncNotificationsWaitForTheLoop) {
  // The final true asks for a queued notification. Nothing is logged until the driver pumps the
  // message loop.
  window->GetPaintManager().SendNotify(other, "dropdown", 0, 0, true);
  EXPECT_TRUE(log.empty());
  driver->Pump();
  EXPECT_EQ(log, std::vector<std::string>{"window:dropdown"});
}

TEST_F(ToolkitTwoButtons, AControlUsingContextMenusSendsMenu) {
  driver->RightClick("other");
  // Without SetContextMenuUsed, a right click produces no menu notification. After it is set,
  // exactly one "menu:other" appears.
  EXPECT_TRUE(std::find(log.begin(), log.end(), "window:menu") == log.end());
  other->SetContextMenuUsed(true);
  driver->RightClick("other");
  EXPECT_EQ(std::count(window->notifications.begin(), window->notifications.end(), "menu:other"), 1);
}

// Records the type of every event it sees. It can block mouse presses before they reach the
// button.
struct RowWatcher {
  explicit RowWatcher(CControlUI* target) : target(target) {}
  bool OnEvent(void* param) {
    auto* event = static_cast<TEventUI*>(param);
    seen.push_back(event->Type);
    // A BUTTONDOWN while swallowPresses is true returns false, which keeps the press from the
    // button. Every other event type returns true and passes on.
    return event->Type != UIEVENT_BUTTONDOWN || !swallowPresses;
  }
  CControlUI* target;
  std::vector<int> seen;
  bool swallowPresses = true;
};

TEST_F(ToolkitTwoButtons, AnEventDelegateSeesEventsFirstAndMayStopThem) {
  RowWatcher watcher(ok);
  ok->OnEvent += MakeDelegate(&watcher, &RowWatcher::OnEvent);
  driver->MoveTo(driver->CenterOf("btnOK"));
  EXPECT_EQ(watcher.seen, (std::vector<int>{UIEVENT_MOUSEENTER, UIEVENT_MOUSEMOVE, UIEVENT_SETCURSOR}));
  EXPECT_TRUE(ok->GetButtonState() & UISTATE_HOT);
  driver->Click("btnOK");
  EXPECT_EQ(std::count(log.begin(), log.end(), "window:click"), 0);  // the press never reached the button
  // A new delegate made from the same object and method removes the one added earlier. After that,
  // the next click reaches the button and is logged once.
  ok->OnEvent -= MakeDelegate(&watcher, &RowWatcher::OnEvent);
  driver->Click("btnOK");
  EXPECT_EQ(std::count(log.begin(), log.end(), "window:click"), 1);
}

TEST(ToolkitNotifyPump, NamedHandlersWinOverTypeHandlers) {
  CNotifyPump pump;
  std::vector<std::string> calls;
  // The "BTNCLOSE" sender matches the handler named "btnClose", so name matching here ignores
  // case. The named handler runs instead of the type handler, not as well as it. A type with no
  // handler makes NotifyPump return false.
  pump.AddNotifyHandler("click", [&](TNotifyUI&) { calls.push_back("any click"); });
  pump.AddNotifyHandler("click", "btnClose", [&](TNotifyUI&) { calls.push_back("close"); });
  CButtonUI close, other;
  close.SetName("BTNCLOSE");
  other.SetName("other");
  TNotifyUI msg;
  msg.sType = "click";
  msg.pSender = &close;
  EXPECT_TRUE(pump.NotifyPump(msg));
  msg.pSender = &other;
  EXPECT_TRUE(pump.NotifyPump(msg));
  msg.sType = "selectchanged";
  EXPECT_FALSE(pump.NotifyPump(msg));
  EXPECT_EQ(calls, (std::vector<std::string>{"close", "any click"}));
}

// Ignores messages below WM_USER and logs the rest as their offset from WM_USER. It claims only
// the message equal to swallow, returning 77. For example, WM_USER + 2 to "page" logs "page:2",
// sets bHandled and returns 77.
struct Filter : IMessageFilterUI {
  Filter(std::string name, std::vector<std::string>& log, UINT swallow = 0)
      : name(std::move(name)), log(log), swallow(swallow) {}
  LRESULT MessageHandler(UINT uMsg, WPARAM, LPARAM, bool& bHandled) override {
    if (uMsg < WM_USER) return 0;
    log.push_back(name + ":" + std::to_string(uMsg - WM_USER));
    bHandled = uMsg == swallow;
    return bHandled ? 77 : 0;
  }
  std::string name;
  std::vector<std::string>& log;
  UINT swallow;
};

TEST_F(ToolkitTwoButtons, FiltersSeeMessagesPreFiltersFirstAndMaySwallowThem) {
  Filter pre("pre", log), page("page", log, WM_USER + 2), late("late", log);
  CPaintManagerUI& manager = window->GetPaintManager();
  manager.AddMessageFilter(&page);
  manager.AddMessageFilter(&late);
  // The pre-filter is added last but runs first. Because page swallows WM_USER + 2, late never
  // sees it.
  manager.AddPreMessageFilter(&pre);
  EXPECT_EQ(window->SendMessage(WM_USER + 1), 0);
  EXPECT_EQ(window->SendMessage(WM_USER + 2), 77);
  EXPECT_EQ(log, (std::vector<std::string>{"pre:1", "page:1", "late:1", "pre:2", "page:2"}));
  manager.RemoveMessageFilter(&page);
  manager.RemoveMessageFilter(&late);
  manager.RemovePreMessageFilter(&pre);
}

// A window that offers messages to its manager before its base class does,
// as dialogs of the program do; the base offers them again.
class ManagerFirstWindow : public TestWindow {
 public:
  using TestWindow::TestWindow;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = 0;
    // The manager gets each message, except WM_CREATE, before the base class. When it handles the
    // message, its result is returned at once.
    if (uMsg != WM_CREATE && m_PaintManager.MessageHandler(uMsg, wParam, lParam, result)) return result;
    return TestWindow::HandleMessage(uMsg, wParam, lParam);
  }
};

// With the manager offered the message both here and in the base, page still logs once per
// SendMessage.
TEST(ToolkitMessageFilters, AMessageOfferedTwiceInOneCallIsHandledOnce) {
  std::vector<std::string> log;
  Filter page("page", log);
  ManagerFirstWindow window([](CPaintManagerUI&) { return new CVerticalLayoutUI; });
  ASSERT_TRUE(window.CreateSized(50, 50));
  window.GetPaintManager().AddMessageFilter(&page);
  window.SendMessage(WM_USER + 5);
  window.SendMessage(WM_USER + 5);  // a second message of the same kind is a new one
  EXPECT_EQ(log, (std::vector<std::string>{"page:5", "page:5"}));
  window.GetPaintManager().RemoveMessageFilter(&page);
}

}  // namespace
