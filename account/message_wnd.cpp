// The class windows' toast; see message_wnd.h.
#include "account/message_wnd.h"

#include "platform/win/message.h"
#include "platform/win/timer.h"

namespace {

constexpr DWORD kToastStyle = WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;  // hidden until the modal loop
constexpr char kFontName[] = "微软雅黑";
constexpr int kFontSize = 15;
constexpr DWORD kTextColor = 0xFFFFFFFF;
constexpr char kBackground[] = "ClassMgr/messagebk.png";

}  // namespace

CControlUI* CMessageWnd::BuildUI() {
  auto* root = new CVerticalLayoutUI;
  root->SetBkImage("file='" + CPaintManagerUI::GetResourcePath() + kBackground + "' corner='15,15,15,15'");
  m_pText = new CLabelUI;
  m_pText->SetName("messageText");
  m_pText->SetFixedHeight(kHeight);
  m_pText->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  root->Add(m_pText);
  return root;
}

void CMessageWnd::InitPaintManager() {
  m_PaintManager.SetInitSize(kWidth, kHeight);
  m_PaintManager.SetDefaultFont(kFontName, kFontSize, false, false, false);
  m_PaintManager.SetDefaultFontColor(kTextColor);
}

void CMessageWnd::InitWindow() {
  // Nothing to drag: the toast only shows its text.
  m_PaintManager.SetCaptionRect({0, 0, 0, 0});
  // No task-bar button; the paint manager leaves the corners outside the
  // rounded background see-through.
  SetWindowExStyle((GetWindowExStyle() & ~WS_EX_APPWINDOW) | WS_EX_LAYERED | WS_EX_TOOLWINDOW);
}

LRESULT CMessageWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  if (RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  switch (uMsg) {
    case WM_TIMER:
      if (wParam != kCloseTimerId) break;
      win::KillTimer(GetHWND(), kCloseTimerId);
      Close(1);
      return 0;
    case WM_CLOSE:
      m_nHiddenResult = static_cast<UINT>(wParam);
      break;
    case WM_NCDESTROY:
      if (m_pHiddenLoop) m_pHiddenLoop->End(m_nHiddenResult);
      m_pHiddenLoop = nullptr;
      break;
    default:
      break;
  }
  lRes = ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
  // Square corners whatever the base chose: the background draws its own
  // round ones.
  if (uMsg == WM_SIZE)
    if (IWindowHost* host = GetHost()) host->SetRoundCorner({0, 0});
  return lRes;
}

UINT CMessageWnd::ShowMessage(HWND parent, const std::string& text, UINT ms) {
  if (!GetHWND() && !Create(parent, "", kToastStyle, 0)) return 0;
  if (m_pText) m_pText->SetText(text);
  win::KillTimer(GetHWND(), kCloseTimerId);
  win::SetTimer(GetHWND(), kCloseTimerId, ms);
  CenterWindow();
  if (ms != 0) return ShowModal();

  // Nothing to show for no time: the same modal wait, with the window left
  // hidden, until its timer closes it.
  win::ModalLoop loop;
  m_pHiddenLoop = &loop;
  m_nHiddenResult = 0;
  const UINT result = static_cast<UINT>(loop.Run());
  m_pHiddenLoop = nullptr;  // a WM_QUIT may have ended it before the timer
  return result;
}

UINT CMessageWnd::Show(HWND parent, const std::string& text, UINT ms) {
  CMessageWnd toast;
  return toast.ShowMessage(parent, text, ms);
}
