// Control trees in offscreen windows: finding controls, initialisation
// order, removal, options and buttons as a user works them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"

namespace {

using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// Returns the same pointer with its derived type, so a builder can create, name and add a control
// in one expression.
template <typename T>
T* Named(T* control, const std::string& name) {
  control->SetName(name);
  return control;
}

// ---- finding ----------------------------------------------------------------

TEST(ToolkitFindControl, ByNameWithoutRegardToCase) {
  // The names mix ASCII with other characters. Lookups below change only the case of the ASCII
  // letters, and the other characters must match exactly.
  TestWindow window([](CPaintManagerUI&) {
    auto* root = Named(new CVerticalLayoutUI, "Root");
    root->Add(Named(new CLabelUI, "CEditUI_CForgetPasswordWnd_手机号码输入框"));
    root->Add(Named(new CLabelUI, "ui_ctrl_label_RegisterAccountWnd_title"));
    return root;
  });
  ASSERT_TRUE(window.CreateSized(100, 100));
  CPaintManagerUI& manager = window.GetPaintManager();
  CControlUI* phone = manager.FindControl("ceditui_cforgetpasswordwnd_手机号码输入框");
  ASSERT_NE(phone, nullptr);
  // The lookup ignores case, but the stored name keeps the case it was given.
  EXPECT_EQ(phone->GetName(), "CEditUI_CForgetPasswordWnd_手机号码输入框");
  EXPECT_EQ(manager.FindControl("UI_CTRL_LABEL_REGISTERACCOUNTWND_TITLE"),
            manager.FindControl("ui_ctrl_label_registeraccountwnd_title"));
  EXPECT_NE(manager.FindControl("ROOT"), nullptr);
  EXPECT_EQ(manager.FindControl("no such control"), nullptr);
  // FindSubControlByName also ignores case, and it counts the starting control itself as a match.
  EXPECT_EQ(manager.FindSubControlByName(manager.GetRoot(), "ROOT"), manager.GetRoot());
  // The class is given in lower case. Index 1 picks the second label under the root, counting from
  // 0.
  EXPECT_EQ(manager.FindSubControlByClass(manager.GetRoot(), "labelui", 1),
            manager.FindControl("ui_ctrl_label_registeraccountwnd_title"));
}

// "twin" and "Twin" differ only in case, so they compete for one lookup name.
TEST(ToolkitFindControl, NamesFollowRenamesAndRemovals) {
  CVerticalLayoutUI* root = nullptr;
  TestWindow window([&](CPaintManagerUI&) {
    root = new CVerticalLayoutUI;
    root->Add(Named(new CControlUI, "twin"));
    root->Add(Named(new CControlUI, "Twin"));
    return root;
  });
  ASSERT_TRUE(window.CreateSized(100, 100));
  CPaintManagerUI& manager = window.GetPaintManager();
  CControlUI* first = root->GetItemAt(0);
  CControlUI* second = root->GetItemAt(1);
  EXPECT_EQ(manager.FindControl("TWIN"), first);  // the first of a name wins
  first->SetName("renamed");
  EXPECT_EQ(manager.FindControl("twin"), second);
  EXPECT_EQ(manager.FindControl("Renamed"), first);
  root->Remove(second);
  // Removal takes the name out of the lookup at once, not when the control is deleted.
  EXPECT_EQ(manager.FindControl("twin"), nullptr);  // gone from the tree at once
  auto* late = Named(new CControlUI, "late");
  root->Add(late);
  // A control added after the window exists is registered as it is added.
  EXPECT_EQ(manager.FindControl("LATE"), late);
}

// Over floats at (10,10) and is 20 by 20. Panel floats at (50,0) and is 50 by 50, holding inner.
// Under, the only child that does not float, is expected to cover the root. Hit testing prefers
// later children, which are drawn above earlier ones.
TEST(ToolkitFindControl, ByPointTopMostFirstAndHonouringMouseSettings) {
  CContainerUI* panel = nullptr;
  TestWindow window([&](CPaintManagerUI&) {
    auto* root = Named(new CContainerUI, "root");
    auto* under = Named(new CControlUI, "under");
    auto* over = Named(new CControlUI, "over");
    over->SetFloat(true);
    over->SetFixedXY({10, 10});
    over->SetFixedWidth(20);
    over->SetFixedHeight(20);
    panel = Named(new CHorizontalLayoutUI, "panel");
    panel->SetFixedXY({50, 0});
    panel->SetFloat(true);
    panel->SetFixedWidth(50);
    panel->SetFixedHeight(50);
    panel->Add(Named(new CControlUI, "inner"));
    root->Add(under);
    root->Add(over);
    root->Add(panel);
    return root;
  });
  ASSERT_TRUE(window.CreateSized(100, 100));
  WindowDriver driver(window);
  CPaintManagerUI& manager = window.GetPaintManager();
  EXPECT_EQ(manager.FindControl(POINT{15, 15})->GetName(), "over");
  EXPECT_EQ(manager.FindControl(POINT{5, 5})->GetName(), "under");
  EXPECT_EQ(manager.FindControl(POINT{60, 10})->GetName(), "inner");
  // With mouse handling for its children turned off, the panel itself answers for points over
  // inner.
  panel->SetMouseChildEnabled(false);
  EXPECT_EQ(manager.FindControl(POINT{60, 10})->GetName(), "panel");
  driver.Find("over")->SetMouseEnabled(false);
  EXPECT_EQ(manager.FindControl(POINT{15, 15})->GetName(), "under");
  // With over ignoring the mouse and under hidden, the point falls through to the root.
  driver.Find("under")->SetVisible(false);
  EXPECT_EQ(manager.FindControl(POINT{15, 15})->GetName(), "root");
}

// ---- initialisation and removal ---------------------------------------------

std::vector<std::string> g_initOrder;

// Works over any control class. DoInit records the name and does not call Base::DoInit.
// g_initOrder is global because DoInit cannot reach the test's locals, and each test clears it
// first.
template <typename Base>
class Recorder : public Base {
 public:
  explicit Recorder(std::string name) { this->SetName(std::move(name)); }
  void DoInit() override { g_initOrder.push_back(this->GetName()); }
};

TEST(ToolkitInitialisation, ChildrenBeforeParents) {
  g_initOrder.clear();
  Recorder<CVerticalLayoutUI>* root = nullptr;
  TestWindow window([&](CPaintManagerUI&) {
    root = new Recorder<CVerticalLayoutUI>("root");
    auto* page = new Recorder<CContainerUI>("page");
    page->Add(new Recorder<CControlUI>("button"));
    page->Add(new Recorder<CLabelUI>("label"));
    root->Add(page);
    root->Add(new Recorder<CControlUI>("tail"));
    return root;
  });
  ASSERT_TRUE(window.CreateSized(100, 100));
  // Initialisation is post-order: children first, siblings in the order they were added, each
  // parent after all of its children.
  EXPECT_EQ(g_initOrder, (std::vector<std::string>{"button", "label", "page", "tail", "root"}));

  // A subtree added to a window later follows the same rule, and its names
  // are known by the time the pages initialise.
  g_initOrder.clear();
  CPaintManagerUI& manager = window.GetPaintManager();
  // This Page checks, in its own DoInit, whether its child's name is already registered. The test
  // expects every name in the added subtree to be known before the subtree's DoInit calls run.
  class Page : public CContainerUI {
   public:
    void DoInit() override { sawChild = GetManager()->FindControl("late child") != nullptr; }
    bool sawChild = false;
  };
  auto* late = new Page;
  late->Add(new Recorder<CControlUI>("late child"));
  root->Add(late);
  // Page is not a Recorder, so only the child appears in the list.
  EXPECT_EQ(g_initOrder, std::vector<std::string>{"late child"});
  EXPECT_TRUE(late->sawChild);
  EXPECT_EQ(manager.FindControl("late child")->GetParent(), late);
}

// A page that, as it initialises, adds to a container the window has not
// initialised yet (a panel building its view into a later tab): what it
// added is found by name too.
TEST(ToolkitInitialisation, WhatAPageAddsToALaterContainerIsFoundByName) {
  // The page runs DoInit before later does, because later comes after it in the tree. The button
  // it adds to later must still end up registered by name.
  class Page : public CContainerUI {
   public:
    explicit Page(CContainerUI* later) : later_(later) {}
    void DoInit() override { later_->Add(Named(new CButtonUI, "added while initialising")); }

   private:
    CContainerUI* later_;
  };
  CContainerUI* later = nullptr;
  TestWindow window([&](CPaintManagerUI&) {
    auto* root = new CVerticalLayoutUI;
    later = new CVerticalLayoutUI;
    root->Add(new Page(later));
    root->Add(later);
    return root;
  });
  ASSERT_TRUE(window.CreateSized(100, 100));
  CControlUI* added = window.GetPaintManager().FindControl("added while initialising");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->GetParent(), later);
}

// The counter is shared, so it outlives the controls and can be read after they are deleted.
class Tracked : public CButtonUI {
 public:
  explicit Tracked(std::shared_ptr<int> deletions) : deletions_(std::move(deletions)) {}
  ~Tracked() override { ++*deletions_; }

 private:
  std::shared_ptr<int> deletions_;
};

TEST(ToolkitRemoval, ChildrenRemovedInAHandlerAreDeletedAfterTheMessage) {
  auto deletions = std::make_shared<int>(0);
  CVerticalLayoutUI* root = nullptr;
  TestWindow window([&](CPaintManagerUI&) {
    root = new CVerticalLayoutUI;
    root->Add(Named(new Tracked(deletions), "remove me"));
    root->Add(Named(new Tracked(deletions), "bystander"));
    return root;
  });
  int deletionsInHandler = -1;
  window.onNotify = [&](TNotifyUI& msg) {
    if (msg.sType != "click") return;
    // The handler removes its own sender, and then item 0, which is now the bystander. Deletion is
    // expected to wait until the message is over, so pSender can still be used afterwards.
    root->Remove(msg.pSender);  // the sender removes itself
    root->Remove(root->GetItemAt(0));
    deletionsInHandler = *deletions;
    msg.pSender->SetText("still usable");
  };
  ASSERT_TRUE(window.CreateSized(100, 100));
  WindowDriver driver(window);
  driver.Click("remove me");
  EXPECT_EQ(deletionsInHandler, 0);
  // Both controls are already out of the tree but not yet deleted. Pumping the loop performs the
  // deferred deletes.
  EXPECT_EQ(*deletions, 0);  // the click is over, the message loop has not run
  EXPECT_EQ(root->GetCount(), 0);
  driver.Pump();
  EXPECT_EQ(*deletions, 2);
}

// A container with no window deletes removed children at once. Remove with true hands the child
// back undeleted and without a parent, so the test must delete it.
TEST(ToolkitRemoval, WithoutAWindowAtOnceAndHandedBackOnRequest) {
  auto deletions = std::make_shared<int>(0);
  CHorizontalLayoutUI box;
  auto* kept = new Tracked(deletions);
  box.Add(new Tracked(deletions));
  box.Add(kept);
  box.Add(new Tracked(deletions));
  EXPECT_TRUE(box.RemoveAt(0));
  EXPECT_EQ(*deletions, 1);
  EXPECT_TRUE(box.Remove(kept, true));
  EXPECT_EQ(kept->GetParent(), nullptr);
  box.RemoveAll();
  EXPECT_EQ(*deletions, 2);
  // Kept is no longer a child, so a second Remove fails and deletes nothing.
  EXPECT_FALSE(box.Remove(kept));
  delete kept;
  EXPECT_EQ(*deletions, 3);
}

TEST(ToolkitContainers, AddAtAndItemIndexes) {
  CVerticalLayoutUI box;
  auto* a = new CControlUI;
  auto* b = new CControlUI;
  auto* c = new CControlUI;
  EXPECT_TRUE(box.Add(a));
  // An index equal to the count appends. Inserting b at 1 then gives a, b, c.
  EXPECT_TRUE(box.AddAt(c, 1));
  EXPECT_TRUE(box.AddAt(b, 1));
  auto* stray = new CControlUI;
  // An index past the end fails, and the container does not take ownership, so the test deletes
  // stray itself.
  EXPECT_FALSE(box.AddAt(stray, 7));
  delete stray;
  EXPECT_EQ(box.GetCount(), 3);
  EXPECT_EQ(box.GetItemIndex(b), 1);
  // Moves a to the end: a, b, c becomes b, c, a.
  EXPECT_TRUE(box.SetItemIndex(a, 2));
  EXPECT_EQ(box.GetItemAt(0), b);
  EXPECT_EQ(box.GetItemAt(2), a);
  EXPECT_EQ(box.GetItemAt(3), nullptr);
  EXPECT_FALSE(box.Add(a));  // already a child
  EXPECT_FALSE(box.Add(nullptr));
  EXPECT_NE(box.GetInterface("IContainer"), nullptr);
  EXPECT_EQ(box.GetInterface("Button"), nullptr);
}

// ---- options and buttons ----------------------------------------------------

class ToolkitOptionWindow : public ::testing::Test {
 protected:
  // Three options share one group and lonely has none. Rendering once lays the window out before
  // any clicks, and notifications from creation are cleared. An ASSERT failure in SetUp stops the
  // test before its body runs.
  void SetUp() override {
    window = std::make_unique<TestWindow>([this](CPaintManagerUI&) {
      auto* root = new CHorizontalLayoutUI;
      for (const char* name : {"o1", "o2", "o3"}) {
        auto* option = Named(new COptionUI, name);
        option->SetGroup("MenuOptGroup");
        root->Add(option);
      }
      lonely = Named(new COptionUI, "lonely");
      root->Add(lonely);
      return root;
    });
    // Records IsSelected as each selectchanged arrives, which shows whether the state has already
    // changed at that moment.
    window->onNotify = [this](TNotifyUI& msg) {
      // What the option reports at the moment the notification arrives.
      auto* option = dynamic_cast<COptionUI*>(msg.pSender);
      if (option && msg.sType == "selectchanged") stateAtNotify.push_back(option->IsSelected());
    };
    ASSERT_TRUE(window->CreateSized(400, 40));
    driver = std::make_unique<WindowDriver>(*window);
    driver->Render();
    Seen().clear();
  }
  COptionUI* Option(const char* name) { return driver->Find<COptionUI>(name); }
  std::vector<std::string>& Seen() { return window->notifications; }

  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
  COptionUI* lonely = nullptr;
  std::vector<bool> stateAtNotify;
};

TEST_F(ToolkitOptionWindow, SelectingInCodeNotifiesSynchronouslyOnRealChangesOnly) {
  Seen().clear();
  Option("o1")->Selected(true);
  EXPECT_EQ(Seen(), std::vector<std::string>{"selectchanged:o1"});
  EXPECT_EQ(stateAtNotify, std::vector<bool>{true});
  // Selecting an option that is already selected sends nothing.
  Option("o1")->Selected(true);  // no change, no notification
  EXPECT_EQ(Seen().size(), 1u);
  // Selecting o2 clears o1 without a notification for o1.
  Option("o2")->Selected(true);
  EXPECT_FALSE(Option("o1")->IsSelected());
  // Only the newly selected option of a group tells.
  EXPECT_EQ(Seen(), (std::vector<std::string>{"selectchanged:o1", "selectchanged:o2"}));
  Option("o1")->Selected(false);  // already unselected
  EXPECT_EQ(Seen().size(), 2u);
}

TEST_F(ToolkitOptionWindow, ClickingSelectsInTheGroupAfterTheClick) {
  Option("o1")->Selected(true);
  Seen().clear();
  driver->Click("o3");
  // The order is setfocus, then click, then selectchanged: selection changes only after the click
  // has been reported.
  EXPECT_EQ(Seen(), (std::vector<std::string>{"setfocus:o3", "click:o3", "selectchanged:o3"}));
  EXPECT_TRUE(Option("o3")->IsSelected());
  EXPECT_FALSE(Option("o1")->IsSelected());
  Seen().clear();
  // o3 already has the focus and is selected, so only the click is reported.
  driver->Click("o3");  // selected already: a click, no change
  EXPECT_EQ(Seen(), std::vector<std::string>{"click:o3"});
}

TEST_F(ToolkitOptionWindow, WithoutAGroupAClickToggles) {
  driver->Click("lonely");
  EXPECT_TRUE(lonely->IsSelected());
  driver->Click("lonely");
  EXPECT_FALSE(lonely->IsSelected());
  lonely->Selected(true);
  // Two clicks and one call in code, each a real change, give three notifications. Their states
  // alternate as recorded.
  EXPECT_EQ(std::count(Seen().begin(), Seen().end(), "selectchanged:lonely"), 3);
  EXPECT_EQ(stateAtNotify, (std::vector<bool>{true, false, true}));
}

// The manager keeps group membership current, both when a member leaves the tree and when its
// group is renamed.
TEST_F(ToolkitOptionWindow, AnOptionLeavingTheWindowLeavesItsGroup) {
  CPaintManagerUI& manager = window->GetPaintManager();
  EXPECT_EQ(manager.GetOptionGroup("MenuOptGroup").size(), 3u);
  auto* root = static_cast<CContainerUI*>(manager.GetRoot());
  root->Remove(Option("o2"));
  EXPECT_EQ(manager.GetOptionGroup("MenuOptGroup").size(), 2u);
  Option("o3")->SetGroup("other");
  EXPECT_EQ(manager.GetOptionGroup("MenuOptGroup").size(), 1u);
  EXPECT_EQ(manager.GetOptionGroup("other").size(), 1u);
}

class ToolkitButtonWindow : public ::testing::Test {
 protected:
  // ok spans x 0-50 and other spans 50-100. The plain control fills 100-200, so (150,15) is over
  // neither button.
  void SetUp() override {
    window = std::make_unique<TestWindow>([this](CPaintManagerUI&) {
      auto* root = new CHorizontalLayoutUI;
      ok = Named(new CButtonUI, "ok");
      ok->SetFixedWidth(50);
      other = Named(new CButtonUI, "other");
      other->SetFixedWidth(50);
      root->Add(ok);
      root->Add(other);
      root->Add(new CControlUI);
      return root;
    });
    ASSERT_TRUE(window->CreateSized(200, 30));
    driver = std::make_unique<WindowDriver>(*window);
  }
  // Counts logged entries of the form "click:name".
  int Clicks(const std::string& name) {
    return static_cast<int>(std::count(window->notifications.begin(), window->notifications.end(), "click:" + name));
  }

  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
  CButtonUI* ok = nullptr;
  CButtonUI* other = nullptr;
};

TEST_F(ToolkitButtonWindow, PressAndReleaseInsideClicks) {
  EXPECT_TRUE(driver->Click("ok"));
  EXPECT_EQ(Clicks("ok"), 1);
  // After a complete click no pushed or captured state is left, and the button has taken the
  // focus.
  EXPECT_EQ(ok->GetButtonState() & (UISTATE_PUSHED | UISTATE_CAPTURED), 0u);
  EXPECT_TRUE(ok->IsFocused());
}

TEST_F(ToolkitButtonWindow, ReleasingOutsideDoesNotClick) {
  HWND hwnd = window->GetHWND();
  POINT inside = driver->CenterOf("ok");
  driver->MoveTo(inside);
  // Pressed by hand so the release can happen somewhere else. The window keeps the mouse captured,
  // so the button still receives the move.
  toolkit::SendButtonDown(hwnd, inside, toolkit::MouseButton::Left, 0);
  EXPECT_TRUE(ok->GetButtonState() & UISTATE_PUSHED);
  driver->MoveTo({150, 15});  // captured: the button follows the mouse
  // The button shows as pushed only while the mouse is over it, even though capture lasts until
  // release.
  EXPECT_FALSE(ok->GetButtonState() & UISTATE_PUSHED);
  EXPECT_TRUE(window->GetPaintManager().IsCaptured());
  toolkit::SendButtonUp(hwnd, {150, 15}, toolkit::MouseButton::Left, 0);
  EXPECT_EQ(Clicks("ok"), 0);
  EXPECT_FALSE(window->GetPaintManager().IsCaptured());
}

TEST_F(ToolkitButtonWindow, EnterAndSpaceClickTheFocusedButton) {
  other->SetFocus();
  driver->Key(VK_RETURN);
  driver->Key(VK_SPACE);
  driver->Key('A');
  // Enter and Space each click once. 'A' does nothing.
  EXPECT_EQ(Clicks("other"), 2);
  EXPECT_EQ(Clicks("ok"), 0);
}

TEST_F(ToolkitButtonWindow, TabMovesTheFocusAlongTheButtons) {
  ok->SetFocus();
  driver->Key(VK_TAB);
  EXPECT_EQ(window->GetPaintManager().GetFocus(), other);
  driver->Key(VK_TAB);
  EXPECT_EQ(window->GetPaintManager().GetFocus(), ok);
  // With two buttons, Tab wraps from other back to ok. Holding MK_SHIFT during Key reverses the
  // direction.
  driver->Key(VK_TAB, MK_SHIFT);
  EXPECT_EQ(window->GetPaintManager().GetFocus(), other);
}

TEST_F(ToolkitButtonWindow, DisabledButtonsIgnoreClicksAndKeys) {
  ok->SetEnabled(false);
  driver->Click("ok");
  ok->SetFocus();  // a disabled control cannot take the focus
  driver->Key(VK_RETURN);
  EXPECT_EQ(Clicks("ok"), 0);
  // The click, the focus request and Enter all leave no click. Activate itself refuses a disabled
  // control.
  EXPECT_FALSE(ok->Activate());
}

TEST_F(ToolkitButtonWindow, HoverMakesHotAndShowsTheHandCursor) {
  ok->SetToolTip("确定");
  driver->MoveTo(driver->CenterOf("ok"));
  EXPECT_TRUE(ok->GetButtonState() & UISTATE_HOT);
  EXPECT_EQ(driver->Host().Cursor(), IDC_HAND);
  // The tooltip appears only after the hover message, not on the move alone. Moving onto another
  // button clears it.
  driver->Hover("ok");
  EXPECT_EQ(driver->Host().ToolTip(), "确定");
  driver->MoveTo(driver->CenterOf("other"));
  EXPECT_FALSE(ok->GetButtonState() & UISTATE_HOT);
  EXPECT_TRUE(other->GetButtonState() & UISTATE_HOT);
  EXPECT_EQ(driver->Host().ToolTip(), "");
  driver->Leave();
  EXPECT_FALSE(other->GetButtonState() & UISTATE_HOT);
  driver->MoveTo({150, 15});
  // Leave clears the hot state. Over the plain control the cursor goes back to the arrow.
  EXPECT_EQ(driver->Host().Cursor(), IDC_ARROW);
}

// Keeps what reaches it from the keyboard.
class KeyRecorder : public CControlUI {
 public:
  UINT GetControlFlags() const override { return UIFLAG_TABSTOP; }
  // Records first and then passes the event to the base, so default handling such as focus still
  // happens.
  void DoEvent(TEventUI& event) override {
    if (event.Type == UIEVENT_CHAR) chars.push_back(static_cast<char32_t>(event.chKey));
    if (event.Type == UIEVENT_KEYDOWN) keys.push_back({event.chKey, event.wKeyState});
    CControlUI::DoEvent(event);
  }
  std::u32string chars;
  std::vector<std::pair<UINT, WPARAM>> keys;
};

TEST(ToolkitKeyboard, TypedTextReachesTheFocusedControlOneCodePointAtATime) {
  KeyRecorder* field = nullptr;
  TestWindow window([&](CPaintManagerUI&) {
    auto* root = new CHorizontalLayoutUI;
    field = Named(new KeyRecorder, "field");
    root->Add(Named(new KeyRecorder, "elsewhere"));
    root->Add(field);
    return root;
  });
  ASSERT_TRUE(window.CreateSized(100, 30));
  WindowDriver driver(window);
  // Text typed with nothing focused is dropped, not kept for the next control that takes the
  // focus.
  driver.Type("lost");  // nothing has the focus yet
  EXPECT_TRUE(field->chars.empty());
  driver.Click("field");
  // Includes a character outside the Basic Multilingual Plane. Comparing as a u32string checks
  // that it arrives as one character event, not as two halves.
  driver.Type("a中😀");
  driver.Key('C', MK_CONTROL);
  EXPECT_EQ(field->chars, U"a中😀");
  // Ctrl+C arrives as one key-down with its modifier. The char list still equals the typed text,
  // so it produced no character.
  EXPECT_EQ(field->keys, (std::vector<std::pair<UINT, WPARAM>>{{'C', MK_CONTROL}}));
  EXPECT_TRUE(driver.Find<KeyRecorder>("elsewhere")->chars.empty());
}

TEST(ToolkitTabLayout, SelectingShowsOnePageAndTells) {
  CTabLayoutUI* tabs = nullptr;
  TestWindow window([&](CPaintManagerUI&) {
    tabs = Named(new CTabLayoutUI, "tabs");
    for (const char* name : {"p0", "p1", "p2"}) tabs->Add(Named(new CContainerUI, name));
    return tabs;
  });
  ASSERT_TRUE(window.CreateSized(100, 100));
  WindowDriver driver(window);
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_TRUE(driver.Find("p0")->IsVisible());
  EXPECT_FALSE(driver.Find("p1")->IsVisible());
  window.notifications.clear();
  EXPECT_TRUE(tabs->SelectItem(2));
  // An index past the end fails and sends no notification. Only the valid selection appears in the
  // log.
  EXPECT_FALSE(tabs->SelectItem(3));
  EXPECT_EQ(window.notifications, std::vector<std::string>{"tabselect:tabs"});
  EXPECT_FALSE(driver.Find("p0")->IsVisible());
  EXPECT_TRUE(driver.Find("p2")->IsVisible());
  driver.Render();
  // After a paint, the selected page fills the whole 100 by 100 window.
  EXPECT_EQ(driver.Find("p2")->GetPos(), (RECT{0, 0, 100, 100}));
  tabs->Remove(driver.Find("p0"));
  // Removing p0 shifts the index down to 1 while p2 stays selected.
  EXPECT_EQ(tabs->GetCurSel(), 1);  // still p2
  EXPECT_TRUE(driver.Find("p2")->IsVisible());
}

TEST(ToolkitAttributes, SetTheStateTheNamesSay) {
  CButtonUI button;
  button.ApplyAttributeList(
      R"(name="btnClose" text="关闭" tooltip="关闭窗口" bkcolor="#FF19B200" bordersize="2" bordercolor="#FFAAAAAA" )"
      R"(width="30" height="28" padding="1,2,3,4" align="left" valign="bottom" endellipsis="true" font="3" )"
      R"(textcolor="#FFDFF1DD" normalimage="file='a.png' source='0,0,30,30'" enabled="false" userdata="42")");
  EXPECT_EQ(button.GetName(), "btnClose");
  EXPECT_EQ(button.GetText(), "关闭");
  EXPECT_EQ(button.GetToolTip(), "关闭窗口");
  EXPECT_EQ(button.GetBkColor(), 0xFF19B200u);
  EXPECT_EQ(button.GetBorderSize(), 2);
  EXPECT_EQ(button.GetFixedWidth(), 30);
  EXPECT_EQ(button.GetFixedHeight(), 28);
  EXPECT_EQ(button.GetPadding(), (RECT{1, 2, 3, 4}));
  // DT_LEFT is 0 in Windows, so left alignment adds no bit. DT_SINGLELINE is present although no
  // attribute asks for it.
  EXPECT_EQ(button.GetTextStyle(), DT_SINGLELINE | DT_BOTTOM | DT_END_ELLIPSIS);
  EXPECT_EQ(button.GetFont(), 3);
  EXPECT_EQ(button.GetTextColor(), 0xFFDFF1DDu);
  EXPECT_EQ(button.GetNormalImage(), "file='a.png' source='0,0,30,30'");
  EXPECT_FALSE(button.IsEnabled());
  EXPECT_EQ(button.GetUserData(), "42");
  // A value that does not parse leaves the earlier width in place.
  button.SetAttribute("width", "wide");  // malformed: ignored
  EXPECT_EQ(button.GetFixedWidth(), 30);
  button.SetAttribute("align", "vcenter,center");
  // A new align replaces both alignment bits, so DT_BOTTOM goes, while single-line and
  // end-ellipsis stay.
  EXPECT_EQ(button.GetTextStyle(), DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS);
}

}  // namespace
