// The dialog base: the drag-area hit test, the maximise refusal, the order
// of the WM_CREATE sequence as a subclass sees it, and the standard buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toolkit/testing/window_driver.h"
#include "platform/win/window.h"
#include "ui/base_dialog.h"

namespace {

using toolkit::testing::WindowDriver;

// A control that reports a chosen class name, standing for controls of
// other folders (edits, combos, rich edits) in the hit test.
class ClassNamed : public CControlUI {
 public:
  // Keeps the class name as given, with no case change, so a table entry such as "buttonui"
  // reaches the dialog's hit test exactly as written.
  explicit ClassNamed(std::string cls) : cls_(std::move(cls)) {}
  // The dialog's hit test sees this returned name and not the control's real type, so one control
  // type can stand in for every row of kHitTable.
  std::string GetClass() const override { return cls_; }

 private:
  std::string cls_;
};

// A dialog of a given size whose tree a test builds.
class SizedDialog : public ZBaseDialog {
 public:
  using Builder = std::function<CControlUI*()>;
  // cx and cy are only stored here. They reach the paint manager when the creation sequence calls
  // InitPaintManager.
  SizedDialog(int cx, int cy, Builder build) : cx_(cx), cy_(cy), build_(std::move(build)) {}
  std::string GetWindowClassName() const override { return "SizedDialog"; }
  // An empty builder falls back to the base class tree. The buttons test relies on this when it
  // passes nullptr to get the default title row with btnMin and btnClose.
  CControlUI* BuildUI() override { return build_ ? build_() : ZBaseDialog::BuildUI(); }
  // The size set here becomes the window's initial size, so every hit-test coordinate below is
  // measured against a window of exactly cx by cy.
  void InitPaintManager() override { m_PaintManager.SetInitSize(cx_, cy_); }
  // Creates a visible popup. The result is true only when Create returns a handle, so tests can
  // ASSERT on it before sending messages.
  bool Open() { return Create(nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 0) != nullptr; }
  // Sends a real WM_NCHITTEST with x in the low word and y in the high word of lParam, and returns
  // the dialog's answer unchanged.
  LRESULT HitTest(int x, int y) { return SendMessage(WM_NCHITTEST, 0, MAKELPARAM(x, y)); }

 private:
  int cx_, cy_;
  Builder build_;
};

// One floating control per class along the top band, 40 x 40 each.
const std::vector<std::pair<std::string, LRESULT>> kHitTable = {
    {"LabelUI", HTCAPTION},         {"HorizontalLayoutUI", HTCAPTION}, {"ControlUI", HTCAPTION},
    {"ButtonUI", HTCLIENT},         {"OptionUI", HTCLIENT},            {"TextUI", HTCLIENT},
    {"EditUI", HTCLIENT},           {"ComboUI", HTCLIENT},             {"ComboBoxUI", HTCLIENT},
    {"RichEditUI", HTCLIENT},       {"buttonui", HTCLIENT},            {"ListUI", HTCAPTION},
};

// Builds a white root with one floating 40-pixel column per table row. Row i covers x from i*40 to
// i*40+40, so "ButtonUI" at i=3 covers 120..160.
CControlUI* HitTree() {
  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(0xFFFFFFFF);
  for (size_t i = 0; i < kHitTable.size(); ++i) {
    auto* control = new ClassNamed(kHitTable[i].first);
    control->SetFloat(true);
    // Floating controls keep their fixed position, so the columns sit side by side from y=0
    // instead of being stacked by the vertical layout.
    control->SetFixedXY({static_cast<int>(i) * 40, 0});
    control->SetFixedWidth(40);
    control->SetFixedHeight(100);  // reaches below the drag area
    root->Add(control);
  }
  return root;
}

// The window is 12*40 = 480 wide, one column per table entry, and 200 high, which leaves room
// below the 100-pixel controls.
TEST(ZBaseDialogHitTest, InTheTopBandLayoutsAndLabelsDragAndPressableControlsTakeThePress) {
  SizedDialog dialog(static_cast<int>(kHitTable.size()) * 40, 200, HitTree);
  ASSERT_TRUE(dialog.Open());
  for (size_t i = 0; i < kHitTable.size(); ++i) {
    // Probes the centre of column i. For example, i=10 ("buttonui") gives x=420. That entry
    // expects the same answer as "ButtonUI", so class names must match without regard to case.
    int x = static_cast<int>(i) * 40 + 20;
    SCOPED_TRACE(kHitTable[i].first);
    EXPECT_EQ(dialog.HitTest(x, 10), kHitTable[i].second);
    // Checks the last row still inside the drag band, where the answer depends on the control's
    // class.
    EXPECT_EQ(dialog.HitTest(x, ZBaseDialog::kCaptionHeight - 1), kHitTable[i].second);
    // Below the 55-pixel band every control takes its press.
    EXPECT_EQ(dialog.HitTest(x, ZBaseDialog::kCaptionHeight), HTCLIENT);
    // y=90 is still on the 100-high control but well below the band, so the class no longer
    // matters.
    EXPECT_EQ(dialog.HitTest(x, 90), HTCLIENT);
  }
}

// The root is hidden, so no control is found at the point, and the dialog must answer HTCLIENT
// rather than treat the point as drag area.
TEST(ZBaseDialogHitTest, WhereNoControlIsFoundTheAnswerIsClient) {
  SizedDialog dialog(200, 100, [] {
    auto* root = new CVerticalLayoutUI;
    root->SetVisible(false);
    return root;
  });
  ASSERT_TRUE(dialog.Open());
  EXPECT_EQ(dialog.HitTest(100, 10), HTCLIENT);
}

TEST(ZBaseDialogHitTest, TheSizeBoxGivesSizingBordersExceptWhenMaximised) {
  SizedDialog dialog(200, 100, [] { return new CVerticalLayoutUI; });
  ASSERT_TRUE(dialog.Open());
  // Puts a 4-pixel sizing border on every side. In the 200 x 100 window, x 0..3 and 196..199 and y
  // 0..3 and 96..99 are the border strips.
  dialog.GetPaintManager().SetSizeBox({4, 4, 4, 4});
  struct Case {
    POINT pt;
    LRESULT hit;
  };
  // Corners combine two strips: (198, 98) lies in both the right and bottom strips and gives
  // HTBOTTOMRIGHT. (100, 10) is inside the border but in the caption band, and (100, 70) is below
  // the band.
  const Case cases[] = {{{1, 1}, HTTOPLEFT},      {{100, 1}, HTTOP},       {{198, 1}, HTTOPRIGHT},
                        {{1, 50}, HTLEFT},        {{198, 50}, HTRIGHT},    {{1, 98}, HTBOTTOMLEFT},
                        {{100, 98}, HTBOTTOM},    {{198, 98}, HTBOTTOMRIGHT}, {{100, 10}, HTCAPTION},
                        {{100, 70}, HTCLIENT}};
  for (const Case& c : cases) EXPECT_EQ(dialog.HitTest(c.pt.x, c.pt.y), c.hit) << c.pt.x << "," << c.pt.y;
  // Maximising must be allowed first, or SC_MAXIMIZE would be refused and the zoomed check below
  // would fail.
  dialog.SetMaximizeAllowed(true);
  dialog.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ASSERT_TRUE(win::IsZoomed(dialog.GetHWND()));
  // Once zoomed, the corner that gave HTTOPLEFT now falls through to the caption answer, so a
  // maximised dialog offers no sizing border.
  EXPECT_EQ(dialog.HitTest(1, 1), HTCAPTION);
}

TEST(ZBaseDialogMaximise, TheSystemCommandAndTheCaptionDoubleClickDoNothingUnlessAllowed) {
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed ? "allowed" : "refused");
    SizedDialog dialog(300, 200, [] { return new CVerticalLayoutUI; });
    // The flag is set before Open, so it is already in force when the first system command
    // arrives.
    dialog.SetMaximizeAllowed(allowed);
    ASSERT_TRUE(dialog.Open());
    // Win32 reserves the low four bits of a WM_SYSCOMMAND wParam for the system. Setting one of
    // them makes the dialog match the command only after masking those bits. Both the refused and
    // the allowed case must return 0.
    EXPECT_EQ(dialog.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE | 0x2, 0), 0);
    EXPECT_EQ(win::IsZoomed(dialog.GetHWND()), allowed);
    // Restores first, so the double-click check below starts from an unzoomed window in both
    // passes.
    dialog.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(win::IsZoomed(dialog.GetHWND()));
    // A double click in the drag area asks for the same command.
    WindowDriver driver(dialog);
    // (150, 20) is inside the drag band of the 300-wide dialog. The driver's result is expected
    // false in both passes; the zoom state then has to follow the allowed flag.
    EXPECT_FALSE(driver.DoubleClick({150, 20}));
    EXPECT_EQ(win::IsZoomed(dialog.GetHWND()), allowed);
  }
}

// Records what the WM_CREATE sequence had done when each step ran.
class RecordingDialog : public ZBaseDialog {
 public:
  std::string GetWindowClassName() const override { return "RecordingDialog"; }
  // Records what already holds when the tree is built: whether the paint manager is bound to this
  // window's handle, the caption rectangle, and whether WS_CAPTION is still set.
  CControlUI* BuildUI() override {
    steps.push_back("BuildUI");
    boundAtBuild = m_PaintManager.GetPaintWindow() == GetHWND() && GetHWND() != nullptr;
    captionAtBuild = m_PaintManager.GetCaptionRect();
    // Create below asks for WS_CAPTION, yet the test expects false here, so the style is removed
    // before BuildUI runs.
    captionStyleAtBuild = (GetWindowStyle() & WS_CAPTION) != 0;
    auto* root = new CVerticalLayoutUI;
    auto* label = new CLabelUI;
    label->SetName("child");
    root->Add(label);
    return root;
  }
  // The test expects no root at this point. The tree from BuildUI is therefore attached only after
  // the paint manager has been sized.
  void InitPaintManager() override {
    steps.push_back("InitPaintManager");
    rootAtInitPaint = m_PaintManager.GetRoot() != nullptr;
    m_PaintManager.SetInitSize(320, 240);
    // Loads the standard font table, which the test checks as ten custom fonts, with font 2 at
    // size 13.
    AddStandardFonts(m_PaintManager);
  }
  // Finding "child" by name proves that the built tree is attached and indexed by the time
  // InitWindow runs.
  void InitWindow() override {
    steps.push_back("InitWindow");
    childAtInitWindow = m_PaintManager.FindControl("child") != nullptr;
  }
  std::vector<std::string> steps;
  // Each flag starts at the opposite of the value the test expects. If a step never runs, its flag
  // keeps the wrong value and the test fails instead of passing by default.
  bool boundAtBuild = false;
  RECT captionAtBuild;
  bool captionStyleAtBuild = true;
  bool rootAtInitPaint = true;
  bool childAtInitWindow = false;
};

TEST(ZBaseDialogCreate, ASubclassSeesBuildThenSizesThenTheFinishedTree) {
  RecordingDialog dialog;
  // WS_CAPTION is passed on purpose, so that its removal can be observed in BuildUI.
  ASSERT_TRUE(dialog.Create(nullptr, "", WS_POPUP | WS_CAPTION, 0));
  EXPECT_EQ(dialog.steps, (std::vector<std::string>{"BuildUI", "InitPaintManager", "InitWindow"}));
  EXPECT_TRUE(dialog.boundAtBuild);
  // The caption rectangle is already set at build time: zero on three sides and 55 at the bottom,
  // the same band the hit-test tests use.
  EXPECT_EQ(dialog.captionAtBuild, (RECT{0, 0, 0, 55}));
  EXPECT_FALSE(dialog.captionStyleAtBuild);
  EXPECT_FALSE(dialog.rootAtInitPaint);
  EXPECT_TRUE(dialog.childAtInitWindow);
  // WS_CLIPCHILDREN was not passed to Create, so the creation sequence must add it.
  EXPECT_TRUE(dialog.GetWindowStyle() & WS_CLIPCHILDREN);
  // 320 comes from SetInitSize in InitPaintManager, which shows that the window is sized after
  // that call.
  EXPECT_EQ(dialog.GetWindowRect().Width(), 320);
  EXPECT_EQ(dialog.GetPaintManager().GetCustomFontCount(), 10);
  EXPECT_EQ(dialog.GetPaintManager().GetFontInfo(2).iSize, 13);
  // The face name must equal the one the basic-controls tests set as their default font.
  EXPECT_EQ(dialog.GetPaintManager().GetFontInfo(2).sFontName, "微软雅黑");
}

TEST(ZBaseDialogButtons, CloseAnswersTwoAndMinimiseMinimises) {
  // With nullptr, BuildUI uses the base tree, which must contain the client tab and the two title
  // buttons.
  SizedDialog dialog(800, 600, nullptr);  // the default tree with its title row
  ASSERT_TRUE(dialog.Open());
  WindowDriver driver(dialog);
  EXPECT_NE(driver.Find("MainWndClientTab"), nullptr);
  ASSERT_TRUE(driver.Click("btnMin"));
  EXPECT_TRUE(win::IsIconic(dialog.GetHWND()));
  // Restores from minimised so that the close button can be clicked.
  dialog.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  // The click is queued before ShowModal starts. The test expects the modal loop to end with 2 and
  // the handle to be cleared afterwards.
  driver.PostClick("btnClose");
  EXPECT_EQ(dialog.ShowModal(), 2u);
  EXPECT_EQ(dialog.GetHWND(), nullptr);
}

TEST(ZBaseDialogButtons, TheDefaultSizeIsEightHundredBySixHundredAtLeast) {
  // Overrides nothing but the class name, so size and minimum size come only from the base class
  // defaults.
  class Plain : public ZBaseDialog {
   public:
    std::string GetWindowClassName() const override { return "Plain"; }
  } dialog;
  ASSERT_TRUE(dialog.Create(nullptr, "", WS_POPUP, 0));
  EXPECT_EQ(dialog.GetWindowRect().Width(), 800);
  EXPECT_EQ(dialog.GetWindowRect().Height(), 600);
  // The minimum tracking size equals the default size, so the dialog cannot be shrunk below 800 x
  // 600.
  EXPECT_EQ(dialog.GetPaintManager().GetMinInfo().cx, 800);
  EXPECT_EQ(dialog.GetPaintManager().GetMinInfo().cy, 600);
}

}  // namespace
