// What the homework tabs (online homework, self-study chapter) build alike:
// the floating 返回 button of their top bar and the list of contents in the
// left column, a wrapped item per content.
#pragma once

#include <string>

#include "platform/toolkit/ui.h"

// 80 x 30 at 30,20 over the top bar.
CButtonUI* NewWorkTabBackButton(const char* name);

// Header hidden, 15 px vertical bar only, the selected item on the tab
// background.
CListUI* NewWorkTabContentList(const std::string& resourcePath);

// An item of the list, sized to its wrapped text once in the list; its tag
// indexes the owner's contents.
void AddWorkTabContentItem(CListUI* list, CPaintManagerUI* manager, const char* name, const std::string& text,
                           std::size_t index);
