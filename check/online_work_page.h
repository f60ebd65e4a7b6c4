// ZOnLineWorkPage: the online homework the teacher published, ten batches a
// page, a batch row per publication with a class row per class work. From a
// class row the teacher collects the submissions, opens the results (the
// tab page ZTabOnLineWorkPage, which replaces the list), opens the work's
// folder, deletes the local copy, recalls the work or copies it to the USB
// disk; the rows follow the user object's collection and delete jobs
// (messages 1127 to 1131) and the copy manager's reports.
//
// A page loads on its own worker: a 10 ms one-shot timer gathers bursts of
// page changes, the worker fills a vector of its own and hands it to the UI
// thread with 0x7FB; the rows are rebuilt from the UI thread's copy only.
// The page bar stays usable during a load: a load asked for later drops
// those still waiting, and only the last page asked for is shown.
// The copy manager calls the listener slots on its worker: they copy their
// arguments and post them to the UI thread, in order. Service calls made
// for the teacher (a recall, the members after a collection) wait on the UI
// thread through ui::RunBlocking. Boxes, toasts, the menu and the copy
// prompt go through the checking pages' openers.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "check/work_list_helpers.h"
#include "platform/toolkit/ui.h"
#include "platform/win/thread_handover.h"
#include "service/homework_records.h"
#include "shell/req_pack_queue.h"
#include "shell/ztimer.h"
#include "ui/blocking_call.h"
#include "ui/page_control.h"
#include "userdata/work_synchroniz_mng.h"

class CChildrenElement;
class COnLineWorkElement;
class CSynchronousPromptWnd;
class ZLoadingPage;
struct DeleteTask;
struct RecvDetail;

// The "file://" address of a user's MyJob folder of a work, percent-encoded;
// empty when the id would leave the MyJob folder or the folder is not there.
std::string MyJobFolderAddress(long userId, const std::string& workId);

class ZOnLineWorkPage : public CContainerUI,
                        public INotifyUI,
                        public IMessageFilterUI,
                        public CPackHandle,
                        public WorkSynchronizNotify,
                        public IPageView,
                        public ITimer {
 public:
  static constexpr char kListPage[] = "ui_ctrl_page_basework_vbox";
  static constexpr char kTabPage[] = "ZTabOnLineWorkPage_ZOnLineWorkPage_作业项详情页";
  static constexpr char kLoadingPage[] = "ZLoadingPage_OnLineWorkPage_等待加载页面";
  static constexpr char kBlankPage[] = "CBlankPageDisplay_OnLineWorkPage_无布置作业记录的空白页";
  static constexpr char kLoadFailedLabel[] = "ui_ctrl_label_onlinework_loadfailed";
  static constexpr char kLeftColumn[] = "ui_ctrl_vbox_jobfolderpage_leftjobtype";
  static constexpr char kLoadFailedText[] = "作业列表加载失败，请检查网络后重试";
  static constexpr char kUploadBeforeRecall[] = "您当前正在进行上传成绩的操作，请完成该项操作后再执行撤回操作！";
  static constexpr char kUploadBeforeDelete[] = "您当前正在进行上传成绩的操作，请完成该项操作后再执行删除操作！";
  static constexpr std::int32_t kReqLoadPage = 3226;
  static constexpr UINT kMsgListLoaded = 0x7FB;
  static constexpr UINT kMenuId = 1;
  static constexpr UINT kMsgPromptProgress = 2059;
  static constexpr UINT kLoadDelayMs = 10;
  // Menu item ids.
  static constexpr LPARAM kItemOpenFolder = 0;
  static constexpr LPARAM kItemRecall = 1;
  static constexpr LPARAM kItemDelete = 2;
  static constexpr LPARAM kItemCopy = 3;

  ZOnLineWorkPage();
  ~ZOnLineWorkPage() override;
  std::string GetClass() const override { return "ZOnLineWorkPage"; }
  void DoInit() override;

  void Notify(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  void OnPackFinish(CReqPack* pack) override;
  void OnPageChanged(int page) override;
  void OnTimer(UINT_PTR timerId, DWORD tickTime) override;
  // Listener slots: called on the copy worker, they post to the UI thread.
  void OnSyncProgress(std::int32_t percent) override;
  void OnWorkCopyState(const std::string& folder, std::int32_t state, std::int32_t percent) override;

  // The page bar hidden, page 1 loaded after the timer.
  void ReloadFirstPage();

  // ---- row lookups ----
  COnLineWorkElement* FindBatchRow(std::int32_t batchId) const;
  CChildrenElement* FindClassRow(std::int32_t batchId, const std::string& workId) const;
  CChildrenElement* FindClassRowByCopyKey(const std::string& copyKey) const;
  PublishedWorkRecord FindBatch(std::int32_t batchId) const;
  PublishedWorkTarget FindClassWork(std::int32_t batchId, const std::string& workId) const;

  // ---- the more menu's actions, for the stored target ----
  void OpenWorkFolder();
  void RecallWork();
  void DeleteWork();
  void CopyToUDisk();

  CListUI* GetList() const { return m_pList; }
  const std::vector<PublishedWorkRecord>& GetBatches() const { return m_batches; }
  ZPageControlUI* GetPageBar() const { return m_pPageBar; }
  ZLoadingPage* GetLoadingPage() const { return m_pLoading; }
  int GetPageCount() const { return m_nPageCount; }
  bool IsLoadTimerArmed() const { return m_loadTimer.nTimerId != 0; }
  const std::string& GetMenuWorkId() const { return m_menuWorkId; }
  std::int32_t GetMenuBatchId() const { return m_menuBatchId; }
  CSynchronousPromptWnd* GetCopyPrompt() const { return m_prompt.Get(); }

  // Rebuilds the rows from the batches (the benchmark calls it directly).
  void FillRows();
  void FillRowsReadOnly();
  void SetBatchesForTesting(std::vector<PublishedWorkRecord> batches) { m_batches = std::move(batches); }

 private:
  // What the worker hands the UI thread with 0x7FB (wParam: the page).
  struct LoadedPage {
    std::int32_t page = 0;
    std::vector<PublishedWorkRecord> batches;
    std::int32_t pageCount = 0;
    bool failed = false;
  };

  void BuildUI();
  CControlUI* BuildListBox();
  void ArmLoadTimer();
  void OnListLoaded(int page, int pageCount);
  void FillRowsOf(bool readOnly);
  COnLineWorkElement* AddBatchRow(const PublishedWorkRecord& batch, int classRowHeight);

  void ShowWorkDetail(std::int32_t batchId, const std::string& workId);
  void OnReceiveClick(CChildrenElement& row, const std::string& workId, std::int32_t batchId);
  void OnStopReceiveClick(CChildrenElement& row, const std::string& workId);
  void OnStopDeleteClick(CChildrenElement& row, const std::string& workId);
  void OnCancelCopyClick(const std::string& copyKey);
  void OnMoreClick(CControlUI& button, POINT clickPoint);
  void ShowMoreMenu(POINT screenPoint);
  bool UploadRunning(const char* refusal);

  CChildrenElement* RecvRow(WPARAM taskId, RecvDetail& task) const;
  CChildrenElement* DeleteRow(WPARAM taskId, DeleteTask& task) const;
  void OnReceiveProgress(WPARAM taskId, LPARAM percent);
  void OnReceiveFinished(WPARAM taskId, LPARAM counts);
  void OnReceiveFailed(WPARAM taskId);
  void OnDeleteProgress(WPARAM taskId, LPARAM percent);
  void OnDeleteFinished(WPARAM taskId);

  void ShowSyncProgress(std::int32_t percent);
  void ShowWorkCopyState(const std::string& folder, std::int32_t state, std::int32_t percent);
  HWND MainWindow() const;
  CControlUI* FindInWindow(const char* name) const;

  CListUI* m_pList = nullptr;
  // Holds the list and the blank page in its place; shown whichever shows.
  ListBoxParts m_listBox;
  std::vector<PublishedWorkRecord> m_batches;
  ListLoadQueue m_loads{this};
  std::string m_sResourcePath;
  std::string m_menuWorkId;
  std::int32_t m_menuBatchId = 0;
  ListCopyPrompt m_prompt;
  ZLoadingPage* m_pLoading = nullptr;
  ZPageControlUI* m_pPageBar = nullptr;
  CContainerUI* m_pPageBarBox = nullptr;
  int m_nPageCount = 0;
  ZTimer m_loadTimer{this};
  int m_nNextPage = 1;
  // The page of the last load asked for: only its answer is shown.
  int m_nAskedPage = 0;
  bool m_bRegistered = false;
  // Written by the worker, taken by the UI thread at 0x7FB.
  std::mutex m_loadedLock;
  LoadedPage m_loaded;
  // The copy worker's calls reach the UI thread through it.
  win::ThreadHandover m_handover;
};
