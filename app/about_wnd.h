// CAboutWnd: the About window of the help menu. It shows the brand's logo,
// name, the program's version, the description and the producer lines of
// the brand configuration. It has no owner and is not modal; each command
// opens a new one (Open), which deletes itself when it has closed. Closing
// it posts 2038 (wParam 7) to the main frame, which hands it to its pages.
#pragma once

#include <string>

#include "ui/base_dialog.h"

class CAboutWnd : public ZBaseDialog {
 public:
  static constexpr UINT kMsgAboutClosed = 2038;
  static constexpr WPARAM kAboutClosedParam = 7;

  CAboutWnd() = default;
  ~CAboutWnd() override;

  // Creates a window on the heap titled with the About title, shows it with
  // its shadow and centres it; it deletes itself when it has been destroyed.
  // Null when the window could not be made.
  static CAboutWnd* Open();

  // "Version v" and the version note of the running program.
  static std::string VersionLine();

  std::string GetWindowClassName() const override { return "CAboutWnd"; }
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  void Notify(TNotifyUI& msg) override;

 private:
  std::string resourcePath;
  CRichEditUI* descriptionEdit = nullptr;
  bool deleteWhenDestroyed = false;
};
