/*
 * Builds and drives the resolution chooser. MakeResolutionRows turns the mode groups into list
 * rows, and each ZResolutionItem keeps its mode index as its tag. InitWindow fills the list from
 * the mode source and remembers the start index of the row that matches m_nCurWidth x
 * m_nCurHeight. A row click hands that tag to ApplyResolution, which looks the mode up again in a
 * fresh copy of the modes. Cancel and the close button re-apply the start index before closing,
 * while apply and the close forms in HandleMessage close without switching back.
 */
#include "ui/sel_screen_resolution_wnd.h"

#include <cstdio>

#include "platform/toolkit/text_util.h"
#include "platform/win/window.h"
#include "ui/z_scroll_bar_skin.h"

namespace {

// Compared with wParam in HandleMessage, both for WM_SYSKEYDOWN and for WM_KEYDOWN while the host
// reports Alt held.
constexpr UINT kVkF4 = 0x73;
// A row's text is centred both ways: only one line can be centred
// vertically, and our labels wrap unless told the text is one line.
constexpr DWORD kCenteredEllipsis = 0x8005 | DT_SINGLELINE;  // DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS
// The header's title and hint use this style, without the ellipsis and single-line flags that the
// rows take.
constexpr DWORD kCentered = 0x5;                             // DT_CENTER | DT_VCENTER

// "file='<resource path><file>' source='...'[ corner='...']".
std::string ChooserImage(const std::string& resourcePath, const char* file, const char* source,
                        const char* corner = nullptr) {
  // The resource path is joined with no separator added. For example, ChooserImage("res/",
  // "a.png", "0,0,50,50") gives "file='res/a.png' source='0,0,50,50'", and the corner part is
  // appended only when corner is non-null.
  std::string text = "file='" + resourcePath + file + "' source='" + source + "'";
  if (corner) text += std::string(" corner='") + corner + "'";
  return text;
}

// An empty control of fixed height, which BuildUI places between the sections of the vertical root
// layout.
CControlUI* HeightSpace(int height) {
  auto* space = new CControlUI;
  space->SetFixedHeight(height);
  return space;
}

CControlUI* WidthSpace(int width) {
  auto* space = new CControlUI;
  space->SetFixedWidth(width);
  return space;
}

CLabelUI* CentredLabel(const std::string& text, int font, DWORD style) {
  auto* label = new CLabelUI;
  label->SetText(text);
  label->SetFont(font);
  label->SetTextStyle(style);
  return label;
}

// Apply and cancel share this 100 x 40 shape and font 4. Only their name, label and text colour
// differ here, and BuildUI sets their images afterwards.
CButtonUI* DialogButton(const char* name, const char* text, DWORD textColor) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetFixedWidth(100);
  button->SetFixedHeight(40);
  button->SetText(text);
  button->SetFont(4);
  button->SetTextColor(textColor);
  return button;
}

}  // namespace

// Walks every group's entries in order, so each row carries its entry's own index, not its
// position in the list. Example: groups holding 1024x768 (index 7) and 1920x1080 (index 9), with
// the current size 1920x1080, give the rows "1024 * 768" and "1920 * 1080", selected 1 and
// startIndex 9. With no match both stay -1. With duplicate sizes the last match wins.
ResolutionRows MakeResolutionRows(const std::vector<DisplayModeGroup>& groups, int width, int height) {
  ResolutionRows made;
  for (const DisplayModeGroup& group : groups) {
    for (const DisplayModeEntry& mode : group.entries) {
      char text[48];
      // Two signed longs take at most 20 characters each, so with " * " and the terminator the
      // text fits in 48.
      std::snprintf(text, sizeof text, "%ld * %ld", static_cast<long>(mode.width), static_cast<long>(mode.heightAgain));
      if (mode.width == width && mode.heightAgain == height) {
        // Read before the push_back, so size() is the position of the row about to be added.
        made.selected = static_cast<int>(made.rows.size());
        made.startIndex = mode.index;
      }
      made.rows.push_back({text, mode.index});
    }
  }
  return made;
}

// Returns the first entry in any group whose index matches. The pointer points into groups, so it
// is valid only while the caller's vector lives.
const DisplayModeEntry* FindDisplayMode(const std::vector<DisplayModeGroup>& groups, int index) {
  for (const DisplayModeGroup& group : groups)
    for (const DisplayModeEntry& mode : group.entries)
      if (mode.index == index) return &mode;
  return nullptr;
}

// ---- ZResolutionItem ---------------------------------------------------------

ZResolutionItem::ZResolutionItem(const std::string& text, int index) {
  // Notify recognises row clicks by this name. The tag stores the mode index, which Notify casts
  // back to int for ApplyResolution.
  SetName(kName);
  SetFixedHeight(50);
  SetTag(static_cast<UINT_PTR>(index));
  auto* box = new CHorizontalLayoutUI;
  m_pLabel = CentredLabel(text, 5, kCenteredEllipsis);
  // As high as the row, which a label would not take by itself.
  m_pLabel->SetFixedHeight(50);
  box->Add(m_pLabel);
  Add(box);
}

// ---- CSelScreenResolutionWnd -------------------------------------------------

CSelScreenResolutionWnd::CSelScreenResolutionWnd(desktop::DisplayModeSetter* setter, ModeSource modes)
    : m_setter(setter ? *setter : desktop::SystemDisplayModeSetter()), m_modes(std::move(modes)) {}

CSelScreenResolutionWnd::~CSelScreenResolutionWnd() = default;

std::vector<DisplayModeGroup> CSelScreenResolutionWnd::CopyModes() const {
  return m_modes ? m_modes() : std::vector<DisplayModeGroup>();
}

CControlUI* CSelScreenResolutionWnd::BuildUI() {
  // Stored before anything is built, because every image string below is made from it.
  m_sResourcePath = CPaintManagerUI::GetResourcePath();
  const std::string& res = m_sResourcePath;

  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(0xffffffff);
  root->SetInset({5, 0, 5, 0});
  root->Add(HeightSpace(10));

  auto* header = new CVerticalLayoutUI;
  header->SetFixedHeight(50);
  header->Add(CentredLabel("分辨率设置", 5, kCentered));
  CLabelUI* hint = CentredLabel("*推荐设置分辨率为1920*1080", 4, kCentered);
  hint->SetTextColor(0xffff0000);
  header->Add(hint);
  root->Add(header);
  root->Add(HeightSpace(20));

  auto* listBox = new CVerticalLayoutUI;
  listBox->SetInset({20, 0, 20, 0});
  m_pList = new CListUI;
  m_pList->SetName(kListName);
  // The list shows no column header and only a vertical scroll bar, which SkinVScrollBar skins.
  m_pList->GetHeader()->SetVisible(false);
  m_pList->EnableScrollBar(true, false);
  if (CScrollBarUI* bar = m_pList->GetVerticalScrollBar()) {
    bar->SetFixedWidth(15);
    SkinVScrollBar(bar);
  }
  m_pList->GetList()->SetChildPadding(5);
  const char* rows = "homework/selcurpaper_listitem_bk.png";
  // All three row states come from one 50-wide strip, at source y 0, 50 and 100. The hot and
  // selected colours are set to 0 so that only these images mark those states.
  m_pList->SetItemBkImage(ChooserImage(res, rows, "0,0,50,50", "10,5,10,5"));
  m_pList->SetHotItemImage(ChooserImage(res, rows, "0,50,50,100", "10,5,10,5"));
  m_pList->SetSelectedItemImage(ChooserImage(res, rows, "0,100,50,150", "10,5,38,5"));
  m_pList->SetHotItemBkColor(0);
  m_pList->SetSelectedItemBkColor(0);
  listBox->Add(m_pList);
  root->Add(listBox);
  root->Add(HeightSpace(20));

  auto* buttons = new CHorizontalLayoutUI;
  buttons->SetFixedHeight(70);
  // Empty controls with no fixed width sit before and after the two buttons and the 10-wide gap
  // between them.
  buttons->Add(new CControlUI);
  CButtonUI* apply = DialogButton(kApplyName, "应用", 0xffffffff);
  const char* applyImage = "App/SysButton/btn_bkg_3.png";
  apply->SetNormalImage(ChooserImage(res, applyImage, "0,0,50,25", "5,5,5,5"));
  apply->SetHotImage(ChooserImage(res, applyImage, "0,25,50,50", "5,5,5,5"));
  apply->SetPushedImage(ChooserImage(res, applyImage, "0,50,50,75", "5,5,5,5"));
  buttons->Add(apply);
  buttons->Add(WidthSpace(10));
  CButtonUI* cancel = DialogButton(kCancelName, "取消", 0xff7f7f7f);
  const char* cancelImage = "homework/resolutioncancel.png";
  cancel->SetNormalImage(ChooserImage(res, cancelImage, "0,0,100,40", "5,5,5,5"));
  cancel->SetHotImage(ChooserImage(res, cancelImage, "0,40,100,80", "5,5,5,5"));
  cancel->SetPushedImage(ChooserImage(res, cancelImage, "0,40,100,80", "5,5,5,5"));
  buttons->Add(cancel);
  buttons->Add(new CControlUI);
  root->Add(buttons);

  auto* close = new CButtonUI;
  // Notify treats this name like the cancel button: it re-applies the start resolution and closes
  // with 2.
  close->SetName("btnClose");
  close->SetFloat(true);
  close->SetFixedXY({-5, 5});
  close->SetFixedWidth(30);
  close->SetFixedHeight(30);
  close->SetNormalImage(ChooserImage(res, "App/SysButton/resolutionclose.png", "0,0,30,30"));
  close->SetHotImage(ChooserImage(res, "App/SysButton/close.png", "0,30,30,60"));
  close->SetPushedImage(ChooserImage(res, "App/SysButton/close.png", "0,30,30,60"));
  root->Add(close);
  return root;
}

void CSelScreenResolutionWnd::InitPaintManager() {
  // The window starts at 400 x 500 and cannot be made smaller. The 4 x 4 round corner is what the
  // shadow's outline follows when its parent is a WindowImplBase.
  m_PaintManager.SetInitSize(400, 500);
  m_PaintManager.SetMinInfo(400, 500);
  m_PaintManager.SetRoundCorner(4, 4);
  AddStandardFonts(m_PaintManager);
}

void CSelScreenResolutionWnd::InitWindow() {
  m_PaintManager.SetCaptionRect({0, 0, 0, 35});
  // Requires BuildUI to have made the list. RemoveAll lets a repeated call rebuild the rows from
  // scratch. m_nCurWidth and m_nCurHeight must already hold the screen size, because they pick the
  // selected row and the start index that cancel returns to.
  if (!m_pList) return;
  m_pList->RemoveAll();
  const ResolutionRows made = MakeResolutionRows(CopyModes(), m_nCurWidth, m_nCurHeight);
  for (const ResolutionRow& row : made.rows) m_pList->Add(new ZResolutionItem(row.text, row.index));
  m_nStartIndex = made.startIndex;
  m_pList->SelectItem(made.selected);
}

void CSelScreenResolutionWnd::ApplyResolution(int index) {
  // A start index of -1 (no row matched the size) returns here, so cancel then closes without
  // switching.
  if (index < 0) return;
  // The modes are copied fresh from the source on each call. The pointer found below stays valid
  // because groups lives until the method returns.
  const std::vector<DisplayModeGroup> groups = CopyModes();
  const DisplayModeEntry* mode = FindDisplayMode(groups, index);
  if (!mode) return;
  // The size in force follows the screen: a refused change leaves it.
  std::string error;
  if (!m_setter.SetMode(mode->width, mode->heightAgain, mode->bitsPerPixel, &error)) return;
  m_nCurWidth = mode->width;
  m_nCurHeight = mode->heightAgain;
}

void CSelScreenResolutionWnd::Notify(TNotifyUI& msg) {
  // A null sender gives an empty name, so none of the case-insensitive comparisons below match.
  const std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
  if (msg.sType == UI_NOTIFY_CLICK) {
    if (toolkit::EqualsNoCase(name, "btnClose") || toolkit::EqualsNoCase(name, kCancelName)) {
      // Restores the size the screen had when the list was filled. The window closes with 2
      // whether or not that switch succeeds.
      ApplyResolution(m_nStartIndex);
      Close(2);
    } else if (toolkit::EqualsNoCase(name, kApplyName)) {
      // Apply only closes. The screen already switched on each row click, so 1 keeps whatever size
      // is in force.
      Close(1);
    }
    return;
  }
  if (msg.sType == UI_NOTIFY_ITEMCLICK) {
    if (msg.pSender && toolkit::EqualsNoCase(name, ZResolutionItem::kName)) {
      // The tag set in ZResolutionItem's constructor is the mode index, so a click switches the
      // screen at once.
      ApplyResolution(static_cast<int>(msg.pSender->GetTag()));
      // A new screen size can take the shadow off the screen.
      if (HWND shadow = m_Shadow.GetShadowHwnd()) win::ShowWindow(shadow, SW_SHOW);
    }
    return;
  }
  if (msg.sType == "return") return;
  // Every other notification goes to the base dialog. Only "return" is swallowed above.
  ZBaseDialog::Notify(msg);
}

LRESULT CSelScreenResolutionWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  // When the shadow routing takes the message, its result is returned and none of the checks below
  // run.
  if (RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  // Alt+F4 keeps the resolution in force. Our hosts pass it as a key with
  // Alt held; a window manager that takes it sends the close command.
  const bool altF4 = (uMsg == WM_SYSKEYDOWN && wParam == kVkF4) ||
                     (uMsg == WM_KEYDOWN && wParam == kVkF4 && GetHost() && (GetHost()->GetModifierState() & MK_ALT));
  // All three close forms give 1 without calling ApplyResolution, so the size in force stays. The
  // low four bits of a WM_SYSCOMMAND wParam are masked off because the system uses them
  // internally.
  if (altF4 || (uMsg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE)) {
    Close(1);
    return 0;
  }
  return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}
