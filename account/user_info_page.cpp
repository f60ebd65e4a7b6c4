/*
 * Builds and runs the account's "me" page: avatar, name, account, schools, classes, masked bound
 * phone and chosen service, with buttons that open other windows or upload a new avatar. The
 * constructor reads everything from the user object, using the remembered login account's name and
 * avatar when offline or in U-disk mode. DoInit registers the page with its paint manager once and
 * then builds the controls; Notify routes clicks to ChangeAvatar, ChangePassword,
 * OpenSelectBrandWnd or ChangeMobile. Upload callbacks are posted to the paint window and guarded
 * by m_alive. The current task id in m_nUploadTaskId, 0 for none, decides which answer
 * TakeUploadAnswer accepts and reports through kAvatarDoneNotify.
 */
#include "account/user_info_page.h"

#include <filesystem>

#include "account/login_dlg.h"
#include "account/update_mobile_wnd.h"
#include "account/user_info_window_openers.h"
#include "platform/desktop/file_dialog.h"
#include "platform/win/message.h"
#include "service/service_answer.h"
#include "service/web_api_hosts.h"
#include "shell/login_history.h"
#include "shell/project_module_controller.h"
#include "ui/blocking_call.h"
#include "ui/net_img_ui.h"
#include "userdata/user_obj.h"

namespace {

constexpr DWORD kLabelColor = 0xff666666;
constexpr DWORD kInfoLineColor = 0xffeaeaea;
constexpr DWORD kLinkColor = 0xff0e7aff;
constexpr DWORD kLinkHotColor = 0xff2f8cff;
constexpr int kHeaderFontIndex = 4;  // the main frame's 20 px font

template <typename T>
T* Floating(T* control, int x, int y, int width, int height) {
  control->SetFloat(true);
  control->SetFixedXY({x, y});
  control->SetFixedWidth(width);
  control->SetFixedHeight(height);
  return control;
}

}  // namespace

std::string ZUserInfoPage::MaskMobile(const std::string& mobile) { return MaskPhoneNumber(mobile); }

// Joins names with a bare comma: {"A","B"} gives "A,B", and an empty list gives an empty string.
std::string ZUserInfoPage::JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += ",";
    joined += name;
  }
  return joined;
}

ZUserInfoPage::ZUserInfoPage() : m_pUploader(std::make_unique<IUpLoader>()) {
  ZUserObj& user = GetUserObj();
  const sUserInfo info = user.GetUserInfo();
  m_sName = info.realName;
  m_sAccount = std::to_string(info.userId);
  m_sHeadImg = info.avatar;
  // In offline or U-disk mode, m_sHeadImg holds the remembered avatar, which BuildControls treats
  // as a local file path instead of a URL.
  m_bOffline = user.IsOffline() != 0 || user.IsUDiskMode() != 0;
  if (m_bOffline) {
    const sUserInfo remembered = user.GetLoginAccount();
    m_sName = remembered.realName;
    m_sHeadImg = remembered.avatar;
  }
  const VpaneServiceRecord service = user.GetCurrentService();
  m_nServiceId = service.id;
  m_sServiceName = service.name;

  std::vector<SchoolRecord> schools;
  std::vector<ClassRecord> classes;
  auto read = [&] {
    user.GetSchoolList(schools);
    user.RefreshClassList(classes, false);
  };
  // Sign-in has normally filled both lists; only a missing one is asked of
  // the service, and then not on the UI thread.
  if (user.GetSchoolCount() == 0 || user.GetClassCount() == 0)
    ui::RunBlocking(nullptr, read);
  else
    read();
  std::vector<std::string> names;
  for (const SchoolRecord& school : schools) names.push_back(school.schoolName);
  m_sSchools = JoinNames(names);
  names.clear();
  for (const ClassRecord& record : classes) names.push_back(record.className);
  m_sClasses = JoinNames(names);

  // The uploader gets the page as its listener only after all fields are set; the destructor
  // removes it first.
  m_pUploader->RegisterNotify(this);
}

ZUserInfoPage::~ZUserInfoPage() {
  // No notice may reach a page that is going away.
  m_pUploader->UnRegisterNotify(this);
  // The uploader is released right after the page unregisters, so no further callbacks can reach
  // the page.
  m_pUploader.reset();
  // RemoveNotifier runs only if DoInit actually added the page.
  if (m_bRegistered && m_pManager) m_pManager->RemoveNotifier(this);
}

void ZUserInfoPage::DoInit() {
  ZVerticalBox::DoInit();
  // Without a manager nothing is registered. m_bRegistered stops a second DoInit from adding the
  // notifier twice and rebuilding the page.
  if (!m_pManager || m_bRegistered) return;
  m_pManager->AddNotifier(this);
  m_bRegistered = true;
  m_hPaintWnd = m_pManager->GetPaintWindow();
  m_sSkinPath = CPaintManagerUI::GetResourcePath();
  // The fonts are added before BuildControls because the controls use their indexes.
  m_nFont16 = m_pManager->AddFont("微软雅黑", 16, false, false, false);
  m_nFont13 = m_pManager->AddFont("微软雅黑", 13, false, false, false);
  BuildControls();
}

HWND ZUserInfoPage::PageWindow() const { return m_pManager ? m_pManager->GetPaintWindow() : nullptr; }

void ZUserInfoPage::BuildControls() {
  if (m_bBuilt) return;
  m_bBuilt = true;
  SetBkColor(0xffffffff);

  auto* header = new ZHorizontalBox;
  header->SetFixedHeight(70);
  AddFlexibleSpace(header);
  auto* title = new CLabelUI;
  title->SetText("我");
  title->SetFixedWidth(30);
  title->SetFixedHeight(30);
  title->SetPadding({0, 20, 0, 0});
  title->SetFont(kHeaderFontIndex);
  title->SetTextColor(0xff19b200);
  title->SetTextStyle(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  header->Add(title);
  AddFlexibleSpace(header);
  Add(header);
  AddHLine(this, 0xffdbdddd);

  auto* body = new ZVerticalBox;
  body->SetFixedHeight(500);
  auto* row = new ZHorizontalBox;
  row->SetFixedHeight(500);
  AddFlexibleSpace(row);
  auto* column = new ZVerticalBox;
  column->SetFixedWidth(800);
  auto* layout = new ZVerticalBox;

  // Offline, the avatar gets no URL and shows the local file as its background instead.
  m_pAvatar = Floating(new ZNetImgUI(m_sSkinPath + "brandRelatedImage/log.png", m_bOffline ? "" : m_sHeadImg), 90,
                       90, 200, 200);
  m_pAvatar->SetName(kAvatar);
  m_pAvatar->SetEllipseDrawImage(true);
  if (m_bOffline) {
    std::error_code error;
    const bool haveFile = !m_sHeadImg.empty() && std::filesystem::is_regular_file(m_sHeadImg, error);
    // A missing or unreadable local file falls back to the skin's default picture.
    m_pAvatar->SetBkImage(haveFile ? m_sHeadImg : m_sSkinPath + "brandRelatedImage/log.png");
  }
  layout->Add(m_pAvatar);
  // This transparent button lies over the avatar in the same 90,90,200,200 rectangle, so hovering
  // the picture shows head_hot.png and a click asks for a new avatar.
  auto* setAvatar = Floating(new CButtonUI, 90, 90, 200, 200);
  setAvatar->SetName(kSetAvatarButton);
  setAvatar->SetHotImage(m_sSkinPath + "login/head_hot.png");
  setAvatar->SetToolTip("更换头像");
  layout->Add(setAvatar);
  layout->Add(BuildDetails());

  auto* password = Floating(new CButtonUI, 350, 380, 150, 45);
  password->SetName(kChangePasswordButton);
  password->SetText("修改密码");
  password->SetFont(m_nFont16);
  password->SetTextColor(0xffffffff);
  const std::string image = "file='" + m_sSkinPath + "App/SysButton/btn_bkg_3.png' source='";
  password->SetNormalImage(image + "0,0,50,25' corner='10,10,10,10'");
  password->SetHotImage(image + "0,25,50,50' corner='10,10,10,10'");
  password->SetPushedImage(image + "0,50,50,75' corner='10,10,10,10'");
  layout->Add(password);

  column->Add(layout);
  row->Add(column);
  AddFlexibleSpace(row);
  body->Add(row);
  Add(body);
  // A service id below 1 means none has been chosen yet, so only the "choose service" link is
  // shown.
  ShowServiceRow(m_nServiceId >= 1);
}

CControlUI* ZUserInfoPage::BuildDetails() {
  auto* box = Floating(new CContainerUI, 350, 0, 400, 350);
  // Each helper adds its control to box, which the lambdas capture by reference. Rows lie 45
  // pixels apart, with a 1-pixel line between them.
  auto label = [&](const std::string& text, int x, int y, int width) {
    auto* l = Floating(new CLabelUI, x, y, width, 20);
    l->SetText(text);
    l->SetFont(m_nFont13);
    l->SetTextColor(kLabelColor);
    l->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    box->Add(l);
    return l;
  };
  auto edit = [&](const char* name, const std::string& text, int x, int y) {
    auto* e = Floating(new CEditUI, x, y, 150, 25);
    e->SetName(name);
    e->SetText(text);
    e->SetReadOnly(true);
    e->SetFont(m_nFont13);
    e->SetTextColor(kLabelColor);
    box->Add(e);
    return e;
  };
  auto line = [&](int y) {
    auto* l = Floating(new CControlUI, 0, y, 400, 1);
    l->SetBkColor(kInfoLineColor);
    box->Add(l);
  };
  auto link = [&](const char* name, const std::string& text, int x, int y, int width) {
    auto* b = Floating(new CButtonUI, x, y, width, 20);
    b->SetName(name);
    b->SetText(text);
    b->SetFont(m_nFont13);
    b->SetTextColor(kLinkColor);
    b->SetHotTextColor(kLinkHotColor);
    b->SetPushedTextColor(kLinkHotColor);
    b->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    box->Add(b);
    return b;
  };

  label("姓    名:", 2, 105, 80);
  edit(kNameEdit, m_sName, 80, 103);
  line(135);
  label("账    号:", 2, 150, 80);
  edit(kAccountEdit, m_sAccount, 80, 148);
  line(180);
  label("学    校:", 2, 195, 80);
  CLabelUI* schools = label(m_sSchools, 80, 195, 320);
  schools->SetName(kSchoolsLabel);
  schools->SetToolTip(m_sSchools);
  line(225);
  // The class and later rows start at x 0, two pixels left of the first three labels.
  label("班    级:", 0, 240, 80);
  CLabelUI* classes = label(m_sClasses, 80, 240, 320);
  classes->SetName(kClassesLabel);
  classes->SetToolTip(m_sClasses);
  line(270);
  label("已绑定手机号:", 0, 285, 85);
  label(MaskMobile(GetUserObj().GetBoundMobile()), 100, 285, 100)->SetName(kMobileLabel);
  link(kChangeMobileButton, "修改", 210, 285, 50);
  line(315);
  label("我的服务:", 0, 330, 80);
  label(m_sServiceName, 80, 330, 100)->SetName(kServiceNameLabel);
  // The change link and the choose link share the service row; ShowServiceRow keeps only one of
  // them visible.
  link(kChangeServiceButton, "修改", 190, 330, 50);
  link(kChooseServiceButton, "选择服务", 80, 330, 150);
  line(360);
  return box;
}

// Controls are looked up by name through the manager, so this does nothing before DoInit gives the
// page a manager, or for a control that was not found.
void ZUserInfoPage::ShowServiceRow(bool chosen) {
  if (!m_pManager) return;
  if (CControlUI* name = m_pManager->FindControl(kServiceNameLabel)) {
    name->SetText(m_sServiceName);
    name->SetVisible(chosen);
  }
  if (CControlUI* change = m_pManager->FindControl(kChangeServiceButton)) change->SetVisible(chosen);
  if (CControlUI* choose = m_pManager->FindControl(kChooseServiceButton)) choose->SetVisible(!chosen);
}

void ZUserInfoPage::Notify(TNotifyUI& msg) {
  // Only clicks are handled, and names are compared case-sensitively.
  if (msg.sType != "click" || !msg.pSender) return;
  const std::string& name = msg.pSender->GetName();
  if (name == kSetAvatarButton) {
    ChangeAvatar();
  } else if (name == kChangePasswordButton) {
    ChangePassword();
  } else if (name == kChangeServiceButton || name == kChooseServiceButton) {
    OpenSelectBrandWnd();
  } else if (name == kChangeMobileButton) {
    ChangeMobile();
  }
}

void ZUserInfoPage::ChangeAvatar() {
  desktop::FileDialogRequest request;
  request.kind = desktop::FileDialogKind::kOpen;
  request.title = kAvatarDialogTitle;
  request.owner = PageWindow();
  request.filters = {{kAvatarFilterName, kAvatarFilterPatterns}};
  const desktop::FileDialogResult chosen = desktop::ShowFileDialog(request);
  // A cancelled dialog or an empty path leaves any running upload untouched.
  if (!chosen.ok || chosen.path.empty()) return;
  // The upload address ends with the account id, which is the user id as text.
  const std::string url = webapi::UserHost() + kAvatarUploadPath + m_sAccount;
  m_pUploader->StartWork();
  // A previous upload still running is no longer wanted.
  if (m_nUploadTaskId != 0) m_pUploader->Stop(m_nUploadTaskId);
  // The new task id replaces the old one, so answers for the stopped task are ignored later.
  m_nUploadTaskId = m_pUploader->UploadFileToURL(url, chosen.path);
}

void ZUserInfoPage::OnUpLoadFinish(std::int64_t id) {
  // The callback is only posted here; the page's work runs on the paint window's thread. The weak
  // pointer fails to lock once the page's m_alive is gone, so a destroyed page is never touched.
  std::weak_ptr<int> alive = m_alive;
  win::PostTask(m_hPaintWnd, [this, alive, id] {
    if (alive.lock()) TakeUploadAnswer(id);
  });
}

void ZUserInfoPage::OnUpLoadFail(std::int64_t id) {
  std::weak_ptr<int> alive = m_alive;
  win::PostTask(m_hPaintWnd, [this, alive, id] {
    if (!alive.lock()) return;
    // Every failed task is stopped, but only the current one clears the id and reports failure
    // (wParam 0).
    m_pUploader->Stop(id);
    if (id == m_nUploadTaskId) {
      m_nUploadTaskId = 0;
      if (m_pManager) m_pManager->SendNotify(this, kAvatarDoneNotify, 0, 0);
    }
  });
}

void ZUserInfoPage::TakeUploadAnswer(std::int64_t id) {
  // Stale or unknown ids are ignored, as is any id once the task has been cleared.
  if (id != m_nUploadTaskId || id == 0) return;
  std::string answer;
  m_pUploader->GetRespond(id, answer);
  m_pUploader->Stop(id);
  // The task is stopped and cleared before its answer is checked, so each failure path below
  // leaves no current task.
  m_nUploadTaskId = 0;
  auto done = [this](bool ok) {
    if (m_pManager) m_pManager->SendNotify(this, kAvatarDoneNotify, ok ? 1 : 0, 0);
  };
  if (answer.empty()) return done(false);
  webapi::ServiceAnswer read = webapi::ServiceAnswer::Read(answer);
  if (!read.Succeeded()) return done(false);
  const Json::Value* data = read.RequireData();
  // The answer counts only if data is an object with a string "image"; anything else reports
  // failure.
  if (!data || !data->isObject() || !(*data)["image"].isString()) return done(false);
  const std::string image = (*data)["image"].asString();
  if (image.empty()) return done(false);

  m_sHeadImg = image;
  if (m_pAvatar) {
    // An offline page showed the local file as background; the new picture
    // replaces it.
    m_pAvatar->SetBkImage("");
    m_pAvatar->LoadUrl(image);
  }
  const std::string local = ZNetImgUI::GetLocalPath(image);
  // The cached local copy of the new picture is saved both for the login list and, when the
  // account has a settings path, in its own settings.
  UpdateLoginUserHeadImg(ZLoginDlg::LoginConfigPath(), m_sAccount, local);
  const std::string settings = GetUserSettingsPath(m_sAccount);
  if (!settings.empty()) SaveLocalHeadImage(settings, local);
  done(true);
}

void ZUserInfoPage::ChangePassword() {
  const HWND window = PageWindow();
  UserInfoWindowOpeners& open = GetUserInfoWindowOpeners();
  // Answer 1 from the password window leads to a program restart.
  if (open.changePassword(window) == 1) open.restartProgram(window);
}

void ZUserInfoPage::ChangeMobile() {
  if (GetUserInfoWindowOpeners().changeMobile(PageWindow()) != 1 || !m_pManager) return;
  if (CControlUI* label = m_pManager->FindControl(kMobileLabel))
    label->SetText(MaskMobile(GetUserObj().GetBoundMobile()));
}

void ZUserInfoPage::OpenSelectBrandWnd() {
  if (GetUserInfoWindowOpeners().selectService(PageWindow()) != 1) return;
  const VpaneServiceRecord service = GetUserObj().GetCurrentService();
  m_nServiceId = service.id;
  m_sServiceName = service.name;
  // A window that answered 1 has made a choice, whatever its number.
  ShowServiceRow(true);
}
