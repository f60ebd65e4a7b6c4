// CAddClassWnd: the modal window in which a teacher creates up to five
// classes of one school. The school is the default school of the per-user
// settings, one of the teacher's own, or one found in the service's school
// directory by area and words, nine to a page (searched on the window's own
// worker, request 200). Each class created is sent to the main window as
// 3025 with a new NewClassRecord (the receiver deletes it), the chosen
// school becomes the default one, and a results page lists every class
// with its outcome and the phone number students join with.
//
// Made with new: the window deletes itself when it is destroyed; the caller
// must not touch it after DoModal returns. Outer pages: 0 form, 1 results;
// "addclasstabcontrol" inside the form: 0 class rows, 1 school search.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "account/grade_table.h"
#include "platform/toolkit/ui.h"
#include "service/new_class_record.h"
#include "records/school_record.h"
#include "shell/req_pack_queue.h"
#include "ui/base_dialog.h"

class AddressControl;
class CSchoolMemberItemView;
class ZLoadingPage;

// One line of the results page.
struct ClassCreateResult {
  NewClassRecord record;
  std::string result;  // "success" or the refusal
};

// What one school search found, handed to the window with its message.
struct SchoolSearchResult {
  std::int64_t serial = 0;  // the request's number; older ones are dropped
  std::int32_t total = 0;
  std::vector<SchoolRecord> schools;
};

class CAddClassWnd : public ZBaseDialog, public CPackHandle {
 public:
  static constexpr UINT kMsgSearchDone = 1639;   // wParam the total, lParam a SchoolSearchResult*
  static constexpr UINT kMsgPageLoaded = 1640;   // lParam a SchoolSearchResult*
  static constexpr UINT kMsgClassCreated = 3025;  // to the main window: lParam a new NewClassRecord
  static constexpr std::int32_t kSearchRequest = 200;
  static constexpr int kPageSize = 9;
  static constexpr int kMaxClassRows = 5;
  static constexpr int kMaxNameChars = 20;
  static constexpr int kWidth = 550;
  static constexpr int kHeight = 430;

  static constexpr const char* kFormTabName = "addclasstabcontrol";
  static constexpr const char* kSchoolButtonName = "CButtonUI_CAddClassWnd_选择学校";
  static constexpr const char* kGradeComboName = "ComboUI_Grade_年级组框";
  static constexpr const char* kClassNameEditName = "CEditUI_CAddClassWnd_班级名";
  static constexpr const char* kDeleteRowName = "BtnName_DeleteClass_删除班级";
  static constexpr const char* kOkButtonName = "BtnName_CreateSchoolOKBtn_确定按钮";
  static constexpr const char* kResultsBoxName = "addclasssucessver";
  static constexpr const char* kRecreateName = "BtnName_ReCreateClass_重新创建";
  static constexpr const char* kCloseSearchName = "BtnName_CloseSelectSchool_关闭搜索学校";
  static constexpr const char* kAddressName = "AddressControlName_Area_区域组框";
  static constexpr const char* kSearchEditName = "EditName_SearchSchool_搜索学校";
  static constexpr const char* kSearchButtonName = "BtnName_SearchSchool_搜索学校";
  static constexpr const char* kSchoolListName = "ListView_ui_ctrl_view_choiceschool_myschoolview_学校列表";
  static constexpr const char* kPagingBarName = "ui_ctrl_hlayout_choiceschool_gopage";
  static constexpr const char* kPrevPageName = "BtnName_PreviousPage_上一页";
  static constexpr const char* kNextPageName = "BtnName_NextPage_下一页";
  static constexpr const char* kNotFoundName = "ui_ctrl_plabdec_findschool_not";
  static constexpr const char* kNoSchoolText = "选择学校";
  static constexpr const char* kClassNameHint = "请输入班级名";
  static constexpr const char* kSearchHint = "搜索学校名称";
  // The customer service line shown with the not-found text.
  static constexpr const char* kServicePhone = "400-820-3966";

  // showClose 0 hides the close button until a class has been created.
  explicit CAddClassWnd(int showClose);
  ~CAddClassWnd() override;

  // Creates the window over parent, centres it and runs it modally; the
  // text is not used. The object is gone when this returns.
  UINT DoModal(const std::string& text, HWND parent);

  std::string GetWindowClassName() const override { return "CAddClassWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  void Notify(TNotifyUI& msg) override;
  // The worker: request 200 searches the directory.
  void OnPackFinish(CReqPack* pack) override;

  // The school list's pick: applies its chosen school.
  void OnSchoolChosen();
  // A new search of the directory with the chosen area and the words.
  void SearchSchools();

  // ---- state, for the tests and the class page ----
  const SchoolRecord& GetChosenSchool() const { return m_ChosenSchool; }
  const std::vector<GradeItem>& GetGradeList() const { return m_Grades; }
  const std::vector<ClassCreateResult>& GetCreateResults() const { return m_Results; }
  int GetCurrentPage() const { return m_nCurrentPage; }
  int GetPageCount() const { return m_nPageCount; }
  int GetClassRowCount() const;
  CSchoolMemberItemView* GetSchoolList() const { return m_pSchoolList; }
  AddressControl* GetAddressControl() const { return m_pAddress; }

  // The page count of a search's total: rounded up, at least 1.
  static int PageCountOf(std::int32_t total);
  // The three page buttons' numbers and which one is selected (0 to 2) on
  // a page of a count; with fewer than three pages only the first count
  // numbers matter.
  struct PageButtons {
    int first;
    int selected;
  };
  static PageButtons PageButtonsFor(int page, int pageCount);
  // A class name as the name field keeps it: digits, ASCII letters, any
  // character above U+00FF and the brackets ()[]{}（）【】, at most 20
  // characters. dropped and tooLong say what was taken out.
  static std::string FilterClassName(const std::string& text, bool& dropped, bool& tooLong);

 protected:
  // A refusal over the window for 1000 ms (CAutoMsgBox).
  virtual void ShowToast(const std::string& text);
  // The warning box with the title "提示" that closes itself after 1500 ms.
  virtual void ShowWarning(const std::string& text);

 private:
  // ---- building ----
  std::string Image(const std::string& file, const char* source = nullptr, const char* corner = nullptr) const;
  CControlUI* BuildTitleRow();
  CControlUI* BuildForm();
  CControlUI* BuildSchoolSearch();
  CButtonUI* MakeCommonButton(const std::string& name, const std::string& text, int width, int height, int font);
  CButtonUI* MakePageButton(const std::string& name, const std::string& text);

  // ---- class rows ----
  void ApplySchool(const SchoolRecord& school);
  void AddClassRow();
  void SetupGradeCombo(CComboUI* combo);
  void RemoveClassRow(CControlUI* deleteButton);
  void ResetClassRows();
  void UpdateClassRows();
  void OnClassNameChanged(CControlUI* edit);

  // ---- school search ----
  void ResetPaging();
  void LoadSchoolPage();
  void PostSearchRequest(bool isPage);
  void OnSearchDone(SchoolSearchResult& result);
  void OnPageLoaded(SchoolSearchResult& result);
  void PrevSchoolPage();
  void NextSchoolPage();
  void ShowPageOptions();
  void SelectPageOption();
  void OnPageOptionSelected(CControlUI* option);
  void StopLoading();
  void SetPrevNextEnabled(bool prev, bool next);

  // ---- creating ----
  void OnCreateClicked();
  void CreateClasses();
  void ShowCreateResults();
  void OnRecreate();

  CControlUI* Find(const std::string& name) const;

  int m_nShowClose;
  std::string m_sSkinPath;
  CSchoolMemberItemView* m_pSchoolList = nullptr;
  AddressControl* m_pAddress = nullptr;
  ZLoadingPage* m_pLoading = nullptr;
  CTabLayoutUI* m_pOuterTab = nullptr;
  CTabLayoutUI* m_pFormTab = nullptr;
  CVerticalLayoutUI* m_pClassRows = nullptr;
  CButtonUI* m_pAddAgain = nullptr;
  COptionUI* m_pPageOptions[3] = {};

  int m_nCurrentPage = 1;
  int m_nPageCount = 1;
  std::string m_sSearchWords;
  int m_nAreaCode = 0;
  bool m_bPageSelectGuard = false;
  // The number of the newest search posted; an answer to an older one is
  // stale and dropped.
  std::int64_t m_nSearchSerial = 0;
  std::vector<SchoolRecord> m_SearchResults;

  SchoolRecord m_ChosenSchool;
  std::vector<GradeItem> m_Grades;
  std::vector<ClassCreateResult> m_Results;

  // The worker's target, set once the window exists.
  std::atomic<HWND> m_hResultWindow{nullptr};
  CReqPackQueue m_Queue;

  // Set while an OK press is handled, for every window of this kind.
  static bool s_bCreating;
};
