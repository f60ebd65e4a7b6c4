// ZLoginDlg: the sign-in window, the first window of every run. It takes an
// account (user id, account name or eleven-character phone number) and a
// password, resolves a phone number to its user id, refuses an account that
// another running copy of the program has signed in (a per-account named
// mutex), hands the sign-in to the user object (job 100) and waits for 1124
// or 1125, then remembers the account and makes sure it has a bound phone.
// It also lists the remembered accounts ("LoginConfig.xml", newest first)
// with their head images and lets the teacher delete one, optionally with
// its local files.
//
// Sections: login_dlg.cpp builds the window and runs the sign-in;
// login_dlg_accounts.cpp keeps the remembered accounts.
//
// The service calls the window makes itself (phone look-up, bound-phone
// query) run on a worker while the window waits with its input blocked
// (ui/blocking_call.h). Toasts, the refusal box, the sign-in job and the
// binding window go through virtual members, so the window's own logic can
// be tested on its own.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/edit.h"
#include "shell/login_history.h"
#include "ui/base_dialog.h"

class ZComboUI;

class ZLoginDlg : public ZBaseDialog, public IMsgCallBack {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 560;
  // A toast's time; a longer text stays until it can be read (CAutoMsgBox).
  static constexpr UINT kToastMs = 1000;
  // Pages of the page switcher.
  static constexpr int kInputPage = 0;
  static constexpr int kProgressPage = 1;

  ZLoginDlg();
  ~ZLoginDlg() override;

  std::string GetWindowClassName() const override { return "ZLoginDlg"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void InitWindow() override;
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  void Notify(TNotifyUI& msg) override;
  LRESULT OnMsgCallBack(CControlUI* sender, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  // Makes the window (hidden, centred on the screen, with its shadow); the
  // modal loop shows it. True when the window exists.
  bool CreateLoginWindow();
  // Runs the window modally: 1 after a successful sign-in, else 0.
  int DoModal();

  // ---- sign-in (login_dlg.cpp) ----
  void Login();
  LRESULT OnLoginSucceeded();
  void OnLoginFailed(long code);
  void CancelLogin();
  void SetInputEnabled(bool enabled);
  LRESULT AbandonLogin();

  // ---- remembered accounts (login_dlg_accounts.cpp) ----
  void LoadAccounts();
  void FillAccountCombo();
  void ShowCurrentAccount();
  void OnAccountTextChanged();
  void OnAccountItemSelected();
  sLoginUser* FindAccountById(const std::string& id);
  sLoginUser* FindAccountByPhone(const std::string& phone);
  void SaveLoginConfig();
  void OnDeleteItemClick(CControlUI* button);
  void DeleteAccount();
  CControlUI* ConfirmDeleteAccount();

  // "<documents project folder>/LoginConfig.xml".
  static std::string LoginConfigPath();

  // ---- state, for the window's callers and tests ----
  int GetResult() const { return m_nResult; }
  bool IsCancelled() const { return m_bCancelled; }
  // From the checks passed until the result arrived or the window went
  // back to its input page.
  bool IsSignInRunning() const { return m_bSignInRunning; }
  const sLoginUser& GetCurrentAccount() const { return m_CurrentAccount; }
  const std::vector<std::unique_ptr<sLoginUser>>& GetAccounts() const { return m_Accounts; }
  const std::string& GetAccountToDelete() const { return m_sAccountToDelete; }

 protected:
  // What the window shows or starts outside itself.
  virtual void ShowToast(const std::string& text);
  virtual void ShowDuplicateAccountBox();
  // typedAccount: the account as typed (a phone number looked up to the
  // user id in account, or left as it is when the service is unreachable).
  virtual void StartSignInJob(const std::string& account, const std::string& password,
                              const std::string& typedAccount);
  // The phone-binding window; its modal result.
  virtual int ShowBindPhoneWnd();
  virtual void ShowRegisterWnd();
  virtual void ShowForgetPasswordWnd();

 private:
  void OnAccountSetFocus();
  void OnPasswordSetFocus();
  void OnPasswordKillFocus();
  void SelectPage(int page);
  void ShowPassword(const std::string& password);
  void ShowPasswordPrompt();
  // Takes (or keeps) the per-account lock; false when another process
  // holds it.
  static bool TakeAccountLock(const std::string& account);
  void ShowHeadImage(const std::string& path);
  void EmptyCurrentAccount();

  ZComboUI* m_pAccountCombo = nullptr;
  CEditUI* m_pAccountEdit = nullptr;
  CEditUI* m_pPasswordEdit = nullptr;
  std::string m_sSkinPath;
  COptionUI* m_pRememberOption = nullptr;
  CControlUI* m_pConfirmPanel = nullptr;
  CLabelUI* m_pConfirmAccountLabel = nullptr;
  COptionUI* m_pDeleteFilesOption = nullptr;
  CButtonUI* m_pLoginButton = nullptr;
  CButtonUI* m_pCancelButton = nullptr;
  std::vector<std::unique_ptr<sLoginUser>> m_Accounts;
  sLoginUser m_CurrentAccount;
  std::string m_sDefaultHeadImage;
  std::string m_sAccountToDelete;
  CControlUI* m_pHeadImage = nullptr;
  int m_nResult = 0;
  CTabLayoutUI* m_pPages = nullptr;
  bool m_bCancelled = false;
  bool m_bRememberedCredentials = true;
  bool m_bSignInRunning = false;
  bool m_bRegistered = false;
};
