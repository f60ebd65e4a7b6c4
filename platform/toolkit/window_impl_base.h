// WindowImplBase: the usual base of a toolkit window. It joins a
// CWindowWnd, a CPaintManagerUI (m_PaintManager), a notification table
// (CNotifyPump) and the notifier and message-filter faces, and splits the
// window procedure into one virtual per message, in this order:
//   1. the message's own handler (OnCreate, OnSize, OnNcHitTest, ...);
//      one that leaves bHandled true ends the message there;
//   2. HandleCustomMessage;
//   3. the paint manager (filters, then controls);
//   4. CWindowWnd's default handling.
// OnCreate binds the manager and registers the window as pre-message
// filter and notifier, then calls InitWindow. A window that names a skin
// (GetSkinFile) gets its tree built from it: from GetResourcePath() +
// GetSkinFolder() for UILIB_FILE, from the archive GetZIPFileName() for
// UILIB_ZIP; a skin that cannot be built refuses WM_CREATE (no window).
// Without a skin, a subclass attaches its root (m_PaintManager.AttachDialog)
// in OnCreate or its own WM_CREATE handling.
#pragma once

#include <initializer_list>

#include "platform/toolkit/notify_pump.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/window.h"

enum UILIB_RESOURCETYPE { UILIB_FILE = 1, UILIB_ZIP, UILIB_RESOURCE, UILIB_ZIPRESOURCE };

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback {
 public:
  WindowImplBase();
  ~WindowImplBase() override;

  // ---- CWindowWnd ----
  std::string GetSuperClassName() const override { return {}; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

  // Tab-key processing: when on, WM_KEYDOWN with VK_TAB goes to
  // OnTabKeyProcess before anything else.
  void SetTabKeyProcess(bool on) { m_bTabKeyProcess = on; }
  virtual LRESULT OnTabKeyProcess(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);

  virtual void InitWindow() {}
  // Default: "closebtn" closes, "minbtn"/"maxbtn"/"restorebtn" send the
  // system command.
  virtual void OnClick(TNotifyUI& msg);
  // Where the skin comes from; an empty skin file means a tree built in code.
  virtual std::string GetSkinFolder() { return {}; }
  virtual std::string GetSkinFile() { return {}; }
  virtual UILIB_RESOURCETYPE GetResourceType() const { return UILIB_FILE; }
  virtual std::string GetZIPFileName() const { return {}; }
  virtual std::string GetResourceID() const { return {}; }
  virtual LRESULT ResponseDefaultKeyEvent(WPARAM wParam);

  // ---- one handler per message; each starts with bHandled true ----
  virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnNcActivate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnNcCalcSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnNcPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  // lParam holds screen coordinates. Size box borders first (not when
  // maximised), then the caption band: a point x in [caption.left,
  // width - caption.right) and y in [caption.top, caption.bottom) is
  // HTCAPTION unless the control under it is a button, option, text,
  // edit, combo or rich edit.
  virtual LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnGetMinMaxInfo(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnMouseWheel(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnMouseHover(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnChar(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnLButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnLButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT OnMouseMove(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
  // The window's style less the caption.
  virtual LONG GetStyle();

  // ---- INotifyUI: the notification table (see CNotifyPump) ----
  void Notify(TNotifyUI& msg) override;
  // ---- IMessageFilterUI: Escape closes, Return goes on ----
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  // ---- IDialogBuilderCallback ----
  CControlUI* CreateControl(const std::string& className) override;

  CPaintManagerUI& GetPaintManager() { return m_PaintManager; }

 protected:
  // The sizing border or corner of the paint manager's size box under a
  // point in client coordinates (HTLEFT, HTTOPRIGHT, ...); HTCLIENT on none
  // and always while maximised. The right and bottom borders lose
  // `farEdgeInset` pixels on their inner side: the browser host's windows
  // keep the narrower borders their users know.
  LRESULT SizingBorderAt(POINT pt, int farEdgeInset = 0);
  // HTCAPTION for a point in client coordinates over a control of the
  // caption rectangle whose class none of pressClasses names (those take
  // the mouse themselves); HTCLIENT otherwise.
  LRESULT CaptionHitAt(POINT pt, std::initializer_list<const char*> pressClasses);

  CPaintManagerUI m_PaintManager;
  bool m_bTabKeyProcess = false;

 private:
  LRESULT DispatchToHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
};
