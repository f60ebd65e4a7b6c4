// ZDetailAutoLearningPage: the collected works of one self-study resource
// of a chapter, a row per work (the online results page's row under this
// page's names). From it the teacher sorts, comments, uploads corrected
// scores, plays follow-read recordings, exports the score table and opens a
// work in the correcting program, whose answers come back to this page.
//
// The upload manager calls OnUploadNotify on its worker: the call is posted
// to the UI thread and applied there in the order the calls came.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "check/result_page_parts.h"
#include "check/result_records.h"
#include "platform/toolkit/ui.h"
#include "platform/win/thread_handover.h"
#include "records/do_work_record.h"
#include "service/work_info_record.h"
#include "userdata/upload_socre_synchroniz_mgr.h"

class CDetailWorkElement;
class CMidi;

class ZDetailAutoLearningPage : public CContainerUI,
                                public INotifyUI,
                                public IMessageFilterUI,
                                public UploadSynchronizNotify {
 public:
  static constexpr char kName[] = "ZDetailAutoLearningPage_ZTabAutoLearningPage_作业接收详情页";
  static constexpr char kExportButton[] = "CButtonUI_ZDetailAutoLearningPage_导出成绩";
  static constexpr char kBatchCommentButton[] = "CButtonUI_ZDetailAutoLearningPage_批量点评";
  static constexpr char kBatchUploadButton[] = "CButtonUI_ZDetailAutoLearningPage_批量上传";
  static constexpr char kScoreSortButton[] = "CButtonUI_ZDetailAutoLearningPage_按分数排序";
  static constexpr char kTimeSortButton[] = "CButtonUI_ZDetailAutoLearningPage_按提交时间排序";
  static constexpr char kSelectAll[] = "CCheckBoxUI_ZDetailAutoLearningPage_复选框选中所有行";
  static constexpr char kItemName[] = "CLabelUI_ZDetailAutoLearningPage_作业项名称";
  static constexpr char kModeLabel[] = "CLabelUI_ZDetailAutoLearningPage_跟读模式";
  static constexpr char kCountLabel[] = "CLabelUI_ZDetailAutoLearningPage_作业项完成情况";
  static constexpr char kReadCountHeader[] = "CLabelUI_ZDetailAutoLearningPage_跟读次数";
  static constexpr char kAudioHeader[] = "CLabelUI_ZDetailAutoLearningPage_跟读音频";
  static constexpr char kOperationHeader[] = "CLabelUI_ZDetailAutoLearningPage_操作";
  static constexpr char kSpacer1[] = "ui_ctrl_detailautolearningpage_cltr1";
  static constexpr char kSpacer2[] = "ui_ctrl_detailautolearningpage_cltr2";
  // The self-study page's class tabs: this prefix and the class id.
  static constexpr char kClassTabPrefix[] = "COptionUI_ZAutonomousLearningPage_ClassID=";
  static constexpr char kRowCheck[] = "CCheckBoxUI_CDetailAutoLearningElement_复选框";
  static constexpr char kCommentButton[] = "CButtonUI_CDetailAutoLearningElement_点评";
  static constexpr char kUploadButton[] = "CButtonUI_CDetailAutoLearningElement_上传批阅结果";
  static constexpr char kViewButton[] = "CButtonUI_CDetailAutoLearningElement_批阅/查看";
  static constexpr char kStopUploadButton[] = "CButtonUI_CDetailAutoLearningElement_停止上传";
  static constexpr char kPlayButton[] = "CButtonUI_CDetailAutoLearningElement_播放音频";
  static constexpr char kStopAudioButton[] = "CButtonUI_CDetailAutoLearningElement_停止播放音频";
  static constexpr UINT kScoreMenuId = 7;
  static constexpr UINT kTimeMenuId = 8;
  static constexpr WPARAM kRecordCode = 4;
  static constexpr WPARAM kBatchCode = 5;
  static constexpr UINT kBatchMessage = 0x804;
  static constexpr long kCorrectType = 1;

  enum SortMode { kScoreHighFirst = 0, kScoreLowFirst = 1, kTimeNewestFirst = 2, kTimeOldestFirst = 3 };

  ZDetailAutoLearningPage();
  ~ZDetailAutoLearningPage() override;

  std::string GetClass() const override { return "ZDetailAutoLearningPage"; }
  void DoInit() override;
  void Notify(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  // The resource's works; its workId is the chapter's key, classId the class.
  // Answers applied to the shown works and not yet committed are committed
  // before the works are replaced.
  void ShowResource(const WorkInfo4& resource);
  // Commits the answers applied since the last batch notice: the tab calls
  // it when it goes back.
  void CommitPendingCorrections();

  // Called on the upload worker: posted to the UI thread.
  void OnUploadNotify(const std::string& doWorkId, int state, int progress) override;

  void SortBy(int order);
  void CommentOne(const std::string& doWorkId);
  void CommentSelected();
  void UploadOne(const std::string& doWorkId);
  void UploadSelected();
  void StopUpload(const std::string& doWorkId);
  void PlayRecordings(const std::string& doWorkId);
  void StopRecordings(const std::string& doWorkId);
  void ExportScores();
  // An answer for the resource the correcting program was opened on
  // reaches it also once another resource shows.
  void OpenCorrectProgram(const std::string& doWorkId);
  void ApplyCorrectRecord(const std::string& text);
  void ApplyCorrectBatch(const std::string& text);

  // The row of the id (any case), or null.
  CDetailWorkElement* FindRow(const std::string& doWorkId) const;
  CDetailWorkElement* RowAt(int index) const;
  CListUI* GetList() const { return m_pList; }
  const WorkInfo4& GetResource() const { return m_resource; }
  const std::vector<DoWorkRecord>& GetWorks() const { return m_works; }
  const std::vector<StudentResultRow>& GetRows() const { return m_rows; }
  int GetSortOrder() const { return m_nSortOrder; }
  CMidi* GetPlayer() const { return m_pPlayer.get(); }
  // How often the list was filled: a sort to the order in force fills nothing.
  int GetFillCount() const { return m_nFills; }

 private:
  void BuildLayout();
  CControlUI* BuildTitleBar();
  CControlUI* BuildSummaryBar();
  CControlUI* BuildListHeader();
  void BuildRows();
  void ShowHeader();
  void FillList();
  void ShowUploadNotice(const std::string& doWorkId, int state);
  void PopupSortMenu(bool score, POINT at);
  void OnMenuChosen(WPARAM menuId, LPARAM tag);
  void ApplyComment(const std::vector<std::string>& ids, const std::string& comment);
  DoWorkRecord* FindWork(const std::string& doWorkId, bool anyCase);
  ResultLines<CDetailWorkElement> Rows();
  std::int32_t ServiceFlag(const DoWorkRecord& work) const;
  std::string ExportTarget() const;
  bool IsEditable() const;
  HWND MainWindow() const;

  std::string m_sResourcePath;
  CListUI* m_pList = nullptr;
  CCheckBoxUI* m_pSelectAll = nullptr;
  CLabelUI* m_pItemName = nullptr;
  CLabelUI* m_pModeLabel = nullptr;
  CLabelUI* m_pCountLabel = nullptr;
  CButtonUI* m_pScoreSort = nullptr;
  CButtonUI* m_pBatchUpload = nullptr;
  CControlUI* m_pReadCountHeader = nullptr;
  CControlUI* m_pAudioHeader = nullptr;
  CControlUI* m_pOperationHeader = nullptr;
  CControlUI* m_pSpacer1 = nullptr;
  CControlUI* m_pSpacer2 = nullptr;
  WorkInfo4 m_resource;
  // The resource the correcting program was last opened on.
  WorkInfo4 m_handedResource;
  std::vector<DoWorkRecord> m_works;
  std::vector<StudentResultRow> m_rows;
  int m_nSortOrder = kScoreHighFirst;
  int m_nFills = 0;
  std::unique_ptr<CMidi> m_pPlayer;
  bool m_bRegistered = false;
  win::ThreadHandover m_handover;
};
