/*
 * Implements the test driver declared beside it. ScopedManualClock swaps in a manual clock and
 * pumps messages after each advance, so timers that became due have run by the time Advance
 * returns. WindowDriver keeps references to a window and its paint manager. It turns control names
 * into centre points after a layout pass and sends mouse, wheel and key input through host_input
 * on the window's HWND, the same route real host input takes. Rendering asks the offscreen host to
 * paint, and pixels are read back from its cairo surface with premultiplied alpha undone.
 * TestWindow attaches the tree its builder returns in InitWindow and logs each notification before
 * passing it on.
 */
#include "platform/toolkit/testing/window_driver.h"

#include <gtest/gtest.h>

#include "platform/toolkit/testing/image_compare.h"
#include "platform/win/message.h"

namespace toolkit::testing {

// ---- clock -----------------------------------------------------------------

ScopedManualClock::ScopedManualClock() { win::SetClockForTesting(&clock_); }

ScopedManualClock::~ScopedManualClock() { win::SetClockForTesting(nullptr); }

// Pumping after moving time lets timers that became due run on this thread before Advance returns,
// so a test need not call Pump itself.
void ScopedManualClock::Advance(std::uint64_t ms) {
  clock_.Advance(ms);
  win::PumpMessages();
}

// ---- driver ----------------------------------------------------------------

WindowDriver::WindowDriver(CWindowWnd& window, CPaintManagerUI& manager) : window_(window), manager_(manager) {}

// Delegates to the two-reference constructor with the window's own paint manager, so the driver
// and the window always share one manager.
WindowDriver::WindowDriver(WindowImplBase& window) : WindowDriver(window, window.GetPaintManager()) {}

// dynamic_cast is used because a window may sit on another kind of host. On a miss the failure is
// recorded and a function-local host built from default params is returned, so the caller still
// gets a reference and the test goes on. Nothing painted there belongs to the window.
OffscreenHost& WindowDriver::Host() const {
  auto* host = dynamic_cast<OffscreenHost*>(window_.GetHost());
  if (!host) {
    ADD_FAILURE() << "the window has no offscreen host";
    static OffscreenHost none(WindowHostParams{});
    return none;
  }
  return *host;
}

// Returns nullptr after recording the failure, so callers must still check the result. The
// templated Find relies on that nullptr passing through dynamic_cast.
CControlUI* WindowDriver::Find(const std::string& name) const {
  CControlUI* control = manager_.FindControl(name);
  if (!control) ADD_FAILURE() << "no control named \"" << name << "\"";
  return control;
}

// Layout runs first, so GetPos gives the current sizes and not those of the last paint. A missing
// name yields (-1, -1). For example, a control at (20,30,120,110) gives (70,70).
POINT WindowDriver::CenterOf(const std::string& name) const {
  manager_.UpdateLayout();
  CControlUI* control = Find(name);
  if (!control) return {-1, -1};
  RECT rc = control->GetPos();
  return {rc.left + rc.Width() / 2, rc.top + rc.Height() / 2};
}

LRESULT WindowDriver::MoveTo(POINT pt) { return SendMouseMove(Hwnd(), pt, 0); }

bool WindowDriver::Click(POINT pt) {
  MoveTo(pt);
  // The button-down result is the hit-test answer. A press that lands outside the client area,
  // such as a caption or a size box, gets no release, and Click reports false.
  if (SendButtonDown(Hwnd(), pt, MouseButton::Left, 0) != HTCLIENT) return false;
  SendButtonUp(Hwnd(), pt, MouseButton::Left, 0);
  return true;
}

// A full click followed by a second press carrying the extra true argument. That press is released
// only if it hits the client area, and the result is true only when both halves hit.
bool WindowDriver::DoubleClick(POINT pt) {
  bool first = Click(pt);
  LRESULT hit = SendButtonDown(Hwnd(), pt, MouseButton::Left, 0, true);
  if (hit == HTCLIENT) SendButtonUp(Hwnd(), pt, MouseButton::Left, 0);
  return first && hit == HTCLIENT;
}

void WindowDriver::RightClick(POINT pt) {
  MoveTo(pt);
  if (SendButtonDown(Hwnd(), pt, MouseButton::Right, 0) == HTCLIENT) SendButtonUp(Hwnd(), pt, MouseButton::Right, 0);
}

// Only hwnd and pt are captured, not this, so the posted task never touches the driver, which may
// be gone by the time the loop runs. The task repeats Click's steps inline.
void WindowDriver::PostClick(POINT pt) {
  HWND hwnd = Hwnd();
  win::PostTask(hwnd, [hwnd, pt] {
    SendMouseMove(hwnd, pt, 0);
    if (SendButtonDown(hwnd, pt, MouseButton::Left, 0) == HTCLIENT) SendButtonUp(hwnd, pt, MouseButton::Left, 0);
  });
}

// One notch is 120 wheel units, the Windows WHEEL_DELTA, so 3 notches send 360 and -1 sends -120.
void WindowDriver::Wheel(POINT pt, int notches) {
  MoveTo(pt);
  SendWheel(Hwnd(), pt, notches * 120, 0);
}

// Sends WM_MOUSEHOVER at once instead of waiting for a hover timer, so tooltips show without
// advancing a clock.
void WindowDriver::Hover(const std::string& name) {
  MoveTo(CenterOf(name));
  win::SendMessage(Hwnd(), WM_MOUSEHOVER, 0, 0);
}

void WindowDriver::Leave() { SendMouseLeave(Hwnd()); }

void WindowDriver::Type(const std::string& utf8) { SendText(Hwnd(), utf8); }

// Modifiers are kept in the host, not in the key message. They are set around the press and
// release, then the earlier state is put back so later input is unaffected. Key('C', MK_CONTROL)
// reaches the control with MK_CONTROL as its key state.
void WindowDriver::Key(UINT virtualKey, WPARAM modifiers) {
  OffscreenHost& host = Host();
  WPARAM before = host.GetModifierState();
  host.SetModifierState(modifiers);
  SendKey(Hwnd(), virtualKey, true);
  SendKey(Hwnd(), virtualKey, false);
  host.SetModifierState(before);
}

void WindowDriver::Pump() const { win::PumpMessages(); }

cairo_surface_t* WindowDriver::Render() {
  Host().Paint(true);
  return Host().Surface();
}

// A null surface short-circuits to false without writing anything.
bool WindowDriver::SavePng(const std::string& path) {
  cairo_surface_t* surface = Render();
  return surface && WritePngAtomically(surface, path);
}

DWORD WindowDriver::PixelAt(POINT pt, bool repaint) {
  cairo_surface_t* surface = repaint ? Render() : Host().Surface();
  if (!surface) return 0;
  // The point is logical and the surface is in device pixels. At scale 2, the point (10,5) reads
  // pixel (20,10). Points off the surface give 0.
  double scale = Host().GetDeviceScale();
  int x = static_cast<int>(pt.x * scale);
  int y = static_cast<int>(pt.y * scale);
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) || y >= cairo_image_surface_get_height(surface))
    return 0;
  // Flushing makes cairo finish pending drawing before the pixel data is read directly.
  cairo_surface_flush(surface);
  const unsigned char* row = cairo_image_surface_get_data(surface) + static_cast<size_t>(y) * cairo_image_surface_get_stride(surface);
  // Cairo's ARGB32 stores each pixel as one native-endian 32-bit word with alpha in the top byte,
  // so a uint32 read gets A, R, G and B by shifting.
  std::uint32_t premultiplied = reinterpret_cast<const std::uint32_t*>(row)[x];
  std::uint32_t a = premultiplied >> 24;
  if (a == 0) return 0;
  // Undoes premultiplication with rounding: (c*255 + a/2)/a. With c=64 and a=128 this is
  // (16320+64)/128 = 128. Fully transparent pixels return 0 before this step, which avoids
  // dividing by zero.
  auto straight = [&](int shift) { return (((premultiplied >> shift) & 0xFF) * 255 + a / 2) / a; };
  return (a << 24) | (straight(16) << 16) | (straight(8) << 8) | straight(0);
}

// ---- test window -----------------------------------------------------------

TestWindow::TestWindow(Builder build, std::string className)
    : build_(std::move(build)), className_(std::move(className)) {}

HWND TestWindow::CreateSized(int width, int height, HWND parent) {
  return Create(parent, className_, WS_POPUP, 0, 0, 0, width, height);
}

// The builder receives the window's own paint manager. A null builder leaves the window with no
// tree attached.
void TestWindow::InitWindow() {
  if (build_) m_PaintManager.AttachDialog(build_(m_PaintManager));
}

void TestWindow::Notify(TNotifyUI& msg) {
  // Recorded before onNotify and the base handler run, so the log has the message even if they
  // change the tree. A notification with no sender is logged as "type:".
  notifications.push_back(msg.sType + ":" + (msg.pSender ? msg.pSender->GetName() : std::string()));
  if (onNotify) onNotify(msg);
  WindowImplBase::Notify(msg);
}

}  // namespace toolkit::testing
