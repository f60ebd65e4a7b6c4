// The report views' sprite buttons ("查看" on report/qryBtn.png, "导出" on
// report/extBtn.png): 25 pixels high, the picture's four 25-pixel states
// (normal, hot, pushed, disabled) stacked down. Fonts and text colours are
// each view's own.
#pragma once

#include <string>

#include "platform/toolkit/button.h"

// picture: the file under the skin folder, such as "report/qryBtn.png".
CButtonUI* NewReportSpriteButton(const char* name, const char* text, const std::string& skinFolder,
                                 const char* picture, int width);
