// The offscreen host: a window that exists only as an image. It keeps the
// window's geometry, show state and input state, paints into a cairo image
// surface at its device scale when asked, and emulates what a desktop
// would do with the show commands (maximise to the work area and restore,
// minimise). It is the default host, so windows work with no display;
// tests reach it through the window driver (testing/window_driver.h).
// A WS_CHILD window keeps its rectangle in its parent's client area and its
// place among its siblings; the parent's picture shows its shown children
// over what the parent painted.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/toolkit/window_host.h"

class OffscreenHost : public IWindowHost {
 public:
  explicit OffscreenHost(const WindowHostParams& params);
  ~OffscreenHost() override;

  // The screen every offscreen window lives on, and the device scale new
  // windows get.
  static void SetScreen(const RECT& workArea, double deviceScale);

  void Attach(HWND hwnd) override;
  void Detach() override;
  RECT GetWindowRect() const override { return rect_; }
  void SetWindowRect(const RECT& rc) override;
  RECT GetWorkArea() const override;
  double GetDeviceScale() const override { return scale_; }
  void ApplyShowState(int showCmd) override;
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool IsEnabled() const override { return enabled_; }
  void SetTopMost(bool topMost) override;
  void SetTitle(const std::string& title) override { title_ = title; }
  void SetRoundCorner(SIZE corner) override;
  void InvalidateRect(const RECT& rc) override;
  cairo_t* BeginPaint(RECT& rcPaint) override;
  void EndPaint() override;
  void SetCapture(bool capture) override { capture_ = capture; }
  bool HasCapture() const override { return capture_; }
  void SetCursor(int cursorId) override { cursor_ = cursorId; }
  void SetFocus() override;
  WPARAM GetModifierState() const override { return modifiers_; }
  void SetTextInputRect(const RECT& rc) override { textInputRect_ = rc; }
  void ShowToolTip(const std::string& text, const RECT& rcControl) override;
  void SetClipboardText(const std::string& text) override;
  std::string GetClipboardText() override;
  bool SetParentWindow(HWND parent) override;

  // ---- what tests look at ----
  // Sends WM_PAINT when something is invalid (everything, with full), and
  // paints the shown child windows the same way.
  void Paint(bool full = false);
  // The window's picture in device pixels, its shown children in it; null
  // while it has no size.
  cairo_surface_t* Surface() const { return composed_ ? composed_ : surface_; }
  bool IsChild() const { return child_; }
  // Children's place among their siblings: the larger is above.
  std::uint64_t StackOrder() const { return stackOrder_; }
  RECT DirtyRect() const { return dirty_; }
  void SetModifierState(WPARAM modifiers) { modifiers_ = modifiers; }
  bool IsTopMost() const { return topMost_; }
  int Cursor() const { return cursor_; }
  bool HasFocus() const;
  const std::string& ToolTip() const { return toolTip_; }
  RECT ToolTipRect() const { return toolTipRect_; }
  RECT TextInputRect() const { return textInputRect_; }
  const std::string& Title() const { return title_; }
  SIZE RoundCorner() const { return corner_; }

 private:
  void SetGeometry(const RECT& rc, WPARAM sizeKind);
  void MakeSurface();
  // The shown children, bottom first, and the picture with them in it.
  std::vector<OffscreenHost*> ShownChildren() const;
  void Compose(const std::vector<OffscreenHost*>& children);

  HWND hwnd_ = nullptr;
  bool child_ = false;
  std::uint64_t stackOrder_ = 0;
  RECT rect_;
  RECT restoreRect_;
  double scale_;
  bool maximized_ = false;
  bool minimized_ = false;
  bool enabled_ = true;
  bool topMost_ = false;
  bool capture_ = false;
  int cursor_ = IDC_ARROW;
  WPARAM modifiers_ = 0;
  SIZE corner_;
  RECT dirty_;
  RECT textInputRect_;
  RECT toolTipRect_;
  std::string toolTip_;
  std::string title_;
  cairo_surface_t* surface_ = nullptr;
  cairo_surface_t* composed_ = nullptr;  // surface_ with the children, while there are any
  cairo_t* painting_ = nullptr;
};
