/*
 * Runs the page window: it is built by CreateOver, answers the host's and the browser object's
 * messages in HandleCustomMessage, and deletes itself in OnFinalMessage. It shares its PageItem
 * with the page manager. Each side reaches the other through a raw pointer, which is cleared from
 * both ends. ForgetItem runs when the item closes the window itself, and WindowGone runs when the
 * window dies first. Requests that belong to the whole manager go through PageOwner: hiding the
 * other pages, closing an item by its identifier, and finding the host window that hears of loads.
 */
#include "standins/pagehost/page_window.h"

#include <memory>

#include "browser/components/public/host_command_block.h"
#include "browser/components/public/logger.h"
#include "browser/components/public/navcore_messages.h"
#include "platform/toolkit/layouts.h"
#include "platform/win/window.h"

namespace pagehost {
namespace {

// 11025 may come as a send from inside the browser object's own code:
// closing the item releases that object, so the close waits for the loop.
constexpr UINT kMsgCloseItemLater = WM_APP + 0x101;

}  // namespace

// The object is made on the heap, and on success its window owns it. If Create fails, no window
// exists to free it, so it is deleted here before returning null.
CPageWindow* CPageWindow::CreateOver(PageOwner& owner, PageItem& item, HWND container) {
  auto* window = new CPageWindow(owner, item);
  window->m_container = container;
  RECT rc = ContainerClientRect(container);
  HWND hwnd = window->Create(container, item.Id(), WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, rc);
  if (!hwnd) {
    delete window;
    return nullptr;
  }
  window->ShowWindow(true, false);
  return window;
}

// Returns an all-zero rectangle when the handle is not a toolkit window, so the page is then made
// with no size.
RECT CPageWindow::ContainerClientRect(HWND container) {
  if (CWindowWnd* window = CWindowWnd::FromHandle(container)) return window->GetClientRect();
  return RECT{0, 0, 0, 0};
}

void CPageWindow::InitWindow() {
  // A plain white page until the browser covers it.
  auto* root = new CVerticalLayoutUI;
  root->SetName("pagehost_page");
  root->SetBkColor(0xFFFFFFFF);
  m_PaintManager.AttachDialog(root);
}

void CPageWindow::FitContainer() {
  RECT rc = ContainerClientRect(m_container);
  // The window is moved first and the browser is told afterwards, so ResizeBrowser sees the new
  // client area.
  SetWindowPos(nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_item && m_item->Browser()) m_item->Browser()->ResizeBrowser(static_cast<std::int32_t>(SIZE_RESTORED));
}

// Returns 1 only when the browser accepted the address. A null or undecodable block is logged and
// dropped. Any other command, an empty address, or an item without a browser gives 0 without a
// log.
LRESULT CPageWindow::OnCopyData(LPARAM lParam) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  std::optional<hostcmd::HostCommandBlock> block;
  if (data) block = hostcmd::Decode(data->lpData, data->cbData);
  if (!block) {
    Logger::Instance().LogError("[Pagehost] page %s: a copy-data block that is no command block was dropped",
                                m_item ? m_item->Id().c_str() : "");
    return 0;
  }
  if (block->command != hostcmd::kCommandAddressForPage) return 0;
  if (block->text1.empty() || !m_item || !m_item->Browser()) return 0;
  return m_item->Browser()->LoadUrl(block->text1) ? 1 : 0;
}

// A state of 1 is reported as loading and 0 as loaded; any other value, or a forgotten item, sends
// nothing.
void CPageWindow::ReportLoadState(LPARAM state) {
  if (!m_item || (state != 0 && state != 1)) return;
  HWND host = m_owner.HostWindow();
  // The block is a pointer into this process: a host window elsewhere
  // could not read it (and would refuse the message).
  if (!host || !win::IsWindow(host) || !win::IsLocalWindow(host)) return;
  // The block lives on this stack frame; a SendMessage returns only after the host has handled it,
  // so the pointer stays valid for as long as it is read.
  hostcmd::HostCommandBlock block;
  block.text1 = hostcmd::FitText(m_item->Id());
  win::SendMessage(host, state == 1 ? kMsgHostLoading : kMsgHostLoaded, 0, reinterpret_cast<LPARAM>(&block));
}

LRESULT CPageWindow::HandleCustomMessage(UINT uMsg, WPARAM, LPARAM lParam, bool& bHandled) {
  // Handled by default; only the default case hands the message back to the base class.
  bHandled = true;
  // Looked up once for every case; it is null once the item has been forgotten or has dropped its
  // browser.
  Dorvik::INavcore* browser = m_item ? m_item->Browser() : nullptr;
  switch (uMsg) {
    case navcore::kMsgBeforeHostResize:
      return 0;
    case navcore::kMsgAfterHostResize:
      // Only an lParam of 1 refits the page; any other value is ignored.
      if (lParam == 1) FitContainer();
      return 0;
    case navcore::kMsgShowPage:
      // Raises the page to the top of its siblings without moving, resizing or activating it, then
      // shows it, focuses the browser, and hides the container's other pages.
      SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      ShowWindow(true, true);
      if (browser) browser->SetFocus();
      if (m_item) m_owner.HideOtherPages(*m_item);
      return 0;
    case navcore::kMsgShowDevTools:
      // This window is the target, so the browser's reply with the inspector address comes back to
      // the kMsgDevToolsAddress case.
      if (browser) browser->ShowDevTools(GetHWND());
      return 0;
    case navcore::kMsgDevToolsAddress:
      // The inspector opens on its own; the address is only noted.
      if (lParam) Logger::Instance().LogWarn("[Pagehost] developer tools of %s", reinterpret_cast<const char*>(lParam));
      return 0;
    case WM_COPYDATA:
      return OnCopyData(lParam);
    case navcore::kMsgTitleChanged: {
      // The sender made the text with new[] and gave it away with the post.
      std::unique_ptr<char[]> title(reinterpret_cast<char*>(lParam));
      if (title) {
        // The owned text is copied into m_title before the unique_ptr frees it at the end of the
        // case. A null lParam leaves the last title in place.
        m_title = title.get();
        win::SetWindowText(GetHWND(), m_title);
      }
      return 0;
    }
    case navcore::kMsgCloseItem:
      PostMessage(kMsgCloseItemLater);
      return 0;
    case kMsgCloseItemLater:
      if (m_item) m_owner.CloseItem(m_item->Id());
      return 0;
    case navcore::kMsgReload:
      if (browser) browser->Reload();
      return 0;
    case navcore::kMsgLoadState:
      ReportLoadState(lParam);
      return 0;
    default:
      bHandled = false;
      return 0;
  }
}

// The base class runs first, then the item's pointers are cleared so it keeps no stale handle.
// After delete this, no member may be touched. If ForgetItem already ran, m_item is null and
// nothing is reported back.
void CPageWindow::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  if (m_item) m_item->WindowGone();
  delete this;
}

}  // namespace pagehost
