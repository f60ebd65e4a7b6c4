// ZStudentListView: the students of one class in the class detail panel.
// The number of rows is the class cache's count of the class; the rows
// show the view's own copy of the user object's students of that class
// (name, account, the services tried and opened, and a delete button). A
// delete asks CDelStuentWnd for its code first, then removes the student
// at the service and from the cache. When the service-state agent has
// new texts for the class ("更新学生服务开通状态"), the rows are rebuilt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/toolkit/ui.h"
#include "shell/msg_store.h"
#include "ui/z_list_view.h"
#include "userdata/class_obj.h"

class ZStudentCell : public ZListCell {
 public:
  static constexpr int kRowHeight = 60;
  static constexpr char kDeleteName[] = "CButtonUI_ZStudentListView_删除";
  static constexpr char kNumberName[] = "ZStudentCell_序号";
  static constexpr char kNameName[] = "ZStudentCell_学生姓名";
  static constexpr char kAccountName[] = "ZStudentCell_账号";
  static constexpr char kTrialName[] = "ZStudentCell_试用的服务";
  static constexpr char kOpenedName[] = "ZStudentCell_已开通的服务";
  static constexpr char kTrialIconName[] = "ZStudentCell_试用图标";
  static constexpr char kOpenedIconName[] = "ZStudentCell_开通图标";
  static constexpr char kMarkerName[] = "ZStudentCell_开通标记";

  explicit ZStudentCell(const std::string& skinPath);
  // Fills the row for the student shown at the row number (from 1).
  void Show(const ZStudentObj& student, int number);

 private:
  CLabelUI* m_pNumber = nullptr;
  CControlUI* m_pTrialIcon = nullptr;
  CControlUI* m_pMarker = nullptr;
  CControlUI* m_pOpenedIcon = nullptr;
  CEditUI* m_pName = nullptr;
  CEditUI* m_pAccount = nullptr;
  CLabelUI* m_pTrial = nullptr;
  CLabelUI* m_pOpened = nullptr;
  CButtonUI* m_pDelete = nullptr;
};

class ZStudentListView : public ZListView, public INotifyUI, public ZMsgObj {
 public:
  static constexpr char kDeleteNotify[] = "Notify_ZStudentListView_将学生从班级中删除";
  static constexpr char kModifyButtonName[] = "CButtonUI_ZClassDetailShowPanle_修改班级信息";
  static constexpr UINT kToastMs = 1000;

  ZStudentListView();
  ~ZStudentListView() override;

  void DoInit() override;
  void Notify(TNotifyUI& msg) override;
  int OnBroadcastMsg(sMsgInfo* msg) override;

  // Shows a class: its students as the user object has them, the modify
  // button of the window only for the signed-in teacher's own class.
  void LoadStudents(std::int32_t classId);
  std::int32_t GetClassId() const { return m_nClassId; }
  const std::vector<ZStudentObj>& GetStudents() const { return m_students; }

  int NumberOfSections() override { return 1; }
  int HeightForSectionHeader(int) override { return 0; }
  ZListCell* ViewForSectionHeader(int) override { return nullptr; }
  int NumberOfRowsInSection(int section) override;
  int HeightForRow(int, int) override { return ZStudentCell::kRowHeight; }
  ZListCell* CellForRow(int section, int row) override;
  int HeightForListHeader() override { return 0; }
  CControlUI* ViewForListHeader() override { return nullptr; }

 private:
  void DeleteStudent(std::int32_t userId);
  void CopyStudents();
  bool Owns(CControlUI* control) const;

  std::int32_t m_nClassId = 0;
  std::vector<ZStudentObj> m_students;
  std::string m_sSkinPath;
  bool m_bRegistered = false;
};
