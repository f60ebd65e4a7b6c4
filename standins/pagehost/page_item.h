// One page of the page manager: its identifier, its page window and the
// web-logic object that shows a browser in that window. The host keeps a
// raw pointer to the item as a tab tag, so an item outlives its window:
// a closed item stays (without window or browser) until the page manager
// itself goes.
#pragma once

#include <string>

#include "browser/components/public/inavcore.h"
#include "browser/components/public/ipagehost.h"

namespace pagehost {

class CPageWindow;

class PageItem final : public Dorvik::IPageItem {
 public:
  explicit PageItem(std::string id) : m_id(std::move(id)) {}
  ~PageItem();
  PageItem(const PageItem&) = delete;
  PageItem& operator=(const PageItem&) = delete;

  std::string GetId() override { return m_id; }
  const std::string& Id() const { return m_id; }

  // Null once the item is closed.
  HWND Window() const { return m_hwnd; }
  CPageWindow* PageWindow() const { return m_window; }
  Dorvik::INavcore* Browser() const { return m_browser; }
  bool IsOpen() const { return m_hwnd != nullptr; }

  // The window made for the item, and the browser object, whose one
  // reference the item takes over.
  void Attach(CPageWindow* window, HWND hwnd, Dorvik::INavcore* browser);
  // Closes the browser and destroys the window. Again: nothing.
  void Close();
  // The window is gone (destroyed by the item or with its container).
  void WindowGone();

 private:
  void DropBrowser();

  std::string m_id;
  CPageWindow* m_window = nullptr;  // deletes itself with its window
  HWND m_hwnd = nullptr;
  Dorvik::INavcore* m_browser = nullptr;  // one reference
};

}  // namespace pagehost
