// The service selection window; see select_brand_wnd.h.
#include "account/select_brand_wnd.h"

#include <cstdint>
#include <vector>

#include "account/message_wnd.h"
#include "platform/toolkit/ui.h"
#include "ui/blocking_call.h"
#include "ui/z_layout_helpers.h"
#include "ui/z_scroll_bar_skin.h"
#include "ui/skin_image.h"
#include "userdata/user_obj.h"

namespace {

// WS_VISIBLE | WS_POPUPWINDOW | WS_CAPTION | WS_DLGFRAME | WS_CLIPSIBLINGS |
// WS_CLIPCHILDREN; the window is made hidden and shown by its modal loop.
constexpr int kShadowSize = 27;
// Sprite of three 70x60 frames stacked downward (normal, hot, selected), cut in
// BuildServiceOptions by sources 0-60, 60-120 and 120-180 with 15-pixel corners.
constexpr char kOptionImage[] = "Login/brandSelect.png";
// Sprite of three 50x25 frames (normal, hot, pushed) for the OK button.
constexpr char kButtonImage[] = "ClassMgr/combtnbkimage.png";
constexpr DWORD kTextColor = 0xff333333;

// Tags carry the service number through an unsigned pointer-sized value.
UINT_PTR TagOf(std::int32_t service) { return static_cast<UINT_PTR>(static_cast<std::intptr_t>(service)); }
// Undoes TagOf. Because the value passes through intptr_t, a negative service id such as -2 comes
// back as -2.
std::int32_t ServiceOf(UINT_PTR tag) { return static_cast<std::int32_t>(static_cast<std::intptr_t>(tag)); }

}  // namespace

std::string SelectBrandWnd::OptionName(int index) { return "SelectBrandNAME_" + std::to_string(index); }

std::string SelectBrandWnd::RowName(int row) { return "phorshow_" + std::to_string(row); }

SelectBrandWnd::SelectBrandWnd(std::int32_t currentService) : m_nCurrentService(currentService) {}

SelectBrandWnd::~SelectBrandWnd() = default;

// The object frees itself after the base's last handling, which is why it must be made with new
// and left alone once its modal run ends.
void SelectBrandWnd::OnFinalMessage(HWND hWnd) {
  ZBaseDialog::OnFinalMessage(hWnd);
  delete this;
}

void SelectBrandWnd::InitPaintManager() { m_PaintManager.SetInitSize(kWidth, kHeight); }

CControlUI* SelectBrandWnd::BuildUI() {
  // Kept for BuildServiceOptions, which runs later from InitWindow.
  m_sSkinPath = CPaintManagerUI::GetResourcePath();

  auto* root = new ZVerticalBox;
  root->SetBkColor(0xffffffff);
  AddFixedHeightSpace(root, 50);

  auto* title = new CLabelUI;
  title->SetText(kTitle);
  title->SetFixedHeight(30);
  title->SetFont(3);
  title->SetTextColor(kTextColor);
  title->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  root->Add(title);
  AddFixedHeightSpace(root, 15);

  // Left empty here. InitWindow fills it once the paint manager can find it by name.
  auto* options = new ZHorizontalBox;
  options->SetName(kOptionsBox);
  options->SetFixedHeight(160);
  root->Add(options);
  AddFixedHeightSpace(root, 10);

  auto* buttons = new ZHorizontalBox;
  buttons->SetFixedHeight(50);
  AddFlexibleSpace(buttons);
  auto* ok = new CButtonUI;
  ok->SetName(kOkButton);
  ok->SetText("确定");
  ok->SetFont(2);
  ok->SetTextColor(0xffffffff);
  ok->SetFixedWidth(130);
  ok->SetFixedHeight(50);
  const std::string button = m_sSkinPath + kButtonImage;
  ok->SetNormalImage(ImageWithSource(button, "0,0,50,25", "10,10,10,10"));
  ok->SetHotImage(ImageWithSource(button, "0,25,50,50", "10,10,10,10"));
  ok->SetPushedImage(ImageWithSource(button, "0,50,50,75", "10,10,10,10"));
  buttons->Add(ok);
  AddFlexibleSpace(buttons);
  root->Add(buttons);
  return root;
}

void SelectBrandWnd::InitWindow() {
  for (int size : {12, 14, 16, 24}) m_PaintManager.AddFont("微软雅黑", size, false, false, false);
  BuildServiceOptions();
}

void SelectBrandWnd::BuildServiceOptions() {
  auto* box = dynamic_cast<CContainerUI*>(m_PaintManager.FindControl(kOptionsBox));
  if (!box) return;
  // The count is kept so FindSelectedOption can find the options by their index names. With no
  // services nothing is added, and Confirm just closes.
  const std::vector<VpaneServiceRecord> services = GetUserObj().GetServices();
  m_nServiceCount = static_cast<int>(services.size());

  const std::string image = m_sSkinPath + kOptionImage;
  std::vector<COptionUI*> options;
  for (int i = 0; i < m_nServiceCount; ++i) {
    const VpaneServiceRecord& service = services[i];
    auto* option = new COptionUI;
    option->SetName(OptionName(i));
    option->SetText(service.name);
    option->SetToolTip(service.name);
    option->SetTag(TagOf(service.id));
    option->SetGroup(kOptionGroup);
    option->SetAttribute("endellipsis", "true");
    option->SetTextColor(kTextColor);
    option->SetTextPadding({8, 0, 8, 0});
    option->SetNormalImage(ImageWithSource(image, "0,0,70,60", "15,15,40,40"));
    option->SetHotImage(ImageWithSource(image, "0,60,70,120", "15,15,40,40"));
    option->SetSelectedImage(ImageWithSource(image, "0,120,70,180", "15,15,40,40"));
    options.push_back(option);
  }

  // Example: with 3 services there is one row of 140x90 options with flexible space on both sides.
  // With 4 services there are rows of 3 and 1 at 115x70 in a scrolling box.
  if (m_nServiceCount <= kOneRowMax) {
    // One row of large options centred in the box.
    box->SetInset({0, 35, 0, 0});
    AddFlexibleSpace(box);
    for (COptionUI* option : options) {
      AddFixedWidthSpace(box, 10);
      option->SetFixedWidth(140);
      option->SetFixedHeight(90);
      option->SetFont(2);
      box->Add(option);
      AddFixedWidthSpace(box, 10);
    }
    AddFlexibleSpace(box);
  } else {
    auto* rows = new ZVerticalBox;
    rows->SetInset({0, 0, 0, 10});
    rows->SetChildPadding(10);
    rows->SetFixedHeight(160);
    box->Add(rows);
    rows->EnableScrollBar(true, false);
    if (CScrollBarUI* bar = rows->GetVerticalScrollBar()) {
      bar->SetFixedWidth(15);
      SkinVScrollBar(bar, m_sSkinPath + "App/ScrollBar/");
    }
    for (int i = 0; i < m_nServiceCount; ++i) {
      // i / kPerRow picks the row: i = 0..2 go to "phorshow_0" and i = 3 goes to "phorshow_1". A
      // row is made the first time an option needs it and found by name after that.
      const std::string rowName = RowName(i / kPerRow);
      auto* row = dynamic_cast<CContainerUI*>(m_PaintManager.FindSubControlByName(rows, rowName));
      if (!row) {
        row = new ZHorizontalBox;
        row->SetName(rowName);
        row->SetChildPadding(60);
        row->SetInset({75, 0, 20, 0});
        row->SetFixedHeight(70);
        rows->Add(row);
      }
      COptionUI* option = options[i];
      option->SetFixedWidth(115);
      option->SetFixedHeight(70);
      option->SetFont(1);
      row->Add(option);
    }
  }
  // Selected once in the tree, where the group can unselect the others.
  for (COptionUI* option : options) {
    // When no option carries the current service, none starts selected.
    if (ServiceOf(option->GetTag()) == m_nCurrentService) option->Selected(true);
  }
}

COptionUI* SelectBrandWnd::FindSelectedOption() const {
  for (int i = 0; i < m_nServiceCount; ++i) {
    // Searches the index names up to the stored count and returns the first selected option, or
    // null.
    auto* option = dynamic_cast<COptionUI*>(m_PaintManager.FindControl(OptionName(i)));
    if (option && option->IsSelected()) return option;
  }
  return nullptr;
}

void SelectBrandWnd::Confirm() {
  COptionUI* chosen = FindSelectedOption();
  // No service call is made when nothing is picked or the pick is already the service in use, and
  // then no toast is shown either.
  if (chosen && ServiceOf(chosen->GetTag()) != m_nCurrentService) {
    const std::int32_t service = ServiceOf(chosen->GetTag());
    // Any nonzero result counts as success. m_nCurrentService is left as it was because the window
    // closes next.
    const int changed = ui::RunBlocking(GetHWND(), [service] { return GetUserObj().SetSubscribeService(service); });
    ShowToast(changed ? kSucceeded : kFailed);
  }
  Close(1);
}

void SelectBrandWnd::ShowToast(const std::string& text) { CMessageWnd::Show(GetHWND(), text, kToastMs); }

void SelectBrandWnd::Notify(TNotifyUI& msg) {
  // Nothing else is answered: the window has no close or minimise button.
  if (msg.sType == "click" && msg.pSender && msg.pSender->GetName() == kOkButton) Confirm();
}

LRESULT SelectBrandWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  // When the shadow layer consumes the message, its result is returned and the window never sees
  // it.
  if (RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  // The paint manager first, then the dialog's own handling.
  lRes = ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
  // Square corners: the shadow picture around the window draws the edge.
  if (uMsg == WM_SIZE)
    if (IWindowHost* host = GetHost()) host->SetRoundCorner({0, 0});
  return lRes;
}

UINT SelectBrandWnd::DoModal(HWND parent) {
  // The window starts from the user object's current service id. From here on, ShowSelectBrandWnd
  // owns it.
  return ShowSelectBrandWnd(new SelectBrandWnd(GetUserObj().GetCurrentService().id), parent);
}

UINT ShowSelectBrandWnd(SelectBrandWnd* window, HWND parent) {
  if (!window) return 0;
  // Create runs only for a window with no handle yet. If creation fails, no final message will
  // delete the object, so it is deleted here. WS_VISIBLE is removed so the window is not shown
  // before it is centred and shadowed; ShowModal shows it.
  if (!window->GetHWND() && !window->Create(parent, "", kDialogStyle & ~WS_VISIBLE, 0)) {
    delete window;
    return 0;
  }
  window->CenterWindow();
  window->AttachImageShadow(CPaintManagerUI::GetResourcePath() + SelectBrandWnd::kShadowImage, kShadowSize);
  return window->ShowModal();
}
