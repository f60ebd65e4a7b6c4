/*
 * Provides the shared parts of the checking result pages: factories for header labels, sort
 * buttons, bar buttons, the framed list box, the page layout and the styled list, plus the row
 * cells for the tick box, the submit time and the upload state. The two sort menus map onto four
 * modes: score descending and ascending are 0 and 1, time descending and ascending are 2 and 3.
 * The same numbering pops the menu, reads the choice back and orders the rows. The comment helpers
 * run the comments window through the page openers and save a kept comment through the user
 * object. The upload helpers queue, cancel or mark uploads on the user object's score upload
 * manager.
 */
#include "check/result_page_parts.h"

#include <algorithm>
#include <cstdio>

#include "check/check_page_openers.h"
#include "platform/win/window.h"
#include "shell/helpers_text.h"
#include "ui/auto_msg_box.h"
#include "ui/comments_wnd.h"
#include "ui/menu.h"
#include "ui/skin_image.h"
#include "ui/z_layout_helpers.h"
#include "ui/z_scroll_bar_skin.h"
#include "userdata/user_obj.h"

namespace {

constexpr DWORD kPartsText = 0xff333333;
constexpr DWORD kPartsGreen = 0xff19b200;
constexpr DWORD kPartsRed = 0xffff0000;
constexpr UINT kPartsCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr UINT kPartsLeft = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr UINT kPartsToastMs = 1000;
constexpr char kNoCommentTicked[] = "请选择学生再点评！";
constexpr char kNoUploadTicked[] = "请选择学生再上传！";
constexpr char kCancelFailed[] = "取消失败！";

// The window sends the comment itself; 1 when it was sent.
bool RunCommentWindow(CommentsWnd& window, HWND owner, std::string& comment) {
  if (GetCheckPageOpeners().comments(owner, window) != 1) return false;
  comment = window.m_sComment;
  return true;
}

CommentsWnd::Sender ServiceCommentSender() {
  // The sender passes the ids and text on to the user object's SubmitComment and returns its
  // result.
  return [](const std::string& ids, const std::string& text) { return GetUserObj().SubmitComment(ids, text); };
}

std::string ResultArrowImage(const char* source, const char* dest) {
  return SkinImage("homework/rank_arrow.png", std::string("source='") + source + "' dest='" + dest + "'");
}

}  // namespace

CLabelUI* NewResultHeaderLabel(const char* name, const char* text, int width) {
  CLabelUI* label = NewLabel(text, 3, kPartsCentred, kPartsText, width);
  // A null name leaves the label unnamed.
  if (name) label->SetName(name);
  label->SetFixedHeight(40);
  return label;
}

// Both states come from one sprite sheet: the normal arrow is its top 20x20 square and the hot and
// pushed arrow is the square below; dest places the arrow on the button.
void SetResultSortArrows(CButtonUI* button, const char* dest) {
  button->SetNormalImage(ResultArrowImage("0,0,20,20", dest));
  button->SetHotImage(ResultArrowImage("0,20,20,40", dest));
  button->SetPushedImage(ResultArrowImage("0,20,20,40", dest));
}

CButtonUI* NewResultSortButton(const char* name, const char* text, int width, const char* dest) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  button->SetFont(3);
  button->SetTextColor(kPartsText);
  button->SetFixedWidth(width);
  button->SetFixedHeight(40);
  button->SetTextStyle(kPartsCentred);
  SetResultSortArrows(button, dest);
  return button;
}

CButtonUI* NewResultBarButton(const char* name, const char* text, int width) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  button->SetFixedWidth(width);
  button->SetFixedHeight(25);
  button->SetFont(1);
  button->SetTextColor(kPartsText);
  button->SetHotTextColor(0xffffffff);
  button->SetPushedTextColor(0xffffffff);
  button->SetDisabledTextColor(0xffffffff);
  SetButtonSprites(button, "App/SysButton/btn_bkg_2.png");
  return button;
}

CContainerUI* NewResultListBox(CControlUI* header, CListUI* list) {
  auto* box = new ZVerticalBox;
  box->SetBkImage(SkinImage("homework/listcltr_bk.png", "corner='13,40,13,10'"));
  box->SetInset({1, 0, 1, 1});
  box->Add(header);
  box->Add(list);
  return box;
}

CContainerUI* NewResultPageLayout(CControlUI* titleBar, CControlUI* summaryBar, CContainerUI* listBox) {
  auto* root = new ZVerticalBox;
  root->Add(titleBar);
  // Layout: the title bar, a 20 px gap, a body inset 20 px on each side that holds the summary
  // bar, a 10 px gap and the list box, and a final 20 px gap.
  AddFixedHeightSpace(root, 20);
  auto* body = new ZVerticalBox;
  body->SetInset({20, 0, 20, 0});
  body->Add(summaryBar);
  AddFixedHeightSpace(body, 10);
  body->Add(listBox);
  root->Add(body);
  AddFixedHeightSpace(root, 20);
  return root;
}

CListUI* NewResultList(const std::string& resourcePath) {
  auto* list = new CListUI;
  list->GetHeader()->SetVisible(false);
  list->EnableScrollBar(true, false);
  SkinVScrollBar(list->GetVerticalScrollBar(), resourcePath + "App/ScrollBar/");
  // The width is set only when the list has a vertical bar.
  if (CScrollBarUI* bar = list->GetVerticalScrollBar()) bar->SetFixedWidth(15);
  list->SetAlternateBk(true);
  list->SetSelectedItemBkColor(0);
  // Alternate rows draw no item image, and the image holds the row's divider:
  // the line draws it on every row, over the image's own on the others.
  list->SetItemLineColor(kResultRowDivider);
  const char* item = "homework/listitem_bk.png";
  // The item image is a 1 px wide sprite of three 56 px strips: disabled at 0–56, normal at 56–112
  // and hot at 112–168, each with 10 px top and bottom corners.
  list->SetDisabledItemImage(SkinImage(item, "source='0,0,1,56' corner='0,10,0,10'"));
  list->SetItemBkImage(SkinImage(item, "source='0,56,1,112' corner='0,10,0,10'"));
  list->SetHotItemImage(SkinImage(item, "source='0,112,1,168' corner='0,10,0,10'"));
  return list;
}

void PopupResultSortMenu(const ResultSortMenu& choices, int chosen, CPaintManagerUI* manager, HWND owner, POINT at) {
  ZMenuUI menu;
  menu.SetMenuId(choices.menuId);
  menu.SetWidth(choices.width);
  menu.SetTextColor(kPartsText);
  menu.SetHighlightColor(kPartsGreen);
  menu.SetHoverColor(0xffe5e5e5);
  // Items 0 and 1 are the tags ChosenMode accepts, and the item equal to chosen is the checked
  // one.
  menu.AddMenuItem(choices.first, "", 0, 30, 16, 16, chosen == 0);
  menu.AddMenuItem(choices.second, "", 1, 30, 16, 16, chosen == 1);
  // The point arrives in the paint window's client coordinates and becomes screen coordinates when
  // that window is found. It is then moved left by the menu's left offset and 18 px down. Example:
  // client (300,40) in a window at screen (100,100) with left 50 gives (350,158).
  if (manager)
    if (CWindowWnd* window = CWindowWnd::FromHandle(manager->GetPaintWindow())) window->ClientToScreen(&at);
  at.x -= choices.left;
  at.y += 18;
  GetCheckPageOpeners().menu(owner, menu, at);
}

void ResultSortMenus::Popup(bool byScore, int mode, CPaintManagerUI* manager, HWND owner, POINT at) const {
  // Time modes 2 and 3 become items 0 and 1 of the time menu; for example, mode 3 checks the time
  // menu's second item.
  PopupResultSortMenu(byScore ? score : time, mode - (byScore ? 0 : 2), manager, owner, at);
}

int ResultSortMenus::ChosenMode(WPARAM menuId, LPARAM tag) const {
  // Gives -1 for a menu id that belongs to neither menu or a tag other than 0 or 1. Otherwise the
  // score menu gives 0 plus the tag and the time menu 2 plus the tag; for example, the time menu
  // with tag 1 gives mode 3.
  if ((menuId != score.menuId && menuId != time.menuId) || (tag != 0 && tag != 1)) return -1;
  return (menuId == score.menuId ? 0 : 2) + static_cast<int>(tag);
}

// check receives the new box, which the cell holds. Flexible space above and below centres the
// 24x24 box vertically, and the disabled image is set only when it is asked for.
CContainerUI* NewRowCheckCell(CCheckBoxUI*& check, bool disabledImage) {
  auto* cell = new ZVerticalBox;
  cell->SetFixedWidth(40);
  cell->SetInset({8, 0, 8, 0});
  AddFlexibleSpace(cell);
  check = new CCheckBoxUI;
  check->SetFixedWidth(24);
  check->SetFixedHeight(24);
  check->SetNormalImage(SkinSprite("homework/listitem_check.png", 24, 24, 0));
  check->SetSelectedImage(SkinSprite("homework/listitem_check.png", 24, 24, 2));
  if (disabledImage) check->SetDisabledImage(SkinSprite("homework/listitem_check.png", 24, 24, 3));
  cell->Add(check);
  AddFlexibleSpace(cell);
  return cell;
}

CContainerUI* NewRowTimeCell(int width, CLabelUI*& date, CLabelUI*& time) {
  auto* cell = new ZVerticalBox;
  cell->SetFixedWidth(width);
  AddFlexibleSpace(cell);
  date = NewLabel("-", 2, kPartsCentred, kPartsText);
  date->SetFixedHeight(18);
  cell->Add(date);
  time = NewLabel("", 2, kPartsCentred, kPartsText);
  time->SetFixedHeight(18);
  cell->Add(time);
  AddFlexibleSpace(cell);
  return cell;
}

void ShowRowSubmitTime(CLabelUI* date, CLabelUI* time, std::int32_t seconds) {
  // Zero seconds stands for no submit time: the date label shows a dash and the time label is
  // hidden.
  if (seconds == 0) {
    date->SetText("-");
    time->SetVisible(false);
    return;
  }
  // "yyyy-mm-dd hh:mm:ss" without its seconds: the date and its blank, then hh:mm.
  std::string text = FormatTime64(seconds);
  // Example: a 19-character "yyyy-mm-dd hh:mm:ss" drops to 16 characters, and the split falls at
  // 11, so the date label gets the date and its blank and the time label gets the last 5
  // characters.
  if (text.size() >= 3) text.resize(text.size() - 3);
  // Text shorter than 5 characters splits at 0, so the date label is left empty and all of the
  // text goes to the time label.
  const std::size_t split = text.size() >= 5 ? text.size() - 5 : 0;
  date->SetText(text.substr(0, split));
  time->SetText(text.substr(split));
  time->SetVisible(true);
}

CContainerUI* NewRowUploadStateCell(const char* stopName, CLabelUI*& label, CButtonUI*& stop) {
  auto* cell = new ZHorizontalBox;
  cell->SetFixedWidth(186);
  cell->SetInset({0, 15, 0, 15});
  cell->SetChildPadding(5);
  AddFixedWidthSpace(cell, 4);
  label = NewLabel("上传失败", 3, kPartsLeft, kPartsRed);
  cell->Add(label);
  stop = NewLinkButton(stopName, "取消", 3, 45, 30);
  cell->Add(stop);
  AddFixedWidthSpace(cell, 4);
  cell->SetVisible(false);
  return cell;
}

void ShowRowUploadState(const RowUploadControls& row, std::int32_t state) {
  // States 1 and 2 show the state cell in place of the buttons, while 0, 3 and 4 show the buttons.
  // Only state 3 renames both buttons and disables upload, and no state here restores them. Any
  // other value changes nothing.
  switch (state) {
    case 0:
      row.stateLabel->SetText("");
      row.stateCell->SetVisible(false);
      row.buttonCell->SetVisible(true);
      break;
    case 1:
    case 2:
      row.stateLabel->SetText(state == 1 ? "等待中" : "正在上传,请稍等...");
      row.stateCell->SetVisible(true);
      row.buttonCell->SetVisible(false);
      // A running upload can no longer be stopped.
      row.stopButton->SetVisible(state == 1);
      break;
    case 3:
      row.stateLabel->SetText("上传成功");
      row.stateCell->SetVisible(false);
      row.buttonCell->SetVisible(true);
      row.uploadButton->SetText("已上传");
      row.uploadButton->SetEnabled(false);
      row.viewButton->SetText("查看");
      break;
    case 4:
      row.stateLabel->SetText("上传失败");
      row.stateCell->SetVisible(false);
      row.buttonCell->SetVisible(true);
      break;
    default:
      break;
  }
}

// Works like state 1, but with its own label text and with the stop button always shown.
void ShowRowQueued(const RowUploadControls& row) {
  row.stateLabel->SetText("等待中...");
  row.stopButton->SetVisible(true);
  row.stateCell->SetVisible(true);
  row.buttonCell->SetVisible(false);
}

bool IsWithin(const CControlUI* control, const CControlUI* container) {
  // The walk starts at the control itself, so a control counts as within itself; a null control is
  // within nothing.
  for (const CControlUI* up = control; up; up = up->GetParent())
    if (up == container) return true;
  return false;
}

std::string FormatResultScore(float value, int decimals) {
  char text[48];
  // decimals is the precision, with rounding; for example, 87.456 with 1 gives "87.5".
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
  return text;
}

void OrderResultRows(std::vector<StudentResultRow>& rows, int mode) {
  // Modes 0 and 1 sort by score and modes 2 and 3 by submit date, with 0 and 2 descending. Both
  // keys become double, so one comparison serves both. stable_sort keeps rows with equal keys in
  // their current order.
  const bool byScore = mode <= 1;
  const bool descending = mode == 0 || mode == 2;
  auto key = [byScore](const StudentResultRow& row) {
    return byScore ? static_cast<double>(row.score) : static_cast<double>(row.submitDate);
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const StudentResultRow& a, const StudentResultRow& b) {
    return descending ? key(a) > key(b) : key(a) < key(b);
  });
}

bool AskResultComment(const DoWorkRecord& record, HWND owner, std::string& comment) {
  // The window gets 0 here and 1 in the batch form; only this single-student form starts from the
  // record's current comment.
  CommentsWnd window(0, ServiceCommentSender());
  window.m_sTargetName = record.strUserName;
  window.m_sComment = record.strCommentContent;
  window.m_vecDoWorkIds = {record.strDoWorkId};
  return RunCommentWindow(window, owner, comment);
}

bool AskBatchResultComment(const std::vector<std::string>& ids, const std::string& names, HWND owner,
                           std::string& comment) {
  // With no ids it shows a one-second toast and opens no window.
  if (ids.empty()) {
    ShowAutoMessage(owner, kNoCommentTicked, kPartsToastMs);
    return false;
  }
  CommentsWnd window(1, ServiceCommentSender());
  window.m_sTargetName = names;
  window.m_vecDoWorkIds = ids;
  return RunCommentWindow(window, owner, comment);
}

void KeepResultComment(DoWorkRecord& record, const std::string& comment, const std::string& workId) {
  // The record gets the comment first, and then the user object updates the work detail and saves
  // the corrected result under workId, in that order.
  record.strCommentContent = comment;
  GetUserObj().UpdateWorkDetail(record);
  GetUserObj().SaveCorrectResult(record, workId);
}

void MarkResultUploaded(DoWorkRecord& record) {
  // Only the two fields are set; nothing is saved here.
  record.nWorkStatus = kWorkStatusChecked;
  record.eUploadStatus = kUploadDone;
}

void QueueResultUpload(DoWorkRecord& record) { GetUserObj().UploadSocreSynchronizMgr().AddUploadTask(record); }

bool CancelResultUpload(const std::string& doWorkId) {
  // True only when the manager returns 1.
  return GetUserObj().UploadSocreSynchronizMgr().CancelUploadTask(doWorkId) == 1;
}

void ToastNothingToUpload(HWND owner) { ShowAutoMessage(owner, kNoUploadTicked, kPartsToastMs); }

void ToastCancelFailed(HWND owner) { ShowAutoMessage(owner, kCancelFailed, kPartsToastMs); }
