// CWorkStateRow: what a row of the online list and a row of the unit-test
// list share: the operation cell that shows exactly one of three boxes (the
// actions 收作业, 查看, 更多操作 with the result line and the
// new-submission badge; the progress of a collection or local delete; the
// progress of a copy to the USB disk), the states that switch them, and the
// answer to the row's own new-submission query. Each list names the
// buttons its own way and asks the query agent its own way.
//
// The progress and copy boxes are built the first time a state or a caller
// needs them: most rows never leave their actions, and a long list of rows
// is built and torn down at every load.
#pragma once

#include <cstdint>
#include <string>

#include "platform/toolkit/ui.h"
#include "ui/z_progress.h"
#include "userdata/new_work_query_agent.h"

struct DeleteTask;
struct RecvDetail;

struct WorkRowNames {
  const char* receive;
  const char* view;
  const char* more;
  const char* receiveAgain;
  const char* stopReceive;
  const char* stopDelete;
  const char* cancelCopy;
};

// Sizes and the badge of the operation cell.
struct WorkRowLook {
  int width;
  int actionHeight;
  int boxHeight;  // the progress and copy boxes
  const char* badgeImage;
  int badgeWidth;
  int badgeHeight;
  bool badgeCounts;  // the badge shows the count
  // Keeps only the low 32 bits of the query id; an answer matches when its
  // high half is their sign extension.
  bool keepsLowQueryId;
  bool resultBeside = false;  // the result line left of the buttons, not above them
};

class CWorkStateRow : public CListContainerElementUI, public INewWorkQueryNotify {
 public:
  static constexpr char kMenuDropLow[] = "homework/menu_droplow.png";
  static constexpr char kMenuDropUp[] = "homework/menu_dropup.png";
  // 收作业, 查看 and the more button with their gaps.
  static constexpr int kActionButtonsWidth = 60 + 10 + 60 + 10 + 18;

  // Registers with the new-work query agent.
  explicit CWorkStateRow(const WorkRowNames& names);
  ~CWorkStateRow() override;

  // The five buttons carry the row's key as user data and its tag.
  void SetWorkKeys(const std::string& key, std::int32_t tag);
  // The tag of 收作业, 查看, 重新接收 and the stop button.
  void SetButtonTags(UINT_PTR tag);

  // ---- states ----
  // Actions shown with the badge of the item's new submissions when there
  // are any, then those since the last collection asked for (the badge
  // shows them when they come).
  void ShowIdle(std::int32_t newCount = 0);
  void ShowReceiveState(const RecvDetail& task);
  void ShowDeleteState(const DeleteTask& task);
  void ShowCopyState(std::int32_t state);
  // "等待中...", bar 0, progress shown: a collection was asked for.
  void ShowWaiting(bool hideBadge);
  // The same for a copy to the USB disk, whose 取消 then cancels the copy
  // of that key.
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

  CContainerUI* GetActionBox() const { return m_pActionBox; }
  // A part of the progress or copy box builds its box first.
  CContainerUI* GetProgressBox() { return ProgressBox(); }
  CContainerUI* GetCopyBox() { return CopyBox(); }
  CLabelUI* GetResultLabel() const { return m_pResult; }
  CButtonUI* GetReceiveButton() const { return m_pReceive; }
  CButtonUI* GetViewButton() const { return m_pView; }
  CButtonUI* GetMoreButton() const { return m_pMore; }
  CLabelUI* GetBadge() const { return m_pBadge; }
  ZProgress* GetProgress() { return ProgressBox(), m_pProgress; }
  CLabelUI* GetPercentLabel() { return ProgressBox(), m_pPercent; }
  CLabelUI* GetStatusLabel() { return ProgressBox(), m_pStatus; }
  CButtonUI* GetReceiveAgainButton() { return ProgressBox(), m_pReceiveAgain; }
  CButtonUI* GetStopButton() { return ProgressBox(), m_pStop; }
  ZProgress* GetCopyProgress() { return CopyBox(), m_pCopyProgress; }
  CLabelUI* GetCopyPercentLabel() { return CopyBox(), m_pCopyPercent; }
  CLabelUI* GetCopyStatusLabel() { return CopyBox(), m_pCopyStatus; }
  CButtonUI* GetCancelCopyButton() { return CopyBox(), m_pCancelCopy; }
  // Whether the boxes were built yet.
  bool HasProgressBox() const { return m_pProgressBox != nullptr; }
  bool HasCopyBox() const { return m_pCopyBox != nullptr; }
  std::int64_t GetQueryId() const { return m_nQueryId; }

 protected:
  // The operation cell, built once by the row's constructor (its progress
  // and copy boxes when first needed).
  CControlUI* BuildStateColumn(const WorkRowLook& look);
  // The new submissions asked for; the query's id.
  virtual std::int64_t QueryNewWork() = 0;

 private:
  CControlUI* BuildActionBox(const WorkRowLook& look);
  CContainerUI* ProgressBox();
  CContainerUI* CopyBox();
  void AddBoxAfter(CContainerUI* box, CControlUI* after);
  void HideCopyBox();
  void ShowBoxes(bool actions, bool progress);
  // The progress box's 取消 is named for what the box shows, and carries
  // its key: the page tells a stopped collection, delete and copy apart by it.
  void NameStopButton(const char* name, const std::string& key);

  WorkRowNames m_names;
  bool m_badgeCounts = true;
  bool m_keepsLowQueryId = false;
  int m_nBoxHeight = 0;
  CContainerUI* m_pStates = nullptr;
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
  std::int64_t m_nQueryId = 0;
  // What the progress box's buttons carry when it is built.
  std::string m_sBoxKey;
  UINT_PTR m_nBoxTag = 0;
};

// Helpers of the rows' own parts.
CLabelUI* WorkRowLabel(const std::string& text, int font, UINT style, DWORD color, int width, int height);
