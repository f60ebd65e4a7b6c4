/*
 * Shared helpers for the homework lists of the checking page, called from the UI thread.
 * ListBoxParts and BuildListBox swap a list for a blank page, and ShowPageCount and FitLoadingPage
 * size the page bar and the waiting page. ListLoadQueue runs the list's loads on a worker and
 * keeps a count of unanswered ones. ListCopyPrompt shows a copy's progress and holds the main
 * window's input while it runs. The free functions update a CWorkStateRow from collection, delete
 * and copy reports, open a kept folder, and refuse work while score uploads wait.
 */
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
#include "check/work_state_row.h"
#include "ui/auto_msg_box.h"
#include "ui/blank_page_display.h"
#include "ui/loading_page.h"
#include "ui/page_control.h"
#include "ui/z_layout_helpers.h"
#include "ui/z_scroll_bar_skin.h"
#include "userdata/recv_detail.h"
#include "userdata/user_obj.h"
#include "userdata/work_synchroniz_mng.h"

namespace {

constexpr UINT kHelperWarningFlags = 9;
constexpr UINT kHelperWarningMs = 1500;
constexpr UINT kHelperToastMs = 1000;
constexpr int kHelperLeftColumnWidth = 320;
constexpr int kHelperTitleHeight = 140;

}  // namespace

std::string FolderFileAddress(const std::string& folder) {
  std::error_code error;
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return {};
  std::string address = "file://";
  std::size_t start = 0;
  // Each pass takes the text up to the next '/', or to the end when none is left, then starts
  // after that slash.
  while (start < folder.size()) {
    std::size_t slash = folder.find('/', start);
    if (slash == std::string::npos) slash = folder.size();
    if (start > 0) address += '/';
    address += UrlEncodeQueryValue(std::string_view(folder).substr(start, slash - start));
    start = slash + 1;
  }
  return address;
}

// The empty address (missing folder) and a failed open get different toasts, so the user can tell
// them apart.
void OpenFolderOrTell(HWND parent, const std::string& folder) {
  const std::string address = FolderFileAddress(folder);
  if (address.empty()) {
    ShowAutoMessage(parent, "作业文件夹不存在", kHelperToastMs);
    return;
  }
  if (!desktop::OpenAddress(address)) ShowAutoMessage(parent, "无法打开文件夹", kHelperToastMs);
}

// With no waiting upload requests, it returns false and shows nothing, so callers can go ahead.
bool RefuseWhileUploading(HWND parent, const char* refusal) {
  if (!GetUserObj().UploadSocreSynchronizMgr().HasWaitingRequests()) return false;
  GetCheckPageOpeners().messageBox(parent, "提示", refusal, kHelperWarningFlags, kHelperWarningMs);
  return true;
}

ListCopyPrompt::ListCopyPrompt() = default;

ListCopyPrompt::~ListCopyPrompt() = default;

// Builds the prompt once and leaves it hidden. Later calls keep the same window.
void ListCopyPrompt::Ensure(HWND main) {
  if (m_pPrompt) return;
  m_pPrompt = std::make_unique<CSynchronousPromptWnd>(2);
  m_pPrompt->CreateHidden(main);
}

// Does nothing until Ensure has made a prompt with a window. The first report holds the main
// window's input and shows the prompt. Each report posts its percent to the prompt, and 100 or
// more releases the hold. A report after the release takes the hold again.
void ListCopyPrompt::ShowProgress(HWND main, std::int32_t percent) {
  CSynchronousPromptWnd* prompt = m_pPrompt.get();
  if (!prompt || !prompt->GetHWND()) return;
  if (!m_mainInputHold) m_mainInputHold.emplace(main);
  if (!win::IsWindowVisible(prompt->GetHWND())) prompt->ShowWithShadow();
  prompt->PostMessage(kMsgPromptProgress, static_cast<WPARAM>(percent), 0);
  if (percent >= 100) m_mainInputHold.reset();
}

// A copy that is done or failed releases the hold even if 100 was never reported. Other states
// leave the hold as it is.
void ListCopyPrompt::OnTaskState(std::int32_t state) {
  if (state == ZWorkSynchronizMng::kTaskDone || state == ZWorkSynchronizMng::kTaskFailed) m_mainInputHold.reset();
}

void ListCopyPrompt::ShowTaskState(CWorkStateRow* row, std::int32_t state, std::int32_t percent) {
  if (row) {
    row->ShowCopyState(state);
    row->SetCopyPercent(percent);
  }
  OnTaskState(state);
}

void CancelRowCopy(HWND main, CWorkStateRow& row, const std::string& copyKey) {
  // Only a return of 1 counts as cancelled. Any other value leaves the row as it was and shows a
  // toast.
  if (GetWorkSynchronizMng().CancelCopy(copyKey) != 1) {
    ShowAutoMessage(main, "取消失败！", kHelperToastMs);
    return;
  }
  // Resets the copy display and goes back to the actions. GetProgressBox builds the progress box
  // if the row never had one.
  row.SetCopyPercent(0);
  row.GetCopyStatusLabel()->SetText("");
  row.GetCopyBox()->SetVisible(false);
  // Cancelled while the waiting display still showed.
  row.GetProgressBox()->SetVisible(false);
  row.GetActionBox()->SetVisible(true);
}

// ---- collection and delete reports ------------------------------------------------

void ShowReceiveProgress(CWorkStateRow& row, LPARAM percent) {
  row.GetStatusLabel()->SetText("正在接收...");
  row.SetProgressPercent(static_cast<std::int32_t>(percent));
}

void ShowReceiveFinished(CWorkStateRow& row, LPARAM counts) {
  row.GetStatusLabel()->SetText("接收完成");
  row.ShowActions();
  // For example, counts = (10 << 16) | 3 gives 3 failed and 10 − 3 = 7 succeeded.
  const auto failed = static_cast<std::int32_t>(counts & 0xFFFF);
  const auto succeeded = static_cast<std::int32_t>((counts >> 16) & 0xFFFF) - failed;
  row.ShowReceiveResult(succeeded, failed);
}

void ShowReceiveFailed(CWorkStateRow& row, RecvDetail task) {
  task.nState = RecvDetail::kStateFailed;
  row.ShowReceiveState(task);
}

void ShowDeleteProgress(CWorkStateRow& row, LPARAM percent) {
  row.GetStatusLabel()->SetText("正在删除...");
  row.SetProgressPercent(static_cast<std::int32_t>(percent));
}

void ShowDeleteFinished(CWorkStateRow& row) {
  row.GetStatusLabel()->SetText("删除成功");
  row.ShowActions();
}

// ---- loads ------------------------------------------------------------------------

void ListLoadQueue::DropWaiting() { m_inFlight -= static_cast<int>(m_queue.ClearReqPacks()); }

// The count goes up before posting, so a handler on the worker that calls Handled right away never
// takes it below zero. A post the queue refuses is taken back off.
void ListLoadQueue::Post(const CReqPack& request) {
  ++m_inFlight;
  if (!m_queue.PostReqPack(request)) --m_inFlight;
}

// Loads still posted or unanswered keep the worker running.
void ListLoadQueue::StopIfIdle() {
  if (m_inFlight.load() == 0) m_queue.StopWorkThread();
}

void ListLoadQueue::Stop() {
  m_queue.ClearReqPacks();
  m_queue.StopWorkThread();
}

// shownCount belongs to the caller and remembers the last count applied. For example, from 0 a
// count of 1 hides the bar, 3 shows it with 3 pages, and a second 3 returns at once.
void ShowPageCount(ZPageControlUI& bar, int& shownCount, int pageCount) {
  if (pageCount == shownCount) return;
  shownCount = pageCount;
  bar.SetVisible(pageCount >= 2);
  if (pageCount >= 2) bar.SetPageCount(pageCount);
}

void FitLoadingPage(ZLoadingPage& loading, HWND main) {
  if (!loading.IsVisible()) return;
  CWindowWnd* window = CWindowWnd::FromHandle(main);
  if (!window) return;
  const RECT client = window->GetClientRect();
  // For example, a 1280×800 client area gives a waiting page of 960×660.
  loading.SetFixedWidth(client.Width() - kHelperLeftColumnWidth);
  loading.SetFixedHeight(client.Height() - kHelperTitleHeight);
}

void ListBoxParts::ShowLoadState(bool empty, bool failed) const {
  list->SetVisible(!empty);
  // The blank page's parent is the centred area made by BuildListBox, so hiding it also hides the
  // failure label.
  blank->GetParent()->SetVisible(empty);
  loadFailed->SetVisible(empty && failed);
}

ListBoxParts BuildListBox(const std::string& resourcePath, const char* blankName, const char* loadFailedName,
                          const char* loadFailedText) {
  constexpr int kBlankHeight = 180;
  ListBoxParts parts;
  // The list and the blank area are children of box, and the caller places box in its page. Both
  // stay hidden until ShowLoadState is called, apart from the list.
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
  // The flexible spaces above and below centre the blank picture and the failure text vertically.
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
