/*
 * Builds one student's line of a results list, fills it from a result record, and drives the
 * follow-read recordings player over those lines. The constructor lays out every cell once and
 * then hides the cells its form does not use, so later fills only set text, visibility and enabled
 * state. FillDetailRow is the per-record entry: it sets the fields both forms share, then hands
 * the row to FillFollowRead, ShowReceiveState or FillScore, and asks the upload manager for a
 * submitted score row's state. The free playback functions find rows by submission id, the id
 * SetIds puts on each button and that the player keeps as its user text, so a row must be filled
 * before it can play or show progress.
 */
#include "check/detail_work_element.h"

#include <algorithm>
#include <cstdio>

#include "check/result_page_parts.h"
#include "check/result_records.h"
#include "records/do_work_record.h"
#include "records/work_content.h"
#include "ui/midi.h"
#include "ui/skin_image.h"
#include "ui/z_layout_helpers.h"
#include "ui/z_progress.h"
#include "userdata/user_obj.h"

namespace {

constexpr DWORD kRowText = 0xff333333;
constexpr DWORD kRowGreyText = 0xff666666;
constexpr DWORD kRowOrange = 0xfff89600;
constexpr UINT kRowCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr UINT kRowLeft = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
constexpr int kRowButtonCellWidth = 100;
// Labels are a line high unless told; the row's own labels take its height
// so that their text stands in its middle.
constexpr int kRowHeight = 60;
constexpr int kRowWideButtonCellWidth = 186;
constexpr int kRowPlayPollMs = 100;

// A height of 0 or below keeps whatever height NewLabel gives; the receive label passes 0, the
// row's own labels pass kRowHeight.
CLabelUI* NewCellLabel(const std::string& text, int font, UINT style, DWORD color, int width, int height) {
  CLabelUI* label = NewLabel(text, font, style, color, width);
  if (height > 0) label->SetFixedHeight(height);
  return label;
}

// The 15 inset at top and bottom leaves 30 of the 60-high row, the height of the 45x30 link
// buttons placed in these cells.
CContainerUI* NewCell(CContainerUI* box, int width) {
  box->SetFixedWidth(width);
  box->SetInset({0, 15, 0, 15});
  return box;
}

}  // namespace

// The check box stays unnamed (null); the other names follow DetailRowNames' field order: comment,
// upload, view, stop upload, play, stop audio.
const DetailRowNames CDetailWorkElement::kOnlineNames{nullptr,     kCommentButton, kUploadButton,   kViewButton,
                                                      kStopUploadButton, kPlayButton,  kStopAudioButton};

CDetailWorkElement::CDetailWorkElement(std::int32_t moduleId, const DetailRowNames& names)
    : m_nModuleId(moduleId), m_names(names) {
  BuildRow();
}

void CDetailWorkElement::BuildRow() {
  const bool followRead = m_nModuleId == kModuleFollowRead;
  auto* line = new ZHorizontalBox;

  // NewRowCheckCell sets m_pCheck through its reference argument, so the name can only be applied
  // after the call returns.
  line->Add(NewRowCheckCell(m_pCheck, false));
  if (m_names.check) m_pCheck->SetName(m_names.check);
  AddCenteredVLine(line);

  m_pPosition = NewCellLabel("", 3, kRowCentred, kRowText, 40, kRowHeight);
  line->Add(m_pPosition);
  AddCenteredVLine(line);
  line->Add(BuildNameCell());
  AddCenteredVLine(line);
  m_pScore = NewCellLabel("", 3, kRowCentred, kRowText, 88, kRowHeight);
  line->Add(m_pScore);
  AddCenteredVLine(line);
  m_pCount = NewCellLabel("", 3, kRowCentred, kRowText, 70, kRowHeight);
  line->Add(m_pCount);
  if (followRead) AddCenteredVLine(line);
  line->Add(BuildAudioCell());
  if (followRead) AddCenteredVLine(line);
  line->Add(BuildTimeCell());
  AddCenteredVLine(line);
  line->Add(BuildButtonCell());
  line->Add(BuildUploadStateCell());
  line->Add(BuildReceiveCell());
  Add(line);

  // This step has to come after every Build call, since those calls set the pointers used here;
  // the score form widens the button cell from 100 to 186 because it keeps view and upload.
  if (followRead) {
    m_pView->SetVisible(false);
    m_pUpload->SetVisible(false);
  } else {
    m_pCount->SetVisible(false);
    m_pAudioCell->SetVisible(false);
    m_pButtonCell->SetFixedWidth(kRowWideButtonCellWidth);
  }
}

CControlUI* CDetailWorkElement::BuildNameCell() {
  auto* cell = new ZHorizontalBox;
  cell->SetFixedWidth(105);
  AddFixedWidthSpace(cell, 15);
  auto* badgeColumn = new ZVerticalBox;
  badgeColumn->SetFixedWidth(16);
  AddFlexibleSpace(badgeColumn);
  // The badge is built hidden; only ShowServiceBadge, for flag 1 or 2, picks its picture and shows
  // it.
  m_pBadge = new CControlUI;
  m_pBadge->SetFixedWidth(16);
  m_pBadge->SetFixedHeight(16);
  m_pBadge->SetBkImage(SkinImage(kPaidBadge, "corner='5,5,5,5'"));
  m_pBadge->SetVisible(false);
  badgeColumn->Add(m_pBadge);
  AddFlexibleSpace(badgeColumn);
  cell->Add(badgeColumn);
  AddFixedWidthSpace(cell, 5);
  m_pName = NewCellLabel("", 3, kRowLeft, kRowText, 0, kRowHeight);
  cell->Add(m_pName);
  return cell;
}

CControlUI* CDetailWorkElement::BuildAudioCell() {
  m_pAudioCell = new ZVerticalBox;
  m_pAudioCell->SetFixedWidth(120);
  AddFlexibleSpace(m_pAudioCell);
  m_pPlayerBox = new ZHorizontalBox;
  m_pPlayerBox->SetFixedHeight(12);
  m_pPlayerBox->SetInset({5, 3, 5, 3});
  // The range of 100 matches the 0 to 100 clamp in ShowPlayProgress.
  m_pProgress = new ZProgress;
  m_pProgress->SetFixedHeight(6);
  m_pProgress->SetRange(100);
  m_pProgress->SetValue(0);
  m_pProgress->UseSkinImages(CPaintManagerUI::GetResourcePath());
  m_pPlayerBox->Add(m_pProgress);
  m_pAudioCell->Add(m_pPlayerBox);

  auto* buttons = new ZHorizontalBox;
  buttons->SetFixedHeight(24);
  m_pPlay = new CButtonUI;
  m_pPlay->SetName(m_names.play);
  m_pPlay->SetFixedWidth(24);
  m_pPlay->SetFixedHeight(24);
  m_pPlay->SetNormalImage(SkinSprite("homework/playaudio.png", 24, 24, 0, 2));
  m_pPlay->SetHotImage(SkinSprite("homework/playaudio.png", 24, 24, 1, 2));
  buttons->Add(m_pPlay);
  m_pStopAudio = new CButtonUI;
  m_pStopAudio->SetName(m_names.stopAudio);
  m_pStopAudio->SetFixedWidth(24);
  m_pStopAudio->SetFixedHeight(24);
  m_pStopAudio->SetNormalImage(SkinSprite("homework/pauseaudio.png", 24, 24, 0, 2));
  m_pStopAudio->SetHotImage(SkinSprite("homework/pauseaudio.png", 24, 24, 1, 2));
  // Play and stop audio share one place: ShowPlaying and ResetPlayback swap which of the two is
  // visible.
  m_pStopAudio->SetVisible(false);
  buttons->Add(m_pStopAudio);
  m_pAudioLabel = NewCellLabel("0 / 0", 3, kRowCentred, kRowGreyText, 70, 24);
  buttons->Add(m_pAudioLabel);
  m_pAudioCell->Add(buttons);
  AddFlexibleSpace(m_pAudioCell);
  return m_pAudioCell;
}

CControlUI* CDetailWorkElement::BuildTimeCell() { return NewRowTimeCell(110, m_pDate, m_pTime); }

CControlUI* CDetailWorkElement::BuildButtonCell() {
  m_pButtonCell = NewCell(new ZHorizontalBox, kRowButtonCellWidth);
  m_pButtonCell->SetChildPadding(10);
  m_pComment = NewLinkButton(m_names.comment, "点评", 3, 45, 30);
  m_pButtonCell->Add(m_pComment);
  m_pUpload = NewLinkButton(m_names.upload, "上传", 3, 45, 30);
  m_pButtonCell->Add(m_pUpload);
  m_pView = NewLinkButton(m_names.view, "查看", 3, 45, 30);
  m_pButtonCell->Add(m_pView);
  return m_pButtonCell;
}

CControlUI* CDetailWorkElement::BuildUploadStateCell() {
  m_pUploadStateCell = NewRowUploadStateCell(m_names.stopUpload, m_pUploadStateLabel, m_pStopUpload);
  return m_pUploadStateCell;
}

CControlUI* CDetailWorkElement::BuildReceiveCell() {
  m_pReceiveCell = NewCell(new ZHorizontalBox, 100);
  m_pReceiveCell->SetChildPadding(5);
  auto* icon = new CControlUI;
  icon->SetFixedWidth(17);
  icon->SetFixedHeight(24);
  icon->SetBkImage(SkinImage("homework/error_tip.png", "dest='0,4,17,21' corner='5,5,5,5'"));
  m_pReceiveCell->Add(icon);
  // The text is set again by ShowReceiveState, which picks it by status.
  m_pReceiveLabel = NewCellLabel("接收失败", 2, kRowLeft, kRowOrange, 62, 0);
  m_pReceiveCell->Add(m_pReceiveLabel);
  m_pRereceive = new CButtonUI;
  m_pRereceive->SetName(kRereceiveButton);
  m_pRereceive->SetText("重新接收");
  m_pRereceive->SetFont(2);
  m_pRereceive->SetTextColor(kRowText);
  m_pRereceive->SetDisabledTextColor(0xffffffff);
  m_pRereceive->SetFixedWidth(70);
  m_pRereceive->SetFixedHeight(24);
  const char* file = "homework/listview_rerecv_work.png";
  m_pRereceive->SetNormalImage(SkinSprite(file, 60, 24, 0, 5));
  m_pRereceive->SetHotImage(SkinSprite(file, 60, 24, 1, 5));
  m_pRereceive->SetPushedImage(SkinSprite(file, 60, 24, 2, 5));
  m_pRereceive->SetDisabledImage(SkinSprite(file, 60, 24, 3, 5));
  m_pReceiveCell->Add(m_pRereceive);
  // The receive cell stays hidden until ShowReceiveState swaps it in for the button and
  // upload-state cells.
  m_pReceiveCell->SetVisible(false);
  return m_pReceiveCell;
}

// Any flag other than 1 or 2 returns before touching the badge, so a fresh row keeps it hidden.
void CDetailWorkElement::ShowServiceBadge(std::int32_t flag) {
  if (flag != 1 && flag != 2) return;
  const char* file = flag == 1 ? kTrialBadge : kPaidBadge;
  m_pBadge->SetBkImage(SkinImage(file, "corner='5,5,5,5'"));
  m_pBadge->SetVisible(true);
}

void CDetailWorkElement::ShowSubmitTime(std::int32_t seconds) { ShowRowSubmitTime(m_pDate, m_pTime, seconds); }

// Statuses other than 1 and 5 leave the row unchanged; otherwise the buttons and upload state give
// way to the receive cell, the check box is disabled, and the re-receive button stays hidden.
void CDetailWorkElement::ShowReceiveState(std::int32_t status) {
  if (status != 1 && status != 5) return;
  m_pUploadStateCell->SetVisible(false);
  m_pButtonCell->SetVisible(false);
  m_pCheck->SetEnabled(false);
  m_pReceiveCell->SetVisible(true);
  m_pRereceive->SetVisible(false);
  m_pReceiveLabel->SetText(status == 1 ? "接收失败" : "拉取中");
}

// Each action button gets the submission id as user data, the same id FillDetailRow puts on the
// row itself.
void CDetailWorkElement::SetIds(const std::string& doWorkId) {
  for (CControlUI* button : {static_cast<CControlUI*>(m_pComment), static_cast<CControlUI*>(m_pUpload),
                             static_cast<CControlUI*>(m_pView), static_cast<CControlUI*>(m_pStopUpload),
                             static_cast<CControlUI*>(m_pPlay), static_cast<CControlUI*>(m_pStopAudio)})
    button->SetUserData(doWorkId);
}

void CDetailWorkElement::ShowCommentState(bool commented) { m_pComment->SetText(commented ? "已点评" : "点评"); }

// The recordings count is stored before the submitted check, so ResetPlayback and ShowPlayProgress
// divide by this row's count even after an unsubmitted fill.
void CDetailWorkElement::FillFollowRead(const StudentResultRow& row) {
  m_nRecordings = row.recordings;
  if (!row.submitted) {
    m_pScore->SetText("-");
    m_pCount->SetText("-");
    m_pCheck->SetVisible(false);
    m_pComment->SetText("-");
    m_pComment->SetMouseEnabled(false);
    m_pPlay->SetVisible(false);
    m_pStopAudio->SetVisible(false);
    m_pAudioLabel->SetText("-");
    m_pAudioLabel->SetVisible(true);
    m_pPlayerBox->SetVisible(false);
    return;
  }
  m_pCheck->SetVisible(true);
  SetIds(row.doWorkId);
  // The progress bar's tag carries the recordings count alongside m_nRecordings.
  m_pProgress->SetTag(static_cast<UINT_PTR>(row.recordings));
  m_pPlayerBox->SetVisible(true);
  ShowCommentState(row.commented);
  m_pScore->SetText(FormatResultScore(row.score, 1));
  m_pCount->SetText(std::to_string(row.count));
  ResetPlayback();
}

void CDetailWorkElement::FillScore(const StudentResultRow& row, bool mastery, bool fromRemovableDisk) {
  if (!row.submitted) {
    ShowNotSubmitted();
    return;
  }
  m_pView->SetVisible(true);
  m_pCheck->SetVisible(true);
  ShowCommentState(row.commented);
  SetIds(row.doWorkId);
  // Mastery shows masteredPercent with "%", e.g. 80 becomes "80%"; scores go through
  // FormatResultScore with 2, where the follow-read form passes 1.
  m_pScore->SetText(mastery ? std::to_string(row.masteredPercent) + "%" : FormatResultScore(row.score, 2));
  // Only a score row not from a removable disk reads "批阅": mastery false and disk false gives
  // "批阅", either flag true gives "查看".
  m_pView->SetText(!mastery && !fromRemovableDisk ? "批阅" : "查看");
  // Receive statuses 1 and 5 take the place of the upload button; every other status goes on to
  // ShowUploadButton.
  if (row.recvStatus == 1 || row.recvStatus == 5) {
    ShowReceiveState(row.recvStatus);
  } else {
    ShowUploadButton(row);
  }
}

// A row that cannot be corrected only loses its upload button; an uploaded row shows "已上传"
// disabled and turns view back to "查看", even after FillScore set "批阅".
void CDetailWorkElement::ShowUploadButton(const StudentResultRow& row) {
  if (!row.correctable) {
    m_pUpload->SetVisible(false);
    return;
  }
  m_pUpload->SetVisible(true);
  m_pComment->SetVisible(true);
  if (row.uploaded) {
    m_pUpload->SetText("已上传");
    m_pUpload->SetEnabled(false);
    m_pView->SetText("查看");
  } else {
    m_pUpload->SetText("上传");
    m_pUpload->SetEnabled(true);
  }
}

// The comment button keeps its place but shows "-" and ignores the mouse, so nothing can be
// clicked for a student who did not submit.
void CDetailWorkElement::ShowNotSubmitted() {
  m_pScore->SetText("-");
  m_pComment->SetText("-");
  m_pComment->SetMouseEnabled(false);
  m_pCheck->SetVisible(false);
  m_pView->SetVisible(false);
  m_pUpload->SetVisible(false);
}

// The shared ShowRowUploadState and ShowRowQueued get the state cell and the button cell together,
// so they can switch the row between the two.
RowUploadControls CDetailWorkElement::UploadControls() const {
  return {m_pUploadStateCell, m_pUploadStateLabel, m_pStopUpload, m_pButtonCell, m_pUpload, m_pView};
}

void CDetailWorkElement::ShowUploadState(std::int32_t state) { ShowRowUploadState(UploadControls(), state); }

void CDetailWorkElement::ShowQueued() { ShowRowQueued(UploadControls()); }

void CDetailWorkElement::ShowPlayProgress(std::int32_t fileNumber) {
  // A row counted without recordings stays at 0 %; a player that reports
  // more files than the row counted stops the bar at its end.
  const std::int32_t percent =
      m_nRecordings > 0 ? static_cast<std::int32_t>(static_cast<float>(fileNumber) / m_nRecordings * 100.0f) : 0;
  // With 4 recordings, file 3 gives 75 and file 6 gives 150, which the clamp holds at 100 while
  // the label still reads "6 / 4".
  m_pProgress->SetValue(static_cast<std::uint32_t>(std::clamp(percent, 0, 100)));
  char text[48];
  // The casts to long match the %ld conversions in the format string.
  std::snprintf(text, sizeof text, "%ld / %ld", static_cast<long>(fileNumber), static_cast<long>(m_nRecordings));
  m_pAudioLabel->SetText(text);
}

void CDetailWorkElement::ShowPlaying() {
  m_pStopAudio->SetVisible(true);
  m_pPlay->SetVisible(false);
}

// Back to the start: bar at 0, label "0 / N" for the row's N recordings, play shown and stop
// hidden.
void CDetailWorkElement::ResetPlayback() {
  m_pProgress->SetValue(0);
  char text[48];
  std::snprintf(text, sizeof text, "%ld / %ld", 0L, static_cast<long>(m_nRecordings));
  m_pAudioLabel->SetText(text);
  m_pStopAudio->SetVisible(false);
  m_pPlay->SetVisible(true);
}

void FillDetailRow(CDetailWorkElement& row, const StudentResultRow& record, int index, const DetailRowShow& show) {
  const bool followRead = row.GetModuleId() == kModuleFollowRead;
  row.SetFixedHeight(kRowHeight);
  row.SetUserData(record.doWorkId);
  // Follow-read rows keep their list position in the tag and score rows the student's user id, so
  // what the tag means depends on the row's form.
  row.SetTag(followRead ? static_cast<UINT_PTR>(index) : static_cast<UINT_PTR>(record.userId));
  row.GetPosition()->SetText(std::to_string(index + 1));
  row.GetNameLabel()->SetText(record.name);
  // The red name depends only on status 1, so an unsubmitted row with that status is red as well.
  if (record.recvStatus == 1) row.GetNameLabel()->SetTextColor(0xffff0000);
  row.ShowServiceBadge(record.serviceFlag);
  row.ShowSubmitTime(record.submitDate);
  // Only submitted rows count as receiving; an unsubmitted follow-read row with status 1 or 5
  // still gets the dashes from FillFollowRead.
  const bool receiving = record.submitted && (record.recvStatus == 1 || record.recvStatus == 5);
  if (followRead) {
    if (receiving) {
      row.ShowReceiveState(record.recvStatus);
    } else {
      row.FillFollowRead(record);
    }
  } else {
    row.FillScore(record, show.mastery, show.fromRemovableDisk);
    int state = 0;
    // The upload manager's state is shown only when GetUploadState returns 1, and never for
    // unsubmitted or receiving rows.
    if (record.submitted && !receiving &&
        GetUserObj().UploadSocreSynchronizMgr().GetUploadState(record.doWorkId, state) == 1)
      row.ShowUploadState(state);
  }
  // A read-only view disables comment on both forms, and upload only on the score form, where the
  // upload button is visible.
  if (!show.editable) {
    row.GetCommentButton()->SetEnabled(false);
    if (!followRead) row.GetUploadButton()->SetEnabled(false);
  }
}

namespace {

// Finds the row by the player's user text; when no row has that id, nothing is reset.
void ResetPlayingRow(const CMidi& player, const CListUI* list) {
  if (CDetailWorkElement* row = FindResultLine<CDetailWorkElement>(list, player.GetUserText())) row->ResetPlayback();
}

}  // namespace

void PlayRowRecordings(CMidi& player, const CListUI* list, const DoWorkRecord* record, const std::string& doWorkId,
                       HWND owner) {
  // An empty user text means nothing has played yet, so there is no previous row to reset.
  if (!player.GetUserText().empty()) ResetPlayingRow(player, list);
  CDetailWorkElement* row = FindResultLine<CDetailWorkElement>(list, doWorkId);
  if (!row || !record) return;
  row->ShowPlaying();
  std::vector<std::string> files;
  // Files are queued in item order and, within each item, in answer order; the id passed as user
  // text lets later player messages find this row.
  for (const FollowReadItem& item : record->AnswersContentOfTongBuGenDu.vtItem)
    for (const FollowReadWord& word : item.vtAnswersItem) files.push_back(word.strAudioUrl);
  player.PlayList(owner, kRowPlayPollMs, files, doWorkId);
}

void StopRowRecordings(CMidi& player, const CListUI* list, const std::string& doWorkId) {
  // The player is stopped even when no row has the id.
  if (CDetailWorkElement* row = FindResultLine<CDetailWorkElement>(list, doWorkId)) row->ResetPlayback();
  player.Stop();
}

void ShowRowPlayerMessage(const CMidi& player, const CListUI* list, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages are only taken when lParam holds this player's address, which keeps another player's
  // messages from moving these rows.
  if (lParam != reinterpret_cast<LPARAM>(&player)) return;
  if (msg == CMidi::kMsgProgress) {
    if (CDetailWorkElement* row = FindResultLine<CDetailWorkElement>(list, player.GetUserText()))
      row->ShowPlayProgress(static_cast<std::int32_t>(wParam));
  } else if (msg == CMidi::kMsgListEnded) {
    ResetPlayingRow(player, list);
  }
}
