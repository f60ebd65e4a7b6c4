// IWindowHost: what a toolkit window needs of the system that shows it.
// The toolkit's windows are platform/win message windows (their HWND and
// procedure) plus one host each. The host owns the native surface: it
// places and shows it, paints it when asked, and turns native input into
// the Windows-shaped messages the window's procedure understands
// (host_input.h does that part for every host).
//
// Two hosts exist: the offscreen host (offscreen_host.h), which draws into
// an image and serves tests and headless runs, and the GTK host, a
// library of its own that installs its factory at start-up.
//
// Coordinates are logical pixels; window rectangles are in screen
// coordinates, except a WS_CHILD window's, which are in its parent's client
// coordinates (the window adds the parent's origin where it answers in
// screen coordinates); the client area is the whole window (the toolkit
// draws its own frame). A child shows inside its parent, only while the
// parent shows, above what the parent paints. The host sends WM_SIZE and WM_MOVE once the window has
// its new geometry, and delivers WM_PAINT by calling BeginPaint/EndPaint
// around a SendMessage(WM_PAINT).
#pragma once

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/ui_defs.h"

class IWindowHost {
 public:
  virtual ~IWindowHost() = default;

  // The message window exists (WM_CREATE is about to be sent) / is gone.
  virtual void Attach(HWND hwnd) = 0;
  virtual void Detach() = 0;

  // ---- geometry ----
  virtual RECT GetWindowRect() const = 0;
  virtual void SetWindowRect(const RECT& rc) = 0;
  // Where windows are centred and maximised (the screen less panels).
  virtual RECT GetWorkArea() const = 0;
  virtual double GetDeviceScale() const = 0;

  // ---- state ----
  // An SW_ command (or win::kStateActivate) applied to the window's flags.
  virtual void ApplyShowState(int showCmd) = 0;
  // A disabled window (the owner of a modal dialog) gets no input.
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool IsEnabled() const = 0;
  // For a child: above its siblings (true); false changes nothing.
  virtual void SetTopMost(bool topMost) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // Rounded window corners (quarter ellipses of cx x cy); 0,0: square.
  virtual void SetRoundCorner(SIZE corner) = 0;

  // ---- painting ----
  virtual void InvalidateRect(const RECT& rc) = 0;
  // Only while the host delivers WM_PAINT: the context to paint into,
  // clipped to rcPaint (set here); null when there is nothing to paint.
  virtual cairo_t* BeginPaint(RECT& rcPaint) = 0;
  virtual void EndPaint() = 0;

  // ---- input support ----
  virtual void SetCapture(bool capture) = 0;
  virtual bool HasCapture() const = 0;
  virtual void SetCursor(int cursorId) = 0;  // IDC_ ids
  virtual void SetFocus() = 0;
  virtual WPARAM GetModifierState() const = 0;  // MK_SHIFT | MK_CONTROL | MK_ALT held now
  // Where an input method should show its candidates (client coordinates).
  virtual void SetTextInputRect(const RECT& rc) = 0;
  // Shows the tooltip near rcControl (client coordinates); empty hides it.
  virtual void ShowToolTip(const std::string& text, const RECT& rcControl) = 0;

  // ---- clipboard ----
  virtual void SetClipboardText(const std::string& text) = 0;
  virtual std::string GetClipboardText() = 0;

  // ---- icon ----
  // The window's icon, from PNG files of several sizes (files that cannot
  // be read are left out). Hosts that show no icons ignore it.
  virtual void SetIconFiles(const std::vector<std::string>& /*pngFiles*/) {}
  // The same from PNG pictures in memory (pictures that cannot be decoded
  // are left out).
  virtual void SetIconPictures(const std::vector<std::string>& /*pngPictures*/) {}

  // ---- parent ----
  // A WS_CHILD window moved under another window (its rectangle keeps its
  // numbers, now in the new parent's client coordinates). False when the
  // host cannot show the window there; the window stays where it was.
  virtual bool SetParentWindow(HWND /*parent*/) { return false; }

  // ---- native child widgets ----
  // A widget of the host's own toolkit (a GtkWidget* on the GTK host; the
  // toolkit never looks inside) shown over a rectangle of the client area,
  // above what the window paints: an embedded browser, for one. The host
  // holds a reference while the widget is its child and lets go of it, the
  // widget intact, when the child is removed or the window goes. A child
  // that is clicked takes the keys; a click on the window's own controls
  // (SetFocus) gives them back, and the window hears WM_KILLFOCUS and
  // WM_SETFOCUS as the keys leave and return. Hosts without native widgets
  // (the offscreen one) refuse children and ignore the rest.
  virtual bool AddNativeChild(void* /*widget*/) { return false; }
  virtual void RemoveNativeChild(void* /*widget*/) {}
  // rc in client coordinates; a hidden child that had the keys gives them back.
  virtual void PlaceNativeChild(void* /*widget*/, const RECT& /*rc*/, bool /*visible*/) {}
  virtual void FocusNativeChild(void* /*widget*/) {}
  // The child that has the keys, or null when the window's controls have them.
  virtual void* FocusedNativeChild() const { return nullptr; }
};

struct WindowHostParams {
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // owner, or the parent of a WS_CHILD window
  RECT rect;  // initial window rectangle (screen)
};

using WindowHostFactory = std::function<std::unique_ptr<IWindowHost>(const WindowHostParams&)>;

namespace toolkit {

// Installs the factory every new window gets its host from; null restores
// the offscreen host.
void SetWindowHostFactory(WindowHostFactory factory);
std::unique_ptr<IWindowHost> CreateWindowHost(const WindowHostParams& params);

}  // namespace toolkit
