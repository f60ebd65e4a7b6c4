// GtkWindowHost: a toolkit window as a GtkWindow. Sections: installing the
// host, the native window, geometry, show states, painting, mouse, keys
// and the input method, the rest of the host interface.
#include "platform/toolkit/gtk/gtk_host.h"

#include <gdk/gdkx.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <thread>

#include "platform/toolkit/gtk/gtk_mapping.h"
#include "platform/toolkit/host_input.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/window.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

// Keeps only as many unanswered geometry requests as a desktop could still
// be working through.
constexpr size_t kMaxPendingGeometries = 4;

// Only the main thread paints and sets it.
toolkit_gtk::PaintObserver g_paintObserver = nullptr;

// A theme of the toolkit's own, empty (theme/gtk.css, linked in).
constexpr char kPlainTheme[] = "BreloPlain";
// Main thread only.
bool g_desktopThemeWaits = false;

gboolean LoadDesktopTheme(gpointer) {
  // GTK reloads the theme its settings name (the desktop's, or the user's
  // GTK_THEME, back in the environment) when told the name changed.
  if (GtkSettings* settings = gtk_settings_get_default()) g_object_notify(G_OBJECT(settings), "gtk-theme-name");
  return G_SOURCE_REMOVE;
}

// Once the first window is on the screen, while the user looks at it.
void LoadDesktopThemeAfterThisPaint() {
  if (!g_desktopThemeWaits) return;
  g_desktopThemeWaits = false;
  g_idle_add(LoadDesktopTheme, nullptr);
}

GdkRectangle ToGdk(const RECT& rc) { return {rc.left, rc.top, rc.Width(), rc.Height()}; }

RECT FromGdk(const GdkRectangle& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

// Whether the desktop's window manager does a state itself; with none (a
// bare X server) the host does what it can on its own.
bool WindowManagerSupports(GtkWidget* window, const char* hint) {
  GdkScreen* screen = gtk_widget_get_screen(window);
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_SCREEN(screen))
    return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string(hint));
#endif
  return true;
}

toolkit::MouseButton ButtonOf(guint button, bool* known) {
  *known = button == GDK_BUTTON_PRIMARY || button == GDK_BUTTON_SECONDARY;
  return button == GDK_BUTTON_SECONDARY ? toolkit::MouseButton::Right : toolkit::MouseButton::Left;
}

// A drag started after its button went up would wait for a release that
// already happened and swallow the next click: ask the server first.
bool ButtonStillHeld(GdkEventButton* event) {
  GdkDevice* pointer = gdk_event_get_device(reinterpret_cast<GdkEvent*>(event));
  if (!pointer) return true;
  GdkModifierType mask = static_cast<GdkModifierType>(0);
  gdk_window_get_device_position(event->window, pointer, nullptr, nullptr, &mask);
  return mask & GDK_BUTTON1_MASK;
}

POINT ClientPoint(double x, double y) {
  return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
}

// The layer native children sit on: a GtkFixed that asks for no size (the
// toolkit sizes the window, not its children) and that keyboard navigation
// never enters (GTK would hand a freshly shown window's keys to the first
// child; a child takes them only when clicked or asked).
struct ChildLayer {
  GtkFixed parent;
};
struct ChildLayerClass {
  GtkFixedClass parentClass;
};

G_DEFINE_TYPE(ChildLayer, child_layer, GTK_TYPE_FIXED)

void ChildLayerNoSize(GtkWidget*, gint* minimum, gint* natural) { *minimum = *natural = 0; }

gboolean ChildLayerNoKeyboardEntry(GtkWidget*, GtkDirectionType) { return FALSE; }

void child_layer_class_init(ChildLayerClass* klass) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->get_preferred_width = ChildLayerNoSize;
  widget->get_preferred_height = ChildLayerNoSize;
  widget->focus = ChildLayerNoKeyboardEntry;
}

void child_layer_init(ChildLayer*) {}

// A child window's widget: a GtkFixed with a GdkWindow of its own (input,
// cursor, grabs and the input method need one), sized by the placement
// its parent gives it, entered by keys only when clicked or asked.
struct ChildSurface {
  GtkFixed parent;
};
struct ChildSurfaceClass {
  GtkFixedClass parentClass;
};

G_DEFINE_TYPE(ChildSurface, child_surface, GTK_TYPE_FIXED)

void child_surface_class_init(ChildSurfaceClass* klass) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->get_preferred_width = ChildLayerNoSize;
  widget->get_preferred_height = ChildLayerNoSize;
  widget->focus = ChildLayerNoKeyboardEntry;
}

void child_surface_init(ChildSurface* self) {
  gtk_widget_set_has_window(GTK_WIDGET(self), TRUE);
  gtk_widget_set_can_focus(GTK_WIDGET(self), TRUE);
}

}  // namespace

// ---- installing the host ---------------------------------------------------

namespace toolkit_gtk {

void SetPaintObserver(PaintObserver observer) { g_paintObserver = observer; }

// Before GTK reads its settings, so that GTK_THEME and GDK_GL can be taken
// out of the environment again at once.
bool StartGtk(const GtkStart& start) {
  if (gdk_display_get_default()) return true;
  const bool skipGl = !start.probeGl && !g_getenv("GDK_GL");
  const bool plainTheme = start.themeAfterFirstPaint && !g_getenv("GTK_THEME");
  if (skipGl) g_setenv("GDK_GL", "disable", TRUE);
  if (plainTheme) g_setenv("GTK_THEME", kPlainTheme, TRUE);
  const bool opened = gtk_init_check(nullptr, nullptr);
  // The settings take their theme as they are made.
  if (opened && plainTheme) g_desktopThemeWaits = gtk_settings_get_default() != nullptr;
  if (plainTheme) g_unsetenv("GTK_THEME");
  if (skipGl) g_unsetenv("GDK_GL");
  return opened;
}

bool InstallGtkHost(GtkStart start) {
  // GTK's events come through GLib's default main context, which only the
  // main thread's message loop runs.
  if (gettid() != getpid()) return false;
  if (!StartGtk(start)) return false;
  std::thread::id gtkThread = std::this_thread::get_id();
  toolkit::SetWindowHostFactory([gtkThread](const WindowHostParams& params) -> std::unique_ptr<IWindowHost> {
    // Windows of other threads stay offscreen.
    if (std::this_thread::get_id() != gtkThread) return nullptr;
    // A child goes inside its parent's native window, so only a parent
    // with one can take it; others keep theirs offscreen.
    if ((params.style & WS_CHILD) && params.parent) {
      GtkWindowHost* parent = GtkWindowHost::FromHandle(params.parent);
      if (!parent || !parent->Widget()) return nullptr;
    }
    return std::make_unique<GtkWindowHost>(params);
  });
  return true;
}

bool IsScreenComposited() {
  GdkScreen* screen = gdk_screen_get_default();
  return screen && gdk_screen_is_composited(screen);
}

GtkWindow* NativeWindowOf(HWND hwnd) {
  GtkWindowHost* host = hwnd ? GtkWindowHost::FromHandle(hwnd) : nullptr;
  return host ? host->Toplevel() : nullptr;
}

}  // namespace toolkit_gtk

GtkWindowHost* GtkWindowHost::FromHandle(HWND hwnd) {
  CWindowWnd* window = CWindowWnd::FromHandle(hwnd);
  return window ? dynamic_cast<GtkWindowHost*>(window->GetHost()) : nullptr;
}

// ---- the native window -----------------------------------------------------

GtkWindowHost::GtkWindowHost(const WindowHostParams& params)
    : child_((params.style & WS_CHILD) && params.parent),
      exStyle_(params.exStyle),
      rect_(params.rect),
      restoreRect_(params.rect),
      native_(params.rect),
      title_(params.title) {
  GtkWindowHost* parent = child_ ? FromHandle(params.parent) : nullptr;
  if (parent && parent->window_)
    CreateChildWidget(parent);
  else
    CreateNativeWindow(params);
}

GtkWindow* GtkWindowHost::Toplevel() const {
  if (!window_) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(window_);
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

GtkWidget* GtkWindowHost::Layer() {
  if (child_) return window_;
  if (!childLayer_ && window_) {
    childLayer_ = GTK_WIDGET(g_object_new(child_layer_get_type(), nullptr));
    gtk_container_add(GTK_CONTAINER(window_), childLayer_);
    gtk_widget_show(childLayer_);
  }
  return childLayer_;
}

POINT GtkWindowHost::ScreenOrigin() const {
  GtkWindowHost* parent = ParentHost();
  if (!child_ || !parent) return {rect_.left, rect_.top};
  POINT origin = parent->ScreenOrigin();
  return {origin.x + rect_.left, origin.y + rect_.top};
}

bool GtkWindowHost::AcceptsInput() const {
  if (!hwnd_ || !enabled_ || !window_) return false;
  if (!child_) return true;
  GtkWindowHost* parent = ParentHost();
  return parent && parent->AcceptsInput();
}

void GtkWindowHost::CreateChildWidget(GtkWindowHost* parent) {
  window_ = GTK_WIDGET(g_object_new(child_surface_get_type(), nullptr));
  g_object_ref_sink(window_);  // ours until the window goes, whoever else lets go
  parentHost_ = parent;
  parentLife_ = parent->life_;
  if (exStyle_ & WS_EX_TOPMOST) topMost_ = true;
  ConnectInputSignals();
  g_signal_connect_after(window_, "realize", G_CALLBACK(OnRealize), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(OnScaleChanged), this);
  g_signal_connect(window_, "grab-broken-event", G_CALLBACK(OnGrabBroken), this);
  parent->AddNativeChild(window_);
  RequestNativeGeometry(rect_);
}

void GtkWindowHost::ConnectInputSignals() {
  gtk_widget_add_events(window_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                     GDK_SCROLL_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK |
                                     GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_FOCUS_CHANGE_MASK |
                                     GDK_STRUCTURE_MASK);
  g_signal_connect(window_, "draw", G_CALLBACK(OnDraw), this);
  g_signal_connect(window_, "button-press-event", G_CALLBACK(OnButtonPress), this);
  g_signal_connect(window_, "button-release-event", G_CALLBACK(OnButtonRelease), this);
  g_signal_connect(window_, "motion-notify-event", G_CALLBACK(OnMotion), this);
  g_signal_connect(window_, "scroll-event", G_CALLBACK(OnScroll), this);
  g_signal_connect(window_, "leave-notify-event", G_CALLBACK(OnLeave), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);
  g_signal_connect(window_, "key-release-event", G_CALLBACK(OnKeyRelease), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(OnFocusIn), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(OnFocusOut), this);

  im_ = gtk_im_multicontext_new();
  // The toolkit cannot draw uncommitted text: the input method shows it.
  gtk_im_context_set_use_preedit(im_, FALSE);
  g_signal_connect(im_, "commit", G_CALLBACK(OnImCommit), this);
  g_signal_connect(im_, "preedit-start", G_CALLBACK(OnImPreeditStart), this);
  g_signal_connect(im_, "preedit-end", G_CALLBACK(OnImPreeditEnd), this);
}

bool GtkWindowHost::SetParentWindow(HWND parent) {
  GtkWindowHost* next = FromHandle(parent);
  if (!child_ || !window_ || !next || !next->window_ || next == this) return false;
  GtkWindowHost* before = ParentHost();
  if (next == before) return true;
  if (capture_) SetCapture(false);
  // Our own reference keeps the widget while it changes layers.
  if (before)
    before->RemoveNativeChild(window_);
  else if (GtkWidget* holder = gtk_widget_get_parent(window_))
    gtk_container_remove(GTK_CONTAINER(holder), window_);
  parentHost_ = next;
  parentLife_ = next->life_;
  if (!next->AddNativeChild(window_)) return false;
  next->PlaceNativeChild(window_, rect_, shown_);
  return true;
}

GtkWindowHost::~GtkWindowHost() { DestroyNativeWindow(); }

void GtkWindowHost::CreateNativeWindow(const WindowHostParams& params) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_decorated(window, FALSE);  // the toolkit draws its own caption
  gtk_widget_set_app_paintable(window_, TRUE);
  gtk_window_set_default_size(window, 1, 1);
  gtk_window_set_title(window, title_.c_str());
  GdkScreen* screen = gtk_widget_get_screen(window_);
  if (gdk_screen_is_composited(screen)) {
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) {
      gtk_widget_set_visual(window_, visual);
      composited_ = true;
    }
  }
  if (exStyle_ & WS_EX_TOOLWINDOW) {
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_skip_pager_hint(window, TRUE);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
  }
  if (exStyle_ & WS_EX_TOPMOST) {
    topMost_ = true;
    gtk_window_set_keep_above(window, TRUE);
  }
  if (GtkWindowHost* owner = FromHandle(params.parent); owner && owner->window_)
    gtk_window_set_transient_for(window, GTK_WINDOW(owner->window_));
  toolkit::ShowProgramIcon(*this);

  ConnectInputSignals();
  g_signal_connect(window_, "configure-event", G_CALLBACK(OnConfigure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(OnWindowState), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(window_, "grab-broken-event", G_CALLBACK(OnGrabBroken), this);
  g_signal_connect_after(window_, "realize", G_CALLBACK(OnRealize), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(OnScaleChanged), this);
  g_signal_connect_after(window_, "set-focus", G_CALLBACK(OnSetFocusWidget), this);

  RequestNativeGeometry(rect_);
}

void GtkWindowHost::DestroyNativeWindow() {
  if (toolTip_) {
    gtk_widget_destroy(toolTip_);
    toolTip_ = nullptr;
    toolTipLabel_ = nullptr;
  }
  if (capture_) SetCapture(false);
  ReleaseNativeChildren();
  if (im_) {
    g_signal_handlers_disconnect_by_data(im_, this);
    gtk_im_context_set_client_window(im_, nullptr);
    g_object_unref(im_);
    im_ = nullptr;
  }
  if (window_ && child_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    if (GtkWindowHost* parent = ParentHost())
      parent->RemoveNativeChild(window_);
    else if (GtkWidget* holder = gtk_widget_get_parent(window_))
      gtk_container_remove(GTK_CONTAINER(holder), window_);
    gtk_widget_destroy(window_);
    g_object_unref(window_);
    window_ = nullptr;
  } else if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
    window_ = nullptr;
  }
  shown_ = false;
}

void GtkWindowHost::Attach(HWND hwnd) { hwnd_ = hwnd; }

void GtkWindowHost::Detach() {
  // A destroyed window leaves the screen at once, as on Windows.
  hwnd_ = nullptr;
  DestroyNativeWindow();
}

void GtkWindowHost::OnRealize(GtkWidget* widget, gpointer data) {
  auto* self = static_cast<GtkWindowHost*>(data);
  if (self->im_) gtk_im_context_set_client_window(self->im_, gtk_widget_get_window(widget));
  if (self->child_ && self->topMost_) gdk_window_raise(gtk_widget_get_window(widget));
  self->ApplyShape();
  std::string cursor = self->cursorName_;
  self->cursorName_.clear();
  self->ApplyCursor(cursor.c_str());
}

void GtkWindowHost::OnScaleChanged(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<GtkWindowHost*>(data);
  // Pictures are chosen by scale (x@2x.png): everything is painted again.
  self->InvalidateRect({0, 0, self->rect_.Width(), self->rect_.Height()});
}

// ---- geometry --------------------------------------------------------------

RECT GtkWindowHost::GetWorkArea() const {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return {0, 0, 1920, 1040};
  POINT origin = ScreenOrigin();
  POINT centre{origin.x + rect_.Width() / 2, origin.y + rect_.Height() / 2};
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, centre.x, centre.y);
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return {0, 0, 1920, 1040};
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return FromGdk(area);
}

double GtkWindowHost::GetDeviceScale() const { return window_ ? gtk_widget_get_scale_factor(window_) : 1.0; }

void GtkWindowHost::SetWindowRect(const RECT& requested) {
  if (child_) {
    RequestNativeGeometry(requested);
    SetGeometry(requested, SIZE_RESTORED);
    return;
  }
  if (maximized_) {
    restoreRect_ = requested;  // takes effect on restore, as on Windows
    return;
  }
  UpdateSizeHints();
  RECT rc = ClampToSizeHints(requested);
  RequestNativeGeometry(rc);
  SetGeometry(rc, SIZE_RESTORED);
}

void GtkWindowHost::RequestNativeGeometry(const RECT& rc) {
  if (!window_) return;
  if (child_) {
    // The parent's layer places it; no window manager answers.
    if (GtkWindowHost* parent = ParentHost()) parent->PlaceNativeChild(window_, rc, shown_);
    return;
  }
  gtk_window_move(GTK_WINDOW(window_), rc.left, rc.top);
  if (!rc.IsEmpty()) gtk_window_resize(GTK_WINDOW(window_), rc.Width(), rc.Height());
  requested_.push_back(rc);
  while (requested_.size() > kMaxPendingGeometries) requested_.pop_front();
}

void GtkWindowHost::SetGeometry(const RECT& rc, WPARAM sizeKind) {
  bool moved = rc.left != rect_.left || rc.top != rect_.top;
  bool resized = rc.Width() != rect_.Width() || rc.Height() != rect_.Height();
  rect_ = rc;
  if (resized) ApplyShape();
  if (!hwnd_) return;
  std::weak_ptr<int> alive = life_;
  if (moved) win::SendMessage(hwnd_, WM_MOVE, 0, MAKELPARAM(rc.left, rc.top));
  if (alive.expired() || !hwnd_) return;
  if (resized || sizeKind != SIZE_RESTORED)
    win::SendMessage(hwnd_, WM_SIZE, sizeKind, MAKELPARAM(rc.Width(), rc.Height()));
}

gboolean GtkWindowHost::OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* self = static_cast<GtkWindowHost*>(data);
  RECT now{event->x, event->y, event->x + event->width, event->y + event->height};
  RECT before = self->native_;
  self->native_ = now;
  auto& pending = self->requested_;
  auto match = std::find(pending.begin(), pending.end(), now);
  if (match != pending.end()) {
    bool latest = match + 1 == pending.end();
    pending.erase(pending.begin(), match + 1);
    // An older request answered while a newer one is on its way: wait.
    if (!latest) return FALSE;
  } else {
    // A request can arrive in two steps, the move before the resize; the
    // window only has its new geometry after the second.
    bool halfway = std::any_of(pending.begin(), pending.end(), [&](const RECT& asked) {
      RECT movedOnly{asked.left, asked.top, asked.left + before.Width(), asked.top + before.Height()};
      RECT sizedOnly{before.left, before.top, before.left + asked.Width(), before.top + asked.Height()};
      return now == movedOnly || now == sizedOnly;
    });
    if (halfway) return FALSE;
    pending.clear();  // the desktop (or the user's drag) decided
  }
  if (self->minimized_ || now == self->rect_) return FALSE;
  self->SetGeometry(now, self->maximized_ ? SIZE_MAXIMIZED : SIZE_RESTORED);
  return FALSE;  // GTK keeps its own books on configure events
}

void GtkWindowHost::UpdateSizeHints() {
  if (!hwnd_ || !window_ || child_) return;
  MINMAXINFO info;
  RECT work = GetWorkArea();
  info.ptMaxPosition = {work.left, work.top};
  info.ptMaxSize = {work.Width(), work.Height()};
  std::weak_ptr<int> alive = life_;
  win::SendMessage(hwnd_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  if (alive.expired() || !window_) return;
  minTrack_ = {std::max(0, info.ptMinTrackSize.x), std::max(0, info.ptMinTrackSize.y)};
  maxTrack_ = {std::max(0, info.ptMaxTrackSize.x), std::max(0, info.ptMaxTrackSize.y)};
  GdkGeometry geometry{};
  int hints = 0;
  if (minTrack_.x > 0 || minTrack_.y > 0) {
    geometry.min_width = std::max(1, minTrack_.x);
    geometry.min_height = std::max(1, minTrack_.y);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (maxTrack_.x > 0 || maxTrack_.y > 0) {
    geometry.max_width = maxTrack_.x > 0 ? maxTrack_.x : G_MAXSHORT;
    geometry.max_height = maxTrack_.y > 0 ? maxTrack_.y : G_MAXSHORT;
    hints |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, hints ? &geometry : nullptr,
                                static_cast<GdkWindowHints>(hints));
}

RECT GtkWindowHost::ClampToSizeHints(const RECT& rc) const {
  if (rc.IsEmpty()) return rc;
  int width = std::max(rc.Width(), minTrack_.x);
  int height = std::max(rc.Height(), minTrack_.y);
  if (maxTrack_.x > 0) width = std::min(width, maxTrack_.x);
  if (maxTrack_.y > 0) height = std::min(height, maxTrack_.y);
  return {rc.left, rc.top, rc.left + width, rc.top + height};
}

// ---- show states -----------------------------------------------------------

void GtkWindowHost::ApplyShowState(int showCmd) {
  if (!hwnd_ || !window_) return;
  if (child_) {
    // Shown or hidden on its parent's layer, which shows only with the
    // parent; a child has no minimised or maximised state of its own.
    if (showCmd == win::kStateActivate) return;
    bool visible = win::HasVisibleFlag(hwnd_);
    if (!visible && capture_) SetCapture(false);
    shown_ = visible;
    RequestNativeGeometry(rect_);
    return;
  }
  if (showCmd == win::kStateActivate) {
    if (shown_ && !minimized_) gtk_window_present_with_time(GTK_WINDOW(window_), gtk_get_current_event_time());
    return;
  }
  std::weak_ptr<int> alive = life_;
  bool visible = win::IsWindowVisible(hwnd_);
  bool nowMinimized = win::IsIconic(hwnd_);
  bool nowMaximized = win::IsZoomed(hwnd_);
  if (!visible) {
    if (capture_) SetCapture(false);
    if (shown_) gtk_widget_hide(window_);
    shown_ = false;
    if (toolTip_) gtk_widget_hide(toolTip_);
    return;
  }
  bool activate = showCmd != SW_SHOWNOACTIVATE && showCmd != SW_SHOWNA && showCmd != SW_MINIMIZE &&
                  showCmd != SW_SHOWMINIMIZED;
  if (nowMaximized != maximized_) {
    SetMaximized(nowMaximized);
    if (alive.expired() || !window_) return;
  }
  if (!shown_ && !nowMinimized) Show(activate);
  if (nowMinimized != minimized_) {
    SetMinimized(nowMinimized);
  } else if (activate && shown_ && !syncingState_) {
    gtk_window_present_with_time(GTK_WINDOW(window_), gtk_get_current_event_time());
  }
}

void GtkWindowHost::Show(bool activate) {
  UpdateSizeHints();
  if (!window_) return;
  if (!maximized_) {
    RECT limited = ClampToSizeHints(rect_);
    std::weak_ptr<int> alive = life_;
    if (!(limited == rect_)) SetGeometry(limited, SIZE_RESTORED);
    if (alive.expired() || !window_) return;
  }
  RequestNativeGeometry(rect_);
  gtk_window_set_focus_on_map(GTK_WINDOW(window_), activate);
  gtk_widget_show(window_);
  shown_ = true;
  if (activate) gtk_window_present_with_time(GTK_WINDOW(window_), gtk_get_current_event_time());
}

void GtkWindowHost::SetMaximized(bool maximized) {
  maximized_ = maximized;
  bool byDesktop = syncingState_;
  RECT target;
  if (maximized) {
    restoreRect_ = rect_;
    target = GetWorkArea();
  } else {
    target = restoreRect_;
  }
  if (!byDesktop) {
    // Asked of the window manager, and done by us where none manages windows.
    RequestNativeGeometry(target);
    if (maximized && WindowManagerSupports(window_, "_NET_WM_STATE_MAXIMIZED_VERT"))
      gtk_window_maximize(GTK_WINDOW(window_));
    else if (!maximized)
      gtk_window_unmaximize(GTK_WINDOW(window_));
    SetGeometry(target, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
  } else if (!minimized_ && hwnd_) {
    // The desktop resizes the window itself; the size follows with its
    // configure event, the new kind is told now.
    win::SendMessage(hwnd_, WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                     MAKELPARAM(rect_.Width(), rect_.Height()));
  }
}

void GtkWindowHost::SetMinimized(bool minimized) {
  minimized_ = minimized;
  if (!syncingState_) {
    bool iconify = WindowManagerSupports(window_, "_NET_WM_STATE_HIDDEN");
    if (minimized) {
      // With no window manager to keep an icon, a minimised window hides.
      if (iconify) {
        gtk_window_iconify(GTK_WINDOW(window_));
        gtk_widget_show(window_);  // shown minimised when it was not shown yet
        shown_ = true;
      } else {
        gtk_widget_hide(window_);
      }
    } else {
      if (iconify) gtk_window_deiconify(GTK_WINDOW(window_));
      gtk_widget_show(window_);
      shown_ = true;
      gtk_window_present_with_time(GTK_WINDOW(window_), gtk_get_current_event_time());
    }
  }
  if (!hwnd_) return;
  if (minimized)
    win::SendMessage(hwnd_, WM_SIZE, SIZE_MINIMIZED, 0);
  else
    win::SendMessage(hwnd_, WM_SIZE, maximized_ ? SIZE_MAXIMIZED : SIZE_RESTORED,
                     MAKELPARAM(rect_.Width(), rect_.Height()));
}

gboolean GtkWindowHost::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<GtkWindowHost*>(data);
  if (!self->hwnd_ || self->syncingState_) return FALSE;
  // The desktop changed the state (its keys, the task bar): the flags follow.
  bool iconified = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
  bool maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
  int command = -1;
  if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) && iconified != win::IsIconic(self->hwnd_))
    command = iconified ? SW_SHOWMINIMIZED : SW_RESTORE;
  else if ((event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) && !iconified && maximized != win::IsZoomed(self->hwnd_))
    command = maximized ? SW_SHOWMAXIMIZED : SW_RESTORE;
  if (command < 0) return FALSE;
  std::weak_ptr<int> alive = self->life_;
  self->syncingState_ = true;
  win::ShowWindow(self->hwnd_, command);
  if (!alive.expired()) self->syncingState_ = false;
  return FALSE;
}

gboolean GtkWindowHost::OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkWindowHost*>(data);
  // The desktop's close (Alt+F4, the task bar) goes the way of the close box.
  if (self->hwnd_) win::SendMessage(self->hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
  return TRUE;
}

void GtkWindowHost::SetTopMost(bool topMost) {
  topMost_ = topMost;
  if (!window_) return;
  if (child_) {
    // Above its siblings; realising it later raises it then.
    if (!topMost) return;
    if (GtkWindowHost* parent = ParentHost()) {
      // A child window paints its children in this order.
      auto& siblings = parent->children_;
      auto found = std::find(siblings.begin(), siblings.end(), window_);
      if (found != siblings.end()) std::rotate(found, found + 1, siblings.end());
    }
    if (gtk_widget_get_realized(window_)) {
      gdk_window_raise(gtk_widget_get_window(window_));
      gtk_widget_queue_draw(window_);
    }
    return;
  }
  gtk_window_set_keep_above(GTK_WINDOW(window_), topMost);
  if (topMost && gtk_widget_get_realized(window_)) gdk_window_raise(gtk_widget_get_window(window_));
}

void GtkWindowHost::SetTitle(const std::string& title) {
  title_ = title;
  if (window_ && !child_) gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}

void GtkWindowHost::SetRoundCorner(SIZE corner) {
  if (corner == corner_) return;
  corner_ = corner;
  ApplyShape();
  InvalidateRect({0, 0, rect_.Width(), rect_.Height()});
}

void GtkWindowHost::ApplyShape() {
  // A child is cut by nothing but its parent.
  if (!window_ || child_ || !gtk_widget_get_realized(window_)) return;
  cairo_region_t* outline = nullptr;
  if (corner_.cx > 0 && corner_.cy > 0 && !rect_.IsEmpty()) {
    outline = cairo_region_create();
    for (const RECT& row : toolkit_gtk::RoundedWindowRows(rect_.Width(), rect_.Height(), corner_.cx, corner_.cy)) {
      cairo_rectangle_int_t r{row.left, row.top, row.Width(), row.Height()};
      cairo_region_union_rectangle(outline, &r);
    }
  }
  if (composited_) {
    // See-through corners are painted clear; clicks there fall through.
    gtk_widget_shape_combine_region(window_, nullptr);
  } else {
    gtk_widget_shape_combine_region(window_, outline);
  }
  if (exStyle_ & WS_EX_TRANSPARENT) {
    cairo_region_t* none = cairo_region_create();  // a window the mouse passes through
    gtk_widget_input_shape_combine_region(window_, none);
    cairo_region_destroy(none);
  } else {
    gtk_widget_input_shape_combine_region(window_, composited_ ? outline : nullptr);
  }
  if (outline) cairo_region_destroy(outline);
}

// ---- painting --------------------------------------------------------------

void GtkWindowHost::InvalidateRect(const RECT& rc) {
  if (!window_ || !gtk_widget_get_realized(window_)) return;  // the first draw paints everything
  RECT visible;
  if (!IntersectRect(&visible, rc, {0, 0, rect_.Width(), rect_.Height()})) return;
  gtk_widget_queue_draw_area(window_, visible.left, visible.top, visible.Width(), visible.Height());
}

gboolean GtkWindowHost::OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* self = static_cast<GtkWindowHost*>(data);
  if (!self->hwnd_ || self->drawing_) return TRUE;
  GdkRectangle clip;
  if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return TRUE;
  self->drawing_ = cr;
  self->drawRect_ = FromGdk(clip);
  std::weak_ptr<int> alive = self->life_;
  win::SendMessage(self->hwnd_, WM_PAINT, 0, 0);
  if (alive.expired()) return TRUE;
  if (self->painting_) self->EndPaint();  // a painter that forgot EndPaint
  self->drawing_ = nullptr;
  if (g_paintObserver) g_paintObserver(self->hwnd_);
  LoadDesktopThemeAfterThisPaint();
  // The children come over what the window painted; GTK's own drawing of
  // them is the handler this one stops.
  // In our order, not the layer's: a raised child window comes last.
  GtkWidget* layer = self->child_ ? self->window_ : self->childLayer_;
  if (!layer || !self->window_) return TRUE;
  GtkAllocation offset{0, 0, 0, 0};
  if (!self->child_) gtk_widget_get_allocation(layer, &offset);
  for (GtkWidget* child : self->children_) {
    cairo_save(cr);
    cairo_translate(cr, offset.x, offset.y);
    gtk_container_propagate_draw(GTK_CONTAINER(layer), child, cr);
    cairo_restore(cr);
  }
  return TRUE;
}

cairo_t* GtkWindowHost::BeginPaint(RECT& rcPaint) {
  if (!drawing_ || painting_) return nullptr;
  RECT client{0, 0, rect_.Width(), rect_.Height()};
  if (!IntersectRect(&rcPaint, drawRect_, client)) return nullptr;
  painting_ = true;
  cairo_save(drawing_);
  if (corner_.cx > 0 || corner_.cy > 0) {
    // Outside the rounded outline the window is see-through (or cut away).
    cairo_save(drawing_);
    cairo_set_operator(drawing_, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(drawing_, rcPaint.left, rcPaint.top, rcPaint.Width(), rcPaint.Height());
    cairo_fill(drawing_);
    cairo_restore(drawing_);
    double rx = std::min(corner_.cx / 2.0, rect_.Width() / 2.0);
    double ry = std::min(corner_.cy / 2.0, rect_.Height() / 2.0);
    if (rx > 0 && ry > 0) {
      double w = rect_.Width(), h = rect_.Height();
      auto corner = [&](double cx, double cy, double from, double to) {
        cairo_save(drawing_);
        cairo_translate(drawing_, cx, cy);
        cairo_scale(drawing_, rx, ry);
        cairo_arc(drawing_, 0, 0, 1, from, to);
        cairo_restore(drawing_);
      };
      cairo_new_sub_path(drawing_);
      corner(w - rx, ry, -M_PI / 2, 0);
      corner(w - rx, h - ry, 0, M_PI / 2);
      corner(rx, h - ry, M_PI / 2, M_PI);
      corner(rx, ry, M_PI, 3 * M_PI / 2);
      cairo_close_path(drawing_);
      cairo_clip(drawing_);
    }
  }
  return drawing_;
}

void GtkWindowHost::EndPaint() {
  if (!painting_ || !drawing_) return;
  cairo_restore(drawing_);
  painting_ = false;
}

// ---- mouse -----------------------------------------------------------------

gboolean GtkWindowHost::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<GtkWindowHost*>(data);
  if (!self->OnOwnSurface(event->window)) return FALSE;
  // GDK's own double and triple presses are dropped: doubles are counted
  // here, so the order is down, up, double, up as on Windows.
  if (event->type != GDK_BUTTON_PRESS || !self->AcceptsInput()) return TRUE;
  bool known = false;
  toolkit::MouseButton button = ButtonOf(event->button, &known);
  if (!known) return TRUE;

  GtkSettings* settings = gtk_widget_get_settings(self->window_);
  gint doubleTime = 400, doubleDistance = 5;
  g_object_get(settings, "gtk-double-click-time", &doubleTime, "gtk-double-click-distance", &doubleDistance,
               nullptr);
  // On the screen, not in the window: a window dragged by its caption
  // carries the client point along.
  // A press on another window in between (a child's parent, a sibling)
  // makes the next one a single click, as on Windows.
  static HWND lastPressWindow = nullptr;
  bool isDouble = lastPressWindow == self->hwnd_ && !self->lastPressWasDouble_ &&
                  event->button == self->lastPressButton_ &&
                  event->time - self->lastPressTime_ <= static_cast<guint32>(doubleTime) &&
                  std::abs(event->x_root - self->lastPressX_) <= doubleDistance &&
                  std::abs(event->y_root - self->lastPressY_) <= doubleDistance;
  self->lastPressButton_ = event->button;
  self->lastPressTime_ = event->time;
  self->lastPressX_ = event->x_root;
  self->lastPressY_ = event->y_root;
  self->lastPressWasDouble_ = isDouble;
  lastPressWindow = self->hwnd_;

  std::weak_ptr<int> alive = self->life_;
  // A click in a child window gives it the keys, before the press arrives.
  if (self->child_ && !gtk_widget_has_focus(self->window_)) {
    self->SetFocus();
    if (alive.expired() || !self->hwnd_) return TRUE;
  }
  WPARAM keys = toolkit_gtk::KeyStateFromModifiers(event->state);
  LRESULT hit = toolkit::SendButtonDown(self->hwnd_, ClientPoint(event->x, event->y), button, keys, isDouble);
  if (alive.expired() || !self->window_) return TRUE;
  if (hit == HTCLIENT) {
    (button == toolkit::MouseButton::Left ? self->leftDelivered_ : self->rightDelivered_) = true;
    return TRUE;
  }
  // The desktop drags and sizes top-level windows only.
  if (self->child_ || button != toolkit::MouseButton::Left || isDouble || !ButtonStillHeld(event)) return TRUE;
  auto x = static_cast<gint>(event->x_root), y = static_cast<gint>(event->y_root);
  if (hit == HTCAPTION) {
    gtk_window_begin_move_drag(GTK_WINDOW(self->window_), event->button, x, y, event->time);
  } else if (auto edge = toolkit_gtk::ResizeEdgeForHitTest(hit)) {
    self->UpdateSizeHints();
    if (self->window_) gtk_window_begin_resize_drag(GTK_WINDOW(self->window_), *edge, event->button, x, y, event->time);
  }
  return TRUE;
}

gboolean GtkWindowHost::OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<GtkWindowHost*>(data);
  if (!self->OnOwnSurface(event->window)) return FALSE;
  bool known = false;
  toolkit::MouseButton button = ButtonOf(event->button, &known);
  if (!known) return TRUE;
  bool& delivered = button == toolkit::MouseButton::Left ? self->leftDelivered_ : self->rightDelivered_;
  if (!delivered) return TRUE;  // its press went to the caption or was dropped
  delivered = false;
  if (!self->hwnd_) return TRUE;
  // The state still holds the button being released.
  guint held = event->state & ~(event->button == GDK_BUTTON_PRIMARY ? GDK_BUTTON1_MASK : GDK_BUTTON3_MASK);
  toolkit::SendButtonUp(self->hwnd_, ClientPoint(event->x, event->y), button,
                        toolkit_gtk::KeyStateFromModifiers(held));
  return TRUE;
}

gboolean GtkWindowHost::OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  auto* self = static_cast<GtkWindowHost*>(data);
  if (!self->OnOwnSurface(event->window)) return FALSE;
  if (!self->AcceptsInput()) return TRUE;
  std::weak_ptr<int> alive = self->life_;
  LRESULT hit = toolkit::SendMouseMove(self->hwnd_, ClientPoint(event->x, event->y),
                                       toolkit_gtk::KeyStateFromModifiers(event->state));
  if (alive.expired() || !self->window_) return TRUE;
  // The window sets the cursor of its client area itself (WM_SETCURSOR).
  if (const char* sizing = toolkit_gtk::CursorNameForHitTest(hit)) {
    self->ApplyCursor(sizing);
  } else if (hit != HTCLIENT) {
    self->ApplyCursor("default");
  }
  return TRUE;
}

gboolean GtkWindowHost::OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  auto* self = static_cast<GtkWindowHost*>(data);
  if (!self->OnOwnSurface(event->window)) return FALSE;
  if (!self->AcceptsInput()) return TRUE;
  int delta = 0;
  switch (event->direction) {
    case GDK_SCROLL_UP: delta = 120; break;
    case GDK_SCROLL_DOWN: delta = -120; break;
    case GDK_SCROLL_SMOOTH: delta = static_cast<int>(std::lround(-event->delta_y * 120)); break;
    default: break;  // sideways: the toolkit has no horizontal wheel
  }
  if (delta != 0)
    toolkit::SendWheel(self->hwnd_, ClientPoint(event->x, event->y), delta,
                       toolkit_gtk::KeyStateFromModifiers(event->state));
  return TRUE;
}

gboolean GtkWindowHost::OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  auto* self = static_cast<GtkWindowHost*>(data);
  if (!self->hwnd_ || !self->OnOwnSurface(event->window)) return FALSE;
  // Into a native child is out of the window's controls; into anything
  // else of ours is not leaving.
  if (event->detail == GDK_NOTIFY_INFERIOR && self->children_.empty()) return FALSE;
  if (event->mode != GDK_CROSSING_NORMAL && event->mode != GDK_CROSSING_UNGRAB) return FALSE;
  toolkit::SendMouseLeave(self->hwnd_);
  return FALSE;
}

void GtkWindowHost::SetEnabled(bool enabled) {
  enabled_ = enabled;
  // The owner of a modal dialog lets go of the pointer: the release comes
  // to the dialog, not to it.
  if (!enabled && capture_) SetCapture(false);
}

void GtkWindowHost::SetCapture(bool capture) {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  if (!capture) {
    if (capture_ && seat) gdk_seat_ungrab(seat);
    capture_ = false;
    return;
  }
  if (capture_ || !seat || !window_ || !gtk_widget_get_mapped(window_)) return;
  // Moves and the release reach the window while the button is held, even
  // outside it.
  GdkEvent* trigger = gtk_get_current_event();
  GdkGrabStatus status = gdk_seat_grab(seat, gtk_widget_get_window(window_), GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE,
                                       nullptr, trigger, nullptr, nullptr);
  if (trigger) gdk_event_free(trigger);
  capture_ = status == GDK_GRAB_SUCCESS;
}

gboolean GtkWindowHost::OnGrabBroken(GtkWidget*, GdkEventGrabBroken*, gpointer data) {
  static_cast<GtkWindowHost*>(data)->capture_ = false;
  return FALSE;
}

namespace {

// A cursor of the theme by name, or one of the program's own from its skin
// picture (a picture that cannot be read gives none: the default shows).
GdkCursor* NewCursor(GdkDisplay* display, const char* name) {
  std::optional<toolkit_gtk::ImageCursor> image = toolkit_gtk::ImageCursorForName(name);
  if (!image) return gdk_cursor_new_from_name(display, name);
  std::string path = CPaintManagerUI::GetResourcePath() + image->file;
  GdkPixbuf* picture = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  if (!picture) return nullptr;
  GdkCursor* cursor = gdk_cursor_new_from_pixbuf(display, picture, image->hotX, image->hotY);
  g_object_unref(picture);
  return cursor;
}

}  // namespace

void GtkWindowHost::SetCursor(int cursorId) {
  if (std::optional<toolkit_gtk::ImageCursor> image = toolkit_gtk::ImageCursorForId(cursorId)) {
    ApplyCursor(toolkit_gtk::ImageCursorName(*image).c_str());
    return;
  }
  ApplyCursor(toolkit_gtk::CursorNameForId(cursorId));
}

void GtkWindowHost::ApplyCursor(const char* name) {
  if (cursorName_ == name) return;
  if (!window_ || !gtk_widget_get_realized(window_)) {
    cursorName_ = name;  // applied when the window is realised
    return;
  }
  cursorName_ = name;
  GdkWindow* native = gtk_widget_get_window(window_);
  GdkCursor* cursor = NewCursor(gdk_window_get_display(native), name);
  gdk_window_set_cursor(native, cursor);  // null (a theme without it): the default
  if (cursor) g_object_unref(cursor);
}

// ---- keys and the input method -----------------------------------------------

gboolean GtkWindowHost::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<GtkWindowHost*>(data);
  // A child with the keys gets them the way GTK hands keys to its focus.
  if (self->FocusedNativeChild()) return self->AcceptsInput() ? FALSE : TRUE;
  if (self->AcceptsInput()) self->DeliverKey(event, true);
  return TRUE;
}

gboolean GtkWindowHost::OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<GtkWindowHost*>(data);
  if (self->FocusedNativeChild()) return self->AcceptsInput() ? FALSE : TRUE;
  if (self->AcceptsInput()) self->DeliverKey(event, false);
  return TRUE;
}

void GtkWindowHost::DeliverKey(GdkEventKey* event, bool down) {
  std::optional<UINT> vk = toolkit_gtk::VirtualKeyOfEvent(event);
  bool composing = preedit_;
  filtering_ = true;
  pendingCommit_.clear();
  std::weak_ptr<int> alive = life_;
  bool taken = im_ && gtk_im_context_filter_keypress(im_, event);
  if (alive.expired()) return;
  filtering_ = false;
  std::string committed = std::move(pendingCommit_);
  pendingCommit_.clear();
  if (!hwnd_) return;
  if (taken) {
    if (!down || committed.empty()) return;  // the input method is composing
    // One character from one key is typing: the key goes first, as Windows
    // sends WM_KEYDOWN before WM_CHAR. Composed text comes as text only.
    if (!composing && vk && g_utf8_strlen(committed.c_str(), -1) == 1) {
      toolkit::SendKey(hwnd_, *vk, true);
      if (alive.expired() || !hwnd_) return;
    }
    toolkit::SendText(hwnd_, committed);
    return;
  }
  if (vk) toolkit::SendKey(hwnd_, *vk, down);
  if (alive.expired() || !hwnd_) return;
  if (!committed.empty()) toolkit::SendText(hwnd_, committed);
}

void GtkWindowHost::OnImCommit(GtkIMContext* im, const char* text, gpointer data) {
  auto* self = static_cast<GtkWindowHost*>(data);
  if (!text || !*text) return;
  if (self->filtering_) {
    self->pendingCommit_ += text;  // sent after the key it came with
    return;
  }
  if (!self->AcceptsInput()) return;
  // The text may close the window, and the window takes its input method
  // along: the context lives until its signal returns.
  g_object_ref(im);
  toolkit::SendText(self->hwnd_, text);
  g_object_unref(im);
}

void GtkWindowHost::OnImPreeditStart(GtkIMContext*, gpointer data) {
  static_cast<GtkWindowHost*>(data)->preedit_ = true;
}

void GtkWindowHost::OnImPreeditEnd(GtkIMContext*, gpointer data) {
  static_cast<GtkWindowHost*>(data)->preedit_ = false;
}

gboolean GtkWindowHost::OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
  auto* self = static_cast<GtkWindowHost*>(data);
  // With a child holding the keys the window's controls stay without them.
  if (self->FocusedNativeChild()) return FALSE;
  if (self->im_) gtk_im_context_focus_in(self->im_);
  if (self->hwnd_) win::SendMessage(self->hwnd_, WM_SETFOCUS, 0, 0);
  return FALSE;
}

gboolean GtkWindowHost::OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
  auto* self = static_cast<GtkWindowHost*>(data);
  if (self->FocusedNativeChild()) return FALSE;
  if (self->im_) gtk_im_context_focus_out(self->im_);
  if (self->hwnd_) win::SendMessage(self->hwnd_, WM_KILLFOCUS, 0, 0);
  return FALSE;
}

void GtkWindowHost::OnSetFocusWidget(GtkWindow* window, GtkWidget* focus, gpointer data) {
  auto* self = static_cast<GtkWindowHost*>(data);
  bool childFocused = focus != nullptr;
  if (childFocused == self->childFocused_) return;
  self->childFocused_ = childFocused;
  // Only an active window's controls have keys to lose or get back.
  if (!gtk_window_is_active(window)) return;
  if (self->im_) (childFocused ? gtk_im_context_focus_out : gtk_im_context_focus_in)(self->im_);
  if (self->hwnd_) win::SendMessage(self->hwnd_, childFocused ? WM_KILLFOCUS : WM_SETFOCUS, 0, 0);
}

WPARAM GtkWindowHost::GetModifierState() const {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return 0;
  guint state = 0;
  // The event being handled knows best; otherwise the keyboard's state now.
  GdkModifierType eventState;
  if (gtk_get_current_event_state(&eventState))
    state = eventState;
  else
    state = gdk_keymap_get_modifier_state(gdk_keymap_get_for_display(display));
  return toolkit_gtk::KeyStateFromModifiers(state) & (MK_SHIFT | MK_CONTROL | MK_ALT);
}

void GtkWindowHost::SetTextInputRect(const RECT& rc) {
  if (!im_) return;
  GdkRectangle area = ToGdk(rc);
  gtk_im_context_set_cursor_location(im_, &area);
}

void GtkWindowHost::SetFocus() {
  if (!window_) return;
  if (child_) {
    // The keys come to the child widget; its top-level window comes forward.
    if (gtk_widget_get_visible(window_)) gtk_widget_grab_focus(window_);
    GtkWindow* top = Toplevel();
    if (top && gtk_widget_get_visible(GTK_WIDGET(top)) && !gtk_window_is_active(top))
      gtk_window_present_with_time(top, gtk_get_current_event_time());
    return;
  }
  TakeBackFocus();
  if (!window_ || !gtk_widget_get_visible(window_) || gtk_window_is_active(GTK_WINDOW(window_))) return;
  gtk_window_present_with_time(GTK_WINDOW(window_), gtk_get_current_event_time());
}

// ---- native children ---------------------------------------------------------

bool GtkWindowHost::OnOwnSurface(GdkWindow* surface) const {
  // Only a native child brings surfaces of its own; without one every event
  // is the window's, whatever surface GDK reports it on during a grab.
  if (children_.empty() || !window_ || !gtk_widget_get_realized(window_)) return true;
  return surface == gtk_widget_get_window(window_);
}

bool GtkWindowHost::AddNativeChild(void* handle) {
  auto* widget = static_cast<GtkWidget*>(handle);
  if (!window_ || !widget || !GTK_IS_WIDGET(widget)) return false;
  if (std::find(children_.begin(), children_.end(), widget) != children_.end()) return true;
  if (gtk_widget_get_parent(widget)) return false;  // another window's child
  if (widget == window_ || gtk_widget_is_ancestor(window_, widget)) return false;
  GtkWidget* layer = Layer();
  if (!layer) return false;
  g_object_ref(widget);
  children_.push_back(widget);
  // Hidden until the control places it.
  gtk_widget_set_no_show_all(widget, FALSE);
  gtk_widget_hide(widget);
  gtk_fixed_put(GTK_FIXED(layer), widget, 0, 0);
  return true;
}

void GtkWindowHost::RemoveNativeChild(void* handle) {
  auto* widget = static_cast<GtkWidget*>(handle);
  auto found = std::find(children_.begin(), children_.end(), widget);
  if (found == children_.end()) return;
  if (FocusedNativeChild() == widget) TakeBackFocus();
  children_.erase(found);
  std::erase_if(pendingPlacements_, [&](const Placement& placement) { return placement.widget == widget; });
  if (GtkWidget* layer = child_ ? window_ : childLayer_) gtk_container_remove(GTK_CONTAINER(layer), widget);
  g_object_unref(widget);
}

void GtkWindowHost::ReleaseNativeChildren() {
  if (placementSource_) g_source_remove(placementSource_);
  placementSource_ = 0;
  pendingPlacements_.clear();
  while (!children_.empty()) RemoveNativeChild(children_.back());
  childFocused_ = false;
}

void GtkWindowHost::PlaceNativeChild(void* handle, const RECT& rc, bool visible) {
  auto* widget = static_cast<GtkWidget*>(handle);
  if (std::find(children_.begin(), children_.end(), widget) == children_.end()) return;
  if (!drawing_) {
    ApplyPlacement(widget, rc, visible);
    return;
  }
  auto same = std::find_if(pendingPlacements_.begin(), pendingPlacements_.end(),
                           [&](const Placement& placement) { return placement.widget == widget; });
  if (same != pendingPlacements_.end())
    *same = {widget, rc, visible};
  else
    pendingPlacements_.push_back({widget, rc, visible});
  if (!placementSource_) placementSource_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE, ApplyPendingPlacements, this, nullptr);
}

gboolean GtkWindowHost::ApplyPendingPlacements(gpointer data) {
  auto* self = static_cast<GtkWindowHost*>(data);
  self->placementSource_ = 0;
  std::vector<Placement> pending = std::move(self->pendingPlacements_);
  self->pendingPlacements_.clear();
  for (const Placement& placement : pending)
    if (std::find(self->children_.begin(), self->children_.end(), placement.widget) != self->children_.end())
      self->ApplyPlacement(placement.widget, placement.rc, placement.visible);
  return G_SOURCE_REMOVE;
}

void GtkWindowHost::ApplyPlacement(GtkWidget* widget, const RECT& rc, bool visible) {
  bool shown = visible && !rc.IsEmpty();
  if (!shown) {
    if (FocusedNativeChild() == widget) TakeBackFocus();
    gtk_widget_hide(widget);
    return;
  }
  GtkWidget* layer = Layer();
  if (!layer) return;
  int x = 0, y = 0;
  gtk_container_child_get(GTK_CONTAINER(layer), widget, "x", &x, "y", &y, nullptr);
  if (x != rc.left || y != rc.top) gtk_fixed_move(GTK_FIXED(layer), widget, rc.left, rc.top);
  gtk_widget_set_size_request(widget, rc.Width(), rc.Height());
  gtk_widget_show(widget);
}

void GtkWindowHost::FocusNativeChild(void* handle) {
  auto* widget = static_cast<GtkWidget*>(handle);
  if (std::find(children_.begin(), children_.end(), widget) == children_.end()) return;
  if (!gtk_widget_get_visible(widget)) return;
  gtk_widget_grab_focus(widget);
}

void* GtkWindowHost::FocusedNativeChild() const {
  GtkWindow* top = Toplevel();
  if (!top || children_.empty()) return nullptr;
  GtkWidget* focus = gtk_window_get_focus(top);
  for (GtkWidget* child : children_)
    if (focus && (focus == child || gtk_widget_is_ancestor(focus, child))) return child;
  return nullptr;
}

void GtkWindowHost::TakeBackFocus() {
  if (child_) {
    // From a native child inside it back to the child window itself.
    if (window_ && FocusedNativeChild() && gtk_widget_get_visible(window_)) gtk_widget_grab_focus(window_);
    return;
  }
  if (window_ && gtk_window_get_focus(GTK_WINDOW(window_))) gtk_window_set_focus(GTK_WINDOW(window_), nullptr);
}

// ---- tooltips and the clipboard ----------------------------------------------

void GtkWindowHost::ShowToolTip(const std::string& text, const RECT& rcControl) {
  if (text.empty() || !window_ || !shown_) {
    if (toolTip_) gtk_widget_hide(toolTip_);
    return;
  }
  if (!toolTip_) {
    toolTip_ = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_set_type_hint(GTK_WINDOW(toolTip_), GDK_WINDOW_TYPE_HINT_TOOLTIP);
    gtk_window_set_transient_for(GTK_WINDOW(toolTip_), Toplevel());
    gtk_style_context_add_class(gtk_widget_get_style_context(toolTip_), GTK_STYLE_CLASS_TOOLTIP);
    toolTipLabel_ = gtk_label_new(nullptr);
    gtk_label_set_line_wrap(GTK_LABEL(toolTipLabel_), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(toolTipLabel_), 60);
    gtk_widget_set_margin_start(toolTipLabel_, 6);
    gtk_widget_set_margin_end(toolTipLabel_, 6);
    gtk_widget_set_margin_top(toolTipLabel_, 4);
    gtk_widget_set_margin_bottom(toolTipLabel_, 4);
    gtk_container_add(GTK_CONTAINER(toolTip_), toolTipLabel_);
    gtk_widget_show(toolTipLabel_);
  }
  gtk_label_set_text(GTK_LABEL(toolTipLabel_), text.c_str());
  GtkRequisition size;
  gtk_widget_get_preferred_size(toolTip_, nullptr, &size);
  // Below the control, above it when the screen ends first; on the work area.
  RECT work = GetWorkArea();
  POINT origin = ScreenOrigin();
  int x = origin.x + rcControl.left;
  int y = origin.y + rcControl.bottom + 4;
  if (y + size.height > work.bottom) y = origin.y + rcControl.top - 4 - size.height;
  x = std::max(work.left, std::min(x, work.right - size.width));
  y = std::max(work.top, y);
  gtk_window_move(GTK_WINDOW(toolTip_), x, y);
  gtk_widget_show(toolTip_);
}

void GtkWindowHost::SetClipboardText(const std::string& text) {
  if (!gdk_display_get_default()) return;
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), static_cast<gint>(text.size()));
}

std::string GtkWindowHost::GetClipboardText() {
  if (!gdk_display_get_default()) return {};
  gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  if (!text) return {};
  std::string result(text);
  g_free(text);
  return result;
}

// ---- icon ------------------------------------------------------------------

void GtkWindowHost::SetIconFiles(const std::vector<std::string>& pngFiles) { ApplyIcon(pngFiles); }

void GtkWindowHost::ApplyIcon(const std::vector<std::string>& pngFiles) {
  if (!window_ || child_) return;
  // Decoded once per file for the process: every window shows the same icon.
  // The cache drops its references at exit; windows hold their own.
  struct PixbufCache {
    std::map<std::string, GdkPixbuf*> pictures;
    ~PixbufCache() {
      for (auto& entry : pictures) g_object_unref(entry.second);
    }
  };
  static PixbufCache cache;
  auto& decoded = cache.pictures;
  GList* icons = nullptr;
  for (const std::string& file : pngFiles) {
    auto found = decoded.find(file);
    if (found == decoded.end()) {
      GError* error = nullptr;
      GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file.c_str(), &error);
      if (error) g_error_free(error);
      // A file that is missing now may be rendered later: only pictures stay.
      if (!pixbuf) continue;
      found = decoded.emplace(file, pixbuf).first;
    }
    icons = g_list_append(icons, found->second);
  }
  if (!icons) return;
  gtk_window_set_icon_list(GTK_WINDOW(window_), icons);
  g_list_free(icons);
}

void GtkWindowHost::SetIconPictures(const std::vector<std::string>& pngPictures) {
  if (!window_ || child_) return;
  GList* icons = nullptr;
  for (const std::string& png : pngPictures) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) break;
    bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr);
    read = gdk_pixbuf_loader_close(loader, nullptr) && read;
    GdkPixbuf* pixbuf = read ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf) icons = g_list_append(icons, g_object_ref(pixbuf));
    g_object_unref(loader);
  }
  if (!icons) return;
  // The window keeps its own references.
  gtk_window_set_icon_list(GTK_WINDOW(window_), icons);
  g_list_free_full(icons, g_object_unref);
}
