// The tray icon on GtkStatusIcon or on an indicator (see tray_icon.h).
// GtkStatusIcon is deprecated in GTK 3 but is the only way to the X
// notification area, hence the pragmas around its calls.
#include "platform/desktop/tray_icon.h"

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/desktop/appindicator_functions.h"
#include "platform/win/message.h"

// gcc names the address sanitizer by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define BRELO_TRAY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRELO_TRAY_ASAN 1
#endif
#endif
#if defined(BRELO_TRAY_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace desktop {

namespace {

// The well-known bus name of the watcher. Whether it has an owner decides between an indicator and
// a status icon.
constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
// Bounds the NameHasOwner call, so a bus that does not answer delays the choice by at most a
// second.
constexpr int kBusCallTimeoutMs = 1000;

// A session bus can be reached without starting one: its address is set,
// or the per-user bus socket exists.
bool SessionBusReachable() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // An empty address counts as unset.
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  std::string socket = std::string(runtime) + "/bus";
  // F_OK only checks that the socket path exists, not that anything listens on it.
  return access(socket.c_str(), F_OK) == 0;
}

// Length in bytes of the first `chars` UTF-8 characters of text.
std::size_t PrefixBytes(const std::string& text, std::size_t chars) {
  std::size_t i = 0;
  for (std::size_t n = 0; i < text.size() && n < chars; ++n) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    // Each lead byte sets the length of its character: below 0x80 one byte, 110xxxxx two, 1110xxxx
    // three, 11110xxx four, and any other byte (such as a stray continuation byte) one. Example:
    // 126 ASCII bytes, a three-byte character and b, with chars 127. i reaches 126, then 129, and
    // stops, so the b is left out.
    std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    // A character cut off by the end of the text counts only its remaining bytes, so the result
    // never exceeds text.size().
    if (i + len > text.size()) len = text.size() - i;
    i += len;
  }
  return i;
}

// Said once: the program goes on without an icon, and each later Add of an
// indicator would only repeat it.
void ReportNoIndicator(const std::string& why) {
  // A function-local static, so the first reason is printed and every later one is dropped for the
  // rest of the process.
  static bool reported = false;
  if (reported) return;
  reported = true;
  std::fprintf(stderr, "tray: no indicator, so no tray icon: %s\n", why.c_str());
}

// GtkStatusIcon's construction leaks the colour boxes its own handler reads
// from its tray widget (GTK 3.24); the leak checker is told to look away
// while one is made. The icon itself is ours and unreferenced in Destroy.
GtkStatusIcon* NewStatusIcon(const std::string& iconPath) {
#if defined(BRELO_TRAY_ASAN)
  // The disabler lasts until the function returns, so it covers only the construction.
  __lsan::ScopedDisabler gtkLeaksColours;
#endif
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // Without a path, the generic executable icon name from the theme is used.
  return iconPath.empty() ? gtk_status_icon_new_from_icon_name("application-x-executable")
                          : gtk_status_icon_new_from_file(iconPath.c_str());
#pragma GCC diagnostic pop
}

}  // namespace

bool IsStatusNotifierWatcherRunning() {
  // Checked first, so that the question never connects when no session bus is known to exist.
  if (!SessionBusReachable()) return false;
  GError* error = nullptr;
  // The connection reference is released at the end, whatever the answer.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return false;
  }
  // NameHasOwner asks the bus daemon whether any connection owns the watcher name. A failed or
  // timed-out call leaves reply null and the answer false.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kBusCallTimeoutMs, nullptr,
      &error);
  bool owned = false;
  if (reply) {
    gboolean has = FALSE;
    g_variant_get(reply, "(b)", &has);
    owned = has;
    g_variant_unref(reply);
  }
  g_clear_error(&error);
  g_object_unref(bus);
  return owned;
}

// The indicator is chosen only when a watcher is present; otherwise the status icon is used.
TrayKind ChooseTrayKind() { return IsStatusNotifierWatcherRunning() ? TrayKind::kIndicator : TrayKind::kStatusIcon; }

// The tip is cut by characters, not bytes, so a multibyte character is never split.
std::string CutTrayTip(const std::string& tip) { return tip.substr(0, PrefixBytes(tip, kTrayTipMaxChars)); }

// Holds all state of one icon. Add destroys both native objects before it creates one, so at most
// one of statusIcon and indicator is set.
struct TrayIcon::Impl {
  TrayIconData data;
  TrayKind kind = TrayKind::kStatusIcon;
  bool added = false;
  GtkStatusIcon* statusIcon = nullptr;
  // Kept after binding because BuildIndicatorMenu, ApplyTip and Destroy call the indicator through
  // it.
  const AppIndicatorFunctions* indicators = nullptr;  // bound once an indicator is asked for
  AppIndicator* indicator = nullptr;
  GtkWidget* menu = nullptr;  // the indicator's, owned here (ref sunk)

  // Kept even while no indicator exists, so an indicator added later builds its menu from these
  // rows.
  std::vector<TrayMenuRow> rows;
  UINT menuMessage = 0;
  UINT menuId = 0;

  // Row activations carry their row through this record.
  struct RowTarget {
    // The Impl that owns the menu. Each record lives as long as its item's signal handler.
    Impl* impl;
    bool showWindow;
    UINT id;
  };

  // Posts uCallbackMessage with uID as wParam and the mouse message as lParam; nothing is posted
  // when there is no window.
  void PostCallback(UINT mouseMessage) const {
    if (data.hWnd) win::PostMessage(data.hWnd, data.uCallbackMessage, data.uID, static_cast<LPARAM>(mouseMessage));
  }

  static void OnActivate(GtkStatusIcon*, gpointer self) {
    static_cast<Impl*>(self)->PostCallback(kTrayLeftButtonDown);
  }
  // A popup-menu from any button is reported as a right-button press.
  static void OnPopupMenu(GtkStatusIcon*, guint, guint, gpointer self) {
    static_cast<Impl*>(self)->PostCallback(kTrayRightButtonDown);
  }
  // The show-window row reports a left click, as activating the status icon would. Every other row
  // posts menuMessage with menuId as wParam and the row's id as lParam.
  static void OnRowActivate(GtkMenuItem*, gpointer target) {
    auto* row = static_cast<RowTarget*>(target);
    if (row->showWindow) {
      row->impl->PostCallback(kTrayLeftButtonDown);
    } else if (row->impl->data.hWnd) {
      win::PostMessage(row->impl->data.hWnd, row->impl->menuMessage, row->impl->menuId, static_cast<LPARAM>(row->id));
    }
  }
  // Registered as the handler's destroy notify, so each record is deleted when its handler goes
  // away with its item.
  static void FreeRowTarget(gpointer target, GClosure*) { delete static_cast<RowTarget*>(target); }

  void AddMenuItem(const std::string& text, bool showWindow, UINT id) {
    GtkWidget* item = gtk_menu_item_new_with_label(text.c_str());
    g_signal_connect_data(item, "activate", G_CALLBACK(OnRowActivate), new RowTarget{this, showWindow, id},
                          FreeRowTarget, GConnectFlags(0));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    gtk_widget_show(item);
  }

  // Rebuilds the whole menu: the old one is destroyed and the sunk reference dropped before a
  // fresh menu is made and sunk.
  void BuildIndicatorMenu() {
    if (menu) {
      gtk_widget_destroy(menu);
      g_object_unref(menu);
    }
    menu = gtk_menu_new();
    g_object_ref_sink(menu);
    for (const TrayMenuRow& row : rows) AddMenuItem(row.text, false, row.id);
    // The separator appears only when there are rows, so with no rows the menu holds just the
    // show-window item.
    if (!rows.empty()) {
      GtkWidget* separator = gtk_separator_menu_item_new();
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), separator);
      gtk_widget_show(separator);
    }
    AddMenuItem(kTrayShowWindowText, true, 0);
    // At Add the indicator already exists when this runs, so the menu is attached; later rebuilds
    // replace the attached menu.
    if (indicator) indicators->app_indicator_set_menu(indicator, GTK_MENU(menu));
  }

  void ApplyTip() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The tip becomes the status icon's tooltip or the indicator's title, and was already cut
    // before it got here.
    if (statusIcon) gtk_status_icon_set_tooltip_text(statusIcon, data.tip.c_str());
#pragma GCC diagnostic pop
    if (indicator) indicators->app_indicator_set_title(indicator, data.tip.c_str());
  }

  // Each part checks its pointer and clears it, so a second call finds nothing to do.
  void Destroy() {
    if (statusIcon) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
      // Hidden before the reference is dropped.
      gtk_status_icon_set_visible(statusIcon, FALSE);
#pragma GCC diagnostic pop
      // Disconnecting the handlers that carry this Impl stops signals from reaching it once the
      // icon is gone.
      g_signal_handlers_disconnect_by_data(statusIcon, this);
      g_object_unref(statusIcon);
      statusIcon = nullptr;
    }
    if (indicator) {
      // Set passive before the reference is dropped.
      indicators->app_indicator_set_status(indicator, APP_INDICATOR_STATUS_PASSIVE);
      g_object_unref(indicator);
      indicator = nullptr;
    }
    if (menu) {
      gtk_widget_destroy(menu);
      g_object_unref(menu);
      menu = nullptr;
    }
    added = false;
  }
};

TrayIcon::TrayIcon() : impl_(std::make_unique<Impl>()) {}

// A destroyed TrayIcon leaves no icon or menu behind.
TrayIcon::~TrayIcon() { Remove(); }

bool TrayIcon::Add(const TrayIconData& data, TrayKind kind) {
  // Without a window there is nowhere to post, and without a default GDK display GTK has not been
  // opened.
  if (!data.hWnd || !gdk_display_get_default()) return false;
  // The indicator library is bound before anything is torn down. When the library is missing, the
  // icon already shown stays and the reason is printed once.
  if (kind == TrayKind::kIndicator) {
    std::string why;
    const AppIndicatorFunctions* indicators = AppIndicators(&why);
    if (!indicators) {
      ReportNoIndicator(why);
      return false;
    }
    impl_->indicators = indicators;
  }
  // Any earlier icon of either kind is removed before the new one is made.
  impl_->Destroy();
  impl_->data = data;
  // Stored in its cut form, so GetTip returns what the icon shows.
  impl_->data.tip = CutTrayTip(data.tip);
  impl_->kind = kind;
  if (kind == TrayKind::kStatusIcon) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    impl_->statusIcon = NewStatusIcon(data.iconPath);
    gtk_status_icon_set_visible(impl_->statusIcon, TRUE);
#pragma GCC diagnostic pop
    // The Impl pointer is the handler data, which Destroy uses to disconnect these handlers.
    g_signal_connect(impl_->statusIcon, "activate", G_CALLBACK(Impl::OnActivate), impl_.get());
    g_signal_connect(impl_->statusIcon, "popup-menu", G_CALLBACK(Impl::OnPopupMenu), impl_.get());
  } else {
    // One indicator per process; the id names it on the bus.
    std::string id = "brelo-" + std::to_string(getpid());
    impl_->indicator = impl_->indicators->app_indicator_new(id.c_str(), data.iconPath.c_str(),
                                                            APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    // Made active at once; the menu is built and attached right after.
    impl_->indicators->app_indicator_set_status(impl_->indicator, APP_INDICATOR_STATUS_ACTIVE);
    impl_->BuildIndicatorMenu();
  }
  // Runs for both kinds, after the native object exists.
  impl_->ApplyTip();
  impl_->added = true;
  return true;
}

void TrayIcon::Remove() { impl_->Destroy(); }

bool TrayIcon::IsAdded() const { return impl_->added; }

// The kind of the last successful Add; Remove does not reset it.
TrayKind TrayIcon::Kind() const { return impl_->kind; }

// The tip is stored even when no icon is added, and is applied to whatever exists.
void TrayIcon::SetTip(const std::string& tip) {
  impl_->data.tip = CutTrayTip(tip);
  impl_->ApplyTip();
}

std::string TrayIcon::GetTip() const { return impl_->data.tip; }

// Always stored. The menu is rebuilt only when an indicator is shown, or otherwise at the next
// indicator Add.
void TrayIcon::SetMenuRows(const std::vector<TrayMenuRow>& rows, UINT menuMessage, UINT menuId) {
  impl_->rows = rows;
  impl_->menuMessage = menuMessage;
  impl_->menuId = menuId;
  if (impl_->indicator) impl_->BuildIndicatorMenu();
}

_GObject* TrayIcon::NativeStatusIcon() const { return impl_->statusIcon ? G_OBJECT(impl_->statusIcon) : nullptr; }

// Null unless an indicator exists.
_GtkWidget* TrayIcon::NativeIndicatorMenu() const { return impl_->indicator ? impl_->menu : nullptr; }

// A function-local static: one icon per process, created on first call; its destructor removes it
// at exit.
TrayIcon& ProcessTrayIcon() {
  static TrayIcon icon;
  return icon;
}

void RemoveTrayIcon() { ProcessTrayIcon().Remove(); }

void SetTrayTip(const std::string& text) { ProcessTrayIcon().SetTip(text); }

}  // namespace desktop
