// HomeworkMgr: tab 0 of the main frame, the assignment wizard's container.
// A title row over a tab layout holding the five pages; it owns the order
// of the pages: it answers the pages' buttons (by control name, wherever
// the clicked control lives), runs the check that guards each step, shows
// the failed checks' messages, and resets the wizard whenever the main
// frame opens the tab. What the teacher chose lives in HomeworkSelection,
// not here; the shown page is the container's only state.
//
// The pages register as notifiers before the container (the toolkit
// initialises children before their container), so a page sees a click
// first: page 2 writes the chosen targets, pages 3 and 4 store the reading
// settings, before the container checks or moves on.
#pragma once

#include "platform/toolkit/ui.h"
#include "ui/z_layout_helpers.h"

class FirstSelectService;
class SecondSelectTaskObj;
class ThirdSelectBook;
class ForthTaskPage;
class FifthPublishPage;

class HomeworkMgr : public ZVerticalBox, public INotifyUI {
 public:
  // Tab indexes of the pages.
  static constexpr int kServicePage = 0;
  static constexpr int kTargetsPage = 1;
  static constexpr int kBookPage = 2;
  static constexpr int kTaskPage = 3;
  static constexpr int kPublishedPage = 4;

  static constexpr char kTabsName[] = "CTabLayoutUI_HomeworkMgr_向导页面";
  static constexpr char kTitleName[] = "CLabelUI_HomeworkMgr_标题";
  static constexpr char kNoResourceText[] = "老师，请选择作业内容！";
  static constexpr char kCheckOptionName[] = "CMainOptUI_检查作业";

  HomeworkMgr();
  ~HomeworkMgr() override;

  void DoInit() override;
  void Notify(TNotifyUI& msg) override;

  // Called by the main frame on every visit of its tab 0, and after
  // "continuetotasklanebtn": no targets, page 2 and page 3 back at their
  // start; the targets page when the teacher has a service in use, else the
  // service page.
  void Reset();

  int GetShownPage() const;
  FirstSelectService* GetServicePage() const { return m_pServicePage; }
  SecondSelectTaskObj* GetTargetsPage() const { return m_pTargetsPage; }
  ThirdSelectBook* GetBookPage() const { return m_pBookPage; }
  ForthTaskPage* GetTaskPage() const { return m_pTaskPage; }
  FifthPublishPage* GetPublishedPage() const { return m_pPublishedPage; }

 private:
  void ShowPage(int index);
  HWND MessageParent() const;

  // The tab layout owns the pages.
  CTabLayoutUI* m_pTabs = nullptr;
  FirstSelectService* m_pServicePage = nullptr;
  SecondSelectTaskObj* m_pTargetsPage = nullptr;
  ThirdSelectBook* m_pBookPage = nullptr;
  ForthTaskPage* m_pTaskPage = nullptr;
  FifthPublishPage* m_pPublishedPage = nullptr;
  bool m_bRegistered = false;
};
