// The edit and rich-edit controls worked as a user works them, in
// offscreen windows: typing (ASCII, Chinese through the input method's
// characters), limits over multi-byte text, password and prompt painting,
// caret and selection by mouse and keys, the clipboard, notifications,
// sideways scrolling, wrapping and scrolling of several lines; and one
// golden picture with edits and a scrolling list.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/testing/image_compare.h"
#include "platform/toolkit/testing/window_driver.h"
#include "platform/toolkit/ui.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

using toolkit::testing::GoldenOptions;
using toolkit::testing::MatchesGolden;
using toolkit::testing::TestWindow;
using toolkit::testing::WindowDriver;

// Background of every root, so any other colour in an area counts as ink.
constexpr DWORD kWhite = 0xFFFFFFFF;

// Sets the name and returns the same pointer, so a control can be made, named and added in one
// expression.
template <typename T>
T* Named(T* control, const std::string& name) {
  control->SetName(name);
  return control;
}

int CountOf(const std::vector<std::string>& all, const std::string& wanted) {
  return static_cast<int>(std::count(all.begin(), all.end(), wanted));
}

// A white window with the controls `add` puts into a vertical layout.
class TextWindow : public ::testing::Test {
 protected:
  // Builds a window whose root holds what add puts in, followed by a button named elsewhere that
  // tests click to move focus away. The default size is 240 x 120. add is copied into the stored
  // lambda, which outlives this call.
  void Build(const std::function<void(CVerticalLayoutUI*)>& add, int width = 240, int height = 120) {
    window = std::make_unique<TestWindow>([add](CPaintManagerUI& manager) {
      // Four custom fonts, sizes 10, 12, 13 and 14, registered before any control asks for one by
      // index.
      for (int size : {10, 12, 13, 14}) manager.AddFont("微软雅黑", size, false, false, false);
      auto* root = Named(new CVerticalLayoutUI, "root");
      root->SetBkColor(kWhite);
      add(root);
      root->Add(Named(new CButtonUI, "elsewhere"));
      return root;
    });
    ASSERT_TRUE(window->CreateSized(width, height));
    driver = std::make_unique<WindowDriver>(*window);
    // Renders once before the tests read positions or pixels.
    driver->Render();
  }
  // Edits are 30 pixels high with 4 pixels of text padding left and right. That padding is why
  // caret and click positions below sit at left + 4.
  static CEditUI* MakeEdit(const std::string& name, int height = 30) {
    auto* edit = Named(new CEditUI, name);
    edit->SetFixedHeight(height);
    edit->SetFont(3);
    edit->SetTextPadding({4, 0, 4, 0});
    return edit;
  }
  // Counts notifications equal to what, each stored as kind:name, such as textchanged:edit.
  int Notified(const std::string& what) { return CountOf(window->notifications, what); }
  // Pixels in a rectangle that are not the background.
  int InkIn(const RECT& rc) {
    // Renders first, so the count reflects changes made since the last frame.
    driver->Render();
    int ink = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x)
        if (driver->PixelAt({x, y}, false) != kWhite) ++ink;
    return ink;
  }
  // The painted pixels of a rectangle, row by row.
  std::vector<DWORD> PixelsOf(const RECT& rc) {
    driver->Render();
    std::vector<DWORD> pixels;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) pixels.push_back(driver->PixelAt({x, y}, false));
    return pixels;
  }

  std::unique_ptr<TestWindow> window;
  std::unique_ptr<WindowDriver> driver;
};

// ---- edit: typing ---------------------------------------------------------------------

TEST_F(TextWindow, TypingAsciiAndChineseNotifiesEveryChange) {
  Build([](CVerticalLayoutUI* root) { root->Add(MakeEdit("edit")); });
  auto* edit = driver->Find<CEditUI>("edit");
  ASSERT_TRUE(driver->Click("edit"));
  EXPECT_EQ(window->GetPaintManager().GetFocus(), edit);
  window->notifications.clear();
  // Six code points: a, b, a space and three Chinese characters, so six textchanged notices, one
  // per character.
  driver->Type("ab 班级名");
  EXPECT_EQ(edit->GetText(), "ab 班级名");
  EXPECT_EQ(Notified("textchanged:edit"), 6);
  // SetText changes the text without a notice.
  edit->SetText("set by code");
  EXPECT_EQ(Notified("textchanged:edit"), 6);  // code changes are not the user's
  // Return only notifies, and the single-line edit keeps its text.
  driver->Key(VK_RETURN);
  EXPECT_EQ(window->notifications.back(), "return:edit");
  EXPECT_EQ(edit->GetText(), "set by code");
}

TEST_F(TextWindow, LimitsCountCodePointsAndDigitsOnlyKeepsDigits) {
  Build([](CVerticalLayoutUI* root) {
    auto* limited = MakeEdit("limited");
    // maxchar counts code points, not bytes, so four of the six three-byte characters fit.
    limited->SetMaxChar(4);
    root->Add(limited);
    auto* digits = MakeEdit("digits");
    digits->ApplyAttributeList(R"(numberonly="true" maxchar="3")");
    root->Add(digits);
  });
  driver->Click("limited");
  driver->Type("账号或手机号");
  EXPECT_EQ(driver->Find("limited")->GetText(), "账号或手");
  driver->Key(VK_BACK);  // one whole three-byte character
  EXPECT_EQ(driver->Find("limited")->GetText(), "账号或");
  driver->Host().SetClipboardText("机号码");
  // After the backspace three characters remain, so only the first of the three pasted characters
  // fits.
  driver->Key('V', MK_CONTROL);
  EXPECT_EQ(driver->Find("limited")->GetText(), "账号或机");

  driver->Click("digits");
  // numberonly drops the letters, and maxchar 3 then drops the 4.
  driver->Type("a1b2c3d4");
  EXPECT_EQ(driver->Find("digits")->GetText(), "123");
}

TEST_F(TextWindow, ReadOnlyAndDisabledEditsKeepTheirText) {
  Build([](CVerticalLayoutUI* root) {
    auto* readOnly = MakeEdit("readonly");
    readOnly->SetReadOnly(true);
    readOnly->SetText("只读");
    root->Add(readOnly);
    auto* disabled = MakeEdit("disabled");
    disabled->SetEnabled(false);
    root->Add(disabled);
  });
  // Typing and backspace leave a read-only edit unchanged, but select-all and copy still work.
  driver->Click("readonly");
  driver->Type("x");
  driver->Key(VK_BACK);
  EXPECT_EQ(driver->Find("readonly")->GetText(), "只读");
  driver->Key('A', MK_CONTROL);
  driver->Key('C', MK_CONTROL);
  EXPECT_EQ(driver->Host().GetClipboardText(), "只读");
  // A click gives a disabled edit no focus, so typing changes nothing.
  driver->Click("disabled");
  EXPECT_NE(window->GetPaintManager().GetFocus(), driver->Find("disabled"));
  driver->Type("x");
  EXPECT_EQ(driver->Find("disabled")->GetText(), "");
}

// ---- edit: caret, selection, clipboard -----------------------------------------------

TEST_F(TextWindow, SelectionAndClipboardRoundTrip) {
  Build([](CVerticalLayoutUI* root) { root->Add(MakeEdit("edit")); });
  auto* edit = driver->Find<CEditUI>("edit");
  driver->Click("edit");
  // Offsets are in bytes, so two three-byte characters selected by Shift+Right give 0..6.
  driver->Type("作业abc");
  driver->Key(VK_HOME);
  driver->Key(VK_RIGHT, MK_SHIFT);
  driver->Key(VK_RIGHT, MK_SHIFT);
  EXPECT_EQ(edit->GetSel(), (std::pair<size_t, size_t>{0, 6}));
  driver->Key('C', MK_CONTROL);
  EXPECT_EQ(driver->Host().GetClipboardText(), "作业");
  // End, then paste, appends the copied pair.
  driver->Key(VK_END);
  driver->Key('V', MK_CONTROL);
  EXPECT_EQ(edit->GetText(), "作业abc作业");
  // Select-all then cut empties the edit and leaves all of the text on the clipboard.
  driver->Key('A', MK_CONTROL);
  driver->Key('X', MK_CONTROL);
  EXPECT_EQ(edit->GetText(), "");
  EXPECT_EQ(driver->Host().GetClipboardText(), "作业abc作业");
  driver->Key('V', MK_CONTROL);
  EXPECT_EQ(edit->GetText(), "作业abc作业");
  // Left moves the caret before the last 业, which Delete then removes.
  driver->Key(VK_LEFT);
  driver->Key(VK_DELETE);
  EXPECT_EQ(edit->GetText(), "作业abc作");
}

TEST_F(TextWindow, MousePlacesTheCaretAndDragsASelection) {
  Build([](CVerticalLayoutUI* root) { root->Add(MakeEdit("edit")); });
  auto* edit = driver->Find<CEditUI>("edit");
  // Ten digits fill only part of the edit, so a click near the right edge lands past the text's
  // end.
  edit->SetText("0123456789");
  RECT rc = edit->GetPos();
  int y = (rc.top + rc.bottom) / 2;
  // A click just inside the left padding puts the caret at 0. A click near the right edge puts it
  // at the end, 10.
  driver->Click(POINT{rc.left + 4, y});
  EXPECT_EQ(edit->GetCaret(), 0u);
  driver->Click(POINT{rc.right - 2, y});
  EXPECT_EQ(edit->GetCaret(), 10u);
  // Press before the text, drag past its end.
  driver->MoveTo({rc.left + 4, y});
  // Mouse messages are sent directly, with MK_LBUTTON held during the moves, so the drag can be
  // checked step by step. Halfway through, the caret lies strictly inside the text.
  toolkit::SendButtonDown(driver->Hwnd(), {rc.left + 4, y}, toolkit::MouseButton::Left, 0);
  toolkit::SendMouseMove(driver->Hwnd(), {rc.left + 60, y}, MK_LBUTTON);
  size_t middle = edit->GetCaret();
  EXPECT_GT(middle, 0u);
  EXPECT_LT(middle, 10u);
  toolkit::SendMouseMove(driver->Hwnd(), {rc.right - 2, y}, MK_LBUTTON);
  toolkit::SendButtonUp(driver->Hwnd(), {rc.right - 2, y}, toolkit::MouseButton::Left, 0);
  EXPECT_EQ(edit->GetSel(), (std::pair<size_t, size_t>{0, 10}));
  driver->MoveTo({rc.left + 60, y});  // no button held: the selection stays
  EXPECT_EQ(edit->GetSel(), (std::pair<size_t, size_t>{0, 10}));
  // Over the edit the cursor is an I-beam.
  EXPECT_EQ(driver->Host().Cursor(), IDC_IBEAM);
}

TEST_F(TextWindow, LongTextScrollsToKeepTheCaretInView) {
  Build([](CVerticalLayoutUI* root) {
    auto* edit = MakeEdit("edit");
    // At 80 pixels wide the edit shows only part of the typed text, so typing to the end scrolls
    // it.
    edit->SetFixedWidth(80);
    root->Add(edit);
  });
  auto* edit = driver->Find<CEditUI>("edit");
  driver->Click("edit");
  driver->Type("这是一段很长很长的作业说明文字");
  EXPECT_GT(edit->GetScrollOffset(), 0);
  // The host's text input rect follows the caret, which must stay inside the edit.
  RECT caret = driver->Host().TextInputRect();
  RECT pos = edit->GetPos();
  EXPECT_GE(caret.left, pos.left);
  EXPECT_LE(caret.right, pos.right);
  EXPECT_GT(caret.bottom, caret.top);
  driver->Key(VK_HOME);
  EXPECT_EQ(edit->GetScrollOffset(), 0);
  // At scroll offset 0 the caret sits just after the 4-pixel padding.
  EXPECT_EQ(driver->Host().TextInputRect().left, pos.left + 4);
  driver->Key(VK_END);
  EXPECT_GT(edit->GetScrollOffset(), 0);
}

TEST_F(TextWindow, AtDoubleScaleTheCaretStaysWhereTheMouseSetIt) {
  // SetScreen is a static setting. The window is made at scale 2, and the setting is restored at
  // once, so windows made later get scale one.
  OffscreenHost::SetScreen({0, 0, 1920, 1040}, 2.0);
  Build([](CVerticalLayoutUI* root) { root->Add(MakeEdit("edit")); });
  OffscreenHost::SetScreen({0, 0, 1920, 1040}, 1.0);
  auto* edit = driver->Find<CEditUI>("edit");
  edit->SetText("作业作业");
  RECT rc = edit->GetPos();
  int y = (rc.top + rc.bottom) / 2;
  // A click near the right edge puts the caret at the end of the text, that is, at its size in
  // bytes.
  driver->Click(POINT{rc.right - 2, y});
  EXPECT_EQ(edit->GetCaret(), edit->GetText().size());
  RECT caret = driver->Host().TextInputRect();
  EXPECT_GT(caret.left, rc.left + 4);
  EXPECT_LT(caret.right, rc.right);
  // The caret is painted (in device pixels) where the host was told.
  EXPECT_NE(driver->PixelAt({caret.left, y}), kWhite);
  // Three pixels right of the caret is background, so the caret is a narrow line drawn where the
  // host was told.
  EXPECT_EQ(driver->PixelAt({caret.left + 3, y}, false), kWhite);
}

// ---- edit: painting -------------------------------------------------------------------

TEST_F(TextWindow, PasswordModePaintsBulletsNotTheText) {
  Build([](CVerticalLayoutUI* root) {
    // Three edits whose painted pixels are compared: a password edit, one showing literal bullets
    // and one showing the plain text.
    for (const char* name : {"password", "bullets", "plain"}) root->Add(MakeEdit(name));
  });
  auto* password = driver->Find<CEditUI>("password");
  password->ApplyAttributeList(R"(password="true" text="secret")");
  driver->Find("bullets")->SetText("●●●●●●");
  driver->Find("plain")->SetText("secret");
  EXPECT_EQ(password->GetText(), "secret");
  // The display text has one bullet per character, six for secret.
  EXPECT_EQ(password->GetDisplayText(), "●●●●●●");
  // Only the first 100 pixels of each row of an edit are compared, the part where the text is
  // painted.
  auto area = [&](const char* name) {
    RECT rc = driver->Find(name)->GetPos();
    return RECT{rc.left, rc.top, rc.left + 100, rc.bottom};
  };
  EXPECT_EQ(PixelsOf(area("password")), PixelsOf(area("bullets")));
  EXPECT_NE(PixelsOf(area("password")), PixelsOf(area("plain")));
  // The text stays in: no copying out of a password edit.
  driver->Host().SetClipboardText("");
  driver->Click("password");
  driver->Key('A', MK_CONTROL);
  driver->Key('C', MK_CONTROL);
  EXPECT_EQ(driver->Host().GetClipboardText(), "");
}

TEST_F(TextWindow, PromptShowsWhileEmptyAndUnfocused) {
  Build([](CVerticalLayoutUI* root) {
    auto* account = MakeEdit("account");
    account->SetPromptText("账号或手机号");
    root->Add(account);
  });
  auto* account = driver->Find<CEditUI>("account");
  RECT rc = account->GetPos();
  // Unfocused and empty, the edit paints its prompt, which is more than 40 non-white pixels.
  EXPECT_GT(InkIn(rc), 40);
  EXPECT_EQ(account->GetText(), "");  // the prompt is not the text
  driver->Click("account");
  // With focus the prompt hides, so a count between 0 and 40 is the caret alone.
  int focusedInk = InkIn(rc);
  EXPECT_LT(focusedInk, 40);  // only the caret
  EXPECT_GT(focusedInk, 0);
  driver->Type("1");
  // Clicking elsewhere removes the caret, so only the typed 1 is counted.
  driver->Click("elsewhere");
  int withText = InkIn(rc);
  account->SetText("");
  // Clearing the text brings back the prompt.
  EXPECT_GT(InkIn(rc), withText);  // the prompt is longer than "1"
}

// ---- edit: focus and the message callback ----------------------------------------------

class SwallowDigits : public IMsgCallBack {
 public:
  // Records the sender, the message and wParam for each message passed in. Returning 0 for a digit
  // WM_CHAR keeps the digit out of the edit, as the test shows, and returning 1 lets other
  // messages through.
  LRESULT OnMsgCallBack(CControlUI* sender, UINT uMsg, WPARAM wParam, LPARAM) override {
    seen.push_back(sender->GetName() + ":" + std::to_string(uMsg) + ":" + std::to_string(wParam));
    return uMsg == WM_CHAR && wParam >= '0' && wParam <= '9' ? 0 : 1;
  }
  std::vector<std::string> seen;
};

TEST_F(TextWindow, FocusNotificationsAndTheMessageCallback) {
  SwallowDigits callback;
  Build([&](CVerticalLayoutUI* root) {
    auto* first = MakeEdit("first");
    first->SetMsgCallBack(&callback);
    // Focus selects all of the text, so the first typed character replaces abc.
    first->SetFocusSelAll(true);
    first->SetText("abc");
    root->Add(first);
    root->Add(MakeEdit("second"));
  });
  driver->Click("first");
  EXPECT_EQ(driver->Find<CEditUI>("first")->GetSel(), (std::pair<size_t, size_t>{0, 3}));
  driver->Type("x1");
  EXPECT_EQ(driver->Find("first")->GetText(), "x");
  // Only the two typed characters reached the callback.
  EXPECT_EQ(callback.seen.size(), 2u);
  // Tab moves focus to the next edit, and killfocus on the first comes before setfocus on the
  // second.
  driver->Key(VK_TAB);
  EXPECT_EQ(window->GetPaintManager().GetFocus(), driver->Find("second"));
  std::vector<std::string> focus;
  for (const std::string& n : window->notifications)
    if (n.find("focus") != std::string::npos) focus.push_back(n);
  EXPECT_EQ(focus, (std::vector<std::string>{"setfocus:first", "killfocus:first", "setfocus:second"}));
}

// ---- rich edit ------------------------------------------------------------------------

TEST_F(TextWindow, RichEditWrapsAndScrollsItsLines) {
  Build(
      [](CVerticalLayoutUI* root) {
        auto* rich = Named(new CRichEditUI, "rich");
        // 60 pixels high, with insets and a vertical scrollbar that shows only when the text
        // overflows.
        rich->ApplyAttributeList(R"(height="60" font="1" inset="4,2,4,2" vscrollbar="true")");
        root->Add(rich);
      },
      160, 120);
  auto* rich = driver->Find<CRichEditUI>("rich");
  rich->SetText("短");
  driver->Render();
  EXPECT_EQ(rich->GetScrollRange().cy, 0);
  EXPECT_FALSE(rich->GetVerticalScrollBar()->IsVisible());
  // The natural height of the short text at width 150, one line.
  int oneLine = rich->GetNaturalSize(150).cy;
  std::string text;
  for (int i = 0; i < 8; ++i) text += "老师布置的英语作业 ";
  rich->SetText(text);
  driver->Render();
  // Wrapped at 120 pixels, the text needs more than three lines. Width 0 sets no wrap limit, so it
  // stays one line.
  EXPECT_GT(rich->GetNaturalSize(120).cy, 3 * oneLine);  // wrapped
  EXPECT_EQ(rich->GetNaturalSize(0).cy, oneLine);  // unwrapped: one line
  EXPECT_GT(rich->GetScrollRange().cy, 0);
  EXPECT_TRUE(rich->GetVerticalScrollBar()->IsVisible());
  // The caret went to the end, so the last line shows.
  EXPECT_EQ(rich->GetScrollPos().cy, rich->GetScrollRange().cy);
  // A wheel step of 1 scrolls up, and twenty steps reach the top from the end. One step of -1
  // moves down again.
  for (int i = 0; i < 20; ++i) driver->Wheel(driver->CenterOf("rich"), 1);
  EXPECT_EQ(rich->GetScrollPos().cy, 0);
  driver->Wheel(driver->CenterOf("rich"), -1);
  EXPECT_GT(rich->GetScrollPos().cy, 0);
  // Keys bring the caret back into view.
  driver->Click("rich");
  // Ctrl+Home brings the caret and the view to the start. Down twice then moves the caret past
  // offset 0, and Ctrl+End scrolls to the bottom.
  driver->Key(VK_HOME, MK_CONTROL);
  EXPECT_EQ(rich->GetSel(), (std::pair<size_t, size_t>{0, 0}));
  EXPECT_EQ(rich->GetScrollPos().cy, 0);
  driver->Key(VK_DOWN);
  driver->Key(VK_DOWN);
  EXPECT_GT(rich->GetSel().first, 0u);
  driver->Key(VK_END, MK_CONTROL);
  EXPECT_EQ(rich->GetScrollPos().cy, rich->GetScrollRange().cy);
}

TEST_F(TextWindow, RichEditTypesLinesWithinItsLimit) {
  Build([](CVerticalLayoutUI* root) {
    auto* comment = Named(new CRichEditUI, "comment");
    // maxchar 6 counts the newline as one character: 太棒了 is 3, the newline 1 and 加油 2. So the two
    // ！ are dropped, with no notice, for 6 notices in all.
    comment->ApplyAttributeList(R"(height="50" maxchar="6")");
    root->Add(comment);
    auto* single = Named(new CRichEditUI, "single");
    // ES_CENTER without ES_MULTILINE makes a single-line rich edit.
    single->SetWinStyle(ES_CENTER);
    single->SetFixedHeight(24);
    root->Add(single);
  });
  auto* comment = driver->Find<CRichEditUI>("comment");
  driver->Click("comment");
  window->notifications.clear();
  driver->Type("太棒了");
  driver->Key(VK_RETURN);
  driver->Type("加油！！");
  EXPECT_EQ(comment->GetText(), "太棒了\n加油");
  EXPECT_EQ(comment->GetTextLength(), 6);
  EXPECT_EQ(Notified("textchanged:comment"), 6);
  // Up then Home reach the start of the first line, where Delete removes 太.
  driver->Key(VK_UP);
  driver->Key(VK_HOME);
  driver->Key(VK_DELETE);
  EXPECT_EQ(comment->GetText(), "棒了\n加油");
  // SetSel(0, -1) selects everything, and ReplaceSel swaps it for one character.
  comment->SetSel(0, -1);
  comment->ReplaceSel("好");
  EXPECT_EQ(comment->GetText(), "好");
  comment->AppendText("\n做的不错！");
  EXPECT_EQ(comment->GetText(), "好\n做的不错！");  // appending passes the limit
  // With want-return off, Return only notifies instead of starting a new line.
  comment->SetWantReturn(false);
  driver->Key(VK_RETURN);
  EXPECT_EQ(window->notifications.back(), "return:comment");

  auto* single = driver->Find<CRichEditUI>("single");
  EXPECT_FALSE(single->IsMultiLine());
  driver->Click("single");
  // Pasting into the single-line edit keeps only the part before the newline.
  driver->Host().SetClipboardText("12\n34");
  driver->Key('V', MK_CONTROL);
  driver->Key(VK_RETURN);
  EXPECT_EQ(single->GetText(), "12");
  EXPECT_EQ(window->notifications.back(), "return:single");

  // A read-only rich edit ignores typing.
  comment->SetReadOnly(true);
  driver->Click("comment");
  driver->Type("x");
  EXPECT_EQ(comment->GetText(), "好\n做的不错！");
}

TEST(ToolkitRichEdit, WindowStylesRoundTrip) {
  // Each style must come back unchanged, and being multi-line, being read-only and having the
  // scrollbar must each follow their own bit.
  const LONG styles[] = {ES_MULTILINE | ES_CENTER, ES_MULTILINE | ES_READONLY | WS_VSCROLL_STYLE, ES_RIGHT,
                         ES_CENTER | ES_READONLY};
  for (LONG style : styles) {
    CRichEditUI rich;
    rich.SetWinStyle(style);
    EXPECT_EQ(rich.GetWinStyle(), style) << style;
    EXPECT_EQ(rich.IsMultiLine(), (style & ES_MULTILINE) != 0);
    EXPECT_EQ(rich.IsReadOnly(), (style & ES_READONLY) != 0);
    EXPECT_EQ(rich.GetVerticalScrollBar() != nullptr, (style & WS_VSCROLL_STYLE) != 0);
  }
}

TEST_F(TextWindow, CursorIsAnIBeamOverEnabledTextOnly) {
  Build([](CVerticalLayoutUI* root) {
    root->Add(MakeEdit("edit"));
    auto* rich = Named(new CRichEditUI, "rich");
    rich->SetFixedHeight(30);
    root->Add(rich);
    auto* message = Named(new CRichEditUI, "message");
    message->ApplyAttributeList(R"(height="30" readonly="true" enabled="false" text="提示")");
    root->Add(message);
  });
  // Enabled text shows an I-beam, while the disabled read-only rich edit shows the arrow.
  const std::pair<const char*, int> cases[] = {
      {"edit", IDC_IBEAM}, {"rich", IDC_IBEAM}, {"message", IDC_ARROW}};
  for (auto [name, cursor] : cases) {
    driver->MoveTo(driver->CenterOf(name));
    EXPECT_EQ(driver->Host().Cursor(), cursor) << name;
  }
}

// ---- golden picture -------------------------------------------------------------------

void WriteScrollSkin(const std::string& folder) {
  // Thumb: three 8 x 30 frames (normal, hot, pushed) of a rounded bar.
  cairo_surface_t* thumb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 90);
  cairo_t* cr = cairo_create(thumb);
  for (int frame = 0; frame < 3; ++frame) {
    cairo_new_path(cr);
    // Each frame's bar starts at frame * 30 + 1, one pixel into its 30-pixel slot.
    CRenderEngine::AddRoundRectPath(cr, 1, frame * 30 + 1, 6, 28, 6, 6);
    // Each frame is darker than the last: grey 0.65, 0.50, then 0.35.
    double grey = 0.65 - 0.15 * frame;
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  // The file name is appended directly to the folder string.
  ASSERT_EQ(cairo_surface_write_to_png(thumb, (folder + "thumb.png").c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(thumb);
  // The track is a flat 8 x 8 tile.
  cairo_surface_t* track = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cr = cairo_create(track);
  cairo_set_source_rgb(cr, 0.93, 0.94, 0.95);
  cairo_paint(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(track, (folder + "track.png").c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(track);
}

TEST_F(TextWindow, GoldenEditsAndScrollingList) {
  // A fresh resource path and a cleared cache make track.png and thumb.png load from the files
  // written next.
  CPaintManagerUI::SetResourcePath(testenv::MakeTempDir("skin"));
  toolkit::ImageCache::Get().Clear();
  WriteScrollSkin(CPaintManagerUI::GetResourcePath());
  Build(
      [](CVerticalLayoutUI* root) {
        root->SetInset({10, 10, 10, 10});
        root->SetChildPadding(8);
        for (const char* name : {"prompt", "typed"}) {
          auto* edit = MakeEdit(name);
          // Both edits carry the prompt. prompt stays empty and shows it, while typed gets focus
          // and text, so both border colours appear.
          edit->ApplyAttributeList(
              R"(bordersize="1" bordercolor="#FFD0D4DA" focusbordercolor="#FF19B200" textcolor="#FF333333" )"
              R"(prompttext="账号或手机号" prompttextcolor="#FFA0A4AA")");
          root->Add(edit);
        }
        auto* list = Named(new CVerticalLayoutUI, "list");
        list->ApplyAttributeList(R"(height="80" bordersize="1" bordercolor="#FFD0D4DA" inset="1,1,1,1" vscrollbar="true")");
        CScrollBarUI* bar = list->GetVerticalScrollBar();
        // The end buttons are hidden. The source rects pick the thumb's frames: 0,0,8,30 for
        // normal and 0,30,8,60 for hot.
        bar->ApplyAttributeList(
            R"(width="8" showbutton1="false" showbutton2="false" )"
            R"(bknormalimage="file='track.png' corner='2,2,2,2'" )"
            R"(thumbnormalimage="file='thumb.png' source='0,0,8,30' corner='3,8,3,8'" )"
            R"(thumbhotimage="file='thumb.png' source='0,30,8,60' corner='3,8,3,8'")");
        // Six 26-pixel rows, 156 pixels in all, overflow the 80-pixel list, so it can scroll. Odd
        // rows get a tinted background.
        for (int i = 0; i < 6; ++i) {
          auto* row = Named(new CLabelUI, "row" + std::to_string(i));
          row->ApplyAttributeList(R"(height="26" font="1" textpadding="6,0,0,0" textcolor="#FF555555")");
          row->SetText("第" + std::to_string(i + 1) + "课 作业");
          if (i % 2) row->SetBkColor(0xFFF5F7F9);
          list->Add(row);
        }
        root->Add(list);
      },
      220, 190);
  driver->Click("typed");
  driver->Type("teacher01 老师");
  // Scrolls 30 pixels down before the single render that is compared.
  driver->Find<CContainerUI>("list")->SetScrollPos({0, 30});
  cairo_surface_t* picture = driver->Render();
  // Fonts rasterise a little differently between builds of FreeType.
  EXPECT_TRUE(
      MatchesGolden(picture, testenv::SourcePath(TOOLKIT_GOLDEN_DIR) + "/text_controls.png", GoldenOptions{24, 60}));
}

}  // namespace
