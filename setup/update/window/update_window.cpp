/*
 * Builds the updater's window in code and drives it. Pictures come from a skin archive linked into
 * the program, which is opened once and shared by every window. ZBaseDialog handles creation, hit
 * testing, close and minimise, and ZMainFrame adds three pages in a tab layout. Creation runs the
 * check hook and picks the tip page or the no-update page; the update button enlarges the window,
 * reruns the check to fill the item labels and starts the worker. The worker posts kMsgProgress to
 * move the bar and kMsgFinished to end the modal loop, and a failure report shows a box first.
 */
#include "setup/update/window/update_window.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/toolkit/text_util.h"
#include "platform/win/message.h"
#include "platform/win/resource.h"
#include "platform/win/window.h"
#include "shell/project_module_controller.h"
#include "shell/zip_resource_source.h"
#include "ui/blocking_call.h"
#include "ui/message_box.h"

namespace update {

namespace {

constexpr int kBaseCaptionHeight = 90;
constexpr DWORD kWhite = 0xffffffff;
constexpr DWORD kBlack = 0xff000000;
constexpr DWORD kGrey = 0xffaaaaaa;
constexpr int kItemLabels = 8;

// Fonts 0 to 5.
enum Font { kFont12, kFont14, kFont14Underlined, kFont16, kFont18, kFont20 };

constexpr char kConfirmImageNormal[] = "file='btn_bkg_3.png' source='0,0,50,25' corner='10,10,10,10'";
constexpr char kConfirmImageHot[] = "file='btn_bkg_3.png' source='0,25,50,50' corner='10,10,10,10'";
constexpr char kConfirmImagePushed[] = "file='btn_bkg_3.png' source='0,50,50,75' corner='10,10,10,10'";

CControlUI* Space() { return new CControlUI; }

CControlUI* FixedHeightSpace(int height) {
  auto* space = new CControlUI;
  space->SetFixedHeight(height);
  return space;
}

CControlUI* FixedWidthSpace(int width) {
  auto* space = new CControlUI;
  space->SetFixedWidth(width);
  return space;
}

CButtonUI* PageButton(const std::string& name, const std::string& text) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  button->SetFixedWidth(160);
  button->SetFixedHeight(50);
  button->SetFont(kFont16);
  button->SetTextColor(kWhite);
  return button;
}

CControlUI* PictureArea(int height, const char* image) {
  auto* area = new CControlUI;
  area->SetFixedHeight(height);
  area->SetBkImage(image);
  return area;
}

// Buttons, options and texts take a press even inside the drag area.
}  // namespace

// ---- the skin archive ----

toolkit::ResourceSourcePtr OpenSkinArchive() {
  // Built on the first call under the static-local initialisation guard; later calls return the
  // same pointer, null included, so a missing resource is never looked up again.
  static const toolkit::ResourceSourcePtr source = []() -> toolkit::ResourceSourcePtr {
    std::optional<std::string_view> bytes = win::FindResource(kSkinResourceType, kSkinResourceId);
    // A missing or empty resource leaves the skin null, and windows are then built without
    // pictures.
    if (!bytes || bytes->empty()) return nullptr;
    // The linked bytes stay mapped for the process: read in place.
    return ZipResourceSource::OpenBytes(*bytes, std::string(kSkinResourceType) + "/" +
                                                    std::to_string(kSkinResourceId));
  }();
  return source;
}

bool InstallUpdateSkin() {
  toolkit::ResourceSourcePtr skin = OpenSkinArchive();
  CPaintManagerUI::SetResourcePath("");
  CPaintManagerUI::SetResourceSource(skin);
  // Only reports whether an archive exists; the source is installed either way.
  return skin != nullptr;
}

std::string SkinEntryPath(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, std::string> paths;
  // The lock covers both the cache and the first read, so two threads asking for one name get the
  // same file.
  std::lock_guard lock(mutex);
  if (auto it = paths.find(name); it != paths.end()) return it->second;
  toolkit::ResourceSourcePtr source = OpenSkinArchive();
  std::string bytes;
  // A missing archive or entry is not cached, so a later call tries again.
  if (!source || !source->Read(name, &bytes)) return {};
  // An anonymous file that lives as long as the process: nothing on disk
  // for anyone to swap.
  int fd = memfd_create(name.c_str(), MFD_CLOEXEC);
  if (fd < 0) return {};
  std::size_t written = 0;
  // write may take fewer bytes than asked; the loop resumes where it stopped, and a zero or
  // negative return closes the descriptor and gives up.
  while (written < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) {
      close(fd);
      return {};
    }
    written += static_cast<std::size_t>(n);
  }
  // On success the descriptor stays open, since the path works only while it does; descriptor 7,
  // for example, gives /proc/self/fd/7.
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  paths.emplace(name, path);
  return path;
}

// ---- ZBaseDialog ----

bool ZBaseDialog::RouteThroughShadow(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  return m_shadowRoute.Route(GetHWND(), uMsg, wParam, lParam, lRes);
}

LRESULT ZBaseDialog::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  // The shadow sees every message first, and once it answers one, nothing below runs.
  if (RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  if (uMsg == WM_CREATE) return OnCreateDialog();
  // The low four bits of wParam carry system data, so the mask is needed to recognise maximise;
  // swallowing it keeps the window at its size.
  if (uMsg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MAXIMIZE) return 0;
  if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

LRESULT ZBaseDialog::OnCreateDialog() {
  SetWindowStyle((GetWindowStyle() & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  m_PaintManager.Init(GetHWND());
  m_PaintManager.SetCaptionRect({0, 0, 0, kBaseCaptionHeight});
  // The order matters: sizes are set, then BuildUI's tree is attached, and only then can
  // InitWindow find controls by name.
  InitPaintManager();
  m_PaintManager.AttachDialog(BuildUI());
  m_PaintManager.AddNotifier(this);
  InitWindow();
  return 0;
}

void ZBaseDialog::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  // Nothing may touch members after this. A window object that is not on the heap must override
  // this method, as ZMainFrame does.
  delete this;
}

LRESULT ZBaseDialog::OnNcHitTest(UINT, WPARAM, LPARAM lParam, bool&) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(&pt);
  // Sizing borders win over the caption; the rest goes to CaptionHitAt, which leaves presses on
  // buttons, options and texts to the client.
  if (LRESULT border = SizingBorderAt(pt); border != HTCLIENT) return border;
  return CaptionHitAt(pt, {"ButtonUI", "OptionUI", "TextUI"});
}

void ZBaseDialog::Notify(TNotifyUI& msg) {
  if (msg.sType == UI_NOTIFY_CLICK && msg.pSender) {
    const std::string name = msg.pSender->GetName();
    if (name == "btnClose") {
      // Result 2 tells the caller that the close button ended the modal loop.
      Close(2);
      return;
    }
    if (name == "btnMin") {
      SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
      return;
    }
  }
  WindowImplBase::Notify(msg);
}

void ZBaseDialog::InitPaintManager() {
  m_PaintManager.SetInitSize(800, 600);
  m_PaintManager.SetMinInfo(800, 600);
}

CControlUI* ZBaseDialog::BuildUI() { return new CVerticalLayoutUI; }

// ---- the pages ----

ZInstallProgressUI::ZInstallProgressUI() {
  m_pFill = new CControlUI;
  m_pPoint = new CControlUI;
  m_pRest = new CControlUI;
  m_pRest->SetFixedWidth(513);
  Add(m_pFill);
  Add(m_pPoint);
  Add(m_pRest);
}

ZNotNeedUpdatePage::ZNotNeedUpdatePage() {
  SetName("ZNotNeedUpdatePage_无需更新页");
  Add(PictureArea(230, "u3.png"));
  Add(Space());
  auto* row = new CHorizontalLayoutUI;
  row->SetFixedHeight(50);
  row->Add(Space());
  CButtonUI* ok = PageButton("CButtonUI_无需升级", "确定");
  ok->SetNormalImage(kConfirmImageNormal);
  ok->SetHotImage(kConfirmImageHot);
  ok->SetPushedImage(kConfirmImagePushed);
  row->Add(ok);
  row->Add(Space());
  Add(row);
  Add(Space());
}

ZUpDateTipPage::ZUpDateTipPage() {
  SetName("ZUpDateTipPage_更新提示页");
  Add(PictureArea(230, "u2.png"));
  Add(Space());
  auto* row = new CHorizontalLayoutUI;
  row->SetFixedHeight(50);
  row->Add(Space());
  CButtonUI* now = PageButton("CButtonUI_立即更新", "立即更新");
  now->SetNormalImage(kConfirmImageNormal);
  now->SetHotImage(kConfirmImageHot);
  now->SetPushedImage(kConfirmImageHot);
  row->Add(now);
  row->Add(FixedWidthSpace(10));
  CButtonUI* later = PageButton("CButtonUI_下次再说", "下次再说");
  later->SetTextColor(kGrey);
  later->SetNormalImage("file='cancleBtn.png' source='0,0,160,50'");
  later->SetHotImage("file='cancleBtn.png' source='0,50,160,100'");
  row->Add(later);
  row->Add(Space());
  Add(row);
  Add(Space());
}

ZUpDatingPage::ZUpDatingPage() {
  SetName("ZUpDatingPage_更新进度页");

  auto* header = new CVerticalLayoutUI;
  header->SetFixedHeight(400);
  header->SetBkImage("u1.png");
  header->SetInset({70, 0, 0, 0});
  header->Add(FixedHeightSpace(80));
  auto* heading = new CLabelUI;
  heading->SetText("更新内容:");
  heading->SetFixedHeight(20);
  heading->SetFont(kFont18);
  heading->SetTextColor(kWhite);
  header->Add(heading);
  header->Add(FixedHeightSpace(20));
  for (int i = 0; i < kItemLabels; ++i) {
    auto* item = new CLabelUI;
    // Labels are named with the index 0 to 7, and FillUpdateItems looks them up by the same
    // pattern, so both must change together.
    item->SetName("CLabelUI_更新项:" + std::to_string(i));
    item->SetFixedHeight(20);
    item->SetFont(kFont16);
    item->SetTextColor(kWhite);
    header->Add(item);
  }
  header->Add(Space());
  Add(header);

  auto* line = new CControlUI;
  line->SetFixedHeight(1);
  line->SetBkColor(kGrey);
  Add(line);
  Add(FixedHeightSpace(15));

  auto* barRow = new CHorizontalLayoutUI;
  barRow->SetFixedHeight(5);
  barRow->Add(FixedWidthSpace(20));
  m_pProgress = new ZInstallProgressUI;
  m_pProgress->SetName("ZProgress_更新进度条");
  m_pProgress->SetBkImage("pgbk.png");
  m_pProgress->Fill()->SetBkImage("pgfog.png");
  m_pProgress->Point()->SetFixedWidth(5);
  m_pProgress->Point()->SetFixedHeight(5);
  m_pProgress->Point()->SetBkImage("point.png");
  barRow->Add(m_pProgress);
  barRow->Add(FixedWidthSpace(20));
  Add(barRow);
  Add(FixedHeightSpace(5));

  auto* textRow = new CHorizontalLayoutUI;
  textRow->SetFixedHeight(20);
  textRow->SetInset({20, 0, 20, 0});
  auto* waiting = new CLabelUI;
  waiting->SetText("正在更新文件，请稍等...");
  waiting->SetFont(kFont12);
  waiting->SetTextColor(kBlack);
  waiting->SetTextStyle(DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  textRow->Add(waiting);
  textRow->Add(Space());
  m_pText = new CLabelUI;
  m_pText->SetName("CLabelUI_进度文本");
  m_pText->SetText("0%");
  m_pText->SetFont(kFont12);
  m_pText->SetTextColor(kBlack);
  m_pText->SetTextStyle(DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
  textRow->Add(m_pText);
  Add(textRow);
  Add(FixedHeightSpace(30));
}

void ZUpDatingPage::SetProgress(std::uint64_t done, std::int64_t total) {
  // Guards against dividing by zero and against a negative total coming from the signed lParam.
  if (total <= 0) return;
  // Single precision and truncated, as the bar has always been measured.
  const float share = static_cast<float>(done) / static_cast<float>(total);
  const float width = share * static_cast<float>(ZInstallProgressUI::kBarWidth);
  const int fill = width >= static_cast<float>(ZInstallProgressUI::kMaxFillWidth)
                       ? ZInstallProgressUI::kMaxFillWidth
                       : static_cast<int>(width);
  m_pProgress->Fill()->SetFixedWidth(fill);
  char text[64];
  // %.f rounds to whole numbers while the fill is truncated, so the two can differ slightly.
  std::snprintf(text, sizeof text, "%.f%%", static_cast<double>(share * 100.0f));
  m_pText->SetText(text);
}

void FillUpdateItems(CContainerUI& page, const sUpdateInfo& info) {
  CPaintManagerUI* manager = page.GetManager();
  // Stops at the shorter of the list and the eight labels; with no manager or no label found, that
  // line is skipped and its label stays blank.
  for (std::size_t i = 0; i < info.DescribeList.size() && i < kItemLabels; ++i) {
    const std::string name = "CLabelUI_更新项:" + std::to_string(i);
    CControlUI* label = manager ? manager->FindSubControlByName(&page, name) : nullptr;
    if (!label) continue;
    char number[16];
    // The first line goes to label 0 as "1.<text>".
    std::snprintf(number, sizeof number, "%d.", static_cast<int>(i + 1));
    label->SetText(number + info.DescribeList[i]);
  }
}

// ---- ZMainFrame ----

ZMainFrame::ZMainFrame(Hooks hooks) : m_hooks(std::move(hooks)) {
  m_Shadow.SetDarkness(150);
  m_Shadow.SetSize(5);
  // AttachWindowShadow later replaces this position with 0,0.
  m_Shadow.SetPosition(5, 5);
}

ZMainFrame::~ZMainFrame() {
  // The frame is owned by its creator (on RunUpdateWindow's stack), not deleted by OnFinalMessage,
  // so a window still alive is destroyed here.
  if (GetHWND()) win::DestroyWindow(GetHWND());
}

std::string ZMainFrame::Title() {
  char title[256];
  // A brand name longer than the 256-byte buffer allows is truncated.
  std::snprintf(title, sizeof title, "%s更新程序", CProjectModuleController::GetInstance()->brandname.c_str());
  return title;
}

void ZMainFrame::OnFinalMessage(HWND hWnd) { WindowImplBase::OnFinalMessage(hWnd); }

void ZMainFrame::InitPaintManager() {
  m_PaintManager.SetInitSize(kWidth, kHeight);
}

CControlUI* ZMainFrame::BuildUI() {
  auto* root = new CVerticalLayoutUI;
  auto* tab = new CTabLayoutUI;
  tab->SetName("CTabLayoutUI_框架页面标签");
  tab->SetBkColor(kWhite);
  tab->Add(new ZNotNeedUpdatePage);
  tab->Add(new ZUpDateTipPage);
  tab->Add(new ZUpDatingPage);
  root->Add(tab);

  auto* close = new CButtonUI;
  close->SetName("btnClose");
  close->SetFloat(true);
  // A negative x counts from the right edge.
  close->SetFixedXY({-8, 5});
  close->SetFixedWidth(20);
  close->SetFixedHeight(20);
  close->SetToolTip("关闭");
  close->SetNormalImage("file='close.png' source='0,0,20,20'");
  close->SetHotImage("file='close.png' source='0,20,20,40'");
  close->SetPushedImage("file='close.png' source='0,20,20,40'");
  root->Add(close);
  return root;
}

void ZMainFrame::InitWindow() {
  // The whole window drags, apart from what takes a press.
  m_PaintManager.SetCaptionRect({0, 0, 0, kWidth});
  // The order must match the Font enum, which indexes these: index 2 is the underlined 14.
  // Reordering them changes every SetFont.
  m_PaintManager.AddFont("微软雅黑", 12, false, false, false);
  m_PaintManager.AddFont("微软雅黑", 14, false, false, false);
  m_PaintManager.AddFont("微软雅黑", 14, false, true, false);
  m_PaintManager.AddFont("微软雅黑", 16, false, false, false);
  m_PaintManager.AddFont("微软雅黑", 18, false, false, false);
  m_PaintManager.AddFont("微软雅黑", 20, false, false, false);
  // The brand's icon, from the linked-in skin archive.
  SetIcon(128);

  auto* tab = static_cast<CTabLayoutUI*>(m_PaintManager.FindControl("CTabLayoutUI_框架页面标签"));
  sUpdateInfo info;
  // Runs during WM_CREATE on the UI thread, before the window shows; with no check hook the result
  // is kNoUpdate.
  m_nCheckResult = m_hooks.check ? m_hooks.check(info) : kNoUpdate;
  // The result is stored even when the tab is missing.
  if (!tab) return;
  if (m_nCheckResult == kOptionalUpdate || m_nCheckResult == kForcedUpdate) {
    tab->SelectItem(1);
    // A forced update cannot be put off from here.
    if (m_nCheckResult == kForcedUpdate) {
      if (CControlUI* later = m_PaintManager.FindControl("CButtonUI_下次再说")) later->SetVisible(false);
    }
  } else {
    tab->SelectItem(0);
  }
}

void ZMainFrame::AttachWindowShadow() {
  Quartzlib::CShadowWindow::Initialize(CPaintManagerUI::GetInstance());
  // An empty path from a missing entry is passed through; StartUpdate swaps in shadow_bk2.png
  // after growing the window.
  m_Shadow.SetImage(27, SkinEntryPath("shadow_bk1.png"));
  m_Shadow.SetPosition(0, 0);
  // Messages reaching the shadow come back to this frame's HandleMessage; m_Shadow is a member, so
  // the captured pointer lives as long as it does.
  m_Shadow.Create(GetHWND(), [this](UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return HandleMessage(uMsg, wParam, lParam);
  });
}

void ZMainFrame::StartUpdate() {
  RECT rc = GetWindowRect();
  // Keeps the top-left corner and grows only the height, from 400 to 460.
  SetWindowPos(nullptr, rc.left, rc.top, kWidth, kUpdatingHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  auto* tab = static_cast<CTabLayoutUI*>(m_PaintManager.FindControl("CTabLayoutUI_框架页面标签"));
  auto* page = static_cast<ZUpDatingPage*>(m_PaintManager.FindControl("ZUpDatingPage_更新进度页"));
  if (tab) tab->SelectItem(2);
  // The check runs off the UI thread; the window keeps painting meanwhile.
  sUpdateInfo info;
  if (m_hooks.check) {
    // RunBlocking keeps the window painting while the check runs elsewhere; only info is used
    // afterwards.
    ui::RunBlocking(GetHWND(), [&] { return m_hooks.check(info); });
  }
  if (page) FillUpdateItems(*page, info);
  m_Shadow.SetImage(27, SkinEntryPath("shadow_bk2.png"));
  // The worker starts last, after the updating page is selected and filled, so its first progress
  // message finds the page.
  if (m_hooks.startWorker) m_hooks.startWorker(GetHWND());
}

void ZMainFrame::ShowFailureAndClose() {
  ZMessageBoxDlg box;
  // Set only while the modal box runs, so FailureBox is non-null exactly while the stack-held box
  // is up.
  m_pFailureBox = &box;
  std::string text = m_hooks.failureText ? m_hooks.failureText() : std::string();
  // Used when there is no hook or when the hook returns empty.
  if (text.empty()) text = "更新失败，请检查网络后重试。";
  box.ShowMessage(GetHWND(), Title(), text, MB_FLAG_ERROR);
  m_pFailureBox = nullptr;
  // A failure also ends the loop with 1, after the box is dismissed.
  Close(1);
}

LRESULT ZMainFrame::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  if (RouteThroughShadow(uMsg, wParam, lParam, lRes)) return lRes;
  if (uMsg == WM_CREATE) {
    DWORD style = GetWindowStyle();
    // Strips the frame styles that RunUpdateWindow's Create passes, so the window is a borderless
    // popup before the base handles WM_CREATE.
    style &= ~(WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    SetWindowStyle(style | WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
  }
  if (uMsg == kMsgFinished) {
    // One end only: a second report while the box is up changes nothing.
    if (m_bFinished) return 0;
    m_bFinished = true;
    // lParam 0 reports failure; any other value is success.
    if (lParam == 0) ShowFailureAndClose();
    else Close(1);
    return 0;
  }
  if (uMsg == kMsgProgress) {
    if (auto* page = static_cast<ZUpDatingPage*>(m_PaintManager.FindControl("ZUpDatingPage_更新进度页")))
      page->SetProgress(static_cast<std::uint64_t>(wParam), static_cast<std::int64_t>(lParam));
    return 0;
  }
  if (m_PaintManager.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return ZBaseDialog::HandleMessage(uMsg, wParam, lParam);
}

void ZMainFrame::Notify(TNotifyUI& msg) {
  if (msg.sType == UI_NOTIFY_CLICK && msg.pSender) {
    const std::string name = msg.pSender->GetName();
    // Compared without case; both buttons close with 1, the same result as the worker's end.
    if (toolkit::EqualsNoCase(name, "CButtonUI_下次再说") || toolkit::EqualsNoCase(name, "CButtonUI_无需升级")) {
      Close(1);
      return;
    }
    if (toolkit::EqualsNoCase(name, "CButtonUI_立即更新")) {
      StartUpdate();
      return;
    }
  }
  ZBaseDialog::Notify(msg);
}

}  // namespace update
