// ZClassPage: page 3 of the main frame, the teacher's classes ("我的班级").
// On the left the class list (ZClassListView) over the button that creates
// a class; on the right the detail panel of the selected class
// (ZClassDetailShowPanle), or the empty-class page when there is none.
//
// The page loads the class cache on its own worker (request 100, or 101 to
// fetch everything again from the service) and hands the result to the UI
// thread as the notification "Notify_ClassListDataLoadFinish_班级列表数据查询完毕"
// (wParam 1 loaded / 0 failed, lParam 1 when the teacher has no class).
// Every control is touched on the UI thread. Its message filter on the
// main window takes the class windows' reports: 3025 a class was created
// (lParam a NewClassRecord made with new, which the page deletes; declared
// a pointer message, so another process cannot send it), 3026 a student
// was added (class id, user id), 3027 the class list changed.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/toolkit/ui.h"
#include "shell/req_pack_queue.h"

class ZClassDetailShowPanle;
class ZClassListView;
class ZLoadingPage;

class ZClassPage : public CContainerUI, public INotifyUI, public CPackHandle, public IMessageFilterUI {
 public:
  static constexpr std::int32_t kReqLoad = 100;
  static constexpr std::int32_t kReqLoadRefresh = 101;
  static constexpr UINT kMsgClassCreated = 3025;
  static constexpr UINT kMsgStudentAdded = 3026;
  static constexpr UINT kMsgClassListChanged = 3027;
  static constexpr UINT kNoClassToastMs = 1500;

  static constexpr char kLoadFinishNotify[] = "Notify_ClassListDataLoadFinish_班级列表数据查询完毕";
  static constexpr char kCreateClassButton[] = "CButtonUI_ZClassPage_创建班级";
  static constexpr char kClassList[] = "ZClassListView_ZClassPage_班级列表视图";
  static constexpr char kClassListContainer[] = "ZVerticalBox_ZClassPage_班级列表容器";
  static constexpr char kEmptyPage[] = "ZVerticalBox_ZClassPage_空班级详情页";
  static constexpr char kDetailPanel[] = "ZClassDetailShowPanle_ZClassPage_班级详情";
  static constexpr char kLoadingPage[] = "ZLoadingPage_ZClassPage_等待加载页";

  // Declares the page's pointer message (3025) to the message layer; the
  // program calls it at start-up before its first window, the page again
  // (once per process in all).
  static void DeclareMessages();

  ZClassPage();
  ~ZClassPage() override;

  std::string GetClass() const override { return "ZClassPage"; }
  void DoInit() override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void Notify(TNotifyUI& msg) override;
  void OnPackFinish(CReqPack* pack) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  // Shows the loading page and asks the worker for a load (100 or 101).
  void StartLoad(std::int32_t code);

  ZClassListView* GetClassList() const { return m_pClassList; }
  ZClassDetailShowPanle* GetDetailPanel() const { return m_pPanel; }
  ZLoadingPage* GetLoadingPage() const { return m_pLoading; }

 private:
  void OnClassListLoaded(bool ok, bool noClasses);
  void OnClassCreated(LPARAM lParam);
  void OnStudentAdded(std::int32_t classId, std::int32_t userId);
  void OnClassListChanged();
  // Shows the class in the panel, or the empty-class page for id 0.
  void ShowFirstClassOrEmpty(std::int32_t classId);
  void SetEmptyPageShown(bool shown);
  void FitClassList();
  CControlUI* BuildLeftColumn();
  CControlUI* BuildRightSide();

  ZClassListView* m_pClassList = nullptr;
  CContainerUI* m_pListContainer = nullptr;
  ZClassDetailShowPanle* m_pPanel = nullptr;
  CControlUI* m_pEmptyPage = nullptr;
  ZLoadingPage* m_pLoading = nullptr;
  HWND m_hPaintWnd = nullptr;
  bool m_bRegistered = false;
  // Tasks the worker posts to the UI thread hold this weakly: a page gone
  // meanwhile is not touched.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
  CReqPackQueue m_queue;
};
