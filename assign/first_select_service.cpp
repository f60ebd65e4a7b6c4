/*
 * Builds page 1 of the wizard: a heading, a fixed-width box that scrolls vertically with one
 * option per service, and an OK button. The options come from the user object's service list, read
 * once in the constructor. Every option shares one group, so only one can be selected. Notify
 * records the id of the selected option. Confirm either warns that nothing was chosen or asks the
 * user object to subscribe to that id through a blocking call.
 */
#include "assign/first_select_service.h"

#include <charconv>

#include "assign/wizard_controls.h"
#include "assign/wizard_message.h"
#include "ui/blocking_call.h"
#include "ui/message_box.h"
#include "ui/z_scroll_bar_skin.h"
#include "userdata/user_obj.h"

using wizard_controls::ImageOf;

namespace {

// The box is 850 wide with 20 of inset on each side. Each row opens with a 47 gap, and every
// 140-wide option is followed by another 47 gap, so a row takes 47 + 187 for each option.
constexpr int kOptionWidth = 140;
constexpr int kOptionHeight = 90;
constexpr int kOptionGap = 47;
constexpr int kRowHeight = 100;
constexpr int kRowGap = 10;
constexpr int kBoxWidth = 850;
constexpr int kScrollBarWidth = 15;

// The service id is stored as decimal text in the user data, which ServiceIdOf reads back. The
// three states cut three 70x60 pieces from one picture, stacked at y 0, 60 and 120. The corners
// keep a 15/40 border unstretched when the piece is drawn at 140x90.
COptionUI* NewServiceOption(const VpaneServiceRecord& service, FirstSelectService* page) {
  const std::string picture = CPaintManagerUI::GetResourcePath() + "Login/brandSelect.png";
  auto* option = new COptionUI;
  option->SetName(FirstSelectService::kOptionName);
  option->SetFixedWidth(kOptionWidth);
  option->SetFixedHeight(kOptionHeight);
  option->SetText(service.name);
  option->SetToolTip(service.name);
  option->SetAttribute("endellipsis", "true");
  // A cut name ends inside the frame the picture draws, not on it.
  option->SetTextPadding({10, 0, 10, 0});
  option->SetFont(3);
  option->SetGroup(FirstSelectService::kOptionGroup);
  option->SetTag(reinterpret_cast<UINT_PTR>(page));
  option->SetUserData(std::to_string(service.id));
  option->SetNormalImage(ImageOf(picture, "source='0,0,70,60' corner='15,15,40,40'"));
  option->SetHotImage(ImageOf(picture, "source='0,60,70,120' corner='15,15,40,40'"));
  option->SetSelectedImage(ImageOf(picture, "source='0,120,70,180' corner='15,15,40,40'"));
  return option;
}

CButtonUI* NewOkButton(FirstSelectService* page) {
  CButtonUI* button = wizard_controls::NewForwardButton(FirstSelectService::kOkButtonName, "确定", 120, 3,
                                                        CPaintManagerUI::GetResourcePath());
  button->SetFixedHeight(40);
  button->SetTag(reinterpret_cast<UINT_PTR>(page));
  return button;
}

}  // namespace

FirstSelectService::FirstSelectService() {
  AddFixedHeightSpace(this, 20);
  auto* headingRow = new ZHorizontalBox;
  headingRow->SetFixedHeight(30);
  CLabelUI* heading = NewLabel("请选择您使用的服务", 6, DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0);
  heading->SetFixedHeight(30);  // a label is one line high unless told
  headingRow->Add(heading);
  Add(headingRow);

  auto* middle = new ZHorizontalBox;
  AddFlexibleSpace(middle);
  auto* box = new ZVerticalBox;
  box->SetName(kOptionBoxName);
  box->SetFixedWidth(kBoxWidth);
  // Insets are left, top, right, bottom.
  box->SetInset({20, 30, 20, 30});
  box->EnableScrollBar(true, false);
  if (CScrollBarUI* bar = box->GetVerticalScrollBar()) {
    bar->SetFixedWidth(kScrollBarWidth);
    SkinVScrollBar(bar, CPaintManagerUI::GetResourcePath() + "App/ScrollBar/");
  }
  // The list is read only here. A service added to the user object later has no option until the
  // page is built again.
  BuildOptions(box, GetUserObj().GetServices());
  middle->Add(box);
  AddFlexibleSpace(middle);
  Add(middle);

  auto* buttonRow = new ZHorizontalBox;
  buttonRow->SetFixedHeight(40);
  AddFlexibleSpace(buttonRow);
  buttonRow->Add(NewOkButton(this));
  AddFlexibleSpace(buttonRow);
  Add(buttonRow);
  AddFixedHeightSpace(this, 30);
}

FirstSelectService::~FirstSelectService() {
  if (m_bRegistered && m_pManager) m_pManager->RemoveNotifier(this);
}

// A new row starts at every multiple of kOptionsPerRow, preceded by a kRowGap spacer. Row is
// always set at i == 0 before it is used. With no services, nothing is added and the box stays
// empty.
void FirstSelectService::BuildOptions(CVerticalLayoutUI* box, const std::vector<VpaneServiceRecord>& services) {
  ZHorizontalBox* row = nullptr;
  for (std::size_t i = 0; i < services.size(); ++i) {
    if (i % kOptionsPerRow == 0) {
      AddFixedHeightSpace(box, kRowGap);
      row = new ZHorizontalBox;
      row->SetFixedHeight(kRowHeight);
      AddFixedWidthSpace(row, kOptionGap);
      box->Add(row);
    }
    row->Add(NewServiceOption(services[i], this));
    AddFixedWidthSpace(row, kOptionGap);
  }
}

void FirstSelectService::DoInit() {
  ZVerticalBox::DoInit();
  if (m_pManager && !m_bRegistered) m_bRegistered = m_pManager->AddNotifier(this);
}

// The whole text must parse as one in-range number: "15" gives 15, but "15a" or a value too large
// for 32 bits gives 0. That is the same 0 that Confirm treats as no choice.
std::int32_t FirstSelectService::ServiceIdOf(const std::string& userData) {
  std::int32_t id = 0;
  const char* end = userData.data() + userData.size();
  auto [stop, error] = std::from_chars(userData.data(), end, id);
  return error == std::errc() && stop == end ? id : 0;
}

void FirstSelectService::Notify(TNotifyUI& msg) {
  // Only controls tagged with this page count; the OK button carries the tag too but is dropped by
  // the type and name check.
  if (!msg.pSender || msg.pSender->GetTag() != reinterpret_cast<UINT_PTR>(this)) return;
  if (msg.sType != "selectchanged" || msg.pSender->GetName() != kOptionName) return;
  auto* option = dynamic_cast<COptionUI*>(msg.pSender);
  // A deselection is ignored, so the last selected id stays. A sender that is not a COptionUI
  // still sets the id.
  if (option && !option->IsSelected()) return;
  m_chosenServiceId = ServiceIdOf(msg.pSender->GetUserData());
}

bool FirstSelectService::Confirm() {
  // Without a manager, the warning and the blocking call get a null window.
  const HWND window = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
  if (m_chosenServiceId == 0) {
    ShowWizardMessage(window, kNoChoiceText, MB_FLAG_WARNING);
    return false;
  }
  // A refusal is not reported here: the service in use stays what it was.
  const std::int32_t id = m_chosenServiceId;
  // The id is captured by value, so the call uses the choice made at confirmation even if
  // m_chosenServiceId changes while it runs.
  ui::RunBlocking(window, [id] { return GetUserObj().SetSubscribeService(id); });
  return true;
}
