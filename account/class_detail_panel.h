// ZClassDetailShowPanle: the right side of the class page. It shows the
// selected class's name, the teacher number by which students join it, the
// buttons that add students, modify the class, reload and export the
// student list, and the student list itself (ZStudentListView).
//
// Reloading fetches the class's members again on the panel's own worker
// (request 3232 carries the class id); the worker then posts 2058 to the
// main window, where the panel's message filter rebuilds the list on the
// UI thread. Exporting writes the user object's students of the class as
// an .xls workbook, in blocks of 20 side by side.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/toolkit/ui.h"
#include "shell/req_pack_queue.h"
#include "ui/xls_export.h"
#include "ui/z_layout_helpers.h"
#include "userdata/class_obj.h"

class ZLoadingPage;
class ZStudentListView;

// The student list of a class as the export lays it out: the title in the
// first cell, then blocks of 20 students five columns wide side by side.
XlsBlockTable StudentListTable(const std::string& title, const std::vector<ZStudentObj>& students);

class ZClassDetailShowPanle : public ZVerticalBox, public INotifyUI, public CPackHandle, public IMessageFilterUI {
 public:
  static constexpr std::int32_t kReqRefreshClass = 3232;
  static constexpr UINT kMsgRefreshDone = 2058;

  static constexpr char kClassNameLabel[] = "CLabelUI_ZClassDetailShowPanle_班级名称";
  static constexpr char kTeacherPanel[] = "ZHorizontalBox_ZClassDetailShowPanle_老师号以及班级操作面板";
  static constexpr char kTeacherNumberLabel[] = "CLabelUI_ZClassDetailShowPanle_老师号";
  static constexpr char kAddStudentButton[] = "CButtonUI_ZClassDetailShowPanle_添加学生";
  static constexpr char kModifyButton[] = "CButtonUI_ZClassDetailShowPanle_修改班级信息";
  static constexpr char kReloadButton[] = "CButtonUI_ZClassDetailShowPanle_刷新列表";
  static constexpr char kExportButton[] = "CButtonUI_ZClassDetailShowPanle_导出学生名单";
  static constexpr char kStudentList[] = "ZStudentListView_ZClassDetailShowPanle_学生列表视图";
  static constexpr char kLoadingPage[] = "ZLoadingPage_ZClassDetailShowPanle_等待加载页";
  static constexpr char kRefreshClassListNotify[] = "Notify_刷新班级列表";

  ZClassDetailShowPanle();
  ~ZClassDetailShowPanle() override;

  void DoInit() override;
  void Notify(TNotifyUI& msg) override;
  void OnPackFinish(CReqPack* pack) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  void ShowClass(std::int32_t classId);
  // Fetches the shown class's members again in the background.
  void Reload();
  // Asks where to save and writes the shown class's student list.
  void Export();

  std::int32_t GetClassId() const { return m_nClassId; }
  ZStudentListView* GetStudentList() const { return m_pStudentList; }
  ZLoadingPage* GetLoadingPage() const { return m_pLoading; }

 private:
  CControlUI* BuildTeacherPanel();
  CControlUI* BuildButtonRow();
  CControlUI* BuildListHeader();

  std::int32_t m_nClassId = 0;
  std::string m_sSkinPath;
  CButtonUI* m_pExportButton = nullptr;
  CButtonUI* m_pReloadButton = nullptr;
  CLabelUI* m_pClassName = nullptr;
  CLabelUI* m_pTeacherNumber = nullptr;
  ZStudentListView* m_pStudentList = nullptr;
  ZLoadingPage* m_pLoading = nullptr;
  bool m_bRegistered = false;
  CReqPackQueue m_queue;
};
