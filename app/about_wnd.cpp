/*
 * Builds the About window's controls in code, fills in the brand's texts once the window exists,
 * and closes it on the close button. Open makes the object on the heap and marks it to delete
 * itself. OnFinalMessage then posts that deletion as a task to a hidden message window instead of
 * deleting at once. BuildUI sizes every row with fixed heights to fit the 700 by 540 window set in
 * InitPaintManager. InitWindow finds the empty labels by their names and gives them the brand's
 * texts.
 */
#include "app/about_wnd.h"

#include "platform/win/message.h"
#include "platform/win/version_stamp.h"
#include "platform/win/window.h"
#include "app/help_window_title.h"
#include "shell/project_module_controller.h"
#include "ui/z_layout_helpers.h"

namespace {

// Grey for the version, producer and owner lines; a colour of 0 in AddLabel means the label keeps
// its default text colour.
constexpr DWORD kGreyText = 0xff666666;
constexpr UINT kCentred = DT_CENTER | DT_VCENTER;
constexpr DWORD kPopupStyle = 0x80000000;  // WS_POPUP

// Makes a fixed-height label with centred text and adds it to the box; an empty name leaves it
// unnamed, which suits labels never looked up later.
CLabelUI* AddLabel(CContainerUI* box, const std::string& name, int height, const std::string& text, int font,
                   DWORD color) {
  auto* label = new CLabelUI;
  if (!name.empty()) label->SetName(name);
  label->SetFixedHeight(height);
  label->SetText(text);
  label->SetFont(font);
  if (color) label->SetTextColor(color);
  label->SetTextStyle(kCentred);
  box->Add(label);
  return label;
}

}  // namespace

CAboutWnd::~CAboutWnd() = default;

// With no version stamp the line reads just "Version v".
std::string CAboutWnd::VersionLine() { return "Version v" + win::OwnVersionStamp().value_or(""); }

CAboutWnd* CAboutWnd::Open() {
  auto* window = new CAboutWnd;
  // Set before Create so the window frees itself once it is destroyed; if Create fails, the object
  // is deleted here and null is returned.
  window->deleteWhenDestroyed = true;
  if (!window->Create(nullptr, CProjectModuleController::GetInstance()->GetAboutTitle(), kPopupStyle, 0)) {
    delete window;
    return nullptr;
  }
  // The shadow shows and follows with its window.
  window->ShowWindow(true, true);
  window->CenterWindow();
  return window;
}

void CAboutWnd::OnFinalMessage(HWND hWnd) {
  ZBaseDialog::OnFinalMessage(hWnd);
  // Windows not made through Open keep the flag false and are not deleted here.
  if (!deleteWhenDestroyed) return;
  // The dialog base still uses the object when the destroying message
  // returns, so it goes after that, by a task on this thread.
  static HWND reaper = win::CreateMessageWindow({"CAboutWndReaper", "", nullptr, 0, 0},
                                                [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  // Without a reaper the object is left rather than deleted under the base.
  if (reaper) win::PostTask(reaper, [this] { delete this; });
}

CControlUI* CAboutWnd::BuildUI() {
  // Kept for the shadow image that InitWindow attaches later.
  resourcePath = CPaintManagerUI::GetResourcePath();
  CProjectModuleController& brand = *CProjectModuleController::GetInstance();

  auto* root = new ZVerticalBox;
  root->SetBorderSize(1);
  root->SetBorderColor(0xffe8e8e8);
  root->SetBkColor(0xffffffff);
  root->Add(BuildHelpWindowTitleRow(resourcePath, brand.GetAboutTitle(), 2));

  auto* body = new ZVerticalBox;
  // 35, not 50: with 50 the fixed heights add up to 555 in a 540 window
  // and the bottom lines would be pushed out of it.
  AddFixedHeightSpace(body, 35);
  auto* logoRow = new ZHorizontalBox;
  logoRow->SetFixedHeight(120);
  AddFlexibleSpace(logoRow);
  auto* logo = new CControlUI;
  logo->SetName("ui_ctrl_aboutwnd_logo");
  logo->SetFixedWidth(120);
  logo->SetFixedHeight(120);
  logo->SetBkImage(resourcePath + "brandRelatedImage/about.png");
  logoRow->Add(logo);
  AddFlexibleSpace(logoRow);
  body->Add(logoRow);
  AddFixedHeightSpace(body, 20);
  // The brand name is the only line here using font 1, with the default text colour.
  AddLabel(body, "ui_ctrl_label_aboutwnd_brandname", 25, brand.brandname, 1, 0);
  AddLabel(body, "ui_ctrl_label_aboutwnd_version", 25, VersionLine(), 0, kGreyText);
  AddFixedHeightSpace(body, 20);

  auto* descriptionRow = new ZHorizontalBox;
  descriptionRow->SetFixedHeight(140);
  AddFlexibleSpace(descriptionRow);
  descriptionEdit = new CRichEditUI;
  descriptionEdit->SetName("ui_ctrl_richedit_aboutwnd_description");
  descriptionEdit->SetFixedHeight(140);
  descriptionEdit->SetFixedWidth(620);
  // A paragraph of several lines, centred; read, never edited.
  descriptionEdit->SetMultiLine(true);
  descriptionEdit->SetWordWrap(true);
  descriptionEdit->SetReadOnly(true);
  descriptionEdit->SetEnabled(false);
  descriptionEdit->SetAttribute("align", "center");
  descriptionEdit->SetText(brand.aboutdesc);
  descriptionEdit->SetToolTip(brand.aboutdesc);
  descriptionRow->Add(descriptionEdit);
  AddFlexibleSpace(descriptionRow);
  body->Add(descriptionRow);
  AddFixedHeightSpace(body, 20);

  // Created empty: InitWindow fills it by this exact name, so the names in both methods must stay
  // the same.
  AddLabel(body, "ui_ctrl_multilinelabel_aboutwnd_publiser", 25, "", 2, 0xff000000);
  // Pushes the producer and owner lines down to the bottom of the body.
  AddFlexibleSpace(body);
  AddLabel(body, "ui_ctrl_label_aboutwnd_productor", 20, "", 0, kGreyText);
  // The owner's line is hidden when the brand has no owner; its holder
  // keeps the lines above in their places.
  auto* ownerHolder = new ZVerticalBox;
  ownerHolder->SetFixedHeight(20);
  AddLabel(ownerHolder, "ui_ctrl_label_aboutwnd_copyrightowner", 20, "", 0, kGreyText);
  body->Add(ownerHolder);
  AddFixedHeightSpace(body, 20);
  root->Add(body);
  return root;
}

// These are the sizes the fixed heights in BuildUI are added up against.
void CAboutWnd::InitPaintManager() { m_PaintManager.SetInitSize(700, 540); }

void CAboutWnd::InitWindow() {
  // The three fonts are added in this order; the label font numbers used in BuildUI refer to them
  // by position.
  m_PaintManager.AddFont("微软雅黑", 14, false, false, false);
  m_PaintManager.AddFont("微软雅黑", 20, false, false, false);
  m_PaintManager.AddFont("微软雅黑", 16, false, false, false);
  AttachImageShadow(resourcePath + kHelpWindowShadowImage, kHelpWindowShadowSize);

  CProjectModuleController& brand = *CProjectModuleController::GetInstance();
  if (CControlUI* productor = m_PaintManager.FindControl("ui_ctrl_label_aboutwnd_productor"))
    productor->SetText(brand.copyrightLine);
  if (CControlUI* publisher = m_PaintManager.FindControl("ui_ctrl_multilinelabel_aboutwnd_publiser"))
    publisher->SetText(brand.regpublisher);
  // Null only if BuildUI did not run; the description then keeps its default font.
  if (descriptionEdit) descriptionEdit->SetFont(1);
  if (CControlUI* owner = m_PaintManager.FindControl("ui_ctrl_label_aboutwnd_copyrightowner")) {
    owner->SetText(brand.brandcopyrightowner);
    // An empty owner hides the label, while its 20-pixel holder keeps the space so the lines above
    // stay put.
    owner->SetVisible(!brand.brandcopyrightowner.empty());
  }
}

void CAboutWnd::Notify(TNotifyUI& msg) {
  // Only a click on the control named "btnClose" is handled; all other notices are ignored.
  if (msg.sType == UI_NOTIFY_CLICK && msg.pSender && msg.pSender->GetName() == "btnClose") {
    Close(1);
    // Posted only when the main frame window is found; the About window closes either way.
    if (HWND mainFrame = GetMainFrameWindow())
      win::PostMessage(mainFrame, kMsgAboutClosed, kAboutClosedParam, 0);
  }
}
