// CDetailWorkElement: one student's line in the online results list: check
// box, position, service badge and name, score, follow-read count and the
// recordings player, submission date and time, the action buttons (comment,
// upload, view), the upload-state cell and the receive-state cell. A row is
// made in follow-read form (module 10) or in the form of the other kinds
// (score or mastery); its user data, and that of every action button, is
// the student's submission id.
#pragma once

#include <cstdint>
#include <string>

#include "platform/toolkit/ui.h"

class CMidi;
class ZProgress;
struct DoWorkRecord;
struct RowUploadControls;
struct StudentResultRow;

// The names a results page gives a row's controls; the page finds the
// clicked button by them. A null check-box name leaves the box unnamed.
struct DetailRowNames {
  const char* check = nullptr;
  const char* comment = "";
  const char* upload = "";
  const char* view = "";
  const char* stopUpload = "";
  const char* play = "";
  const char* stopAudio = "";
};

class CDetailWorkElement : public CListContainerElementUI {
 public:
  static constexpr char kCommentButton[] = "CButtonUI_CDetailworkelement_单个点评";
  static constexpr char kUploadButton[] = "CButtonUI_CDetailworkelement_单个上传成绩";
  static constexpr char kViewButton[] = "CButtonUI_ZDetailOnlineWorkPage_查看学生提交的作业";
  static constexpr char kStopUploadButton[] = "CButtonUI_ZDetailOnlineWorkPage_停止上传分数";
  static constexpr char kPlayButton[] = "CButtonUI_CDetailworkelement_播放音频";
  static constexpr char kStopAudioButton[] = "CButtonUI_CDetailworkelement_结束音频";
  static constexpr char kRereceiveButton[] = "listview_detailonlineworkpage_rerecv";
  static constexpr char kTrialBadge[] = "homework/trialservice.png";
  static constexpr char kPaidBadge[] = "homework/vip.png";

  // The online results page's names.
  static const DetailRowNames kOnlineNames;

  // moduleId 10 builds the follow-read form, anything else the score form;
  // its pictures come from the toolkit's resource path.
  explicit CDetailWorkElement(std::int32_t moduleId, const DetailRowNames& names = kOnlineNames);

  std::string GetClass() const override { return "CDetailWorkElement"; }

  // 1 trial badge, 2 paid badge; 0 leaves the badge hidden.
  void ShowServiceBadge(std::int32_t flag);
  // 0: date "-" and no time; otherwise the local date and "hh:mm".
  void ShowSubmitTime(std::int32_t seconds);
  // Status 1 (receive failed) or 5 (being pulled).
  void ShowReceiveState(std::int32_t status);

  // Follow-read form.
  void FillFollowRead(const StudentResultRow& row);
  // Score form (mastery false) or mastery form; fromRemovableDisk names the
  // view button "查看" where correcting is not offered.
  void FillScore(const StudentResultRow& row, bool mastery, bool fromRemovableDisk);
  void ShowUploadButton(const StudentResultRow& row);
  void ShowNotSubmitted();
  // 0 none, 1 waiting, 2 uploading, 3 uploaded, 4 failed.
  void ShowUploadState(std::int32_t state);
  // The page queued the upload: "等待中..." with the cancel shown.
  void ShowQueued();

  // Playback: the file number (from 1) over the row's recordings.
  void ShowPlayProgress(std::int32_t fileNumber);
  void ShowPlaying();
  void ResetPlayback();
  std::int32_t GetRecordings() const { return m_nRecordings; }

  std::int32_t GetModuleId() const { return m_nModuleId; }
  CCheckBoxUI* GetCheck() const { return m_pCheck; }
  CLabelUI* GetPosition() const { return m_pPosition; }
  CControlUI* GetBadge() const { return m_pBadge; }
  CLabelUI* GetNameLabel() const { return m_pName; }
  CLabelUI* GetScore() const { return m_pScore; }
  CLabelUI* GetCountLabel() const { return m_pCount; }
  CContainerUI* GetAudioCell() const { return m_pAudioCell; }
  CContainerUI* GetPlayerBox() const { return m_pPlayerBox; }
  ZProgress* GetProgress() const { return m_pProgress; }
  CButtonUI* GetPlayButton() const { return m_pPlay; }
  CButtonUI* GetStopAudioButton() const { return m_pStopAudio; }
  CLabelUI* GetAudioLabel() const { return m_pAudioLabel; }
  CLabelUI* GetDate() const { return m_pDate; }
  CLabelUI* GetTime() const { return m_pTime; }
  CContainerUI* GetButtonCell() const { return m_pButtonCell; }
  CButtonUI* GetCommentButton() const { return m_pComment; }
  CButtonUI* GetUploadButton() const { return m_pUpload; }
  CButtonUI* GetViewButton() const { return m_pView; }
  CContainerUI* GetUploadStateCell() const { return m_pUploadStateCell; }
  CLabelUI* GetUploadStateLabel() const { return m_pUploadStateLabel; }
  CButtonUI* GetStopUploadButton() const { return m_pStopUpload; }
  CContainerUI* GetReceiveCell() const { return m_pReceiveCell; }
  CLabelUI* GetReceiveLabel() const { return m_pReceiveLabel; }
  CButtonUI* GetRereceiveButton() const { return m_pRereceive; }

 private:
  void BuildRow();
  CControlUI* BuildNameCell();
  CControlUI* BuildAudioCell();
  CControlUI* BuildTimeCell();
  CControlUI* BuildButtonCell();
  CControlUI* BuildUploadStateCell();
  CControlUI* BuildReceiveCell();
  void SetIds(const std::string& doWorkId);
  RowUploadControls UploadControls() const;
  void ShowCommentState(bool commented);

  std::int32_t m_nModuleId;
  DetailRowNames m_names;
  std::int32_t m_nRecordings = 0;
  CCheckBoxUI* m_pCheck = nullptr;
  CLabelUI* m_pPosition = nullptr;
  CControlUI* m_pBadge = nullptr;
  CLabelUI* m_pName = nullptr;
  CLabelUI* m_pScore = nullptr;
  CLabelUI* m_pCount = nullptr;
  CContainerUI* m_pAudioCell = nullptr;
  CContainerUI* m_pPlayerBox = nullptr;
  ZProgress* m_pProgress = nullptr;
  CButtonUI* m_pPlay = nullptr;
  CButtonUI* m_pStopAudio = nullptr;
  CLabelUI* m_pAudioLabel = nullptr;
  CLabelUI* m_pDate = nullptr;
  CLabelUI* m_pTime = nullptr;
  CContainerUI* m_pButtonCell = nullptr;
  CButtonUI* m_pComment = nullptr;
  CButtonUI* m_pUpload = nullptr;
  CButtonUI* m_pView = nullptr;
  CContainerUI* m_pUploadStateCell = nullptr;
  CLabelUI* m_pUploadStateLabel = nullptr;
  CButtonUI* m_pStopUpload = nullptr;
  CContainerUI* m_pReceiveCell = nullptr;
  CLabelUI* m_pReceiveLabel = nullptr;
  CButtonUI* m_pRereceive = nullptr;
};

// How a results page shows its rows: scores or the mastery rate, the view
// button's text off a removable disk, whether comments and uploads are open.
struct DetailRowShow {
  bool mastery = false;
  bool fromRemovableDisk = false;
  bool editable = true;
};
// The student's row at position index (from 0) of a results list: ids,
// position, name (red when receiving failed), badge, time, the row's form
// and, for a submitted score row, the upload manager's state of it.
void FillDetailRow(CDetailWorkElement& row, const StudentResultRow& record, int index, const DetailRowShow& show);

// Follow-read recordings of a results list's rows, one row at a time, by the
// page's player, whose user text is the playing row's id. Playing another
// row resets the one that played; a row without its record plays nothing.
void PlayRowRecordings(CMidi& player, const CListUI* list, const DoWorkRecord* record, const std::string& doWorkId,
                       HWND owner);
void StopRowRecordings(CMidi& player, const CListUI* list, const std::string& doWorkId);
// The player's progress and end for the playing row; other messages and
// another player's are not for it.
void ShowRowPlayerMessage(const CMidi& player, const CListUI* list, UINT msg, WPARAM wParam, LPARAM lParam);
