// The GTK 3 host of the toolkit: every toolkit window becomes one
// undecorated top-level GtkWindow (the toolkit draws its own caption), with
// an ARGB visual where the screen is composited so layered windows and
// shadows can be see-through, and an opaque one where it is not. The host
// paints by sending WM_PAINT from the window's draw signal with GTK's
// cairo context (device scale already set), turns GDK events into the
// messages of host_input.h, starts the desktop's move and resize drags from
// the hit-test answers, and gives edits the input method (GtkIMContext)
// and the clipboard.
//
// A WS_CHILD window whose parent has a GTK host is no GtkWindow: it is a
// widget with a GdkWindow of its own on the parent's layer of native
// children, placed in the parent's client coordinates, shown and hidden
// with it, painted and given input the same way; its own native children
// go inside it, and a click in it gives it the keys.
//
// Programs call InstallGtkHost() once at start-up on the main thread; every
// window made afterwards on that thread gets a GtkWindowHost. Windows made
// on other threads keep the offscreen host: GTK belongs to the main thread,
// whose platform/win queue runs on GLib's default main context, so GTK
// events are dispatched inside modal loops too.
#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/gtk/gtk_start.h"
#include "platform/toolkit/window_host.h"

namespace toolkit_gtk {

// Starts GTK (StartGtk) and installs the factory of GtkWindowHost. False,
// with nothing installed, when no display can be opened or when called on
// another thread than the main one. Call it before the program starts
// threads (see StartGtk).
bool InstallGtkHost(GtkStart start = {});

// Whether the default screen has a compositor (see-through windows show).
bool IsScreenComposited();

// The GTK window of a toolkit window of this thread; null when the window
// has another host (or none), e.g. to make a native dialog modal to it.
GtkWindow* NativeWindowOf(HWND hwnd);

// Told on the main thread each time a window of the GTK host has painted,
// once its paint has ended: a program that measures its own windows (the
// UI script) sees their first paint, whenever it came. One observer; null
// removes it.
using PaintObserver = void (*)(HWND hwnd);
void SetPaintObserver(PaintObserver observer);

}  // namespace toolkit_gtk

// Made by the installed factory (GTK is open by then), on the main thread.
class GtkWindowHost : public IWindowHost {
 public:
  explicit GtkWindowHost(const WindowHostParams& params);
  ~GtkWindowHost() override;
  GtkWindowHost(const GtkWindowHost&) = delete;
  GtkWindowHost& operator=(const GtkWindowHost&) = delete;

  void Attach(HWND hwnd) override;
  void Detach() override;

  RECT GetWindowRect() const override { return rect_; }
  void SetWindowRect(const RECT& rc) override;
  RECT GetWorkArea() const override;
  double GetDeviceScale() const override;

  void ApplyShowState(int showCmd) override;
  void SetEnabled(bool enabled) override;
  bool IsEnabled() const override { return enabled_; }
  void SetTopMost(bool topMost) override;
  void SetTitle(const std::string& title) override;
  void SetRoundCorner(SIZE corner) override;

  void InvalidateRect(const RECT& rc) override;
  cairo_t* BeginPaint(RECT& rcPaint) override;
  void EndPaint() override;

  void SetCapture(bool capture) override;
  bool HasCapture() const override { return capture_; }
  void SetCursor(int cursorId) override;
  void SetFocus() override;
  WPARAM GetModifierState() const override;
  void SetTextInputRect(const RECT& rc) override;
  void ShowToolTip(const std::string& text, const RECT& rcControl) override;

  void SetClipboardText(const std::string& text) override;
  std::string GetClipboardText() override;

  // Every window starts with the program's icon; this replaces it.
  void SetIconFiles(const std::vector<std::string>& pngFiles) override;
  void SetIconPictures(const std::vector<std::string>& pngPictures) override;

  // Native children: GtkWidgets on a layer over the painted client area.
  bool AddNativeChild(void* widget) override;
  void RemoveNativeChild(void* widget) override;
  void PlaceNativeChild(void* widget, const RECT& rc, bool visible) override;
  void FocusNativeChild(void* widget) override;
  void* FocusedNativeChild() const override;

  // The native window (null once the toolkit window is destroyed): a
  // GtkWindow, or the child widget of a child window.
  GtkWidget* Widget() const { return window_; }
  // The GtkWindow the window shows in (a child's top-level ancestor's).
  GtkWindow* Toplevel() const;
  bool IsChild() const { return child_; }
  bool SetParentWindow(HWND parent) override;
  // The input method, the tooltip window and the cursor's name, for tests.
  GtkIMContext* InputMethod() const { return im_; }
  GtkWidget* ToolTipWindow() const { return toolTip_; }
  const std::string& CursorName() const { return cursorName_; }
  // The host of a toolkit window of this thread, if it is a GTK one.
  static GtkWindowHost* FromHandle(HWND hwnd);

 private:
  // ---- signal handlers (gtk_window_host.cpp) ----
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
  static gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer self);
  static gboolean OnLeave(GtkWidget*, GdkEventCrossing* event, gpointer self);
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean OnKeyRelease(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer self);
  static gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer self);
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self);
  static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnGrabBroken(GtkWidget*, GdkEventGrabBroken*, gpointer self);
  static void OnRealize(GtkWidget*, gpointer self);
  static void OnScaleChanged(GObject*, GParamSpec*, gpointer self);
  static void OnSetFocusWidget(GtkWindow*, GtkWidget* focus, gpointer self);
  static void OnImCommit(GtkIMContext*, const char* text, gpointer self);
  static void OnImPreeditStart(GtkIMContext*, gpointer self);
  static void OnImPreeditEnd(GtkIMContext*, gpointer self);

  void CreateNativeWindow(const WindowHostParams& params);
  void CreateChildWidget(GtkWindowHost* parent);
  void ConnectInputSignals();
  void DestroyNativeWindow();
  // The container native children go into: the layer over a top-level
  // window (made on first use), a child window's own widget.
  GtkWidget* Layer();
  // A child window's parent host while it lives; null for top-level ones.
  GtkWindowHost* ParentHost() const { return parentLife_.expired() ? nullptr : parentHost_; }
  // Where the client area's origin is on the screen.
  POINT ScreenOrigin() const;
  // Moves our rectangle to rc and tells the window (WM_MOVE, WM_SIZE).
  void SetGeometry(const RECT& rc, WPARAM sizeKind);
  void RequestNativeGeometry(const RECT& rc);
  // Limits from WM_GETMINMAXINFO, applied as geometry hints.
  void UpdateSizeHints();
  RECT ClampToSizeHints(const RECT& rc) const;
  void ApplyShape();
  void ApplyCursor(const char* name);
  // The native window's icon list from PNG files (kept decoded per file).
  void ApplyIcon(const std::vector<std::string>& pngFiles);
  void Show(bool activate);
  void SetMaximized(bool maximized);
  void SetMinimized(bool minimized);
  // A key through the input method, then to the window as WM_KEYDOWN/UP
  // and WM_CHAR.
  void DeliverKey(GdkEventKey* event, bool down);
  // A child takes input only while every ancestor does.
  bool AcceptsInput() const;
  // Whether a GDK event happened on the window's own surface, not on a
  // native child's (whose events bubble up here when it leaves them).
  bool OnOwnSurface(GdkWindow* window) const;
  // Takes the keys from a native child back to the window's controls.
  void TakeBackFocus();
  // Lets go of every child, unharmed, before the native window goes.
  void ReleaseNativeChildren();
  void ApplyPlacement(GtkWidget* widget, const RECT& rc, bool visible);
  static gboolean ApplyPendingPlacements(gpointer self);

  HWND hwnd_ = nullptr;
  GtkWidget* window_ = nullptr;
  bool child_ = false;
  GtkWindowHost* parentHost_ = nullptr;
  std::weak_ptr<int> parentLife_;
  GtkIMContext* im_ = nullptr;
  GtkWidget* toolTip_ = nullptr;
  GtkWidget* toolTipLabel_ = nullptr;
  // The layer of native children (made with the first) and the children,
  // each holding a reference of ours.
  GtkWidget* childLayer_ = nullptr;
  std::vector<GtkWidget*> children_;
  // Whether a child had the keys when GTK last moved its focus, so the
  // window hears the change once.
  bool childFocused_ = false;
  // Placements asked while the window paints (layout runs inside WM_PAINT)
  // wait for the main loop: GTK sizes nothing in the middle of a draw.
  struct Placement {
    GtkWidget* widget;
    RECT rc;
    bool visible;
  };
  std::vector<Placement> pendingPlacements_;
  guint placementSource_ = 0;
  DWORD exStyle_ = 0;
  bool composited_ = false;

  RECT rect_;
  RECT restoreRect_;
  // Geometries asked of the window system and not yet reported back, and
  // the last one it reported.
  std::deque<RECT> requested_;
  RECT native_;
  POINT minTrack_{0, 0};
  POINT maxTrack_{0, 0};  // 0: no limit

  bool shown_ = false;
  bool minimized_ = false;
  bool maximized_ = false;
  bool enabled_ = true;
  bool topMost_ = false;
  bool capture_ = false;
  bool syncingState_ = false;  // a state the desktop changed is being copied into the flags
  SIZE corner_;
  std::string cursorName_ = "default";
  std::string title_;

  // Painting: GTK's context while the draw signal runs.
  cairo_t* drawing_ = nullptr;
  RECT drawRect_;
  bool painting_ = false;

  // Input method: text committed while a key is being filtered waits here.
  bool filtering_ = false;
  bool preedit_ = false;
  std::string pendingCommit_;

  // Presses the window took (HTCLIENT), by button, so only they are released.
  bool leftDelivered_ = false;
  bool rightDelivered_ = false;
  // Our own double-click detection (screen points), so the order is down,
  // up, double, up.
  guint lastPressButton_ = 0;
  guint32 lastPressTime_ = 0;
  double lastPressX_ = 0;
  double lastPressY_ = 0;
  bool lastPressWasDouble_ = false;

  // Lets a handler see that the window (and this host) went during a call.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
