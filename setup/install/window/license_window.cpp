/*
 * Shows the licence agreement in its own modal window. BuildUI lays out a title strip that holds
 * only a close button, above a white panel with a rich edit. InitWindow then adds the fonts, sets
 * the drag strip, makes the window a tool window, skins the edit's scroll bar and fills the edit
 * with the agreement text. Run creates the window, centres it, attaches the shadow and runs it
 * modally, with g_shown set only while that loop runs.
 */
#include "setup/install/window/license_window.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/toolkit/text_util.h"
#include "platform/win/resource.h"
#include "ui/z_layout_helpers.h"

namespace install {

namespace {

constexpr char kCloseName[] = "ui_ctrl_btn_btnClose";
constexpr char kContentName[] = "ui_ctrl_richedit_licenseagreementwnd_content";
// Multi-line, read-only, a vertical bar.
constexpr LONG kContentStyle = 0x202804;

// "file='<picture>' <geometry>", as the skin's scroll-bar images are written.
std::string ScrollImage(const char* format, const char* picture) {
  // snprintf cuts the result at 259 characters; the formats and picture names used here are far
  // shorter.
  char text[260];
  std::snprintf(text, sizeof text, format, picture);
  return text;
}

// A null bar is skipped. With both arrow buttons hidden, the thumb and the track fill the whole
// 15-pixel width. The thumb picture stacks three 46-pixel states: normal 0–46, hot 46–92, pushed
// 92–138.
void SkinScrollBar(CScrollBarUI* bar) {
  if (!bar) return;
  bar->SetFixedWidth(15);
  bar->SetShowButton1(false);
  bar->SetShowButton2(false);
  bar->SetThumbNormalImage(ScrollImage("file='%s' source='0,0,15,46' corner='5,10,5,10'", "scrollnor.png"));
  bar->SetThumbHotImage(ScrollImage("file='%s' source='0,46,15,92' corner='5,10,5,10'", "scrollnor.png"));
  bar->SetThumbPushedImage(ScrollImage("file='%s' source='0,92,15,138' corner='5,10,5,10'", "scrollnor.png"));
  bar->SetBkNormalImage(ScrollImage("file='%s' source='0,0,15,10' corner='2,2,2,2'", "scroll_bk.png"));
  bar->SetBkHotImage(ScrollImage("file='%s' source='0,10,15,20' corner='2,2,2,2'", "scroll_bk.png"));
  bar->SetBkPushedImage(ScrollImage("file='%s' source='0,10,15,20' corner='2,2,2,2'", "scroll_bk.png"));
}

}  // namespace

// Example: the bytes EF BB BF 'A' 00 'B' give "A". When there is no zero byte, find returns npos
// and substr keeps every byte.
std::string LoadAgreementText() {
  std::optional<std::string_view> bytes = win::FindResource(kLicenseResourceType, kLicenseResourceId);
  if (!bytes || bytes->empty()) return {};
  std::string_view text = *bytes;
  text = text.substr(0, text.find('\0'));
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return std::string(text);
}

LRESULT CLicenseAgreementWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  // The shadow gets each message first; a message it handles never reaches the dialog.
  if (RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  // The mask clears bits 0x00C00000, the WS_CAPTION bits, so no system caption is drawn over the
  // skinned title strip.
  if (uMsg == WM_CREATE) SetWindowStyle((GetWindowStyle() & 0xFF3FFFFF) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}

void CLicenseAgreementWnd::InitPaintManager() {
  // The initial, minimum and maximum sizes are all equal, so the window stays at 560 x 540.
  m_PaintManager.SetInitSize(kWidth, kHeight);
  m_PaintManager.SetMinInfo(kWidth, kHeight);
  m_PaintManager.SetMaxInfo(kWidth, kHeight);
  m_PaintManager.SetRoundCorner(10, 10);
}

CControlUI* CLicenseAgreementWnd::BuildUI() {
  auto* root = new ZVerticalBox;
  root->SetBkImage("file='u2.png' corner='10,50,10,20'");

  auto* title = new ZHorizontalBox;
  title->SetFixedHeight(30);
  title->SetInset({5, 5, 5, 5});
  AddFlexibleSpace(title);
  auto* close = new CButtonUI;
  close->SetName(kCloseName);
  close->SetFixedWidth(20);
  close->SetFixedHeight(20);
  close->SetNormalImage("file='close.png' source='0,0,20,20'");
  close->SetHotImage("file='close.png' source='0,20,20,40'");
  close->SetPushedImage("file='close.png' source='0,20,20,40'");
  close->SetToolTip("关闭");
  title->Add(close);
  root->Add(title);

  auto* content = new ZVerticalBox;
  content->SetInset({5, 0, 0, 5});
  content->SetBkColor(0xFFFFFFFF);
  m_pContent = new CRichEditUI;
  m_pContent->SetName(kContentName);
  m_pContent->SetText("");
  m_pContent->SetFont(0);
  m_pContent->SetTextColor(0xFF666666);
  m_pContent->SetInset({5, 0, 0, 5});
  m_pContent->SetWinStyle(kContentStyle);
  content->Add(m_pContent);
  root->Add(content);
  return root;
}

void CLicenseAgreementWnd::InitWindow() {
  m_PaintManager.AddFont("微软雅黑", 12, false, false, false);
  m_PaintManager.AddFont("微软雅黑", 13, false, false, false);
  m_PaintManager.AddFont("微软雅黑", 14, false, false, false);
  m_PaintManager.SetCaptionRect({0, 0, 0, kCaptionHeight});
  // No taskbar button, no sizing.
  SetWindowExStyle((GetWindowExStyle() & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
  SetWindowStyle(GetWindowStyle() & ~WS_THICKFRAME);
  if (m_pContent) {
    SkinScrollBar(m_pContent->GetVerticalScrollBar());
    // BuildUI leaves the edit empty; the text is loaded only here, after the window exists.
    m_pContent->SetText(LoadAgreementText());
    // Read from the top, not from where the caret ended.
    m_pContent->SetSel(0, 0);
    m_pContent->SetScrollPos({0, 0});
  }
}

LRESULT CLicenseAgreementWnd::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // WM_NCHITTEST gives screen coordinates, but the caption test works in client coordinates.
  ScreenToClient(&pt);
  return CaptionHitAt(pt, {"ButtonUI", "OptionUI", "TextUI"});
}

void CLicenseAgreementWnd::Notify(TNotifyUI& msg) {
  // The close button is matched by name, ignoring case; every other notification goes to the base
  // class.
  if (msg.sType == UI_NOTIFY_CLICK && msg.pSender && toolkit::EqualsNoCase(msg.pSender->GetName(), kCloseName)) {
    Close(1);
    return;
  }
  WindowImplBase::Notify(msg);
}

void CLicenseAgreementWnd::AttachWindowShadow() {
  Quartzlib::CShadowWindow::Initialize(CPaintManagerUI::GetInstance());
  m_Shadow.SetDarkness(150);
  m_Shadow.SetImage(27, update::SkinEntryPath("shadow_bk2.png"));
  m_Shadow.SetPosition(0, 0);
  // The shadow hands the messages it receives back to this window's HandleMessage.
  m_Shadow.Create(GetHWND(), [this](UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return HandleMessage(uMsg, wParam, lParam);
  });
}

namespace {
CLicenseAgreementWnd* g_shown = nullptr;  // UI thread only
}  // namespace

CLicenseAgreementWnd* CLicenseAgreementWnd::Shown() { return g_shown; }

// A failed Create deletes the object and returns 0, while the close button gives 1. The object is
// not touched after ShowModal.
UINT CLicenseAgreementWnd::Run(HWND parent) {
  auto* wnd = new CLicenseAgreementWnd;
  if (!wnd->Create(parent, "", kDialogStyle, 0)) {
    delete wnd;
    return 0;
  }
  wnd->CenterWindow();
  wnd->AttachWindowShadow();
  g_shown = wnd;
  UINT result = wnd->ShowModal();
  g_shown = nullptr;
  return result;
}

}  // namespace install
