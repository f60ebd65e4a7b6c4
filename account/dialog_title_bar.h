// CreateDialogTitleBar: the title row of the small dialogs (the password
// change, the site-message delete question): a 35-pixel row whose only
// child is the floating "btnClose" near its right edge, which the dialog
// base answers by closing with 2. The dialog's own title is not part of it.
#pragma once

#include <string>

class CContainerUI;
class CVerticalLayoutUI;

// The close button's place in the row: 10 pixels in from the right, 2 down.
inline constexpr int kDialogTitleBarHeight = 35;
inline constexpr int kDialogCloseButtonWidth = 22;
inline constexpr int kDialogCloseButtonHeight = 25;

// Adds the row to container and answers it. resourcePath is the dialog's
// skin folder (the toolkit's resource path, ending in '/').
CVerticalLayoutUI* CreateDialogTitleBar(const std::string& resourcePath, CContainerUI* container);
