// CSynchronousDataElement: one row of the copy page, one copy task: a title
// bar with the tick box and the work's title, a column header, and the
// content list, the class and the operation column (copy button and state
// icon, or the progress bar with the state and a cancel button). Its user
// data is the task's folder, its tag the row index.
#pragma once

#include <cstdint>
#include <string>

#include "platform/toolkit/ui.h"
#include "ui/z_progress.h"

class CSynchronousDataElement : public CListContainerElementUI {
 public:
  static constexpr char kCopyButton[] = "CButtonUI_CSynchronousDataElement_单个拷贝";
  static constexpr char kCancelButton[] = "CButtonUI_CSynchronousDataElement_取消拷贝";
  static constexpr char kSuccessImage[] = "synchronousdata/synchronousdata_success.png";
  static constexpr char kFailureImage[] = "synchronousdata/synchronousdata_failer.png";

  // Builds the row's controls; images are taken from the resource path.
  explicit CSynchronousDataElement(const std::string& resourcePath);

  std::string GetClass() const override { return "CSynchronousDataElement"; }

  // The row as the copy state shows it (0 not copied, 1 waiting, 2 copying,
  // 3 copied, 4 failed).
  void SetCopyState(std::int32_t state);
  // "等待中...", bar 0, progress shown: a copy was asked for.
  void ShowWaiting();
  // Back to the copy button after a cancel.
  void ShowCancelled();
  void SetPercent(std::int32_t percent);

  CCheckBoxUI* GetCheck() const { return m_pCheck; }
  CLabelUI* GetTitle() const { return m_pTitle; }
  CLabelUI* GetClassLabel() const { return m_pClass; }
  CButtonUI* GetCopyButton() const { return m_pCopy; }
  CControlUI* GetStateIcon() const { return m_pStateIcon; }
  CContainerUI* GetProgressArea() const { return m_pProgressArea; }
  CContainerUI* GetButtonArea() const { return m_pButtonArea; }
  ZProgress* GetProgress() const { return m_pProgress; }
  CLabelUI* GetPercent() const { return m_pPercent; }
  CLabelUI* GetStateLabel() const { return m_pStateLabel; }
  CButtonUI* GetCancelButton() const { return m_pCancel; }
  CListUI* GetContentList() const { return m_pContentList; }
  CContainerUI* GetContentRow() const { return m_pContentRow; }

 private:
  void BuildRow();
  CControlUI* BuildOperationColumn();

  CCheckBoxUI* m_pCheck = nullptr;
  CLabelUI* m_pTitle = nullptr;
  CLabelUI* m_pClass = nullptr;
  CButtonUI* m_pCopy = nullptr;
  CControlUI* m_pStateIcon = nullptr;
  CContainerUI* m_pProgressArea = nullptr;
  CContainerUI* m_pButtonArea = nullptr;
  ZProgress* m_pProgress = nullptr;
  CLabelUI* m_pPercent = nullptr;
  CLabelUI* m_pStateLabel = nullptr;
  CButtonUI* m_pCancel = nullptr;
  CListUI* m_pContentList = nullptr;
  CContainerUI* m_pContentRow = nullptr;
  std::string m_sResourcePath;
};
