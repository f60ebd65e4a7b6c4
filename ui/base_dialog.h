// ZBaseDialog: the base of every top-level window of the program (main
// frame, sign-in window, message boxes, toasts, popup menus, small dialogs).
// It drops the system caption and makes the top 55 pixels a drag area,
// builds the control tree in code (BuildUI, then InitPaintManager for sizes
// and fonts), answers the standard "btnClose" and "btnMin" buttons, refuses
// maximising unless allowed, and can carry a drop shadow.
//
// WM_CREATE, in this order: caption style off, paint manager bound,
// caption rectangle (0, 0, 0, 55), BuildUI, InitPaintManager, root
// attached and the dialog registered as notifier, InitWindow.
//
// A subclass that overrides HandleMessage starts it with
//   if (LRESULT lRes; RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
// so that its shadow sees every message before the dialog does, as a
// subclassed window procedure would.
//
// The dialog never deletes itself: dialogs live on their caller's stack.
#pragma once

#include <string>
#include <vector>

#include "platform/toolkit/ui.h"
#include "ui/shadow_window.h"

class ZBaseDialog : public WindowImplBase {
 public:
  // The drag area: the top 55 pixels.
  static constexpr int kCaptionHeight = 55;

  ZBaseDialog();
  ~ZBaseDialog() override;

  std::string GetWindowClassName() const override { return "ZBaseDialog"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  std::string GetSkinFolder() override { return {}; }
  std::string GetSkinFile() override { return {}; }
  LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  void Notify(TNotifyUI& msg) override;

  // Builds and returns the root of the tree; default: a framed window with
  // the standard title row over a tab layout "MainWndClientTab".
  virtual CControlUI* BuildUI();
  // Sizes and fonts; default: initial and minimum size 800 x 600.
  virtual void InitPaintManager();

  // A row of fixed height 30: a spacer, then "btnMin" and "btnClose".
  CControlUI* BuildTitleRow();
  // The computed shadow: size 5, colour (100, 100, 100), no offset.
  void AttachShadow();
  // A picture stretched around the dialog, size pixels beyond each side;
  // path is absolute.
  void AttachImageShadow(const std::string& imagePath, int size);
  Quartzlib::CShadowWindow& GetShadow() { return m_Shadow; }

  void SetMaximizeAllowed(bool allowed) { m_bAllowMaximize = allowed ? 1 : 0; }
  bool IsMaximizeAllowed() const { return m_bAllowMaximize != 0; }

  // The standard font table: "微软雅黑" at 10, 12, 13, 14, 16, 18, 20, 24,
  // 30, 50 pixels as fonts 0 to 9.
  static void AddStandardFonts(CPaintManagerUI& manager);
  static const std::vector<int>& StandardFontSizes();

 protected:
  // True when the message went through the shadow (lRes holds the answer);
  // false when the caller handles it itself.
  bool RouteThroughShadow(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

  DWORD m_bAllowMaximize = 0;
  Quartzlib::CShadowWindow m_Shadow;

 private:
  LRESULT OnCreateDialog();
  Quartzlib::ShadowRoute m_shadowRoute;
};
