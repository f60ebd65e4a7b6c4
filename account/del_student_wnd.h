// CDelStuentWnd: the small modal question the student list asks before it
// removes a student from a class. It shows a random code from 1000 to 9998
// that the teacher types back (or the fixed master code); only then does it
// close with 1. Cancel closes with 2. It lives on its caller's stack.
#pragma once

#include <functional>
#include <string>

#include "ui/base_dialog.h"

class CEditUI;
class CLabelUI;

class CDelStuentWnd : public ZBaseDialog {
 public:
  static constexpr int kWidth = 290;
  static constexpr int kHeight = 190;
  static constexpr UINT kToastMs = 1000;
  static constexpr char kMasterCode[] = "0382";
  static constexpr char kEditName[] = "ui_edit_pverrifyedit";
  static constexpr char kCodeName[] = "ui_label_pverrifycode";
  static constexpr char kOkName[] = "ui_pbtnok";
  static constexpr char kCancelName[] = "CButtonUI_取消";
  static constexpr char kQuestionName[] = "ui_label_pdelquestion";

  // The source of the code's random number; empty: a generator seeded
  // with the current time.
  using RandomSource = std::function<unsigned()>;
  explicit CDelStuentWnd(RandomSource random = {});

  // The code shown for a random number r.
  static int CodeFor(unsigned r) { return static_cast<int>(r % 8999u) + 1000; }

  std::string GetWindowClassName() const override { return "CDelStuentWnd"; }
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;

  // Made over parent, centred, with its shadow, then run modally: 1 when
  // the code was confirmed, 2 when cancelled. The question names the
  // student, so the teacher sees whom the code removes.
  UINT DoModal(HWND parent, const std::string& text);
  // Sets the question line (before or after the window is made).
  void SetQuestion(const std::string& text);

  std::string GetCode() const;

 private:
  void Check();

  RandomSource m_random;
  std::string m_sSkinPath;
  std::string m_sQuestion;
  CEditUI* m_pEdit = nullptr;
  CLabelUI* m_pCode = nullptr;
  CLabelUI* m_pQuestion = nullptr;
};
