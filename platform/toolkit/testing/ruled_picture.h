// A ruled sheet written as a PNG: a flat grey ground with dark lines, the
// stand-in for a scanned answer in tests and benchmarks. Header only, so
// benchmarks use it without the test library.
#pragma once

#include <cairo.h>

#include <string>

namespace toolkit::testing {

struct RuledSheet {
  int width = 800;
  int height = 600;
  double shade = 0.9;  // the ground's grey, 0 black to 1 white
  int spacing = 40;    // between lines, also the first line's distance from the top
  int margin = 20;     // left and right of the lines
  double lineWidth = 2;
};

// False when the file could not be written.
inline bool WriteRuledPicture(const std::string& path, const RuledSheet& sheet) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheet.width, sheet.height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, sheet.shade, sheet.shade, sheet.shade);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  cairo_set_line_width(cr, sheet.lineWidth);
  for (int y = sheet.spacing; y < sheet.height; y += sheet.spacing) {
    cairo_move_to(cr, sheet.margin, y);
    cairo_line_to(cr, sheet.width - sheet.margin, y);
  }
  cairo_stroke(cr);
  cairo_destroy(cr);
  const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return written;
}

}  // namespace toolkit::testing
