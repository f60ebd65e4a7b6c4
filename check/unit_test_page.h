// ZUnitTestPage: the teacher's answer-card homework, a row per unit test and
// class, ten a page. From a row the teacher collects the submissions, opens
// the results (ZDetailUnitTestWorkPage, which replaces the list), opens the
// unit test's folder, deletes the local copy or copies it to the USB disk;
// the rows follow the user object's collection and delete jobs (messages
// 1127 to 1131) and the copy manager's reports.
//
// A load is request 3227 on the page's worker; the request carries the page
// and its load number, the worker reads nothing of the page and hands its
// result to the UI thread, where only the last load asked for is shown. A
// load asked for while another runs waits for it; one equal to a load that
// still waits is dropped. The copy manager's
// listener calls reach the UI thread in order through the page's handover.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "check/result_records.h"
#include "check/work_list_helpers.h"
#include "platform/toolkit/ui.h"
#include "platform/win/thread_handover.h"
#include "shell/req_pack_queue.h"
#include "ui/page_control.h"
#include "userdata/work_synchroniz_mng.h"

class CUnitTestElement;
class ZLoadingPage;
struct DeleteTask;
struct RecvDetail;

class ZUnitTestPage : public CContainerUI,
                      public INotifyUI,
                      public IMessageFilterUI,
                      public CPackHandle,
                      public WorkSynchronizNotify,
                      public IPageView {
 public:
  static constexpr char kListPage[] = "ZVerticalBox_ZUnitTestPage_答题卡作业列表页";
  static constexpr char kLoadingPage[] = "ZLoadingPage_ZUnitTestPage_等待数据加载页";
  static constexpr char kBlankPage[] = "CBlankPageDisplay_ZUnitTestPage_空数据提示页";
  static constexpr char kLoadFailedLabel[] = "ui_ctrl_label_unittest_loadfailed";
  static constexpr char kLoadFailedText[] = "答题卡作业加载失败，请检查网络后重试";
  static constexpr char kLeftColumn[] = "ui_ctrl_vbox_jobfolderpage_leftjobtype";
  static constexpr char kBackButton[] = "CButtonUI_ZDetailUnitTestWorkPage_返回";
  static constexpr char kUploadBeforeDelete[] = "您当前正在进行上传成绩的操作，请完成该项操作后再执行删除操作！";
  static constexpr std::int32_t kReqLoadPage = 3227;
  static constexpr std::int32_t kPageSize = 10;
  static constexpr UINT kMenuId = 2;
  static constexpr LPARAM kItemOpenFolder = 0;
  static constexpr LPARAM kItemDelete = 1;
  static constexpr LPARAM kItemCopy = 2;

  ZUnitTestPage();
  ~ZUnitTestPage() override;
  std::string GetClass() const override { return "ZUnitTestPage"; }
  void DoInit() override;

  void Notify(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  void OnPackFinish(CReqPack* pack) override;
  void OnPageChanged(int page) override { LoadPage(page); }
  // Listener slots: called on the copy worker, they post to the UI thread.
  void OnSyncProgress(std::int32_t percent) override;
  void OnWorkCopyState(const std::string& folder, std::int32_t state, std::int32_t percent) override;

  // The page bar hidden, page 1 loaded.
  void ReloadFirstPage();
  void LoadPage(int page);
  // The list and the check page's left column shown, the results hidden.
  void ShowList();

  // Rebuilds the rows from the items; read-only as the program shows them
  // from a removable disk (no 收作业, no collection or copy state).
  void FillRows(bool readOnly);

  CUnitTestElement* FindRow(const std::string& key) const;
  CUnitTestElement* FindRowByCopyKey(const std::string& copyKey) const;

  // ---- the more menu's actions, for the stored row ----
  void OpenWorkFolder();
  void DeleteWork();
  void CopyToUDisk();

  CListUI* GetList() const { return m_pList; }
  const std::vector<UnitTestListItem>& GetItems() const { return m_items; }
  const std::string& GetClassIds() const { return m_classIds; }
  ZPageControlUI* GetPageBar() const { return m_pPageBar; }
  ZLoadingPage* GetLoadingPage() const { return m_pLoading; }
  int GetPageCount() const { return m_nPageCount; }
  int GetMenuRow() const { return m_nMenuRow; }
  CSynchronousPromptWnd* GetCopyPrompt() const { return m_prompt.Get(); }

 private:
  // What the worker hands the UI thread for one load.
  struct LoadedPage {
    std::int32_t load = 0;
    std::int32_t page = 0;
    std::vector<UnitTestListItem> items;
    std::string classIds;
    std::int32_t pageCount = 0;
    bool failed = false;
  };

  void BuildUI();
  CControlUI* BuildListBox();
  // Whether an equal load, not yet begun, waits in the queue.
  bool EqualLoadWaits(const CReqPack& request);
  void OnListLoaded(LoadedPage loaded);
  bool ValidRow(int index) const { return index >= 0 && index < static_cast<int>(m_items.size()); }

  void ShowDetail(int index);
  void OnReceiveClick(CControlUI& button, bool again);
  void OnStopReceiveClick(CControlUI& button);
  void OnStopDeleteClick(CControlUI& button);
  void OnCancelCopyClick(const std::string& copyKey);
  void OnMoreClick(CControlUI& button, POINT clickPoint);
  void ShowMoreMenu(POINT screenPoint);

  CUnitTestElement* RecvRow(WPARAM taskId, RecvDetail& task) const;
  CUnitTestElement* DeleteRow(WPARAM taskId, DeleteTask& task) const;
  void OnReceiveProgress(WPARAM taskId, LPARAM percent);
  void OnReceiveFinished(WPARAM taskId, LPARAM counts);
  void OnReceiveFailed(WPARAM taskId);
  void OnDeleteProgress(WPARAM taskId, LPARAM percent);
  void OnDeleteFinished(WPARAM taskId);
  void ShowWorkCopyState(const std::string& folder, std::int32_t state, std::int32_t percent);
  HWND MainWindow() const;
  CControlUI* FindInWindow(const char* name) const;

  CListUI* m_pList = nullptr;
  ListBoxParts m_listBox;
  std::string m_sResourcePath;
  std::vector<UnitTestListItem> m_items;
  ListLoadQueue m_loads{this};
  std::string m_classIds;
  int m_nMenuRow = -1;
  ZLoadingPage* m_pLoading = nullptr;
  ListCopyPrompt m_prompt;
  ZPageControlUI* m_pPageBar = nullptr;
  int m_nPageCount = 0;
  // The number of the last load asked for: only its result is shown.
  std::int32_t m_nNewestLoad = 0;
  std::int64_t m_nNewestPage = 0;
  // The number of the last load the worker began.
  std::atomic<std::int32_t> m_nStartedLoad{0};
  bool m_bRegistered = false;
  win::ThreadHandover m_handover;
};
