/*
 * Draws a drop shadow around a parent window in a separate layered, click-through popup. A
 * process-wide map from parent handle to CShadowWindow lets ParentProc see the parent's move,
 * size, paint, show, destroy and composition messages. ShadowRoute::Route sends each dispatch
 * through ParentProc once, before the window handles it. Update renders either a scaled image, or
 * BuildShadowBitmap's bitmap built from the RoundRectSpans outline of the parent's corners, into a
 * cairo surface that ShadowWnd copies to the screen. Create does nothing until Initialize has
 * succeeded, and the setters re-render only while the shadow is visible.
 */
#include "ui/shadow_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/toolkit/window_impl_base.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace Quartzlib {

namespace {

inline constexpr DWORD WS_BORDER_STYLE = 0x00800000;
inline constexpr DWORD kShadowStyle = WS_POPUP | WS_BORDER_STYLE | WS_SYSMENU;  // WS_POPUPWINDOW
inline constexpr char kShadowClassName[] = "Hushglow.ShadowWindow.Class";

// Shared by every CShadowWindow. Initialize sets available, and nothing here clears it. shadows
// holds one entry per parent handle, so a later Create for the same parent replaces the earlier
// shadow's entry.
struct ShadowState {
  bool available = false;
  HINSTANCE instance = nullptr;
  CShadowWindow::CompositorProbe probe;
  std::map<HWND, CShadowWindow*> shadows;
};

ShadowState& State() {
  static ShadowState state;
  return state;
}

// With no probe set, a running compositor is assumed, so shadows are offered by default.
bool CompositorRuns() {
  const auto& probe = State().probe;
  return !probe || probe();
}

// Scales each channel by the clamped alpha, as cairo's ARGB32 expects. Example: rgb 0xFF8000 with
// alpha 128 gives r 128, g 64, b 0, that is 0x80804000.
std::uint32_t PremultipliedWord(std::uint32_t rgb, int alpha) {
  auto a = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255));
  std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
}

// Null for a destroyed handle, so callers can stop before touching the window.
CWindowWnd* WindowOf(HWND hwnd) { return win::IsWindow(hwnd) ? CWindowWnd::FromHandle(hwnd) : nullptr; }

// The outline of the parent: its rounded corners, as the host cuts them.
std::vector<ShadowSpan> ParentSpans(CWindowWnd* parent, int width, int height) {
  // The corners are used only while the parent is a WindowImplBase and not maximised. Otherwise
  // the corner stays 0 and every row spans the full width.
  SIZE corner{};
  if (auto* dialog = dynamic_cast<WindowImplBase*>(parent); dialog && !win::IsZoomed(parent->GetHWND()))
    corner = dialog->GetPaintManager().GetRoundCorner();
  return RoundRectSpans(width, height, corner.cx, corner.cy);
}

}  // namespace

// ---- the picture -------------------------------------------------------

std::vector<ShadowSpan> RoundRectSpans(int width, int height, int cx, int cy) {
  // Every row starts as the full span [0, width). Square corners or a non-positive size return
  // that as it is. Rows within ry of the top or bottom get an elliptic inset on both sides.
  // Example with cx = cy = 8: rx = ry = 4, and row 0 (centre 0.5, dy 3.5) gets inset 4 - 4*sqrt(1
  // - 0.7656) ≈ 2.06, rounded to 2, giving [2, width-2]. Row 3 (dy 0.5) gets an inset of about
  // 0.03, rounded to 0.
  std::vector<ShadowSpan> spans(static_cast<size_t>(std::max(height, 0)), ShadowSpan{0, width});
  if (cx <= 0 || cy <= 0 || width <= 0 || height <= 0) return spans;
  double rx = std::min(cx, width) / 2.0;
  double ry = std::min(cy, height) / 2.0;
  for (int y = 0; y < height; ++y) {
    double centre = y + 0.5;
    double dy = 0;
    if (centre < ry) dy = ry - centre;
    else if (centre > height - ry) dy = centre - (height - ry);
    if (dy <= 0) continue;
    double inset = rx - rx * std::sqrt(std::max(0.0, 1.0 - (dy / ry) * (dy / ry)));
    int start = static_cast<int>(std::lround(inset));
    // An inset that meets the middle leaves the row empty, as {width, 0}.
    spans[static_cast<size_t>(y)] = start * 2 >= width ? ShadowSpan{width, 0} : ShadowSpan{start, width - start};
  }
  return spans;
}

std::vector<std::uint32_t> BuildShadowBitmap(int width, int height, const std::vector<ShadowSpan>& parentSpans,
                                             const ShadowParams& params) {
  // S is the reach on each side, K the sharpness and D the darkness. The result is SW x SH
  // premultiplied words, row by row, with the parent's row y lying at bitmap row y + S for any
  // sign of S.
  const int W = width, H = height, S = params.size, K = params.sharpness, D = params.darkness;
  const int ox = params.xOffset, oy = params.yOffset;
  const int SW = W + 2 * S, SH = H + 2 * S;
  if (W <= 0 || H <= 0 || SW <= 0 || SH <= 0) return {};
  std::vector<std::uint32_t> pixels(static_cast<size_t>(SW) * SH, 0);
  const ShadowSpan empty{W, 0};
  auto parentSpan = [&](int y) { return y < static_cast<int>(parentSpans.size()) ? parentSpans[y] : empty; };

  // Anchor rows: the parent's spans moved by S both ways, one empty row
  // above and below so the erosion can look at neighbours.
  const int N = std::max(H, SH);
  // N = max(H, SH) fits both positive and negative S. Index 0 and N+1 stay empty as padding, so
  // the erosion below can read j-1 and j+1 without bounds checks.
  std::vector<ShadowSpan> anchors(static_cast<size_t>(N) + 2, empty);
  for (int y = 0; y < H; ++y) {
    ShadowSpan span = parentSpan(y);
    int row = 1 + std::max(S, 0) + y;
    if (!span.Empty() && row <= N) anchors[row] = {span.start + S, span.end + S};
  }
  // A sharper edge than the reach: shrink the outline first.
  for (int round = 0; round < K - S; ++round) {
    std::vector<ShadowSpan> next = anchors;
    for (int j = 1; j <= N; ++j) {
      next[j].start = std::max({anchors[j - 1].start, anchors[j].start, anchors[j + 1].start}) + 1;
      next[j].end = std::min({anchors[j - 1].end, anchors[j].end, anchors[j + 1].end}) - 1;
    }
    anchors = std::move(next);
  }

  // The kernel: solid within the core radius, falling off linearly to the
  // kernel radius.
  const int KR = std::max(S, K);
  const int CR = S > K ? S - K : 0;
  const int side = 2 * KR + 1;
  std::vector<std::uint32_t> kernel(static_cast<size_t>(side) * side, 0);
  for (int ky = 0; ky < side; ++ky) {
    for (int kx = 0; kx < side; ++kx) {
      double d = std::hypot(kx - KR, ky - KR);
      int alpha = 0;
      if (d < CR) alpha = D;
      else if (d <= KR) alpha = static_cast<int>((1.0 - (d - CR) / (K + 1)) * D);
      kernel[static_cast<size_t>(ky) * side + kx] = PremultipliedWord(params.color, alpha);
    }
  }

  // Maps bitmap row i to its anchors index, the inverse of the row placement above: j = i + 1 for
  // S >= 0, and j = i + 1 - S for S < 0.
  const int rowShift = 1 + std::max(-S, 0);
  auto anchor = [&](int i) {
    int j = i + rowShift;
    return j >= 0 && j < static_cast<int>(anchors.size()) ? anchors[j] : empty;
  };
  // Takes the larger word where kernels overlap, so the order of stamping does not matter. Every
  // kernel word has the same colour scaled by its alpha, so the larger word is the darker one.
  auto stamp = [&](int cx, int cy) {
    for (int ky = 0; ky < side; ++ky) {
      int y = cy - KR + ky;
      if (y < 0 || y >= SH) continue;
      for (int kx = 0; kx < side; ++kx) {
        int x = cx - KR + kx;
        if (x < 0 || x >= SW) continue;
        std::uint32_t& pixel = pixels[static_cast<size_t>(y) * SW + x];
        pixel = std::max(pixel, kernel[static_cast<size_t>(ky) * side + kx]);
      }
    }
  };
  // Overwrites rather than taking the maximum. It is clipped to the bitmap, and rows outside it
  // are ignored.
  auto fill = [&](int i, int from, int to, std::uint32_t word) {
    if (i < 0 || i >= SH) return;
    from = std::max(from, 0);
    to = std::min(to, SW);
    for (int x = from; x < to; ++x) pixels[static_cast<size_t>(i) * SW + x] = word;
  };

  // The blurred edge: the kernel along the outline's left and right runs.
  for (int i = KR; i <= SH - KR - 1; ++i) {
    ShadowSpan span = anchor(i);
    if (span.Empty()) continue;
    ShadowSpan above = anchor(i - 1), below = anchor(i + 1);
    int leadEnd = std::min(std::max(above.start, below.start) + 1, span.end);
    for (int x = span.start; x < leadEnd; ++x) stamp(x, i);
    int trailStart = std::max(leadEnd, std::min(above.end, below.end) - 1);
    for (int x = trailStart; x < span.end; ++x) stamp(x, i);
  }

  // The solid core, cleared where the parent lies.
  const std::uint32_t core = PremultipliedWord(params.color, D);
  // The rows run over the inner band plus the rows the offset parent covers, so that the parent's
  // area is also cleared close to the edges.
  const int firstRow = std::min(KR, std::max(S - oy, 0));
  const int endRow = std::max(SH - KR, std::min(H + S - oy, H + 2 * S));
  for (int i = firstRow; i < endRow; ++i) {
    ShadowSpan span = anchor(i);
    // The shadow window sits at the parent's top + oy - S, so bitmap row i shows the parent's row
    // i - S + oy. The column shift d = S - ox works the same way, for example 7 for S = 10, ox =
    // 3.
    int y = i - S + oy;
    if (y < 0 || y >= H) {
      fill(i, span.start, span.end, core);
      continue;
    }
    ShadowSpan parent = parentSpan(y);
    int d = S - ox;
    fill(i, span.start, std::min(parent.start + d, span.end), core);
    // The part of the row under the parent is set to 0, fully transparent, between the solid runs
    // on its left and right.
    fill(i, std::max(parent.start + d, 0), std::min(parent.end + d, SW), 0);
    fill(i, std::max(parent.end + d, span.start), span.end, core);
  }
  return pixels;
}

// ---- the shadow window ---------------------------------------------------

// A click-through window that shows the last rendered picture as it is
// (per-pixel alpha).
class CShadowWindow::ShadowWnd : public CWindowWnd {
 public:
  explicit ShadowWnd(CShadowWindow& owner) : owner_(owner) {}
  std::string GetWindowClassName() const override { return kShadowClassName; }

 protected:
  // The SOURCE operator makes the picture's alpha replace what is in the window instead of
  // blending over it. With no picture yet, the window is cleared to transparent. EndPaint is
  // called even when BeginPaint gave no context.
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg != WM_PAINT) return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    IWindowHost* host = GetHost();
    if (!host) return 0;
    RECT rcPaint;
    if (cairo_t* cr = host->BeginPaint(rcPaint)) {
      cairo_save(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      if (owner_.m_pPicture) cairo_set_source_surface(cr, owner_.m_pPicture, 0, 0);
      else cairo_set_source_rgba(cr, 0, 0, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    host->EndPaint();
    return 0;
  }

 private:
  CShadowWindow& owner_;
};

CShadowWindow::CShadowWindow() = default;

// Erases its map entry only while the entry still points here, since a later Create for the same
// parent may have replaced it. The window is destroyed before the picture it paints from is freed.
CShadowWindow::~CShadowWindow() {
  if (m_hParent) {
    auto& shadows = State().shadows;
    if (auto it = shadows.find(m_hParent); it != shadows.end() && it->second == this) shadows.erase(it);
  }
  m_hWnd.reset();
  if (m_pPicture) cairo_surface_destroy(m_pPicture);
}

// Once it has succeeded, later calls return true without probing again. A failed probe leaves the
// shadows unavailable, and a later call probes again.
bool CShadowWindow::Initialize(HINSTANCE hInstance) {
  ShadowState& state = State();
  if (state.available) return true;
  if (!CompositorRuns()) return false;
  state.available = true;
  state.instance = hInstance;
  return true;
}

bool CShadowWindow::IsAvailable() { return State().available; }

void CShadowWindow::SetCompositorProbe(CompositorProbe probe) { State().probe = std::move(probe); }

void CShadowWindow::Create(HWND hParentWnd, ParentHandler previous) {
  if (!State().available || !win::IsWindow(hParentWnd) || m_hWnd) return;
  // The handler first: from the map entry on, the parent's messages come here.
  m_OriParentProc = std::move(previous);
  State().shadows[hParentWnd] = this;
  m_hParent = hParentWnd;
  m_hWnd = std::make_unique<ShadowWnd>(*this);
  // Created with no size at 0,0. Update sizes and places it, and the layered, transparent extended
  // styles let clicks pass through.
  m_hWnd->Create(hParentWnd, "", kShadowStyle, WS_EX_LAYERED | WS_EX_TRANSPARENT, 0, 0, 0, 0);
  m_Status = SS_ENABLED;
  SyncVisibility(hParentWnd);
}

HWND CShadowWindow::GetShadowHwnd() const { return m_hWnd ? m_hWnd->GetHWND() : nullptr; }

bool CShadowWindow::SetSize(int size) {
  // Accepts -20 to 20. Update adds 2 * size to each side, so a negative size gives a picture
  // smaller than the parent.
  if (size < -20 || size > 20) return false;
  m_nSize = static_cast<std::int8_t>(size);
  RenderIfVisible(m_hParent);
  return true;
}

bool CShadowWindow::SetSharpness(unsigned sharpness) {
  if (sharpness > 20) return false;
  m_nSharpness = static_cast<std::uint8_t>(sharpness);
  RenderIfVisible(m_hParent);
  return true;
}

bool CShadowWindow::SetDarkness(unsigned darkness) {
  if (darkness > 255) return false;
  m_nDarkness = static_cast<std::uint8_t>(darkness);
  RenderIfVisible(m_hParent);
  return true;
}

bool CShadowWindow::SetPosition(int x, int y) {
  if (x < -20 || x > 20 || y < -20 || y > 20) return false;
  m_nxOffset = static_cast<std::int8_t>(x);
  m_nyOffset = static_cast<std::int8_t>(y);
  RenderIfVisible(m_hParent);
  return true;
}

bool CShadowWindow::SetColor(std::uint32_t rgb) {
  m_Color = rgb & 0xFFFFFF;
  RenderIfVisible(m_hParent);
  return true;
}

void CShadowWindow::SetImage(int size, const std::string& path) {
  // Switches this shadow to image mode, which nothing here switches off. It drops any decoded
  // image so that the next Update decodes the new path. A size outside -40 to 40 keeps the image
  // but changes neither the size nor the picture now.
  m_sImagePath = path;
  m_pImage.reset();
  m_bHasImage = true;
  if (size >= -40 && size <= 40) {
    m_nSize = static_cast<std::int8_t>(size);
    RenderIfVisible(m_hParent);
  }
}

void CShadowWindow::RenderIfVisible(HWND hParent) {
  // While the shadow is hidden only the setting is stored. SyncVisibility renders it again when
  // the shadow is shown.
  if (hParent && (m_Status & SS_VISABLE)) Update(hParent);
}

void CShadowWindow::SyncVisibility(HWND hParent) {
  // Clears every bit but SS_ENABLED and rebuilds the rest. The shadow is visible only for a shown
  // parent that is neither minimised nor maximised, while the compositor runs.
  m_Status &= SS_ENABLED;
  if ((m_Status & SS_ENABLED) && win::IsWindowVisible(hParent)) {
    m_Status |= SS_PARENTVISIBLE;
    if (!win::IsIconic(hParent) && !win::IsZoomed(hParent) && CompositorRuns()) m_Status |= SS_VISABLE;
  }
  if (!m_hWnd) return;
  if (m_Status & SS_VISABLE) {
    m_hWnd->ShowWindow(true, false);
    Update(hParent);
  } else {
    m_hWnd->ShowWindow(false);
  }
}

void CShadowWindow::MoveShadow(HWND hParent) {
  CWindowWnd* parent = WindowOf(hParent);
  if (!parent || !m_hWnd) return;
  RECT rc = parent->GetWindowRect();
  // Keeps the size and uses Update's position formula, so the last picture stays aligned. Example:
  // a parent at (100,200) with offsets (2,3) and size 10 puts the shadow at (92,193).
  m_hWnd->SetWindowPos(nullptr, rc.left + m_nxOffset - m_nSize, rc.top + m_nyOffset - m_nSize, -1, -1,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CShadowWindow::Update(HWND hParent) {
  CWindowWnd* parent = WindowOf(hParent);
  if (!parent || !m_hWnd || !win::IsWindow(m_hWnd->GetHWND())) return;
  RECT rc = parent->GetWindowRect();
  const int W = rc.Width(), H = rc.Height();
  const int SW = W + 2 * m_nSize, SH = H + 2 * m_nSize;
  if (W <= 0 || H <= 0 || SW <= 0 || SH <= 0) return;  // keeps the last picture
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SW, SH);
  if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(picture);
    return;
  }
  if (m_bHasImage) {
    // The path is exchanged out so that the image is decoded only once and later renders reuse
    // m_pImage. A failed decode leaves the new surface transparent, as cairo creates it zeroed.
    if (!m_sImagePath.empty()) m_pImage = toolkit::DecodeImageFile(std::exchange(m_sImagePath, {}), std::nullopt);
    if (m_pImage) {
      cairo_t* cr = cairo_create(picture);
      cairo_scale(cr, static_cast<double>(SW) / m_pImage->pixelWidth, static_cast<double>(SH) / m_pImage->pixelHeight);
      cairo_set_source_surface(cr, m_pImage->surface, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
      cairo_paint(cr);
      cairo_destroy(cr);
    }
  } else {
    ShadowParams params{m_nSize, m_nSharpness, m_nDarkness, m_Color, m_nxOffset, m_nyOffset};
    std::vector<std::uint32_t> pixels = BuildShadowBitmap(W, H, ParentSpans(parent, W, H), params);
    // cairo requires a flush before its data is written directly and mark_dirty afterwards. The
    // rows are copied one at a time because the stride can exceed SW * 4.
    cairo_surface_flush(picture);
    unsigned char* data = cairo_image_surface_get_data(picture);
    int stride = cairo_image_surface_get_stride(picture);
    for (int y = 0; y < SH && !pixels.empty(); ++y)
      std::memcpy(data + static_cast<size_t>(y) * stride, &pixels[static_cast<size_t>(y) * SW],
                  static_cast<size_t>(SW) * 4);
    cairo_surface_mark_dirty(picture);
  }
  if (m_pPicture) cairo_surface_destroy(m_pPicture);
  m_pPicture = picture;
  ++m_nRenders;
  m_hWnd->SetWindowPos(nullptr, rc.left + m_nxOffset - m_nSize, rc.top + m_nyOffset - m_nSize, SW, SH,
                       SWP_NOZORDER | SWP_NOACTIVATE);
  // Invalidates the whole shadow window so that ShadowWnd repaints it from the new picture.
  if (IWindowHost* host = m_hWnd->GetHost()) host->InvalidateRect({0, 0, SW, SH});
}

bool ShadowRoute::Route(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  // A serial of 0 means no dispatch is in progress, so nothing is routed. The serial is recorded
  // for the length of ParentProc, so a re-entry for the same dispatch returns false, and then it
  // is erased so the list holds only dispatches still running.
  std::uint64_t dispatch = toolkit::CurrentDispatchSerial();
  if (dispatch == 0 || !CShadowWindow::IsSubclassed(hwnd)) return false;
  if (std::find(m_routedDispatches.begin(), m_routedDispatches.end(), dispatch) != m_routedDispatches.end())
    return false;  // the shadow has seen it; the window handles it now
  m_routedDispatches.push_back(dispatch);
  lRes = CShadowWindow::ParentProc(hwnd, uMsg, wParam, lParam);
  std::erase(m_routedDispatches, dispatch);
  return true;
}

bool CShadowWindow::IsSubclassed(HWND hwnd) { return hwnd && State().shadows.count(hwnd) != 0; }

LRESULT CShadowWindow::ParentProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto& shadows = State().shadows;
  auto it = shadows.find(hwnd);
  // A handle with no shadow returns 0 without calling any handler.
  if (it == shadows.end()) return 0;
  CShadowWindow& shadow = *it->second;
  // Kept by value: WM_NCDESTROY drops the entry before the parent's handling.
  ParentHandler previous = shadow.m_OriParentProc;
  auto callPrevious = [&]() -> LRESULT { return previous ? previous(uMsg, wParam, lParam) : 0; };

  switch (uMsg) {
    case WM_MOVE:
      if (shadow.m_Status & SS_VISABLE) shadow.MoveShadow(hwnd);
      break;
    case WM_SIZE:
      if (shadow.m_Status & SS_ENABLED) {
        // Maximising or minimising hides the shadow. A shadow that was hidden is shown and
        // rendered once the compositor runs. Growing only sets m_bUpdate, shrinking renders at
        // once, and m_WndSize keeps the last lParam for the comparison. Example: 400x500 to
        // 420x500 defers the render to the next WM_PAINT.
        if (wParam == SIZE_MAXIMIZED || wParam == SIZE_MINIMIZED) {
          if (shadow.m_hWnd) shadow.m_hWnd->ShowWindow(false);
          shadow.m_Status &= ~SS_VISABLE;
        } else if (win::IsWindowVisible(hwnd)) {
          shadow.m_Status |= SS_PARENTVISIBLE;
          if (!(shadow.m_Status & SS_VISABLE)) {
            if (CompositorRuns()) {
              shadow.m_Status |= SS_VISABLE;
              shadow.Update(hwnd);
              if (shadow.m_hWnd) shadow.m_hWnd->ShowWindow(true, false);
              shadow.m_bUpdate = true;
            }
          } else if (LOWORD(lParam) > LOWORD(shadow.m_WndSize) || HIWORD(lParam) > HIWORD(shadow.m_WndSize)) {
            // Growing: the parent paints its new area first.
            shadow.m_bUpdate = true;
          } else {
            shadow.Update(hwnd);
          }
        }
        shadow.m_WndSize = lParam;
      }
      break;
    case WM_PAINT:
      if (shadow.m_bUpdate) {
        shadow.Update(hwnd);
        shadow.m_bUpdate = false;
      }
      break;
    case WM_EXITSIZEMOVE:
      if (shadow.m_Status & SS_VISABLE) shadow.Update(hwnd);
      break;
    case WM_SHOWWINDOW:
      if (shadow.m_Status & SS_ENABLED) {
        // The previous handler runs first and its result is returned directly, so it is not called
        // a second time at the end.
        LRESULT result = callPrevious();
        if (!wParam) {
          if (shadow.m_hWnd) shadow.m_hWnd->ShowWindow(false);
          shadow.m_Status &= ~(SS_VISABLE | SS_PARENTVISIBLE);
        } else {
          shadow.m_bUpdate = true;
          shadow.SyncVisibility(hwnd);
        }
        return result;
      }
      break;
    case WM_DESTROY:
      // The shadow window goes with its parent. The map entry stays until WM_NCDESTROY, so the
      // messages still to come arrive here.
      shadow.m_hWnd.reset();
      break;
    case WM_NCDESTROY:
      // After this, it and the shadow's entry are gone. Clearing m_hParent keeps the destructor
      // from searching the map.
      shadows.erase(it);
      shadow.m_hParent = nullptr;
      break;
    case WM_DWMCOMPOSITIONCHANGED:
      // A change in composition re-runs the probe through SyncVisibility, which shows or hides the
      // shadow to match.
      shadow.SyncVisibility(hwnd);
      break;
    default:
      break;
  }
  return callPrevious();
}

}  // namespace Quartzlib
