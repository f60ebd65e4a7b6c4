/*
 * Builds and switches the operation cell that list rows share. BuildStateColumn must run first: it
 * keeps the look's sizes and flags and makes the action box inside m_pStates. The progress and
 * copy boxes are made only when a state, a setter or a getter first needs them, and AddBoxAfter
 * keeps them in a fixed order. The Show* methods choose which box is visible from a collection,
 * delete or copy state. ShowIdle sends the row's new-work query, and OnNewWorkQueryResult matches
 * the answer to that query by its stored id to show the badge.
 */
#include "check/work_state_row.h"

#include <cstdio>
#include <vector>

#include "ui/skin_image.h"
#include "ui/z_layout_helpers.h"
#include "userdata/delete_task.h"
#include "userdata/recv_detail.h"

namespace {

constexpr DWORD kStateRowTextColor = 0xff333333;
constexpr DWORD kStateRowGreen = 0xff19b200;
constexpr DWORD kStateRowFailRed = 0xffff0000;
constexpr DWORD kStateRowWhite = 0xffffffff;
constexpr UINT kStateRowStyleLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
constexpr UINT kStateRowStyleCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;

// For example, 42 gives "42%". A negative value is printed as it is, while the bar setters clamp
// it to 0. 24 bytes hold any long with its sign and "%".
std::string StateRowPercent(std::int32_t percent) {
  char text[24];
  std::snprintf(text, sizeof text, "%ld%%", static_cast<long>(percent));
  return text;
}

// The 60×28 size matches the widths that make up kActionButtonsWidth.
CButtonUI* StateRowActionButton(const char* name, const char* text) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  button->SetFont(2);
  button->SetTextColor(kStateRowTextColor);
  button->SetHotTextColor(kStateRowWhite);
  button->SetPushedTextColor(kStateRowWhite);
  button->SetDisabledTextColor(kStateRowWhite);
  button->SetFixedWidth(60);
  button->SetFixedHeight(28);
  SetButtonSprites(button, "App/SysButton/btn_bkg_2.png");
  return button;
}

// A bar of range 100 with the skin's track and fill, and its percent label.
ZProgress* StateRowAddBarLine(CContainerUI* box, CLabelUI*& percent) {
  auto* line = new ZHorizontalBox;
  line->SetFixedHeight(15);
  auto* bar = new ZProgress;
  bar->SetRange(100);
  bar->UseSkinImages(CPaintManagerUI::GetResourcePath());
  line->Add(bar);
  AddFixedWidthSpace(line, 3);
  percent = WorkRowLabel("0%", 1, kStateRowStyleLine, kStateRowGreen, 35, 15);
  line->Add(percent);
  box->Add(line);
  return bar;
}

// The sprite's top 18×18 cell is the normal image, and the cell below is used for both hot and
// pushed.
void StateRowSetMoreImages(CButtonUI* button, const char* file) {
  button->SetNormalImage(SkinImage(file, "source='0,0,18,18'"));
  button->SetHotImage(SkinImage(file, "source='0,18,18,36'"));
  button->SetPushedImage(SkinImage(file, "source='0,18,18,36'"));
}

}  // namespace

CLabelUI* WorkRowLabel(const std::string& text, int font, UINT style, DWORD color, int width, int height) {
  CLabelUI* label = NewLabel(text, font, style, color, width);
  label->SetFixedHeight(height);
  return label;
}

// Registering here and unregistering in the destructor ties the agent's notifications to the row's
// lifetime.
CWorkStateRow::CWorkStateRow(const WorkRowNames& names) : m_names(names) { RegisterNewWorkNotify(this); }

CWorkStateRow::~CWorkStateRow() { UnRegisterNewWorkNotify(this); }

// Must run before any box, key or state call. Those use m_pStates, m_pActionBox, the buttons and
// m_nBoxHeight set here. The flexible spaces centre the action box in the column.
CControlUI* CWorkStateRow::BuildStateColumn(const WorkRowLook& look) {
  m_badgeCounts = look.badgeCounts;
  m_keepsLowQueryId = look.keepsLowQueryId;
  m_nBoxHeight = look.boxHeight;
  m_pStates = new ZVerticalBox;
  m_pStates->SetFixedWidth(look.width);
  AddFlexibleSpace(m_pStates);
  m_pStates->Add(BuildActionBox(look));
  AddFlexibleSpace(m_pStates);
  return m_pStates;
}

CControlUI* CWorkStateRow::BuildActionBox(const WorkRowLook& look) {
  m_pActionBox = new ZVerticalBox;
  m_pActionBox->SetFixedWidth(look.width);
  m_pActionBox->SetFixedHeight(look.actionHeight);
  AddFlexibleSpace(m_pActionBox);
  // Above the buttons the result line is 20 px high. Beside them its height is left at 0 and it
  // gets right padding instead.
  m_pResult = WorkRowLabel("", 2, kStateRowStyleLine, kStateRowTextColor, 0, look.resultBeside ? 0 : 20);
  m_pResult->SetTextPadding({10, 0, look.resultBeside ? 10 : 0, 0});
  m_pResult->SetVisible(false);

  auto* line = new ZHorizontalBox;
  line->SetFixedHeight(40);
  line->SetInset({0, 6, 0, 6});
  CContainerUI* buttons = line;
  if (look.resultBeside) {
    // A row one line high reads its result left of the buttons, which
    // stay at the right end whether it shows or not.
    AddFlexibleSpace(line);
    m_pResult->SetFixedWidth(look.width - kActionButtonsWidth);
    line->Add(m_pResult);
    buttons = new ZHorizontalBox;
    buttons->SetFixedWidth(kActionButtonsWidth);
    line->Add(buttons);
  } else {
    m_pActionBox->Add(m_pResult);
    AddFlexibleSpace(line);
  }
  m_pReceive = StateRowActionButton(m_names.receive, "收作业");
  buttons->Add(m_pReceive);
  AddFixedWidthSpace(buttons, 10);
  m_pView = StateRowActionButton(m_names.view, "查看");
  buttons->Add(m_pView);
  AddFixedWidthSpace(buttons, 10);
  m_pMore = new CButtonUI;
  m_pMore->SetName(m_names.more);
  m_pMore->SetToolTip("更多操作");
  m_pMore->SetFixedWidth(18);
  m_pMore->SetFixedHeight(18);
  m_pMore->SetPadding({0, 5, 0, 5});
  StateRowSetMoreImages(m_pMore, kMenuDropLow);
  buttons->Add(m_pMore);
  if (!look.resultBeside) AddFlexibleSpace(line);
  // The badge sits on the top right corner of 收作业.
  m_pBadge = WorkRowLabel("", 1, kStateRowStyleCentred, kStateRowWhite, look.badgeWidth, look.badgeHeight);
  m_pBadge->SetFloat(true);
  // The badge floats at an offset inside the buttons container, near the top right of 收作业.
  m_pBadge->SetFixedXY({look.resultBeside ? 48 : 58, 0});
  m_pBadge->SetBkImage(SkinImage(look.badgeImage, "corner='5,5,5,5'"));
  m_pBadge->SetVisible(false);
  buttons->Add(m_pBadge);
  m_pActionBox->Add(line);
  AddFlexibleSpace(m_pActionBox);
  return m_pActionBox;
}

// The boxes keep the order action, progress, copy, whichever comes first.
void CWorkStateRow::AddBoxAfter(CContainerUI* box, CControlUI* after) {
  box->SetFixedHeight(m_nBoxHeight);
  box->SetInset({10, 2, 10, 0});
  box->SetVisible(false);
  // For example, m_pStates holds [space, action, space] with the action box at 1, so the progress
  // box goes to 2 and a later copy box goes after it at 3. If the copy box comes first it sits at
  // 2, and a later progress box also lands at 2, pushing the copy box to 3.
  m_pStates->AddAt(box, m_pStates->GetItemIndex(after) + 1);
}

CContainerUI* CWorkStateRow::ProgressBox() {
  if (m_pProgressBox) return m_pProgressBox;
  auto* box = new ZVerticalBox;
  m_pProgress = StateRowAddBarLine(box, m_pPercent);
  AddFixedHeightSpace(box, 3);
  auto* line = new ZHorizontalBox;
  line->SetFixedHeight(18);
  line->SetChildPadding(5);
  m_pStatus = WorkRowLabel("接收失败", 1, kStateRowStyleLine, kStateRowFailRed, 70, 18);
  line->Add(m_pStatus);
  m_pReceiveAgain = NewLinkButton(m_names.receiveAgain, "重新接收", 1, 50, 18);
  m_pReceiveAgain->SetVisible(false);
  line->Add(m_pReceiveAgain);
  m_pStop = NewLinkButton(m_names.stopReceive, "取消", 1, 30, 18);
  line->Add(m_pStop);
  box->Add(line);
  // SetWorkKeys may have run before this box existed, so its buttons take the key and tag kept for
  // them.
  for (CButtonUI* button : {m_pReceiveAgain, m_pStop}) {
    button->SetUserData(m_sBoxKey);
    button->SetTag(m_nBoxTag);
  }
  AddBoxAfter(box, m_pActionBox);
  return m_pProgressBox = box;
}

CContainerUI* CWorkStateRow::CopyBox() {
  if (m_pCopyBox) return m_pCopyBox;
  auto* box = new ZVerticalBox;
  m_pCopyProgress = StateRowAddBarLine(box, m_pCopyPercent);
  AddFixedHeightSpace(box, 3);
  auto* line = new ZHorizontalBox;
  line->SetFixedHeight(18);
  line->SetChildPadding(5);
  m_pCopyStatus = WorkRowLabel("", 1, kStateRowStyleLine, kStateRowFailRed, 70, 18);
  line->Add(m_pCopyStatus);
  m_pCancelCopy = NewLinkButton(m_names.cancelCopy, "取消", 1, 30, 18);
  line->Add(m_pCancelCopy);
  box->Add(line);
  // Goes after the progress box when that exists, otherwise after the actions.
  AddBoxAfter(box, m_pProgressBox ? m_pProgressBox : m_pActionBox);
  return m_pCopyBox = box;
}

// The key and tag are also kept for a progress box built later. The progress buttons are updated
// now only if the box is already built.
void CWorkStateRow::SetWorkKeys(const std::string& key, std::int32_t tag) {
  m_sBoxKey = key;
  m_nBoxTag = static_cast<UINT_PTR>(tag);
  std::vector<CButtonUI*> buttons{m_pReceive, m_pView, m_pMore};
  if (m_pProgressBox) buttons.insert(buttons.end(), {m_pReceiveAgain, m_pStop});
  for (CButtonUI* button : buttons) {
    button->SetUserData(key);
    button->SetTag(m_nBoxTag);
  }
}

// Only tags change here. The new tag is kept for a progress box built later.
void CWorkStateRow::SetButtonTags(UINT_PTR tag) {
  m_nBoxTag = tag;
  std::vector<CButtonUI*> buttons{m_pReceive, m_pView};
  if (m_pProgressBox) buttons.insert(buttons.end(), {m_pReceiveAgain, m_pStop});
  for (CButtonUI* button : buttons) button->SetTag(tag);
}

void CWorkStateRow::ShowIdle(std::int32_t newCount) {
  ShowActions();
  if (m_badgeCounts && newCount > 0) m_pBadge->SetText(std::to_string(newCount));
  m_pBadge->SetVisible(newCount > 0);
  // With keepsLowQueryId the id is cut to 32 bits and sign-extended back. For example,
  // 0x1'80000005 is kept as 0xFFFFFFFF'80000005, so an answer matches only with high half
  // 0xFFFFFFFF.
  const std::int64_t id = QueryNewWork();
  m_nQueryId = m_keepsLowQueryId ? static_cast<std::int32_t>(id) : id;
}

void CWorkStateRow::HideCopyBox() {
  if (m_pCopyBox) m_pCopyBox->SetVisible(false);
}

void CWorkStateRow::ShowBoxes(bool actions, bool progress) {
  // A box never built is hidden already.
  if (progress || m_pProgressBox) ProgressBox()->SetVisible(progress);
  m_pActionBox->SetVisible(actions);
}

void CWorkStateRow::ShowActions() {
  HideCopyBox();
  ShowBoxes(true, false);
}

// Builds the progress box if needed. The name tells the page which stop was pressed.
void CWorkStateRow::NameStopButton(const char* name, const std::string& key) {
  ProgressBox();
  m_pStop->SetName(name);
  m_pStop->SetUserData(key);
}

void CWorkStateRow::ShowReceiveState(const RecvDetail& task) {
  // The key is the row key that SetWorkKeys set on 收作业.
  NameStopButton(m_names.stopReceive, m_pReceive->GetUserData());
  HideCopyBox();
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
    // An unknown state has only renamed the stop button and hidden the copy box.
    default:
      break;
  }
}

void CWorkStateRow::ShowDeleteState(const DeleteTask& task) {
  NameStopButton(m_names.stopDelete, m_pReceive->GetUserData());
  HideCopyBox();
  switch (task.nState) {
    case DeleteTask::kStateWaiting:
      m_pStatus->SetText("等待中...");
      m_pStatus->SetVisible(true);
      m_pReceiveAgain->SetVisible(false);
      ShowBoxes(false, true);
      break;
    case DeleteTask::kStateDeleting:
      m_pStatus->SetText("正在删除...");
      SetProgressPercent(task.nPercent);
      ShowBoxes(false, true);
      break;
    case DeleteTask::kStateDone:
      ShowBoxes(true, false);
      break;
    default:
      break;
  }
}

// The progress box is hidden first, so the copy box never shows beside it. State 0, 3 and 4 return
// to the actions, and 3 and 4 set the result text first. State 1 and 2 show the copy box, and 2
// also hides its 取消.
void CWorkStateRow::ShowCopyState(std::int32_t state) {
  if (m_pProgressBox) m_pProgressBox->SetVisible(false);
  CopyBox();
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

void CWorkStateRow::ShowWaiting(bool hideBadge) {
  NameStopButton(m_names.stopReceive, m_pReceive->GetUserData());
  m_pStatus->SetText("等待中...");
  m_pReceiveAgain->SetVisible(false);
  SetProgressPercent(0);
  ShowBoxes(false, true);
  if (hideBadge) m_pBadge->SetVisible(false);
}

void CWorkStateRow::ShowCopyWaiting(const std::string& copyKey) {
  // The order matters: ShowWaiting names the stop button for a collection, and this second call
  // renames it for the copy and carries copyKey.
  ShowWaiting(false);
  NameStopButton(m_names.cancelCopy, copyKey);
}

void CWorkStateRow::SetProgressPercent(std::int32_t percent) {
  ProgressBox();
  // The bar takes a negative percent as 0, while the label shows the number as given.
  m_pProgress->SetValue(static_cast<std::uint32_t>(percent < 0 ? 0 : percent));
  m_pPercent->SetText(StateRowPercent(percent));
}

void CWorkStateRow::SetCopyPercent(std::int32_t percent) {
  CopyBox();
  m_pCopyProgress->SetValue(static_cast<std::uint32_t>(percent < 0 ? 0 : percent));
  m_pCopyPercent->SetText(StateRowPercent(percent));
}

// For example, 7 and 3 give "成功收取7份，失败3份", and 收作业 becomes 重新收取.
void CWorkStateRow::ShowReceiveResult(std::int32_t succeeded, std::int32_t failed) {
  char text[96];
  std::snprintf(text, sizeof text, "成功收取%d份，失败%d份", static_cast<int>(succeeded), static_cast<int>(failed));
  m_pResult->SetText(text);
  m_pResult->SetVisible(true);
  m_pReceive->SetText(failed > 0 ? "重新收取" : "收作业");
}

void CWorkStateRow::SetMenuOpen(bool open) { StateRowSetMoreImages(m_pMore, open ? kMenuDropUp : kMenuDropLow); }

void CWorkStateRow::OnNewWorkQueryResult(std::uint32_t requestIdLow, std::uint32_t requestIdHigh,
                                            std::int32_t count) {
  // The answer must match both halves of the stored id. Answers to other rows' queries and zero
  // counts are ignored, and a zero count doesn't hide a badge already shown.
  const auto id = static_cast<std::uint64_t>(m_nQueryId);
  if (requestIdLow != static_cast<std::uint32_t>(id) || requestIdHigh != static_cast<std::uint32_t>(id >> 32) ||
      count == 0)
    return;
  if (m_badgeCounts) m_pBadge->SetText(std::to_string(count));
  m_pBadge->SetVisible(true);
}
