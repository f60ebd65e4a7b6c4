/*
 * Lays out the two row types of the online homework list. A batch row nests a bordered frame
 * inside an outer box with a 20-pixel bottom inset. The frame holds a title bar, a column header,
 * a line, and a body that pairs the contents list with a class column. Callers fill the name, date
 * and time labels and both lists through getters after construction, and put CChildrenElement rows
 * into the class list. A class row gives its button names to CWorkStateRow and builds its state
 * column there. Its new-work query reads the work id from the receive button's user data.
 */
#include "check/online_work_element.h"

#include "service/homework_records.h"
#include "store/work_records_db.h"
#include "ui/skin_image.h"
#include "ui/z_layout_helpers.h"
#include "userdata/delete_task.h"
#include "userdata/recv_detail.h"

namespace {

constexpr DWORD kRowFrameColor = 0xffcef0c8;
constexpr DWORD kRowTitleBarColor = 0xffddf4d9;
constexpr DWORD kRowTextColor = 0xff333333;
constexpr UINT kRowStyleLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
constexpr UINT kRowStyleCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr int kRowClassNameWidth = 140;
constexpr int kRowStateWidth = 180;


// A list of one-line rows without header, bars or item backgrounds.
CListUI* RowNewPlainList() {
  auto* list = new CListUI;
  list->GetHeader()->SetVisible(false);
  list->EnableScrollBar(false, false);
  list->SetItemFont(3);
  list->SetItemTextColor(kRowTextColor);
  list->SetSelectedItemTextColor(kRowTextColor);
  list->SetItemBkColor(0);
  list->SetSelectedItemBkColor(0);
  list->SetHotItemBkColor(0);
  list->SetItemTextStyle(kRowStyleLine);
  return list;
}





}  // namespace

// ---- COnLineWorkElement ------------------------------------------------------

COnLineWorkElement::COnLineWorkElement() {
  auto* outer = new ZVerticalBox;
  outer->SetInset({0, 0, 0, 20});
  auto* frame = new ZVerticalBox;
  frame->SetBorderSize(1);
  frame->SetBorderColor(kRowFrameColor);
  outer->Add(frame);
  frame->Add(BuildTitleBar());
  frame->Add(BuildColumnHeader());
  AddHLine(frame, kRowFrameColor);
  frame->Add(BuildBody());
  Add(outer);
}

CControlUI* COnLineWorkElement::BuildTitleBar() {
  auto* title = new ZHorizontalBox;
  title->SetFixedHeight(40);
  title->SetBkColor(kRowTitleBarColor);
  AddFixedWidthSpace(title, 10);
  // Width 0 leaves the name label to take the space the fixed-width date and time labels leave
  // over.
  m_pName = WorkRowLabel("", 10, kRowStyleLine, kRowTextColor, 0, 40);
  title->Add(m_pName);
  AddFixedWidthSpace(title, 10);
  title->Add(WorkRowLabel("布置时间：", 2, kRowStyleLine, kRowTextColor, 70, 40));
  m_pDate = WorkRowLabel("", 2, kRowStyleLine, kRowTextColor, 80, 40);
  title->Add(m_pDate);
  m_pTime = WorkRowLabel("", 2, kRowStyleLine, kRowTextColor, 80, 40);
  title->Add(m_pTime);
  AddFixedWidthSpace(title, 10);
  return title;
}

CControlUI* COnLineWorkElement::BuildColumnHeader() {
  auto* header = new ZHorizontalBox;
  header->SetFixedHeight(40);
  // The contents header is flexible. The next two widths, 139 and 180, are the class column's
  // fixed width of 319 split at the floating separator below.
  header->Add(WorkRowLabel("作业内容", 2, kRowStyleCentred, kRowTextColor, 0, 40));
  AddVLine(header, kRowFrameColor);
  header->Add(WorkRowLabel("布置对象", 2, kRowStyleCentred, kRowTextColor, kRowClassNameWidth - 1, 40));
  AddVLine(header, kRowFrameColor);
  header->Add(WorkRowLabel("操作", 2, kRowStyleCentred, kRowTextColor, kRowStateWidth, 40));
  return header;
}

CControlUI* COnLineWorkElement::BuildBody() {
  auto* body = new ZHorizontalBox;
  auto* contentColumn = new ZVerticalBox;
  // The flexible spaces above and below centre the contents list vertically when the class column
  // is taller.
  contentColumn->SetInset({10, 0, 5, 0});
  AddFlexibleSpace(contentColumn);
  m_pContents = RowNewPlainList();
  contentColumn->Add(m_pContents);
  AddFlexibleSpace(contentColumn);
  body->Add(contentColumn);
  AddVLine(body, kRowFrameColor);
  body->Add(BuildClassColumn());
  return body;
}

CControlUI* COnLineWorkElement::BuildClassColumn() {
  auto* classColumn = new ZVerticalBox;
  // 140 + 180 - 1 = 319, matching the header's two right-hand labels, so the body's columns line
  // up under the header.
  classColumn->SetFixedWidth(kRowClassNameWidth + kRowStateWidth - 1);
  m_pClasses = RowNewPlainList();
  classColumn->Add(m_pClasses);
  AddFlexibleSpace(classColumn);
  // The separator between class names and actions, the whole column down.
  auto* separator = new CControlUI;
  separator->SetFloat(true);
  // Floats at x 139, the class label width less one, which is the same place as the header's
  // second vertical line. The 1000-pixel height is cut to the column, so the line runs its full
  // length whatever the row count. Mouse input passes through it to the buttons beneath.
  separator->SetFixedXY({kRowClassNameWidth - 1, 0});
  separator->SetFixedWidth(1);
  separator->SetFixedHeight(1000);
  separator->SetBkColor(kRowFrameColor);
  separator->SetMouseEnabled(false);
  classColumn->Add(separator);
  return classColumn;
}

// ---- CChildrenElement ----------------------------------------------------------

CChildrenElement::CChildrenElement(int height) : CWorkStateRow(kNames) {
  SetFixedHeight(height);
  auto* column = new ZVerticalBox;
  auto* row = new ZHorizontalBox;
  m_pClassName = WorkRowLabel("", 3, kRowStyleCentred, kRowTextColor, kRowClassNameWidth, height);
  m_pClassName->SetTextPadding({10, 0, 10, 0});
  row->Add(m_pClassName);
  // The state column takes the 180 pixels to the right of the 140-pixel class name, at the row's
  // own height.
  row->Add(BuildStateColumn({kRowStateWidth, height, 40, "homework/newworkcounts_bk.png", 22, 13, true, false}));
  column->Add(row);
  m_pBottomLine = new CControlUI;
  m_pBottomLine->SetFixedHeight(2);
  m_pBottomLine->SetBkColor(kRowFrameColor);
  // Hidden by default; the page turns it on for every class row but the last in a batch.
  m_pBottomLine->SetVisible(false);
  column->Add(m_pBottomLine);
  Add(column);
}

void CChildrenElement::SetClassName(const std::string& name) {
  m_pClassName->SetText(name);
  // The tooltip shows a class name that the end ellipsis has cut short.
  m_pClassName->SetToolTip(name);
}

void CChildrenElement::ShowBottomLine(bool shown) { m_pBottomLine->SetVisible(shown); }

std::int64_t CChildrenElement::QueryNewWork() {
  // The receive button carries the row's work id. The count is of submissions since that work was
  // last collected.
  const std::string& workId = GetReceiveButton()->GetUserData();
  return GetNewWorkQueryAgent().QueryWorkAddCount(workId, GetMyFixUpJobLastRecvDate(workId));
}
