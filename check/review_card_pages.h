// The three card tabs of the marking page and the card-3 score chooser.
// Card 1 shows the objective answers' scan, card 2 the subjective answers
// marked question by question on the scan (with the marking mode and the
// "show all answers" switch), card 3 the written expression on a drawing
// board with its score bar, reference-answer box and score chooser.
//
// The panels own their controls; the marking page finds them by name and
// fills them for each student. A panel handles only what stays inside it:
// the card-2 marking mode, the answers switch, selecting the card-3 score
// box's text and the choice of a score.
#pragma once

#include <string>
#include <vector>

#include "platform/toolkit/ui.h"
#include "ui/z_layout_helpers.h"

class CImageDisplayUI;
class DrawHandleCtrl;

namespace reviewnames {
inline constexpr char kObjectivePage[] = "ui_ctrl_page_objectiveitempage";
inline constexpr char kCard1Box[] = "ui_ctrl_hbox_objectiveitempage_card1";
inline constexpr char kCard1Image[] = "ui_ctrl_image_objectiveitempage_card1";

inline constexpr char kSubjectivePage[] = "ui_ctrl_page_subjectiveitempage";
inline constexpr char kRightOption[] = "ui_ctrl_option_subjectitempage_rightopt";
inline constexpr char kWrongOption[] = "ui_ctrl_option_subjectitempage_erropt";
inline constexpr char kShowAllOption[] = "ui_ctrl_option_subjectitempage_showallanswer";
inline constexpr char kCard2Box[] = "ui_ctrl_hlayout_subjectiveitempage_bk";
inline constexpr char kCard2Display[] = "ui_ctrl_imagedisplay_subjectitempage_card2";
inline constexpr char kCard2AnswerTip[] = "ui_ctrl_label_subjectitempage_showanswer";
inline constexpr char kMarkTypeGroup[] = "ui_group_subjectitempage_marktype";
inline constexpr char kTabSelectNotify[] = "custom_tabselect";

inline constexpr char kWritePage[] = "ui_ctrl_page_writeepressionpage";
inline constexpr char kCard3TopBox[] = "ui_ctrl_vbox_writeexpressionpage_topvbox";
inline constexpr char kCard3Board[] = "ui_ctrl_drawctrl_writeexpresssionpage_card3";
inline constexpr char kReferenceOption[] = "ui_ctrl_option_writeexpressionpage_referenceanswer";
inline constexpr char kScoreMarksOption[] = "ui_ctrl_option_writeexpressionpage_scoremarks";
inline constexpr char kFullMarkLabel[] = "ui_ctrl_label_writeexpression_fullmark";
inline constexpr char kScoreEdit[] = "ui_ctrl_edit_writeexpression_result";
inline constexpr char kConfirmButton[] = "ui_ctrl_btn_writeexpression_confirm";
inline constexpr char kReferenceBox[] = "ui_ctrl_vbox_writeexpressionpage_refanswervbox";
inline constexpr char kReferenceBrowser[] = "ui_ctrl_webbrowser_writeexpression_content";
inline constexpr char kChooser[] = "ui_ctrl_page_writeexpression_card3floatpage";
inline constexpr char kChooserBox[] = "ui_ctrl_vlayout_cardfloatpage_box";
inline constexpr char kScoreOptionPrefix[] = "ui_ctrl_option_cardfloatpage_score";
inline constexpr char kScoreGroup[] = "group_option_cardfloatscore";
inline constexpr char kCard3ScoreNotify[] = "card3floatscore";
}  // namespace reviewnames

class CObjectiveItemPage : public ZVerticalBox, public INotifyUI {
 public:
  CObjectiveItemPage();
  ~CObjectiveItemPage() override;
  std::string GetClass() const override { return "CObjectiveItemPage"; }
  void DoInit() override;
  void Notify(TNotifyUI&) override {}

 private:
  bool m_bRegistered = false;
};

class CSubjectiveItemPage : public ZVerticalBox, public INotifyUI {
 public:
  CSubjectiveItemPage();
  ~CSubjectiveItemPage() override;
  std::string GetClass() const override { return "CSubjectiveItemPage"; }
  void DoInit() override;
  void Notify(TNotifyUI& msg) override;
  CImageDisplayUI* GetImageDisplay() const { return m_pDisplay; }

 private:
  CImageDisplayUI* m_pDisplay = nullptr;
  bool m_bRegistered = false;
};

// The floating chooser of the card-3 score: up to five rows of whole
// scores from the full mark down to 1, and 0 after the 1.
class CCard3FloatPage : public ZVerticalBox, public INotifyUI {
 public:
  // Full marks the chooser offers rows for; others get none (the score is
  // typed then).
  static constexpr int kMaxFullMark = 100;
  static constexpr int kRowCount = 5;

  CCard3FloatPage();
  ~CCard3FloatPage() override;
  std::string GetClass() const override { return "CCard3FloatPage"; }
  void DoInit() override;
  void Notify(TNotifyUI& msg) override;
  void RemoveAll() override;

  // Rows for fullMark, the option of score preselected without reporting
  // it; options react to the mouse only when enabled.
  void ShowScores(int fullMark, int score, bool enabled);
  // The scores of each row, top to bottom (what ShowScores built).
  std::vector<std::vector<int>> RowScores() const;
  bool IsSuppressing() const { return m_bSuppress; }
  bool IsEnabledForMouse() const { return m_bEnabled; }

 private:
  CVerticalLayoutUI* m_pBox = nullptr;
  // Set only while the chooser selects an option itself: the teacher's
  // first pick counts even when no option matched the score.
  bool m_bSuppress = false;
  bool m_bEnabled = false;
  bool m_bRegistered = false;
};

class CWriteExpressionPage : public ZVerticalBox, public INotifyUI {
 public:
  CWriteExpressionPage();
  ~CWriteExpressionPage() override;
  std::string GetClass() const override { return "CWriteExpressionPage"; }
  void DoInit() override;
  void Notify(TNotifyUI& msg) override;
  DrawHandleCtrl* GetBoard() const { return m_pBoard; }
  CCard3FloatPage* GetChooser() const { return m_pChooser; }

 private:
  DrawHandleCtrl* m_pBoard = nullptr;
  CCard3FloatPage* m_pChooser = nullptr;
  bool m_bRegistered = false;
};
