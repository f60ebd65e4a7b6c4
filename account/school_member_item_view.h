// The school list of the create-class window: the teacher's own schools, or
// one page of the school directory, as buttons three across in a flow view.
// A click on a school's button makes it the list's chosen school and tells
// the owning window (OnSchoolChosen). Every cell carries the list's name,
// so a click is known to come from this list by the cell under the mouse.
#pragma once

#include <string>
#include <vector>

#include "platform/toolkit/container.h"
#include "platform/toolkit/ui_event.h"
#include "records/school_record.h"
#include "ui/z_flow_view.h"

class CAddClassWnd;
class CButtonUI;

// One school: a box holding the school's button.
class ZSchoolElement : public CContainerUI {
 public:
  static constexpr const char* kButtonName = "BtnName_listview_schoolmember_element_学校";

  ZSchoolElement();
  std::string GetClass() const override { return "ZSchoolElement"; }
  CButtonUI* GetButton() const { return m_pButton; }

 private:
  CButtonUI* m_pButton = nullptr;
};

class CSchoolMemberItemView : public ZFlowView, public ZFlowViewDataSource, public INotifyUI {
 public:
  static constexpr int kCellWidth = 115;
  static constexpr int kCellHeight = 20;
  static constexpr int kGapAcross = 20;
  static constexpr int kGapDown = 10;

  explicit CSchoolMemberItemView(CAddClassWnd* owner);
  ~CSchoolMemberItemView() override;

  std::string GetClass() const override { return "CSchoolMemberItemView"; }
  // The base's, then the view listens to its window's notifications.
  void DoInit() override;

  // ZFlowViewDataSource
  int NumberOfCells() override { return static_cast<int>(m_Schools.size()); }
  SIZE CellSize() override { return {kCellWidth, kCellHeight}; }
  CControlUI* CellAt(int index) override;

  void Notify(TNotifyUI& msg) override;

  // Shows a copy of the list.
  void SetSchools(const std::vector<SchoolRecord>& schools);
  const std::vector<SchoolRecord>& GetSchools() const { return m_Schools; }
  const SchoolRecord& GetChosenSchool() const { return m_Chosen; }

 private:
  std::vector<SchoolRecord> m_Schools;
  SchoolRecord m_Chosen;
  CAddClassWnd* m_pOwner;
  CPaintManagerUI* m_pNotifyManager = nullptr;  // where Notify is registered
};
