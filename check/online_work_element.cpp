#include "check/online_work_element.h"

#include <cstdio>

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
constexpr DWORD kRowGreen = 0xff19b200;
constexpr DWORD kRowFailRed = 0xffff0000;
constexpr DWORD kRowWhite = 0xffffffff;
constexpr UINT kRowStyleLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
constexpr UINT kRowStyleCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr int kRowClassNameWidth = 140;
constexpr int kRowStateWidth = 180;

std::string RowPercent(std::int32_t percent) {
  char text[24];
  std::snprintf(text, sizeof text, "%ld%%", static_cast<long>(percent));
  return text;
}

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

CLabelUI* RowFixedLabel(const std::string& text, int font, UINT style, DWORD color, int width, int height) {
  CLabelUI* label = NewLabel(text, font, style, color, width);
  label->SetFixedHeight(height);
  return label;
}

CButtonUI* RowActionButton(const char* name, const char* text) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  button->SetFont(2);
  button->SetTextColor(kRowTextColor);
  button->SetHotTextColor(kRowWhite);
  button->SetPushedTextColor(kRowWhite);
  button->SetDisabledTextColor(kRowWhite);
  button->SetFixedWidth(60);
  button->SetFixedHeight(28);
  SetButtonSprites(button, "App/SysButton/btn_bkg_2.png");
  return button;
}

// A bar of range 100 with the skin's track and fill, and its percent label.
ZProgress* RowAddBarLine(CContainerUI* box, CLabelUI*& percent) {
  auto* line = new ZHorizontalBox;
  line->SetFixedHeight(15);
  auto* bar = new ZProgress;
  bar->SetRange(100);
  bar->UseSkinImages(CPaintManagerUI::GetResourcePath());
  line->Add(bar);
  AddFixedWidthSpace(line, 3);
  percent = RowFixedLabel("0%", 1, kRowStyleLine, kRowGreen, 35, 15);
  line->Add(percent);
  box->Add(line);
  return bar;
}

void RowSetMoreImages(CButtonUI* button, const char* file) {
  button->SetNormalImage(SkinImage(file, "source='0,0,18,18'"));
  button->SetHotImage(SkinImage(file, "source='0,18,18,36'"));
  button->SetPushedImage(SkinImage(file, "source='0,18,18,36'"));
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
  m_pName = RowFixedLabel("", 10, kRowStyleLine, kRowTextColor, 0, 40);
  title->Add(m_pName);
  AddFixedWidthSpace(title, 10);
  title->Add(RowFixedLabel("布置时间：", 2, kRowStyleLine, kRowTextColor, 70, 40));
  m_pDate = RowFixedLabel("", 2, kRowStyleLine, kRowTextColor, 80, 40);
  title->Add(m_pDate);
  m_pTime = RowFixedLabel("", 2, kRowStyleLine, kRowTextColor, 80, 40);
  title->Add(m_pTime);
  AddFixedWidthSpace(title, 10);
  return title;
}

CControlUI* COnLineWorkElement::BuildColumnHeader() {
  auto* header = new ZHorizontalBox;
  header->SetFixedHeight(40);
  header->Add(RowFixedLabel("作业内容", 2, kRowStyleCentred, kRowTextColor, 0, 40));
  AddVLine(header, kRowFrameColor);
  header->Add(RowFixedLabel("布置对象", 2, kRowStyleCentred, kRowTextColor, kRowClassNameWidth - 1, 40));
  AddVLine(header, kRowFrameColor);
  header->Add(RowFixedLabel("操作", 2, kRowStyleCentred, kRowTextColor, kRowStateWidth, 40));
  return header;
}

CControlUI* COnLineWorkElement::BuildBody() {
  auto* body = new ZHorizontalBox;
  auto* contentColumn = new ZVerticalBox;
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
  classColumn->SetFixedWidth(kRowClassNameWidth + kRowStateWidth - 1);
  m_pClasses = RowNewPlainList();
  classColumn->Add(m_pClasses);
  AddFlexibleSpace(classColumn);
  // The separator between class names and actions, the whole column down.
  auto* separator = new CControlUI;
  separator->SetFloat(true);
  separator->SetFixedXY({kRowClassNameWidth - 1, 0});
  separator->SetFixedWidth(1);
  separator->SetFixedHeight(1000);
  separator->SetBkColor(kRowFrameColor);
  separator->SetMouseEnabled(false);
  classColumn->Add(separator);
  return classColumn;
}

// ---- CChildrenElement ----------------------------------------------------------

CChildrenElement::CChildrenElement(int height) : m_sResourcePath(CPaintManagerUI::GetResourcePath()) {
  SetFixedHeight(height);
  auto* column = new ZVerticalBox;
  auto* row = new ZHorizontalBox;
  m_pClassName = RowFixedLabel("", 3, kRowStyleCentred, kRowTextColor, kRowClassNameWidth, height);
  m_pClassName->SetTextPadding({10, 0, 10, 0});
  row->Add(m_pClassName);
  auto* states = new ZVerticalBox;
  states->SetFixedWidth(kRowStateWidth);
  AddFlexibleSpace(states);
  states->Add(BuildActionBox(height));
  states->Add(BuildProgressBox());
  states->Add(BuildCopyBox());
  AddFlexibleSpace(states);
  row->Add(states);
  column->Add(row);
  m_pBottomLine = new CControlUI;
  m_pBottomLine->SetFixedHeight(2);
  m_pBottomLine->SetBkColor(kRowFrameColor);
  m_pBottomLine->SetVisible(false);
  column->Add(m_pBottomLine);
  Add(column);
  RegisterNewWorkNotify(this);
}

CChildrenElement::~CChildrenElement() { UnRegisterNewWorkNotify(this); }

CControlUI* CChildrenElement::BuildActionBox(int height) {
  m_pActionBox = new ZVerticalBox;
  m_pActionBox->SetFixedWidth(kRowStateWidth);
  m_pActionBox->SetFixedHeight(height);
  AddFlexibleSpace(m_pActionBox);
  m_pResult = RowFixedLabel("", 2, kRowStyleLine, kRowTextColor, 0, 20);
  m_pResult->SetTextPadding({10, 0, 0, 0});
  m_pResult->SetVisible(false);
  m_pActionBox->Add(m_pResult);

  auto* line = new ZHorizontalBox;
  line->SetFixedHeight(40);
  line->SetInset({0, 6, 0, 6});
  AddFlexibleSpace(line);
  m_pReceive = RowActionButton(kReceiveButton, "收作业");
  line->Add(m_pReceive);
  AddFixedWidthSpace(line, 10);
  m_pView = RowActionButton(kViewButton, "查看");
  line->Add(m_pView);
  AddFixedWidthSpace(line, 10);
  m_pMore = new CButtonUI;
  m_pMore->SetName(kMoreButton);
  m_pMore->SetToolTip("更多操作");
  m_pMore->SetFixedWidth(18);
  m_pMore->SetFixedHeight(18);
  m_pMore->SetPadding({0, 5, 0, 5});
  RowSetMoreImages(m_pMore, kMenuDropLow);
  line->Add(m_pMore);
  AddFlexibleSpace(line);
  // The badge sits on the top right corner of 收作业.
  m_pBadge = RowFixedLabel("", 1, kRowStyleCentred, kRowWhite, 22, 13);
  m_pBadge->SetFloat(true);
  m_pBadge->SetFixedXY({58, 0});
  m_pBadge->SetBkImage(SkinImage("homework/newworkcounts_bk.png", "corner='5,5,5,5'"));
  m_pBadge->SetVisible(false);
  line->Add(m_pBadge);
  m_pActionBox->Add(line);
  AddFlexibleSpace(m_pActionBox);
  return m_pActionBox;
}

CControlUI* CChildrenElement::BuildProgressBox() {
  m_pProgressBox = new ZVerticalBox;
  m_pProgressBox->SetFixedHeight(40);
  m_pProgressBox->SetInset({10, 2, 10, 0});
  m_pProgressBox->SetVisible(false);
  m_pProgress = RowAddBarLine(m_pProgressBox, m_pPercent);
  AddFixedHeightSpace(m_pProgressBox, 3);
  auto* line = new ZHorizontalBox;
  line->SetFixedHeight(18);
  line->SetChildPadding(5);
  m_pStatus = RowFixedLabel("接收失败", 1, kRowStyleLine, kRowFailRed, 70, 18);
  line->Add(m_pStatus);
  m_pReceiveAgain = NewLinkButton(kReceiveAgainButton, "重新接收", 1, 50, 18);
  m_pReceiveAgain->SetVisible(false);
  line->Add(m_pReceiveAgain);
  m_pStop = NewLinkButton(kStopReceiveButton, "取消", 1, 30, 18);
  line->Add(m_pStop);
  m_pProgressBox->Add(line);
  return m_pProgressBox;
}

CControlUI* CChildrenElement::BuildCopyBox() {
  m_pCopyBox = new ZVerticalBox;
  m_pCopyBox->SetFixedHeight(40);
  m_pCopyBox->SetInset({10, 2, 10, 0});
  m_pCopyBox->SetVisible(false);
  m_pCopyProgress = RowAddBarLine(m_pCopyBox, m_pCopyPercent);
  AddFixedHeightSpace(m_pCopyBox, 3);
  auto* line = new ZHorizontalBox;
  line->SetFixedHeight(18);
  line->SetChildPadding(5);
  m_pCopyStatus = RowFixedLabel("", 1, kRowStyleLine, kRowFailRed, 70, 18);
  line->Add(m_pCopyStatus);
  m_pCancelCopy = NewLinkButton(kCancelCopyButton, "取消", 1, 30, 18);
  line->Add(m_pCancelCopy);
  m_pCopyBox->Add(line);
  return m_pCopyBox;
}

void CChildrenElement::SetClassName(const std::string& name) {
  m_pClassName->SetText(name);
  m_pClassName->SetToolTip(name);
}

void CChildrenElement::SetWorkKeys(const std::string& workId, std::int32_t batchId) {
  for (CButtonUI* button : {m_pReceive, m_pView, m_pMore, m_pReceiveAgain, m_pStop}) {
    button->SetUserData(workId);
    button->SetTag(static_cast<UINT_PTR>(batchId));
  }
}

void CChildrenElement::ShowBottomLine(bool shown) { m_pBottomLine->SetVisible(shown); }

void CChildrenElement::ShowBoxes(bool actions, bool progress) {
  m_pProgressBox->SetVisible(progress);
  m_pActionBox->SetVisible(actions);
}

void CChildrenElement::ShowActions() { ShowBoxes(true, false); }

void CChildrenElement::ShowIdle() {
  ShowActions();
  const std::string& workId = m_pReceive->GetUserData();
  m_nQueryId = GetNewWorkQueryAgent().QueryWorkAddCount(workId, GetMyFixUpJobLastRecvDate(workId));
}

void CChildrenElement::NameStopButton(const char* name, const std::string& key) {
  m_pStop->SetName(name);
  m_pStop->SetUserData(key);
}

void CChildrenElement::ShowReceiveState(const RecvDetail& task) {
  NameStopButton(kStopReceiveButton, m_pReceive->GetUserData());
  m_pCopyBox->SetVisible(false);
  switch (task.nState) {
    case RecvDetail::kStateWaiting:
      m_pStatus->SetText("等待中...");
      m_pReceiveAgain->SetVisible(false);
      ShowBoxes(false, true);
      break;
    case RecvDetail::kStateCollecting:
      m_pStatus->SetText("正在接收...");
      SetProgressPercent(task.nProgress);
      m_pReceiveAgain->SetVisible(false);
      ShowBoxes(false, true);
      break;
    case RecvDetail::kStateEnded:
      m_pReceiveAgain->SetVisible(false);
      ShowBoxes(true, false);
      break;
    case RecvDetail::kStateFailed:
      m_pStatus->SetText("接收失败！");
      m_pStatus->SetVisible(true);
      m_pReceiveAgain->SetVisible(true);
      ShowBoxes(false, true);
      break;
    default:
      break;
  }
}

void CChildrenElement::ShowDeleteState(const DeleteTask& task) {
  NameStopButton(kStopDeleteButton, m_pReceive->GetUserData());
  m_pCopyBox->SetVisible(false);
  switch (task.nState) {
    case DeleteTask::kStateWaiting:
    // A cancelled delete stopped part-way and left the folder half removed:
    // to the teacher the delete failed.
    case DeleteTask::kStateCancelled:
      m_pStatus->SetText(task.nState == DeleteTask::kStateWaiting ? "等待中..." : "删除失败！");
      m_pStatus->SetVisible(true);
      m_pReceiveAgain->SetVisible(false);
      ShowBoxes(false, true);
      break;
    case DeleteTask::kStateDeleting:
      m_pStatus->SetText("正在删除...");
      SetProgressPercent(0);
      ShowBoxes(false, true);
      break;
    case DeleteTask::kStateDone:
      ShowBoxes(true, false);
      break;
    default:
      break;
  }
}

void CChildrenElement::ShowCopyState(std::int32_t state) {
  m_pProgressBox->SetVisible(false);
  switch (state) {
    case 0:
      m_pCopyStatus->SetVisible(false);
      m_pActionBox->SetVisible(true);
      m_pCopyBox->SetVisible(false);
      break;
    case 1:
    case 2:
      m_pCopyStatus->SetVisible(true);
      m_pCopyStatus->SetText(state == 1 ? "等待中..." : "拷贝中...");
      if (state == 2) m_pCancelCopy->SetVisible(false);
      m_pActionBox->SetVisible(false);
      m_pCopyBox->SetVisible(true);
      break;
    case 3:
    case 4:
      m_pCopyStatus->SetText(state == 3 ? "拷贝成功" : "拷贝失败");
      m_pActionBox->SetVisible(true);
      m_pCopyBox->SetVisible(false);
      break;
    default:
      break;
  }
}

void CChildrenElement::ShowWaiting(bool hideBadge) {
  NameStopButton(kStopReceiveButton, m_pReceive->GetUserData());
  m_pStatus->SetText("等待中...");
  m_pReceiveAgain->SetVisible(false);
  SetProgressPercent(0);
  ShowBoxes(false, true);
  if (hideBadge) m_pBadge->SetVisible(false);
}

void CChildrenElement::ShowCopyWaiting(const std::string& copyKey) {
  ShowWaiting(false);
  NameStopButton(kCancelCopyButton, copyKey);
}

void CChildrenElement::SetProgressPercent(std::int32_t percent) {
  m_pProgress->SetValue(static_cast<std::uint32_t>(percent < 0 ? 0 : percent));
  m_pPercent->SetText(RowPercent(percent));
}

void CChildrenElement::SetCopyPercent(std::int32_t percent) {
  m_pCopyProgress->SetValue(static_cast<std::uint32_t>(percent < 0 ? 0 : percent));
  m_pCopyPercent->SetText(RowPercent(percent));
}

void CChildrenElement::ShowReceiveResult(std::int32_t succeeded, std::int32_t failed) {
  char text[96];
  std::snprintf(text, sizeof text, "成功收取%d份，失败%d份", static_cast<int>(succeeded), static_cast<int>(failed));
  m_pResult->SetText(text);
  m_pResult->SetVisible(true);
  m_pReceive->SetText(failed > 0 ? "重新收取" : "收作业");
}

void CChildrenElement::SetMenuOpen(bool open) { RowSetMoreImages(m_pMore, open ? kMenuDropUp : kMenuDropLow); }

void CChildrenElement::OnNewWorkQueryResult(std::uint32_t requestIdLow, std::uint32_t requestIdHigh,
                                            std::int32_t count) {
  const auto id = static_cast<std::uint64_t>(m_nQueryId);
  if (requestIdLow != static_cast<std::uint32_t>(id) || requestIdHigh != static_cast<std::uint32_t>(id >> 32) ||
      count == 0)
    return;
  m_pBadge->SetText(std::to_string(count));
  m_pBadge->SetVisible(true);
}
