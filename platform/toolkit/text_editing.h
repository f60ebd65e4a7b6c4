// What the edit and rich-edit controls share, apart from any control:
//   EditBuffer  the text being edited with its caret and selection, as byte
//               offsets that always sit on code-point boundaries, and the
//               editing operations (insert over the selection within a
//               limit counted in code points, backspace, delete);
//   TextBox     the Pango layout of such a text in a font of the window,
//               used for painting, for the caret's place and for turning a
//               mouse point into an offset, so all three agree.
// Nothing here draws on its own or knows about events.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/toolkit/ui_defs.h"

class CPaintManagerUI;
class IWindowHost;

namespace toolkit {

// Valid UTF-8: every byte that is not part of a valid sequence becomes
// U+FFFD, so Pango and the offsets below can trust the text.
std::string SanitizeUtf8(std::string_view text);
size_t CountCodePoints(std::string_view utf8);
// The byte offset after the first `count` code points (the end when fewer).
size_t OffsetOfCodePoint(std::string_view utf8, size_t count);

class EditBuffer {
 public:
  const std::string& Text() const { return text_; }
  // Replaces the whole text (sanitised, not cut to the limit: the limit
  // holds back what the user types); the caret goes to the end.
  void SetText(std::string_view text);

  // 0: no limit. Counted in code points.
  size_t Limit() const { return limit_; }
  void SetLimit(size_t codePoints) { limit_ = codePoints; }

  size_t Caret() const { return caret_; }
  size_t Anchor() const { return anchor_; }
  bool HasSelection() const { return caret_ != anchor_; }
  // Start and end of the selection (start <= end).
  std::pair<size_t, size_t> Selection() const;
  std::string SelectedText() const;
  // Offsets are clamped to the text and moved back onto a code-point start.
  void Select(size_t anchor, size_t caret);
  void SelectAll() { Select(0, text_.size()); }
  // Moves the caret; with extend the anchor stays (Shift held).
  void MoveCaret(size_t offset, bool extend);
  size_t PreviousBoundary(size_t offset) const;
  size_t NextBoundary(size_t offset) const;

  // Editing; each answers whether the text changed.
  // Replaces the selection with as much of `text` as the limit leaves room
  // for (whole code points); the caret ends after the inserted part.
  bool Insert(std::string_view text);
  bool DeleteSelection();
  bool Backspace();  // the selection, or the code point before the caret
  bool Delete();  // the selection, or the code point after the caret

 private:
  size_t Snap(size_t offset) const;

  std::string text_;
  size_t caret_ = 0;
  size_t anchor_ = 0;
  size_t limit_ = 0;
};

// How a control edits: what it accepts and where some keys lead.
struct EditRules {
  bool readOnly = false;
  bool multiline = false;
  bool numberOnly = false;  // only the digits 0-9 are taken
  bool allowCopy = true;  // false in password mode: the text stays in
  // Targets of Home/End (and Up/Down in several lines) for the caret;
  // unset: the start and end of the text, and no vertical moves.
  std::function<size_t(size_t caret, bool end)> lineEdge;
  std::function<size_t(size_t caret, int direction)> verticalMove;
};

// Text from the keyboard, the input method or the clipboard as the rules
// take it: line breaks become '\n' (one line: the text ends at the first),
// other control characters go, number-only keeps digits.
std::string FilterInput(std::string_view text, const EditRules& rules);

enum class EditKeyResult { NotHandled, Moved, Changed, Return };

// One key press (a virtual key with MK_SHIFT / MK_CONTROL) applied to the
// buffer: caret keys, Backspace, Delete, Ctrl+A/C/X/V through `clipboard`
// (may be null), Enter. Return: Enter that did not make a new line.
EditKeyResult ApplyEditKey(EditBuffer& buffer, UINT key, WPARAM modifiers, const EditRules& rules,
                           IWindowHost* clipboard);

// A laid-out text. Coordinates are relative to the layout's top-left
// corner; offsets are byte offsets into the laid-out text.
class TextBox {
 public:
  // wrapWidth <= 0: one line per paragraph, no wrapping. With a cairo
  // context the layout is made for it (painting), else for a measuring
  // context with the same font options.
  TextBox(CPaintManagerUI* manager, int font, const std::string& text, int wrapWidth, PangoAlignment align,
          cairo_t* cr = nullptr);
  ~TextBox();
  TextBox(const TextBox&) = delete;
  TextBox& operator=(const TextBox&) = delete;

  PangoLayout* Layout() const { return layout_; }
  SIZE Size() const { return size_; }  // logical extent; an empty text has one line's height
  // The caret's rectangle at an offset: x is where it stands, one pixel wide.
  RECT CaretRect(size_t offset) const;
  // The offset nearest to a point (trailing half of a glyph: after it).
  size_t OffsetAt(POINT pt) const;
  // Offset reached by going one line up (-1) or down (+1) at the same x;
  // the same offset at the first or last line.
  size_t OffsetOnNextLine(size_t offset, int direction) const;
  // Start and end of the visual line that holds the offset.
  std::pair<size_t, size_t> LineBounds(size_t offset) const;
  // Draws the text with its top-left corner at (x, y) in an opaque colour.
  void Draw(cairo_t* cr, int x, int y, DWORD color) const;
  // Fills the parts of lines between two offsets.
  void FillRange(cairo_t* cr, int x, int y, size_t from, size_t to, DWORD color) const;

 private:
  PangoLayout* layout_ = nullptr;
  SIZE size_;
};

}  // namespace toolkit
