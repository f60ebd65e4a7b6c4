// CWindowImplBase: the base of the browser host's windows. On top of the
// toolkit's WindowImplBase it makes a borderless skinned window whose
// skin comes from the process's current resource source (the host's skin
// archive), whose caption drags the window except over controls a derived
// window calls clickable, and whose caption buttons (found by a derived
// window) swap maximise and restore. Differences from the toolkit base:
// InitWindow runs on the "windowinit" notification, OnWindowCreated at the
// end of WM_CREATE; SC_CLOSE and WM_DESTROY post the quit message; no
// Escape-closes key filter; the window object deletes itself once its
// window is gone, so every such window is made with new (when Create
// fails, no window ever existed and the object is the caller's to delete).
// Maximising fills the work area (the toolkit base's WM_GETMINMAXINFO).
//
// Message handlers start with bHandled true, as in the toolkit base, but
// HandleCustomMessage starts with it false: a derived window sets it for
// the messages it takes, and every other one goes on to the paint manager
// and the default handling.
#pragma once

#include <string>

#include "platform/toolkit/button.h"
#include "platform/toolkit/window_impl_base.h"

class CWindowImplBase : public WindowImplBase {
 public:
  CWindowImplBase() = default;
  ~CWindowImplBase() override;

  // ---- CWindowWnd ----
  std::string GetWindowClassName() const override = 0;
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

  // True for a control in the caption band that takes the press itself;
  // false lets the caption drag the window there.
  virtual bool IsClickableCaptionControl(CControlUI* control);
  std::string GetSkinFile() override = 0;
  // Called on the notification "windowinit" (the first layout).
  void InitWindow() override {}
  // Called at the end of WM_CREATE, the control tree in place.
  virtual void OnWindowCreated() {}
  // Every notification the base does not consume.
  virtual void OnNotify(TNotifyUI& msg);

  // ---- message handlers ----
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  // ---- INotifyUI, IMessageFilterUI ----
  void Notify(TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  CButtonUI* GetCloseButton() const { return m_pCloseBtn; }
  CButtonUI* GetMinButton() const { return m_pMinBtn; }
  CButtonUI* GetMaxButton() const { return m_pMaxBtn; }
  CButtonUI* GetRestoreButton() const { return m_pRestoreBtn; }

 protected:
  // Caption buttons: null until a derived window looks them up.
  CButtonUI* m_pCloseBtn = nullptr;
  CButtonUI* m_pMinBtn = nullptr;
  CButtonUI* m_pMaxBtn = nullptr;
  CButtonUI* m_pRestoreBtn = nullptr;

 private:
  // The procedure of WindowImplBase runs handlers the host's windows do
  // not have (tab and key handlers); this one keeps to the table above.
  LRESULT DispatchOwnHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
};

namespace tasklane {

// CS_SAVEBITS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW.
inline constexpr UINT kChildWindowClassStyle = 0x080B;
// Sent to the container and loading windows after the host window is
// resized: place yourself again over the parent's page area.
inline constexpr UINT kMsgPlaceChild = 2026;

}  // namespace tasklane
