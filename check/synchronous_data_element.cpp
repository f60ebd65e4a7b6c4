/*
 * Builds one row of a list of works that can be copied to a USB drive. The row has a title bar
 * with a check box and the work's title, a three-column header, and a content row. The content row
 * holds the content list, the class label and an operation column. The operation column holds
 * either the copy button with a result icon, or a progress area with percent, state text and
 * cancel. ShowWaiting, ShowCancelled and SetCopyState switch between these two areas, and each
 * call shows one and hides the other.
 */
#include "check/synchronous_data_element.h"

#include <cstdio>

#include "ui/z_layout_helpers.h"

namespace {

// Colours for the frame lines, the title bar background, plain text, link text and its hover
// colour, the percent and the state text.
constexpr DWORD kFrameColor = 0xffcef0c8;
constexpr DWORD kTitleBarColor = 0xffddf4d9;
constexpr DWORD kTextColor = 0xff333333;
constexpr DWORD kLinkColor = 0xff0094d3;
constexpr DWORD kLinkHotColor = 0xffff8400;
constexpr DWORD kPercentColor = 0xff19b200;
constexpr DWORD kStateColor = 0xffff0000;
// Single line, vertically centred, end ellipsis.
constexpr UINT kStyleLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
// Centred both ways with end ellipsis.
constexpr UINT kStyleCentred = DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS | DT_SINGLELINE;
// Vertically centred with end ellipsis.
constexpr UINT kStyleVCentred = DT_VCENTER | DT_END_ELLIPSIS | DT_SINGLELINE;

// A text-only button drawn as a link; its text turns kLinkHotColor while hovered.
CButtonUI* MakeLinkButton(const char* name, const char* text, int font) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  button->SetFont(font);
  button->SetTextColor(kLinkColor);
  button->SetHotTextColor(kLinkHotColor);
  return button;
}

}  // namespace

// The whole row is built here, so every member pointer is set once construction returns.
CSynchronousDataElement::CSynchronousDataElement(const std::string& resourcePath) : m_sResourcePath(resourcePath) {
  BuildRow();
}

void CSynchronousDataElement::BuildRow() {
  auto* outer = new ZVerticalBox;
  // The outer box's bottom inset leaves 20 pixels below the frame, spacing rows apart.
  outer->SetInset({0, 0, 0, 20});
  auto* frame = new ZVerticalBox;
  frame->SetBorderSize(1);
  frame->SetBorderColor(kFrameColor);
  outer->Add(frame);

  // Title bar: tick box and the work's title.
  auto* titleBar = new ZHorizontalBox;
  titleBar->SetFixedHeight(40);
  titleBar->SetBkColor(kTitleBarColor);
  AddFixedWidthSpace(titleBar, 10);
  auto* tickColumn = new ZVerticalBox;
  tickColumn->SetFixedWidth(32);
  tickColumn->SetInset({0, 0, 8, 0});
  AddFlexibleSpace(tickColumn);
  m_pCheck = new CCheckBoxUI;
  m_pCheck->SetFixedWidth(24);
  m_pCheck->SetFixedHeight(24);
  m_pCheck->SetTextStyle(DT_VCENTER);
  // One image strip of 24-pixel frames serves all check-box states: normal at 0,0, selected at
  // 0,48 and disabled at 0,72.
  const std::string check = "file='" + m_sResourcePath + "homework/listitem_check.png' source='";
  m_pCheck->SetNormalImage(check + "0,0,24,24'");
  m_pCheck->SetSelectedImage(check + "0,48,24,72'");
  m_pCheck->SetDisabledImage(check + "0,72,24,96'");
  tickColumn->Add(m_pCheck);
  AddFlexibleSpace(tickColumn);
  titleBar->Add(tickColumn);
  m_pTitle = NewLabel("", 10, kStyleLine, kTextColor);
  // Labels are as high as a line unless told: each gets its row's height.
  m_pTitle->SetFixedHeight(40);
  titleBar->Add(m_pTitle);
  AddFixedWidthSpace(titleBar, 10);
  frame->Add(titleBar);
  // The bar's thicker lower edge.
  AddHLine(frame, kFrameColor);

  // Column header.
  auto* header = new ZHorizontalBox;
  header->SetFixedHeight(40);
  auto* content = NewLabel("作业内容", 2, kStyleCentred, kTextColor);
  content->SetFixedHeight(40);
  header->Add(content);
  AddVLine(header, kFrameColor);
  auto* target = NewLabel("布置对象", 2, kStyleCentred, kTextColor);
  target->SetFixedWidth(148);
  target->SetFixedHeight(40);
  header->Add(target);
  AddVLine(header, kFrameColor);
  auto* operation = NewLabel("操作", 2, kStyleCentred, kTextColor);
  operation->SetFixedWidth(200);
  operation->SetFixedHeight(40);
  header->Add(operation);
  frame->Add(header);
  AddHLine(frame, kFrameColor);

  // Content row: the content list centred vertically, the class, the operations.
  m_pContentRow = new ZHorizontalBox;
  auto* contentColumn = new ZVerticalBox;
  contentColumn->SetInset({10, 0, 5, 0});
  AddFlexibleSpace(contentColumn);
  m_pContentList = new CListUI;
  // No header or scroll bars. Background colour 0 for normal, selected and hot items, and the same
  // text colour when selected, mean items show no selection or hover highlight.
  m_pContentList->GetHeader()->SetVisible(false);
  m_pContentList->EnableScrollBar(false, false);
  m_pContentList->SetItemFont(3);
  m_pContentList->SetItemTextColor(kTextColor);
  m_pContentList->SetSelectedItemTextColor(kTextColor);
  m_pContentList->SetItemBkColor(0);
  m_pContentList->SetSelectedItemBkColor(0);
  m_pContentList->SetHotItemBkColor(0);
  m_pContentList->SetItemTextStyle(kStyleLine);
  contentColumn->Add(m_pContentList);
  AddFlexibleSpace(contentColumn);
  m_pContentRow->Add(contentColumn);
  AddVLine(m_pContentRow, kFrameColor);
  // The class stands centred in the row's height, as the content list does.
  auto* classColumn = new ZVerticalBox;
  classColumn->SetFixedWidth(148);
  AddFlexibleSpace(classColumn);
  m_pClass = NewLabel("", 3, kStyleCentred, kTextColor);
  m_pClass->SetFixedHeight(30);
  m_pClass->SetTextPadding({10, 0, 10, 0});
  classColumn->Add(m_pClass);
  AddFlexibleSpace(classColumn);
  m_pContentRow->Add(classColumn);
  AddVLine(m_pContentRow, kFrameColor);
  m_pContentRow->Add(BuildOperationColumn());
  frame->Add(m_pContentRow);

  Add(outer);
}

CControlUI* CSynchronousDataElement::BuildOperationColumn() {
  auto* column = new ZVerticalBox;
  column->SetFixedWidth(200);
  // Flexible space above and below centres whichever area is visible in the row's height. The
  // button area starts shown and the progress area hidden.
  AddFlexibleSpace(column);

  m_pButtonArea = new ZHorizontalBox;
  m_pButtonArea->SetFixedHeight(25);
  m_pButtonArea->SetChildPadding(5);
  AddFlexibleSpace(m_pButtonArea);
  m_pCopy = MakeLinkButton(kCopyButton, "拷贝到U盘", 2);
  m_pCopy->SetFixedWidth(80);
  m_pCopy->SetFixedHeight(25);
  m_pButtonArea->Add(m_pCopy);
  m_pStateIcon = new CControlUI;
  m_pStateIcon->SetFixedWidth(24);
  m_pStateIcon->SetFixedHeight(24);
  // The icon starts hidden with the success image; SetCopyState 3 or 4 swaps the image. dest draws
  // it 18 pixels square, inset 3 pixels in its 24-pixel box.
  m_pStateIcon->SetBkImage("file='" + m_sResourcePath + kSuccessImage + "' dest='3,3,21,21'");
  m_pStateIcon->SetVisible(false);
  m_pButtonArea->Add(m_pStateIcon);
  AddFlexibleSpace(m_pButtonArea);
  column->Add(m_pButtonArea);

  m_pProgressArea = new ZVerticalBox;
  m_pProgressArea->SetFixedHeight(54);
  m_pProgressArea->SetInset({10, 0, 10, 0});
  m_pProgressArea->SetVisible(false);
  AddFlexibleSpace(m_pProgressArea);
  auto* barRow = new ZHorizontalBox;
  barRow->SetFixedHeight(15);
  m_pProgress = new ZProgress;
  // A range of 100 lets SetPercent pass the percentage straight in as the value.
  m_pProgress->SetRange(100);
  m_pProgress->SetValue(0);
  // The bar and track come from two 15-pixel-high slices of one image. The 5-pixel corners keep
  // the rounded ends from stretching.
  const std::string progressFile = "file='" + m_sResourcePath + ZProgress::kImage + "' corner='5,5,5,5' source=";
  m_pProgress->GetBar()->SetBkImage(progressFile + "'0,0,30,15'");
  m_pProgress->GetTrack()->SetBkImage(progressFile + "'0,15,30,30'");
  barRow->Add(m_pProgress);
  AddFixedWidthSpace(barRow, 3);
  m_pPercent = NewLabel("0%", 1, kStyleVCentred, kPercentColor);
  m_pPercent->SetFixedWidth(35);
  m_pPercent->SetFixedHeight(15);
  barRow->Add(m_pPercent);
  m_pProgressArea->Add(barRow);
  AddFixedHeightSpace(m_pProgressArea, 3);
  auto* stateRow = new ZHorizontalBox;
  stateRow->SetFixedHeight(18);
  stateRow->SetChildPadding(5);
  AddFixedWidthSpace(stateRow, 4);
  m_pStateLabel = NewLabel("", 1, kStyleVCentred, kStateColor);
  m_pStateLabel->SetFixedWidth(70);
  m_pStateLabel->SetFixedHeight(18);
  stateRow->Add(m_pStateLabel);
  AddFlexibleSpace(stateRow);
  m_pCancel = MakeLinkButton(kCancelButton, "取消", 1);
  m_pCancel->SetFixedWidth(30);
  m_pCancel->SetFixedHeight(18);
  stateRow->Add(m_pCancel);
  AddFixedWidthSpace(stateRow, 4);
  m_pProgressArea->Add(stateRow);
  AddFlexibleSpace(m_pProgressArea);
  column->Add(m_pProgressArea);

  AddFlexibleSpace(column);
  return column;
}

void CSynchronousDataElement::SetPercent(std::int32_t percent) {
  // Negative input is shown as 0. For example, -5 gives value 0 and "0%", while 42 gives value 42
  // and "42%".
  if (percent < 0) percent = 0;
  m_pProgress->SetValue(static_cast<std::uint32_t>(percent));
  char text[24];
  std::snprintf(text, sizeof text, "%ld%%", static_cast<long>(percent));
  m_pPercent->SetText(text);
}

// Like state 1 of SetCopyState, but it also resets the bar to 0%.
void CSynchronousDataElement::ShowWaiting() {
  m_pStateLabel->SetText("等待中...");
  m_pCancel->SetVisible(true);
  SetPercent(0);
  m_pProgressArea->SetVisible(true);
  m_pButtonArea->SetVisible(false);
}

// Returns to the copy button; the cancel button and result icon are left as they were.
void CSynchronousDataElement::ShowCancelled() {
  SetPercent(0);
  m_pStateLabel->SetText("");
  m_pProgressArea->SetVisible(false);
  m_pButtonArea->SetVisible(true);
}

void CSynchronousDataElement::SetCopyState(std::int32_t state) {
  switch (state) {
    // Full reset: the result icon is hidden and the cancel button is restored, so the next wait
    // can be cancelled.
    case 0:
      m_pStateLabel->SetText("");
      m_pCancel->SetVisible(true);
      m_pProgressArea->SetVisible(false);
      m_pButtonArea->SetVisible(true);
      m_pStateIcon->SetVisible(false);
      SetPercent(0);
      break;
    case 1:
      // A copy that ran before hid the cancel; a waiting row can be cancelled.
      m_pCancel->SetVisible(true);
      m_pStateLabel->SetText("等待中...");
      m_pProgressArea->SetVisible(true);
      m_pButtonArea->SetVisible(false);
      break;
    // A running copy hides the cancel button, so it cannot be cancelled from the row.
    case 2:
      m_pStateLabel->SetText("拷贝中...");
      m_pProgressArea->SetVisible(true);
      m_pButtonArea->SetVisible(false);
      m_pCancel->SetVisible(false);
      break;
    case 3:
    case 4:
      // The copy button returns with the icon beside it showing success or failure.
      m_pStateLabel->SetText(state == 3 ? "拷贝成功" : "拷贝失败");
      m_pProgressArea->SetVisible(false);
      m_pButtonArea->SetVisible(true);
      m_pStateIcon->SetVisible(true);
      m_pStateIcon->SetBkImage("file='" + m_sResourcePath + (state == 3 ? kSuccessImage : kFailureImage) +
                               "' dest='3,3,21,21'");
      break;
    // Any other state leaves the row unchanged.
    default:
      break;
  }
}
