// ZSynchronousDataPage: page 5 of the main frame ("拷贝到U盘"), the list of
// collected homework that can be copied to the USB disk: one row per copy
// task of the copy manager, one-key copy of the ticked rows, copy of a
// single row and cancel of a waiting row. With no task it shows the blank
// page only.
//
// The copy manager calls the page's listener slots on its worker with its
// listener lock held: the slots only copy their arguments and post them to
// the UI thread, where the rows and the progress prompt are changed. A task
// posted for a page that is gone meanwhile does nothing.
//
// The windows the page opens over the main window (the toast, the delete
// message and the no-drive prompt) go through the checking pages' openers
// (check_page_openers.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit/ui.h"
#include "platform/win/thread_handover.h"
#include "check/synchronous_data_element.h"
#include "ui/blocking_call.h"
#include "userdata/work_synchroniz_mng.h"

class CSynchronousPromptWnd;
struct WorkInfo4;

// The reading-mode prefix of a content item ("【单词跟读】" ...), empty when
// its reading type names none.
std::string GetFollowReadModuleTitle(const WorkInfo4& item);

class ZSynchronousDataPage : public CContainerUI, public INotifyUI, public WorkSynchronizNotify {
 public:
  static constexpr char kTipRow[] = "UI_Synchronous_tooltipHor_提示";
  static constexpr char kBlankPage[] = "CBlankPageDisplay_ZSynchronousDataPage_空白数据页";
  static constexpr char kCopyAllButton[] = "CButtonUI_ZSynchronousDataPage_一键拷贝";
  static constexpr char kTaskList[] = "CListUI_ZSynchronousDataPage_任务列表";
  static constexpr char kNothingTicked[] = "请选择作业再一键拷贝！";
  static constexpr char kCancelFailed[] = "取消失败！";
  static constexpr char kDeleteRunning[] = "您当前正在进删除作业的操作，请完成该项操作后再执行拷贝操作。！";
  static constexpr UINT kPromptProgressMessage = 2059;

  ZSynchronousDataPage();
  ~ZSynchronousDataPage() override;

  std::string GetClass() const override { return "ZSynchronousDataPage"; }
  void DoInit() override;
  void Notify(TNotifyUI& msg) override;

  // Rebuilds the rows from the copy manager's tasks, newest first.
  void RefreshPage();

  // Listener slots: called on the copy worker, they post to the UI thread.
  void OnSyncProgress(std::int32_t percent) override;
  void OnWorkCopyState(const std::string& folder, std::int32_t state, std::int32_t percent) override;

  // 1 when a copy may start; otherwise the reason was shown and 0.
  std::int32_t CheckCanCopy();
  void CopySelected();
  void CopyOne(const std::string& folder);
  void CancelOne(const std::string& folder);
  // The first row of the folder (any case), or null.
  CSynchronousDataElement* FindRowByFolder(const std::string& folder) const;

  CListUI* GetTaskList() const { return m_pTaskList; }
  const std::vector<sWorkSyncInfo>& GetTasks() const { return m_tasks; }
  CSynchronousPromptWnd* GetProgressPrompt() const { return m_pProgressPrompt.get(); }

 private:
  void BuildPage();
  void FillTaskList();
  // What the listener slots hand over, run on the UI thread.
  void ShowSyncProgress(std::int32_t percent);
  void ShowWorkCopyState(const std::string& folder, std::int32_t state, std::int32_t percent);
  void EnsureProgressPrompt();
  HWND MainWindow() const;

  CListUI* m_pTaskList = nullptr;
  std::string m_sResourcePath;
  std::vector<sWorkSyncInfo> m_tasks;
  std::unique_ptr<CSynchronousPromptWnd> m_pProgressPrompt;
  // The main window's input, held from a copy's first report to 100 or its end.
  std::optional<ui::WindowInputHold> m_mainInputHold;
  CControlUI* m_pTipRow = nullptr;
  CControlUI* m_pBlankPage = nullptr;
  bool m_bNotifierAdded = false;
  // The copy worker's calls reach the UI thread through it; its target is
  // set once the page has a window.
  win::ThreadHandover m_handover;
};
