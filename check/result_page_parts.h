// Pieces the results pages share: the header's labels, sort buttons and
// bar buttons, the sort menus, the cells of a student's line that look and
// behave alike on every results page (check box, date over time, the upload
// state), the order of the rows, and what the pages do with their lines
// (ResultLines: lookup, ticks, the comment window, uploads).
#pragma once

#include <strings.h>

#include <cstdint>
#include <string>
#include <vector>

#include "check/result_records.h"
#include "platform/toolkit/ui.h"
#include "records/do_work_record.h"

// A 40 px high centred header title; name may be null.
CLabelUI* NewResultHeaderLabel(const char* name, const char* text, int width);
// A header's sort button: its text with the arrow drawn at dest.
CButtonUI* NewResultSortButton(const char* name, const char* text, int width, const char* dest);
void SetResultSortArrows(CButtonUI* button, const char* dest);
// A summary bar's button on the system button picture.
CButtonUI* NewResultBarButton(const char* name, const char* text, int width);

// The list of lines without its own header: alternating line pictures,
// a divider under every line, no selected background, the program's 15 px
// scroll bar.
inline constexpr DWORD kResultRowDivider = 0xffeff0f1;  // the line picture's own
CListUI* NewResultList(const std::string& resourcePath);
// The bordered box of a results list: its header, then the list.
CContainerUI* NewResultListBox(CControlUI* header, CListUI* list);
// A results page under its title bar: the summary line over the list box,
// 20 px in from the sides and 20 px above and below.
CContainerUI* NewResultPageLayout(CControlUI* titleBar, CControlUI* summaryBar, CContainerUI* listBox);

// A sort menu of two items, the chosen one (0 or 1, else none) in green,
// popped up through the checking pages' openers at the clicked point of
// manager's window moved left by `left` and 18 down; its choice comes back
// to owner as 0xB08 with menuId.
struct ResultSortMenu {
  UINT menuId = 0;
  int width = 0;
  const char* first = "";
  const char* second = "";
  int left = 0;
};
void PopupResultSortMenu(const ResultSortMenu& choices, int chosen, CPaintManagerUI* manager, HWND owner, POINT at);

// A results page's two sort menus: by score (modes 0 and 1, see
// OrderResultRows) and by submit time (modes 2 and 3).
struct ResultSortMenus {
  ResultSortMenu score;
  ResultSortMenu time;
  // The clicked button's menu, the mode in force (when it is one of the
  // menu's) in green.
  void Popup(bool byScore, int mode, CPaintManagerUI* manager, HWND owner, POINT at) const;
  // The mode a 0xB08 choice picks; -1 when it is not of these menus.
  int ChosenMode(WPARAM menuId, LPARAM tag) const;
};

// A line's 24 x 24 check box in its 40 px column; disabledImage adds the
// picture of a box that cannot be ticked.
CContainerUI* NewRowCheckCell(CCheckBoxUI*& check, bool disabledImage);
// The date over the time, each 18 px high: date "-", time "".
CContainerUI* NewRowTimeCell(int width, CLabelUI*& date, CLabelUI*& time);
// 0: date "-" and no time; otherwise the local date and "hh:mm".
void ShowRowSubmitTime(CLabelUI* date, CLabelUI* time, std::int32_t seconds);

// The controls an upload state changes on a line.
struct RowUploadControls {
  CContainerUI* stateCell = nullptr;  // the state text with the cancel button
  CLabelUI* stateLabel = nullptr;
  CButtonUI* stopButton = nullptr;
  CContainerUI* buttonCell = nullptr;  // the line's operations
  CButtonUI* uploadButton = nullptr;
  CButtonUI* viewButton = nullptr;
};
// The state cell (186 px, hidden): "上传失败" in red and the cancel button.
CContainerUI* NewRowUploadStateCell(const char* stopName, CLabelUI*& label, CButtonUI*& stop);
// 0 none, 1 waiting, 2 uploading, 3 uploaded, 4 failed; others change nothing.
void ShowRowUploadState(const RowUploadControls& row, std::int32_t state);
// The page queued the upload: "等待中..." with the cancel shown.
void ShowRowQueued(const RowUploadControls& row);

// Whether the control is the container or inside it: a page sees every
// notification of the window and acts only on its own controls.
bool IsWithin(const CControlUI* control, const CControlUI* container);

// The score with `decimals` digits after the point, as the lines show it.
std::string FormatResultScore(float value, int decimals);

// Orders the rows by a results page's sort mode: 0 score high first, 1 score
// low first, 2 newest submission first, 3 oldest first. Stable: equal keys
// keep the order they came in (the class's or the collection's).
void OrderResultRows(std::vector<StudentResultRow>& rows, int mode);

// The comment window over one record: its student and its comment so far.
// True when the comment was sent; `comment` is then its text.
bool AskResultComment(const DoWorkRecord& record, HWND owner, std::string& comment);
// The batch comment window over the students named (each name followed by
// "、") with an empty comment; without ids only the toast
// "请选择学生再点评！". True when the comment was sent.
bool AskBatchResultComment(const std::vector<std::string>& ids, const std::string& names, HWND owner,
                           std::string& comment);
// The record keeps the sent comment: stored back into the detail map and its
// correction result saved under workId.
void KeepResultComment(DoWorkRecord& record, const std::string& comment, const std::string& workId);
// The upload manager stored the record as uploaded: the page's copy agrees.
void MarkResultUploaded(DoWorkRecord& record);
// Queues the record with the upload manager, which marks it queued and keeps a copy.
void QueueResultUpload(DoWorkRecord& record);
// Asks the upload manager to cancel the id's upload; true when it knew it.
bool CancelResultUpload(const std::string& doWorkId);
// The toasts of the results pages over owner: no line ticked for an upload,
// a cancel the upload manager refused.
void ToastNothingToUpload(HWND owner);
void ToastCancelFailed(HWND owner);

// The list's line at the index, or null.
template <class Line>
Line* ResultLineAt(const CListUI* list, int index) {
  return dynamic_cast<Line*>(list->GetItemAt(index));
}

// The list's line whose user data is the do-work id, compared without case, or null.
template <class Line>
Line* FindResultLine(const CListUI* list, const std::string& doWorkId) {
  for (int i = 0; i < list->GetCount(); ++i) {
    Line* line = ResultLineAt<Line>(list, i);
    if (line && ::strcasecmp(line->GetUserData().c_str(), doWorkId.c_str()) == 0) return line;
  }
  return nullptr;
}

// A results page's list and its rows, for what every results page does with
// them. Line is the page's list element: its user data is the do-work id,
// and it offers GetCheck, GetNameLabel, GetCommentButton, ShowQueued and
// ShowUploadState. A view of the page's members: made for a call, not kept.
template <class Line>
class ResultLines {
 public:
  ResultLines(CListUI* list, std::vector<StudentResultRow>& rows, HWND owner)
      : list_(list), rows_(rows), owner_(owner) {}

  Line* At(int index) const { return ResultLineAt<Line>(list_, index); }
  Line* Find(const std::string& doWorkId) const { return FindResultLine<Line>(list_, doWorkId); }

  // The lines whose check box is visible and ticked (and enabled, when asked), in list order.
  std::vector<Line*> Ticked(bool enabledOnly) const {
    std::vector<Line*> lines;
    for (int i = 0; i < list_->GetCount(); ++i) {
      Line* line = At(i);
      if (!line) continue;
      CCheckBoxUI* check = line->GetCheck();
      if (check->IsVisible() && check->IsSelected() && (!enabledOnly || check->IsEnabled())) lines.push_back(line);
    }
    return lines;
  }

  // The select-all box: every line's box takes its state (only the visible,
  // enabled ones when asked).
  void TickAll(bool on, bool enabledOnly) const {
    for (int i = 0; i < list_->GetCount(); ++i) {
      Line* line = At(i);
      if (!line) continue;
      CCheckBoxUI* check = line->GetCheck();
      if (!enabledOnly || (check->IsEnabled() && check->IsVisible())) check->SetCheck(on);
    }
  }

  // The batch comment window over the ticked lines; `ids` gets theirs.
  bool AskTickedComment(bool enabledOnly, std::vector<std::string>& ids, std::string& comment) const {
    std::string names;
    for (Line* line : Ticked(enabledOnly)) {
      ids.push_back(line->GetUserData());
      names += line->GetNameLabel()->GetText() + "、";
    }
    return AskBatchResultComment(ids, names, owner_, comment);
  }

  // The id's line reads "已点评" and its row keeps the comment for a later fill.
  void ShowCommented(const std::string& doWorkId, const std::string& comment) const {
    for (StudentResultRow& row : rows_)
      if (row.doWorkId == doWorkId) row.commented = !comment.empty();
    if (Line* line = Find(doWorkId)) line->GetCommentButton()->SetText("已点评");
  }

  // findRecord(id) gives the page's record of an id or null.
  template <class FindRecord>
  void UploadOne(const std::string& doWorkId, FindRecord findRecord) const {
    Line* line = Find(doWorkId);
    DoWorkRecord* record = findRecord(doWorkId);
    if (!line || !record) return;
    line->ShowQueued();
    QueueResultUpload(*record);
  }

  // The ticked, enabled lines whose records are not uploaded yet.
  template <class FindRecord>
  void UploadTicked(FindRecord findRecord) const {
    const std::vector<Line*> lines = Ticked(true);
    if (lines.empty()) {
      ToastNothingToUpload(owner_);
      return;
    }
    for (Line* line : lines) {
      DoWorkRecord* record = findRecord(line->GetUserData());
      if (!record || record->nWorkStatus == kWorkStatusChecked) continue;
      line->ShowQueued();
      QueueResultUpload(*record);
    }
  }

  // Cancels the id's waiting upload; a refusal is toasted.
  void StopUpload(const std::string& doWorkId) const {
    Line* line = Find(doWorkId);
    if (!line) return;
    if (CancelResultUpload(doWorkId)) {
      line->ShowUploadState(0);
    } else {
      ToastCancelFailed(owner_);
    }
  }

  // An upload manager's notice on the UI thread: a finished upload stays
  // with the rows (a later sort fills the list from them).
  void ShowUploadNotice(const std::string& doWorkId, int state) const {
    if (state == kUploadDone)
      for (StudentResultRow& row : rows_)
        if (row.doWorkId == doWorkId) row.uploaded = row.correctable = true;
    if (Line* line = Find(doWorkId)) line->ShowUploadState(state);
  }

 private:
  CListUI* list_;
  std::vector<StudentResultRow>& rows_;
  HWND owner_;
};
