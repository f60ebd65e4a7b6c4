#include "ui/menu.h"

#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

// Created without owner and caption; the dialog base drops the caption.
constexpr DWORD kMenuStyle = 0x96C80000;  // WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU
constexpr UINT kMenuClosedResult = 1;
constexpr int kRowInset = 10;
constexpr int kIconTextGap = 10;
constexpr int kDefaultFontSize = 13;

}  // namespace

// ---- ZMenuItem -------------------------------------------------------------

ZMenuItem::ZMenuItem() = default;

std::string ZMenuItem::GetClass() const { return "ZMenuItem"; }

void ZMenuItem::SetParts(CControlUI* icon, CLabelUI* label, COptionUI* option) {
  m_pIcon = icon;
  m_pLabel = label;
  m_pOption = option;
}

bool ZMenuItem::OnEvent(void* param) {
  auto* event = static_cast<TEventUI*>(param);
  if (!event) return true;
  if (event->Type == UIEVENT_MOUSEENTER) {
    SetBkColor(m_dwHoverColor);
    // The window's capture, not the manager's: a press outside the menu
    // must reach it, and the manager keeps tracking which row is hovered.
    if (m_pManager)
      if (IWindowHost* host = m_pManager->GetHost()) host->SetCapture(true);
  } else if (event->Type == UIEVENT_MOUSELEAVE) {
    SetBkColor(0);
  }
  return true;
}

// ---- ZMenuUI ---------------------------------------------------------------

ZMenuUI::ZMenuUI() : m_pRoot(new ZVerticalBox) {}

ZMenuUI::~ZMenuUI() {
  // Until BuildUI hands it to the window, the root and its rows are ours.
  if (!m_bRootAttached) delete m_pRoot;
}

void ZMenuUI::AddMenuItem(const std::string& text, const std::string& image, UINT id, int height, int iconWidth,
                          int iconHeight, bool highlighted) {
  sMenuItem item;
  item.text = text;
  item.image = image;
  item.id = id;
  item.height = height;
  item.iconWidth = iconWidth;
  item.iconHeight = iconHeight;
  item.highlighted = highlighted;
  AddItem(item);
}

void ZMenuUI::AddItem(const sMenuItem& item) {
  auto* row = new ZMenuItem;
  row->SetTag(item.id);
  row->SetName(item.text + "_ZMenuItem");
  row->SetFixedHeight(item.height);
  row->SetTextColor(m_dwTextColor);
  row->SetHighlightColor(m_dwHighlightColor);

  // The icon, centred vertically in a column of its own width.
  auto* iconColumn = new ZVerticalBox;
  iconColumn->SetFixedWidth(item.iconWidth);
  AddFlexibleSpace(iconColumn);
  auto* icon = new CControlUI;
  icon->SetFixedWidth(item.iconWidth);
  icon->SetFixedHeight(item.iconHeight);
  icon->SetBkImage(item.image);
  iconColumn->Add(icon);
  AddFlexibleSpace(iconColumn);

  auto* label = new CLabelUI;
  // As high as the row, so the vertically centred text sits in its middle.
  label->SetFixedHeight(item.height);
  label->SetTextStyle(kItemTextStyle);
  label->SetText(item.text);
  label->SetTextColor(item.highlighted ? m_dwHighlightColor : m_dwTextColor);

  auto* content = new ZHorizontalBox;
  content->SetInset({kRowInset, 0, kRowInset, 0});
  content->Add(iconColumn);
  AddFixedWidthSpace(content, kIconTextGap);
  content->Add(label);
  row->Add(content);

  // Over the whole row, so every press on the row is the option's.
  auto* option = new COptionUI;
  option->SetFixedHeight(item.height);
  option->SetName(item.text);
  option->SetTag(item.id);
  option->SetToolTip(item.text);
  option->OnEvent += MakeDelegate(row, &ZMenuItem::OnEvent);
  row->Add(option);

  row->SetParts(icon, label, option);
  row->SetHoverColor(m_dwHoverColor);
  m_pRoot->Add(row);
  m_nHeight += item.height;
}

POINT ZMenuUI::PlaceMenu(POINT at, SIZE size, const RECT& workArea, bool clampToScreen) {
  if (!clampToScreen) return {at.x, at.y == size.cy ? at.y : at.y - size.cy};
  // Kept inside the work area on every side (the far edges first, so a
  // menu larger than the area shows its top-left part).
  POINT pos = at;
  if (pos.x + size.cx > workArea.right) pos.x = workArea.right - size.cx;
  if (pos.y + size.cy > workArea.bottom) pos.y = workArea.bottom - size.cy;
  if (pos.x < workArea.left) pos.x = workArea.left;
  if (pos.y < workArea.top) pos.y = workArea.top;
  return pos;
}

void ZMenuUI::Popup(HWND resultWindow, int x, int y, bool clampToScreen) {
  if (m_bPoppedUp) return;
  m_bPoppedUp = true;
  m_hResultWnd = resultWindow;
  if (!GetHWND()) {
    if (!Create(nullptr, "", kMenuStyle, 0)) return;
    RECT workArea = GetHost() ? GetHost()->GetWorkArea() : RECT{};
    POINT pos = PlaceMenu({x, y}, {m_nWidth, m_nHeight}, workArea, clampToScreen);
    SetWindowPos(HWND_TOPMOST, pos.x, pos.y, 0, 0, SWP_NOSIZE);
  }
  ShowWindow(true, true);
  CaptureMouse();
  ShowModal();
}

void ZMenuUI::CaptureMouse() {
  if (IWindowHost* host = GetHost()) host->SetCapture(true);
}

bool ZMenuUI::IsInsideWindow(LPARAM clientPoint) const {
  POINT pt{GET_X_LPARAM(clientPoint), GET_Y_LPARAM(clientPoint)};
  return PtInRect(GetClientRect(), pt);
}

LRESULT ZMenuUI::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  if (RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  if (uMsg == WM_ACTIVATEAPP && wParam == 0) {
    Close(kMenuClosedResult);
    return 0;
  }
  if (uMsg == WM_RBUTTONDOWN && !IsInsideWindow(lParam)) Close(kMenuClosedResult);
  lRes = ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
  // A press inside the menu ends with the manager releasing the capture;
  // the menu takes it back so that the next press outside still reaches it.
  if ((uMsg == WM_LBUTTONUP || uMsg == WM_CONTEXTMENU) && GetHWND() && win::IsWindow(GetHWND())) CaptureMouse();
  return lRes;
}

void ZMenuUI::InitWindow() {
  SetWindowExStyle((GetWindowExStyle() & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
  m_PaintManager.SetCaptionRect({0, 0, 0, 0});
  CaptureMouse();
  win::SetForegroundWindow(GetHWND());
}

LRESULT ZMenuUI::OnKillFocus(UINT, WPARAM, LPARAM, bool&) {
  Close(kMenuClosedResult);
  return 0;
}

LRESULT ZMenuUI::OnLButtonDown(UINT, WPARAM, LPARAM lParam, bool& bHandled) {
  if (IsInsideWindow(lParam)) {
    bHandled = false;
    return 0;
  }
  Close(kMenuClosedResult);
  return 0;
}

LRESULT ZMenuUI::OnNcHitTest(UINT, WPARAM, LPARAM, bool&) { return HTCLIENT; }

CControlUI* ZMenuUI::BuildUI() {
  m_pRoot->SetBorderSize(kBorderSize);
  m_pRoot->SetBorderColor(kBorderColor);
  m_pRoot->SetInset({kBorderSize, kBorderSize, kBorderSize, kBorderSize});
  if (m_sBkImage.empty())
    m_pRoot->SetBkColor(0xFFFFFFFF);
  else
    m_pRoot->SetBkImage(m_sBkImage);
  m_nHeight += 2 * kBorderSize;
  m_bRootAttached = true;
  return m_pRoot;
}

void ZMenuUI::InitPaintManager() {
  m_PaintManager.SetInitSize(m_nWidth, m_nHeight);
  m_PaintManager.SetDefaultFont("Microsoft YaHei", kDefaultFontSize, false, false, false);
}

void ZMenuUI::Notify(TNotifyUI& msg) {
  if (msg.sType == UI_NOTIFY_CLICK && msg.pSender) {
    // One choice per menu, even when a second click arrives before the
    // window has closed.
    if (m_bChosen) return;
    m_bChosen = true;
    // Posted before the close, so it arrives while the menu's loop runs.
    if (m_hResultWnd)
      win::PostMessage(m_hResultWnd, WM_MENU_ITEM_CHOSEN, m_nMenuId, static_cast<LPARAM>(msg.pSender->GetTag()));
    Close(kMenuClosedResult);
    return;
  }
  ZBaseDialog::Notify(msg);
}
