// Parents in the window table: a child is visible only under shown
// ancestors, and SetParent moves a window between parents without ever
// making it its own ancestor.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

using namespace win;

HWND MakeWindow(const std::string& cls, HWND parent = nullptr) {
  return CreateMessageWindow({cls, "parent test", parent, 0, 0}, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
}

bool IsTopLevelHere(HWND hwnd) {
  std::vector<WindowInfo> windows = EnumTopLevelWindows();
  return std::any_of(windows.begin(), windows.end(), [hwnd](const WindowInfo& info) { return info.hwnd == hwnd; });
}

TEST(WindowParents, AChildIsVisibleOnlyWhileItAndEveryAncestorAreShown) {
  HWND top = MakeWindow("ParentTestTop");
  HWND middle = MakeWindow("ParentTestMiddle", top);
  HWND leaf = MakeWindow("ParentTestLeaf", middle);
  struct Case {
    bool top, middle, leaf;
  };
  for (Case c : {Case{true, true, true}, Case{false, true, true}, Case{true, false, true}, Case{true, true, false},
                 Case{false, false, true}, Case{false, false, false}}) {
    ShowWindow(top, c.top ? SW_SHOWNOACTIVATE : SW_HIDE);
    ShowWindow(middle, c.middle ? SW_SHOWNOACTIVATE : SW_HIDE);
    ShowWindow(leaf, c.leaf ? SW_SHOWNOACTIVATE : SW_HIDE);
    SCOPED_TRACE(testing::Message() << "top " << c.top << " middle " << c.middle << " leaf " << c.leaf);
    EXPECT_EQ(IsWindowVisible(leaf), c.top && c.middle && c.leaf);
    EXPECT_EQ(IsWindowVisible(middle), c.top && c.middle);
    EXPECT_EQ(IsWindowVisible(top), c.top);
    // The window's own flag stays what it was told.
    EXPECT_EQ(HasVisibleFlag(leaf), c.leaf);
  }
  DestroyWindow(top);
  EXPECT_FALSE(IsWindow(leaf));
}

TEST(WindowParents, SetParentMovesAWindowAndRefusesCyclesAndStrangers) {
  HWND first = MakeWindow("ParentTestFirst");
  HWND second = MakeWindow("ParentTestSecond");
  HWND child = MakeWindow("ParentTestChild", first);
  HWND grandchild = MakeWindow("ParentTestGrandchild", child);

  struct Refused {
    const char* what;
    HWND window;
    HWND parent;
  };
  HWND gone = MakeWindow("ParentTestGone");
  DestroyWindow(gone);
  for (Refused r : {Refused{"itself", child, child}, Refused{"its child", child, grandchild},
                    Refused{"its grandchild", first, grandchild}, Refused{"a destroyed parent", child, gone},
                    Refused{"a destroyed window", gone, first}, Refused{"a null window", nullptr, first}}) {
    SCOPED_TRACE(r.what);
    EXPECT_FALSE(SetParent(r.window, r.parent));
  }
  EXPECT_EQ(GetParent(child), first);
  EXPECT_EQ(GetParent(grandchild), child);

  ASSERT_TRUE(SetParent(child, second));
  EXPECT_EQ(GetParent(child), second);
  EXPECT_EQ(GetChildren(second), std::vector<HWND>{child});
  EXPECT_TRUE(GetChildren(first).empty());
  EXPECT_FALSE(IsTopLevelHere(child));

  // Top-level again: listed among the top-level windows; then a child again.
  ASSERT_TRUE(SetParent(child, nullptr));
  EXPECT_EQ(GetParent(child), nullptr);
  EXPECT_TRUE(IsTopLevelHere(child));
  ASSERT_TRUE(SetParent(child, second));
  EXPECT_FALSE(IsTopLevelHere(child));

  // The new parent takes it along when it goes; the old one does not.
  DestroyWindow(first);
  EXPECT_TRUE(IsWindow(child));
  DestroyWindow(second);
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(grandchild));
}

}  // namespace
