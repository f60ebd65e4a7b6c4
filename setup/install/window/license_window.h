// The licence agreement over the wizard: a 560 x 540 borderless window with
// round corners and an image shadow, no taskbar button, dragged by its top
// 40 pixels, showing the agreement text the program carries ("TXT" 177) in
// a read-only text box with the skin's scroll bar. Its close button ends it
// with 1.
#pragma once

#include <string>

#include "platform/toolkit/ui.h"
#include "setup/update/window/update_window.h"

namespace install {

inline constexpr char kLicenseResourceType[] = "TXT";
inline constexpr unsigned kLicenseResourceId = 177;

// The agreement the program carries, up to its first zero byte, without the
// byte-order mark; empty when there is none.
std::string LoadAgreementText();

class CLicenseAgreementWnd : public update::ZBaseDialog {
 public:
  static constexpr int kWidth = 560;
  static constexpr int kHeight = 540;
  static constexpr int kCaptionHeight = 40;

  std::string GetWindowClassName() const override { return "LicenseAgreementWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void InitWindow() override;
  void InitPaintManager() override;
  CControlUI* BuildUI() override;
  LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  void Notify(TNotifyUI& msg) override;

  void AttachWindowShadow();
  CRichEditUI* Content() const { return m_pContent; }

  // Made over parent, centred, with its shadow, run modally; the object
  // deletes itself when the window is gone. The window's result.
  static UINT Run(HWND parent);
  // The window Run shows, while it is up (for tests); else null.
  static CLicenseAgreementWnd* Shown();

 private:
  CRichEditUI* m_pContent = nullptr;
  Quartzlib::CShadowWindow m_Shadow;
};

}  // namespace install
