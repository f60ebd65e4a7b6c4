// ZDetailUnitTestWorkPage: the results of one unit test of one class, a
// line per student with the three answer cards' scores and their total.
// ShowWork has the user object bring the unit test's records up to date on
// the page's worker, behind a waiting page; the request carries the class,
// code and window, the worker returns the records with 0x806, and only the
// newest request's answer is shown. From the lines the teacher sorts,
// comments, uploads scores, exports the score table and opens the marking
// page (through the frame's route, review_paper_page.h), whose close button
// reloads the page.
//
// The upload manager calls OnUploadNotify on its worker: the call is posted
// to the UI thread. The windows the page opens go through the checking
// pages' openers (check_page_openers.h).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "check/result_page_parts.h"
#include "check/result_records.h"
#include "platform/toolkit/ui.h"
#include "platform/win/thread_handover.h"
#include "records/do_work_record.h"
#include "shell/req_pack_queue.h"
#include "userdata/upload_socre_synchroniz_mgr.h"

class CDetailUnitTestElement;
class ZLoadingPage;

class ZDetailUnitTestWorkPage : public CContainerUI,
                                public INotifyUI,
                                public IMessageFilterUI,
                                public UploadSynchronizNotify,
                                public CPackHandle {
 public:
  static constexpr char kName[] = "ZDetailUnitTestWorkPage_ZUnitTestPage_答题卡作业项详情页";
  static constexpr char kItemName[] = "CLabelUI_ZDetailUnitTestWorkPage_作业名称";
  static constexpr char kBackButton[] = "CButtonUI_ZDetailUnitTestWorkPage_返回";
  static constexpr char kBody[] = "ZVerticalBox_ZDetailUnitTestWorkPage_作业接收详情Body面板";
  static constexpr char kLoadingPage[] = "ZVerticalBox_ZDetailUnitTestWorkPage_等待数据加载页";
  static constexpr char kTargetLabel[] = "CLabelUI_ZDetailUnitTestWorkPage_考试对象";
  static constexpr char kCountLabel[] = "CLabelUI_ZDetailUnitTestWorkPage_收到有效作业数/应收作业数";
  static constexpr char kReportButton[] = "CButtonUI_ZDetailUnitTestWorkPage_分析报告";
  static constexpr char kBatchUploadButton[] = "CButtonUI_ZDetailUnitTestWorkPage_批量上传成绩";
  static constexpr char kExportButton[] = "CButtonUI_ZDetailUnitTestWorkPage_导出成绩";
  static constexpr char kBatchCommentButton[] = "CButtonUI_ZDetailUnitTestWorkPage_批量点评";
  static constexpr char kSelectAll[] = "CCheckBoxUI_ZDetailUnitTestWorkPage_选中所有行";
  static constexpr char kScoreSortButton[] = "CButtonUI_ZDetailUnitTestWorkPage_显示按分数排序菜单";
  static constexpr char kTimeSortButton[] = "CButtonUI_ZDetailUnitTestWorkPage_显示按提交时间排序菜单";
  static constexpr char kReviewCloseButton[] = "ui_ctrl_btn_reviewpaperpage_fullClose";
  static constexpr char kReportNotification[] = "Notify_查看单元测试作业分析报告";
  static constexpr std::int32_t kReqLoad = 3234;
  static constexpr UINT kMsgLoaded = 0x806;
  static constexpr UINT kScoreMenuId = 5;
  static constexpr UINT kTimeMenuId = 6;
  static constexpr std::int32_t kUnitTestModule = 5;

  enum SortMode { kScoreHighFirst = 0, kScoreLowFirst = 1, kTimeNewestFirst = 2, kTimeOldestFirst = 3 };

  ZDetailUnitTestWorkPage();
  ~ZDetailUnitTestWorkPage() override;
  std::string GetClass() const override { return "ZDetailUnitTestWorkPage"; }
  void DoInit() override;
  void Notify(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  // The worker: request 3234 only.
  void OnPackFinish(CReqPack* pack) override;
  // Called on the upload worker: posted to the UI thread.
  void OnUploadNotify(const std::string& doWorkId, int state, int progress) override;

  // The unit test's results, brought up to date first.
  void ShowWork(const UnitTestListItem& item);
  // The stored records as they are, without a correction pass.
  void Load();
  void SetSortMode(int mode);
  void CommentOne(const std::string& doWorkId);
  void CommentChecked();
  void UploadOne(const std::string& doWorkId);
  void UploadChecked();
  void StopUpload(const std::string& doWorkId);
  void ExportScores();

  // The line of the id (any case), or null.
  CDetailUnitTestElement* FindLine(const std::string& doWorkId) const;
  CDetailUnitTestElement* LineAt(int index) const;
  CListUI* GetList() const { return m_pList; }
  ZLoadingPage* GetLoadingPage() const { return m_pLoading; }
  const UnitTestListItem& GetItem() const { return m_item; }
  const std::vector<StudentResultRow>& GetLines() const { return m_lines; }
  const std::vector<DoWorkRecord>& GetRecords() const { return m_records; }
  int GetSortMode() const { return m_nSortMode; }
  // How often the list was filled: a sort to the mode in force fills nothing.
  int GetFillCount() const { return m_nFills; }

 private:
  void BuildLayout();
  CControlUI* BuildTopBar();
  CControlUI* BuildHeader();
  CControlUI* BuildTableHeader();
  void ApplyModeRules();
  void ShowRecords(std::vector<DoWorkRecord> records);
  void BuildLines();
  void FillList();
  void FillLine(CDetailUnitTestElement* line, const StudentResultRow& row, int index);
  void ShowUploadNotice(const std::string& doWorkId, int state);
  void OnMenuChosen(WPARAM menuId, LPARAM tag);
  void PopupSortMenu(bool score, POINT at);
  void ApplyComment(const std::vector<std::string>& ids, const std::string& comment);
  DoWorkRecord* FindRecord(const std::string& doWorkId);
  ResultLines<CDetailUnitTestElement> Lines();
  bool IsViewOnly() const;
  HWND MainWindow() const;
  // The worker puts a load's records; 0x806 takes them on the UI thread.
  void PutLoaded(std::int64_t requestId, std::vector<DoWorkRecord> records);
  std::optional<std::vector<DoWorkRecord>> TakeLoaded(std::int64_t requestId);

  std::string m_sResourcePath;
  CListUI* m_pList = nullptr;
  CCheckBoxUI* m_pSelectAll = nullptr;
  CLabelUI* m_pItemName = nullptr;
  CLabelUI* m_pTarget = nullptr;
  CLabelUI* m_pCount = nullptr;
  CButtonUI* m_pReport = nullptr;
  CButtonUI* m_pBatchUpload = nullptr;
  CButtonUI* m_pBatchComment = nullptr;
  CContainerUI* m_pBody = nullptr;
  ZLoadingPage* m_pLoading = nullptr;
  UnitTestListItem m_item;
  std::vector<DoWorkRecord> m_records;
  std::vector<StudentResultRow> m_lines;
  std::string m_sClassName;
  std::string m_sSchoolName;
  int m_nSortMode = kScoreHighFirst;
  int m_nFills = 0;
  CReqPackQueue m_queue;
  // The newest load request; 0x806 of an older one is dropped (UI thread).
  std::int64_t m_nRequest = 0;
  // Loads answered and not taken yet, by request id: the page's own, so an
  // answer whose 0x806 is never handled goes with the page.
  std::mutex m_loadedLock;
  std::map<std::int64_t, std::vector<DoWorkRecord>> m_loaded;
  bool m_bRegistered = false;
  // The marking page was opened from here and not closed yet.
  bool m_bReviewOpen = false;
  win::ThreadHandover m_handover;
};
