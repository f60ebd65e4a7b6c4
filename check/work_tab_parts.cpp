/*
 * Builds the parts the homework tabs share: a floating back button skinned from one sprite sheet,
 * a content list with a hidden header and a skinned vertical scroll bar, and wrapped multiline
 * items added to that list. The caller makes the list with NewWorkTabContentList, then fills it
 * through AddWorkTabContentItem, which takes the window's paint manager for measuring text. Each
 * item's tag holds its index into the caller's contents.
 */
#include "check/work_tab_parts.h"

#include "ui/multiline_label_element.h"
#include "ui/skin_image.h"
#include "ui/z_scroll_bar_skin.h"

namespace {

// Green (ARGB) used both for the back button's resting text and for the text of the selected list
// item.
constexpr DWORD kWorkTabGreen = 0xff19b200;
// Margins handed to SetMultilineText when each item is sized to its wrapped text.
constexpr RECT kWorkTabItemMargins{5, 7, 5, 7};

}  // namespace

CButtonUI* NewWorkTabBackButton(const char* name) {
  auto* back = new CButtonUI;
  back->SetName(name);
  back->SetText("返回");
  back->SetFont(3);
  back->SetTextColor(kWorkTabGreen);
  back->SetHotTextColor(0xffffffff);
  back->SetPushedTextColor(0xffffffff);
  back->SetDisabledTextColor(0xff444444);
  back->SetTextPadding({20, 0, 0, 0});
  back->SetFloat(true);
  back->SetFixedXY({30, 20});
  back->SetFixedWidth(80);
  back->SetFixedHeight(30);
  // The same 80 x 30 sheet supplies frames 0, 1 and 2 for the normal, hot and pushed states.
  back->SetNormalImage(SkinSprite("homework/back.png", 80, 30, 0, 5));
  back->SetHotImage(SkinSprite("homework/back.png", 80, 30, 1, 5));
  back->SetPushedImage(SkinSprite("homework/back.png", 80, 30, 2, 5));
  return back;
}

CListUI* NewWorkTabContentList(const std::string& resourcePath) {
  auto* list = new CListUI;
  list->GetHeader()->SetVisible(false);
  list->EnableScrollBar(true, false);
  SkinVScrollBar(list->GetVerticalScrollBar(), resourcePath + "App/ScrollBar/");
  if (CScrollBarUI* bar = list->GetVerticalScrollBar()) bar->SetFixedWidth(15);
  list->SetInset({5, 0, 0, 0});
  list->SetItemFont(3);
  list->SetItemTextColor(0xff444444);
  list->SetSelectedItemTextColor(kWorkTabGreen);
  // Zero backgrounds for normal, hot and selected items, so only the selected image and green text
  // mark the selection.
  list->SetItemBkColor(0);
  list->SetHotItemBkColor(0);
  list->SetSelectedItemBkColor(0);
  list->SetSelectedItemImage(SkinImage("homework/worktype_tabbk.png", "corner='5,5,5,5'"));
  list->SetItemTextPadding({5, 0, 5, 0});
  list->SetItemTextStyle(DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  return list;
}

void AddWorkTabContentItem(CListUI* list, CPaintManagerUI* manager, const char* name, const std::string& text,
                           std::size_t index) {
  auto* item = new CListMultilineLableElement;
  item->SetName(name);
  item->SetToolTip(text);
  item->SetTag(index);
  list->Add(item);
  // Measured in the window's font, so once it is in the list.
  item->SetMultilineText(manager, kWorkTabItemMargins, text);
}
