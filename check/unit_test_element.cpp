/*
 * Builds one list row as nested layout boxes. An outer box with a bottom inset holds a bordered
 * frame, stacked from a title bar with the name label, a three-column header, a divider and a data
 * row. The data row's third column comes from the base class's BuildStateColumn. The constructor
 * keeps pointers to the three labels it creates, so the setters can fill them later. QueryNewWork
 * reads the ids stored by SetUnitTest to ask the new-work query agent how many additions came
 * after the last recorded receive date.
 */
#include "check/unit_test_element.h"

#include <cstdio>

#include "store/work_records_db.h"
#include "ui/z_layout_helpers.h"

namespace {

constexpr DWORD kUnitRowFrameColor = 0xffcef0c8;
constexpr DWORD kUnitRowTitleBarColor = 0xffddf4d9;
constexpr DWORD kUnitRowTextColor = 0xff333333;
constexpr UINT kUnitRowStyleLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
constexpr UINT kUnitRowStyleCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr int kUnitRowCountWidth = 150;
constexpr int kUnitRowStateWidth = 200;
// What is left of the 180 px row under its inset, title bar and header.
constexpr int kUnitRowDataHeight = 78;

}  // namespace

// Class id comes first, joined by '&': classId 7 and codeId 42 give "7&42". The page gives each
// row this string as its name and user data, and FindRow matches on it.
std::string UnitTestRowKey(std::int32_t classId, std::int32_t codeId) {
  return std::to_string(classId) + "&" + std::to_string(codeId);
}

CUnitTestElement::CUnitTestElement() : CWorkStateRow(kNames) {
  auto* outer = new ZVerticalBox;
  outer->SetInset({0, 0, 0, 20});
  auto* frame = new ZVerticalBox;
  frame->SetBorderSize(1);
  frame->SetBorderColor(kUnitRowFrameColor);
  outer->Add(frame);
  auto* title = new ZHorizontalBox;
  title->SetFixedHeight(40);
  title->SetBkColor(kUnitRowTitleBarColor);
  AddFixedWidthSpace(title, 10);
  m_pName = WorkRowLabel("", 10, kUnitRowStyleLine, kUnitRowTextColor, 0, 40);
  title->Add(m_pName);
  AddFixedWidthSpace(title, 10);
  frame->Add(title);
  frame->Add(BuildColumnHeader());
  AddHLine(frame, kUnitRowFrameColor);
  frame->Add(BuildDataRow());
  Add(outer);
}

CControlUI* CUnitTestElement::BuildColumnHeader() {
  auto* header = new ZHorizontalBox;
  header->SetFixedHeight(40);
  header->Add(WorkRowLabel("考试对象", 2, kUnitRowStyleCentred, kUnitRowTextColor, 0, 40));
  AddVLine(header, kUnitRowFrameColor);
  // The header and the data row both use the count width minus one, so the two rows' columns line
  // up under the same vertical lines.
  header->Add(WorkRowLabel("接收情况", 2, kUnitRowStyleCentred, kUnitRowTextColor, kUnitRowCountWidth - 1, 40));
  AddVLine(header, kUnitRowFrameColor);
  header->Add(WorkRowLabel("操作", 2, kUnitRowStyleCentred, kUnitRowTextColor, kUnitRowStateWidth, 40));
  return header;
}

CControlUI* CUnitTestElement::BuildDataRow() {
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(kUnitRowDataHeight);
  m_pClassName = WorkRowLabel("", 3, kUnitRowStyleCentred, kUnitRowTextColor, 0, kUnitRowDataHeight);
  m_pClassName->SetTextPadding({10, 0, 10, 0});
  row->Add(m_pClassName);
  AddVLine(row, kUnitRowFrameColor);
  // Shows "0 / 0" until SetCounts replaces it.
  m_pCount = WorkRowLabel("0 / 0", 3, kUnitRowStyleCentred, kUnitRowTextColor, kUnitRowCountWidth - 1, kUnitRowDataHeight);
  row->Add(m_pCount);
  AddVLine(row, kUnitRowFrameColor);
  row->Add(BuildStateColumn({kUnitRowStateWidth, 60, 54, "homework/NewWorkTip_bk.png", 12, 12, false, true}));
  return row;
}

void CUnitTestElement::SetUnitTest(std::int32_t codeId, std::int32_t classId, const std::string& name) {
  m_nCodeId = codeId;
  m_nClassId = classId;
  m_pName->SetText(name);
  m_pName->SetToolTip(name);
}

void CUnitTestElement::SetClassName(const std::string& name) {
  m_pClassName->SetText(name);
  m_pClassName->SetToolTip(name);
}

void CUnitTestElement::SetCounts(long received, long expected) {
  char text[64];
  // The 64-byte buffer holds two longs with room to spare; received 12 and expected 30 read "12 /
  // 30".
  std::snprintf(text, sizeof text, "%ld / %ld", received, expected);
  m_pCount->SetText(text);
}

std::int64_t CUnitTestElement::QueryNewWork() {
  // This key puts codeId first and uses '_', the reverse order and separator of UnitTestRowKey:
  // codeId 42 and classId 7 give "42_7".
  const std::string key = std::to_string(m_nCodeId) + "_" + std::to_string(m_nClassId);
  return GetNewWorkQueryAgent().QueryUnitTestAddCount(m_nCodeId, m_nClassId, GetUnitTestJobLastRecvDate(key));
}
