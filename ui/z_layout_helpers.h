// The small building blocks every control tree built in code uses: the
// program's own horizontal and vertical layouts, one-pixel separator lines,
// and functions that add fixed spaces, flexible spaces and lines at the end
// of a layout. Each Add* function hands the new control to the layout,
// which owns it from then on. No painting of their own: lines are plain
// controls with a background colour.
#pragma once

#include <string>

#include "platform/toolkit/button.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/layouts.h"

// The style of the program's dialogs: popup, caption (dropped by the base),
// system menu, clipping.
inline constexpr DWORD kDialogStyle = 0x96C80000;

class ZHorizontalBox : public CHorizontalLayoutUI {};

class ZVerticalBox : public CVerticalLayoutUI {};

// A horizontal line: 1 pixel high, the width of its layout less the
// left and right padding.
class ZHLine : public CControlUI {
 public:
  ZHLine(DWORD color, int leftPadding = 0, int rightPadding = 0);
};

// A vertical line: 1 pixel wide, the height of its layout less the top and
// bottom padding.
class ZVLine : public CControlUI {
 public:
  ZVLine(DWORD color, int topPadding = 0, int bottomPadding = 0);
};

// A label with its text, font index, DT_ text style and text colour (0
// keeps the default colour); a width above 0 fixes it.
CLabelUI* NewLabel(const std::string& text, int font, UINT style, DWORD color, int width = 0);
// The program's links: blue text, orange under the pointer.
inline constexpr DWORD kLinkTextColor = 0xff0094d3;
inline constexpr DWORD kLinkHotTextColor = 0xffff8400;
// A text button of fixed size in the link colours.
CButtonUI* NewLinkButton(const std::string& name, const std::string& text, int font, int width, int height);

// A plain control of fixed width (height) at the end of the layout.
CControlUI* AddFixedWidthSpace(CContainerUI* layout, int width);
CControlUI* AddFixedHeightSpace(CContainerUI* layout, int height);
// A plain control without size: it takes a share of the free space, so two
// of them around a control centre it.
CControlUI* AddFlexibleSpace(CContainerUI* layout);
ZHLine* AddHLine(CContainerUI* layout, DWORD color, int leftPadding = 0, int rightPadding = 0);
ZVLine* AddVLine(CContainerUI* layout, DWORD color, int topPadding = 0, int bottomPadding = 0);
// A horizontal box holding a vertical line (0xffdbdddd) between two
// flexible spaces: a separator centred in whatever width the box gets.
ZHorizontalBox* AddCenteredVLine(CContainerUI* layout);
