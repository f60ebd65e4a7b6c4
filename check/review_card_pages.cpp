/*
 * Builds the review cards as toolkit controls. There is an objective card with one picture and a
 * subjective card with right and wrong marking options over an image display. There is also a
 * writing card with a drawing board, a score bar, a hidden reference-answer browser and a floating
 * score chooser. Each page adds itself as a notifier of its paint manager in DoInit, and its
 * destructor removes it only when that succeeded. The pages report to their window through custom
 * notifications sent by the manager: a marking-mode notice and a picked-score notice. Controls are
 * told apart by name, compared without ASCII case.
 */
#include "check/review_card_pages.h"

#include <cstdio>

#include "platform/toolkit/web_browser.h"
#include "ui/draw_handle_ctrl.h"
#include "ui/image_display_ui.h"
#include "ui/skin_image.h"

using namespace reviewnames;

namespace {

// A null control or a different length is false before any character is compared, so a name ending
// in 1 never matches one ending in 10.
bool SameName(CControlUI* control, const char* name) {
  if (!control) return false;
  const std::string& have = control->GetName();
  const std::string want = name;
  if (have.size() != want.size()) return false;
  for (size_t i = 0; i < have.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(have[i]) != lower(want[i])) return false;
  }
  return true;
}

// A width or height of zero or less leaves that size to the layout.
CLabelUI* MakeLabel(const std::string& text, int width, int height = 0) {
  auto* label = new CLabelUI;
  label->SetText(text);
  if (width > 0) label->SetFixedWidth(width);
  if (height > 0) label->SetFixedHeight(height);
  return label;
}

// An option whose images are one sprite: normal, hot and selected slices
// of sliceWidth x sliceHeight stacked downwards, stretched over the option
// with corner insets where the slice is smaller than the option.
COptionUI* MakeSpriteOption(const char* name, const std::string& file, int width, int height, int sliceWidth = 0,
                            int sliceHeight = 0) {
  auto* option = new COptionUI;
  option->SetName(name);
  option->SetFixedWidth(width);
  option->SetFixedHeight(height);
  // Without slice sizes, each slice of the sprite is the option's own size.
  const int sw = sliceWidth > 0 ? sliceWidth : width;
  const int sh = sliceHeight > 0 ? sliceHeight : height;
  // A slice smaller than the option is a button face: stretched with its
  // corners kept, and selected in the accent colour.
  const int corner = sw < width || sh < height ? 5 : 0;
  // Slice 0 is the normal face and slice 1 the hot one. The selected face is slice 2 only for
  // full-size sprites; otherwise it is the shared accent button picture with white text.
  option->SetNormalImage(SkinSprite(file, sw, sh, 0, corner));
  option->SetHotImage(SkinSprite(file, sw, sh, 1, corner));
  if (corner > 0) {
    option->SetSelectedImage(SkinSprite("App/SysButton/btn_bkg_3.png", 50, 25, 0, 5));
    option->SetSelectedTextColor(0xffffffff);
  } else {
    option->SetSelectedImage(SkinSprite(file, sw, sh, 2));
  }
  return option;
}

}  // namespace

// ---- card 1 -------------------------------------------------------------------

CObjectiveItemPage::CObjectiveItemPage() {
  SetName(kObjectivePage);
  // A floating card whose background stretches with 10 px corners, holding only the default group
  // picture.
  auto* box = new ZHorizontalBox;
  box->SetName(kCard1Box);
  box->SetFloat(true);
  box->SetBkImage(SkinImage("homework/card2_bk.png", "corner='10,10,10,10'"));
  box->SetInset({10, 10, 10, 10});
  auto* picture = new CControlUI;
  picture->SetName(kCard1Image);
  picture->SetBkImage(SkinImage("homework/group_default.png"));
  box->Add(picture);
  Add(box);
}

CObjectiveItemPage::~CObjectiveItemPage() {
  // Removes the notifier only when DoInit's AddNotifier succeeded, so a page never initialised, or
  // whose registration failed, makes no RemoveNotifier call.
  if (m_bRegistered && m_pManager) m_pManager->RemoveNotifier(this);
}

void CObjectiveItemPage::DoInit() {
  ZVerticalBox::DoInit();
  // Runs after the base class's init. The result is kept for the destructor.
  m_bRegistered = m_pManager && m_pManager->AddNotifier(this);
}

// ---- card 2 -------------------------------------------------------------------

CSubjectiveItemPage::CSubjectiveItemPage() {
  SetName(kSubjectivePage);
  auto* bar = new ZHorizontalBox;
  bar->SetFixedHeight(50);
  bar->SetBkImage(SkinImage("homework/marktype.png"));
  bar->SetInset({20, 8, 20, 8});
  bar->Add(MakeLabel("批改方式：", 80, 34));
  // Right and wrong share one group, so selecting one clears the other. Right starts selected.
  COptionUI* right = MakeSpriteOption(kRightOption, "homework/marktype_right.png", 34, 34);
  right->SetGroup(kMarkTypeGroup);
  right->Selected(true);
  bar->Add(right);
  AddFixedWidthSpace(bar, 10);
  COptionUI* wrong = MakeSpriteOption(kWrongOption, "homework/marktype_err.png", 34, 34);
  wrong->SetGroup(kMarkTypeGroup);
  bar->Add(wrong);
  AddFixedWidthSpace(bar, 20);
  // The 50 x 25 slices are smaller than 110 x 34, so the option stretches with 5 px corners and
  // shows the accent picture when selected.
  auto* showAll = MakeSpriteOption(kShowAllOption, "App/SysButton/btn_bkg_2.png", 110, 34, 50, 25);
  showAll->SetText("显示全部答案");
  bar->Add(showAll);
  AddFlexibleSpace(bar);
  Add(bar);
  AddFixedHeightSpace(this, 10);

  auto* area = new ZHorizontalBox;
  area->SetName(kCard2Box);
  m_pDisplay = new CImageDisplayUI;
  m_pDisplay->SetName(kCard2Display);
  // The answer tip floats over the display, hidden, read-only and wrapping, and is handed to the
  // display.
  auto* tip = new CRichEditUI;
  tip->SetName(kCard2AnswerTip);
  tip->SetFloat(true);
  tip->SetVisible(false);
  tip->SetReadOnly(true);
  tip->SetMultiLine(true);
  tip->SetWordWrap(true);
  tip->SetBkImage(SkinImage("homework/card2answer_bk.png", "corner='5,5,5,5'"));
  m_pDisplay->SetAnswerTip(tip);
  // The three mark pictures are passed as full paths: the resource root joined to each relative
  // name.
  const std::string root = CPaintManagerUI::GetResourcePath();
  m_pDisplay->SetMarkImages(root + "homework/card2answer_check.png", root + "homework/card2answer_checkerr.png",
                            root + "homework/card2answer_bk.png");
  area->Add(m_pDisplay);
  area->Add(tip);
  Add(area);
}

CSubjectiveItemPage::~CSubjectiveItemPage() {
  if (m_bRegistered && m_pManager) m_pManager->RemoveNotifier(this);
}

void CSubjectiveItemPage::DoInit() {
  ZVerticalBox::DoInit();
  m_bRegistered = m_pManager && m_pManager->AddNotifier(this);
}

void CSubjectiveItemPage::Notify(TNotifyUI& msg) {
  // Nothing is handled until both the manager and the display exist.
  if (!m_pManager || !m_pDisplay) return;
  if (msg.sType == UI_NOTIFY_CLICK) {
    if (SameName(msg.pSender, kShowAllOption)) {
      // If the sender is not an option, the display's own flag is flipped instead.
      auto* option = dynamic_cast<COptionUI*>(msg.pSender);
      // The click comes before the option toggles: it is taking the other state.
      m_pDisplay->SetShowAnswers(option ? !option->IsSelected() : !m_pDisplay->IsShowAnswers());
      m_pDisplay->Invalidate();
    } else if (SameName(msg.pSender, kRightOption)) {
      // A return of 0 sends wParam 0, which the handler below turns into wrong selected and right
      // cleared, undoing the click. Any other return leaves the clicked option selected.
      if (m_pDisplay->SetCorrectMode(CImageDisplayUI::kModeTickRight) == 0)
        m_pManager->SendNotify(this, kTabSelectNotify, 0, 0, true);
    } else if (SameName(msg.pSender, kWrongOption)) {
      // Likewise a 0 here sends wParam 1, which puts right back and clears wrong.
      if (m_pDisplay->SetCorrectMode(CImageDisplayUI::kModeCrossWrong) == 0)
        m_pManager->SendNotify(this, kTabSelectNotify, 1, 0, true);
    }
    return;
  }
  if (msg.sType == kTabSelectNotify) {
    // Puts the options back to the mode that stays, after the toolkit has
    // selected the one clicked.
    auto* right = dynamic_cast<COptionUI*>(m_pManager->FindControl(kRightOption));
    auto* wrong = dynamic_cast<COptionUI*>(m_pManager->FindControl(kWrongOption));
    // The notice is matched on its type alone, whatever control sent it.
    if (wrong) wrong->Selected(msg.wParam == 0);
    if (right) right->Selected(msg.wParam != 0);
  }
}

// ---- card-3 score chooser -------------------------------------------------------

CCard3FloatPage::CCard3FloatPage() {
  m_pBox = new CVerticalLayoutUI;
  m_pBox->SetName(kChooserBox);
  // The background's corner insets are 410 on the left and 5 on the other sides.
  m_pBox->SetBkImage(SkinImage("homework/card3float_bk.png", "corner='410,5,5,5'"));
  ZVerticalBox::Add(m_pBox);
}

CCard3FloatPage::~CCard3FloatPage() {
  if (m_bRegistered && m_pManager) m_pManager->RemoveNotifier(this);
}

void CCard3FloatPage::DoInit() {
  ZVerticalBox::DoInit();
  m_bRegistered = m_pManager && m_pManager->AddNotifier(this);
}

void CCard3FloatPage::RemoveAll() {
  // Clearing the flag here means the next real pick after emptying the chooser is never swallowed.
  m_bSuppress = false;
  if (m_pBox && m_pBox->GetCount() > 0) m_pBox->RemoveAll();
}

void CCard3FloatPage::ShowScores(int fullMark, int score, bool enabled) {
  // The enabled state is stored even when the box is missing or the full mark is out of range.
  m_bEnabled = enabled;
  if (!m_pBox) return;
  if (m_pBox->GetCount() > 0) m_pBox->RemoveAll();
  // Outside 0 to kMaxFullMark the box stays empty. A full mark of 0 builds empty rows with no
  // options.
  if (fullMark < 0 || fullMark > kMaxFullMark) return;
  static constexpr int kRowTops[kRowCount] = {30, 135, 235, 340, 440};
  // Scores count down from the full mark, perRow to a row, and the first `extra` rows take one
  // more. For 12 over five rows, perRow 2 and extra 2 give 12 11 10, 9 8 7, 6 5, 4 3, 2 1.
  const int perRow = fullMark / kRowCount;
  const int extra = fullMark % kRowCount;
  int next = fullMark;
  for (int row = 0; row < kRowCount; ++row) {
    auto* line = new ZHorizontalBox;
    line->SetFloat(true);
    // Each row floats at x 420 at its own top from kRowTops, 1000 px wide and 40 high.
    line->SetFixedXY({420, kRowTops[row]});
    line->SetFixedWidth(1000);
    line->SetFixedHeight(40);
    const int count = perRow + (row < extra ? 1 : 0);
    const auto addOption = [&](int value) {
      char name[80];
      std::snprintf(name, sizeof name, "%s%d", kScoreOptionPrefix, value);
      COptionUI* option = MakeSpriteOption(name, "homework/option_bk.png", 45, 40);
      char text[16];
      std::snprintf(text, sizeof text, "%d分", value);
      option->SetText(text);
      // The tag carries the score, so RowScores and Notify read the value without parsing the
      // name.
      option->SetTag(static_cast<UINT_PTR>(value));
      option->SetGroup(kScoreGroup);
      // A disabled chooser still shows its scores but ignores the mouse.
      option->SetMouseEnabled(enabled);
      line->Add(option);
      AddFixedWidthSpace(line, 5);
    };
    for (int i = 0; i < count && next >= 1; ++i) addOption(next--);
    // The zero option closes the last row only when the full mark is at least the row count. A
    // full mark of 3 over five rows fills three rows with 3, 2, 1 and offers no 0.
    if (row == kRowCount - 1 && fullMark >= kRowCount) addOption(0);
    m_pBox->Add(line);
  }
  char name[80];
  // The option to preselect is found by its exact name. A score with no option (above the full
  // mark, or 0 where no zero was added) leaves nothing selected.
  std::snprintf(name, sizeof name, "%s%d", kScoreOptionPrefix, score);
  for (int i = 0; i < m_pBox->GetCount(); ++i) {
    auto* line = dynamic_cast<CContainerUI*>(m_pBox->GetItemAt(i));
    for (int j = 0; line && j < line->GetCount(); ++j) {
      auto* option = dynamic_cast<COptionUI*>(line->GetItemAt(j));
      if (!SameName(option, name)) continue;
      // The selection is reported before Selected returns; a flag left set
      // (no one to report to) would swallow the teacher's pick instead.
      m_bSuppress = true;
      option->Selected(true);
      m_bSuppress = false;
      // Stops at the first match, with the flag already cleared.
      return;
    }
  }
}

// Reads back each row's option tags in row order, skipping the spacers. The 12-point example gives
// {12,11,10}, {9,8,7}, {6,5}, {4,3}, {2,1,0}. A row with no options still adds an empty list.
std::vector<std::vector<int>> CCard3FloatPage::RowScores() const {
  std::vector<std::vector<int>> rows;
  if (!m_pBox) return rows;
  for (int i = 0; i < m_pBox->GetCount(); ++i) {
    auto* line = dynamic_cast<CContainerUI*>(m_pBox->GetItemAt(i));
    std::vector<int> scores;
    for (int j = 0; line && j < line->GetCount(); ++j) {
      if (auto* option = dynamic_cast<COptionUI*>(line->GetItemAt(j))) scores.push_back(static_cast<int>(option->GetTag()));
    }
    rows.push_back(scores);
  }
  return rows;
}

void CCard3FloatPage::Notify(TNotifyUI& msg) {
  if (msg.sType != UI_NOTIFY_SELECTCHANGED || !msg.pSender) return;
  // Any selection change whose sender's name contains the score prefix counts. This match, unlike
  // SameName, keeps case.
  if (msg.pSender->GetName().find(kScoreOptionPrefix) == std::string::npos) return;
  // The flag swallows exactly one change and then clears itself.
  if (m_bSuppress) {
    m_bSuppress = false;
    return;
  }
  if (!m_pManager) return;
  // The picked score travels as wParam, taken from the option's tag. Then the score-marks option,
  // if found, is unselected.
  m_pManager->SendNotify(this, kCard3ScoreNotify, static_cast<WPARAM>(msg.pSender->GetTag()), 0);
  if (auto* marks = dynamic_cast<COptionUI*>(m_pManager->FindControl(kScoreMarksOption))) marks->Selected(false);
}

// ---- card 3 -------------------------------------------------------------------

CWriteExpressionPage::CWriteExpressionPage() {
  SetName(kWritePage);
  SetInset({15, 0, 15, 0});
  auto* top = new ZVerticalBox;
  top->SetName(kCard3TopBox);
  m_pBoard = new DrawHandleCtrl;
  m_pBoard->SetName(kCard3Board);
  top->Add(m_pBoard);
  Add(top);

  auto* bar = new ZHorizontalBox;
  bar->SetFixedHeight(66);
  bar->SetBkImage(SkinImage("homework/review_score_bk.png"));
  bar->SetInset({0, 13, 0, 13});
  AddFlexibleSpace(bar);
  // Both bar options put 50 x 25 slices on 120 x 40, so each takes the accent picture when
  // selected.
  COptionUI* reference = MakeSpriteOption(kReferenceOption, "App/SysButton/btn_bkg_2.png", 120, 40, 50, 25);
  reference->SetText("参考答案");
  bar->Add(reference);
  AddFixedWidthSpace(bar, 10);
  COptionUI* marks = MakeSpriteOption(kScoreMarksOption, "App/SysButton/btn_bkg_2.png", 120, 40, 50, 25);
  marks->SetText("评分标准");
  bar->Add(marks);
  AddFixedWidthSpace(bar, 10);
  bar->Add(MakeLabel("满分：", 65, 40));
  // The full-mark label starts empty. Its name is how it can be found and filled.
  CLabelUI* fullMark = MakeLabel("", 70, 40);
  fullMark->SetName(kFullMarkLabel);
  bar->Add(fullMark);
  bar->Add(MakeLabel("得分：", 65, 40));
  auto* edit = new CRichEditUI;
  edit->SetName(kScoreEdit);
  edit->SetFixedWidth(100);
  edit->SetFixedHeight(40);
  // The edit carries this page's address in its tag. That value stays meaningful only while the
  // page exists.
  edit->SetTag(reinterpret_cast<UINT_PTR>(this));
  edit->SetBkImage(SkinImage("homework/edit_bk2.png", "corner='5,5,5,5'"));
  edit->SetInset({8, 10, 8, 8});
  edit->SetAttribute("align", "center");
  bar->Add(edit);
  AddFixedWidthSpace(bar, 10);
  auto* confirm = new CButtonUI;
  confirm->SetName(kConfirmButton);
  confirm->SetText("打分");
  confirm->SetFixedWidth(70);
  confirm->SetFixedHeight(40);
  SetButtonSprites(confirm, "App/SysButton/btn_bkg_3.png");
  confirm->SetTextColor(0xffffffff);
  bar->Add(confirm);
  AddFixedWidthSpace(bar, 10);
  Add(bar);

  // The reference box floats hidden over the card: a 50 px header with a 20 px left-padded title,
  // above a browser in a 1 px border that starts on about:blank.
  auto* reference_box = new ZVerticalBox;
  reference_box->SetName(kReferenceBox);
  reference_box->SetFloat(true);
  reference_box->SetVisible(false);
  reference_box->SetBkColor(0xffffffff);
  auto* header = new ZHorizontalBox;
  header->SetFixedHeight(50);
  header->SetBkImage(SkinImage("homework/listheader.png"));
  CLabelUI* title = MakeLabel("参考答案", 0, 50);
  title->SetTextPadding({20, 0, 0, 0});
  header->Add(title);
  reference_box->Add(header);
  auto* bordered = new ZVerticalBox;
  bordered->SetBorderSize(1);
  bordered->SetBorderColor(0xffdbdddd);
  auto* browser = new CWebBrowserUI;
  browser->SetName(kReferenceBrowser);
  browser->SetHomePage("about:blank");
  browser->SetAutoNavigation(true);
  bordered->Add(browser);
  reference_box->Add(bordered);
  Add(reference_box);

  // The score chooser floats hidden over this card. The page keeps its pointer in m_pChooser.
  m_pChooser = new CCard3FloatPage;
  m_pChooser->SetName(kChooser);
  m_pChooser->SetFloat(true);
  m_pChooser->SetVisible(false);
  Add(m_pChooser);
}

CWriteExpressionPage::~CWriteExpressionPage() {
  // Same rule as the other cards: removal only follows a successful registration in DoInit.
  if (m_bRegistered && m_pManager) m_pManager->RemoveNotifier(this);
}

void CWriteExpressionPage::DoInit() {
  ZVerticalBox::DoInit();
  m_bRegistered = m_pManager && m_pManager->AddNotifier(this);
}

void CWriteExpressionPage::Notify(TNotifyUI& msg) {
  if (msg.sType == UI_NOTIFY_SETFOCUS && SameName(msg.pSender, kScoreEdit)) {
    // Focusing the score edit selects all its text (0 to -1), so typing replaces the old score.
    if (auto* edit = dynamic_cast<CRichEditUI*>(msg.pSender)) edit->SetSel(0, -1);
  }
}
