#include "browser/components/noticebox/notice_box.h"

#include <array>

#include "browser/components/public/logger.h"
#include "platform/toolkit/dialog_builder.h"
#include "platform/toolkit/window_host.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

// The box is created at this size, centred on its owner; the layout's own
// size applies as soon as it is built.
constexpr int kCreateWidth = 280;
constexpr int kCreateHeight = 175;
constexpr DWORD kBoxStyle = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
// An alert's one button sits this far right of where the layout puts it.
constexpr int kAlertButtonShift = 50;

// Controls that take a press themselves, even in the caption strip.
constexpr std::array<const char*, 4> kPressableInterfaces = {"Button", "Option", "Combo", "Edit"};

bool TakesPress(CControlUI* control) {
  for (const char* face : kPressableInterfaces)
    if (control->GetInterface(face)) return true;
  return false;
}

}  // namespace

namespace noticebox {

std::string CaptionFor(const std::string& origin) { return origin + " 上的网页显示:"; }

HWND OwnerFor(HWND window) {
  // Only child windows have a parent in platform/win; owned pop-ups do not.
  HWND top = window;
  for (HWND parent = window ? win::GetParent(window) : nullptr; parent; parent = win::GetParent(parent)) top = parent;
  return top;
}

unsigned RunNoticeBox(std::string& typed, HWND owner, const std::string& text, const std::string& origin, int mode,
                      const std::string& defaultPrompt) {
  CNoticeBoxUI box(defaultPrompt);
  return CNoticeBoxUI::ShowNoticeBox(typed, owner, box, text, origin, mode);
}

}  // namespace noticebox

CNoticeBoxUI::CNoticeBoxUI(std::string defaultPrompt) : m_sDefaultPrompt(std::move(defaultPrompt)) {}

CNoticeBoxUI::~CNoticeBoxUI() {
  // Destroyed while the manager and the saved source still live.
  if (GetHWND()) win::DestroyWindow(GetHWND());
  RestoreResourceSource();
}

// ---- showing ---------------------------------------------------------------

UINT CNoticeBoxUI::ShowNoticeBox(std::string& typed, HWND owner, CNoticeBoxUI& box, const std::string& text,
                                 const std::string& origin, int mode) {
  owner = noticebox::OwnerFor(owner);
  CWindowWnd* ownerWindow = CWindowWnd::FromHandle(owner);
  RECT around = ownerWindow ? ownerWindow->GetWindowRect() : RECT{};
  int x = around.left + (around.Width() - kCreateWidth) / 2;
  int y = around.top + (around.Height() - kCreateHeight) / 2;
  box.m_sTyped.clear();
  box.m_uResult = 0;
  if (!box.Create(owner, origin, kBoxStyle, 0, x, y, kCreateWidth, kCreateHeight)) {
    typed.clear();
    return 0;
  }
  box.Fill(text, origin, mode);
  // Centred again at the layout's size, kept on the work area.
  box.CenterWindow();
  box.ShowModal();
  typed = box.m_sTyped;
  return box.m_uResult;
}

void CNoticeBoxUI::Fill(const std::string& text, const std::string& origin, int mode) {
  if (m_pText) m_pText->SetText(text);
  if (m_pTitle) {
    std::string caption = noticebox::CaptionFor(origin);
    m_pTitle->SetAttribute("endellipsis", "true");
    m_pTitle->SetText(caption);
    m_pTitle->SetToolTip(caption);
  }
  switch (mode) {
    case noticebox::kModeAlert:
      if (m_pSecond) {
        SIZE xy = m_pSecond->GetFixedXY();
        m_pSecond->SetFixedXY({xy.cx + kAlertButtonShift, xy.cy});
      }
      ShowButton(m_pSecond, "确定", 1);
      break;
    case noticebox::kModePrompt:
      if (CControlUI* label = m_pm.FindControl("promptlab")) {
        label->SetVisible(true);
        label->SetText(text);
      }
      if (m_pText) m_pText->SetVisible(false);
      if (m_pEdit) {
        m_pEdit->SetVisible(true);
        m_pEdit->SetText(m_sDefaultPrompt);
        m_pm.SetFocus(m_pEdit);
      }
      [[fallthrough]];
    case noticebox::kModeConfirm:
      ShowButton(m_pFirst, "确定", 1);
      ShowButton(m_pThird, "取消", 2);
      break;
    default:
      break;  // no button: only the close button ends it
  }
}

void CNoticeBoxUI::ShowButton(CControlUI* button, const char* text, UINT_PTR tag) {
  if (!button) return;
  button->SetVisible(true);
  button->SetText(text);
  button->SetTag(tag);
}

void CNoticeBoxUI::Notify(TNotifyUI& msg) {
  if (msg.sType != UI_NOTIFY_CLICK || !msg.pSender) return;
  const std::string name = msg.pSender->GetName();
  if (name == "Btn_First") {
    m_uResult = static_cast<UINT>(msg.pSender->GetTag());
    if (m_pEdit && m_pEdit->IsVisible()) m_sTyped = m_pEdit->GetText();
  } else if (name == "Btn_Second" || name == "Btn_Third") {
    m_uResult = static_cast<UINT>(msg.pSender->GetTag());
  } else if (name != "closebtn") {
    return;
  }
  Close(1);
}

// ---- the window procedure --------------------------------------------------

LRESULT CNoticeBoxUI::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The arrow cursor: the manager sets it on WM_SETCURSOR wherever no
  // control asks for another, so it is not forced on every message here
  // (that would flip an edit's text cursor back at each caret blink).
  switch (uMsg) {
    case WM_CREATE:
      return OnCreate();
    case WM_CLOSE:
      RestoreResourceSource();
      break;
    case WM_DESTROY:
      // Destroyed without closing (with its owner, say): the source still
      // goes back.
      RestoreResourceSource();
      break;
    case WM_SIZE:
      if (IWindowHost* host = GetHost(); host && wParam != SIZE_MINIMIZED) {
        SIZE corner = m_pm.GetRoundCorner();
        if (corner.cx > 0 || corner.cy > 0) host->SetRoundCorner(corner);
      }
      break;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      if (info && GetHost()) {
        RECT work = GetHost()->GetWorkArea();
        info->ptMaxPosition = {work.left, work.top};
        info->ptMaxSize = {work.Width(), work.Height()};
      }
      return 0;
    }
    case WM_NCHITTEST:
      return OnNcHitTest(lParam);
    case WM_NCACTIVATE:
      if (!win::IsIconic(GetHWND())) return wParam == 0 ? 1 : 0;
      break;
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
      return 0;
    case WM_SYSCOMMAND:
      return OnSysCommand(uMsg, wParam, lParam);
    default:
      break;
  }
  LRESULT lRes = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

LRESULT CNoticeBoxUI::OnCreate() {
  m_sSkinError.clear();
  SetWindowStyle((GetWindowStyle() & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  // The hosts draw no system shadow, so the class's drop-shadow style has
  // nothing to add here.
  m_savedSource = CPaintManagerUI::GetResourceSource();
  m_bSourceSwitched = true;
  if (!CPaintManagerUI::SetResourceZip(noticebox::kSkinArchive))
    return Fail(std::string("the skin archive ") + noticebox::kSkinArchive + " cannot be opened under " +
                CPaintManagerUI::GetResourcePath());
  m_pm.Init(GetHWND());
  CDialogBuilder builder;
  CControlUI* root = builder.Create(noticebox::kSkinFile, nullptr, &m_pm);
  if (!root) return Fail(builder.GetError());
  m_pm.AttachDialog(root);
  m_pm.AddNotifier(this);
  FindControls();
  return 0;
}

LRESULT CNoticeBoxUI::Fail(const std::string& reason) {
  m_sSkinError = reason;
  Logger::Instance().LogError("NoticeBox: no box: %s", reason.c_str());
  RestoreResourceSource();
  return -1;  // no window
}

void CNoticeBoxUI::FindControls() {
  m_pIcon = m_pm.FindControl("LabelIcon");
  m_pTitle = m_pm.FindControl("labtitle");
  m_pText = m_pm.FindControl("TextContent");
  m_pFirst = m_pm.FindControl("Btn_First");
  m_pSecond = m_pm.FindControl("Btn_Second");
  m_pThird = m_pm.FindControl("Btn_Third");
  m_pEdit = m_pm.FindControl("inedit");
  for (CControlUI* hidden : {m_pEdit, m_pFirst, m_pSecond, m_pThird})
    if (hidden) hidden->SetVisible(false);
}

void CNoticeBoxUI::RestoreResourceSource() {
  if (!m_bSourceSwitched) return;
  m_bSourceSwitched = false;
  CPaintManagerUI::SetResourceSource(std::move(m_savedSource));
  m_savedSource.reset();
}

LRESULT CNoticeBoxUI::OnNcHitTest(LPARAM lParam) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(&pt);
  RECT client = GetClientRect();
  RECT caption = m_pm.GetCaptionRect();
  if (pt.x >= client.left + caption.left && pt.x < client.right - caption.right && pt.y >= caption.top &&
      pt.y < caption.bottom) {
    CControlUI* control = m_pm.FindControl(pt);
    if (control && !TakesPress(control)) return HTCAPTION;
  }
  return HTCLIENT;
}

LRESULT CNoticeBoxUI::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    Close(1);
    return 0;
  }
  bool wasZoomed = win::IsZoomed(GetHWND());
  LRESULT lRes = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  bool zoomed = win::IsZoomed(GetHWND());
  if (zoomed != wasZoomed) {
    if (CControlUI* maxButton = m_pm.FindControl("maxbtn")) maxButton->SetVisible(!zoomed);
    if (CControlUI* restoreButton = m_pm.FindControl("restorebtn")) restoreButton->SetVisible(zoomed);
  }
  return lRes;
}
