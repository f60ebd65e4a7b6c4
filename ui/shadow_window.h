// Quartzlib::CShadowWindow: the drop shadow of a dialog. It is a separate,
// click-through layered window owned by the dialog, drawn around it and
// following it as it moves, resizes, shows and hides. The picture is either
// computed (BuildShadowBitmap: a blurred edge around the dialog's outline,
// transparent behind the dialog) or an image stretched over the shadow.
//
// The dialog hands every message to ParentProc first (it stands in for
// subclassing the dialog's window procedure); ParentProc keeps the shadow in
// step and then calls the dialog's own handling (see ZBaseDialog).
//
// Where no compositor runs, per-pixel alpha is not available: Initialize
// then registers nothing, Create does nothing and dialogs go without a
// shadow. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/toolkit/image_cache.h"
#include "platform/toolkit/ui_defs.h"
#include "platform/toolkit/window.h"

namespace Quartzlib {

inline constexpr UINT WM_DWMCOMPOSITIONCHANGED = 0x031E;

// Status bits.
inline constexpr std::uint8_t SS_ENABLED = 0x01;
inline constexpr std::uint8_t SS_VISABLE = 0x02;
inline constexpr std::uint8_t SS_PARENTVISIBLE = 0x04;

// One row of a region: columns start <= x < end. Empty rows are (width, 0).
struct ShadowSpan {
  int start = 0;
  int end = 0;
  bool Empty() const { return start >= end; }
};

struct ShadowParams {
  int size = 0;             // S: reach beyond the parent on every side
  int sharpness = 5;        // K: width of the blurred edge
  int darkness = 150;       // D: alpha of the solid core
  std::uint32_t color = 0;  // 0x00RRGGBB
  int xOffset = 5;
  int yOffset = 5;
};

// The shadow picture of a parent of width x height whose region has the
// given spans (one per parent row): (width + 2S) x (height + 2S) premultiplied
// ARGB words, top row first (the layout of a cairo ARGB32 image).
std::vector<std::uint32_t> BuildShadowBitmap(int width, int height, const std::vector<ShadowSpan>& parentSpans,
                                             const ShadowParams& params);

// Spans of a width x height rectangle with quarter-ellipse corners of
// cx x cy (as a rounded window region); square when either is 0.
std::vector<ShadowSpan> RoundRectSpans(int width, int height, int cx, int cy);

class CShadowWindow {
 public:
  // The parent's own handling, called after the shadow has seen a message.
  using ParentHandler = std::function<LRESULT(UINT, WPARAM, LPARAM)>;
  // Whether per-pixel alpha windows can be shown now (a compositor runs).
  using CompositorProbe = std::function<bool()>;

  CShadowWindow();
  virtual ~CShadowWindow();
  CShadowWindow(const CShadowWindow&) = delete;
  CShadowWindow& operator=(const CShadowWindow&) = delete;

  // Process-wide: looks for layered-window support once; while none is
  // found nothing is registered and later calls look again.
  static bool Initialize(HINSTANCE hInstance);
  static bool IsAvailable();
  // The host installs how it tells whether a compositor runs; without a
  // probe, layered windows are taken as available (the offscreen host
  // draws alpha). Null restores that default.
  static void SetCompositorProbe(CompositorProbe probe);

  // Attaches the shadow to the parent; previous is the parent's handling.
  void Create(HWND hParentWnd, ParentHandler previous);

  bool SetSize(int size);  // -20..20
  bool SetSharpness(unsigned sharpness);  // 0..20
  bool SetDarkness(unsigned darkness);  // 0..255
  bool SetPosition(int x, int y);  // offsets -20..20
  bool SetColor(std::uint32_t rgb);  // 0x00RRGGBB
  // Replaces the image (a file that fails to load leaves the shadow
  // transparent); size in -40..40 also becomes the new size. The file is
  // decoded when the shadow first shows: without a compositor, never.
  void SetImage(int size, const std::string& path);

  // The parent's replacement procedure: false when hwnd has no shadow.
  static bool IsSubclassed(HWND hwnd);
  static LRESULT ParentProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // ---- what tests and hosts look at ----
  HWND GetShadowHwnd() const;
  std::uint8_t GetStatus() const { return m_Status; }
  int GetSize() const { return m_nSize; }
  // The last rendered picture (premultiplied ARGB32; null before the first).
  cairo_surface_t* GetPicture() const { return m_pPicture; }
  int RenderCount() const { return m_nRenders; }
  bool IsUpdatePending() const { return m_bUpdate; }

 private:
  class ShadowWnd;

  void SyncVisibility(HWND hParent);
  void Update(HWND hParent);
  void MoveShadow(HWND hParent);
  void RenderIfVisible(HWND hParent);
  ParentHandler m_OriParentProc;
  std::uint8_t m_Status = 0;
  std::uint8_t m_nDarkness = 150;
  std::uint8_t m_nSharpness = 5;
  std::int8_t m_nSize = 0;
  std::int8_t m_nxOffset = 5;
  std::int8_t m_nyOffset = 5;
  LPARAM m_WndSize = 0;
  bool m_bUpdate = false;
  std::uint32_t m_Color = 0;
  std::string m_sImagePath;     // decoded into m_pImage when it is first drawn
  toolkit::ImagePtr m_pImage;  // the decoded shadow image; null when it failed to load
  bool m_bHasImage = false;     // an image was set: no computed shadow
  std::unique_ptr<ShadowWnd> m_hWnd;
  HWND m_hParent = nullptr;
  cairo_surface_t* m_pPicture = nullptr;
  int m_nRenders = 0;
};

// Gives a window's messages to its shadow first, as a subclassed window
// procedure would. ParentProc calls the window's own handling back with the
// same message; within that window-procedure call Route answers false, so
// the window then handles it itself. One per window; UI thread only.
class ShadowRoute {
 public:
  // True when the message went through the shadow (lRes holds the answer);
  // false when the caller handles it itself.
  bool Route(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

 private:
  // Window-procedure calls now inside the shadow (nested sends get their own).
  std::vector<std::uint64_t> m_routedDispatches;
};

}  // namespace Quartzlib
