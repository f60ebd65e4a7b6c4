// ZLoginDlg: the window, its control tree and the sign-in itself.
#include "account/login_dlg.h"

#include "account/login_rules.h"
#include "platform/win/named_mutex.h"
#include "platform/win/window.h"
#include "service/service_answer.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "ui/auto_msg_box.h"
#include "ui/message_box.h"
#include "ui/net_img_ui.h"
#include "ui/blocking_call.h"
#include "ui/z_combo_ui.h"
#include "ui/z_layout_helpers.h"
#include "records/user_info.h"
#include "userdata/user_obj.h"
#include "store/user_relation_db.h"
#include "store/work_records_db.h"

namespace {

constexpr DWORD kLoginWindowStyle = 0x90CF0000;
constexpr DWORD kTextBlack = 0xFF000000;
constexpr DWORD kLinkColor = 0xFF0094D3;
constexpr DWORD kLinkHotColor = 0xFFFF8400;

// "file='<skin><file>' source='...'" with the optional corner and dest.
std::string Image(const std::string& skin, const char* file, const char* source, const char* corner = nullptr,
                  const char* dest = nullptr) {
  // Parts come out in the order file, dest, source, corner, each only when given. For example,
  // Image("s/", "a.png", "0,0,20,20") gives file='s/a.png' source='0,0,20,20'.
  std::string text = "file='" + skin + file + "'";
  if (dest) text += std::string(" dest='") + dest + "'";
  if (source) text += std::string(" source='") + source + "'";
  if (corner) text += std::string(" corner='") + corner + "'";
  return text;
}

CEditUI* MakeEdit(ZLoginDlg* owner, const std::string& name, const std::string& prompt) {
  auto* edit = new CEditUI;
  edit->SetName(name);
  // The tag marks the edit as this dialog's for Notify's mine test, and the message callback sends
  // its key presses to OnMsgCallBack.
  edit->SetTag(reinterpret_cast<UINT_PTR>(owner));
  edit->SetMsgCallBack(owner);
  edit->SetPromptText(prompt);
  edit->SetFont(3);
  edit->SetTextColor(kTextBlack);
  edit->SetDisabledTextColor(kTextBlack);
  return edit;
}

CButtonUI* MakeLink(const std::string& name, const std::string& text) {
  auto* link = new CButtonUI;
  link->SetName(name);
  link->SetText(text);
  link->SetFont(2);
  link->SetFixedWidth(60);
  link->SetTextColor(kLinkColor);
  link->SetHotTextColor(kLinkHotColor);
  return link;
}

CButtonUI* MakeWideButton(ZLoginDlg* owner, const std::string& skin, const std::string& name,
                          const std::string& text, bool withDisabled) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  button->SetTag(reinterpret_cast<UINT_PTR>(owner));
  button->SetFont(4);
  button->SetTextColor(0xFFFFFFFF);
  button->SetDisabledTextColor(0xFFFFFFFF);
  // One strip holds the four 50x25 states stacked in the order normal, hot, pushed, disabled; the
  // 10-pixel corners keep the edges while the middle stretches to the button's size.
  const char* file = "App/SysButton/btn_bkg_3.png";
  button->SetNormalImage(Image(skin, file, "0,0,50,25", "10,10,10,10"));
  button->SetHotImage(Image(skin, file, "0,25,50,50", "10,10,10,10"));
  button->SetPushedImage(Image(skin, file, "0,50,50,75", "10,10,10,10"));
  // Only the sign-in button passes true.
  if (withDisabled) button->SetDisabledImage(Image(skin, file, "0,75,50,100", "10,10,10,10"));
  return button;
}

// Handles stay open for the life of the process: ownership of an account is
// given up only when the process ends.
std::map<std::string, win::NamedMutex>& AccountLocks() {
  // Keyed by lock name. An entry is never removed once made, so a later sign-in of the same
  // account reuses its handle.
  static std::map<std::string, win::NamedMutex> locks;
  return locks;
}

}  // namespace

// m_sDefaultHeadImage is built from m_sSkinPath, so m_sSkinPath must stay declared before it in
// the class for this initialisation order to hold.
ZLoginDlg::ZLoginDlg()
    : m_sSkinPath(CPaintManagerUI::GetResourcePath()),
      m_sDefaultHeadImage(m_sSkinPath + "brandRelatedImage/defHead.png") {}

ZLoginDlg::~ZLoginDlg() {
  // Unregisters only when InitWindow registered and WM_DESTROY has not already unregistered;
  // m_bRegistered keeps this to once.
  if (m_bRegistered) GetUserObj().RemoveRegisteredWindow(GetHWND());
}

bool ZLoginDlg::CreateLoginWindow() {
  // A second call keeps the existing window and does nothing more.
  if (GetHWND()) return true;
  // Shown by the modal loop once centred on the work area.
  if (!Create(nullptr, "", kLoginWindowStyle & ~WS_VISIBLE, 0, CW_USEDEFAULT, CW_USEDEFAULT, kWidth, kHeight))
    return false;
  CenterWindow();
  AttachImageShadow(m_sSkinPath + "login/loginShadow.png", 27);
  return true;
}

int ZLoginDlg::DoModal() {
  // Returns 0 when the window cannot be made. Otherwise it returns m_nResult, which this file sets
  // only to 1, just before a finished sign-in closes the window.
  if (!CreateLoginWindow()) return 0;
  ShowModal();
  return m_nResult;
}

void ZLoginDlg::InitPaintManager() {
  m_PaintManager.SetInitSize(kWidth, kHeight);
  // Fonts take indices in the order added, so SetFont(2) is the 13-size font, SetFont(3) the
  // 14-size and SetFont(4) the 16-size.
  for (int size : {10, 12, 13, 14, 16, 18, 24, 30, 50}) m_PaintManager.AddFont("微软雅黑", size, false, false, false);
}

CControlUI* ZLoginDlg::BuildUI() {
  const std::string& skin = m_sSkinPath;
  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(0xFFFFFFFF);

  // Top area: the brand picture, the title row and the head image.
  auto* top = new ZVerticalBox;
  top->SetFixedHeight(270);
  top->SetBkImage(Image(skin, "login/topbg.png", nullptr, nullptr, "0,0,320,270"));
  AddFixedHeightSpace(top, 5);
  auto* titleRow = new ZHorizontalBox;
  titleRow->SetFixedHeight(20);
  auto* logo = new CLabelUI;
  logo->SetFloat(true);
  logo->SetFixedXY({15, 5});
  logo->SetFixedWidth(150);
  logo->SetFixedHeight(20);
  logo->SetBkImage(skin + "brandRelatedImage/Login_logo.png");
  titleRow->Add(logo);
  AddFlexibleSpace(titleRow);
  auto addTitleButton = [&](const char* name, const char* tip, const char* file) {
    auto* button = new CButtonUI;
    button->SetName(name);
    button->SetToolTip(tip);
    button->SetFixedWidth(20);
    button->SetFixedHeight(20);
    button->SetNormalImage(Image(skin, file, "0,0,20,20"));
    button->SetHotImage(Image(skin, file, "0,20,20,40"));
    button->SetPushedImage(Image(skin, file, "0,20,20,40"));
    titleRow->Add(button);
    AddFixedWidthSpace(titleRow, 5);
  };
  addTitleButton("btnMin", "最小化", "login/loginMini.png");
  addTitleButton("btnClose", "关闭", "login/loginClose.png");
  top->Add(titleRow);
  auto* headPanel = new ZHorizontalBox;
  headPanel->SetName("ZHorizontalBox_Log面板");
  headPanel->SetFloat(true);
  // Floats at a fixed place over the top area rather than in the box flow.
  headPanel->SetFixedXY({92, 118});
  headPanel->SetFixedWidth(137);
  headPanel->SetFixedHeight(137);
  auto* head = new ZNetImgUI(m_sDefaultHeadImage);
  head->SetEllipseDrawImage(true);
  m_pHeadImage = head;
  m_pHeadImage->SetName("CControlUI_头像");
  m_pHeadImage->SetFixedWidth(136);
  m_pHeadImage->SetFixedHeight(136);
  headPanel->Add(m_pHeadImage);
  top->Add(headPanel);
  root->Add(top);

  // Page switcher: 0 input, 1 progress.
  m_pPages = new CTabLayoutUI;
  m_pPages->SetName("CTabLayoutUI_登录页面");
  auto* input = new ZVerticalBox;
  auto* fields = new ZVerticalBox;
  fields->SetFixedHeight(144);
  AddFixedHeightSpace(fields, 24);
  auto* accountRow = new ZHorizontalBox;
  accountRow->SetFixedHeight(45);
  AddFixedWidthSpace(accountRow, 30);
  m_pAccountCombo = new ZComboUI;
  m_pAccountCombo->SetName("loginCmbId");
  // The tag marks the combo as this dialog's, like the edits and buttons.
  m_pAccountCombo->SetTag(reinterpret_cast<UINT_PTR>(this));
  m_pAccountCombo->SetFixedWidth(260);
  m_pAccountCombo->SetFixedHeight(45);
  m_pAccountCombo->SetAttribute("itemendellipsis", "true");
  m_pAccountCombo->SetAttribute("endellipsis", "true");
  m_pAccountCombo->SetDropBoxAttributeList("bkimage=\"file='" + skin +
                                           "report/cmbItembg.png' corner='12,12,12,12'\" vscrollbar=\"true\" "
                                           "bordercolor=\"#ffaaaaaa\" bkcolor=\"#ffffffff\"");
  m_pAccountCombo->SetItemFont(3);
  m_pAccountCombo->SetItemTextPadding({62, 0, 0, 0});
  m_pAccountCombo->SetDropBoxSize({260, 300});
  m_pAccountCombo->SetNormalImage(Image(skin, "login/idEdit.png", "0,0,260,45"));
  m_pAccountCombo->SetHotImage(Image(skin, "login/idEdit.png", "0,45,260,90"));
  m_pAccountCombo->SetFocusedImage(Image(skin, "login/idEdit.png", "0,45,260,90"));
  m_pAccountCombo->SetPushedImage(Image(skin, "login/idEdit.png", "0,90,260,135"));
  m_pAccountCombo->SetSelectedItemBkColor(0xFFE5E5E5);
  m_pAccountCombo->SetHotItemBkColor(0xFFE8F7E5);
  m_pAccountCombo->SetHotItemTextColor(0xFF19B200);
  m_pAccountCombo->SetSelectedItemTextColor(0xFF000000);
  accountRow->Add(m_pAccountCombo);
  // The account edit floats over the combo from x 30 with width 225, so the right 35 of the
  // combo's 260 pixels stay uncovered.
  m_pAccountEdit = MakeEdit(this, "CEditUI_用户账号", login_rules::kAccountPrompt);
  m_pAccountEdit->SetFloat(true);
  m_pAccountEdit->SetFixedXY({30, 0});
  m_pAccountEdit->SetFixedWidth(225);
  m_pAccountEdit->SetFixedHeight(45);
  m_pAccountEdit->SetMaxChar(20);
  m_pAccountEdit->SetTextPadding({40, 0, 1, 0});
  m_pAccountEdit->SetFocusSelAll(true);
  accountRow->Add(m_pAccountEdit);
  fields->Add(accountRow);
  AddFixedHeightSpace(fields, 30);
  auto* passwordRow = new ZHorizontalBox;
  passwordRow->SetFixedHeight(45);
  AddFixedWidthSpace(passwordRow, 30);
  m_pPasswordEdit = MakeEdit(this, "CEditUI_用户密码", login_rules::kPasswordPrompt);
  m_pPasswordEdit->SetFixedWidth(260);
  m_pPasswordEdit->SetFixedHeight(45);
  m_pPasswordEdit->SetNormalImage(Image(skin, "login/pw.png", "0,0,260,45"));
  m_pPasswordEdit->SetHotImage(Image(skin, "login/pw.png", "0,45,260,90"));
  m_pPasswordEdit->SetFocusedImage(Image(skin, "login/pw.png", "0,45,260,90"));
  m_pPasswordEdit->SetTextPadding({40, 0, 30, 0});
  passwordRow->Add(m_pPasswordEdit);
  fields->Add(passwordRow);
  input->Add(fields);
  AddFixedHeightSpace(input, 10);
  auto* optionsRow = new ZHorizontalBox;
  optionsRow->SetFixedHeight(24);
  AddFixedWidthSpace(optionsRow, 30);
  m_pRememberOption = new COptionUI;
  m_pRememberOption->SetName("COptionUI_记住密码");
  m_pRememberOption->SetTag(reinterpret_cast<UINT_PTR>(this));
  m_pRememberOption->SetFixedWidth(100);
  m_pRememberOption->SetFixedHeight(24);
  m_pRememberOption->SetText("记住密码");
  m_pRememberOption->SetFont(2);
  m_pRememberOption->SetTextColor(0xFF666666);
  m_pRememberOption->SetTextPadding({28, 0, 0, 0});
  m_pRememberOption->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  m_pRememberOption->SetNormalImage(Image(skin, "login/ckBox.png", "0,0,24,24", nullptr, "0,0,24,24"));
  m_pRememberOption->SetHotImage(Image(skin, "login/ckBox.png", "0,24,24,48", nullptr, "0,0,24,24"));
  m_pRememberOption->SetSelectedImage(Image(skin, "login/ckBox.png", "0,48,24,72", nullptr, "0,0,24,24"));
  optionsRow->Add(m_pRememberOption);
  AddFixedWidthSpace(optionsRow, 30);
  optionsRow->Add(MakeLink("ui_ctrl_btn_loginwnd_regaccount", "注册账号"));
  AddFixedWidthSpace(optionsRow, 10);
  optionsRow->Add(MakeLink("ui_ctrl_btn_loginwnd_forgetpwd", "找回密码"));
  input->Add(optionsRow);
  AddFixedHeightSpace(input, 2);
  AddFixedHeightSpace(input, 15);
  auto* loginRow = new ZHorizontalBox;
  loginRow->SetFixedHeight(45);
  AddFixedWidthSpace(loginRow, 30);
  m_pLoginButton = MakeWideButton(this, skin, "CButtonUI_登录", "登录", true);
  loginRow->Add(m_pLoginButton);
  AddFixedWidthSpace(loginRow, 30);
  input->Add(loginRow);
  m_pPages->Add(input);

  auto* progress = new ZVerticalBox;
  AddFixedHeightSpace(progress, 45);
  auto* waiting = new CLabelUI;
  waiting->SetName("CLabelUI_正在登录");
  waiting->SetText("正在登录中...");
  waiting->SetFixedHeight(45);
  waiting->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  waiting->SetFont(4);
  waiting->SetTextColor(0xFF333333);
  progress->Add(waiting);
  AddFixedHeightSpace(progress, 105);
  auto* cancelRow = new ZHorizontalBox;
  cancelRow->SetFixedHeight(45);
  AddFixedWidthSpace(cancelRow, 30);
  m_pCancelButton = MakeWideButton(this, skin, "CButtonUI_取消登录", "取消登录", false);
  cancelRow->Add(m_pCancelButton);
  AddFixedWidthSpace(cancelRow, 30);
  progress->Add(cancelRow);
  m_pPages->Add(progress);
  root->Add(m_pPages);

  root->Add(ConfirmDeleteAccount());
  return root;
}

void ZLoginDlg::InitWindow() {
  // Added after InitPaintManager's nine fonts, so it takes the next index. The default font set
  // here serves controls that call no SetFont.
  m_PaintManager.AddFont("Microsoft YaHei", 14, false, false, false);
  m_PaintManager.SetDefaultFont("Microsoft YaHei", 13, false, false, false);
  // The caption rect spans the whole window height, so a press on any empty spot can drag the
  // window.
  m_PaintManager.SetCaptionRect({0, 0, 0, kHeight});
  SetIcon(128);
  // Registered until WM_DESTROY or destruction, and m_bRegistered tracks whether it still is.
  GetUserObj().AddRegisteredWindow(GetHWND());
  m_bRegistered = true;
  // The combo is filled before the current account is shown.
  FillAccountCombo();
  ShowCurrentAccount();
}

LRESULT ZLoginDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  // The shadow helper sees every message first and may consume it.
  if (RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  switch (uMsg) {
    case WM_CREATE:
      // A popup without caption, frame or boxes, whatever it was made with.
      SetWindowStyle((GetWindowStyle() & 0xFF38FFFF) | 0x86000000);
      break;
    case WM_DESTROY:
      if (m_bRegistered) GetUserObj().RemoveRegisteredWindow(GetHWND());
      m_bRegistered = false;
      break;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        Login();
        return 0;
      }
      break;
    case ZUserObj::kMsgLoginSucceeded:
      // A success that arrives after a cancel goes to AbandonLogin. OnLoginSucceeded checks
      // m_bCancelled too, so both message paths end the same way.
      return m_bCancelled ? AbandonLogin() : OnLoginSucceeded();
    case ZUserObj::kMsgLoginEnded:
      // On the ended message, an lParam of -1 means success; any other value is a failure code
      // passed to FailureText.
      if (lParam == -1) return OnLoginSucceeded();
      OnLoginFailed(static_cast<long>(lParam));
      return 0;
    default:
      break;
  }
  return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}

void ZLoginDlg::Notify(TNotifyUI& msg) {
  const std::string name = msg.pSender ? msg.pSender->GetName() : std::string();
  // The sender must carry this dialog's pointer as its tag, as set by MakeEdit, MakeWideButton and
  // BuildUI. Focus and text messages from other controls fall through to the base Notify only.
  const bool mine = msg.pSender && msg.pSender->GetTag() == reinterpret_cast<UINT_PTR>(this);
  if (msg.sType == "click") {
    // Handled clicks return without reaching the base Notify.
    if (name == "CButtonUI_登录") return Login();
    if (name == "CButtonUI_取消登录") return CancelLogin();
    if (name == "WaringDeleteItem_删除警告框") return DeleteAccount();
    if (name == "WaringDeleteItem_关闭警告框") {
      // Closing the warning only hides the confirm panel; nothing is deleted.
      if (m_pConfirmPanel) m_pConfirmPanel->SetVisible(false);
      return;
    }
    if (name == "ui_ctrl_btn_loginwnd_regaccount") return ShowRegisterWnd();
    if (name == "ui_ctrl_btn_loginwnd_forgetpwd") return ShowForgetPasswordWnd();
  } else if (msg.sType == "textchanged" && name == "CEditUI_用户账号" && mine) {
    return OnAccountTextChanged();
  } else if (msg.sType == "setfocus" && mine) {
    if (name == "CEditUI_用户账号") OnAccountSetFocus();
    if (name == "CEditUI_用户密码") OnPasswordSetFocus();
  } else if (msg.sType == "killfocus" && mine) {
    // The account edit needs nothing: edits draw their prompt themselves
    // while empty and unfocused.
    if (name == "CEditUI_用户密码") OnPasswordKillFocus();
  } else if (msg.sType == "itemselect") {
    // Every itemselect, whatever its sender, goes to the account-selection handler.
    OnAccountItemSelected();
  }
  ZBaseDialog::Notify(msg);
}

LRESULT ZLoginDlg::OnMsgCallBack(CControlUI* sender, UINT uMsg, WPARAM wParam, LPARAM) {
  // Anything other than a key-down on one of the two edits returns 1 untouched.
  if (!sender || uMsg != WM_KEYDOWN) return 1;
  const std::string name = sender->GetName();
  if (name != "CEditUI_用户密码" && name != "CEditUI_用户账号") return 1;
  if (wParam == VK_RETURN) {
    Login();
    return 0;
  }
  // Only these key codes count as typing into a field. Any other key, for example code 37, keeps
  // the remembered credentials.
  const bool editing = wParam == 8 || wParam == 46 || (wParam >= 48 && wParam <= 57) ||
                       (wParam >= 65 && wParam <= 90) || (wParam >= 96 && wParam <= 105) ||
                       (wParam >= 186 && wParam <= 192) || (wParam >= 219 && wParam <= 223) ||
                       (wParam >= 225 && wParam <= 231);
  // The first typed key ends the remembered credentials: a remembered
  // password is never mixed with typed text.
  if (editing && m_bRememberedCredentials) {
    m_bRememberedCredentials = false;
    m_CurrentAccount.token.clear();
    if (m_pPasswordEdit) m_pPasswordEdit->SetText("");
  }
  return 1;
}

void ZLoginDlg::OnAccountSetFocus() {
  // The prompt is cleared only when the edit holds it as text. Deselecting the combo and emptying
  // m_CurrentAccount make a typed account start fresh.
  if (m_pAccountEdit->GetText() == login_rules::kAccountPrompt) m_pAccountEdit->SetText("");
  m_pAccountCombo->SelectItem(-1);
  EmptyCurrentAccount();
}

void ZLoginDlg::OnPasswordSetFocus() {
  if (m_pPasswordEdit->GetText() == login_rules::kPasswordPrompt) m_pPasswordEdit->SetText("");
  // Masking is switched on as focus arrives, before anything is typed.
  m_pPasswordEdit->SetPasswordMode(true);
}

void ZLoginDlg::OnPasswordKillFocus() {
  // Only an empty edit drops masking, so its prompt shows in plain text; a typed password stays
  // masked.
  if (m_pPasswordEdit->GetText().empty()) m_pPasswordEdit->SetPasswordMode(false);
}

void ZLoginDlg::SelectPage(int page) {
  if (m_pPages) m_pPages->SelectItem(page);
}

// Masking is switched on before the text is set, so the password is never drawn in plain text.
void ZLoginDlg::ShowPassword(const std::string& password) {
  m_pPasswordEdit->SetPasswordMode(true);
  m_pPasswordEdit->SetText(password);
}

void ZLoginDlg::ShowPasswordPrompt() {
  // With masking off and the text empty, the edit draws its prompt readably.
  m_pPasswordEdit->SetPasswordMode(false);
  m_pPasswordEdit->SetText("");
}

void ZLoginDlg::Login() {
  // Enter while a sign-in runs (the edits are disabled then) does not start
  // a second one.
  if (m_bSignInRunning || !m_pAccountEdit || !m_pPasswordEdit) return;
  // Blanks are removed from the account, while the password is used exactly as typed.
  std::string account = login_rules::RemoveBlanks(m_pAccountEdit->GetText());
  const std::string password = m_pPasswordEdit->GetText();
  // A non-empty refusal from CheckInputs stops here, before any page change or service call.
  if (std::string refusal = login_rules::CheckInputs(account, password); !refusal.empty()) {
    SetInputEnabled(true);
    ShowToast(refusal);
    return;
  }
  // From here the progress page shows. Every early return below calls SetInputEnabled(true), which
  // brings back the input page.
  SelectPage(kProgressPage);
  m_bCancelled = false;
  m_bSignInRunning = true;

  // typed keeps what the teacher entered, for example a phone number, while account may become the
  // user id.
  const std::string typed = account;
  if (login_rules::IsPhoneAccount(account)) {
    const std::string phone = account;
    PhoneAccountInfo request;
    request.mobile = phone;
    std::string answer =
        ui::RunBlocking(GetHWND(), [&request] { return ZWebApiObj::GetInstance()->GetUserByMobile(request); });
    // When the service gives no answer, the sign-in goes on with the phone number itself as the
    // account and as the lock name.
    if (answer == webapi::kCannotConnectTexts.noAnswer) {
      // The sign-in job finds the phone's user in the record of its last
      // online sign-in.
      if (sLoginUser* known = FindAccountByPhone(phone)) {
        known->LastLoginType = "1";
        m_CurrentAccount = *known;
      }
    } else if (answer != "success") {
      m_bSignInRunning = false;
      SetInputEnabled(true);
      ShowToast(login_rules::kPhoneLookupFailedText);
      return;
    } else {
      // For example, a phone that maps to user 12345 signs in, and is locked, as 12345, and a
      // remembered record of that id gets the phone attached.
      account = std::to_string(request.userId);
      if (sLoginUser* known = FindAccountById(account)) {
        known->PhoneNumber = phone;
        known->LastLoginType = "1";
        m_CurrentAccount = *known;
      }
    }
  } else if (sLoginUser* known = FindAccountById(account)) {
    // An id found among the remembered accounts is marked with login type 0. An unknown id leaves
    // m_CurrentAccount as it is.
    known->LastLoginType = "0";
    m_CurrentAccount = *known;
  }

  // When another holder has this account's lock, the sign-in stops and the duplicate-account box
  // is shown.
  if (!TakeAccountLock(account)) {
    m_bSignInRunning = false;
    SetInputEnabled(true);
    ShowDuplicateAccountBox();
    return;
  }
  // The inputs stay disabled until the job's result comes back through HandleMessage.
  SetInputEnabled(false);
  StartSignInJob(account, password, typed);
}

bool ZLoginDlg::TakeAccountLock(const std::string& account) {
  // The name comes from AccountLockName with the project name and the final account, which is the
  // user id after a phone lookup that succeeded.
  const std::string name = login_rules::AccountLockName(CProjectModuleController::GetInstance()->projectname, account);
  auto& locks = AccountLocks();
  auto it = locks.find(name);
  // The mutex is made only once per name and is then kept in AccountLocks.
  if (it == locks.end()) it = locks.emplace(name, win::NamedMutex::Create(name, false)).first;
  // A lock its last holder left behind is free: it is simply taken.
  return it->second.Lock(0) == WAIT_OBJECT_0;
}

LRESULT ZLoginDlg::OnLoginSucceeded() {
  // A success that races a cancel is dropped.
  if (m_bCancelled) return AbandonLogin();
  m_bSignInRunning = false;
  // The login config is saved before the binding check, so it is kept even when binding later
  // fails.
  SaveLoginConfig();
  ZUserObj& user = GetUserObj();
  // Runs from a removable disk and offline runs skip the phone-binding check and close with 1 at
  // once.
  if (IsRunFromRemovableDisk() || user.IsOffline()) {
    m_nResult = 1;
    Close(1);
    return 0;
  }
  // Busy until the binding check is done: no second sign-in meanwhile.
  m_bSignInRunning = true;
  const int bound = ui::RunBlocking(GetHWND(), [] { return ZWebApiObj::GetInstance()->GetBindInfo(); });
  m_bSignInRunning = false;
  // A GetBindInfo answer of 1 closes at once. Otherwise the bind-phone window must return 1, and
  // any other result abandons the sign-in.
  if (bound == 1 || ShowBindPhoneWnd() == 1) {
    m_nResult = 1;
    Close(1);
    return 0;
  }
  // Goes back to the input page with m_bCancelled set, then does the same teardown as a cancelled
  // sign-in.
  SelectPage(kInputPage);
  m_bCancelled = true;
  return AbandonLogin();
}

void ZLoginDlg::OnLoginFailed(long code) {
  m_bSignInRunning = false;
  // The refusal shows over the input page the teacher goes back to.
  SelectPage(kInputPage);
  m_bCancelled = true;
  SetInputEnabled(true);
  // FailureText picks the text from the code and from whether the program runs from a removable
  // disk.
  ShowToast(login_rules::FailureText(code, IsRunFromRemovableDisk()));
}

void ZLoginDlg::CancelLogin() {
  // Nothing here stops the sign-in job. A success message that arrives later finds m_bCancelled
  // set and goes to AbandonLogin.
  m_bSignInRunning = false;
  SelectPage(kInputPage);
  m_bCancelled = true;
  SetInputEnabled(true);
}

void ZLoginDlg::SetInputEnabled(bool enabled) {
  // Enabling always means leaving a sign-in: the input page is shown and m_bCancelled is set, so a
  // late success is dropped.
  if (enabled) {
    SelectPage(kInputPage);
    m_bCancelled = true;
  }
  if (m_pAccountEdit) m_pAccountEdit->SetEnabled(enabled);
  if (m_pPasswordEdit) m_pPasswordEdit->SetEnabled(enabled);
  if (m_pRememberOption) m_pRememberOption->SetEnabled(enabled);
  // With no remembered accounts, the combo's enabled state is left as it is.
  if (m_pAccountCombo && !m_Accounts.empty()) m_pAccountCombo->SetEnabled(enabled);
}

LRESULT ZLoginDlg::AbandonLogin() {
  m_bSignInRunning = false;
  SetInputEnabled(true);
  ZUserObj& user = GetUserObj();
  // Teardown runs in this order: the two databases, then the answer database closed while its
  // section lock is held, then the exit flag before StopWorkThread, and last the class objects.
  CloseUserRelationDb();
  CloseWorkRecordsDb();
  {
    ZLockedDbObj& answers = user.GetAnswerItemDb();
    ZAutoLock lock(&answers.section);
    answers.db.Close();
  }
  user.SetExitFlag(1);
  user.StopWorkThread();
  user.DeleteClassObjects();
  return 0;
}

void ZLoginDlg::ShowToast(const std::string& text) {
  CAutoMsgBox toast;
  // Self-closing notice over this window, lasting kToastMs.
  toast.ShowMessage(text, GetHWND(), kToastMs);
}

void ZLoginDlg::ShowDuplicateAccountBox() {
  ZMessageBoxDlg box;
  // Shown with no parent window.
  box.ShowMessage(nullptr, "提示", login_rules::kDuplicateAccountText, 9);
}

void ZLoginDlg::StartSignInJob(const std::string& account, const std::string& password,
                               const std::string& typedAccount) {
  // The third argument is passed empty. The result comes back to HandleMessage as
  // kMsgLoginSucceeded or kMsgLoginEnded.
  GetUserObj().Login(account, password, std::string(), typedAccount);
}
