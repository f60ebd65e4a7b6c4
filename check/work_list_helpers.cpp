#include "check/work_list_helpers.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "check/check_page_openers.h"
#include "check/synchronous_prompt_wnd.h"
#include "platform/desktop/open_address.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "shell/helpers_text.h"
#include "ui/blank_page_display.h"
#include "ui/z_layout_helpers.h"
#include "ui/z_scroll_bar_skin.h"
#include "userdata/user_obj.h"
#include "userdata/work_synchroniz_mng.h"

namespace {

constexpr UINT kHelperWarningFlags = 9;
constexpr UINT kHelperWarningMs = 1500;
constexpr UINT kHelperToastMs = 1000;

}  // namespace

std::string FolderFileAddress(const std::string& folder) {
  std::error_code error;
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return {};
  std::string address = "file://";
  std::size_t start = 0;
  while (start < folder.size()) {
    std::size_t slash = folder.find('/', start);
    if (slash == std::string::npos) slash = folder.size();
    if (start > 0) address += '/';
    address += UrlEncodeQueryValue(std::string_view(folder).substr(start, slash - start));
    start = slash + 1;
  }
  return address;
}

void OpenFolderOrTell(HWND parent, const std::string& folder) {
  const std::string address = FolderFileAddress(folder);
  if (address.empty()) {
    GetCheckPageOpeners().toast(parent, "作业文件夹不存在", kHelperToastMs);
    return;
  }
  if (!desktop::OpenAddress(address)) GetCheckPageOpeners().toast(parent, "无法打开文件夹", kHelperToastMs);
}

bool RefuseWhileUploading(HWND parent, const char* refusal) {
  if (!GetUserObj().UploadSocreSynchronizMgr().HasWaitingRequests()) return false;
  GetCheckPageOpeners().messageBox(parent, "提示", refusal, kHelperWarningFlags, kHelperWarningMs);
  return true;
}

ListCopyPrompt::ListCopyPrompt() = default;

ListCopyPrompt::~ListCopyPrompt() = default;

void ListCopyPrompt::Ensure(HWND main) {
  if (m_pPrompt) return;
  m_pPrompt = std::make_unique<CSynchronousPromptWnd>(2);
  m_pPrompt->CreateHidden(main);
}

void ListCopyPrompt::ShowProgress(HWND main, std::int32_t percent) {
  CSynchronousPromptWnd* prompt = m_pPrompt.get();
  if (!prompt || !prompt->GetHWND()) return;
  if (!m_mainInputHold) m_mainInputHold.emplace(main);
  if (!win::IsWindowVisible(prompt->GetHWND())) prompt->ShowWithShadow();
  prompt->PostMessage(kMsgPromptProgress, static_cast<WPARAM>(percent), 0);
  if (percent >= 100) m_mainInputHold.reset();
}

void ListCopyPrompt::OnTaskState(std::int32_t state) {
  if (state == ZWorkSynchronizMng::kTaskDone || state == ZWorkSynchronizMng::kTaskFailed) m_mainInputHold.reset();
}

ListBoxParts BuildListBox(const std::string& resourcePath, const char* blankName, const char* loadFailedName,
                          const char* loadFailedText) {
  constexpr int kBlankHeight = 180;
  ListBoxParts parts;
  auto* box = new ZVerticalBox;
  box->SetInset({1, 0, 1, 1});
  parts.box = box;
  parts.list = new CListUI;
  parts.list->GetHeader()->SetVisible(false);
  parts.list->EnableScrollBar(true, false);
  SkinVScrollBar(parts.list->GetVerticalScrollBar(), resourcePath + "App/ScrollBar/");
  if (CScrollBarUI* bar = parts.list->GetVerticalScrollBar()) bar->SetFixedWidth(15);
  parts.list->SetItemBkColor(0);
  parts.list->SetSelectedItemBkColor(0);
  parts.list->SetHotItemBkColor(0);
  box->Add(parts.list);

  auto* blankArea = new ZVerticalBox;
  AddFlexibleSpace(blankArea);
  parts.blank = new CBlankPageDisplay("file='" + resourcePath + "MainFrame/无数据.png' corner='2,2,2,2'");
  parts.blank->SetName(blankName);
  parts.blank->SetFixedHeight(kBlankHeight);
  blankArea->Add(parts.blank);
  parts.loadFailed = NewLabel(loadFailedText, 3, DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0xff999999);
  parts.loadFailed->SetName(loadFailedName);
  parts.loadFailed->SetFixedHeight(30);
  parts.loadFailed->SetVisible(false);
  blankArea->Add(parts.loadFailed);
  AddFlexibleSpace(blankArea);
  blankArea->SetVisible(false);
  box->Add(blankArea);
  return parts;
}
