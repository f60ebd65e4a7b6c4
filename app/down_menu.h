// CDownMenu: the help menu, popped up by the main frame's "帮助" button and
// by the tray icon's right click. Four rows: the common-problems page (2),
// the education adviser (3), About (5) and exit (6). A click posts 2824
// (menu id 0, row id) to the window the menu was popped for, which runs the
// command; the menu itself does nothing else.
//
// Like every ZMenuUI it is a local object of its caller, popped up once:
//   CDownMenu menu;
//   menu.Popup(mainWindow, x, y, true);
#pragma once

#include <string>
#include <vector>

#include "ui/menu.h"

class CDownMenu : public ZMenuUI {
 public:
  static constexpr UINT kMenuId = 0;
  static constexpr UINT kCommonProblemsId = 2;
  static constexpr UINT kAdviserId = 3;
  static constexpr UINT kAboutId = 5;
  static constexpr UINT kExitId = 6;
  static constexpr int kMenuWidth = 160;
  static constexpr int kRowHeight = 35;
  static constexpr int kIconSize = 24;
  static constexpr DWORD kRowHoverColor = 0xffe5e5e5;

  struct Row {
    std::string text;
    std::string iconFile;  // inside the skin's "about/" folder
    UINT id;
  };
  // The rows in order; the About row is "关于" and the brand name. The tray
  // icon's menu mirrors them where the desktop shows its own menu.
  static std::vector<Row> Rows();

  std::string GetWindowClassName() const override { return "CDownMenu"; }
  void InitWindow() override;
  CControlUI* BuildUI() override;
  void InitPaintManager() override;

  const std::string& GetImageFolder() const { return imageFolder; }

 private:
  std::string imageFolder;  // resource path + "about/"
};
