/*
 * Builds the adviser card's control tree in code and fills it once from the web service. BuildUI
 * gives the card's fields fixed control names. InitWindow fetches the advisers and hands the first
 * to ShowAdviser, which finds those fields again by name through the paint manager, so the two
 * lists of names must match. DoModal opens the window, and Notify closes it with result 1 when the
 * title row's "btnClose" is clicked.
 */
#include "app/edu_adviser_wnd.h"

#include "service/web_api_obj.h"
#include "app/help_window_title.h"
#include "ui/blocking_call.h"
#include "ui/net_img_ui.h"
#include "userdata/user_obj.h"
#include "ui/z_layout_helpers.h"

namespace {

constexpr DWORD kLabelColor = 0xff333333;
constexpr LONG kReadOnlyKeepSelection = 0x8800;
// The remarks edit uses this style and is the only edit without a fixed width, so it takes
// whatever width its row leaves.
constexpr LONG kMultiLineReadOnly = 0x8804;

// A width of 0 or less leaves the label's width to the layout.
CLabelUI* MakeLabel(const std::string& text, int font, int width, DWORD color) {
  auto* label = new CLabelUI;
  label->SetText(text);
  label->SetFont(font);
  if (width > 0) label->SetFixedWidth(width);
  label->SetTextColor(color);
  return label;
}

// Each edit starts empty with font index 3; a width of 0 or less lets the box size it.
CRichEditUI* MakeEdit(const std::string& name, LONG style, int width) {
  auto* edit = new CRichEditUI;
  edit->SetName(name);
  edit->SetText("");
  edit->SetFont(3);
  edit->SetWinStyle(style);
  if (width > 0) edit->SetFixedWidth(width);
  return edit;
}

// A square of size × size. defaultImage is an image-attribute string that stays shown until a
// later LoadUrl replaces it.
ZNetImgUI* MakeImage(const std::string& name, int size, const std::string& defaultImage) {
  auto* image = new ZNetImgUI(defaultImage);
  image->SetName(name);
  image->SetFixedWidth(size);
  image->SetFixedHeight(size);
  return image;
}

}  // namespace

CMyEduAdviserWnd::CMyEduAdviserWnd() = default;

// Setting schoolIds_ makes InitWindow skip the user's school list even when this vector is empty;
// an empty vector then sends "" as the school list.
CMyEduAdviserWnd::CMyEduAdviserWnd(std::vector<std::int64_t> schoolIds) : schoolIds_(std::move(schoolIds)) {}

CMyEduAdviserWnd::~CMyEduAdviserWnd() = default;

// Example: {101, 205} gives "101", then ",205", so "101,205". An empty vector gives "".
std::string CMyEduAdviserWnd::JoinSchoolIds(const std::vector<std::int64_t>& ids) {
  std::string text;
  for (std::int64_t id : ids) {
    if (!text.empty()) text += ',';
    text += std::to_string(id);
  }
  return text;
}

UINT CMyEduAdviserWnd::DoModal(HWND parent) {
  // If Create fails, nothing is shown and 0 is returned; otherwise the result is ShowModal's,
  // which is 1 after a click on the close button.
  if (!Create(parent, "", kDialogStyle, 0)) return 0;
  CenterWindow();
  AttachImageShadow(CPaintManagerUI::GetResourcePath() + kHelpWindowShadowImage, kHelpWindowShadowSize);
  return ShowModal();
}

CControlUI* CMyEduAdviserWnd::BuildUI() {
  resourcePath = CPaintManagerUI::GetResourcePath();
  auto* root = new ZVerticalBox;
  root->SetBkColor(0xffffffff);
  root->Add(BuildHelpWindowTitleRow(resourcePath, "我的教育顾问", 5));

  auto* body = new ZVerticalBox;
  AddFixedHeightSpace(body, 20);
  auto* card = new ZHorizontalBox;
  card->SetFixedHeight(120);
  AddFixedWidthSpace(card, 30);
  // These names are the keys ShowAdviser looks up. A renamed control silently stays empty, because
  // the setter there skips names it does not find.
  card->Add(MakeImage("ui_ctrl_img_myeduadviserwnd_userphoto", 100,
                      "file='" + resourcePath + "about/myedu_defualtphoto.png'"));
  AddFixedWidthSpace(card, 20);

  auto* details = new ZVerticalBox;
  auto* name = new CLabelUI;
  name->SetName("ui_ctrl_label_myeduadviserwnd_name");
  name->SetFont(6);
  name->SetFixedHeight(25);
  details->Add(name);
  AddFixedHeightSpace(details, 8);
  auto* contacts = new ZHorizontalBox;
  contacts->SetFixedHeight(20);
  contacts->Add(MakeLabel("手机号：", 3, 65, kLabelColor));
  contacts->Add(MakeEdit("ui_ctrl_richedit_myeduadviserwnd_phone", kReadOnlyKeepSelection, 120));
  AddFixedWidthSpace(contacts, 20);
  contacts->Add(MakeLabel("QQ：", 3, 50, kLabelColor));
  contacts->Add(MakeEdit("ui_ctrl_richedit_myeduadviserwnd_QQ", kReadOnlyKeepSelection, 120));
  details->Add(contacts);
  AddFixedHeightSpace(details, 8);
  auto* remarks = new ZHorizontalBox;
  CLabelUI* remarksLabel = MakeLabel("备  注：", 3, 65, kLabelColor);
  remarksLabel->SetFixedHeight(28);
  remarks->Add(remarksLabel);
  CRichEditUI* remarksEdit = MakeEdit("ui_ctrl_richedit_myeduadviserwnd_remarks", kMultiLineReadOnly, 0);
  remarksEdit->SetWordWrap(true);
  remarks->Add(remarksEdit);
  details->Add(remarks);
  AddFixedHeightSpace(details, 5);
  card->Add(details);
  AddFixedWidthSpace(card, 30);
  body->Add(card);

  auto* codePanel = new ZVerticalBox;
  codePanel->SetBkColor(0xffeeeeee);
  AddFixedHeightSpace(codePanel, 70);
  auto* hint = new CLabelUI;
  hint->SetText("扫描下面的二维码图案，加我微信");
  hint->SetFont(3);
  hint->SetTextStyle(DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  hint->SetFixedHeight(30);
  hint->SetTextColor(0xff666666);
  codePanel->Add(hint);
  AddFixedHeightSpace(codePanel, 20);
  auto* codeRow = new ZHorizontalBox;
  codeRow->SetFixedHeight(160);
  AddFlexibleSpace(codeRow);
  // Until the adviser's code arrives, this slot shows the brand logo.
  codeRow->Add(MakeImage("ui_ctrl_img_myeduadviserwnd_QRcode", 160, "file='" + resourcePath + "brandRelatedImage/log.png'"));
  AddFlexibleSpace(codeRow);
  codePanel->Add(codeRow);
  body->Add(codePanel);
  root->Add(body);
  return root;
}

void CMyEduAdviserWnd::InitPaintManager() {
  // The window opens at 700 × 540; the bold 14-px face is added after the standard fonts.
  m_PaintManager.SetInitSize(700, 540);
  AddStandardFonts(m_PaintManager);
  m_PaintManager.AddFont("微软雅黑", 14, true, false, false);
}

void CMyEduAdviserWnd::InitWindow() {
  std::vector<EduAdviserRecord> advisers;
  // The school list may itself be fetched first; both calls wait together.
  ui::RunBlockingCall(GetHWND(), [&] {
    std::vector<std::int64_t> ids;
    // The optional separates "no ids given" (fall back to the user's schools) from an explicitly
    // given list.
    if (schoolIds_) {
      ids = *schoolIds_;
    } else {
      std::vector<SchoolRecord> schools;
      GetUserObj().GetSchoolList(schools);
      for (const SchoolRecord& school : schools) ids.push_back(school.schoolId);
    }
    ZWebApiObj::GetInstance()->GetVpaneAdvisor(advisers, JoinSchoolIds(ids));
  });
  // An empty answer leaves the card with its default pictures; of several advisers, only the first
  // is shown.
  if (!advisers.empty()) ShowAdviser(advisers.front());
}

void CMyEduAdviserWnd::ShowAdviser(const EduAdviserRecord& adviser) {
  // A missing control is skipped rather than dereferenced.
  auto set = [this](const char* name, const std::string& text) {
    if (CControlUI* control = m_PaintManager.FindControl(name)) control->SetText(text);
  };
  set("ui_ctrl_label_myeduadviserwnd_name", adviser.userName);
  set("ui_ctrl_richedit_myeduadviserwnd_phone", adviser.mobile);
  set("ui_ctrl_richedit_myeduadviserwnd_QQ", adviser.qq);
  set("ui_ctrl_richedit_myeduadviserwnd_remarks", adviser.desc);
  // The tooltip repeats the remarks, so the full text shows on hover.
  if (CControlUI* remarks = m_PaintManager.FindControl("ui_ctrl_richedit_myeduadviserwnd_remarks"))
    remarks->SetToolTip(adviser.desc);
  if (auto* photo = dynamic_cast<ZNetImgUI*>(m_PaintManager.FindControl("ui_ctrl_img_myeduadviserwnd_userphoto")))
    photo->LoadUrl(adviser.logo);
  if (auto* code = dynamic_cast<ZNetImgUI*>(m_PaintManager.FindControl("ui_ctrl_img_myeduadviserwnd_QRcode")))
    code->LoadUrl(adviser.qrcode);
}

void CMyEduAdviserWnd::Notify(TNotifyUI& msg) {
  // Only a click on "btnClose", the title row's button, is answered; every other notification is
  // ignored.
  if (msg.sType == UI_NOTIFY_CLICK && msg.pSender && msg.pSender->GetName() == "btnClose") Close(1);
}
