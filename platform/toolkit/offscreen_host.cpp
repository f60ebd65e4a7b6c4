/*
 * Runs a window that exists only as a cairo image, sized in device pixels from its logical
 * rectangle. Geometry changes go through SetGeometry, which rebuilds the surface on resize and
 * sends WM_MOVE and WM_SIZE to the attached handle. Show commands follow the platform's iconic and
 * zoomed flags. Painting is pulled: InvalidateRect grows dirty_, and Paint sends WM_PAINT, whose
 * handler brackets drawing with BeginPaint and EndPaint. Shown children are then painted and
 * composed over the parent. The work area, device scale, focus and clipboard are file-wide and
 * shared by all hosts.
 */
#include "platform/toolkit/offscreen_host.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/toolkit/render.h"
#include "platform/toolkit/window.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

RECT g_workArea{0, 0, 1920, 1040};
double g_deviceScale = 1.0;
HWND g_focusWindow = nullptr;
std::string g_clipboard;
// Windows of several threads take their places from it at once.
std::atomic<std::uint64_t> g_lastStackOrder{0};

}  // namespace

void OffscreenHost::SetScreen(const RECT& workArea, double deviceScale) {
  g_workArea = workArea;
  // A scale of zero or less falls back to 1.0. Hosts already built keep the scale they copied.
  g_deviceScale = deviceScale > 0 ? deviceScale : 1.0;
}

// Only a WS_CHILD style with a parent makes a child. Each host takes the next stack order, so
// later windows sit above earlier siblings. The surface is made at once, or left null for an empty
// rectangle.
OffscreenHost::OffscreenHost(const WindowHostParams& params)
    : child_((params.style & WS_CHILD) && params.parent),
      stackOrder_(++g_lastStackOrder),
      rect_(params.rect),
      restoreRect_(params.rect),
      scale_(g_deviceScale),
      title_(params.title) {
  MakeSurface();
}

OffscreenHost::~OffscreenHost() {
  if (painting_) cairo_destroy(painting_);
  if (surface_) cairo_surface_destroy(surface_);
  if (composed_) cairo_surface_destroy(composed_);
  if (g_focusWindow && g_focusWindow == hwnd_) g_focusWindow = nullptr;
}

void OffscreenHost::Attach(HWND hwnd) { hwnd_ = hwnd; }

void OffscreenHost::Detach() {
  if (g_focusWindow == hwnd_) g_focusWindow = nullptr;
  hwnd_ = nullptr;
}

RECT OffscreenHost::GetWorkArea() const { return g_workArea; }

void OffscreenHost::MakeSurface() {
  if (surface_) cairo_surface_destroy(surface_);
  surface_ = nullptr;
  if (composed_) cairo_surface_destroy(composed_);
  composed_ = nullptr;
  if (rect_.IsEmpty()) return;
  // Device pixels round up. A 101×50 window at scale 1.5 gets a 152×75 surface (151.5 rounds up to
  // 152). The device scale lets drawing still use logical units.
  int width = static_cast<int>(std::ceil(rect_.Width() * scale_));
  int height = static_cast<int>(std::ceil(rect_.Height() * scale_));
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_set_device_scale(surface_, scale_, scale_);
  dirty_ = {0, 0, rect_.Width(), rect_.Height()};
}

void OffscreenHost::SetGeometry(const RECT& rc, WPARAM sizeKind) {
  // Compares with the old rectangle before replacing it. Only a real change rebuilds the surface
  // or sends WM_MOVE, but a kind other than SIZE_RESTORED always sends WM_SIZE.
  bool moved = rc.left != rect_.left || rc.top != rect_.top;
  bool resized = rc.Width() != rect_.Width() || rc.Height() != rect_.Height();
  rect_ = rc;
  if (resized) MakeSurface();
  if (!hwnd_) return;
  if (moved) win::SendMessage(hwnd_, WM_MOVE, 0, MAKELPARAM(rc.left, rc.top));
  if (resized || sizeKind != SIZE_RESTORED)
    win::SendMessage(hwnd_, WM_SIZE, sizeKind, MAKELPARAM(rc.Width(), rc.Height()));
}

void OffscreenHost::SetWindowRect(const RECT& rc) {
  if (maximized_) {
    restoreRect_ = rc;  // takes effect on restore, as on a desktop
    return;
  }
  SetGeometry(rc, SIZE_RESTORED);
}

// Compares the platform's flags with the cached minimized_ and maximized_ and acts out the
// difference. For example, un-minimising while still maximised sends WM_SIZE with SIZE_MAXIMIZED
// and the current size. Becoming maximised saves rect_ in restoreRect_ and fills the work area.
// Minimising returns early, so a maximise flag set in the same step is only acted on by a later
// call.
void OffscreenHost::ApplyShowState(int showCmd) {
  // A child only shows or hides, which its parent's picture follows.
  if (!hwnd_ || showCmd == win::kStateActivate || child_) return;
  // The platform has already set the flags; follow them.
  bool nowMinimized = win::IsIconic(hwnd_);
  bool nowMaximized = win::IsZoomed(hwnd_);
  if (nowMinimized != minimized_) {
    minimized_ = nowMinimized;
    if (minimized_) {
      win::SendMessage(hwnd_, WM_SIZE, SIZE_MINIMIZED, 0);
      return;
    }
    // When the maximised state changes too, SetGeometry below sends the WM_SIZE, so it is not sent
    // twice.
    if (nowMaximized == maximized_)
      win::SendMessage(hwnd_, WM_SIZE, maximized_ ? SIZE_MAXIMIZED : SIZE_RESTORED,
                       MAKELPARAM(rect_.Width(), rect_.Height()));
  }
  if (nowMaximized && !maximized_) {
    maximized_ = true;
    restoreRect_ = rect_;
    SetGeometry(g_workArea, SIZE_MAXIMIZED);
  } else if (!nowMaximized && maximized_) {
    maximized_ = false;
    SetGeometry(restoreRect_, SIZE_RESTORED);
  }
}

void OffscreenHost::SetRoundCorner(SIZE corner) {
  if (corner == corner_) return;
  corner_ = corner;
  InvalidateRect({0, 0, rect_.Width(), rect_.Height()});
}

void OffscreenHost::InvalidateRect(const RECT& rc) {
  RECT visible;
  // Keeps only the part inside the window. A rectangle wholly outside leaves dirty_ unchanged, and
  // the union grows to cover every pending area.
  if (IntersectRect(&visible, rc, {0, 0, rect_.Width(), rect_.Height()})) dirty_ = UnionRect(dirty_, visible);
}

cairo_t* OffscreenHost::BeginPaint(RECT& rcPaint) {
  // Returns null when there is no surface, nothing dirty, or a paint already open. Otherwise the
  // dirty area is handed over and cleared, so invalidations made while drawing collect for the
  // next pass.
  if (!surface_ || dirty_.IsEmpty() || painting_) return nullptr;
  rcPaint = dirty_;
  dirty_ = {};
  painting_ = cairo_create(surface_);
  if (corner_.cx > 0 || corner_.cy > 0) {
    // Outside the rounded outline the window is see-through.
    cairo_save(painting_);
    cairo_set_operator(painting_, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(painting_, rcPaint.left, rcPaint.top, rcPaint.Width(), rcPaint.Height());
    cairo_fill(painting_);
    cairo_restore(painting_);
    CRenderEngine::AddRoundRectPath(painting_, 0, 0, rect_.Width(), rect_.Height(), corner_.cx, corner_.cy);
    cairo_clip(painting_);
  }
  return painting_;
}

void OffscreenHost::EndPaint() {
  if (!painting_) return;
  cairo_destroy(painting_);
  painting_ = nullptr;
  // Flushing makes the drawn pixels visible to code that reads the image data through Surface().
  cairo_surface_flush(surface_);
}

void OffscreenHost::Paint(bool full) {
  if (full) InvalidateRect({0, 0, rect_.Width(), rect_.Height()});
  if (hwnd_ && !dirty_.IsEmpty()) win::SendMessage(hwnd_, WM_PAINT, 0, 0);
  std::vector<OffscreenHost*> children = ShownChildren();
  for (OffscreenHost* child : children) child->Paint(full);
  // Painting may have made or closed windows: look again.
  Compose(ShownChildren());
}

std::vector<OffscreenHost*> OffscreenHost::ShownChildren() const {
  std::vector<OffscreenHost*> children;
  if (!hwnd_) return children;
  for (HWND hwnd : win::GetChildren(hwnd_)) {
    CWindowWnd* window = CWindowWnd::FromHandle(hwnd);
    auto* host = window ? dynamic_cast<OffscreenHost*>(window->GetHost()) : nullptr;
    if (host && host->child_ && win::HasVisibleFlag(hwnd)) children.push_back(host);
  }
  // Sorts by ascending stack order, so later entries paint over earlier ones.
  std::sort(children.begin(), children.end(),
            [](const OffscreenHost* a, const OffscreenHost* b) { return a->stackOrder_ < b->stackOrder_; });
  return children;
}

void OffscreenHost::Compose(const std::vector<OffscreenHost*>& children) {
  if (children.empty() || !surface_) {
    if (composed_) cairo_surface_destroy(composed_);
    composed_ = nullptr;
    return;
  }
  if (!composed_) {
    composed_ = cairo_surface_create_similar_image(surface_, CAIRO_FORMAT_ARGB32,
                                                   cairo_image_surface_get_width(surface_),
                                                   cairo_image_surface_get_height(surface_));
    cairo_surface_set_device_scale(composed_, scale_, scale_);
  }
  cairo_t* cr = cairo_create(composed_);
  // SOURCE copies the parent's pixels, transparency included, over the last composition. OVER then
  // blends each child at its rectangle's left and top, clipped to the parent's logical bounds.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface_, 0, 0);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_rectangle(cr, 0, 0, rect_.Width(), rect_.Height());
  cairo_clip(cr);
  for (OffscreenHost* child : children) {
    cairo_surface_t* picture = child->Surface();
    if (!picture) continue;
    cairo_set_source_surface(cr, picture, child->rect_.left, child->rect_.top);
    cairo_paint(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(composed_);
}

void OffscreenHost::SetTopMost(bool topMost) {
  topMost_ = topMost;
  // Only a child is reordered: becoming topmost lifts it above all siblings so far. Clearing
  // topmost keeps its place.
  if (topMost && child_) stackOrder_ = ++g_lastStackOrder;
}

bool OffscreenHost::SetParentWindow(HWND parent) {
  if (!child_ || !parent) return false;
  // Newly under a parent: above the children it already has.
  stackOrder_ = ++g_lastStackOrder;
  return true;
}

void OffscreenHost::SetFocus() { g_focusWindow = hwnd_; }

bool OffscreenHost::HasFocus() const { return hwnd_ && g_focusWindow == hwnd_; }

void OffscreenHost::ShowToolTip(const std::string& text, const RECT& rcControl) {
  toolTip_ = text;
  toolTipRect_ = text.empty() ? RECT{} : rcControl;
}

void OffscreenHost::SetClipboardText(const std::string& text) { g_clipboard = text; }

std::string OffscreenHost::GetClipboardText() { return g_clipboard; }
