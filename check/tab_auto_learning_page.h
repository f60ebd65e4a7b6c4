// ZTabAutoLearningPage: one chapter of a self-study book, opened with 查看
// on its row of the self-study page, whose book view it replaces until the
// teacher goes back: the chapter's resources on the left, the per-student
// results of the selected one (ZDetailAutoLearningPage) beside them. Before
// the first resource shows, the tab's worker has the user object load the
// chapter's stored results, behind a waiting page.
//
// The load (request 3237) carries the chapter key and its load number and
// reads nothing of the tab; its answer 0x809 carries the number back, and
// only the newest load's answer selects a resource. A chapter opened while
// a load runs is loaded after it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/toolkit/ui.h"
#include "service/book_records.h"
#include "service/work_info_record.h"
#include "shell/req_pack_queue.h"
#include "shell/ztimer.h"

class ZDetailAutoLearningPage;
class ZLoadingPage;

class ZTabAutoLearningPage : public CContainerUI,
                             public INotifyUI,
                             public IMessageFilterUI,
                             public CPackHandle,
                             public ITimer {
 public:
  static constexpr char kResourceList[] = "CListUI_ZTabAutoLearningPage_作业接收详情";
  static constexpr char kResourceItem[] = "CListMultilineLableElement_ZTabAutoLearningPage_作业接收详情";
  static constexpr char kTitleLabel[] = "CLabelUI_ZTabAutoLearningPage_作业名称";
  static constexpr char kBackButton[] = "CButtonUI_ZTabAutoLearningPage_返回上一级";
  static constexpr char kLoadingPage[] = "ZLoadingPage_ZTabAutoLearningPage_等待数据加载页";
  static constexpr char kPageTab[] = "CTabLayoutUI_AutoLearningPage_页面卡";
  static constexpr char kLeftColumn[] = "ui_ctrl_vbox_jobfolderpage_leftjobtype";
  static constexpr std::int32_t kReqRecorrect = 3237;
  static constexpr UINT kMsgRecorrected = 0x809;
  static constexpr UINT kStartDelayMs = 10;

  ZTabAutoLearningPage();
  ~ZTabAutoLearningPage() override;
  std::string GetClass() const override { return "ZTabAutoLearningPage"; }
  void DoInit() override;

  void Notify(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  void OnPackFinish(CReqPack* pack) override;
  void OnTimer(UINT_PTR timerId, DWORD tickTime) override;

  void ShowChapter(const std::vector<WorkInfo4>& resources, const CatalogueNode& chapter);
  // The books again, the chapter's marks not yet committed kept (返回, and
  // the check page's return to the online list).
  void BackToBooks();

  CListUI* GetResourceList() const { return m_pList; }
  CLabelUI* GetTitleLabel() const { return m_pTitle; }
  ZDetailAutoLearningPage* GetResultsPage() const { return m_pResults; }
  ZLoadingPage* GetLoadingPage() const { return m_pLoading; }
  const std::vector<WorkInfo4>& GetResources() const { return m_resources; }
  const CatalogueNode& GetChapter() const { return m_chapter; }
  bool IsStartTimerArmed() const { return m_startTimer.nTimerId != 0; }
  // Tests only: the worker refuses to start, as when no thread can be made.
  void SetRefuseWorkerForTesting(bool refuse) { m_bRefuseWorker = refuse; }

 private:
  void BuildUI();
  CControlUI* BuildTopBar();
  CControlUI* BuildResourceColumn();
  void FillResourceList();
  void OnResourceSelected(int index);
  CControlUI* FindInWindow(const char* name) const;

  std::string m_sResourcePath;
  CListUI* m_pList = nullptr;
  CLabelUI* m_pTitle = nullptr;
  ZDetailAutoLearningPage* m_pResults = nullptr;
  ZLoadingPage* m_pLoading = nullptr;
  std::vector<WorkInfo4> m_resources;
  CatalogueNode m_chapter;
  CReqPackQueue m_queue;
  ZTimer m_startTimer{this};
  // The newest load asked for; loads posted whose handler has not ended.
  std::int32_t m_nNewestLoad = 0;
  std::atomic<int> m_loadsInFlight{0};
  bool m_bRegistered = false;
  bool m_bRefuseWorker = false;
};
