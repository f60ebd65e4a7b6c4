/*
 * Builds and drives the download manager's window. InitWindow registers the fonts, attaches the
 * control tree from BuildTree and fills it once through RefreshRows. After that, HandleMessage
 * hands each download message to the DownloadBook and passes the answer line to the log. When the
 * message was accepted, it rebuilds the whole list with RefreshRows, which then calls the changed
 * hook. RefreshRows finds the row list and the status label by the names BuildTree gives them, so
 * those names must stay in step. Closing the window ends the message loop.
 */
#include "standins/fetchtask/download_manager_window.h"

#include "browser/components/public/navcore_messages.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace fetchtask {
namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 340;
constexpr int kBarHeight = 44;
constexpr int kRowHeight = 34;
constexpr int kPercentWidth = 70;
constexpr int kSizeWidth = 150;
constexpr char kFontName[] = "微软雅黑";

constexpr DWORD kBlue = 0xFF2D6CDF;
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kPage = 0xFFF4F6F9;
constexpr DWORD kLine = 0xFFE1E5EB;
constexpr DWORD kText = 0xFF1F2933;
constexpr DWORD kGrey = 0xFF7B8794;
constexpr DWORD kGreen = 0xFF1E9E6A;

// These are font indices, so they must follow the order of the AddFont calls in InitWindow:
// normal, bold, title.
enum Font { kFontNormal = 0, kFontBold, kFontTitle };

// A width of 0 sets no fixed width, as for the name column and the title, whose size is left to
// the layout.
CLabelUI* Cell(const std::string& text, int width, int font, DWORD color, UINT align) {
  auto* label = new CLabelUI;
  label->SetText(text);
  label->SetFont(font);
  label->SetTextColor(color);
  label->SetTextStyle(align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  if (width) label->SetFixedWidth(width);
  return label;
}

// A one-pixel rule under the header and each row.
CControlUI* Rule() {
  auto* rule = new CControlUI;
  rule->SetFixedHeight(1);
  rule->SetBkColor(kLine);
  return rule;
}

// The header and every download row are built here with the same 16-pixel side insets and 12-pixel
// gaps, so the cells line up under their headings.
CHorizontalLayoutUI* Row(int height) {
  auto* row = new CHorizontalLayoutUI;
  row->SetFixedHeight(height);
  row->SetInset({16, 0, 16, 0});
  row->SetChildPadding(12);
  return row;
}

}  // namespace

DownloadManagerWindow::DownloadManagerWindow(std::function<void(const std::string&)> log) : log_(std::move(log)) {}

std::string DownloadManagerWindow::GetWindowClassName() const { return navcore::kDownloadManagerClass; }

bool DownloadManagerWindow::Open() {
  // WS_POPUP gives no system title bar; the blue bar from BuildTree and the caption rect set in
  // InitWindow take its place.
  if (!Create(nullptr, navcore::kDownloadManagerTitle, WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, kWidth, kHeight))
    return false;
  CenterWindow();
  ShowWindow(true, true);
  return true;
}

CControlUI* DownloadManagerWindow::BuildTree() {
  auto* root = new CVerticalLayoutUI;
  root->SetBkColor(kPage);
  root->SetBorderColor(kLine);
  root->SetBorderSize(1);

  auto* bar = new CHorizontalLayoutUI;
  bar->SetFixedHeight(kBarHeight);
  bar->SetBkColor(kBlue);
  bar->SetInset({16, 0, 6, 0});
  CLabelUI* title = Cell(navcore::kDownloadManagerTitle, 0, kFontTitle, kWhite, DT_LEFT);
  title->SetPadding({0, 6, 0, 0});  // the CJK face's line box sits high: level with the close button
  bar->Add(title);
  auto* close = new CButtonUI;
  close->SetName("closebtn");
  close->SetText("✕");
  close->SetFont(kFontTitle);
  close->SetTextColor(kWhite);
  close->SetHotTextColor(kWhite);
  close->SetFixedWidth(36);
  close->SetFixedHeight(32);
  // Padding of 6 above and below a 32-pixel button fills the 44-pixel bar exactly: 6 + 32 + 6 =
  // 44.
  close->SetPadding({0, 6, 0, 6});
  close->SetBorderRound({4, 4});
  bar->Add(close);
  root->Add(bar);

  CHorizontalLayoutUI* header = Row(32);
  header->Add(Cell("文件名", 0, kFontBold, kGrey, DT_LEFT));
  header->Add(Cell("进度", kPercentWidth, kFontBold, kGrey, DT_RIGHT));
  header->Add(Cell("大小", kSizeWidth, kFontBold, kGrey, DT_RIGHT));
  root->Add(header);
  root->Add(Rule());

  auto* rows = new CVerticalLayoutUI;
  // RefreshRows looks this list and "statusText" up by name and does nothing if either is missing.
  rows->SetName("downloadRows");
  rows->SetBkColor(kWhite);
  rows->EnableScrollBar(true, false);
  root->Add(rows);

  auto* status = Row(30);
  CLabelUI* count = Cell("", 0, kFontNormal, kGrey, DT_LEFT);
  count->SetName("statusText");
  status->Add(count);
  root->Add(status);
  return root;
}

void DownloadManagerWindow::InitWindow() {
  m_PaintManager.SetDefaultFont(kFontName, 13, false, false, false);
  m_PaintManager.SetDefaultFontColor(kText);
  m_PaintManager.AddFont(kFontName, 13, false, false, false);
  m_PaintManager.AddFont(kFontName, 13, true, false, false);
  m_PaintManager.AddFont(kFontName, 15, true, false, false);
  // The top kBarHeight pixels serve as the window's caption.
  m_PaintManager.SetCaptionRect({0, 0, 0, kBarHeight});
  m_PaintManager.SetMinInfo(420, 220);
  m_PaintManager.AttachDialog(BuildTree());
  // If a changed hook is already set, this first fill fires it too, even though the list is still
  // empty.
  RefreshRows();
}

void DownloadManagerWindow::RefreshRows() {
  auto* rows = static_cast<CVerticalLayoutUI*>(m_PaintManager.FindControl("downloadRows"));
  auto* status = static_cast<CLabelUI*>(m_PaintManager.FindControl("statusText"));
  if (!rows || !status) return;
  // Rows are rebuilt from scratch on every change, so the i-th download always gets the controls
  // named rowName<i>, rowPercent<i> and rowSize<i>.
  rows->RemoveAll();
  int finished = 0;
  for (std::size_t i = 0; i < book_.Rows().size(); ++i) {
    const DownloadRow& download = book_.Rows()[i];
    const std::string number = std::to_string(i);
    CHorizontalLayoutUI* row = Row(kRowHeight);
    CLabelUI* name = Cell(download.name, 0, kFontNormal, kText, DT_LEFT);
    name->SetName("rowName" + number);
    name->SetToolTip(download.savePath);
    row->Add(name);
    const DWORD percentColor = download.done ? kGreen : kText;
    CLabelUI* percent = Cell(PercentText(download), kPercentWidth, kFontNormal, percentColor, DT_RIGHT);
    percent->SetName("rowPercent" + number);
    row->Add(percent);
    CLabelUI* size = Cell(SizeText(download), kSizeWidth, kFontNormal, kGrey, DT_RIGHT);
    size->SetName("rowSize" + number);
    row->Add(size);
    rows->Add(row);
    rows->Add(Rule());
    if (download.done) ++finished;
  }
  const std::size_t total = book_.Rows().size();
  // Three rows with one done give the counts 3 and 1 in the status text; an empty book gets its
  // own message instead.
  status->SetText(total == 0 ? "还没有下载任务"
                             : "共 " + std::to_string(total) + " 个任务，已完成 " + std::to_string(finished) + " 个");
  if (changed_) changed_();
}

void DownloadManagerWindow::ComeForward() {
  // A minimised window is restored and a hidden one shown; either way it is then asked to the
  // foreground.
  if (win::IsIconic(GetHWND())) win::ShowWindow(GetHWND(), SW_RESTORE);
  else if (!win::IsWindowVisible(GetHWND())) ShowWindow(true, true);
  win::SetForegroundWindow(GetHWND());
}

LRESULT DownloadManagerWindow::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  BookAnswer answer;
  if (uMsg == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // A WM_COPYDATA without its structure returns 0 and logs nothing.
    if (!data) return 0;
    answer = book_.TakeCopyData(data->dwData, data->lpData, data->cbData);
    // Only an accepted hand-off, which means a new download, raises the window; progress records
    // do not.
    if (answer.accepted && data->dwData == navcore::kMsgDownloadHandOff) ComeForward();
  } else if (uMsg == navcore::kMsgDownloadDone) {
    answer = book_.TakeDone(wParam, lParam);
  } else if (uMsg == navcore::kMsgDownloadHandOff || uMsg == navcore::kMsgDownloadProgress) {
    // The pointer forms belong inside one process; from here only the
    // copy-data records can be read.
    answer = {false, "refused " + std::to_string(uMsg) + ": a record must come as copy data"};
  } else {
    // Other messages go to the base class and are not logged.
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
  }
  if (log_) log_(answer.line);
  if (answer.accepted) RefreshRows();
  // The sender receives 1 for a message that was taken and 0 for one that was refused.
  return answer.accepted ? 1 : 0;
}

void DownloadManagerWindow::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  // Posting quit ends win::RunMessageLoop in main, so the program exits once the window is gone.
  win::PostQuitMessage(0);
}

}  // namespace fetchtask
