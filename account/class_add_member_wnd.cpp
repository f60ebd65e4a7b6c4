/*
 * Builds the teacher's add-student window in code and runs its two ways of adding a student.
 * BuildUI assembles a title row, two grouped options and a tab layout of three pages, and
 * InitWindow then selects the look-up page. A search posts a request pack to the window's own
 * queue: OnPackFinish calls the service on the worker and posts the result to the handle kept in
 * m_hResultWindow, and HandleMessage passes it to OnSearchResult, which drops any result whose
 * serial is no longer the latest. Adding a found student, or registering a new one, calls the
 * service through ui::RunBlocking and then posts the new member to the main frame.
 */
#include "account/class_add_member_wnd.h"

#include <algorithm>
#include <memory>

#include "account/message_wnd.h"
#include "account/window_result.h"
#include "platform/win/message.h"
#include "service/web_api_obj.h"
#include "shell/helpers_text.h"
#include "shell/project_module_controller.h"
#include "ui/auto_msg_box.h"
#include "ui/blocking_call.h"
#include "ui/message_box.h"
#include "ui/net_img_ui.h"
#include "ui/z_layout_helpers.h"
#include "userdata/user_obj.h"

namespace {

// Grey marks the account hint and the name field's empty state; black marks real text. Notify's
// focus handlers switch between the two.
constexpr DWORD kHintColor = 0xFFA7A6AA;
constexpr DWORD kTypedColor = 0xFF000000;
constexpr DWORD kDividerColor = 0xFFDDDDDD;
// ShowToast and ShowDone stay up for 1000 ms; warnings that close themselves stay up for 1500 ms.
constexpr UINT kMemberToastMs = 1000;
constexpr UINT kMemberWarningMs = 1500;
// Service calls return exactly this string on success; any other string is shown to the teacher as
// the reason.
constexpr char kMemberSuccessMsg[] = "success";
// Both options share this group, so selecting one clears the other.
constexpr char kTypeGroup[] = "classaddmemberwnd_addmembertype_group";

// These indices must follow the order in which BuildUI adds the pages to the tab layout.
enum Page { kLookupPage = 0, kNewAccountPage = 1, kSuccessPage = 2 };

// A width or height of 0 or less leaves that side free for the layout to stretch, so
// MemberSpace(20, 0) is a 20 px gap as tall as its row.
CControlUI* MemberSpace(int width, int height) {
  auto* space = new CControlUI;
  if (width > 0) space->SetFixedWidth(width);
  if (height > 0) space->SetFixedHeight(height);
  return space;
}

// A width of 0 or less leaves the label's width to the layout.
CLabelUI* MakeLabel(const std::string& text, int width, int font, UINT style) {
  auto* label = new CLabelUI;
  label->SetText(text);
  if (width > 0) label->SetFixedWidth(width);
  label->SetFont(font);
  label->SetTextStyle(style);
  return label;
}

// A horizontal line as the bottom border of what stands above it.
CControlUI* Divider(int thickness) {
  CControlUI* line = MemberSpace(0, thickness);
  line->SetBkColor(kDividerColor);
  return line;
}

// Only ASCII spaces are removed, so "王 小明" becomes "王小明", while tabs and full-width spaces stay.
std::string WithoutSpaces(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

}  // namespace

// Makes this window the queue's owner, so its OnPackFinish receives each finished request.
CClassAddMemberWnd::CClassAddMemberWnd() { m_Queue.SetOwner(this); }

CClassAddMemberWnd::~CClassAddMemberWnd() {
  // The worker reads nothing of the window but its handle; it still ends
  // before the members go.
  m_Queue.StopWorkThread();
}

// An existing window is reused. WS_VISIBLE is cleared so the window is not seen before it is
// centred and shadowed, and 0 is returned when creation fails.
UINT CClassAddMemberWnd::DoModal(const std::string&, HWND parent) {
  if (!GetHWND() && !Create(parent, "", kDialogStyle & ~WS_VISIBLE, 0)) return 0;
  CenterWindow();
  AttachImageShadow(m_sSkinPath + "ClassMgr/addmeberwnd.png", 27);
  return ShowModal();
}

CControlUI* CClassAddMemberWnd::Find(const std::string& name) const {
  return const_cast<CPaintManagerUI&>(m_PaintManager).FindControl(name);
}

// ---- Building ---------------------------------------------------------------------

void CClassAddMemberWnd::InitPaintManager() {
  // The window opens at kWidth x kHeight, 470 x 290.
  m_PaintManager.SetInitSize(kWidth, kHeight);
  for (int size : {10, 12, 13, 14, 16, 18, 24, 20, 30}) m_PaintManager.AddFont("微软雅黑", size, false, false, false);
}

// Builds a skin image attribute; with skin path "S/", Image("a.png", "0,0,30,30") gives
// "file='S/a.png' source='0,0,30,30'". A null source or corner is left out.
std::string CClassAddMemberWnd::Image(const std::string& file, const char* source, const char* corner) const {
  std::string image = "file='" + m_sSkinPath + file + "'";
  if (source) image += std::string(" source='") + source + "'";
  if (corner) image += std::string(" corner='") + corner + "'";
  return image;
}

// The four states cut successive 25 px strips from one image: normal 0–25, hot 25–50, pushed
// 50–75, disabled 75–100. A width or height of 0 is left to the layout.
CButtonUI* CClassAddMemberWnd::MakeBlueButton(const std::string& name, const std::string& text, int width,
                                              int height) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  if (width > 0) button->SetFixedWidth(width);
  if (height > 0) button->SetFixedHeight(height);
  button->SetFont(4);
  button->SetTextColor(0xFFFFFFFF);
  button->SetDisabledTextColor(0xFF666666);
  const std::string file = "App/SysButton/btn_bkg_3.png";
  button->SetNormalImage(Image(file, "0,0,50,25", "5,5,5,5"));
  button->SetHotImage(Image(file, "0,25,50,50", "5,5,5,5"));
  button->SetPushedImage(Image(file, "0,50,50,75", "5,5,5,5"));
  button->SetDisabledImage(Image(file, "0,75,50,100", "5,5,5,5"));
  return button;
}

// Hot and focused use the same strip, so a focused edit looks like a hovered one.
CEditUI* CClassAddMemberWnd::MakeBorderedEdit(const std::string& name, int width) {
  auto* edit = new CEditUI;
  edit->SetName(name);
  edit->SetFixedWidth(width);
  edit->SetFont(3);
  edit->SetTextPadding({10, 0, 5, 0});
  const std::string file = "App/SysButton/edit_border.png";
  edit->SetNormalImage(Image(file, "0,0,270,45", "5,5,5,5"));
  edit->SetHotImage(Image(file, "0,45,270,90", "5,5,5,5"));
  edit->SetFocusedImage(Image(file, "0,45,270,90", "5,5,5,5"));
  return edit;
}

CControlUI* CClassAddMemberWnd::BuildUI() {
  // The skin path is read first because Image() and the photo's default picture both build on it.
  m_sSkinPath = CPaintManagerUI::GetResourcePath();
  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(0xFFFFFFFF);

  auto* title = new CHorizontalLayoutUI;
  title->SetFixedHeight(48);
  title->Add(MemberSpace(20, 0));
  title->Add(MakeLabel("添加学生", 0, 4, DT_LEFT | DT_SINGLELINE | DT_VCENTER));
  auto* closeColumn = new CVerticalLayoutUI;
  closeColumn->SetFixedWidth(40);
  // The flexible spaces above and below centre the 30 px close button in its 40 px column.
  AddFlexibleSpace(closeColumn);
  auto* close = new CButtonUI;
  close->SetName(kCloseName);
  close->SetFixedWidth(30);
  close->SetFixedHeight(30);
  close->SetToolTip("关闭");
  close->SetNormalImage(Image("App/SysButton/sys_close.png", "0,0,30,30"));
  close->SetHotImage(Image("App/SysButton/sys_close.png", "0,30,30,60"));
  closeColumn->Add(close);
  AddFlexibleSpace(closeColumn);
  title->Add(closeColumn);
  root->Add(title);
  root->Add(Divider(2));
  root->Add(MemberSpace(0, 20));

  auto* tabs = new CHorizontalLayoutUI;
  tabs->SetFixedHeight(36);
  tabs->Add(MemberSpace(30, 0));
  auto* tabBox = new CVerticalLayoutUI;
  auto* options = new CHorizontalLayoutUI;
  options->SetChildPadding(10);
  // The options only get their group here; InitWindow selects the first one once the window
  // exists.
  for (const auto& [name, text] : {std::pair{kExistingOptionName, "已有账号"}, std::pair{kNewOptionName, "新建账号"}}) {
    auto* option = new COptionUI;
    option->SetName(name);
    option->SetGroup(kTypeGroup);
    option->SetText(text);
    option->SetFixedWidth(100);
    option->SetFont(3);
    option->SetTextColor(0xFF666666);
    option->SetSelectedTextColor(0xFF000000);
    option->SetNormalImage(Image("ClassMgr/addmember_tab.png", "0,36,100,72", "5,5,5,5"));
    option->SetHotImage(Image("ClassMgr/addmember_tab.png", "0,72,100,108", "5,5,5,5"));
    option->SetSelectedImage(Image("ClassMgr/addmember_tab.png", "0,0,100,36", "5,5,5,5"));
    options->Add(option);
  }
  AddFlexibleSpace(options);
  tabBox->Add(options);
  tabBox->Add(Divider(2));
  tabs->Add(tabBox);
  tabs->Add(MemberSpace(30, 0));
  root->Add(tabs);

  // Named so that ShowPage can find it; the pages are added in Page order.
  auto* pages = new CTabLayoutUI;
  pages->SetName(kPagesName);
  pages->Add(BuildLookupPage());
  pages->Add(BuildNewAccountPage());
  pages->Add(BuildSuccessPage());
  root->Add(pages);
  return root;
}

CControlUI* CClassAddMemberWnd::BuildLookupPage() {
  auto* page = new CVerticalLayoutUI;
  page->SetInset({30, 0, 30, 20});
  page->Add(MemberSpace(0, 30));
  auto* search = new CHorizontalLayoutUI;
  search->SetFixedHeight(40);
  m_pAccountEdit = MakeBorderedEdit(kAccountEditName, 300);
  // The edit starts on the grey hint, which the focus handlers clear and restore.
  m_pAccountEdit->SetText(kAccountHint);
  m_pAccountEdit->SetTextColor(kHintColor);
  search->Add(m_pAccountEdit);
  search->Add(MemberSpace(10, 0));
  search->Add(MakeBlueButton(kSearchButtonName, "查找", 0, 0));
  page->Add(search);
  page->Add(MemberSpace(0, 20));

  auto* found = new CHorizontalLayoutUI;
  found->SetName(kFoundRowName);
  found->SetFixedHeight(40);
  // The found row and its add box stay hidden until OnSearchResult has a user to show.
  found->SetVisible(false);
  // The default photo shows until LoadUrl replaces it with the found user's avatar.
  m_pPhoto = new ZNetImgUI(m_sSkinPath + "ClassMgr/addmember_defaultphoto.png");
  m_pPhoto->SetFixedWidth(40);
  m_pPhoto->SetFixedHeight(40);
  m_pPhoto->SetEllipseDrawImage(true);
  found->Add(m_pPhoto);
  found->Add(MemberSpace(10, 0));
  m_pFoundName = MakeLabel("", 0, 3, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  m_pFoundName->SetName(kFoundNameLabel);
  found->Add(m_pFoundName);
  found->Add(MemberSpace(10, 0));
  auto* addBox = new CVerticalLayoutUI;
  addBox->SetName(kAddBoxName);
  addBox->SetFixedWidth(70);
  addBox->SetVisible(false);
  AddFlexibleSpace(addBox);
  CButtonUI* add = MakeBlueButton(kAddButtonName, "+ 添加", 70, 30);
  add->SetFont(3);
  addBox->Add(add);
  AddFlexibleSpace(addBox);
  found->Add(addBox);
  page->Add(found);

  CLabelUI* status = MakeLabel("查找中...", 0, 1, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  status->SetName(kStatusName);
  status->SetFixedHeight(50);
  status->SetTextColor(0xFFA3A3A3);
  status->SetVisible(false);
  page->Add(status);
  return page;
}

CControlUI* CClassAddMemberWnd::BuildNewAccountPage() {
  auto* page = new CVerticalLayoutUI;
  page->SetInset({30, 0, 30, 0});
  page->Add(MemberSpace(0, 20));
  auto* nameRow = new CHorizontalLayoutUI;
  nameRow->SetFixedHeight(40);
  nameRow->Add(MakeLabel("学生姓名：", 75, 3, DT_RIGHT | DT_VCENTER | DT_SINGLELINE));
  nameRow->Add(MemberSpace(15, 0));
  m_pStudentNameEdit = MakeBorderedEdit(kStudentNameEditName, 300);
  // Limits the new student's name to 20 characters.
  m_pStudentNameEdit->SetMaxChar(20);
  nameRow->Add(m_pStudentNameEdit);
  page->Add(nameRow);
  page->Add(MemberSpace(0, 20));
  auto* passwordRow = new CHorizontalLayoutUI;
  passwordRow->SetFixedHeight(20);
  passwordRow->Add(MakeLabel("初始密码：", 75, 3, DT_RIGHT | DT_VCENTER | DT_SINGLELINE));
  passwordRow->Add(MemberSpace(15, 0));
  // Shows the same initial password that CreateStudentAccount sends when registering.
  passwordRow->Add(MakeLabel(kInitialPassword, 75, 3, DT_LEFT | DT_VCENTER | DT_SINGLELINE));
  page->Add(passwordRow);
  page->Add(MemberSpace(0, 30));
  auto* okRow = new CHorizontalLayoutUI;
  okRow->SetFixedHeight(40);
  okRow->Add(MemberSpace(90, 0));
  okRow->Add(MakeBlueButton(kCreateButtonName, "确定", 100, 40));
  page->Add(okRow);
  return page;
}

CControlUI* CClassAddMemberWnd::BuildSuccessPage() {
  auto* page = new CVerticalLayoutUI;
  page->SetInset({30, 0, 30, 0});
  page->Add(MemberSpace(0, 30));
  auto* headline = new CHorizontalLayoutUI;
  headline->SetFixedHeight(27);
  CControlUI* icon = MemberSpace(27, 27);
  icon->SetBkImage(Image("ClassMgr/addmember_success.png", nullptr));
  headline->Add(icon);
  headline->Add(MemberSpace(10, 0));
  CLabelUI* success = MakeLabel("新建账号成功！", 0, 5, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  success->SetTextColor(0xFFFF7E00);
  headline->Add(success);
  page->Add(headline);
  page->Add(MemberSpace(0, 10));
  // CreateStudentAccount overwrites this text with the registered name and account number before
  // it shows this page.
  CLabelUI* account = MakeLabel("学生名字：王小明        账号：2000901", 0, 3, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  account->SetName(kNewAccountLabel);
  account->SetFixedHeight(30);
  page->Add(account);
  page->Add(MemberSpace(0, 20));
  auto* buttons = new CHorizontalLayoutUI;
  buttons->SetFixedHeight(40);
  buttons->Add(MakeBlueButton(kShowListName, "查看学生列表", 130, 40));
  buttons->Add(MemberSpace(10, 0));
  auto* again = new CButtonUI;
  again->SetName(kContinueName);
  again->SetText("继续新建账号");
  again->SetFixedWidth(130);
  again->SetFixedHeight(40);
  again->SetFont(4);
  again->SetTextColor(0xFFFFFFFF);
  const std::string gray = "ClassMgr/btn_gray.png";
  again->SetNormalImage(Image(gray, "0,0,130,40"));
  again->SetHotImage(Image(gray, "0,40,130,80"));
  again->SetPushedImage(Image(gray, "0,80,130,120"));
  again->SetDisabledImage(Image(gray, "0,120,130,160"));
  buttons->Add(again);
  page->Add(buttons);
  AddFlexibleSpace(page);
  return page;
}

void CClassAddMemberWnd::InitWindow() {
  // The handle is stored atomically because OnPackFinish reads it on the worker thread.
  m_hResultWindow.store(GetHWND());
  for (int size : {12, 13, 14}) m_PaintManager.AddFont("微软雅黑", size, false, false, false);
  m_PaintManager.SetCaptionRect({0, 0, 0, 35});
  // Trading WS_EX_APPWINDOW for WS_EX_TOOLWINDOW keeps the window off the taskbar.
  SetWindowExStyle((GetWindowExStyle() & ~WS_EX_APPWINDOW) | WS_EX_TOOLWINDOW);
  SetWindowStyle(GetWindowStyle() & ~WS_THICKFRAME);
  // Uses Find, so the controls from BuildUI must already exist by this point.
  if (auto* option = dynamic_cast<COptionUI*>(Find(kExistingOptionName))) option->Selected(true);
  ShowPage(kLookupPage);
}

void CClassAddMemberWnd::ShowPage(int page) {
  // Does nothing if the tab layout is not found.
  if (auto* pages = dynamic_cast<CTabLayoutUI*>(Find(kPagesName))) pages->SelectItem(page);
}

// ---- Looking a student up ---------------------------------------------------------

void CClassAddMemberWnd::StartSearch() {
  const std::string text = m_pAccountEdit->GetText();
  // Empty text returns and leaves the page as it was. The hint is not empty, so it is searched.
  if (text.empty()) return;
  Find(kFoundRowName)->SetVisible(false);
  Find(kAddBoxName)->SetVisible(false);
  CControlUI* status = Find(kStatusName);
  status->SetText("查找中...");
  status->SetVisible(true);
  // The hint, a name and a number too long for an id all look up user 0.
  m_nLookupUserId = AccountAsUserId(text);
  // The pack carries the serial as nId and the user id as nValue1, which OnPackFinish reads back.
  // Raising the serial makes any earlier look-up still in flight stale.
  CReqPack pack(kLookupRequest, ++m_nLookupSerial, m_nLookupUserId);
  // If the worker cannot start or take the pack, an empty result with the current serial is
  // handled at once, and the page shows the not-found text.
  if (!m_Queue.StartWorkThread() || !m_Queue.PostReqPack(pack)) {
    StudentLookupResult nobody;
    nobody.serial = m_nLookupSerial;
    OnSearchResult(nobody);
  }
}

// Runs on the worker thread and ignores every other request type.
void CClassAddMemberWnd::OnPackFinish(CReqPack* pack) {
  if (!pack || pack->nType != kLookupRequest) return;
  auto result = std::make_unique<StudentLookupResult>();
  result->serial = pack->nId;
  const auto userId = static_cast<std::int32_t>(pack->nValue1);
  // User id 0 skips the service, so the result keeps user id 0 and reads as nobody found.
  if (userId != 0) {
    if (ZWebApiObj* client = ZWebApiObj::GetInstance()) client->GetStudentInfo(userId, result->user);
  }
  // The result object goes with the message; HandleMessage reads it back through lParam.
  PostResultMessage(m_hResultWindow.load(), kMsgLookupDone, 0, std::move(result));
}

void CClassAddMemberWnd::OnSearchResult(const StudentLookupResult& result) {
  if (result.serial != m_nLookupSerial) return;  // a newer look-up is on its way
  CControlUI* status = Find(kStatusName);
  // A user id of 0 shows the not-found text and hides the row and the add box.
  if (result.user.userId == 0) {
    status->SetText(kNotFoundText);
    status->SetVisible(true);
    Find(kFoundRowName)->SetVisible(false);
    Find(kAddBoxName)->SetVisible(false);
    return;
  }
  m_pPhoto->LoadUrl(result.user.avatar);
  const std::string shown = result.user.realName + "(" + std::to_string(result.user.userId) + ")";
  m_pFoundName->SetText(shown);
  m_pFoundName->SetToolTip(shown);
  // The id is stored as its unsigned 32-bit pattern, and AddFoundStudent undoes the same casts, so
  // 3200001 comes back as 3200001 and negative ids survive too.
  m_pFoundName->SetTag(static_cast<UINT_PTR>(static_cast<std::uint32_t>(result.user.userId)));
  status->SetVisible(false);
  Find(kFoundRowName)->SetVisible(true);
  Find(kAddBoxName)->SetVisible(true);
}

// ---- Adding -----------------------------------------------------------------------

void CClassAddMemberWnd::PostStudentAdded(std::int32_t userId) {
  // The message is posted, not sent, so the main frame handles it after this window has closed.
  win::PostMessage(GetMainFrameWindow(), kMsgStudentAdded, static_cast<WPARAM>(static_cast<std::uint32_t>(m_nClassId)),
                   static_cast<LPARAM>(userId));
}

void CClassAddMemberWnd::AddFoundStudent() {
  const auto userId = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_pFoundName->GetTag()));
  ZUserObj& user = GetUserObj();
  // Checks run in order: the teacher themselves, then a student already in the class
  // (FindClassStudent returns 1), and only then the service call.
  if (userId == user.GetUserId()) {
    ShowWarning("不能添加自己", true);
    return;
  }
  ZStudentObj present;
  if (user.FindClassStudent(m_nClassId, userId, present) == 1) {
    ShowWarning(present.userName + "(" + std::to_string(userId) + ")已是该班级的学生，请勿重复添加。", false);
    return;
  }
  const std::int32_t classId = m_nClassId;
  // The lambda captures by reference, which holds because RunBlocking returns the lambda's own
  // result.
  const std::string result = ui::RunBlocking(GetHWND(), [&] { return user.ApplyJoinClass(classId, userId); });
  if (result != kMemberSuccessMsg) {
    ShowWarning(result, true);
    return;
  }
  ShowDone("添加成功");
  // The window closes with IDOK before the main frame is told, which matches the result the header
  // gives for an added student.
  Close(IDOK);
  PostStudentAdded(userId);
}

void CClassAddMemberWnd::CreateStudentAccount() {
  // A name of only spaces ends up empty and is refused with a toast.
  const std::string name = WithoutSpaces(m_pStudentNameEdit->GetText());
  if (name.empty()) {
    ShowToast("学生姓名不可以为空");
    return;
  }
  std::string userName;
  std::string userIdText;
  // On success the service fills userName and userIdText, which the join and the success page then
  // use.
  const std::string registered = ui::RunBlocking(GetHWND(), [&] {
    ZWebApiObj* client = ZWebApiObj::GetInstance();
    return client ? client->RegisterStudentUser(userName, kNewStudentSex, name, kInitialPassword, userIdText)
                  : std::string("无法连接服务器");
  });
  if (registered != kMemberSuccessMsg) {
    ShowToast("创建学生账号失败:" + registered);
    return;
  }
  const std::int32_t userId = AccountAsUserId(userIdText);
  const std::int32_t classId = m_nClassId;
  const std::string joined =
      ui::RunBlocking(GetHWND(), [&] { return GetUserObj().ApplyJoinClass(classId, userId); });
  // The account is already registered even when joining fails, so the success page still shows its
  // name and number.
  if (joined != kMemberSuccessMsg) {
    ShowWarning(joined, true);
  } else {
    ShowDone("添加成功");
    PostStudentAdded(userId);
  }
  if (CControlUI* label = Find(kNewAccountLabel)) label->SetText("学生名字：" + userName + "        账号：" + userIdText);
  ShowPage(kSuccessPage);
}

void CClassAddMemberWnd::ShowNewAccountForm() {
  // Clears the previous name so the next account starts from an empty field.
  m_pStudentNameEdit->SetText("");
  ShowPage(kNewAccountPage);
}

// ---- Dialogs ----------------------------------------------------------------------

void CClassAddMemberWnd::ShowToast(const std::string& text) {
  CAutoMsgBox toast;
  toast.ShowMessage(text, GetHWND(), kMemberToastMs);
}

void CClassAddMemberWnd::ShowWarning(const std::string& text, bool autoClose) {
  ZMessageBoxDlg box;
  box.ShowMessage(GetHWND(), "提示", text, 0x01 | MB_FLAG_WARNING, autoClose, autoClose ? kMemberWarningMs : 0);
}

void CClassAddMemberWnd::ShowDone(const std::string& text) {
  CMessageWnd toast;
  toast.ShowMessage(GetHWND(), text, kMemberToastMs);
}

// ---- Messages and notifications ---------------------------------------------------

LRESULT CClassAddMemberWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The shadow handler sees each message first and may consume it.
  if (LRESULT lRes; RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  if (uMsg == kMsgLookupDone) {
    // Only this process's own worker hands results over.
    if (lParam != 0 && !win::CurrentMessageFromOtherProcess()) {
      OnSearchResult(*reinterpret_cast<const StudentLookupResult*>(lParam));
    }
    return 0;
  }
  // Closing with IDCANCEL is what gives DoModal its result of 2.
  if (uMsg == kMsgCloseRequest) {
    Close(IDCANCEL);
    return 0;
  }
  return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}

void CClassAddMemberWnd::Notify(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  // A missing sender gives an empty name, which matches no control.
  const std::string name = sender ? sender->GetName() : std::string();
  if (msg.sType == UI_NOTIFY_CLICK) {
    if (name == kCloseName || name == kShowListName) Close(IDOK);
    else if (name == kSearchButtonName) StartSearch();
    else if (name == kAddButtonName) AddFoundStudent();
    else if (name == kCreateButtonName) CreateStudentAccount();
    else if (name == kContinueName) ShowNewAccountForm();
    return;
  }
  // Return in the account edit searches just as the button does.
  if (msg.sType == UI_NOTIFY_RETURN) {
    if (name == kAccountEditName) StartSearch();
    return;
  }
  if (msg.sType == UI_NOTIFY_SELECTCHANGED) {
    auto* option = dynamic_cast<COptionUI*>(sender);
    // Only the newly selected option switches the page; the notification for the option losing its
    // selection is ignored.
    if (option && option->IsSelected()) {
      if (name == kExistingOptionName) ShowPage(kLookupPage);
      else if (name == kNewOptionName) ShowPage(kNewAccountPage);
    }
    return;
  }
  if (msg.sType == UI_NOTIFY_SETFOCUS) {
    if (name == kAccountEditName) {
      // The hint is cleared only when the text, spaces removed, equals it; typed text is kept and
      // turned black.
      if (WithoutSpaces(m_pAccountEdit->GetText()) == kAccountHint) m_pAccountEdit->SetText("");
      m_pAccountEdit->SetTextColor(kTypedColor);
    }
    return;
  }
  if (msg.sType == UI_NOTIFY_KILLFOCUS) {
    if (name == kAccountEditName) {
      const std::string text = WithoutSpaces(m_pAccountEdit->GetText());
      // An empty field gets the hint back in grey. Any other text turns black unless it equals the
      // hint.
      if (text.empty()) m_pAccountEdit->SetText(kAccountHint);
      const DWORD color = text.empty() || text == kAccountHint ? kHintColor : kTypedColor;
      m_pAccountEdit->SetTextColor(color);
      m_pAccountEdit->SetDisabledTextColor(color);
    } else if (name == kStudentNameEditName) {
      // For the name field, only the disabled text colour follows whether the field is empty.
      const DWORD color = WithoutSpaces(m_pStudentNameEdit->GetText()).empty() ? kHintColor : kTypedColor;
      m_pStudentNameEdit->SetDisabledTextColor(color);
    }
    return;
  }
  ZBaseDialog::Notify(msg);
}
