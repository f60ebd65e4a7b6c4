// Test support for windows: a driver that works a toolkit window on the
// offscreen host as a user would (find a control by name, move, click,
// type, press keys, turn the wheel), advances timers on a manual clock and
// renders the window to a picture; and TestWindow, a window whose control
// tree comes from a function. Input goes through host_input.h, the same
// path the GTK host uses.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/host_input.h"
#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/testing/print.h"
#include "platform/toolkit/window_impl_base.h"
#include "platform/win/clock.h"

namespace toolkit::testing {

// Installs a ManualClock for its lifetime; Advance moves time on and runs
// the timers that became due.
class ScopedManualClock {
 public:
  ScopedManualClock();
  ~ScopedManualClock();
  void Advance(std::uint64_t ms);
  win::ManualClock& Clock() { return clock_; }

 private:
  win::ManualClock clock_;
};

class WindowDriver {
 public:
  WindowDriver(CWindowWnd& window, CPaintManagerUI& manager);
  explicit WindowDriver(WindowImplBase& window);

  HWND Hwnd() const { return window_.GetHWND(); }
  OffscreenHost& Host() const;  // the test fails when the window has another host
  CPaintManagerUI& Manager() const { return manager_; }

  // The control named so (any case); records a test failure when missing.
  CControlUI* Find(const std::string& name) const;
  template <typename T>
  T* Find(const std::string& name) const {
    return dynamic_cast<T*>(Find(name));
  }
  POINT CenterOf(const std::string& name) const;  // lays the window out first

  // Mouse. Click presses and releases; it returns false when the press did
  // not reach the client area (the hit test answered something else).
  LRESULT MoveTo(POINT pt);
  bool Click(POINT pt);
  bool Click(std::string_view name) { return Click(CenterOf(std::string(name))); }
  bool DoubleClick(POINT pt);
  void RightClick(POINT pt);
  void RightClick(std::string_view name) { RightClick(CenterOf(std::string(name))); }
  // The same click, posted: returns at once, the click happens when the
  // thread's loop runs next (for clicks that open modal loops).
  void PostClick(POINT pt);
  void PostClick(std::string_view name) { PostClick(CenterOf(std::string(name))); }
  void Wheel(POINT pt, int notches);  // positive: away from the user
  void Hover(const std::string& name);  // rests the mouse on the control
  void Leave();

  // Keyboard: Type sends the text as characters, Key presses and releases
  // one virtual key with the given MK_ modifiers held.
  void Type(const std::string& utf8);
  void Key(UINT virtualKey, WPARAM modifiers = 0);

  // Runs the thread's pending messages and tasks.
  void Pump() const;
  // Paints the whole window and returns its picture (owned by the host).
  cairo_surface_t* Render();
  bool SavePng(const std::string& path);
  // The painted colour at a logical point, as 0xAARRGGBB (straight alpha),
  // after painting the window again unless told not to.
  DWORD PixelAt(POINT pt, bool repaint = true);

 private:
  CWindowWnd& window_;
  CPaintManagerUI& manager_;
};

// A window whose tree a test builds. Every notification is recorded as
// "type:sender name" before the window's own handling runs.
class TestWindow : public WindowImplBase {
 public:
  using Builder = std::function<CControlUI*(CPaintManagerUI&)>;

  explicit TestWindow(Builder build, std::string className = "TestWindow");
  std::string GetWindowClassName() const override { return className_; }

  // Creates the window at (0, 0) with the given client size.
  HWND CreateSized(int width, int height, HWND parent = nullptr);

  std::vector<std::string> notifications;
  std::function<void(TNotifyUI&)> onNotify;  // called after recording

  void Notify(TNotifyUI& msg) override;

 protected:
  void InitWindow() override;

 private:
  Builder build_;
  std::string className_;
};

}  // namespace toolkit::testing
