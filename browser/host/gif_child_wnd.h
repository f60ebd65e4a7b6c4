// CGifChildWnd: the loading window laid over the host's page area: an
// animation and a short text while a page loads; when the page has not
// loaded 10 seconds after the window was shown, a time-out text that
// tells the teacher to reload with F5 takes the loading text's place.
#pragma once

#include "browser/host/window_impl_base.h"
#include "platform/toolkit/animation.h"
#include "platform/toolkit/label.h"

class CGifChildWnd : public CWindowImplBase {
 public:
  static constexpr UINT_PTR kTimeOutTimerId = 11129;
  static constexpr UINT kTimeOutMs = 10000;
  static constexpr int kAnimationSize = 48;

  std::string GetWindowClassName() const override { return "GifChildWnd"; }
  std::string GetSkinFile() override { return "xml/gifchildwnd.xml"; }
  UINT GetClassStyle() const override { return tasklane::kChildWindowClassStyle; }

  // A shown, topmost WS_CHILD of parent over its page area, the animation
  // playing and the time-out timer running. Null when the window cannot be
  // made.
  HWND Create(HWND parent);
  void ShowLoading();
  void HideLoading();

  HWND GetParentHwnd() const { return m_hParent; }
  CAnimationUI* Animation() const { return m_pAnimation; }
  CLabelUI* TimeOutLabel() const { return m_pTimeOutLabel; }
  CLabelUI* LoadingLabel() const { return m_pLoadingLabel; }

  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

  // The page area of a parent of that client rectangle: 1 pixel in from
  // the left, right and bottom, 50 from the top.
  static RECT PageAreaIn(const RECT& parentClient);
  // The animation's top-left corner in a page area of that size.
  static POINT AnimationOrigin(int areaWidth, int areaHeight);

 private:
  void Place();
  void StartTimeOut();

  HWND m_hParent = nullptr;
  CAnimationUI* m_pAnimation = nullptr;
  CLabelUI* m_pTimeOutLabel = nullptr;
  CLabelUI* m_pLoadingLabel = nullptr;
};
