// ZTabOnLineWorkPage: one published online homework of one class, opened
// with 查看 on a class row of the online list, which it replaces until the
// teacher goes back. On the left the homework's contents; on the right the
// per-student results of the selected content (ZDetailOnlineWorkPage); a
// floating panel under the title shows class, publication time, deadline
// and message. Before the results show, the page's worker has the user
// object rebuild the work's submissions from the local store, behind a
// waiting page.
#pragma once

#include <cstdint>
#include <string>

#include "platform/toolkit/ui.h"
#include "service/homework_records.h"
#include "shell/req_pack_queue.h"
#include "shell/ztimer.h"

class ZDetailOnlineWorkPage;
class ZLoadingPage;

// The date "%4d-%02d-%02d" and "<weekday> %02d:%02d" of a time in seconds,
// local time, as FormatTime64 gives them (zeros and -1 for a time it cannot
// convert), the weekday named as the checking pages name it.
struct DateAndWeekTime {
  std::string date;
  std::string weekTime;
};
DateAndWeekTime SplitDateTimeWeek(std::int64_t seconds);

// "%4d-%02d-%02d %s %02d:%02d": the two of SplitDateTimeWeek in one text.
std::string FormatDateTimeWeek(std::int64_t seconds);

class ZTabOnLineWorkPage : public CContainerUI,
                           public INotifyUI,
                           public IMessageFilterUI,
                           public CPackHandle,
                           public ITimer {
 public:
  static constexpr char kBackButton[] = "CButtonUI_ZTabOnLineWorkPage_返回上一级页面";
  static constexpr char kNameLabel[] = "CLabelUI_ZTabOnLineWorkPage_作业名称";
  static constexpr char kShowPanelButton[] = "CButtonUI_ZTabOnLineWorkPage_显示作业留言浮动面板";
  static constexpr char kHidePanelButton[] = "CButtonUI_ZTabOnLineWorkPage_隐藏作业留言浮动面板";
  static constexpr char kPanel[] = "ZVerticalBox_ZTabOnLineWorkPage_作业留言浮动面板";
  static constexpr char kClassLabel[] = "ui_ctrl_btn_tabonlineworkpage_jobobject";
  static constexpr char kPublishLabel[] = "CLabelUI_ZTabOnLineWorkPage_作业发布时间";
  static constexpr char kDeadlineLabel[] = "CLabelUI_ZTabOnLineWorkPage_作业截止时间";
  static constexpr char kMessageLabel[] = "CLabelUI_ZTabOnLineWorkPage_作业留言";
  static constexpr char kContentItem[] = "CListMultilineLableElement_ZTabOnLineWorkPage_作业内容";
  static constexpr char kLoadingPage[] = "ZLoadingPage_ZTabOnLineWorkPage_等待数据加载页";
  static constexpr char kListPage[] = "ui_ctrl_page_basework_vbox";
  static constexpr char kLeftColumn[] = "ui_ctrl_vbox_jobfolderpage_leftjobtype";
  static constexpr std::int32_t kReqRecorrect = 3233;
  static constexpr UINT kMsgRecorrected = 0x805;
  static constexpr int kPanelWidth = 382;
  static constexpr int kPanelHeight = 176;

  ZTabOnLineWorkPage();
  ~ZTabOnLineWorkPage() override;
  std::string GetClass() const override { return "ZTabOnLineWorkPage"; }
  void DoInit() override;

  void Notify(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  void OnPackFinish(CReqPack* pack) override;
  void OnTimer(UINT_PTR timerId, DWORD tickTime) override;

  // Called by the list once it made this page visible.
  void ShowWork(const PublishedWorkTarget& classWork, const PublishedWorkRecord& batch);
  // The list and the left column again, the panel closed, this page hidden.
  void BackToList();
  void ShowMessagePanel(bool shown);

  CListUI* GetContentList() const { return m_pContents; }
  ZDetailOnlineWorkPage* GetResultsPage() const { return m_pResults; }
  ZLoadingPage* GetLoadingPage() const { return m_pLoading; }
  const PublishedWorkRecord& GetBatch() const { return m_batch; }
  const PublishedWorkTarget& GetClassWork() const { return m_classWork; }
  bool IsStartTimerArmed() const { return m_startTimer.nTimerId != 0; }
  // Tests only: the worker refuses to start, as when no thread can be made.
  void SetRefuseWorkerForTesting(bool refuse) { m_bRefuseWorker = refuse; }

 private:
  void BuildUI();
  CControlUI* BuildHeader();
  CControlUI* BuildContentsColumn();
  CControlUI* BuildPanel();
  void FillContentList();
  void OnContentSelected(int index);
  CControlUI* FindInWindow(const char* name) const;
  void SetLabel(const char* name, const std::string& text, bool inWindow);

  CListUI* m_pContents = nullptr;
  std::string m_sResourcePath;
  PublishedWorkRecord m_batch;
  PublishedWorkTarget m_classWork;
  CReqPackQueue m_queue;
  ZTimer m_startTimer{this};
  ZDetailOnlineWorkPage* m_pResults = nullptr;
  ZLoadingPage* m_pLoading = nullptr;
  CControlUI* m_pPanel = nullptr;
  CButtonUI* m_pShowPanel = nullptr;
  CButtonUI* m_pHidePanel = nullptr;
  bool m_bRegistered = false;
  bool m_bRefuseWorker = false;
  // One per homework shown; its request and 0x805 carry it, so the answer
  // of a homework left with 返回 is dropped (UI thread only).
  std::int64_t m_nCycle = 0;
};
