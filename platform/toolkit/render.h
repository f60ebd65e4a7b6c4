// Painting helpers on cairo: colours, gradients, borders, text and image
// strings. They know nothing of input or control state; controls decide
// what to paint and call these. Coordinates are logical pixels; the
// host's device scale is already on the cairo target.
#pragma once

#include <cairo.h>

#include <string>

#include "platform/toolkit/image_cache.h"
#include "platform/toolkit/image_string.h"
#include "platform/toolkit/ui_defs.h"

class CPaintManagerUI;

class CRenderEngine {
 public:
  // ARGB colours; an alpha of 0 paints nothing.
  static void DrawColor(cairo_t* cr, const RECT& rc, DWORD color);
  static void DrawGradient(cairo_t* cr, const RECT& rc, DWORD from, DWORD to, bool vertical);
  static void DrawLine(cairo_t* cr, POINT from, POINT to, int size, DWORD color);
  // A border of `size` pixels inside rc.
  static void DrawRect(cairo_t* cr, const RECT& rc, int size, DWORD color);
  // Corners are quarter ellipses of width x height, as Windows rounds them.
  static void DrawRoundRect(cairo_t* cr, const RECT& rc, int size, int width, int height, DWORD color);

  // DrawText with the formats of ui_defs.h (DT_NOPREFIX always applies:
  // '&' is shown as is). The text colour's alpha is ignored, as GDI does.
  // With DT_CALCRECT nothing is drawn and rc becomes the text's extent.
  static void DrawText(cairo_t* cr, CPaintManagerUI* manager, RECT& rc, const std::string& text, DWORD color,
                       int font, UINT style);
  // Size of the text laid out with the style; width limits wrapping and
  // ellipsis (0: no limit).
  static SIZE GetTextSize(CPaintManagerUI* manager, const std::string& text, int font, UINT style, int width = 0);

  // Draws an image string into rcItem; false when it is malformed, the
  // file cannot be used, or its insets do not fit (nothing is drawn).
  static bool DrawImageString(cairo_t* cr, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                              const std::string& imageString);
  // Draws (part of) a decoded picture; source and corner are logical.
  static bool DrawImage(cairo_t* cr, const toolkit::LoadedImage& image, const RECT& dest, const RECT& rcPaint,
                        const toolkit::ImageDrawInfo& info);

  // Adds a rectangle with elliptical corners to the current path.
  static void AddRoundRectPath(cairo_t* cr, double x, double y, double w, double h, double width, double height);
};

// Clips painting to a rectangle (with rounded corners when given) for the
// lifetime of the object.
class CRenderClip {
 public:
  CRenderClip(cairo_t* cr, const RECT& rc, int roundWidth = 0, int roundHeight = 0);
  ~CRenderClip();
  CRenderClip(const CRenderClip&) = delete;
  CRenderClip& operator=(const CRenderClip&) = delete;

 private:
  cairo_t* cr_;
};
