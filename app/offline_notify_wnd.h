// COfflineNotifyWnd: the modal notice the main frame shows when the service
// has refused the teacher's token (signed in elsewhere, or expired). It
// offers to sign in again with the stored account. Its result: 1 when the
// teacher is signed in again, 2 when the window was closed or cancelled or
// signing in again failed (the program then restarts to its sign-in window).
//
// Signing in again is the user object's (ZUserObj::ReLogin); it runs on a
// worker while the window waits with its input off, so it keeps painting.
#pragma once

#include <functional>
#include <string>

#include "ui/base_dialog.h"

class COfflineNotifyWnd : public ZBaseDialog {
 public:
  static constexpr UINT kSignedInAgain = 1;
  static constexpr UINT kRestart = 2;
  static constexpr UINT kFailureToastMs = 1000;
  static constexpr int kShadowSize = 18;
  static constexpr char kShadowImage[] = "synchronousdata/synchronousprompt_shadowbk.png";

  // True when the stored account is signed in again.
  using ReLoginFunction = std::function<bool()>;

  // Signs in again through the user object.
  COfflineNotifyWnd();
  // Signs in again through reLogin instead.
  explicit COfflineNotifyWnd(ReLoginFunction reLogin);
  ~COfflineNotifyWnd() override;

  std::string GetWindowClassName() const override { return "COfflineNotifyWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void InitWindow() override;
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  void Notify(TNotifyUI& msg) override;

  // Signs in again; on failure shows "登录失败！" for a second over the
  // window. Closes with 1 or 2.
  void ReLogin();

 private:
  ReLoginFunction reLogin_;
  std::string resourcePath;
};
