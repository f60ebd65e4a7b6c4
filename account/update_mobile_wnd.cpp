/*
 * Builds and runs the modal window in which a new phone number is bound to the signed-in account,
 * and masks phone numbers for display. BuildUI, BuildTitle and BuildNotice assemble the layout
 * from code, and Notify routes clicks on the three named buttons to RequestCode, Bind or Close(2)
 * before passing every message on to CAccountFormWnd. RequestCode and Bind both read the phone
 * edit through TypedPhone and ask ZWebApiObj through CallService. A "success" answer to
 * RequestCode starts the SMS button's countdown, which OnTimer advances; a successful Bind stores
 * the number in m_sNewPhone and closes with 1.
 */
#include "account/update_mobile_wnd.h"

#include <cctype>

#include "platform/toolkit/text_util.h"
#include "service/web_api_obj.h"
#include "userdata/user_obj.h"
#include "ui/z_layout_helpers.h"

namespace {

// WS_VISIBLE | WS_POPUPWINDOW | WS_CAPTION | WS_DLGFRAME | WS_CLIPSIBLINGS |
// WS_CLIPCHILDREN; the dialog base takes the caption off again.
constexpr int kRowHeight = 40;

// The service's "success", in whatever case it comes.
bool IsSuccess(const std::string& text) {
  // The comparison lowers only the answer's characters, so "SUCCESS" and "Success" match but a
  // longer answer such as "success." does not.
  static constexpr std::string_view kSuccess = "success";
  if (text.size() != kSuccess.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != kSuccess[i]) return false;
  return true;
}

// Byte offsets at which the code points of UTF-8 text start.
std::vector<std::size_t> CodePointStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  // A UTF-8 continuation byte has the form 10xxxxxx, so every other byte starts a code point;
  // empty text gives an empty list.
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  return starts;
}

}  // namespace

std::string MaskPhoneNumber(const std::string& phone) {
  const std::vector<std::size_t> starts = CodePointStarts(phone);
  const std::size_t count = starts.size();
  // This also covers empty input, where count is 0. With five or fewer code points, keeping three
  // at the front and two at the end would leave nothing to mask.
  if (count <= 5) return phone;
  // For an 11-digit number, starts[3] is 3, so the first three digits are kept, 11 - 5 = 6 stars
  // follow, and substr(starts[9]) adds the last two, giving 11 characters. Because the offsets
  // come from CodePointStarts, multi-byte characters are kept or dropped whole.
  std::string masked = phone.substr(0, starts[3]);
  masked.append(count - 5, '*');
  masked += phone.substr(starts[count - 2]);
  return masked;
}

CUpdateMobileWnd::CUpdateMobileWnd() = default;

void CUpdateMobileWnd::InitPaintManager() {
  m_PaintManager.SetInitSize(kWidth, kHeight);
  AddStandardFonts(m_PaintManager);
}

CControlUI* CUpdateMobileWnd::BuildUI() {
  // The skin path is captured at build time from the paint manager's resource path.
  m_sSkinPath = CPaintManagerUI::GetResourcePath();
  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(0xFFFFFFFF);
  root->Add(BuildTitle());
  root->Add(BuildNotice());
  root->Add(Space(0, 60));

  CVerticalLayoutUI* column = AddCentredColumn(root, 450, 18);
  CHorizontalLayoutUI* phoneRow = MakeFormRow("新手机号：", 90);
  phoneRow->SetFixedHeight(kRowHeight);
  phoneRow->GetItemAt(0)->SetFixedHeight(kRowHeight);
  CEditUI* phone = MakeEdit(kPhoneEdit, 270, kPhonePrompt, 11, true);
  phone->SetFixedHeight(kRowHeight);
  phoneRow->Add(phone);
  column->Add(phoneRow);

  auto* codeRow = new CHorizontalLayoutUI;
  codeRow->SetFixedHeight(kRowHeight);
  // The two spacers (90 + 15) move the code edit to the right inside its row, where the phone row
  // has its label.
  codeRow->Add(Space(90, 0));
  codeRow->Add(Space(15, 0));
  CEditUI* code = MakeEdit(kCodeEdit, 130, kCodePrompt, 6, true);
  code->SetFixedHeight(kRowHeight);
  codeRow->Add(code);
  codeRow->Add(Space(10, 0));
  CButtonUI* sms = MakeSmsButton(kSmsButton, 130);
  sms->SetFixedHeight(kRowHeight);
  codeRow->Add(sms);
  column->Add(codeRow);
  column->Add(Space(0, 10));

  auto* buttons = new CHorizontalLayoutUI;
  buttons->SetFixedHeight(50);
  // These flexible controls on both sides of the buttons share the free width, which keeps the
  // confirm and cancel buttons centred.
  buttons->Add(new CControlUI);
  const std::string blue = "App/SysButton/btn_bkg_3.png";
  CButtonUI* confirm = MakeButton(kConfirmButton, "确定", blue, "0,0,50,25", "0,25,50,50", "0,50,50,75");
  confirm->SetTextColor(0xFFFFFFFF);
  // The disabled frame is the sprite's fourth 25-pixel band (75–100), below the normal, hot and
  // pushed bands.
  confirm->SetDisabledImage(Image(blue, "0,75,50,100", "5,5,5,5"));
  buttons->Add(confirm);
  buttons->Add(Space(40, 0));
  const std::string grey = "App/SysButton/cancle.png";
  CButtonUI* cancel = MakeButton(kCancelButton, "取消", grey, "0,0,80,40", "0,40,80,80", "0,40,80,80");
  cancel->SetTextColor(0xFF7F7F7F);
  buttons->Add(cancel);
  buttons->Add(new CControlUI);
  column->Add(buttons);
  return root;
}

CControlUI* CUpdateMobileWnd::BuildTitle() {
  auto* title = new CVerticalLayoutUI;
  title->SetFixedHeight(kTitleHeight);
  auto* bar = new CHorizontalLayoutUI;
  title->Add(bar);
  CControlUI* border = Space(0, 2);
  border->SetBkColor(0xFFE8E8E8);
  title->Add(border);

  auto* caption = new CLabelUI;
  caption->SetText("更换手机号");
  caption->SetFont(5);
  caption->SetTextPadding({20, 0, 0, 0});
  caption->SetFixedWidth(110);
  caption->SetFixedHeight(kTitleHeight - 2);
  caption->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  bar->Add(caption);
  bar->Add(new CControlUI);

  auto* closeBox = new CVerticalLayoutUI;
  closeBox->SetFixedWidth(40);
  closeBox->Add(new CControlUI);
  auto* close = new CButtonUI;
  close->SetName("btnClose");
  close->SetFixedWidth(30);
  close->SetFixedHeight(30);
  close->SetToolTip("关闭");
  close->SetNormalImage(Image("App/SysButton/sys_close.png", "0,0,30,30"));
  close->SetHotImage(Image("App/SysButton/sys_close.png", "0,30,30,60"));
  close->SetPushedImage(Image("App/SysButton/sys_close.png", "0,30,30,60"));
  closeBox->Add(close);
  closeBox->Add(new CControlUI);
  bar->Add(closeBox);
  return title;
}

CControlUI* CUpdateMobileWnd::BuildNotice() {
  auto* box = new CVerticalLayoutUI;
  box->SetFixedHeight(56);
  auto* notice = new CLabelUI;
  notice->SetName(kNoticeLabel);
  notice->SetFixedHeight(55);
  notice->SetFont(3);
  notice->SetTextColor(0xFFFF7E00);
  notice->SetBkColor(0xFFFFFEE8);
  notice->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The masked number comes from the user object when the notice is built, so this text does not
  // change while the window is open.
  notice->SetText("更换新手机号后，原号码" + MaskPhoneNumber(GetUserObj().GetBoundMobile()) +
                  "将不能再作为登录使用！");
  box->Add(notice);
  CControlUI* border = Space(0, 1);
  border->SetBkColor(0xFFFCEFA9);
  box->Add(border);
  return box;
}

CButtonUI* CUpdateMobileWnd::MakeButton(const char* name, const char* text, const std::string& sprite,
                                        const char* normal, const char* hot, const char* pushed) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  button->SetFont(4);
  button->SetFixedWidth(100);
  button->SetFixedHeight(kRowHeight);
  button->SetPadding({0, 5, 0, 5});
  button->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  button->SetNormalImage(Image(sprite, normal, "5,5,5,5"));
  button->SetHotImage(Image(sprite, hot, "5,5,5,5"));
  button->SetPushedImage(Image(sprite, pushed, "5,5,5,5"));
  return button;
}

void CUpdateMobileWnd::InitWindow() {
  CAccountFormWnd::InitWindow();
  // Only the top kCaptionHeight (40) pixels drag the window. That is less than the 50-pixel title,
  // so the close button row is not entirely drag area.
  m_PaintManager.SetCaptionRect({0, 0, 0, kCaptionHeight});
}

UINT CUpdateMobileWnd::DoModal(HWND parent) {
  // A window that already exists is reused. It is created hidden so that CenterWindow and the
  // shadow are applied before ShowModal shows it, and a failed Create answers 2, the same as
  // cancel.
  if (!GetHWND() && !Create(parent, "", kDialogStyle & ~WS_VISIBLE, 0)) return 2;
  CenterWindow();
  AttachImageShadow(CPaintManagerUI::GetResourcePath() + kShadowImage, kShadowSize);
  return ShowModal();
}

void CUpdateMobileWnd::Notify(TNotifyUI& msg) {
  if (msg.sType == UI_NOTIFY_CLICK && msg.pSender) {
    const std::string name = msg.pSender->GetName();
    if (toolkit::EqualsNoCase(name, kSmsButton)) {
      RequestCode();
    } else if (toolkit::EqualsNoCase(name, kConfirmButton)) {
      Bind();
    } else if (toolkit::EqualsNoCase(name, kCancelButton)) {
      Close(2);
    }
  }
  // The base class sees every message, including the clicks handled above.
  CAccountFormWnd::Notify(msg);
}

// Each timer tick is handed to the shared countdown, which updates the SMS button named here.
void CUpdateMobileWnd::OnTimer(UINT_PTR timerId, DWORD) { TickSmsCountdown(timerId, kSmsButton); }

std::string CUpdateMobileWnd::TypedPhone() {
  CControlUI* edit = m_PaintManager.FindControl(kPhoneEdit);
  std::string phone = edit ? edit->GetText() : std::string();
  // The edit's prompt text counts as empty, so an untouched edit is refused like a blank one.
  if (phone.empty() || phone == kPhonePrompt) {
    ShowToast("手机号不可以为空");
    return {};
  }
  return phone;
}

void CUpdateMobileWnd::RequestCode() {
  const std::string phone = TypedPhone();
  if (phone.empty()) return;
  const std::string result =
      CallService([&] { return ZWebApiObj::GetInstance()->SendVerifyCode(phone, kBindTemplate); });
  // On refusal, the service's own answer text becomes the toast, and the countdown does not start.
  if (!IsSuccess(result)) {
    ShowToast(result);
    return;
  }
  StartSmsCountdown(m_PaintManager.FindControl(kSmsButton));
}

void CUpdateMobileWnd::Bind() {
  const std::string phone = TypedPhone();
  if (phone.empty()) return;
  CControlUI* edit = m_PaintManager.FindControl(kCodeEdit);
  const std::string code = edit ? edit->GetText() : std::string();
  if (code.empty() || code == kCodePrompt) {
    ShowToast("短信验证码不可以为空");
    return;
  }
  // On success the client also keeps the number in the user object.
  const std::string result = CallService([&] { return ZWebApiObj::GetInstance()->BindMobile(code, phone); });
  if (!IsSuccess(result)) {
    // Unlike RequestCode, a refused binding shows a fixed message rather than the service's
    // answer.
    ShowToast("绑定失败！");
    return;
  }
  ShowToast("绑定成功！");
  // The number is stored before Close(1), so GetNewPhone holds it once DoModal returns 1.
  m_sNewPhone = phone;
  Close(1);
}
