/*
 * Paints a control's background image stretched to cover the control exactly, clipped to the area
 * being repainted. The "ellipseimage" attribute switches the fill shape to the ellipse inscribed
 * in the control.
 */
#include "ui/z_control_ui.h"

#include <cmath>

#include "platform/toolkit/attribute_values.h"
#include "platform/toolkit/paint_manager.h"

std::string ZControlUI::GetClass() const { return "ZControlUI"; }

void* ZControlUI::GetInterface(const std::string& name) {
  // Answers "ZControl" with itself and leaves every other interface name to the base control.
  return name == "ZControl" ? this : CControlUI::GetInterface(name);
}

void ZControlUI::SetEllipseDrawImage(bool ellipse) {
  m_bEllipseDrawImage = ellipse;
  // Repaints so the new fill shape shows at once.
  Invalidate();
}

void ZControlUI::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "ellipseimage") {
    // A value ParseBool cannot read leaves the current setting as it was.
    if (auto on = toolkit::ParseBool(value)) SetEllipseDrawImage(*on);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void ZControlUI::PaintBkImage(cairo_t* hDC) {
  // Returns early with no image, manager or area. This also keeps the control's width and height
  // from being zero in the scale below.
  if (m_sBkImage.empty() || !m_pManager || m_rcItem.IsEmpty()) return;
  toolkit::ImagePtr image = m_pManager->GetImage(m_sBkImage);
  if (!image || image->pixelWidth <= 0 || image->pixelHeight <= 0) return;

  const double width = m_rcItem.Width();
  const double height = m_rcItem.Height();
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image->surface);
  // Pattern space is picture pixels: one copy of the picture covers the
  // control exactly.
  cairo_matrix_t matrix;
  // The matrix maps device points to picture pixels: first subtract the control's corner, then
  // scale. A 200×100 picture on a 50×50 control scales by 4 and 2, so the control's right edge
  // reaches picture pixel 200.
  cairo_matrix_init_scale(&matrix, image->pixelWidth / width, image->pixelHeight / height);
  cairo_matrix_translate(&matrix, -m_rcItem.left, -m_rcItem.top);
  cairo_pattern_set_matrix(pattern, &matrix);
  // PAD repeats the edge pixels, so samples falling just outside the picture are not transparent.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_BEST);

  cairo_save(hDC);
  cairo_rectangle(hDC, m_rcPaint.left, m_rcPaint.top, m_rcPaint.Width(), m_rcPaint.Height());
  cairo_clip(hDC);
  if (m_bEllipseDrawImage) {
    // The scale only shapes the unit circle into the control's ellipse. Restoring keeps the path
    // as built and undoes the scale before filling.
    cairo_save(hDC);
    cairo_translate(hDC, m_rcItem.left + width / 2, m_rcItem.top + height / 2);
    cairo_scale(hDC, width / 2, height / 2);
    cairo_arc(hDC, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(hDC);
  } else {
    cairo_rectangle(hDC, m_rcItem.left, m_rcItem.top, width, height);
  }
  cairo_set_source(hDC, pattern);
  cairo_set_antialias(hDC, CAIRO_ANTIALIAS_GOOD);
  cairo_fill(hDC);
  // Drops the clip and the antialias setting, leaving the context as the caller gave it.
  cairo_restore(hDC);
  cairo_pattern_destroy(pattern);
}
