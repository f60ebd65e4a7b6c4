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
#include "check/work_state_row.h"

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

class CChildrenElement : public CWorkStateRow {
 public:
  static constexpr char kReceiveButton[] = "CButtonUI_CChildrenElement_接收我布置的作业";
  static constexpr char kViewButton[] = "CButtonUI_CChildrenElement_查看收到的作业";
  static constexpr char kMoreButton[] = "CButtonUI_CChildrenElement_更多操作";
  static constexpr char kReceiveAgainButton[] = "CButtonUI_CChildrenElement_重新接收我布置的作业";
  static constexpr char kStopReceiveButton[] = "CButtonUI_CChildrenElement_停止接收我布置的作业";
  static constexpr char kStopDeleteButton[] = "ui_ctrl_btn_onlineworkelement_stopdelete";
  static constexpr char kCancelCopyButton[] = "CButtonUI_CChildrenElement_取消拷贝到U盘";
  static constexpr WorkRowNames kNames = {kReceiveButton,     kViewButton,       kMoreButton,      kReceiveAgainButton,
                                          kStopReceiveButton, kStopDeleteButton, kCancelCopyButton};

  // The row's controls for a row `height` pixels high (60, or 40 in the
  // removable-disk mode); registers with the new-work query agent.
  explicit CChildrenElement(int height = 60);
  std::string GetClass() const override { return "CChildrenElement"; }

  void SetClassName(const std::string& name);
  // Under every class row but a batch's last.
  void ShowBottomLine(bool shown);

  CLabelUI* GetClassLabel() const { return m_pClassName; }

 protected:
  std::int64_t QueryNewWork() override;

 private:
  CLabelUI* m_pClassName = nullptr;
  CControlUI* m_pBottomLine = nullptr;
};
