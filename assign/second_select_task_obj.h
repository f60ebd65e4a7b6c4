// SecondSelectTaskObj: page 2 of the assignment wizard, where the teacher
// chooses whole classes ("按班级布置", the class grid) or students of one
// class ("按人名布置": a class column, the class's students on the left,
// the chosen ones on the right, four move buttons between). The choice is
// summarised in the step header and written into HomeworkSelection only
// when "下一步" is clicked; the container then checks it (CheckTargets).
// UI thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/toolkit/ui.h"
#include "ui/z_layout_helpers.h"

class ZStateOptionUI;
class ZTaskClassGradeListView;

class SecondSelectTaskObj : public ZVerticalBox, public INotifyUI {
 public:
  static constexpr const char* kByClassOption = "byclass";
  static constexpr const char* kByNameOption = "byname";
  static constexpr const char* kClassOptionName = "ui_sethome_option_classname";
  static constexpr const char* kAvailableStudentName = "classallstudentopt";
  static constexpr const char* kChosenStudentName = "classselectedstudentopt";
  // The class page's notice that the class cache is loaded (wParam 1).
  static constexpr const char* kClassListLoadedNotify = "Notify_ClassListDataLoadFinish_班级列表数据查询完毕";
  static constexpr const char* kNextButton = "secondNextBtn";
  static constexpr const char* kNoTargetsMessage = "老师，请至少选择一个布置对象！";

  SecondSelectTaskObj();
  ~SecondSelectTaskObj() override;

  void DoInit() override;
  void Notify(TNotifyUI& msg) override;

  // Back to the start: classes reloaded, nothing chosen, mode by class.
  void Reset();
  // False, after a message box, while no target is chosen.
  bool CheckTargets();
  std::string GetTargetSummary() const;

  // The classes that can be assigned to (from the class cache, those the
  // user object knows with students), into the grid and the class column.
  void ReloadClasses();
  bool NothingChosen() const;
  // The class's students into the left list; both lists emptied first.
  void ShowClassStudents(const std::string& classId);
  // Writes the choice into HomeworkSelection ("下一步").
  void CollectTargets();

  void MoveAllRight();
  void MoveSelectedRight();
  void MoveOneRight(CControlUI* option);
  void MoveSelectedLeft();
  void MoveOneLeft(CControlUI* option);
  void MoveAllLeft();

  // The parts tests and the container look at; two buttons share a name.
  ZTaskClassGradeListView* GetClassGrid() const { return m_pClassGrid; }
  CTabLayoutUI* GetTabLayout() const { return m_pTab; }
  CContainerUI* GetAvailableList() const { return m_pAvailable; }
  CContainerUI* GetChosenList() const { return m_pChosen; }
  CContainerUI* GetClassColumn() const { return m_pClassColumn; }
  const std::vector<ZStateOptionUI*>& GetClassOptions() const { return m_classOptions; }
  CLabelUI* GetSummaryLabel() const { return m_pSummary; }
  CButtonUI* GetMoveAllRightButton() const { return m_pMoveAllRight; }
  CButtonUI* GetMoveRightButton() const { return m_pMoveRight; }
  CButtonUI* GetMoveLeftButton() const { return m_pMoveLeft; }
  CButtonUI* GetMoveAllLeftButton() const { return m_pMoveAllLeft; }

 private:
  CControlUI* BuildModeRow();
  CControlUI* BuildByNamePage();
  CControlUI* BuildMoveColumn();
  CControlUI* BuildBottomRow();
  CButtonUI* NewMoveButton(const char* name, const char* file);
  CContainerUI* NewStudentList(DWORD background);
  ZStateOptionUI* NewClassOption(const std::string& name, const std::string& id);
  ZStateOptionUI* NewStudentOption(const char* name, const std::string& text, const std::string& id);
  void ClearClassOptions();
  void EmptyStudentLists();
  // Moves the options to the end of the other list, made anew there.
  void MoveOptions(const std::vector<CControlUI*>& options, CContainerUI* from, CContainerUI* to,
                   const char* newName);
  std::vector<CControlUI*> SelectedOptionsOf(CContainerUI* list) const;
  std::vector<CControlUI*> OptionsOf(CContainerUI* list) const;
  void AfterMoveRight();
  void AfterMoveLeft();
  // The chosen class (when one is chosen), "--", each chosen student with ";".
  void WriteSummaryWithClass();
  void WriteStudentSummary();
  bool IsMine(const CControlUI* control) const;

  std::string m_sSkinFolder;
  CTabLayoutUI* m_pTab = nullptr;
  CContainerUI* m_pAvailable = nullptr;
  CContainerUI* m_pClassColumn = nullptr;
  CContainerUI* m_pChosen = nullptr;
  CLabelUI* m_pSummary = nullptr;
  CLabelUI* m_pSummary2 = nullptr;
  CLabelUI* m_pSummary3 = nullptr;
  CButtonUI* m_pMoveAllRight = nullptr;
  CButtonUI* m_pMoveRight = nullptr;
  CButtonUI* m_pMoveLeft = nullptr;
  CButtonUI* m_pMoveAllLeft = nullptr;
  ZTaskClassGradeListView* m_pClassGrid = nullptr;
  std::string m_sSavedSummary;
  COptionUI* m_pChosenClassOption = nullptr;
  COptionUI* m_pByClass = nullptr;
  COptionUI* m_pByName = nullptr;
  std::vector<ZStateOptionUI*> m_classOptions;
  CPaintManagerUI* m_pRegisteredWith = nullptr;
};
