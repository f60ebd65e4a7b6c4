// ModifyClassInfo: the modal window in which the teacher renames a class
// and moves it to another grade of its school. It reads the class from the
// class cache and the school from the user object; OK sends the change to
// the service (on a worker, the window waiting with its input blocked).
// DoModal answers 1 after a change the service took, 2 after cancel or
// when nothing changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "account/grade_table.h"
#include "service/class_record.h"
#include "records/school_record.h"
#include "ui/base_dialog.h"

class CEditUI;
class CLabelUI;
class ZComboUI;

// What the class-name check finds; the first fault in the first 20
// characters wins, and a 21st character ends the check as too long.
enum class ClassNameCheck { kOk, kEmpty, kInvalid, kTooLong };
ClassNameCheck CheckClassName(const std::string& name);

class ModifyClassInfo : public ZBaseDialog {
 public:
  static constexpr int kWidth = 550;
  static constexpr int kHeight = 430;
  static constexpr int kMaxNameChars = 20;
  static constexpr UINT kToastMs = 1000;
  static constexpr DWORD kHintColor = 0xFFA7A6AA;
  static constexpr char kHint[] = "请输入班级名称";
  static constexpr char kNameEdit[] = "EDITUI_NAME_OLD_班级名";
  static constexpr char kSchoolLabel[] = "labelschoolname";
  static constexpr char kComboParent[] = "comboctlparent";
  static constexpr char kCombo[] = "gradecomboctrl";
  static constexpr char kOkButton[] = "mdclassnameokbtn";
  static constexpr char kCancelButton[] = "mdclassnamecanclebtn";
  static constexpr char kErrorTip[] = "mdclasserrortip";
  static constexpr char kErrorText[] = "mdclasserrortext";

  explicit ModifyClassInfo(std::int32_t classId);

  std::string GetWindowClassName() const override { return "DlgModifyClassInfo"; }
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;

  UINT DoModal(HWND parent);

  // The message for a check result ("" for kOk).
  static std::string MessageFor(ClassNameCheck check);

  const std::vector<GradeItem>& GetGrades() const { return m_grades; }
  const ClassRecord& GetClass() const { return m_class; }
  // The grade the combo holds now; null when none.
  const GradeItem* GetSelectedGrade() const;

 private:
  void Save();
  void BuildGradeCombo();
  void ShowError(const std::string& text);

  std::int32_t m_nClassId;
  std::string m_sSkinPath;
  ClassRecord m_class;
  SchoolRecord m_school;
  std::vector<GradeItem> m_grades;
  CEditUI* m_pNameEdit = nullptr;
  CControlUI* m_pErrorTip = nullptr;
  CLabelUI* m_pErrorText = nullptr;
};
