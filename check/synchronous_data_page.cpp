/*
 * Builds the copy page, fills it with one row per copy task of the copy manager, and turns clicks
 * on the copy-all, copy and cancel buttons into calls on that manager. RefreshPage loads the tasks
 * into m_tasks and rebuilds every row. Rows are found later by the folder held in their user data,
 * compared without regard to case. The worker's reports enter through OnSyncProgress and
 * OnWorkCopyState, which only post to the handover; ShowSyncProgress and ShowWorkCopyState then
 * change the prompt and the rows on the UI thread. The handover gets its target in DoInit, once
 * the page has a paint manager.
 */
#include "check/synchronous_data_page.h"

#include <strings.h>

#include "check/check_page_openers.h"
#include "platform/win/message.h"
#include "platform/win/window.h"
#include "service/work_info_record.h"
#include "shell/project_module_controller.h"
#include "ui/auto_msg_box.h"
#include "ui/blank_page_display.h"
#include "ui/skin_image.h"
#include "ui/z_layout_helpers.h"
#include "ui/z_scroll_bar_skin.h"
#include "check/synchronous_prompt_wnd.h"
#include "userdata/user_obj.h"

namespace {

// The page's accent colour, used for the title and for the copy-all text.
constexpr DWORD kGreen = 0xff19b200;
constexpr UINT kPageStyleLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
constexpr UINT kToastMs = 1500;
constexpr UINT kCancelToastMs = 1000;
constexpr UINT kDeleteMessageMs = 1500;
constexpr UINT kDeleteMessageFlags = 9;

// A row of a copy task's content list, 30 pixels high.
CListLabelElementUI* AddContentLabel(CListUI* contents, const std::string& text, const std::string& tooltip) {
  auto* label = new CListLabelElementUI;
  label->SetFixedHeight(30);
  label->SetText(text);
  label->SetToolTip(tooltip);
  contents->Add(label);
  // The label is returned so the caller can tag it with its index in the record.
  return label;
}

}  // namespace

std::string GetFollowReadModuleTitle(const WorkInfo4& item) {
  // The prefix depends on both the reading type and whether the item is a word-reading resource.
  // Type 3 has a prefix only for other resources, and any type outside 1 to 3 gets none; for
  // example, type 2 on a non-word resource gives "【独立通读】".
  const bool words = item.resourceType == kWordReadingResourceType;
  switch (item.speekingtype) {
    case 1:
      return words ? "【单词跟读】" : "【逐句跟读】";
    case 2:
      return words ? "【单词通读】" : "【独立通读】";
    case 3:
      return words ? "" : "【选段背诵】";
    default:
      return "";
  }
}

// The resource path is set before the body runs, so BuildPage can use it for the scroll bar skin
// and the blank page image.
ZSynchronousDataPage::ZSynchronousDataPage() : m_sResourcePath(CPaintManagerUI::GetResourcePath()) {
  BuildPage();
  // Registration happens at construction, which is before DoInit gives the handover its target.
  GetWorkSynchronizMng().RegisterNotify(this);
}

ZSynchronousDataPage::~ZSynchronousDataPage() {
  // The notifier is removed only when DoInit added it and the manager is still set.
  if (m_bNotifierAdded && m_pManager) m_pManager->RemoveNotifier(this);
  // Waits for a listener call in progress; the handover dies after this.
  GetWorkSynchronizMng().UnRegisterNotify(this);
}

void ZSynchronousDataPage::DoInit() {
  CContainerUI::DoInit();
  // The flag keeps a repeated DoInit from adding the page as a notifier twice. The handover's
  // target is the paint window.
  if (m_pManager && !m_bNotifierAdded) {
    m_handover.SetTarget(m_pManager->GetPaintWindow());
    m_pManager->AddNotifier(this);
    m_bNotifierAdded = true;
  }
}

// Uses the main frame's window when there is one, and otherwise the page's own paint window. The
// prompts and messages are parented to this window.
HWND ZSynchronousDataPage::MainWindow() const {
  if (HWND main = GetMainFrameWindow()) return main;
  return m_handover.Target();
}

void ZSynchronousDataPage::BuildPage() {
  auto* root = new ZVerticalBox;
  root->SetBkColor(0xffffffff);

  auto* header = new ZHorizontalBox;
  header->SetFixedHeight(68);
  AddFlexibleSpace(header);
  auto* title = NewLabel("拷贝到U盘", 5, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kGreen, 240);
  title->SetFixedHeight(68);
  header->Add(title);
  AddFlexibleSpace(header);
  root->Add(header);
  AddHLine(root, 0xffdbdddd);
  AddHLine(root, 0xffdbdddd);

  auto* body = new ZVerticalBox;
  body->SetInset({25, 20, 25, 20});

  auto* tip = new ZHorizontalBox;
  tip->SetName(kTipRow);
  tip->SetFixedHeight(30);
  auto* ask = NewLabel("请勾选需要拷贝的U盘作业数据", 3, kPageStyleLine, 0xff333333, 200);
  ask->SetFixedHeight(30);
  tip->Add(ask);
  auto* only = NewLabel("*仅支持拷贝已经拉取的作业数据", 1, kPageStyleLine, 0xff666666);
  only->SetFixedHeight(30);
  tip->Add(only);
  AddFlexibleSpace(tip);
  auto* copyAll = new CButtonUI;
  copyAll->SetName(kCopyAllButton);
  copyAll->SetText("一键拷贝");
  copyAll->SetFont(3);
  copyAll->SetTextColor(kGreen);
  copyAll->SetHotTextColor(0xffffffff);
  copyAll->SetPushedTextColor(0xffffffff);
  copyAll->SetFixedWidth(80);
  copyAll->SetFixedHeight(30);
  copyAll->SetNormalImage(SkinSprite("synchronousdata/akey_copy.png", 80, 30, 0, 5));
  copyAll->SetHotImage(SkinSprite("synchronousdata/akey_copy.png", 80, 30, 1, 5));
  copyAll->SetPushedImage(SkinSprite("synchronousdata/akey_copy.png", 80, 30, 2, 5));
  tip->Add(copyAll);
  // Stays hidden until RefreshPage finds at least one task.
  tip->SetVisible(false);
  m_pTipRow = tip;
  body->Add(tip);
  AddFixedHeightSpace(body, 20);

  auto* listArea = new ZVerticalBox;
  listArea->SetInset({1, 0, 1, 1});
  m_pTaskList = new CListUI;
  m_pTaskList->SetName(kTaskList);
  m_pTaskList->GetHeader()->SetVisible(false);
  // Enables the vertical scroll bar and not the horizontal one.
  m_pTaskList->EnableScrollBar(true, false);
  SkinVScrollBar(m_pTaskList->GetVerticalScrollBar(), m_sResourcePath + "App/ScrollBar/");
  if (CScrollBarUI* bar = m_pTaskList->GetVerticalScrollBar()) bar->SetFixedWidth(15);
  // Zero colours, so rows draw no background of their own in the normal, selected or hot state.
  m_pTaskList->SetItemBkColor(0);
  m_pTaskList->SetSelectedItemBkColor(0);
  m_pTaskList->SetHotItemBkColor(0);
  listArea->Add(m_pTaskList);
  auto* blank = new CBlankPageDisplay("file='" + m_sResourcePath + "MainFrame/无数据.png' corner='2,2,2,2'");
  blank->SetName(kBlankPage);
  blank->SetVisible(false);
  m_pBlankPage = blank;
  listArea->Add(blank);
  body->Add(listArea);
  root->Add(body);
  Add(root);
}

void ZSynchronousDataPage::RefreshPage() {
  // Cleared first so the vector holds only this call's tasks, whether GetCopyTasks appends or
  // replaces.
  m_tasks.clear();
  GetWorkSynchronizMng().GetCopyTasks(m_tasks);
  FillTaskList();
  const bool any = !m_tasks.empty();
  m_pTipRow->SetVisible(any);
  // The blank page stands where the list would be.
  m_pTaskList->SetVisible(any);
  m_pBlankPage->SetVisible(!any);
}

void ZSynchronousDataPage::FillTaskList() {
  if (!m_pTaskList) return;
  m_pTaskList->RemoveAll();
  for (std::size_t i = 0; i < m_tasks.size(); ++i) {
    const sWorkSyncInfo& task = m_tasks[i];
    auto* row = new CSynchronousDataElement(m_sResourcePath);
    row->SetCopyState(task.nState);
    row->GetTitle()->SetText(task.strTitle);
    row->GetTitle()->SetToolTip(task.strTitle);
    // The title's user data carries the work id; the folder goes on both buttons and on the row.
    // Notify reads a button's folder, and FindRowByFolder reads the row's folder.
    row->GetTitle()->SetUserData(task.strWorkId);
    row->GetClassLabel()->SetText(task.strTarget);
    row->GetClassLabel()->SetToolTip(task.strTarget);
    row->GetCopyButton()->SetUserData(task.strFolder);
    row->GetCancelButton()->SetUserData(task.strFolder);
    row->SetUserData(task.strFolder);
    // The tag is the task's index in m_tasks.
    row->SetTag(i);

    CListUI* contents = row->GetContentList();
    contents->RemoveAll();
    // The item count sets both heights. Published work gets one label per content item, and 0 when
    // no record is found (row height 130, list 0). For 3 items, the row is 220 high and the list
    // 90. Other kinds keep 1 item: a row of 160 and a list of 30.
    int items = 1;
    if (task.nKind == ZWorkSynchronizMng::kKindPublished) {
      PublishedWorkRecord record;
      items = 0;
      if (GetUserObj().GetPublishWorkRecord(task.strWorkId, record)) {
        for (std::size_t k = 0; k < record.workContents.size(); ++k) {
          const WorkInfo4& item = record.workContents[k];
          // The tag is the item's index in workContents. The text carries the reading-mode prefix,
          // while the tooltip shows only the name.
          AddContentLabel(contents, GetFollowReadModuleTitle(item) + item.resourceName, item.resourceName)->SetTag(k);
          ++items;
        }
      }
      row->SetFixedHeight(130 + 30 * items);
    } else {
      AddContentLabel(contents, task.strTitle, task.strTitle);
      row->SetFixedHeight(160);
    }
    contents->SetFixedHeight(30 * items);
    m_pTaskList->Add(row);
  }
}

void ZSynchronousDataPage::Notify(TNotifyUI& msg) {
  // Only clicks with a sender are handled. Every row's buttons share one name, so the folder in
  // the sender's user data picks the task.
  if (msg.sType != "click" || !msg.pSender) return;
  const std::string name = msg.pSender->GetName();
  if (name == kCopyAllButton) {
    CopySelected();
  } else if (name == CSynchronousDataElement::kCopyButton) {
    CopyOne(msg.pSender->GetUserData());
  } else if (name == CSynchronousDataElement::kCancelButton) {
    CancelOne(msg.pSender->GetUserData());
  }
}

std::int32_t ZSynchronousDataPage::CheckCanCopy() {
  CheckPageOpeners& open = GetCheckPageOpeners();
  // The delete check comes before the drive check. Anything but exactly 1 from IsDeleteIdle blocks
  // the copy.
  if (GetUserObj().IsDeleteIdle() != 1) {
    open.messageBox(MainWindow(), "提示", kDeleteRunning, kDeleteMessageFlags, kDeleteMessageMs);
    return 0;
  }
  // An empty target drive opens the no-drive prompt instead of a message.
  if (GetWorkSynchronizMng().GetTargetDrive().empty()) {
    open.prompt(MainWindow(), 1);
    return 0;
  }
  return 1;
}

void ZSynchronousDataPage::EnsureProgressPrompt() {
  // Created once and kept hidden. Mode 2 selects the prompt's progress page, and ShowSyncProgress
  // shows it on the first report.
  if (m_pProgressPrompt) return;
  m_pProgressPrompt = std::make_unique<CSynchronousPromptWnd>(2);
  m_pProgressPrompt->CreateHidden(MainWindow());
}

void ZSynchronousDataPage::CopySelected() {
  // The prompt is created before any StartCopy, so it already exists when the worker reports.
  if (!CheckCanCopy() || !m_pTaskList) return;
  EnsureProgressPrompt();
  bool any = false;
  for (int i = 0; i < m_pTaskList->GetCount(); ++i) {
    auto* row = dynamic_cast<CSynchronousDataElement*>(m_pTaskList->GetItemAt(i));
    if (!row) continue;
    CCheckBoxUI* check = row->GetCheck();
    // A ticked row counts only if its check box is also visible and enabled.
    if (!check->IsVisible() || !check->IsEnabled() || !check->IsSelected()) continue;
    any = true;
    row->ShowWaiting();
    GetWorkSynchronizMng().StartCopy(row->GetUserData());
  }
  // The toast appears only when no row qualified, even though the checks passed.
  if (!any) ShowAutoMessage(MainWindow(), kNothingTicked, kToastMs);
}

void ZSynchronousDataPage::CopyOne(const std::string& folder) {
  if (!CheckCanCopy()) return;
  // An unknown folder does nothing, and no copy starts for it.
  CSynchronousDataElement* row = FindRowByFolder(folder);
  if (!row) return;
  row->ShowWaiting();
  EnsureProgressPrompt();
  GetWorkSynchronizMng().StartCopy(folder);
}

void ZSynchronousDataPage::CancelOne(const std::string& folder) {
  CSynchronousDataElement* row = FindRowByFolder(folder);
  if (!row) return;
  // Only a result of 1 puts the row back to its copy button. Otherwise the row keeps its state and
  // a toast explains the failure.
  if (GetWorkSynchronizMng().CancelCopy(folder) == 1) {
    row->ShowCancelled();
  } else {
    ShowAutoMessage(MainWindow(), kCancelFailed, kCancelToastMs);
  }
}

CSynchronousDataElement* ZSynchronousDataPage::FindRowByFolder(const std::string& folder) const {
  if (!m_pTaskList) return nullptr;
  for (int i = 0; i < m_pTaskList->GetCount(); ++i) {
    auto* row = dynamic_cast<CSynchronousDataElement*>(m_pTaskList->GetItemAt(i));
    // Items that are not copy rows are skipped. The first case-insensitive match wins.
    if (row && ::strcasecmp(row->GetUserData().c_str(), folder.c_str()) == 0) return row;
  }
  return nullptr;
}

// ---- listener slots (copy worker) ---------------------------------------------

void ZSynchronousDataPage::OnSyncProgress(std::int32_t percent) {
  // Only the value is captured. The prompt is touched later, in ShowSyncProgress on the UI thread.
  m_handover.Post([this, percent] { ShowSyncProgress(percent); });
}

void ZSynchronousDataPage::OnWorkCopyState(const std::string& folder, std::int32_t state, std::int32_t percent) {
  // The folder is copied into the lambda by value, because the reference argument need not outlive
  // this call.
  m_handover.Post([this, folder, state, percent] { ShowWorkCopyState(folder, state, percent); });
}

// ---- on the UI thread -----------------------------------------------------------

void ZSynchronousDataPage::ShowSyncProgress(std::int32_t percent) {
  CSynchronousPromptWnd* prompt = m_pProgressPrompt.get();
  // A report is dropped while no prompt window exists, for example before any copy started from
  // this page.
  if (!prompt || !prompt->GetHWND()) return;
  // The hold is taken on the first report and kept while the percent stays below 100.
  if (!m_mainInputHold) m_mainInputHold.emplace(MainWindow());
  // Shown only when hidden, so repeated reports do not show it again.
  if (!win::IsWindowVisible(prompt->GetHWND())) prompt->ShowWithShadow();
  // Posted rather than sent, so the prompt updates when its own message queue runs.
  prompt->PostMessage(kPromptProgressMessage, static_cast<WPARAM>(percent), 0);
  if (percent >= 100) m_mainInputHold.reset();
}

void ZSynchronousDataPage::ShowWorkCopyState(const std::string& folder, std::int32_t state, std::int32_t percent) {
  // A copy that ended, well or not, lets the main window go.
  if (state == ZWorkSynchronizMng::kTaskDone || state == ZWorkSynchronizMng::kTaskFailed) m_mainInputHold.reset();
  CSynchronousDataElement* row = FindRowByFolder(folder);
  if (!row) return;
  // The state is applied before the percent.
  row->SetCopyState(state);
  row->SetPercent(percent);
}
