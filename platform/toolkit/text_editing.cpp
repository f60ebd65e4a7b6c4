/*
 * Holds the editing core shared by text controls. UTF-8 helpers keep text valid and convert
 * between code-point counts and byte offsets. EditBuffer keeps the text with a caret and an anchor
 * as byte offsets, and every edit collapses both to one point. FilterInput and ApplyEditKey turn
 * keys and clipboard text into buffer calls under EditRules, whose callbacks are the only way line
 * layout reaches key handling. TextBox wraps a Pango layout for measuring, hit-testing and
 * painting, using the same byte offsets as the buffer.
 */
#include "platform/toolkit/text_editing.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>

#include "platform/toolkit/fonts.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/window_host.h"

namespace toolkit {

// ---- UTF-8 ------------------------------------------------------------------

std::string SanitizeUtf8(std::string_view text) {
  // With an explicit length, g_utf8_validate also rejects embedded NUL bytes, so text holding a
  // NUL takes the slow path below.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
  std::string result;
  result.reserve(text.size() + 8);
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    // Returns -1 for an invalid sequence and -2 for one cut short by `end`; each bad byte is
    // replaced on its own, so "a\xFFb" becomes "a", U+FFFD, "b".
    gunichar c = g_utf8_get_char_validated(p, end - p);
    // A NUL inside the text would end it for Pango; it is bad input too.
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || c == 0) {
      // U+FFFD is three bytes here, so the result can grow past the reserved eight spare bytes.
      result += "\xEF\xBF\xBD";
      ++p;
      continue;
    }
    const char* next = g_utf8_next_char(p);
    result.append(p, next);
    p = next;
  }
  return result;
}

// Counts every byte that is not a continuation byte (10xxxxxx); "é" (C3 A9) counts once. The input
// must already be valid UTF-8.
size_t CountCodePoints(std::string_view utf8) {
  size_t count = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

// Steps over one lead byte and then its continuation bytes per code point: for "aéb" and count 2,
// the offset goes 1, then 3. A count of 0 gives 0.
size_t OffsetOfCodePoint(std::string_view utf8, size_t count) {
  size_t offset = 0;
  while (offset < utf8.size() && count > 0) {
    ++offset;
    while (offset < utf8.size() && (static_cast<unsigned char>(utf8[offset]) & 0xC0) == 0x80) ++offset;
    --count;
  }
  return offset;
}

// ---- EditBuffer ---------------------------------------------------------------

void EditBuffer::SetText(std::string_view text) {
  // The selection collapses at the end of the new text.
  text_ = SanitizeUtf8(text);
  caret_ = anchor_ = text_.size();
}

// The text size itself is a valid result; an offset inside a sequence walks back to its lead byte,
// so offset 1 in "é" gives 0.
size_t EditBuffer::Snap(size_t offset) const {
  offset = std::min(offset, text_.size());
  while (offset > 0 && offset < text_.size() && (static_cast<unsigned char>(text_[offset]) & 0xC0) == 0x80) --offset;
  return offset;
}

std::pair<size_t, size_t> EditBuffer::Selection() const { return {std::min(caret_, anchor_), std::max(caret_, anchor_)}; }

std::string EditBuffer::SelectedText() const {
  auto [from, to] = Selection();
  return text_.substr(from, to - from);
}

void EditBuffer::Select(size_t anchor, size_t caret) {
  anchor_ = Snap(anchor);
  caret_ = Snap(caret);
}

void EditBuffer::MoveCaret(size_t offset, bool extend) {
  caret_ = Snap(offset);
  if (!extend) anchor_ = caret_;
}

size_t EditBuffer::PreviousBoundary(size_t offset) const {
  offset = Snap(offset);
  if (offset == 0) return 0;
  // Snapping offset-1 lands on the start of the previous code point: in "aé", offset 3 gives
  // Snap(2) = 1.
  return Snap(offset - 1);
}

size_t EditBuffer::NextBoundary(size_t offset) const {
  offset = Snap(offset);
  if (offset >= text_.size()) return text_.size();
  // Measures one code point forward from the snapped offset.
  return OffsetOfCodePoint(std::string_view(text_).substr(offset), 1) + offset;
}

bool EditBuffer::Insert(std::string_view text) {
  std::string clean = SanitizeUtf8(text);
  auto [from, to] = Selection();
  if (limit_ > 0) {
    // Code points that survive the edit, that is, those outside the selection.
    size_t kept = CountCodePoints(text_) - CountCodePoints(std::string_view(text_).substr(from, to - from));
    // Text set through SetText may already exceed the limit; room is then 0, and Insert only
    // removes the selection.
    size_t room = kept >= limit_ ? 0 : limit_ - kept;
    // Example: limit 5, text "abcd" with "bc" selected gives kept 2 and room 3, so inserting
    // "xyzw" keeps "xyz".
    clean.resize(OffsetOfCodePoint(clean, room));
  }
  // An empty insert over a selection still deletes it and reports a change.
  if (clean.empty() && from == to) return false;
  text_.replace(from, to - from, clean);
  caret_ = anchor_ = from + clean.size();
  return true;
}

bool EditBuffer::DeleteSelection() {
  if (!HasSelection()) return false;
  auto [from, to] = Selection();
  text_.erase(from, to - from);
  caret_ = anchor_ = from;
  return true;
}

bool EditBuffer::Backspace() {
  if (HasSelection()) return DeleteSelection();
  if (caret_ == 0) return false;
  // Turns the code point before the caret into a selection so that DeleteSelection does the erase
  // and places the caret.
  anchor_ = PreviousBoundary(caret_);
  return DeleteSelection();
}

bool EditBuffer::Delete() {
  if (HasSelection()) return DeleteSelection();
  if (caret_ >= text_.size()) return false;
  // Selects the code point after the caret; NextBoundary keeps multibyte characters whole.
  anchor_ = NextBoundary(caret_);
  return DeleteSelection();
}

// ---- keys and input ---------------------------------------------------------

std::string FilterInput(std::string_view text, const EditRules& rules) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (!rules.multiline) break;
      // CR, LF and CRLF each become one '\n'; in one-line mode the first break drops everything
      // after it.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      result.push_back('\n');
      continue;
    }
    auto byte = static_cast<unsigned char>(c);
    // Other C0 controls (tab included) and DEL are dropped; bytes of 0x80 and above pass through.
    if (byte < 0x20 || byte == 0x7F) continue;
    // Number-only drops every byte of a non-ASCII character, so no partial sequences remain.
    if (rules.numberOnly && (c < '0' || c > '9')) continue;
    result.push_back(c);
  }
  // The source text itself may be invalid UTF-8.
  return SanitizeUtf8(result);
}

EditKeyResult ApplyEditKey(EditBuffer& buffer, UINT key, WPARAM modifiers, const EditRules& rules,
                           IWindowHost* clipboard) {
  bool shift = (modifiers & MK_SHIFT) != 0;
  bool control = (modifiers & MK_CONTROL) != 0;
  // An operation that changed nothing is still a handled key.
  auto changed = [](bool yes) { return yes ? EditKeyResult::Changed : EditKeyResult::Moved; };
  // Other Ctrl combinations fall through, so Ctrl with arrows, Home or End is handled by the
  // switch below.
  if (control) {
    switch (key) {
      case 'A':
        buffer.SelectAll();
        return EditKeyResult::Moved;
      case 'C':
      case 'X': {
        // With copying disallowed, Ctrl+C and Ctrl+X do nothing at all, not even the cut.
        if (!rules.allowCopy || !buffer.HasSelection()) return EditKeyResult::Moved;
        if (clipboard) clipboard->SetClipboardText(buffer.SelectedText());
        // In read-only mode a cut only copies.
        if (key == 'C' || rules.readOnly) return EditKeyResult::Moved;
        return changed(buffer.DeleteSelection());
      }
      case 'V': {
        if (rules.readOnly || !clipboard) return EditKeyResult::Moved;
        // Pasted text goes through the same filter as typed text, and Insert applies the limit.
        std::string text = FilterInput(clipboard->GetClipboardText(), rules);
        return changed(buffer.Insert(text));
      }
      default:
        break;
    }
  }
  switch (key) {
    case VK_LEFT:
      // Without Shift, an existing selection collapses to its left end instead of moving one step.
      if (buffer.HasSelection() && !shift) buffer.MoveCaret(buffer.Selection().first, false);
      else buffer.MoveCaret(buffer.PreviousBoundary(buffer.Caret()), shift);
      return EditKeyResult::Moved;
    case VK_RIGHT:
      if (buffer.HasSelection() && !shift) buffer.MoveCaret(buffer.Selection().second, false);
      else buffer.MoveCaret(buffer.NextBoundary(buffer.Caret()), shift);
      return EditKeyResult::Moved;
    case VK_HOME:
    case VK_END: {
      bool end = key == VK_END;
      size_t target = end ? buffer.Text().size() : 0;
      // Ctrl+Home and Ctrl+End ignore lineEdge and go to the ends of the whole text.
      if (rules.lineEdge && !control) target = rules.lineEdge(buffer.Caret(), end);
      buffer.MoveCaret(target, shift);
      return EditKeyResult::Moved;
    }
    case VK_UP:
    case VK_DOWN:
      if (!rules.verticalMove) return EditKeyResult::NotHandled;
      buffer.MoveCaret(rules.verticalMove(buffer.Caret(), key == VK_UP ? -1 : 1), shift);
      return EditKeyResult::Moved;
    case VK_BACK:
      return rules.readOnly ? EditKeyResult::Moved : changed(buffer.Backspace());
    case VK_DELETE:
      return rules.readOnly ? EditKeyResult::Moved : changed(buffer.Delete());
    case VK_RETURN:
      // Enter that cannot add a line, or is pressed with Ctrl, is passed back to the control as
      // Return.
      if (!rules.multiline || control) return EditKeyResult::Return;
      return rules.readOnly ? EditKeyResult::Moved : changed(buffer.Insert("\n"));
    default:
      return EditKeyResult::NotHandled;
  }
}

// ---- TextBox ----------------------------------------------------------------

namespace {

// The same options CRenderEngine::DrawText lays text out with, so edits
// and labels in one window look alike.
cairo_font_options_t* TextFontOptions() {
  // Created once and never destroyed; every layout shares it.
  static cairo_font_options_t* options = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    return o;
  }();
  return options;
}

cairo_t* MeasuringContext() {
  static cairo_t* cr = [] {
    // cairo_create holds its own reference to the surface, so dropping ours leaves the surface
    // alive for the context.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* c = cairo_create(surface);
    cairo_surface_destroy(surface);
    return c;
  }();
  return cr;
}

// Pango uses 1024 units per pixel and rounds to nearest: 1536 becomes 2.
int Pixels(int pangoUnits) { return PANGO_PIXELS(pangoUnits); }

void SetOpaqueColor(cairo_t* cr, DWORD argb) {
  // The alpha byte is ignored.
  cairo_set_source_rgb(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0);
}

}  // namespace

TextBox::TextBox(CPaintManagerUI* manager, int font, const std::string& text, int wrapWidth, PangoAlignment align,
                 cairo_t* cr) {
  EnsureFontConfiguration();
  // Without a manager, a default-constructed font info is used.
  static const TFontInfo fallback;
  const TFontInfo& info = manager ? manager->GetFontInfo(font) : fallback;
  layout_ = pango_cairo_create_layout(cr ? cr : MeasuringContext());
  PangoContext* context = pango_layout_get_context(layout_);
  pango_context_set_language(context, TextLanguage());
  pango_cairo_context_set_font_options(context, TextFontOptions());
  // Needed after changing the context's language and font options so that the layout drops cached
  // shaping.
  pango_layout_context_changed(layout_);
  pango_layout_set_font_description(layout_, info.GetDescription());
  if (info.bUnderline) {
    PangoAttrList* attrs = pango_attr_list_new();
    // The underline covers the whole text; the layout keeps its own reference to the list.
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout_, attrs);
    pango_attr_list_unref(attrs);
  }
  pango_layout_set_text(layout_, text.c_str(), static_cast<int>(text.size()));
  if (wrapWidth > 0) {
    pango_layout_set_width(layout_, wrapWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
  }
  pango_layout_set_alignment(layout_, align);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout_, nullptr, &logical);
  // Adds logical.x so the width counts from the layout origin, including any shift from alignment.
  size_ = {logical.x + logical.width, logical.height};
}

TextBox::~TextBox() {
  if (layout_) g_object_unref(layout_);
}

RECT TextBox::CaretRect(size_t offset) const {
  PangoRectangle strong;
  // Only the strong cursor is used; the weak position for mixed-direction text is ignored.
  pango_layout_get_cursor_pos(layout_, static_cast<int>(offset), &strong, nullptr);
  int x = Pixels(strong.x);
  int top = Pixels(strong.y);
  return {x, top, x + 1, top + std::max(1, Pixels(strong.height))};
}

size_t TextBox::OffsetAt(POINT pt) const {
  int index = 0;
  int trailing = 0;
  pango_layout_xy_to_index(layout_, pt.x * PANGO_SCALE, pt.y * PANGO_SCALE, &index, &trailing);
  const char* text = pango_layout_get_text(layout_);
  const char* at = text + index;
  // trailing counts code points from the glyph start to its trailing edge: a click on the right
  // half of "é" at byte 1 gives 3.
  if (trailing > 0) at = g_utf8_offset_to_pointer(at, trailing);
  return static_cast<size_t>(at - text);
}

size_t TextBox::OffsetOnNextLine(size_t offset, int direction) const {
  int line = 0;
  int x = 0;
  // The caret's x on its own line, in Pango units, is kept for the target line.
  pango_layout_index_to_line_x(layout_, static_cast<int>(offset), FALSE, &line, &x);
  int target = line + direction;
  if (target < 0 || target >= pango_layout_get_line_count(layout_)) return offset;
  PangoLayoutLine* next = pango_layout_get_line_readonly(layout_, target);
  int index = 0;
  int trailing = 0;
  pango_layout_line_x_to_index(next, x, &index, &trailing);
  const char* text = pango_layout_get_text(layout_);
  const char* at = text + index;
  // After the last character of a wrapped line is the next line's start:
  // stay before it there.
  const char* after = trailing > 0 ? g_utf8_offset_to_pointer(at, trailing) : at;
  // A line that is not last and not followed by '\n' ends in a soft wrap.
  bool wrapped = target + 1 < pango_layout_get_line_count(layout_) && text[next->start_index + next->length] != '\n';
  // Landing at a soft-wrapped line's end would draw the caret at the start of the next line, so
  // the caret stays before the last character.
  if (!(wrapped && after - text >= next->start_index + next->length)) at = after;
  return static_cast<size_t>(at - text);
}

std::pair<size_t, size_t> TextBox::LineBounds(size_t offset) const {
  int line = 0;
  int x = 0;
  pango_layout_index_to_line_x(layout_, static_cast<int>(offset), FALSE, &line, &x);
  PangoLayoutLine* found = pango_layout_get_line_readonly(layout_, line);
  if (!found) return {offset, offset};
  // A line's length excludes its '\n', so the end sits before the break.
  return {static_cast<size_t>(found->start_index), static_cast<size_t>(found->start_index + found->length)};
}

void TextBox::Draw(cairo_t* cr, int x, int y, DWORD color) const {
  cairo_save(cr);
  SetOpaqueColor(cr, color);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout_);
  cairo_restore(cr);
}

void TextBox::FillRange(cairo_t* cr, int x, int y, size_t from, size_t to, DWORD color) const {
  if (from >= to) return;
  cairo_save(cr);
  SetOpaqueColor(cr, color);
  PangoLayoutIter* iter = pango_layout_get_iter(layout_);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    int top = 0;
    int bottom = 0;
    pango_layout_iter_get_line_yrange(iter, &top, &bottom);
    int* ranges = nullptr;
    int count = 0;
    // Ranges come as start/end pairs in Pango units, clipped to from..to; mixed-direction text can
    // give several per line.
    pango_layout_line_get_x_ranges(line, static_cast<int>(from), static_cast<int>(to), &ranges, &count);
    for (int i = 0; i < count; ++i) {
      int left = Pixels(ranges[2 * i]);
      int right = Pixels(ranges[2 * i + 1]);
      // At least one pixel wide, so a zero-width selected range stays visible.
      cairo_rectangle(cr, x + left, y + Pixels(top), std::max(1, right - left), Pixels(bottom) - Pixels(top));
    }
    g_free(ranges);
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  // All rectangles build one path, which is filled in one call.
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace toolkit
