// CChildPelioBrowser: the container window of the browser host. The page
// manager makes one page window per tab inside it; it draws nothing of its
// own but a plain page background, and follows the host window's size
// when told (kMsgPlaceChild).
#pragma once

#include "browser/host/window_impl_base.h"

class CChildPelioBrowser : public CWindowImplBase {
 public:
  std::string GetWindowClassName() const override { return "childPelioBrowser"; }
  std::string GetSkinFile() override { return "xml/childpeliobrowser.xml"; }
  UINT GetClassStyle() const override { return tasklane::kChildWindowClassStyle; }

  // A shown WS_CHILD of parent over rc (the parent's client coordinates).
  // Null without a parent or when the window cannot be made.
  HWND Create(const RECT& rc, HWND parent);
  HWND GetParentHwnd() const { return m_hParent; }

  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  // Where kMsgPlaceChild puts the window in a parent of that client
  // rectangle: 5 pixels in from the left and right, 50 from the top, 20
  // from the bottom.
  static RECT PlacementIn(const RECT& parentClient);

 private:
  HWND m_hParent = nullptr;
};
