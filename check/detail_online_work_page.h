// ZDetailOnlineWorkPage: the results of one content item of a published
// online homework for one class, a row per student the work was given to.
// From it the teacher sorts, comments, uploads corrected scores, plays
// follow-read recordings, exports the score table and opens a submission
// in the correcting program, whose answers come back to this page.
//
// The upload manager calls OnUploadNotify on its worker: the call is copied
// and posted to the UI thread, where the submissions and rows change, in
// the order the calls came. The windows the page opens go through the
// checking pages' openers (check_page_openers.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "check/result_page_parts.h"
#include "check/result_records.h"
#include "platform/toolkit/ui.h"
#include "platform/win/thread_handover.h"
#include "records/do_work_record.h"
#include "service/homework_records.h"
#include "service/work_info_record.h"
#include "userdata/upload_socre_synchroniz_mgr.h"

class CDetailWorkElement;
class CMidi;

class ZDetailOnlineWorkPage : public CContainerUI,
                              public INotifyUI,
                              public IMessageFilterUI,
                              public UploadSynchronizNotify {
 public:
  static constexpr char kName[] = "ZDetailOnlineWorkPage_ZTabOnLineWorkPage_作业项接受详情";
  static constexpr char kExportButton[] = "CButtonUI_ZDetailOnlineWorkPage_导出成绩";
  static constexpr char kBatchCommentButton[] = "CButtonUI_ZDetailOnlineWorkPage_批量点评";
  static constexpr char kBatchUploadButton[] = "CButtonUI_ZDetailOnlineWorkPage_批量上传成绩";
  static constexpr char kScoreSortButton[] = "CButtonUI_ZDetailOnlineWorkPage_按分数排序菜单";
  static constexpr char kTimeSortButton[] = "CButtonUI_ZDetailOnlineWorkPage_按时间排序菜单";
  static constexpr char kSelectAll[] = "CCheckBoxUI_ZDetailOnlineWorkPage_选中所有行";
  static constexpr char kItemName[] = "CLabelUI_ZDetailOnlineWorkPage_作业名称";
  static constexpr char kModeLabel[] = "CLabelUI_ZDetailOnlineWorkPage_跟读模式";
  static constexpr char kCountLabel[] = "CLabelUI_ZDetailOnlineWorkPage_已收到作业数/应收作业数";
  static constexpr char kReadCountHeader[] = "CLabelUI_ZDetailOnlineWorkPage_跟读次数";
  static constexpr char kAudioHeader[] = "CLabelUI_ZDetailOnlineWorkPage_跟读音频";
  static constexpr char kOperationHeader[] = "CLabelUI_ZDetailOnlineWorkPage_操作";
  static constexpr char kSpacer1[] = "ui_ctrl_detialonlineworkpage_cltr1";
  static constexpr char kSpacer2[] = "ui_ctrl_detialonlineworkpage_cltr2";
  static constexpr char kTargetButton[] = "ui_ctrl_btn_tabonlineworkpage_jobobject";
  static constexpr UINT kScoreMenuId = 3;
  static constexpr UINT kTimeMenuId = 4;
  static constexpr UINT kBatchMessage = 0x803;

  enum SortMode { kScoreHighFirst = 0, kScoreLowFirst = 1, kTimeNewestFirst = 2, kTimeOldestFirst = 3 };

  ZDetailOnlineWorkPage();
  ~ZDetailOnlineWorkPage() override;

  std::string GetClass() const override { return "ZDetailOnlineWorkPage"; }
  void DoInit() override;
  void Notify(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  // The item's results; its workId and classId are set by the caller.
  // Answers applied to the shown submissions and not yet committed, those
  // that come while the members are fetched included, are committed before
  // the submissions are replaced.
  void ShowWork(const WorkInfo4& item);
  // Clears the display; the item, submissions and rows stay.
  void ResetPage();
  // Commits the answers applied since the last batch notice: the tab calls
  // it when it goes back.
  void CommitPendingCorrections();
  // What ShowWork shows once it has the item's submissions and members. The
  // shown submissions are replaced as they are: ShowWork commits them first.
  void ShowResults(const WorkInfo4& item, std::vector<DoWorkRecord> submissions,
                   const std::vector<WorkMemberRecord>& members);

  // Called on the upload worker: posted to the UI thread.
  void OnUploadNotify(const std::string& doWorkId, int state, int progress) override;

  void SortRows(int mode);
  void CommentOne(const std::string& doWorkId);
  void CommentBatch();
  void UploadOne(const std::string& doWorkId);
  void UploadBatch();
  void StopUpload(const std::string& doWorkId);
  void PlayRecordings(const std::string& doWorkId);
  void StopRecordings(const std::string& doWorkId);
  void Export();

  // The correcting program's hand-off and answers: an answer for the item
  // the program was opened on reaches it also once another item shows.
  void OpenCorrectProgram(const std::string& doWorkId);
  void ApplyAnswerRecord(const std::string& text);
  void ApplyAnswerBatch(const std::string& text);
  void FlushCorrections();

  // The row of the id (any case), or null.
  CDetailWorkElement* FindRow(const std::string& doWorkId) const;
  CDetailWorkElement* RowAt(int index) const;
  CListUI* GetList() const { return m_pList; }
  const WorkInfo4& GetItem() const { return m_item; }
  const std::vector<DoWorkRecord>& GetSubmissions() const { return m_submissions; }
  const std::vector<StudentResultRow>& GetRows() const { return m_rows; }
  int GetSortMode() const { return m_nSortMode; }
  CMidi* GetPlayer() const { return m_pPlayer.get(); }
  // How often the list was filled: a sort to the mode in force fills nothing.
  int GetFillCount() const { return m_nFills; }

 private:
  void BuildLayout();
  CControlUI* BuildTitleBar();
  CControlUI* BuildSummaryBar();
  CControlUI* BuildListHeader();
  CControlUI* BuildSelectAllCell();
  void AddFollowReadHeaders(CContainerUI* header);
  std::vector<WorkMemberRecord> FetchMembers(const WorkInfo4& item) const;
  std::size_t BuildRows(const std::vector<WorkMemberRecord>& members);
  void ShowHeader();
  void FillList();
  void ShowUploadNotice(const std::string& doWorkId, int state);
  void PopupSortMenu(bool score, POINT at);
  void OnMenuChosen(WPARAM menuId, LPARAM tag);
  // Keeps the comment with the item's submissions, shown or not.
  void ApplyComment(const WorkInfo4& item, const std::vector<std::string>& ids, const std::string& comment);
  DoWorkRecord* FindSubmission(const std::string& doWorkId);
  ResultLines<CDetailWorkElement> Rows();
  bool IsOnline() const;
  HWND MainWindow() const;

  std::string m_sResourcePath;
  CListUI* m_pList = nullptr;
  CCheckBoxUI* m_pSelectAll = nullptr;
  CLabelUI* m_pItemName = nullptr;
  CLabelUI* m_pModeLabel = nullptr;
  CLabelUI* m_pCountLabel = nullptr;
  CButtonUI* m_pScoreSort = nullptr;
  CButtonUI* m_pBatchUpload = nullptr;
  CButtonUI* m_pBatchComment = nullptr;
  CControlUI* m_pReadCountHeader = nullptr;
  CControlUI* m_pAudioHeader = nullptr;
  CControlUI* m_pOperationHeader = nullptr;
  CControlUI* m_pSpacer1 = nullptr;
  CControlUI* m_pSpacer2 = nullptr;
  WorkInfo4 m_item;
  // The item the correcting program was last opened on.
  WorkInfo4 m_handedItem;
  std::vector<DoWorkRecord> m_submissions;
  std::vector<StudentResultRow> m_rows;
  int m_nSortMode = kScoreHighFirst;
  int m_nFills = 0;
  // Bumped by every item shown: members that arrive after a newer item was
  // shown are dropped.
  std::uint64_t m_nGeneration = 0;
  std::unique_ptr<CMidi> m_pPlayer;
  bool m_bRegistered = false;
  win::ThreadHandover m_handover;
};
