// The page window: a code-built toolkit window, WS_CHILD of the host's
// container, in which the item's browser lives. It answers the host's
// messages (2025 before a resize, 2026 after it, 2027 to be the page on
// show, 11037 for developer tools, WM_COPYDATA with a command block whose
// command is 10015 to load an address) and the web-logic component's
// reports (11031 title, 11025 close, 11044 reload, 11035 load state). A
// load that starts or ends is told to the host window as 11042 "loading"
// or 11043 "loaded" with a command block whose text1 is the item's
// identifier. The object deletes itself once its window is gone.
#pragma once

#include <string>

#include "platform/toolkit/window_impl_base.h"
#include "standins/pagehost/page_item.h"

namespace pagehost {

// What a page window asks of the page manager.
class PageOwner {
 public:
  // Hides every other open page of the same container.
  virtual void HideOtherPages(const PageItem& shown) = 0;
  // Closes the item (from inside its own window's message).
  virtual void CloseItem(const std::string& itemId) = 0;
  // The browser host's window that hears of loads; null before the host
  // gave one.
  virtual HWND HostWindow() const = 0;

 protected:
  ~PageOwner() = default;
};

inline constexpr const char* kPageWindowClass = "PagehostPageWnd";

// To the host window, sent with a HostCommandBlock* in lParam (valid during
// the send only; text1: the item's identifier).
inline constexpr UINT kMsgHostLoading = 11042;
inline constexpr UINT kMsgHostLoaded = 11043;

class CPageWindow final : public WindowImplBase {
 public:
  CPageWindow(PageOwner& owner, PageItem& item) : m_owner(owner), m_item(&item) {}

  // A shown WS_CHILD of the container over its whole client area; null
  // when the window could not be made (the object is then deleted).
  static CPageWindow* CreateOver(PageOwner& owner, PageItem& item, HWND container);

  std::string GetWindowClassName() const override { return kPageWindowClass; }
  // The last title the browser reported.
  const std::string& Title() const { return m_title; }
  // The item closes the window itself: no report back.
  void ForgetItem() { m_item = nullptr; }
  // The container's client area in the page's coordinates.
  static RECT ContainerClientRect(HWND container);

 protected:
  void InitWindow() override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  // No Escape-closes or Return handling: keys belong to the page.
  LRESULT MessageHandler(UINT, WPARAM, LPARAM, bool&) override { return 0; }
  void OnFinalMessage(HWND hWnd) override;

 private:
  LRESULT OnCopyData(LPARAM lParam);
  void ReportLoadState(LPARAM state);
  void FitContainer();

  PageOwner& m_owner;
  PageItem* m_item;  // null once the window is gone
  HWND m_container = nullptr;
  std::string m_title;
};

}  // namespace pagehost
