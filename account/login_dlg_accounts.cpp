// ZLoginDlg: the remembered accounts of "LoginConfig.xml" (newest first in
// the account combo, with head image and name), the remembered password
// and head image of each account's settings file, the save after a
// successful sign-in, and deleting an account with its local files.
#include <memory>

#include "account/login_dlg.h"
#include "account/login_rules.h"
#include "platform/toolkit/list.h"
#include "service/web_api_obj.h"
#include "shell/project_module_controller.h"
#include "ui/net_img_ui.h"
#include "ui/z_combo_ui.h"
#include "ui/z_layout_helpers.h"
#include "store/system_setting.h"
#include "userdata/user_obj.h"

namespace {

// Each delete button made in FillAccountCombo gets this same name; the account it removes is told
// apart by its user data, not by its name.
constexpr char kDeleteButtonName[] = "DelIdCmbList_账号组框";

// Every path this file builds (the config file, the image cache folder and the account folders)
// starts from the project module controller's documents folder.
std::string DocumentsProjectFolder() { return CProjectModuleController::GetInstance()->GetDocumentsProjectPath(); }

// The account's local head image from its settings file, which this also
// loads into the user object; the brand's placeholder when there is none.
std::string GetUserHeadImagePath(const std::string& account, const std::string& skin) {
  const std::string placeholder = skin + "brandRelatedImage/log.png";
  // An empty settings path means the account has no settings folder, so the placeholder is
  // returned without loading anything and the user object keeps whatever settings it held before.
  if (GetUserSettingsPath(account).empty()) return placeholder;
  ZUserObj& user = GetUserObj();
  user.LoadSystemSetting(account);
  const std::string local = user.GetSystemSetting().localAvatar;
  return login_rules::ChooseHeadImage(local, placeholder);
}

// A width or height of zero leaves that size unset, so the layout sizes the label; the title and
// the warning lines rely on this.
CLabelUI* MakeLabel(const std::string& text, int width, int height, DWORD color, int font) {
  auto* label = new CLabelUI;
  label->SetText(text);
  if (width > 0) label->SetFixedWidth(width);
  if (height > 0) label->SetFixedHeight(height);
  label->SetTextColor(color);
  label->SetFont(font);
  return label;
}

}  // namespace

std::string ZLoginDlg::LoginConfigPath() { return DocumentsProjectFolder() + "/LoginConfig.xml"; }

// The account list is cleared and reread from the config file on every call, so entries removed
// from the file disappear. After the newest-first sort the front account becomes m_CurrentAccount;
// an empty file leaves m_CurrentAccount as it was.
void ZLoginDlg::LoadAccounts() {
  m_Accounts.clear();
  std::vector<sLoginUser> users;
  LoadLoginUsers(LoginConfigPath(), users);
  login_rules::SortNewestFirst(users);
  // Pointers handed out by FindAccountById and FindAccountByPhone point into these heap objects
  // and become invalid at the next LoadAccounts, which clears the vector.
  for (sLoginUser& user : users) m_Accounts.push_back(std::make_unique<sLoginUser>(std::move(user)));
  if (!m_Accounts.empty()) m_CurrentAccount = *m_Accounts.front();
}

void ZLoginDlg::FillAccountCombo() {
  // The list is reloaded from disk first, so the combo matches what SaveLoginConfig or
  // DeleteAccount has just written.
  LoadAccounts();
  if (!m_pAccountCombo) return;
  m_pAccountCombo->RemoveAll();
  const std::string defaultItemHead = m_sSkinPath + "brandRelatedImage/defUserHead.png";
  for (const auto& account : m_Accounts) {
    auto* item = new CListContainerElementUI;
    item->SetFixedHeight(42);
    // OnAccountItemSelected uses the id in the row's user data to map the selected row back to its
    // account.
    item->SetUserData(account->id);
    auto* row = new ZHorizontalBox;
    row->SetFixedHeight(42);
    AddFixedWidthSpace(row, 10);
    auto* head = new ZNetImgUI(login_rules::ChooseHeadImage(account->headimg, defaultItemHead));
    head->SetName("CControlUI_账号头像");
    head->SetEllipseDrawImage(true);
    head->SetFixedWidth(32);
    head->SetFixedHeight(32);
    head->SetPadding({0, 5, 0, 5});
    // Mouse input is off on the head image and both labels, so a click on them goes to the list
    // row that selects the account.
    head->SetMouseEnabled(false);
    row->Add(head);
    AddFixedWidthSpace(row, 10);
    CLabelUI* name = MakeLabel(account->name, 60, 42, 0xFF333333, 3);
    name->SetAttribute("endellipsis", "true");
    name->SetMouseEnabled(false);
    row->Add(name);
    AddFixedWidthSpace(row, 5);
    CLabelUI* id = MakeLabel(login_rules::DisplayAccount(*account), 80, 42, 0xFF888888, 2);
    id->SetAttribute("endellipsis", "true");
    id->SetMouseEnabled(false);
    row->Add(id);
    AddFixedWidthSpace(row, 5);
    auto* remove = new CButtonUI;
    remove->SetName(kDeleteButtonName);
    remove->SetFixedWidth(42);
    remove->SetFixedHeight(42);
    remove->SetToolTip("删除账号信息");
    // The delete button carries the account id as well; OnDeleteItemClick reads it to know which
    // account to remove.
    remove->SetUserData(account->id);
    const std::string del = m_sSkinPath + "login/del.png";
    // The image holds two 26-pixel states stacked vertically: the top half is the normal state,
    // and the bottom half serves both hot and pushed. Each is drawn into the same 26-by-26 area,
    // inset 8 pixels in the 42-pixel button.
    remove->SetNormalImage("file='" + del + "' dest='8,8,34,34' source='0,0,26,26'");
    remove->SetHotImage("file='" + del + "' dest='8,8,34,34' source='0,26,26,52'");
    remove->SetPushedImage("file='" + del + "' dest='8,8,34,34' source='0,26,26,52'");
    // The handler sits on the button itself, so a click opens the delete confirmation for this
    // row's account without going through the window's Notify.
    remove->OnNotify += {this, [this](void* param) {
                           auto* msg = static_cast<TNotifyUI*>(param);
                           if (msg->sType == "click") OnDeleteItemClick(msg->pSender);
                           return true;
                         }};
    row->Add(remove);
    item->Add(row);
    m_pAccountCombo->Add(item);
  }
  // With no accounts the edit is emptied, focus is set only when the window handle exists, and the
  // combo is disabled so an empty drop-down cannot open.
  if (m_Accounts.empty()) {
    if (m_pAccountEdit) {
      m_pAccountEdit->SetText("");
      if (GetHWND()) m_pAccountEdit->SetFocus();
    }
    m_pAccountCombo->SetEnabled(false);
    return;
  }
  m_pAccountCombo->SetEnabled(true);
  // Row 0 is the newest account, the same one LoadAccounts made current.
  m_pAccountCombo->SelectItem(0, false);
}

void ZLoginDlg::ShowHeadImage(const std::string& path) {
  if (m_pHeadImage) m_pHeadImage->SetBkImage(login_rules::ChooseHeadImage(path, m_sDefaultHeadImage));
}

void ZLoginDlg::EmptyCurrentAccount() { m_CurrentAccount = sLoginUser{}; }

void ZLoginDlg::ShowCurrentAccount() {
  // The remember option is ticked even when no account is current, so a first sign-in is
  // remembered unless the teacher unticks it.
  if (m_pRememberOption) m_pRememberOption->Selected(true);
  if (m_CurrentAccount.id.empty() || !m_pAccountEdit || !m_pPasswordEdit) return;
  m_pAccountEdit->SetText(login_rules::DisplayAccount(m_CurrentAccount));
  // GetUserHeadImagePath also loads this account's settings into the user object, and the password
  // check below reads them, so this call must come first.
  ShowHeadImage(GetUserHeadImagePath(m_CurrentAccount.id, m_sSkinPath));
  // Settings are only those of this account: an id that names no folder
  // loaded none.
  if (GetUserSettingsPath(m_CurrentAccount.id).empty()) return;
  const sSystemSetting settings = GetUserObj().GetSystemSetting();
  if (settings.recordPswd != 0 && !settings.pswd.empty()) ShowPassword(settings.pswd);
}

void ZLoginDlg::OnAccountItemSelected() {
  if (!m_pAccountCombo || !m_pAccountEdit) return;
  const int index = m_pAccountCombo->GetCurSel();
  // A negative GetCurSel means nothing is selected, and a row whose id is no longer in m_Accounts
  // is ignored.
  CControlUI* item = index >= 0 ? m_pAccountCombo->GetItemAt(index) : nullptr;
  if (!item) return;
  sLoginUser* account = FindAccountById(item->GetUserData());
  if (!account) return;
  m_CurrentAccount = *account;
  const std::string shown = login_rules::DisplayAccount(*account);
  m_pAccountCombo->SetToolTip(shown);
  m_pAccountEdit->SetText(shown);
  // The selection reuses the text-change path, so the head image, remember option and password
  // follow the chosen account exactly as if it had been typed.
  OnAccountTextChanged();
}

void ZLoginDlg::OnAccountTextChanged() {
  if (!m_pHeadImage || !m_pAccountEdit || !m_pPasswordEdit || !m_pRememberOption) return;
  m_bRememberedCredentials = true;
  m_pRememberOption->Selected(true);
  m_pPasswordEdit->SetPasswordMode(false);
  std::string text = m_pAccountEdit->GetText();
  sLoginUser* known = FindAccountById(text);
  // Text matching a remembered id or phone is replaced by that account's id. For example, typing
  // the phone of a remembered account with id "1024" makes text "1024", and the remember box
  // follows its rmbpw: ticked only for "1".
  if (!known) known = FindAccountByPhone(text);
  if (known) {
    text = known->id;
    m_pRememberOption->Selected(known->rmbpw == "1");
  }
  // Text that matches no remembered account is used as typed, so a new id still gets its head
  // image looked up.
  const std::string head = GetUserHeadImagePath(text, m_sSkinPath);
  ShowHeadImage(head);
  // Only the id and head image are overwritten here; name, phone and token keep the values of the
  // account that was current before.
  m_CurrentAccount.id = text;
  m_CurrentAccount.headimg = login_rules::ChooseHeadImage(head, m_sDefaultHeadImage);
  // Both an empty text and the account prompt text count as no account.
  if (text.empty() || text == login_rules::kAccountPrompt) {
    ShowPasswordPrompt();
    return;
  }
  const std::string password = ReadSavedPassword(text);
  // An unknown account keeps the box ticked from the start of this method, so a password that
  // ReadSavedPassword finds for it is still shown.
  if (password.empty() || !m_pRememberOption->IsSelected()) {
    ShowPasswordPrompt();
  } else {
    ShowPassword(password);
  }
}

// Both look-ups return the first match, and the list is sorted newest first, so a duplicate id or
// phone resolves to the newer entry.
sLoginUser* ZLoginDlg::FindAccountById(const std::string& id) {
  for (auto& account : m_Accounts)
    if (account->id == id) return account.get();
  return nullptr;
}

sLoginUser* ZLoginDlg::FindAccountByPhone(const std::string& phone) {
  for (auto& account : m_Accounts)
    if (account->PhoneNumber == phone) return account.get();
  return nullptr;
}

void ZLoginDlg::SaveLoginConfig() {
  const bool remember = m_pRememberOption && m_pRememberOption->IsSelected();
  // rmbpw is stored as the one-character string "1" or "0", the form that OnAccountTextChanged
  // compares against.
  m_CurrentAccount.rmbpw.assign(1, remember ? '1' : '0');
  ZUserObj& user = GetUserObj();
  sSystemSetting settings = user.GetSystemSetting();
  settings.recordPswd = remember ? 1 : 0;
  // With the option unticked, the stored password is erased from the settings, not merely left out
  // of the window.
  settings.pswd = remember && m_pPasswordEdit ? m_pPasswordEdit->GetText() : std::string();
  user.SetSystemSetting(settings);
  SetAutoRun(settings.autoRun);
  // The cache folder is set before GetLocalPath is asked for the avatar's local file below.
  ZNetImgUI::SetCacheFolder(DocumentsProjectFolder() + "/10000/img");

  // Only an online sign-in that is not run from a removable disk refreshes the account from the
  // service's user info and writes the settings file. Otherwise only the name and head image are
  // handed to the user object, and the entry keeps the typed id.
  if (!IsRunFromRemovableDisk() && !user.IsOffline()) {
    const sUserInfo info = user.GetUserInfo();
    settings = user.GetSystemSetting();
    // The head image is the cached picture of the teacher's avatar address.
    settings.localAvatar = info.avatar.empty() ? std::string() : ZNetImgUI::GetLocalPath(info.avatar);
    user.SetSystemSetting(settings);
    SetAutoRun(settings.autoRun);
    user.SaveSystemSetting();
    // The numeric user id replaces whatever was typed (for example a phone number), so the saved
    // entry is keyed by id.
    m_CurrentAccount.id = std::to_string(info.userId);
    m_CurrentAccount.name = info.realName;
    m_CurrentAccount.headimg = settings.localAvatar;
    m_CurrentAccount.token = ZWebApiObj::GetInstance()->GetAuthQuery();
  } else {
    user.SetLoginAccount(m_CurrentAccount.name, m_CurrentAccount.headimg);
  }
  // The combo is rebuilt from the file just written, which also resets m_CurrentAccount to the
  // file's newest account.
  SaveLoginUser(LoginConfigPath(), m_CurrentAccount);
  FillAccountCombo();
}

void ZLoginDlg::OnDeleteItemClick(CControlUI* button) {
  if (!button) return;
  // The id stays pending until DeleteAccount runs, and the drop-down is closed so the confirmation
  // panel is not hidden behind it.
  m_sAccountToDelete = button->GetUserData();
  if (m_pConfirmAccountLabel) m_pConfirmAccountLabel->SetText(m_sAccountToDelete);
  if (m_pAccountCombo) m_pAccountCombo->CloseDropDown(true);
  if (m_pConfirmPanel) m_pConfirmPanel->SetVisible(true);
}

void ZLoginDlg::DeleteAccount() {
  // With no id pending, only the panel is hidden and the combo refreshed.
  if (!m_sAccountToDelete.empty()) {
    DeleteLoginUser(LoginConfigPath(), m_sAccountToDelete);
    if (m_pDeleteFilesOption && m_pDeleteFilesOption->IsSelected()) {
      // Only a decimal id names a folder; anything else leaves the disk alone.
      login_rules::DeleteAccountFiles(DocumentsProjectFolder(), m_sAccountToDelete);
      // The files option is unticked after use, so the next deletion starts unticked.
      m_pDeleteFilesOption->Selected(false);
    }
    m_sAccountToDelete.clear();
  }
  if (m_pConfirmPanel) m_pConfirmPanel->SetVisible(false);
  FillAccountCombo();
}

CControlUI* ZLoginDlg::ConfirmDeleteAccount() {
  const std::string& skin = m_sSkinPath;
  // The floating panel covers the whole window at 0,0 and starts hidden until OnDeleteItemClick
  // shows it.
  auto* panel = new ZVerticalBox;
  panel->SetName("ZVerticalBox_删除账号面板");
  panel->SetFloat(true);
  panel->SetFixedXY({0, 0});
  panel->SetFixedWidth(kWidth);
  panel->SetFixedHeight(kHeight);
  panel->SetBkImage(skin + "login/waringBg.png");
  panel->SetVisible(false);

  auto* box = new ZVerticalBox;
  box->SetFloat(true);
  // At x 30 with a width of 260, the box is centred in the 320-pixel window (30 + 260 + 30).
  box->SetFixedXY({30, 170});
  box->SetFixedWidth(260);
  box->SetFixedHeight(220);
  box->SetBkImage("file='" + skin + "login/sure.png' corner='8,8,8,8'");
  AddFixedHeightSpace(box, 20);
  CLabelUI* title = MakeLabel("删除此账号", 0, 30, 0xFF333333, 5);
  title->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  box->Add(title);
  AddFixedHeightSpace(box, 10);
  auto* question = new ZHorizontalBox;
  question->SetFixedHeight(30);
  AddFixedWidthSpace(question, 30);
  question->Add(MakeLabel("你确定删除账号 ", 105, 0, 0xFF333333, 3));
  // The label is kept so that OnDeleteItemClick can write the chosen account id into it.
  m_pConfirmAccountLabel = MakeLabel("", 90, 0, 0xFF19B200, 3);
  m_pConfirmAccountLabel->SetName("CLabelUI_删除账号");
  m_pConfirmAccountLabel->SetAttribute("endellipsis", "true");
  question->Add(m_pConfirmAccountLabel);
  question->Add(MakeLabel("?", 10, 0, 0xFF333333, 4));
  box->Add(question);
  AddFixedHeightSpace(box, 10);
  auto* warning = new ZVerticalBox;
  warning->SetFixedHeight(50);
  for (const char* line : {"删除所有记录文件(包括作业数据", "等),请谨慎操作。"}) {
    CLabelUI* label = MakeLabel(line, 0, 20, 0xFF666666, 2);
    label->SetTextPadding({56, 0, 0, 0});
    warning->Add(label);
  }
  // DeleteAccount reads this option to decide whether the account's local files are deleted too.
  m_pDeleteFilesOption = new COptionUI;
  m_pDeleteFilesOption->SetName("COptionUI_删除文件");
  m_pDeleteFilesOption->SetFloat(true);
  m_pDeleteFilesOption->SetFixedXY({30, 0});
  m_pDeleteFilesOption->SetFixedWidth(210);
  m_pDeleteFilesOption->SetFixedHeight(40);
  const std::string check = skin + "login/ckBox2.png";
  // The check image stacks three 16-pixel states: normal, hot and selected.
  m_pDeleteFilesOption->SetNormalImage("file='" + check + "' dest='0,2,16,18' source='0,0,16,16'");
  m_pDeleteFilesOption->SetHotImage("file='" + check + "' dest='0,2,16,18' source='0,16,16,32'");
  m_pDeleteFilesOption->SetSelectedImage("file='" + check + "' dest='0,2,16,18' source='0,32,16,48'");
  warning->Add(m_pDeleteFilesOption);
  box->Add(warning);
  AddFixedHeightSpace(box, 30);
  auto* buttons = new ZHorizontalBox;
  buttons->SetFixedHeight(30);
  AddFixedWidthSpace(buttons, 60);
  // Both buttons share size, font and colours; they get only a name and text, and no click handler
  // is attached here.
  auto addButton = [&](const char* name, const char* text) {
    auto* button = new CButtonUI;
    button->SetName(name);
    button->SetText(text);
    button->SetFixedWidth(50);
    button->SetFont(5);
    button->SetTextColor(0xFF888888);
    button->SetHotTextColor(0xFF19B200);
    buttons->Add(button);
  };
  addButton("WaringDeleteItem_删除警告框", "删除");
  AddFixedWidthSpace(buttons, 50);
  addButton("WaringDeleteItem_关闭警告框", "取消");
  box->Add(buttons);
  panel->Add(box);
  // The panel is kept so that OnDeleteItemClick and DeleteAccount can show and hide it.
  m_pConfirmPanel = panel;
  return panel;
}
