// The rows of the online homework list. COnLineWorkElement is one published
// batch: its title bar (name and publication time), a column header, the
// batch's contents on the left and a class row per class work on the right.
// CChildrenElement is one class's work in it: the class name and exactly
// one of three boxes, the actions (收作业, 查看, 更多操作 and the
// new-submission badge), the progress of a collection or local delete, or
// the progress of a copy to the USB disk. A class row listens for the
// answer to its own new-submission query.
#pragma once

#include <cstdint>
#include <string>

#include "platform/toolkit/ui.h"
#include "ui/z_progress.h"
#include "userdata/new_work_query_agent.h"

struct DeleteTask;
struct RecvDetail;

class COnLineWorkElement : public CListContainerElementUI {
 public:
  COnLineWorkElement();
  std::string GetClass() const override { return "COnLineWorkElement"; }

  CLabelUI* GetNameLabel() const { return m_pName; }
  CLabelUI* GetDateLabel() const { return m_pDate; }
  CLabelUI* GetTimeLabel() const { return m_pTime; }
  CListUI* GetContentList() const { return m_pContents; }
  CListUI* GetClassList() const { return m_pClasses; }

 private:
  CControlUI* BuildTitleBar();
  CControlUI* BuildColumnHeader();
  CControlUI* BuildBody();
  CControlUI* BuildClassColumn();

  CLabelUI* m_pName = nullptr;
  CLabelUI* m_pDate = nullptr;
  CLabelUI* m_pTime = nullptr;
  CListUI* m_pContents = nullptr;
  CListUI* m_pClasses = nullptr;
};

class CChildrenElement : public CListContainerElementUI, public INewWorkQueryNotify {
 public:
  static constexpr char kReceiveButton[] = "CButtonUI_CChildrenElement_接收我布置的作业";
  static constexpr char kViewButton[] = "CButtonUI_CChildrenElement_查看收到的作业";
  static constexpr char kMoreButton[] = "CButtonUI_CChildrenElement_更多操作";
  static constexpr char kReceiveAgainButton[] = "CButtonUI_CChildrenElement_重新接收我布置的作业";
  static constexpr char kStopReceiveButton[] = "CButtonUI_CChildrenElement_停止接收我布置的作业";
  static constexpr char kStopDeleteButton[] = "ui_ctrl_btn_onlineworkelement_stopdelete";
  static constexpr char kCancelCopyButton[] = "CButtonUI_CChildrenElement_取消拷贝到U盘";
  static constexpr char kMenuDropLow[] = "homework/menu_droplow.png";
  static constexpr char kMenuDropUp[] = "homework/menu_dropup.png";

  // The row's controls for a row `height` pixels high (60, or 40 in the
  // removable-disk mode); registers with the new-work query agent.
  explicit CChildrenElement(int height = 60);
  ~CChildrenElement() override;
  std::string GetClass() const override { return "CChildrenElement"; }

  void SetClassName(const std::string& name);
  // The five buttons carry the work id as user data and the batch id as tag.
  void SetWorkKeys(const std::string& workId, std::int32_t batchId);
  // Under every class row but a batch's last.
  void ShowBottomLine(bool shown);

  // ---- states ----
  // Actions shown, then the new submissions asked for since the last
  // collection (the badge shows them when they come).
  void ShowIdle();
  void ShowReceiveState(const RecvDetail& task);
  void ShowDeleteState(const DeleteTask& task);
  void ShowCopyState(std::int32_t state);
  // "等待中...", bar 0, progress shown: a collection was asked for.
  void ShowWaiting(bool hideBadge);
  // The same for a copy to the USB disk, whose 取消 then cancels the copy
  // of that key (the work's folder).
  void ShowCopyWaiting(const std::string& copyKey);
  void SetProgressPercent(std::int32_t percent);
  void SetCopyPercent(std::int32_t percent);
  // Actions shown, nothing asked (also the removable-disk mode's rows).
  void ShowActions();
  // The finished collection: "成功收取%d份，失败%d份", and 重新收取 while
  // some failed.
  void ShowReceiveResult(std::int32_t succeeded, std::int32_t failed);
  // The more button's images: the menu open (up arrow) or closed.
  void SetMenuOpen(bool open);

  void OnNewWorkQueryResult(std::uint32_t requestIdLow, std::uint32_t requestIdHigh, std::int32_t count) override;

  CLabelUI* GetClassLabel() const { return m_pClassName; }
  CContainerUI* GetActionBox() const { return m_pActionBox; }
  CContainerUI* GetProgressBox() const { return m_pProgressBox; }
  CContainerUI* GetCopyBox() const { return m_pCopyBox; }
  CLabelUI* GetResultLabel() const { return m_pResult; }
  CButtonUI* GetReceiveButton() const { return m_pReceive; }
  CButtonUI* GetViewButton() const { return m_pView; }
  CButtonUI* GetMoreButton() const { return m_pMore; }
  CLabelUI* GetBadge() const { return m_pBadge; }
  ZProgress* GetProgress() const { return m_pProgress; }
  CLabelUI* GetPercentLabel() const { return m_pPercent; }
  CLabelUI* GetStatusLabel() const { return m_pStatus; }
  CButtonUI* GetReceiveAgainButton() const { return m_pReceiveAgain; }
  CButtonUI* GetStopButton() const { return m_pStop; }
  ZProgress* GetCopyProgress() const { return m_pCopyProgress; }
  CLabelUI* GetCopyPercentLabel() const { return m_pCopyPercent; }
  CLabelUI* GetCopyStatusLabel() const { return m_pCopyStatus; }
  CButtonUI* GetCancelCopyButton() const { return m_pCancelCopy; }
  std::int64_t GetQueryId() const { return m_nQueryId; }

 private:
  CControlUI* BuildActionBox(int height);
  CControlUI* BuildProgressBox();
  CControlUI* BuildCopyBox();
  void ShowBoxes(bool actions, bool progress);
  // The progress box's 取消 is named for what the box shows, and carries
  // its key: the page tells a stopped collection, delete and copy apart by it.
  void NameStopButton(const char* name, const std::string& key);

  std::string m_sResourcePath;
  CLabelUI* m_pClassName = nullptr;
  CContainerUI* m_pActionBox = nullptr;
  CContainerUI* m_pProgressBox = nullptr;
  CContainerUI* m_pCopyBox = nullptr;
  CLabelUI* m_pResult = nullptr;
  CButtonUI* m_pReceive = nullptr;
  CButtonUI* m_pView = nullptr;
  CButtonUI* m_pMore = nullptr;
  CLabelUI* m_pBadge = nullptr;
  ZProgress* m_pProgress = nullptr;
  CLabelUI* m_pPercent = nullptr;
  CLabelUI* m_pStatus = nullptr;
  CButtonUI* m_pReceiveAgain = nullptr;
  CButtonUI* m_pStop = nullptr;
  ZProgress* m_pCopyProgress = nullptr;
  CLabelUI* m_pCopyPercent = nullptr;
  CLabelUI* m_pCopyStatus = nullptr;
  CButtonUI* m_pCancelCopy = nullptr;
  CControlUI* m_pBottomLine = nullptr;
  std::int64_t m_nQueryId = 0;
};
