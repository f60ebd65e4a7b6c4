/*
 * Turns ARGB colours, lines, borders, text and image strings into cairo drawing calls. Text goes
 * through BuildLayout, which maps DrawText style flags onto a Pango layout. When there is no
 * target, measuring uses one shared 1x1 context, and GetTextSize is DrawText run with DT_CALCRECT.
 * An image string is resolved through the paint manager and split into nine-slice pieces. Each
 * piece is drawn by DrawPiece, which maps logical source rectangles to the image's pixel scale.
 * CRenderClip brackets painting in a cairo save/restore pair, so its clip ends with its lifetime.
 */
#include "platform/toolkit/render.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/toolkit/fonts.h"
#include "platform/toolkit/paint_manager.h"

namespace {

// Red, green and blue come from bits 16-23, 8-15 and 0-7, and alpha from the top byte. With
// useAlpha false the colour is painted opaque whatever its alpha.
void SetColor(cairo_t* cr, DWORD argb, bool useAlpha = true) {
  double a = useAlpha ? ((argb >> 24) & 0xFF) / 255.0 : 1.0;
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0, a);
}

// Only the alpha byte matters: 0x00FF0000 counts as transparent, 0x01000000 does not.
bool Transparent(DWORD argb) { return (argb >> 24) == 0; }

// ---- text ---------------------------------------------------------------

std::string TextForStyle(const std::string& text, UINT style) {
  // "\r\n" and a lone "\r" both become "\n"; with DT_SINGLELINE every line break becomes a space,
  // so "a\r\nb" shows as "a b".
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      c = '\n';
    }
    if (c == '\n' && (style & DT_SINGLELINE)) c = ' ';
    result.push_back(c);
  }
  return result;
}

cairo_font_options_t* CrispFontOptions() {
  // Created once on first use and never destroyed; every layout shares it.
  static cairo_font_options_t* options = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    return o;
  }();
  return options;
}

// Owns the reference from pango_cairo_create_layout and drops it on destruction, so callers never
// unref the layout themselves.
struct TextLayout {
  PangoLayout* layout = nullptr;
  int width = 0;  // logical extent in pixels
  int height = 0;
  ~TextLayout() {
    if (layout) g_object_unref(layout);
  }
};

// Lays the text out as DrawText would inside a box `boxWidth` wide and
// `boxHeight` high (0: unlimited).
void BuildLayout(TextLayout& out, cairo_t* cr, const TFontInfo& font, const std::string& text, UINT style,
                 int boxWidth, int boxHeight) {
  toolkit::EnsureFontConfiguration();
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoContext* context = pango_layout_get_context(layout);
  pango_context_set_language(context, toolkit::TextLanguage());
  pango_cairo_context_set_font_options(context, CrispFontOptions());
  // The layout caches context settings, so after the language and font options change it must be
  // told to pick them up before the font and text are set.
  pango_layout_context_changed(layout);
  pango_layout_set_font_description(layout, font.GetDescription());
  if (font.bUnderline) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout, attrs);
    // The layout keeps its own reference to the list, so the local one is released here.
    pango_attr_list_unref(attrs);
  }
  std::string shown = TextForStyle(text, style);
  pango_layout_set_text(layout, shown.c_str(), static_cast<int>(shown.size()));

  bool wrap = (style & DT_WORDBREAK) && !(style & DT_SINGLELINE);
  bool ellipsis = (style & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) != 0;
  // Width is set only when the box is wider than 0 and wrapping or ellipsis is asked for;
  // otherwise the layout keeps an unset width, which DrawText checks later to align the block
  // itself.
  if (boxWidth > 0 && (wrap || ellipsis)) {
    pango_layout_set_width(layout, boxWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    if (ellipsis) {
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
      // A height limit is given only for wrapped text with ellipsis, so Pango can cut after the
      // last line that fits the box.
      if (wrap && boxHeight > 0) pango_layout_set_height(layout, boxHeight * PANGO_SCALE);
    }
  }
  PangoAlignment align = (style & DT_CENTER) ? PANGO_ALIGN_CENTER : (style & DT_RIGHT) ? PANGO_ALIGN_RIGHT
                                                                                        : PANGO_ALIGN_LEFT;
  pango_layout_set_alignment(layout, align);
  PangoRectangle logical;
  // Logical extents include line spacing and are what DT_CALCRECT reports.
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  out.layout = layout;
  out.width = logical.width;
  out.height = logical.height;
}

const TFontInfo& FontOf(CPaintManagerUI* manager, int font) {
  // Without a manager, a default-constructed font is used, so measuring still works.
  static const TFontInfo fallback;
  return manager ? manager->GetFontInfo(font) : fallback;
}

cairo_t* MeasuringContext() {
  static cairo_t* cr = [] {
    // The context keeps its own reference to the surface, so destroying the local one here leaves
    // the surface alive for as long as the context lives.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* c = cairo_create(surface);
    cairo_surface_destroy(surface);
    return c;
  }();
  return cr;
}

// ---- images -------------------------------------------------------------

RECT ScaledRect(const RECT& rc, int scale) {
  // Logical coordinates times the image's scale give pixel coordinates in the decoded surface.
  return {rc.left * scale, rc.top * scale, rc.right * scale, rc.bottom * scale};
}

void DrawPiece(cairo_t* cr, const toolkit::LoadedImage& image, const RECT& source, const RECT& dest, bool tiled,
               int fade) {
  RECT px = ScaledRect(source, image.scale);
  cairo_surface_t* part = cairo_surface_create_for_rectangle(image.surface, px.left, px.top, px.Width(), px.Height());
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
  // Tiled pieces keep the image's own scale, so the pattern repeats at natural size; stretched
  // pieces map the whole source onto dest. For example, a 10-pixel logical source at scale 2 is 20
  // pixels, and onto a 40-wide dest it gives sx = 0.5.
  double sx = tiled ? image.scale : static_cast<double>(px.Width()) / dest.Width();
  double sy = tiled ? image.scale : static_cast<double>(px.Height()) / dest.Height();
  cairo_matrix_t matrix;
  cairo_matrix_init_scale(&matrix, sx, sy);
  // The pattern matrix maps user space to pattern space, so the dest origin is shifted to 0 before
  // scaling.
  cairo_matrix_translate(&matrix, -dest.left, -dest.top);
  cairo_pattern_set_matrix(pattern, &matrix);
  // PAD repeats edge pixels instead of fading to transparent where filtering samples past the
  // sub-surface border.
  cairo_pattern_set_extend(pattern, tiled ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  double deviceScale = 1;
  cairo_surface_get_device_scale(cairo_get_target(cr), &deviceScale, nullptr);
  // Nearest-neighbour filtering is used only when each image pixel lands on exactly one device
  // pixel; any stretch or scale mismatch gets smooth filtering.
  bool pixelExact = sx == image.scale && sy == image.scale && deviceScale == image.scale;
  cairo_pattern_set_filter(pattern, pixelExact ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  cairo_save(cr);
  cairo_rectangle(cr, dest.left, dest.top, dest.Width(), dest.Height());
  cairo_clip(cr);
  cairo_set_source(cr, pattern);
  // A fade of 255 or more paints at full opacity; lower values scale the alpha, so 128 paints at
  // about half.
  if (fade >= 255)
    cairo_paint(cr);
  else
    cairo_paint_with_alpha(cr, fade / 255.0);
  cairo_restore(cr);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(part);
}

}  // namespace

void CRenderEngine::DrawColor(cairo_t* cr, const RECT& rc, DWORD color) {
  if (Transparent(color) || rc.IsEmpty()) return;
  SetColor(cr, color);
  cairo_rectangle(cr, rc.left, rc.top, rc.Width(), rc.Height());
  cairo_fill(cr);
}

void CRenderEngine::DrawGradient(cairo_t* cr, const RECT& rc, DWORD from, DWORD to, bool vertical) {
  if (rc.IsEmpty()) return;
  cairo_pattern_t* gradient = vertical ? cairo_pattern_create_linear(0, rc.top, 0, rc.bottom)
                                       : cairo_pattern_create_linear(rc.left, 0, rc.right, 0);
  auto stop = [&](double offset, DWORD c) {
    cairo_pattern_add_color_stop_rgba(gradient, offset, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                      (c & 0xFF) / 255.0, ((c >> 24) & 0xFF) / 255.0);
  };
  stop(0, from);
  stop(1, to);
  cairo_set_source(cr, gradient);
  cairo_rectangle(cr, rc.left, rc.top, rc.Width(), rc.Height());
  cairo_fill(cr);
  cairo_pattern_destroy(gradient);
}

void CRenderEngine::DrawLine(cairo_t* cr, POINT from, POINT to, int size, DWORD color) {
  if (Transparent(color) || size <= 0) return;
  SetColor(cr, color);
  cairo_set_line_width(cr, size);
  // Pixel centres, so a one-pixel line covers exactly one row or column.
  double half = size % 2 ? 0.5 : 0.0;
  cairo_move_to(cr, from.x + half, from.y + half);
  cairo_line_to(cr, to.x + half, to.y + half);
  cairo_stroke(cr);
}

void CRenderEngine::DrawRect(cairo_t* cr, const RECT& rc, int size, DWORD color) {
  if (Transparent(color) || size <= 0 || rc.IsEmpty()) return;
  SetColor(cr, color);
  cairo_rectangle(cr, rc.left, rc.top, rc.Width(), rc.Height());
  cairo_rectangle(cr, rc.left + size, rc.top + size, std::max(0, rc.Width() - 2 * size),
                  std::max(0, rc.Height() - 2 * size));
  // Even-odd filling of the outer and inner rectangles leaves only the band between them; the
  // inner one is clamped to 0 so a border wider than half the box fills it solid.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(cr);
  // The fill rule stays set on the context, so the default is put back for later callers.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void CRenderEngine::AddRoundRectPath(cairo_t* cr, double x, double y, double w, double h, double width,
                                     double height) {
  // Radii are half the given corner size, clamped to half the box; a zero radius on either axis
  // falls back to a plain rectangle.
  double rx = std::min(width / 2, w / 2);
  double ry = std::min(height / 2, h / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  auto corner = [&](double cx, double cy, double from, double to) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A unit arc scaled by rx and ry becomes a quarter ellipse; the save/restore keeps that scale
    // off later path segments and the stroke.
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, to);
    cairo_restore(cr);
  };
  // Starts a new sub-path so the first arc is not joined by a line to whatever current point the
  // path already has.
  cairo_new_sub_path(cr);
  // Corners go clockwise from top-right; cairo adds the straight edges between arcs and close_path
  // adds the last one.
  corner(x + w - rx, y + ry, -M_PI / 2, 0);
  corner(x + w - rx, y + h - ry, 0, M_PI / 2);
  corner(x + rx, y + h - ry, M_PI / 2, M_PI);
  corner(x + rx, y + ry, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void CRenderEngine::DrawRoundRect(cairo_t* cr, const RECT& rc, int size, int width, int height, DWORD color) {
  if (Transparent(color) || size <= 0 || rc.IsEmpty()) return;
  SetColor(cr, color);
  // The pen runs inside rc, so the outer edge of the line is rc's edge.
  double half = size / 2.0;
  // With a 100-wide rc and size 4, the path runs at x + 2 with width 96, and the 4-pixel stroke
  // spans exactly rc.left to rc.right.
  AddRoundRectPath(cr, rc.left + half, rc.top + half, rc.Width() - size, rc.Height() - size, width, height);
  cairo_set_line_width(cr, size);
  cairo_stroke(cr);
}

void CRenderEngine::DrawText(cairo_t* cr, CPaintManagerUI* manager, RECT& rc, const std::string& text, DWORD color,
                             int font, UINT style) {
  if (text.empty()) {
    // Empty text measures as a zero-size rectangle at rc's top-left corner.
    if (style & DT_CALCRECT) rc = {rc.left, rc.top, rc.left, rc.top};
    return;
  }
  TextLayout text_layout;
  // Measuring calls may pass no context; the shared measuring context supplies font metrics then.
  BuildLayout(text_layout, cr ? cr : MeasuringContext(), FontOf(manager, font), text, style, rc.Width(),
              rc.Height());
  if (style & DT_CALCRECT) {
    rc.right = rc.left + text_layout.width;
    rc.bottom = rc.top + text_layout.height;
    return;
  }
  if (!cr || rc.IsEmpty()) return;
  int x = rc.left;
  // Without a width pango aligns lines among themselves only; place the
  // block in the box here.
  if (pango_layout_get_width(text_layout.layout) < 0) {
    if (style & DT_CENTER) x += (rc.Width() - text_layout.width) / 2;
    if (style & DT_RIGHT) x += rc.Width() - text_layout.width;
  }
  int y = rc.top;
  // As in GDI, vertical placement applies to single lines only.
  if (style & DT_SINGLELINE) {
    // With a 30-high box and a 14-high line, y moves down (30 - 14) / 2 = 8.
    if (style & DT_VCENTER) y += (rc.Height() - text_layout.height) / 2;
    if (style & DT_BOTTOM) y += rc.Height() - text_layout.height;
  }
  cairo_save(cr);
  // Without DT_NOCLIP the text is cut at the box, including ellipsized or wrapped overflow.
  if (!(style & DT_NOCLIP)) {
    cairo_rectangle(cr, rc.left, rc.top, rc.Width(), rc.Height());
    cairo_clip(cr);
  }
  SetColor(cr, color, false);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, text_layout.layout);
  cairo_restore(cr);
}

SIZE CRenderEngine::GetTextSize(CPaintManagerUI* manager, const std::string& text, int font, UINT style, int width) {
  RECT rc{0, 0, width, 0};
  // The width limits wrapping and ellipsis as in DrawText; height 0 means no height limit, so
  // every line is counted.
  DrawText(nullptr, manager, rc, text, 0, font, style | DT_CALCRECT);
  return {rc.Width(), rc.Height()};
}

bool CRenderEngine::DrawImage(cairo_t* cr, const toolkit::LoadedImage& image, const RECT& dest, const RECT& rcPaint,
                              const toolkit::ImageDrawInfo& info) {
  RECT whole{0, 0, image.Width(), image.Height()};
  RECT source = whole;
  // A source rectangle wholly outside the image is an error and nothing is drawn.
  if (info.source && !IntersectRect(&source, *info.source, whole)) return false;
  RECT visible;
  // A destination outside the paint area is no error, just nothing to do.
  if (!IntersectRect(&visible, dest, rcPaint)) return true;
  auto pieces = toolkit::NineSlice(source, info.corner, dest, info.hole);
  if (pieces.empty()) return false;
  // The nine-slice centre's destination; only the piece that lands exactly there may be tiled, and
  // the corners and edges always stretch.
  RECT middleDest{dest.left + info.corner.left, dest.top + info.corner.top, dest.right - info.corner.right,
                  dest.bottom - info.corner.bottom};
  for (const auto& piece : pieces) {
    bool middle = piece.dest == middleDest;
    DrawPiece(cr, image, piece.source, piece.dest, middle && (info.tiledX || info.tiledY), info.fade);
  }
  return true;
}

bool CRenderEngine::DrawImageString(cairo_t* cr, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                                    const std::string& imageString) {
  if (!manager || imageString.empty()) return false;
  auto info = toolkit::ParseImageString(imageString);
  if (!info) return false;
  toolkit::ImagePtr image = manager->GetImage(info->file, info->mask);
  if (!image) return false;
  RECT dest = rcItem;
  if (info->dest) {
    // Image string destinations are relative to the item and are clipped to it; one lying wholly
    // outside draws nothing and fails.
    RECT placed = OffsetRect(*info->dest, rcItem.left, rcItem.top);
    if (!IntersectRect(&dest, placed, rcItem)) return false;
  }
  return DrawImage(cr, *image, dest, rcPaint, *info);
}

CRenderClip::CRenderClip(cairo_t* cr, const RECT& rc, int roundWidth, int roundHeight) : cr_(cr) {
  // The save is matched by the restore in the destructor, which undoes the clip and anything else
  // set meanwhile.
  cairo_save(cr_);
  if (roundWidth > 0 || roundHeight > 0)
    CRenderEngine::AddRoundRectPath(cr_, rc.left, rc.top, rc.Width(), rc.Height(), roundWidth, roundHeight);
  else
    cairo_rectangle(cr_, rc.left, rc.top, rc.Width(), rc.Height());
  cairo_clip(cr_);
}

CRenderClip::~CRenderClip() { cairo_restore(cr_); }
