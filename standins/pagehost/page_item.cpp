#include "standins/pagehost/page_item.h"

#include "platform/win/message.h"
#include "standins/pagehost/page_window.h"

namespace pagehost {

PageItem::~PageItem() { Close(); }

void PageItem::Attach(CPageWindow* window, HWND hwnd, Dorvik::INavcore* browser) {
  m_window = window;
  m_hwnd = hwnd;
  m_browser = browser;
}

void PageItem::Close() {
  HWND hwnd = m_hwnd;
  DropBrowser();
  if (m_window) m_window->ForgetItem();
  if (hwnd && win::IsWindow(hwnd)) win::DestroyWindow(hwnd);
  WindowGone();
}

void PageItem::WindowGone() {
  DropBrowser();
  m_window = nullptr;
  m_hwnd = nullptr;
}

void PageItem::DropBrowser() {
  Dorvik::INavcore* browser = m_browser;
  if (!browser) return;
  // Cleared first: closing the browser may send the window messages that
  // ask the item again.
  m_browser = nullptr;
  browser->CloseBrowser();
  browser->Release();
}

}  // namespace pagehost
