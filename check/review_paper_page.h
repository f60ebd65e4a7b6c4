// CReviewPaperPage: the page on which the teacher marks the scanned answer
// cards of one unit test by hand, student after student. The list of
// students with their totals on the left; the current student's three card
// tabs (objective scan, subjective questions marked on the scan, written
// expression drawn on and scored) in the middle; the card's score, the
// total and "完成批改" on the right. Every change of a score goes into the
// user object's work-detail map at once; "完成批改" saves the drawing and
// the record and moves to the next student.
//
// The page works on its own copy of the records. UI thread only; the two
// 50 ms one-shot timers wait for the toolkit to lay the cards out.
//
// Sections: construction, loading and selecting, scores, finishing, keys
// and timers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "records/do_work_record.h"
#include "platform/toolkit/ui.h"
#include "shell/ztimer.h"
#include "ui/z_layout_helpers.h"

class CImageDisplayUI;
class CWebBrowserEventHandler;
class CWebBrowserUI;
class IWebBrowserEngine;

// What gives the page's reference-answer browser its view: the program
// registers the web engine at start-up where windows are real (the GTK
// host); without one the browser keeps the address it was sent to. Called
// once per page, when the reference answers are first shown; null leaves
// the slot empty.
using ReviewBrowserEngineMaker = std::function<IWebBrowserEngine*(CWebBrowserUI& slot)>;
void SetReviewBrowserEngineMaker(ReviewBrowserEngineMaker maker);
// The maker the program registers: the browser engine module
// (web::kBrowserEngineModule) in folder, opened when first asked for, so
// the program does not load the engine at every start. Without the module
// the slot shows web::kPageNotOpenedText and UserLog() says why.
ReviewBrowserEngineMaker ModuleBrowserEngineMaker(const std::string& folder);

// How a page opens the marking page over the main frame and closes it
// again: the frame, which alone knows where the page lives, sets the route
// while it runs; without one nothing happens. UI thread only.
struct ReviewPageRoute {
  std::function<void(const std::string& doWorkId, const std::vector<DoWorkRecord>& records)> open;
  std::function<void()> close;
};
void SetReviewPageRoute(ReviewPageRoute route);
void OpenReviewPaperPage(const std::string& doWorkId, const std::vector<DoWorkRecord>& records);
void CloseReviewPaperPage();

// Where a picture of width x height goes in area: centred, scaled by a
// whole percentage so that it fits (100 when it fits already).
RECT FitImageRect(const RECT& area, int width, int height);

// The total a row and the score panel show: card 1, card 2 (the subjective
// questions' scores in order), card 3, added in that order.
float Card2Score(const DoWorkRecord& record);
float TotalScore(const DoWorkRecord& record);

// One row of the student list: check mark, name, total.
class CReviewPaperStuElement : public CListContainerElementUI {
 public:
  CReviewPaperStuElement();
  CLabelUI* GetNameLabel() const { return m_pName; }
  CLabelUI* GetScoreLabel() const { return m_pScore; }
  CControlUI* GetCheckMark() const { return m_pCheck; }

 private:
  CLabelUI* m_pName = nullptr;
  CLabelUI* m_pScore = nullptr;
  CControlUI* m_pCheck = nullptr;
};

class CReviewPaperPage : public ZVerticalBox, public INotifyUI, public IMessageFilterUI, public ITimer {
 public:
  static constexpr char kTitleLabel[] = "ui_ctrl_label_reviewpaper_titlename";
  static constexpr char kCloseButton[] = "ui_ctrl_btn_reviewpaperpage_fullClose";
  static constexpr char kExpandShrinkButton[] = "ui_ctrl_btn_reviewpaperpage_expendshrink";
  static constexpr char kListPanel[] = "ui_ctrl_vbox_reviewpaperpage_listpanel";
  static constexpr char kStudentList[] = "ui_ctrl_list_reviewpaperpage_reviewstulist";
  static constexpr char kResolutionBar[] = "ui_ctrl_hbox_reviewpaperpage_settingsscreenresolution";
  static constexpr char kResolutionTip[] = "ui_ctrl_label_reviewpaperpage_resolutiontip";
  static constexpr char kResolutionSet[] = "ui_ctrl_btn_reviewpaperpage_settingsscreenresolution";
  static constexpr char kResolutionShrink[] = "ui_ctrl_btn_reviewpaperpage_resolutiontipshrink";
  static constexpr char kResolutionExpand[] = "ui_ctrl_btn_reviewpaperpage_resolutiontipexpend";
  static constexpr char kCardTabs[] = "ui_ctrl_tabpage_reviewpaper_topictype";
  static constexpr char kCardGroup[] = "reviewpaper_topictype_group";
  static constexpr char kCard1Option[] = "ui_ctrl_option_reviewpaper_objective";
  static constexpr char kCard2Option[] = "ui_ctrl_option_reviewpaper_subjective";
  static constexpr char kCard3Option[] = "ui_ctrl_option_reviewpaper_writeexpression";
  static constexpr char kStudentName[] = "ui_ctrl_label_reviewpaper_studentname";
  static constexpr char kTotalScore[] = "ui_ctrl_label_reviewpaper_totalscore";
  static constexpr char kCardName[] = "ui_ctrl_label_reviewpaper_optionname";
  static constexpr char kCardScore[] = "ui_ctrl_label_reviewpaper_unitscore";
  static constexpr char kFinishButton[] = "ui_ctrl_btn_writeexpression_finishmarking";
  static constexpr char kKeyboardHelp[] = "ui_ctrl_page_reviewpaper_desc";
  static constexpr char kKeyboardHelpKnow[] = "ui_ctrl_btn_reviewpaperpage_know";

  static constexpr char kResolutionTipText[] = "*页面显示最佳分辨率为1920*1080，为了不影响您的使用，请及时调整";
  static constexpr char kDoneToast[] = "批改成功";
  static constexpr char kSaveFailedToast[] = "批改结果保存失败，请重试";
  static constexpr char kOverFullToast[] = "分数不能超过该题分值";
  static constexpr char kNegativeToast[] = "分数不能为负数";
  static constexpr unsigned kToastMs = 1000;
  static constexpr unsigned kLayoutDelayMs = 50;

  CReviewPaperPage();
  ~CReviewPaperPage() override;
  CReviewPaperPage(const CReviewPaperPage&) = delete;
  CReviewPaperPage& operator=(const CReviewPaperPage&) = delete;

  std::string GetClass() const override { return "CReviewPaperPage"; }
  void DoInit() override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void Notify(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  void OnTimer(UINT_PTR timerId, DWORD tickTime) override;

  void LoadStudents(const std::string& doWorkId, const std::vector<DoWorkRecord>& records);
  void ResetPage();

  void SelectStudent(const std::string& doWorkId);
  void SwitchTopicType(int type);
  void ToggleStudentList();
  void ShowStudentList();
  void EnableMarking(bool allowed);
  void ConfirmWriteExpressionScore();
  void OnCard3FloatScore(int score);
  void OnSubjectiveMarked();
  void FinishMarking();

  // False, after the toast "'<text>' 分数输入有误", for a text that is not
  // digits with at most one point inside.
  bool CheckScoreText(const std::string& text);
  bool CheckScoreRange(float score, float fullMark);

  // What the page shows as toasts; by default CAutoMsgBox over the window.
  using ToastFunction = std::function<void(const std::string& text)>;
  void SetToastFunction(ToastFunction toast) { m_toast = std::move(toast); }
  // Runs the selection timer's work now (what 50 ms after loading does).
  void RunSelectionTimerNow();

  bool IsLoaded() const { return m_bLoaded; }
  const DoWorkRecord* GetCurrentRecord() const { return m_pCurrent; }
  const std::vector<DoWorkRecord>& GetRecords() const { return m_records; }
  bool IsSelectionTimerRunning() const { return m_selectTimer.nTimerId != 0; }
  bool IsRefitTimerRunning() const { return m_refitTimer.nTimerId != 0; }

 private:
  CControlUI* BuildTitleBar();
  CControlUI* BuildBody();
  CControlUI* BuildListPanel();
  CControlUI* BuildMainColumn();
  CControlUI* BuildScorePanel();
  CControlUI* BuildKeyboardHelp();

  template <typename T = CControlUI>
  T* Find(const char* name) const;
  void ShowToast(const std::string& text);
  void StartTimer(ZTimer& timer);
  void SelectedTimerWork();
  void RefitWork();
  // Lays out what changed, so positions read next are the ones shown.
  void LayOutNow();
  void PlaceCard1();
  void ShowCardScores(int type);
  void ShowCard3Score();
  void ShowReferenceBox(bool show);
  void AttachReferenceEngine();
  void ShowScoreChooser(bool show);
  void OpenResolutionChooser();
  void DismissKeyboardHelp();
  void StoreCurrent();
  CReviewPaperStuElement* FindRow(const std::string& doWorkId, int* index) const;

  std::string m_sResourcePath;
  bool m_bLoaded = false;
  DoWorkRecord* m_pCurrent = nullptr;
  std::vector<DoWorkRecord> m_records;
  int m_nCurrentIndex = 0;
  CListUI* m_pStudentList = nullptr;
  ZTimer m_selectTimer{this};
  ZTimer m_refitTimer{this};
  bool m_bRegistered = false;
  ToastFunction m_toast;
};
