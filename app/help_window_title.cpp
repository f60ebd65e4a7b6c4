/*
 * Builds the 50-px green title row the help windows share: an inset title label, a flexible space
 * and a 40-px column holding a 30 × 30 close button named "btnClose", which each window's Notify
 * recognises by that name.
 */
#include "app/help_window_title.h"

#include "ui/z_layout_helpers.h"

CControlUI* BuildHelpWindowTitleRow(const std::string& resourcePath, const std::string& title, int font) {
  auto* row = new ZHorizontalBox;
  row->SetBkColor(kHelpWindowTitleColor);
  row->SetFixedHeight(50);
  row->SetInset({20, 0, 0, 0});

  auto* label = new CLabelUI;
  label->SetFixedHeight(50);
  label->SetTextStyle(DT_VCENTER | DT_SINGLELINE);
  label->SetTextColor(0xffffffff);
  label->SetText(title);
  label->SetFont(font);
  row->Add(label);
  AddFlexibleSpace(row);

  // The flexible spaces above and below the button centre it: (50 − 30) / 2 = 10 px on each side.
  auto* closeColumn = new ZVerticalBox;
  closeColumn->SetFixedWidth(40);
  AddFlexibleSpace(closeColumn);
  auto* close = new CButtonUI;
  close->SetName("btnClose");
  close->SetFixedWidth(30);
  close->SetFixedHeight(30);
  close->SetNormalImage(resourcePath + "App/window/closebtnnor.png");
  close->SetHotImage(resourcePath + "App/window/closebtn.png");
  close->SetPushedImage(resourcePath + "App/window/closebtn.png");
  closeColumn->Add(close);
  AddFlexibleSpace(closeColumn);
  row->Add(closeColumn);
  return row;
}
