// The editing model of the text controls as tables: code-point limits over
// multi-byte text, caret boundaries, selections, keys and input filters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toolkit/offscreen_host.h"
#include "platform/toolkit/text_editing.h"

namespace {

using toolkit::EditBuffer;
using toolkit::EditKeyResult;
using toolkit::EditRules;

// Each row starts from a fresh buffer. The limit counts code points, not bytes, while the caret is
// a byte offset. A limit of 0 lets everything in, as the first and the "a😀b" rows show. For the
// "a中c" row, the selection covers bytes 1..4, which is "中". Removing it leaves two code points, so
// there is room for one more: "文" goes in and the caret lands at 1 + 3 = 4.
TEST(ToolkitEditBuffer, InsertKeepsWithinTheLimitInCodePoints) {
  struct Case {
    const char* before;
    size_t limit;
    size_t selFrom, selTo;
    const char* typed;
    const char* after;
    size_t caret;
  };
  const Case cases[] = {
      {"", 0, 0, 0, "abc", "abc", 3},
      {"", 3, 0, 0, "中文字符", "中文字", 9},          // three code points, nine bytes
      {"ab", 3, 2, 2, "中文", "ab中", 5},
      {"abc", 3, 3, 3, "d", "abc", 3},              // full: nothing goes in
      {"a中c", 3, 1, 4, "文字", "a文c", 4},          // a selection makes room for what replaces it
      {"abc", 5, 0, 3, "", "", 0},                   // empty text over a selection deletes it
      {"ab", 0, 1, 1, "😀", "a😀b", 5},              // four-byte code point
      {"ab", 3, 1, 1, "😀😀", "a😀b", 5},
  };
  // In the last row, "ab" already holds two of the three allowed code points, so only the first
  // "😀" fits and the caret lands at 1 + 4 = 5.
  for (const Case& c : cases) {
    EditBuffer buffer;
    buffer.SetText(c.before);
    buffer.SetLimit(c.limit);
    buffer.Select(c.selFrom, c.selTo);
    buffer.Insert(c.typed);
    EXPECT_EQ(buffer.Text(), c.after) << c.before << " + " << c.typed;
    EXPECT_EQ(buffer.Caret(), c.caret) << c.before << " + " << c.typed;
    // Every insert, even one that adds nothing, leaves the selection collapsed.
    EXPECT_FALSE(buffer.HasSelection());
  }
}

// SetText leaves the caret at the end, so the first Backspace removes the whole four-byte "😀" in
// one step. Backspace and Delete return false when there is nothing before or after the caret to
// remove.
TEST(ToolkitEditBuffer, DeletingGoesByWholeCodePoints) {
  EditBuffer buffer;
  buffer.SetText("a中😀");
  EXPECT_TRUE(buffer.Backspace());
  EXPECT_EQ(buffer.Text(), "a中");
  EXPECT_TRUE(buffer.Backspace());
  EXPECT_EQ(buffer.Text(), "a");
  buffer.MoveCaret(0, false);
  EXPECT_FALSE(buffer.Backspace());
  buffer.SetText("中文");
  buffer.MoveCaret(0, false);
  EXPECT_TRUE(buffer.Delete());
  EXPECT_EQ(buffer.Text(), "文");
  // Once "中" is gone, "文" fills bytes 0..3, so offset 3 is the end and there is nothing after it.
  buffer.MoveCaret(3, false);
  EXPECT_FALSE(buffer.Delete());
}

TEST(ToolkitEditBuffer, OffsetsNeverSplitACodePoint) {
  EditBuffer buffer;
  buffer.SetText("a中b");  // bytes: a | e4 b8 ad | b
  // Offsets inside a multi-byte sequence snap back to the start of that code point: 2 and 3 both
  // go to 1. Offsets past the end clamp to the 5-byte length.
  const std::pair<size_t, size_t> snaps[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 4}, {5, 5}, {99, 5}};
  for (auto [asked, got] : snaps) {
    buffer.MoveCaret(asked, false);
    EXPECT_EQ(buffer.Caret(), got) << asked;
  }
  // From offset 1, the next boundary skips all three bytes of "中".
  EXPECT_EQ(buffer.NextBoundary(1), 4u);
  EXPECT_EQ(buffer.PreviousBoundary(4), 1u);
  // Select takes its ends in either order. Both ends snap (2 becomes 1), and Selection reports
  // them ordered, start first.
  buffer.Select(5, 2);
  EXPECT_EQ(buffer.Selection(), (std::pair<size_t, size_t>{1, 5}));
  EXPECT_EQ(buffer.SelectedText(), "中b");
}

TEST(ToolkitEditBuffer, BadBytesBecomeReplacementCharacters) {
  EditBuffer buffer;
  // The string is built with an explicit length so that the embedded NUL byte stays in the input.
  buffer.SetText(std::string("a\xff\xe4\xb8", 4) + std::string(1, '\0') + "b");
  // Each bad byte becomes its own three-byte replacement sequence: 0xff, each byte of the cut-off
  // two-byte lead, and the NUL. That makes four replacements between "a" and "b", which is six
  // code points in all.
  EXPECT_EQ(buffer.Text(), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b");
  EXPECT_EQ(toolkit::CountCodePoints(buffer.Text()), 6u);
}

// Default rules are single-line. The first row keeps only the text before the first line break.
// With multiline, both "\r\n" and a lone "\r" become "\n". Tab and DEL are dropped. numberOnly
// keeps only ASCII digits, and the "\n12" row shows the single-line cut still applies first,
// leaving nothing.
TEST(ToolkitEditInput, FilterFollowsTheRules) {
  EditRules oneLine;
  EditRules lines;
  lines.multiline = true;
  EditRules digits;
  digits.numberOnly = true;
  struct Case {
    const EditRules* rules;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {&oneLine, "第一行\r\n第二行", "第一行"},
      {&lines, "第一行\r\n第二行\r三", "第一行\n第二行\n三"},
      {&oneLine, "a\tb\x7f" "c", "abc"},
      {&digits, "a1b2中3", "123"},
      {&digits, "\n12", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(toolkit::FilterInput(c.in, *c.rules), c.out) << c.in;
}

TEST(ToolkitEditInput, KeysWorkTheBufferAndTheClipboard) {
  OffscreenHost clipboard(WindowHostParams{});
  // The clipboard starts empty, so the paste step can only paste what the earlier Ctrl+C copied.
  clipboard.SetClipboardText("");
  EditRules rules;
  EditBuffer buffer;
  buffer.SetText("abc中");
  struct Step {
    UINT key;
    WPARAM modifiers;
    EditKeyResult result;
    const char* text;
    size_t caret;
    size_t anchor;
  };
  // The caret starts at 6, the end of "abc中". Shift+End selects "c中" (bytes 2..6), Ctrl+C copies
  // it without a change, and Backspace deletes it. Ctrl+V at 0 inserts "c中", putting the caret at
  // 1 + 3 = 4. Delete then removes the "a" after the caret. Ctrl+X cuts all of "c中b", which the
  // final clipboard check confirms.
  const Step steps[] = {
      {VK_LEFT, 0, EditKeyResult::Moved, "abc中", 3, 3},
      {VK_LEFT, MK_SHIFT, EditKeyResult::Moved, "abc中", 2, 3},
      {VK_LEFT, 0, EditKeyResult::Moved, "abc中", 2, 2},  // collapses to the start
      {VK_END, MK_SHIFT, EditKeyResult::Moved, "abc中", 6, 2},
      {'C', MK_CONTROL, EditKeyResult::Moved, "abc中", 6, 2},
      {VK_BACK, 0, EditKeyResult::Changed, "ab", 2, 2},
      {VK_HOME, 0, EditKeyResult::Moved, "ab", 0, 0},
      {'V', MK_CONTROL, EditKeyResult::Changed, "c中ab", 4, 4},
      {VK_DELETE, 0, EditKeyResult::Changed, "c中b", 4, 4},
      {'A', MK_CONTROL, EditKeyResult::Moved, "c中b", 5, 0},
      {'X', MK_CONTROL, EditKeyResult::Changed, "", 0, 0},
      {VK_RETURN, 0, EditKeyResult::Return, "", 0, 0},
      {VK_F1, 0, EditKeyResult::NotHandled, "", 0, 0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(toolkit::ApplyEditKey(buffer, s.key, s.modifiers, rules, &clipboard), s.result) << s.key;
    EXPECT_EQ(buffer.Text(), s.text) << s.key;
    EXPECT_EQ(buffer.Caret(), s.caret) << s.key;
    EXPECT_EQ(buffer.Anchor(), s.anchor) << s.key;
  }
  EXPECT_EQ(clipboard.GetClipboardText(), "c中b");
}

TEST(ToolkitEditInput, ReadOnlyAndPasswordRulesHoldTheTextBack) {
  OffscreenHost clipboard(WindowHostParams{});
  EditRules readOnly;
  readOnly.readOnly = true;
  EditBuffer buffer;
  buffer.SetText("保密");
  buffer.SelectAll();
  clipboard.SetClipboardText("before");
  for (UINT key : {UINT{VK_BACK}, UINT{VK_DELETE}}) {
    // Under read-only rules, deletion keys report Moved instead of Changed and leave the text
    // alone.
    EXPECT_EQ(toolkit::ApplyEditKey(buffer, key, 0, readOnly, &clipboard), EditKeyResult::Moved);
  }
  // Read-only Ctrl+X still copies the selection but does not remove it, which is how the clipboard
  // comes to hold "保密" below.
  EXPECT_EQ(toolkit::ApplyEditKey(buffer, 'X', MK_CONTROL, readOnly, &clipboard), EditKeyResult::Moved);
  EXPECT_EQ(toolkit::ApplyEditKey(buffer, 'V', MK_CONTROL, readOnly, &clipboard), EditKeyResult::Moved);
  EXPECT_EQ(buffer.Text(), "保密");
  EXPECT_EQ(clipboard.GetClipboardText(), "保密");  // copying is fine when read-only

  EditRules password;
  // With allowCopy off, neither copy nor cut reaches the clipboard, and cut does not delete the
  // text either.
  password.allowCopy = false;
  clipboard.SetClipboardText("before");
  buffer.SelectAll();
  EXPECT_EQ(toolkit::ApplyEditKey(buffer, 'C', MK_CONTROL, password, &clipboard), EditKeyResult::Moved);
  EXPECT_EQ(toolkit::ApplyEditKey(buffer, 'X', MK_CONTROL, password, &clipboard), EditKeyResult::Moved);
  EXPECT_EQ(clipboard.GetClipboardText(), "before");
  EXPECT_EQ(buffer.Text(), "保密");
}

TEST(ToolkitTextBox, LinesUpDownAndTheirEdges) {
  // The lines are "ab" (bytes 0..2), "cdef" (3..7) and "g" (8..9); newlines sit at 2 and 7. The
  // width is 0 here, and the wrapped box below passes a real width.
  toolkit::TextBox box(nullptr, -1, "ab\ncdef\ng", 0, PANGO_ALIGN_LEFT);
  struct Case {
    size_t from;
    int direction;
    size_t to;
  };
  const Case moves[] = {
      {0, 1, 3},   // start stays at the start
      {2, 1, 5},   // end of "ab" lands after "cd"
      {7, -1, 2},  // end of "cdef" goes to the end of the shorter "ab"
      {7, 1, 9},   // and down to the end of "g"
      {1, -1, 1},  // first line: nowhere to go
      {9, 1, 9},   // last line
  };
  // Vertical moves keep the horizontal position where the target line allows it. They clamp to the
  // target line's end, and they stay put on the first or last line.
  for (const Case& c : moves) EXPECT_EQ(box.OffsetOnNextLine(c.from, c.direction), c.to) << c.from;
  // Bounds run from the line's first byte to its end, excluding the newline.
  EXPECT_EQ(box.LineBounds(4), (std::pair<size_t, size_t>{3, 7}));
  EXPECT_EQ(box.OffsetAt({-5, 0}), 0u);
  EXPECT_EQ(box.OffsetAt({1000, 0}), 2u);  // past the end of a line: its end
  EXPECT_EQ(box.CaretRect(0).left, 0);
  // Offset 3 starts the second line, so its caret rectangle sits lower.
  EXPECT_GT(box.CaretRect(3).top, box.CaretRect(0).top);

  // Wrapped: the end of a wrapped line is the start of the next one, so a
  // move down stays on the line it aims at.
  int oneWord = toolkit::TextBox(nullptr, -1, "aaaa ", 0, PANGO_ALIGN_LEFT).Size().cx + 2;
  toolkit::TextBox wrapped(nullptr, -1, "aaaa bbbb cccc", oneWord, PANGO_ALIGN_LEFT);
  ASSERT_EQ(pango_layout_get_line_count(wrapped.Layout()), 3);
  // Offset 6 lies in "bbbb", so these are the second line's bounds. Moving down from offset 4,
  // after "aaaa", must land strictly before that line's end, because that end offset is also the
  // third line's start.
  auto second = wrapped.LineBounds(6);
  size_t down = wrapped.OffsetOnNextLine(4, 1);
  EXPECT_GE(down, second.first);
  EXPECT_LT(down, second.second);
}

}  // namespace
