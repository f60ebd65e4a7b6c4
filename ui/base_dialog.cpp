/*
 * Implements the shared dialog base. Every message goes to the shadow route first, then to the
 * WM_CREATE setup, the maximise refusal, the paint manager and the base window class, in that
 * order. Hit testing turns a press in the caption area into a window drag, unless a pressable
 * control is under it. The default control tree, the title buttons, the standard font table and
 * the two kinds of shadow are built here too.
 */
#include "ui/base_dialog.h"

#include <algorithm>
#include <array>

#include "platform/toolkit/text_util.h"
#include "platform/toolkit/window.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace {

// Controls that take a press themselves, even inside the drag area.
constexpr std::array<const char*, 7> kPressableClasses = {"ButtonUI", "OptionUI",   "TextUI",    "EditUI",
                                                          "ComboUI",  "ComboBoxUI", "RichEditUI"};

// Class names are compared without regard to case.
bool TakesPress(const CControlUI& control) {
  std::string cls = control.GetClass();
  return std::any_of(kPressableClasses.begin(), kPressableClasses.end(),
                     [&](const char* name) { return toolkit::EqualsNoCase(cls, name); });
}

CButtonUI* MakeTitleButton(const std::string& name, const std::string& normal, const std::string& hot) {
  auto* button = new CButtonUI;
  button->SetName(name);
  // Each button is 30 by 28 pixels, inside a title row 30 pixels high.
  button->SetFixedWidth(30);
  button->SetFixedHeight(28);
  button->SetNormalImage(normal);
  button->SetHotImage(hot);
  // A pressed button shows the same image as a hovered one.
  button->SetPushedImage(hot);
  return button;
}

}  // namespace

ZBaseDialog::ZBaseDialog() = default;

ZBaseDialog::~ZBaseDialog() {
  // Destroyed here, while the shadow and this class's handling still exist.
  if (GetHWND()) win::DestroyWindow(GetHWND());
}

const std::vector<int>& ZBaseDialog::StandardFontSizes() {
  // A font's number is its index here, as AddStandardFonts adds the fonts in this order: font 4 is
  // 16 pixels.
  static const std::vector<int> sizes = {10, 12, 13, 14, 16, 18, 20, 24, 30, 50};
  return sizes;
}

void ZBaseDialog::AddStandardFonts(CPaintManagerUI& manager) {
  for (int size : StandardFontSizes()) manager.AddFont("微软雅黑", size, false, false, false);
}

bool ZBaseDialog::RouteThroughShadow(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  return m_shadowRoute.Route(GetHWND(), uMsg, wParam, lParam, lRes);
}

LRESULT ZBaseDialog::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  // The shadow sees each message before any handling below does.
  if (RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  if (uMsg == WM_CREATE) return OnCreateDialog();
  // The low four bits of the system command are masked off before the compare, so any SC_MAXIMIZE
  // request is swallowed unless maximising is allowed.
  if (uMsg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MAXIMIZE && !m_bAllowMaximize) return 0;
  if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

LRESULT ZBaseDialog::OnCreateDialog() {
  SetWindowStyle((GetWindowStyle() & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  m_PaintManager.Init(GetHWND());
  // Left and right are both 0, so the left band in OnNcHitTest is empty and only the top 55 rows
  // act as caption.
  m_PaintManager.SetCaptionRect({0, 0, 0, kCaptionHeight});
  CControlUI* root = BuildUI();
  // After BuildUI, so a subclass may size the window from its tree.
  InitPaintManager();
  m_PaintManager.AttachDialog(root);
  // Registers this dialog for notifications, so its Notify receives the btnClose and btnMin
  // clicks.
  m_PaintManager.AddNotifier(this);
  InitWindow();
  return 0;
}

void ZBaseDialog::OnFinalMessage(HWND hWnd) {
  // Only the manager's hold on this object goes; the owner deletes it.
  WindowImplBase::OnFinalMessage(hWnd);
}

LRESULT ZBaseDialog::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(&pt);
  // The sizing borders win over the caption.
  if (LRESULT border = SizingBorderAt(pt); border != HTCLIENT) return border;
  RECT client = GetClientRect();
  RECT caption = m_PaintManager.GetCaptionRect();
  bool inLeftBand = pt.x >= client.left + caption.left && pt.x < client.left + caption.right;
  bool inTopBand = pt.y >= client.top + caption.top && pt.y < client.top + caption.bottom;
  // With the caption rectangle (0, 0, 0, 55), a press at (200, 30) over a plain layout gives
  // HTCAPTION, but over a button it gives HTCLIENT.
  if (inLeftBand || inTopBand) {
    CControlUI* control = m_PaintManager.FindControl(pt);
    // With no control under the point, the press stays HTCLIENT.
    if (control && !TakesPress(*control)) return HTCAPTION;
  }
  return HTCLIENT;
}

void ZBaseDialog::Notify(TNotifyUI& msg) {
  if (msg.sType == UI_NOTIFY_CLICK && msg.pSender) {
    std::string name = msg.pSender->GetName();
    if (name == "btnClose") {
      Close(IDCANCEL);
      return;
    }
    if (name == "btnMin") {
      SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
      return;
    }
  }
  // Every other notification goes on to the base class.
  WindowImplBase::Notify(msg);
}

CControlUI* ZBaseDialog::BuildUI() {
  auto* root = new CVerticalLayoutUI;
  root->SetInset({1, 1, 1, 1});
  root->SetBkColor(0xffd0e7f4);
  root->Add(BuildTitleRow());
  auto* tab = new CTabLayoutUI;
  tab->SetName("MainWndClientTab");
  tab->SetBkColor(0xffaaaaaa);
  root->Add(tab);
  return root;
}

void ZBaseDialog::InitPaintManager() {
  m_PaintManager.SetInitSize(800, 600);
  m_PaintManager.SetMinInfo(800, 600);
}

CControlUI* ZBaseDialog::BuildTitleRow() {
  // The image paths are built on the instance path, so they are absolute.
  std::string program = CPaintManagerUI::GetInstancePath();
  auto* row = new CHorizontalLayoutUI;
  row->SetFixedHeight(30);
  row->Add(new CControlUI);
  row->Add(MakeTitleButton("btnMin", program + "skin/Images1/Login/btn_min.png",
                           program + "skin/Images1/Login/btn_min_hot.png"));
  row->Add(MakeTitleButton("btnClose", program + "skin/Images1/Login/btn_close.png",
                           program + "skin/Images1/Login/btn_close_hot.png"));
  return row;
}

void ZBaseDialog::AttachShadow() {
  Quartzlib::CShadowWindow::Initialize(CPaintManagerUI::GetInstance());
  m_Shadow.SetSize(5);
  m_Shadow.SetColor(0x646464);
  m_Shadow.SetPosition(0, 0);
  // The shadow calls back through the virtual HandleMessage, so a subclass's override gets these
  // messages as well.
  m_Shadow.Create(GetHWND(), [this](UINT uMsg, WPARAM wParam, LPARAM lParam) { return HandleMessage(uMsg, wParam, lParam); });
}

void ZBaseDialog::AttachImageShadow(const std::string& imagePath, int size) {
  Quartzlib::CShadowWindow::Initialize(CPaintManagerUI::GetInstance());
  m_Shadow.SetImage(size, imagePath);
  m_Shadow.SetPosition(0, 0);
  m_Shadow.Create(GetHWND(), [this](UINT uMsg, WPARAM wParam, LPARAM lParam) { return HandleMessage(uMsg, wParam, lParam); });
}
