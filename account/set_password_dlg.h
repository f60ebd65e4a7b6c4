// SetPassword: the small modal dialog in which the signed-in teacher changes
// the password: old password, new password, the new one again, "确定". The
// input is checked in a fixed order, the change goes to the service through
// the user object (on a worker, the dialog waiting with its input blocked),
// and the outcome is a toast. DoModal answers 1 after a change the service
// took, 2 after the close button, Escape or message 2039; the caller restarts
// the program on 1 (the dialog itself does not).
//
// Each edit shows its prompt as a picture (its background image) while it is
// empty and another edit has the focus. Tab goes old -> new -> repeat -> old.
#pragma once

#include <string>

#include "ui/base_dialog.h"

class CEditUI;

class SetPassword : public ZBaseDialog {
 public:
  static constexpr int kWidth = 279;
  static constexpr int kHeight = 299;
  // Posted to close the dialog with 2.
  static constexpr UINT kMsgCloseWnd = 2039;
  static constexpr UINT kRefusalMs = 2000;
  static constexpr UINT kSuccessMs = 1000;
  static constexpr char kOldEdit[] = "editold";
  static constexpr char kNewEdit[] = "editnew";
  static constexpr char kRepeatEdit[] = "editre";
  static constexpr char kOkButton[] = "pwokbtn";
  static constexpr char kTitleLabel[] = "ui_ctrl_label_setpassword_title";
  static constexpr char kShadowImage[] = "App/window/Shadow_modifypsw.png";
  static constexpr int kShadowSize = 27;

  enum Field { kOld = 0, kNew = 1, kRepeat = 2 };

  SetPassword();

  std::string GetWindowClassName() const override { return "DlgSetPw"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnTabKeyProcess(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;

  // Creates the dialog over parent, centres it with its picture shadow and
  // runs it; 1 when the password was changed, 2 otherwise.
  UINT DoModal(HWND parent);

  // The confirm action: checks, the service call, the toast.
  void ChangePassword();

  bool IsChanged() const { return m_nChanged != 0; }
  // The edit that had the focus last (the one Tab moves on from).
  Field GetFocusField() const;
  // The prompt picture of an edit, as its image string.
  const std::string& HintImage(Field field) const { return m_sHint[field]; }
  CEditUI* GetEdit(Field field) const { return m_pEdit[field]; }

 protected:
  // A refused input or change, over the dialog (the self-closing notice).
  virtual void ShowNotice(const std::string& text, UINT ms);
  // The success toast (the class windows' small toast).
  virtual void ShowToast(const std::string& text, UINT ms);

 private:
  CEditUI* MakeEdit(const char* name, int y, Field field);
  CControlUI* MakeLine(int y);
  void OnEditFocus(CControlUI* edit);
  void OnEditKillFocus(CControlUI* edit);
  bool EditHasFocus() const;

  std::string m_sResourcePath;
  CEditUI* m_pEdit[3] = {};
  int m_nTitleFont = 0;
  int m_nFieldFont = 0;
  std::string m_sHint[3];
  int m_nChanged = 0;
  bool m_bFocus[3] = {true, false, false};
};
