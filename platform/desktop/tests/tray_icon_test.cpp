// The tray icon under X without a tray host: the desktop's clicks are played
// by emitting the status icon's signals and by activating the indicator
// menu's items, as the desktop would; what reaches the window is recorded.
// The indicator and the choice of kind run on a private session bus.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/desktop/tray_icon.h"
#include "platform/win/message.h"
#include "testing/tree_paths.h"

namespace {

using desktop::TrayIcon;
using desktop::TrayIconData;
using desktop::TrayKind;
using desktop::TrayMenuRow;

// Arbitrary message and id values; the tests only check that they come back unchanged in what is
// posted.
constexpr UINT kCallbackMessage = 1154;
constexpr UINT kIconId = 128;
constexpr UINT kMenuMessage = 2824;

// One message seen by the test window. The defaulted equality lets a whole sequence be compared at
// once.
struct Posted {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Posted&) const = default;
};

// Gives gtest a readable form of a Posted when a comparison fails.
void PrintTo(const Posted& p, std::ostream* os) { *os << "{" << p.msg << ", " << p.wParam << ", " << p.lParam << "}"; }

// The status icon's tooltip as GTK holds it.
std::string TooltipOf(GObject* status) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  gchar* tip = gtk_status_icon_get_tooltip_text(GTK_STATUS_ICON(status));
#pragma GCC diagnostic pop
  // "(none)" stands for a tooltip GTK does not hold, so it cannot be confused with an empty
  // tooltip.
  std::string text = tip ? tip : "(none)";
  g_free(tip);
  return text;
}

// A private session bus, ended with the test.
class PrivateBus {
 public:
  // g_test_dbus_up starts a private bus daemon and points DBUS_SESSION_BUS_ADDRESS at it, so
  // session-bus connections made afterwards go to that daemon.
  PrivateBus() : bus_(g_test_dbus_new(G_TEST_DBUS_NONE)) { g_test_dbus_up(bus_); }
  ~PrivateBus() {
    g_test_dbus_stop(bus_);
    g_object_unref(bus_);
  }
  // The address stays null when the daemon did not start.
  bool Up() const { return g_test_dbus_get_bus_address(bus_) != nullptr; }

 private:
  GTestDBus* bus_;
};

class Tray : public ::testing::Test {
 protected:
  // An X display and GTK on it are required, because TrayIcon::Add refuses to work without a
  // default GDK display.
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "no X display: this test needs one (.ci/lib.sh brelo_start_xvfb)";
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "GTK could not open the display " << display;
    // A message window that records only the callback and menu messages, in the order they are
    // dispatched.
    window = win::CreateMessageWindow({"TrayTestWindow", "", nullptr, 0, 0},
                                      [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
                                        if (msg == kCallbackMessage || msg == kMenuMessage)
                                          posted.push_back({msg, wParam, lParam});
                                        return 0;
                                      });
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override { win::DestroyWindow(window); }

  // The icon is a file in the build tree; the default tip is multibyte UTF-8, so tip handling is
  // exercised on characters rather than bytes.
  TrayIconData Data(const std::string& tip = "王丽华(1000086)") const {
    return {window, kIconId, kCallbackMessage, testenv::BuildPath(BRELO_DESKTOP_TEST_ICON), tip};
  }

  HWND window = nullptr;
  std::vector<Posted> posted;
};

TEST(TrayTip, IsCutTo127CharactersNeverInsideACharacter) {
  const std::string han = "王";  // three bytes
  struct Case {
    std::string tip;
    std::string expected;
  };
  // The cases sit at the limit by bytes and by characters. 128 ASCII bytes lose one byte. 130
  // three-byte characters keep 127 of them, which is 381 bytes. 126 ASCII bytes plus one
  // three-byte character reach 127 characters at 129 bytes, so the trailing b is dropped and the
  // character is not split.
  const Case cases[] = {
      {"", ""},
      {"王丽华(1000086)", "王丽华(1000086)"},
      {std::string(127, 'a'), std::string(127, 'a')},
      {std::string(128, 'a'), std::string(127, 'a')},
      {[&] { std::string s; for (int i = 0; i < 130; ++i) s += han; return s; }(),
       [&] { std::string s; for (int i = 0; i < 127; ++i) s += han; return s; }()},
      {std::string(126, 'a') + han + "b", std::string(126, 'a') + han},
  };
  for (const Case& c : cases) EXPECT_EQ(desktop::CutTrayTip(c.tip), c.expected) << c.tip.size() << " bytes";
}

TEST_F(Tray, StatusIconTurnsLeftAndRightClicksIntoTheCallbackMessage) {
  TrayIcon icon;
  ASSERT_TRUE(icon.Add(Data(), TrayKind::kStatusIcon));
  EXPECT_TRUE(icon.IsAdded());
  EXPECT_EQ(icon.Kind(), TrayKind::kStatusIcon);
  GObject* status = icon.NativeStatusIcon();
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(icon.NativeIndicatorMenu(), nullptr);

  // Emitting the signals stands in for the desktop's clicks: activate is a left click, and
  // popup-menu (button 3, time 0) is a right click.
  g_signal_emit_by_name(status, "activate");
  g_signal_emit_by_name(status, "popup-menu", 3u, 0u);
  g_signal_emit_by_name(status, "activate");
  // The icon posts rather than sends, so nothing reaches the window until the queue is pumped.
  win::PumpMessages();
  // The lParam values are the mouse messages the icon posts for activate and popup-menu, with
  // kIconId as wParam.
  EXPECT_EQ(posted, (std::vector<Posted>{{kCallbackMessage, kIconId, 513},
                                         {kCallbackMessage, kIconId, 516},
                                         {kCallbackMessage, kIconId, 513}}));

  EXPECT_EQ(TooltipOf(status), "王丽华(1000086)");
  // 200 characters are cut to 127 both in GTK's tooltip and in the stored tip.
  icon.SetTip(std::string(200, 'x'));
  EXPECT_EQ(TooltipOf(status), std::string(127, 'x'));
  EXPECT_EQ(icon.GetTip(), std::string(127, 'x'));

  icon.Remove();
  EXPECT_FALSE(icon.IsAdded());
  EXPECT_EQ(icon.NativeStatusIcon(), nullptr);
  icon.Remove();  // twice is harmless
}

TEST_F(Tray, AnIconWithoutWindowIsRefused) {
  TrayIcon icon;
  TrayIconData data = Data();
  // Add refuses data without a window before it creates anything.
  data.hWnd = nullptr;
  EXPECT_FALSE(icon.Add(data, TrayKind::kStatusIcon));
  EXPECT_FALSE(icon.IsAdded());
}

TEST_F(Tray, IndicatorMenuMirrorsTheRowsAndPostsTheirIds) {
  // The indicator registers itself on the session bus, so the test gives it a private one.
  PrivateBus bus;
  ASSERT_TRUE(bus.Up());
  TrayIcon icon;
  const std::vector<TrayMenuRow> rows{{"常见问题", 2}, {"我的教育顾问", 3}, {"关于布雷洛", 5}, {"退出", 6}};
  // Rows given before Add are kept and built into the menu when the indicator is added.
  icon.SetMenuRows(rows, kMenuMessage, 0);
  ASSERT_TRUE(icon.Add(Data(), TrayKind::kIndicator));
  EXPECT_EQ(icon.Kind(), TrayKind::kIndicator);
  EXPECT_EQ(icon.NativeStatusIcon(), nullptr);
  GtkWidget* menu = icon.NativeIndicatorMenu();
  ASSERT_NE(menu, nullptr);

  std::vector<std::string> labels;
  std::vector<GtkMenuItem*> items;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* l = children; l; l = l->next) {
    // Separators are skipped, so labels and items hold only the rows that can be activated.
    if (GTK_IS_SEPARATOR_MENU_ITEM(l->data)) continue;
    items.push_back(GTK_MENU_ITEM(l->data));
    labels.emplace_back(gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)));
  }
  g_list_free(children);
  // The show-window row always comes last, after the given rows.
  EXPECT_EQ(labels, (std::vector<std::string>{"常见问题", "我的教育顾问", "关于布雷洛", "退出", "显示主窗口"}));

  // From the last to the first, so the order of the posts is the clicks'.
  for (auto it = items.rbegin(); it != items.rend(); ++it) gtk_menu_item_activate(*it);
  win::PumpMessages();
  // The show-window row posts the same callback as a left click on the status icon. The other rows
  // post kMenuMessage with the menu id 0 set above as wParam and the row's id as lParam.
  EXPECT_EQ(posted, (std::vector<Posted>{{kCallbackMessage, kIconId, 513},
                                         {kMenuMessage, 0, 6},
                                         {kMenuMessage, 0, 5},
                                         {kMenuMessage, 0, 3},
                                         {kMenuMessage, 0, 2}}));

  // New rows replace the menu of the indicator already shown.
  posted.clear();
  // With an indicator shown, new rows rebuild the menu at once; the menu id 7 travels as wParam in
  // the posts that follow.
  icon.SetMenuRows({{"退出", 6}}, kMenuMessage, 7);
  GtkWidget* replaced = icon.NativeIndicatorMenu();
  ASSERT_NE(replaced, nullptr);
  GList* first = gtk_container_get_children(GTK_CONTAINER(replaced));
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(first->data)), "退出");
  gtk_menu_item_activate(GTK_MENU_ITEM(first->data));
  g_list_free(first);
  win::PumpMessages();
  EXPECT_EQ(posted, (std::vector<Posted>{{kMenuMessage, 7, 6}}));
  icon.Remove();
  // Remove destroys the menu together with the indicator.
  EXPECT_EQ(icon.NativeIndicatorMenu(), nullptr);
}

TEST_F(Tray, TheKindFollowsAStatusNotifierWatcherOnTheSessionBus) {
  // No bus address and no bus socket: never a bus started for the question.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // With no address and no socket, the check answers false without connecting, and the kind falls
  // back to the status icon.
  EXPECT_FALSE(desktop::IsStatusNotifierWatcherRunning());
  EXPECT_EQ(desktop::ChooseTrayKind(), TrayKind::kStatusIcon);

  PrivateBus bus;
  ASSERT_TRUE(bus.Up());
  // A bus on which no one owns the watcher name gives the same answer.
  EXPECT_FALSE(desktop::IsStatusNotifierWatcherRunning());
  EXPECT_EQ(desktop::ChooseTrayKind(), TrayKind::kStatusIcon);

  GError* error = nullptr;
  // The session connection now goes to the private bus, so the name claimed below is seen by the
  // code under test.
  GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  ASSERT_NE(connection, nullptr) << (error ? error->message : "");
  // The check looks only for an owner of the watcher's well-known name, so claiming that name is
  // enough to choose the indicator.
  GVariant* reply = g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 0u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 2000,
      nullptr, &error);
  ASSERT_NE(reply, nullptr) << (error ? error->message : "");
  g_variant_unref(reply);
  EXPECT_TRUE(desktop::IsStatusNotifierWatcherRunning());
  EXPECT_EQ(desktop::ChooseTrayKind(), TrayKind::kIndicator);

  // Releasing the name turns the answer back to false.
  reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                      "org.freedesktop.DBus", "ReleaseName",
                                      g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), G_VARIANT_TYPE("(u)"),
                                      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
  ASSERT_NE(reply, nullptr) << (error ? error->message : "");
  g_variant_unref(reply);
  EXPECT_FALSE(desktop::IsStatusNotifierWatcherRunning());
  g_object_unref(connection);
}

TEST_F(Tray, TheProcessIconTakesTipsAndGoesAway) {
  // ProcessTrayIcon is the single icon of the process; RemoveTrayIcon takes it down before the
  // fixture destroys its window.
  ASSERT_TRUE(desktop::ProcessTrayIcon().Add(Data(), TrayKind::kStatusIcon));
  desktop::SetTrayTip("李老师(7)");
  EXPECT_EQ(desktop::ProcessTrayIcon().GetTip(), "李老师(7)");
  desktop::RemoveTrayIcon();
  EXPECT_FALSE(desktop::ProcessTrayIcon().IsAdded());
}

}  // namespace
