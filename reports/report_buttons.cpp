/*
 * Makes one report button whose four state images are cut from a single picture in the skin
 * folder, each state being a 25-pixel band.
 */
#include "reports/report_buttons.h"

CButtonUI* NewReportSpriteButton(const char* name, const char* text, const std::string& skinFolder,
                                 const char* picture, int width) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  button->SetFixedWidth(width);
  button->SetFixedHeight(25);
  const std::string file = "file='" + skinFolder + picture + "' source='0,";
  // With width 60, the hot state reads source='0,25,60,50', giving the left, top, right and bottom
  // of its band.
  const std::string right = "," + std::to_string(width) + ",";
  button->SetNormalImage(file + "0" + right + "25'");
  button->SetHotImage(file + "25" + right + "50'");
  button->SetPushedImage(file + "50" + right + "75'");
  button->SetDisabledImage(file + "75" + right + "100'");
  return button;
}
