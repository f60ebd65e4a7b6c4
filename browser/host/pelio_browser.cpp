/*
 * Runs the host window: loads the component manager from a shared library, gets the page host from
 * it, and shows each page item as a tab in a strip with a loading window over the page area.
 * m_items links each page item's id to its tab and loading flag. Every command path (WM_COPYDATA,
 * block messages, keys and timers) ends in lookups on it. OnWindowCreated builds the manager,
 * child windows and controls before InitWindow opens the first page and finds the main program's
 * window. A watch timer closes the host once no window of the watched class is left.
 */
#include "browser/host/pelio_browser.h"

#include <dlfcn.h>

#include <algorithm>

#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/helper.h"
#include "browser/components/public/logger.h"
#include "platform/toolkit/button.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/layouts.h"
#include "platform/toolkit/window.h"
#include "platform/win/message.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"

namespace {

// A start address on the payment site shows its page without a tab. The
// brand's deployment names no payment host, so the host keeps its own.
constexpr const char* kPaymentHost = "pay.brelo.example";

constexpr UINT kMsgBeforeResize = 2025;
constexpr UINT kMsgAfterResize = 2026;
constexpr UINT kMsgShowPage = 2027;
constexpr UINT kMsgPageDevTools = 11037;
constexpr WPARAM kVkF5 = 0x74;
constexpr WPARAM kVkF12 = 0x7B;
// The same top offset as CGifChildWnd::PageAreaIn, so the container and the loading window cover
// the same area.
constexpr int kCaptionHeight = 50;
constexpr int kTabWidth = 202;
// The skin's first tab, WEBITEM_0, is renumbered to this; tabs added later take the item count as
// their number, so WEBITEM_1 and on.
constexpr int kFirstTabNumber = 10001;


// libplugbay.so from the program folder and its export, looked up once per
// process; the managers made through it stay reachable here until the
// process ends (they are never uninitialised).
struct PlugbayLoader {
  void* module = nullptr;
  CreateObjectFunction createObject = nullptr;
  std::vector<IPlugbay*> managers;
};

PlugbayLoader LoadPlugbayModule() {
  PlugbayLoader loader;
  std::string folder = Helper::GetExeDirectory();
  if (folder.empty()) return loader;
  // RTLD_NOW resolves every symbol at load time. A missing library or export leaves the fields
  // null, and LoadComponent then fails.
  loader.module = dlopen((folder + "/libplugbay.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (loader.module) {
    loader.createObject = reinterpret_cast<CreateObjectFunction>(dlsym(loader.module, "CreateObject"));
  }
  return loader;
}

PlugbayLoader& GetPlugbayLoader() {
  // Made on the first call and never deleted, so the library and its managers outlive static
  // destruction.
  static PlugbayLoader* loader = new PlugbayLoader(LoadPlugbayModule());
  return *loader;
}

// Numbered("WEBITEM_", 3) gives WEBITEM_3.
std::string Numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

}  // namespace

// A registry entry for an object of the host that is no component: it
// answers only IID_IUnknown, so a component walking the services cannot
// mistake it for anything else, and it is not counted (the window owns it).
class CPelioBrowser::HostService final : public Dorvik::IUnknown {
 public:
  explicit HostService(void* object) : m_object(object) {}
  Dorvik::HRESULT QueryInterface(Dorvik::REFIID iid, void** object) override {
    // A null out-pointer is refused; any interface other than IID_IUnknown sets it to null and
    // fails.
    if (!object) return Dorvik::E_INVALIDARG;
    *object = iid == Dorvik::IID_IUnknown ? static_cast<Dorvik::IUnknown*>(this) : nullptr;
    return *object ? Dorvik::S_OK : Dorvik::E_NOINTERFACE;
  }
  long AddRef() override { return 1; }
  long Release() override { return 1; }
  void* Object() const { return m_object; }

 private:
  void* m_object;
};

// The block messages are declared before the window exists, so they are in place before any
// message can arrive.
CPelioBrowser::CPelioBrowser() { tasklane::DeclareHostPointerMessages(); }

CPelioBrowser::~CPelioBrowser() {
  // Drops the page host reference that LoadComponent obtained through QueryInterface.
  if (m_pagehost) m_pagehost->Release();
}

void CPelioBrowser::SetTitle(const std::string& title) {
  m_title = title;
  // Before LoadControls runs, the label is null; the stored title is applied there.
  if (m_titleLabel) m_titleLabel->SetText(title);
}

void CPelioBrowser::SetProjectName(const std::string& projectName) {
  // OnWatchTimer looks for a window of this class; without a project name it is the bare
  // main-frame class.
  m_watchedClass = std::string(tasklane::kMainFrameClass) + projectName;
}

void CPelioBrowser::SetStartAddress(const std::string& address) { m_startAddress = address; }

std::vector<std::string> CPelioBrowser::ItemIds() const {
  std::vector<std::string> ids;
  for (const ItemInfo& item : m_items) ids.push_back(item.id);
  return ids;
}

std::string CPelioBrowser::SelectedItemId() const {
  const ItemInfo* item = SelectedItem();
  return item ? item->id : std::string();
}

bool CPelioBrowser::IsItemLoading(const std::string& itemId) const {
  for (const ItemInfo& item : m_items) {
    if (item.id == itemId) return item.loading;
  }
  return false;
}

// ---- creation ----

LRESULT CPelioBrowser::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT lRes = 0;
  // The shadow gets the first look at every message; when it consumes one, its result is returned
  // and the base never sees the message.
  if (m_shadowRoute.Route(GetHWND(), uMsg, wParam, lParam, lRes)) return lRes;
  return CWindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CPelioBrowser::OnWindowCreated() {
  CenterWindow();
  Quartzlib::CShadowWindow::Initialize(CPaintManagerUI::GetInstance());
  m_shadow.SetSize(5);
  m_shadow.SetColor(0x646464);
  m_shadow.SetPosition(0, 0);
  // The shadow's callback comes back through HandleMessage, so its messages pass the route above
  // as well.
  m_shadow.Create(GetHWND(), [this](UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return HandleMessage(uMsg, wParam, lParam);
  });
  // The && keeps child windows from being made when the components did not load.
  bool loaded = LoadComponent() && CreateChildWindows();
  // Without its components the window still shows its title and closes from
  // its own button: it has no frame the desktop could close it by.
  LoadControls();
  if (!loaded) return;
  // Only a fully loaded window loses its resize frame and starts watching the main program.
  SetWindowStyle(GetWindowStyle() & ~WS_THICKFRAME);
  win::SetTimer(GetHWND(), tasklane::kWatchTimerId, tasklane::kWatchTimerMs);
}

bool CPelioBrowser::LoadComponent() {
  PlugbayLoader& loader = GetPlugbayLoader();
  IPlugbay* manager = nullptr;
  if (!loader.createObject ||
      !Dorvik::Succeeded(loader.createObject(&IID_IPlugbay, reinterpret_cast<void**>(&manager))) || !manager) {
    return false;
  }
  // Kept in the loader so the manager stays reachable after the window is gone.
  loader.managers.push_back(manager);
  m_plugbay = manager;
  m_paintManagerService = std::make_unique<HostService>(&m_PaintManager);
  m_windowService = std::make_unique<HostService>(static_cast<CWindowWnd*>(this));
  // Both services are registered before Init, so components can look them up while they start.
  m_plugbay->RegisterService("PaintManager", m_paintManagerService.get());
  m_plugbay->RegisterService("WindowWnd", m_windowService.get());
  try {
    m_plugbay->Init(Helper::GetModuleDirectory() + "/config/component.xml");
  } catch (const Dorvik::Exception& e) {
    // A list that fails part way still leaves the components before it.
    DORVIK_LOG_ERROR("CPelioBrowser::LoadComponent", "%s", e.GetMessageText().c_str());
  }
  Dorvik::IUnknown* service = m_plugbay->GetService("Pagehost");
  if (!service) return false;
  void* view = nullptr;
  if (!Dorvik::Succeeded(service->QueryInterface(IID_IPagehost, &view)) || !view) {
    DORVIK_LOG_ERROR("CPelioBrowser::LoadComponent", "m_pagehost为空!");
    return false;
  }
  m_pagehost = static_cast<Dorvik::IPagehost*>(view);
  return true;
}

bool CPelioBrowser::CreateChildWindows() {
  RECT client = GetClientRect();
  RECT area{client.left + 1, kCaptionHeight, client.right - 1, client.bottom - 1};
  auto* container = new CChildPelioBrowser();
  if (container->Create(area, GetHWND())) {
    m_container = container;  // it deletes itself with its window
  } else {
    delete container;
  }
  // The page host is given a null container when the container window could not be made.
  if (m_pagehost) m_pagehost->SetContainerWindow(m_container ? m_container->GetHWND() : nullptr);
  auto* loading = new CGifChildWnd();
  if (loading->Create(GetHWND())) {
    m_loading = loading;
  } else {
    delete loading;
  }
  // Always true: a missing container or loading window leaves its pointer null, and each use
  // checks it.
  return true;
}

void CPelioBrowser::LoadControls() {
  m_pCloseBtn = dynamic_cast<CButtonUI*>(m_PaintManager.FindControl("button_close"));
  m_pMinBtn = dynamic_cast<CButtonUI*>(m_PaintManager.FindControl("button_min"));
  m_pMaxBtn = dynamic_cast<CButtonUI*>(m_PaintManager.FindControl("button_max"));
  m_pRestoreBtn = dynamic_cast<CButtonUI*>(m_PaintManager.FindControl("button_restore"));
  m_tabStrip = dynamic_cast<CContainerUI*>(m_PaintManager.FindControl("HorizontalLayoutUI_select_tab_parent"));
  m_captionLayout = m_PaintManager.FindControl("HorizontalLayoutUI_float_caption");
  m_titleLabel = dynamic_cast<CLabelUI*>(m_PaintManager.FindControl("labtitle"));
  // Only these three controls are logged when missing; the others may be absent silently and stay
  // null.
  if (!m_pCloseBtn || !m_tabStrip || !m_captionLayout) {
    DORVIK_LOG_ERROR("CPelioBrowser::LoadControls", "某些控件指针为空!");
  }
  if (m_titleLabel) m_titleLabel->SetText(m_title);
}

void CPelioBrowser::InitWindow() {
  OpenWebItem();
  // m_mainWindow is used only when the close button is clicked, and it stays null when no such
  // window is found.
  m_mainWindow = win::FindWindow(tasklane::kMainFrameClass, "");
}

void CPelioBrowser::OpenWebItem() {
  if (!m_pagehost) return;
  Dorvik::IPageItem* item = nullptr;
  m_pagehost->CreateFirstPage(m_startAddress, &item, GetHWND(), m_container ? m_container->GetHWND() : nullptr);
  // For a payment-site address the first tab is hidden and the item is not recorded, so m_items
  // stays empty until a page is opened by command. When that tab control is missing, the normal
  // path below runs instead.
  if (m_startAddress.find(kPaymentHost) != std::string::npos) {
    if (CControlUI* tabItem = m_PaintManager.FindControl("HorizontalLayoutUI_select_tab_item")) {
      tabItem->SetVisible(false);
      return;
    }
  }
  auto* option = dynamic_cast<COptionUI*>(m_PaintManager.FindControl("WEBITEM_0"));
  CControlUI* close = m_PaintManager.FindControl("ITEMC_0");
  if (!item || !option || !close) return;
  // The skin's first tab is reused: its user data is renumbered, and its tag holds the item
  // pointer that PageItemOf reads back.
  option->SetUserData(Numbered("WEBITEM_", kFirstTabNumber));
  option->SetTag(reinterpret_cast<UINT_PTR>(item));
  option->SetFont(0);
  option->SetTextColor(0xFFFFFFFF);
  close->SetUserData(Numbered("ITEMC_", kFirstTabNumber));
  // AddItem records the item as loading until a loaded command for its id arrives.
  AddItem(item, option);
}

// ---- tabs and items ----

namespace {

// Tab n of the strip, standing for `item`. `height` is the strip's: a label
// of no fixed height would ask for one line of text only, too low for the
// tab pictures' corners.
COptionUI* NewTabOption(Dorvik::IPageItem* item, int n, int height) {
  auto* option = new COptionUI();
  option->SetMaxWidth(kTabWidth);
  if (height > 0) option->SetFixedHeight(height);
  option->SetGroup("item_group");
  option->SetFont(1);
  option->SetAttribute("align", "left");
  // The right padding of 28 leaves room for the 17-pixel close button, which sits 8 to 25 pixels
  // in from the tab's right end.
  option->SetTextPadding(RECT{30, 5, 28, 5});
  option->SetAttribute("endellipsis", "true");
  option->SetNormalImage("file='res/bnt_normal.png' corner='10,0,11,33'");
  option->SetHotImage("file='res/bnt_highlight.png' corner='10,0,11,33'");
  option->SetSelectedImage("file='res/bnt_sel.png' corner='10,0,11,33'");
  option->SetUserData(Numbered("WEBITEM_", n));
  option->SetTag(reinterpret_cast<UINT_PTR>(item));
  return option;
}

// The close button floating at the right end of tab n, hidden until shown.
CButtonUI* NewTabCloseButton(int n) {
  auto* close = new CButtonUI();
  close->SetUserData(Numbered("ITEMC_", n));
  close->SetFloat(true);
  close->SetBorderSize(0);
  // pos -25,8,-8,25 gives a 17 by 17 square, matching the fixed size.
  close->SetAttribute("pos", "-25,8,-8,25");
  close->SetFixedWidth(17);
  close->SetFixedHeight(17);
  close->SetNormalImage("res/guanbi_normal.png");
  close->SetHotImage("res/guanbi_sel.png");
  close->SetPushedImage("res/guanbi_sel.png");
  close->SetToolTip("关闭标签");
  close->SetVisible(false);
  return close;
}

}  // namespace

COptionUI* CPelioBrowser::AddTab(Dorvik::IPageItem* item) {
  if (!m_tabStrip || !item) return nullptr;
  // Each tab takes two strip slots: its layout at 2n and a separator at 2n + 1. With two items,
  // the new layout goes to 4 and its separator to 5.
  const int n = static_cast<int>(m_items.size());
  auto* layout = new CHorizontalLayoutUI();
  layout->SetMaxWidth(kTabWidth);
  if (!m_tabStrip->AddAt(layout, 2 * n)) {
    delete layout;
    return nullptr;
  }
  COptionUI* option = NewTabOption(item, n, m_tabStrip->GetFixedHeight());
  CButtonUI* close = NewTabCloseButton(n);
  auto* separator = new CContainerUI();
  separator->SetFixedWidth(3);
  // Each failure frees whatever was not yet handed to a container and takes the layout back out of
  // the strip.
  if (!layout->Add(option)) {
    delete option;
    delete close;
    delete separator;
    m_tabStrip->Remove(layout);
    return nullptr;
  }
  if (!layout->Add(close)) {
    delete close;
    delete separator;
    m_tabStrip->Remove(layout);
    return nullptr;
  }
  if (!m_tabStrip->AddAt(separator, 2 * n + 1)) {
    delete separator;
    m_tabStrip->Remove(layout);
    return nullptr;
  }
  // The new tab ends up the only selected one, so SelectedItem finds it once AddItem has recorded
  // it.
  for (ItemInfo& existing : m_items) {
    if (existing.tab) existing.tab->Selected(false);
  }
  option->Selected(true);
  return option;
}

void CPelioBrowser::AddItem(Dorvik::IPageItem* item, COptionUI* tab) {
  if (!item || !tab) return;
  // No entry is made without a tab, so a page whose tab could not be added is not tracked.
  m_items.push_back(ItemInfo{item->GetId(), tab, true});
}

void CPelioBrowser::CloseTab(COptionUI* tab) {
  // The last remaining tab is never closed.
  if (!tab || m_items.size() <= 1) return;
  ItemInfo* successor = nullptr;
  // A successor is chosen only when the closing tab is selected: the next item, or the previous
  // one when it is last. With A, B and C, closing a selected B picks C, and closing a selected C
  // picks B.
  if (tab->IsSelected()) {
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const ItemInfo& i) { return i.tab == tab; });
    if (it != m_items.end()) {
      auto next = std::next(it);
      if (next != m_items.end()) {
        successor = &*next;
      } else if (it != m_items.begin()) {
        successor = &*std::prev(it);
      }
    }
  }
  if (m_tabStrip) {
    CControlUI* layout = tab->GetParent();
    int index = layout ? m_tabStrip->GetItemIndex(layout) : -1;
    if (index >= 0) {
      // The separator first: removing the layout shifts it into its place.
      if (index + 1 < m_tabStrip->GetCount()) m_tabStrip->RemoveAt(index + 1);
      m_tabStrip->Remove(layout);
    }
  }
  // The closed entry is still in m_items here and RemoveItem takes it out afterwards; list entries
  // keep their addresses, so successor stays valid.
  if (successor && successor->tab) {
    successor->tab->Selected(true);
    if (m_pagehost) PostShowPage(successor);
  }
  // The loading window follows the successor's flag, so switching to a page that is still loading
  // shows it again.
  if (m_loading && successor) {
    if (successor->loading) {
      m_loading->ShowLoading();
    } else {
      m_loading->HideLoading();
    }
  }
}

void CPelioBrowser::RemoveItem(COptionUI* tab) {
  if (m_items.size() <= 1) return;
  // The option may be gone already: only its address is compared.
  m_items.remove_if([&](const ItemInfo& item) { return item.tab == tab; });
  // Whichever tab is selected now is asked to show its page again.
  PostShowPage(SelectedItem());
}

CPelioBrowser::ItemInfo* CPelioBrowser::FindItem(const std::string& itemId) {
  for (ItemInfo& item : m_items) {
    if (item.id == itemId) return &item;
  }
  return nullptr;
}

CPelioBrowser::ItemInfo* CPelioBrowser::FindItem(const COptionUI* tab) {
  for (ItemInfo& item : m_items) {
    if (item.tab == tab) return &item;
  }
  return nullptr;
}

CPelioBrowser::ItemInfo* CPelioBrowser::SelectedItem() {
  for (ItemInfo& item : m_items) {
    if (item.tab && item.tab->IsSelected()) return &item;
  }
  return nullptr;
}

const CPelioBrowser::ItemInfo* CPelioBrowser::SelectedItem() const {
  for (const ItemInfo& item : m_items) {
    if (item.tab && item.tab->IsSelected()) return &item;
  }
  return nullptr;
}

Dorvik::IPageItem* CPelioBrowser::PageItemOf(const COptionUI* tab) {
  // The tag was set to the page item pointer when the tab was made.
  return tab ? reinterpret_cast<Dorvik::IPageItem*>(tab->GetTag()) : nullptr;
}

HWND CPelioBrowser::PageWindowOf(const ItemInfo& item) const {
  // An empty id is never passed to the page host.
  if (!m_pagehost || item.id.empty()) return nullptr;
  return m_pagehost->GetItemWindow(item.id);
}

void CPelioBrowser::PostShowPage(const ItemInfo* item) {
  if (!item) return;
  HWND page = PageWindowOf(*item);
  // Posted, not sent, so the page shows itself later from its own queue; a window that no longer
  // exists is skipped.
  if (page && win::IsWindow(page)) win::PostMessage(page, kMsgShowPage, 0, 0);
}

void CPelioBrowser::SendToPageWindows(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!m_pagehost || m_items.empty()) return;
  for (const ItemInfo& item : m_items) {
    Dorvik::IPageItem* pageItem = PageItemOf(item.tab);
    if (!pageItem) continue;
    // The window is looked up through the tab's page item, so entries whose tab has no item are
    // skipped.
    HWND page = m_pagehost->GetItemWindow(pageItem->GetId());
    if (page && win::IsWindow(page)) win::SendMessage(page, msg, wParam, lParam);
  }
}

// ---- commands ----

LRESULT CPelioBrowser::OnCopyData(LPARAM lParam) {
  if (!m_pagehost) return 0;
  auto block = tasklane::ReadCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
  if (!block) return 0;
  // The block is copied to the heap and handled later from the queue. The copy is kept in
  // m_pendingBlocks only when the post succeeded; otherwise it is freed on return.
  auto copy = std::make_unique<hostcmd::HostCommandBlock>(std::move(*block));
  if (PostMessage(tasklane::kMsgCopiedBlock, 0, reinterpret_cast<LPARAM>(copy.get()))) {
    m_pendingBlocks.push_back(std::move(copy));
  }
  return 0;
}

void CPelioBrowser::OnCopiedBlock(LPARAM lParam) {
  auto* block = reinterpret_cast<hostcmd::HostCommandBlock*>(lParam);
  auto it = std::find_if(m_pendingBlocks.begin(), m_pendingBlocks.end(),
                         [&](const std::unique_ptr<hostcmd::HostCommandBlock>& b) { return b.get() == block; });
  if (it == m_pendingBlocks.end()) {
    // Not a copy of ours: the sender keeps its block.
    if (block) RunAction(tasklane::ActionOfCommand(block->command), *block);
    return;
  }
  // Ownership leaves the list before the action runs, so the block is freed when this returns,
  // even if the action sends messages that come back here.
  std::unique_ptr<hostcmd::HostCommandBlock> owned = std::move(*it);
  m_pendingBlocks.erase(it);
  RunAction(tasklane::ActionOfCommand(owned->command), *owned);
}

void CPelioBrowser::RunAction(tasklane::HostAction action, const hostcmd::HostCommandBlock& block) {
  switch (action) {
    case tasklane::HostAction::kOpenPage: OpenPage(block); break;
    case tasklane::HostAction::kClosePage: ClosePage(block); break;
    case tasklane::HostAction::kShrinkPage: ShrinkPage(block); break;
    case tasklane::HostAction::kLoading: MarkLoading(block); break;
    case tasklane::HostAction::kLoaded: MarkLoaded(block); break;
    case tasklane::HostAction::kPassOn:
      // Without a page host, the pass-on command is dropped.
      if (m_pagehost) m_pagehost->PassCommand(block.text1, block.text2);
      break;
    case tasklane::HostAction::kRunProgram: tasklane::StartProgram(block.text1, block.text2); break;
    case tasklane::HostAction::kForwardAddress: ForwardAddress(block); break;
    case tasklane::HostAction::kTitle:
    case tasklane::HostAction::kNone: break;
  }
}

void CPelioBrowser::OpenPage(const hostcmd::HostCommandBlock& block) {
  if (!m_pagehost) return;
  Dorvik::IPageItem* item = nullptr;
  m_pagehost->OpenItem(block.text1, block.text2, &item);
  if (!item) return;
  // AddTab may return null, and AddItem then records nothing for the opened item.
  COptionUI* tab = AddTab(item);
  AddItem(item, tab);
}

void CPelioBrowser::ClosePage(const hostcmd::HostCommandBlock& block) {
  ItemInfo* item = FindItem(block.text1);
  if (!item) return;
  COptionUI* tab = item->tab;
  // CloseTab comes first because it picks the successor from m_items while the closing entry is
  // still there.
  CloseTab(tab);
  RemoveItem(tab);
}

void CPelioBrowser::ShrinkPage(const hostcmd::HostCommandBlock& block) {
  if (!m_container || !m_pagehost) return;
  RECT rc = m_container->GetClientRect();
  int height = rc.bottom - rc.top;
  // A negative or oversized number is kept within the container.
  int shrink = std::clamp(block.number, 0, height);
  HWND page = m_pagehost->GetItemWindow(block.text1);
  CWindowWnd* window = page ? CWindowWnd::FromHandle(page) : nullptr;
  if (!window) return;
  // The page keeps the container's left, top and width; only its height shrinks, from the bottom.
  window->SetWindowPos(nullptr, rc.left, rc.top, rc.right - rc.left, height - shrink, SWP_NOZORDER);
}

void CPelioBrowser::MarkLoading(const hostcmd::HostCommandBlock& block) {
  ItemInfo* item = FindItem(block.text1);
  if (!item) return;
  item->loading = true;
  // The loading window is shown whichever tab is selected.
  if (m_loading) m_loading->ShowLoading();
}

void CPelioBrowser::MarkLoaded(const hostcmd::HostCommandBlock& block) {
  m_loadedItemId = block.text1;
  // Only the id is stored, and the work runs from the queue in ShowLoadedPage, which reads
  // whatever id is stored at that moment.
  PostMessage(tasklane::kMsgShowLoadedPage);
}

void CPelioBrowser::ShowLoadedPage() {
  ItemInfo* item = FindItem(m_loadedItemId);
  if (!item) return;
  item->loading = false;
  if (m_loading) m_loading->HideLoading();
  if (m_pagehost && !item->id.empty()) PostShowPage(item);
  // The hook, when set, gets the id after the loading flag is cleared and the page is posted.
  if (m_pageShownHook) m_pageShownHook(item->id);
}

void CPelioBrowser::ForwardAddress(const hostcmd::HostCommandBlock& block) {
  if (block.text1.empty()) return;
  ItemInfo* item = SelectedItem();
  if (!item || item->id.empty() || !m_pagehost) return;
  HWND page = m_pagehost->GetItemWindow(item->id);
  if (!page) return;
  hostcmd::HostCommandBlock forward;
  forward.command = hostcmd::kCommandAddressForPage;
  // A new block carrying only the command and the text is encoded; when Encode fails, nothing is
  // sent.
  forward.text1 = hostcmd::FitText(block.text1);
  std::optional<std::string> bytes = hostcmd::Encode(forward);
  if (!bytes) return;
  COPYDATASTRUCT data;
  data.dwData = 0;
  data.cbData = static_cast<DWORD>(bytes->size());
  data.lpData = bytes->data();
  // Sent, not posted, so the encoded bytes stay alive until the page has handled them; the host is
  // then brought to the front.
  win::SendMessage(page, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  win::SetForegroundWindow(GetHWND());
}

void CPelioBrowser::ReloadSelected() {
  ItemInfo* item = SelectedItem();
  if (item && !item->id.empty() && m_pagehost) m_pagehost->ReloadItem(item->id);
}

void CPelioBrowser::ShowDevTools() {
  if (!m_pagehost) return;
  ItemInfo* item = SelectedItem();
  if (!item) {
    DORVIK_LOG_ERROR("CPelioBrowser::OnShowDevTools", "itemInfo为空!");
    return;
  }
  HWND page = PageWindowOf(*item);
  // Without a page window, nothing is posted and nothing is logged.
  if (page) win::PostMessage(page, kMsgPageDevTools, 0, 0);
}

void CPelioBrowser::OnWatchTimer() {
  // While a window of the watched class exists the timer keeps running; the first tick without one
  // closes the host with code 1.
  if (win::FindWindow(m_watchedClass.c_str(), "")) return;
  win::KillTimer(GetHWND(), tasklane::kWatchTimerId);
  Close(1);
}

// ---- messages ----

LRESULT CPelioBrowser::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  // Every message goes on to the toolkit and the default handling too.
  bHandled = false;
  tasklane::HostAction blockAction = tasklane::ActionOfBlockMessage(uMsg);
  // kMsgCopiedBlock maps to kNone but still carries a block pointer, so it is counted here.
  bool carriesBlock = blockAction != tasklane::HostAction::kNone || uMsg == tasklane::kMsgCopiedBlock;
  // A pointer from another process means nothing here; the message layer
  // drops declared ones before this, and this keeps it so for any other way in.
  if (carriesBlock && win::CurrentMessageFromOtherProcess()) return 0;
  // The cast reads nothing; the pointer is only used after the null check below.
  const auto* block = reinterpret_cast<const hostcmd::HostCommandBlock*>(lParam);
  switch (uMsg) {
    case WM_COPYDATA: return OnCopyData(lParam);
    case WM_KEYDOWN:
      if (wParam == kVkF5) ReloadSelected();
      else if (wParam == kVkF12) ShowDevTools();
      return 0;
    case WM_TIMER:
      if (wParam == tasklane::kWatchTimerId) OnWatchTimer();
      return 0;
    case tasklane::kMsgShowLoadedPage: ShowLoadedPage(); return 0;
    case tasklane::kMsgReload: ReloadSelected(); return 0;
    case tasklane::kMsgCopiedBlock: OnCopiedBlock(lParam); return 0;
    default: break;
  }
  // Messages that carry no block end here, after the switch has taken the ones the window handles
  // itself.
  if (blockAction == tasklane::HostAction::kNone) return 0;
  // A block message with a null lParam is logged for four of the actions and otherwise ignored.
  if (!block) {
    switch (blockAction) {
      case tasklane::HostAction::kOpenPage: DORVIK_LOG_ERROR("CPelioBrowser::OnCopyDataOpenUrl", "data为空!"); break;
      case tasklane::HostAction::kTitle: DORVIK_LOG_ERROR("CPelioBrowser::OnCopyDataTitleChange", "data为空!"); break;
      case tasklane::HostAction::kClosePage: DORVIK_LOG_ERROR("CPelioBrowser::OnCopyDataCloseWeb", "data为空!"); break;
      case tasklane::HostAction::kShrinkPage:
        DORVIK_LOG_ERROR("CPelioBrowser::OnCopyDataShowDevTools", "data为空!");
        break;
      default: break;
    }
    return 0;
  }
  RunAction(blockAction, *block);
  return 0;
}

LRESULT CPelioBrowser::OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  win::KillTimer(GetHWND(), tasklane::kWatchTimerId);
  if (m_pagehost) m_pagehost->CloseItems("all");
  if (m_plugbay) {
    // The manager outlives the window; its entries must not.
    m_plugbay->UnregisterService("PaintManager");
    m_plugbay->UnregisterService("WindowWnd");
  }
  return CWindowImplBase::OnDestroy(uMsg, wParam, lParam, bHandled);
}

LRESULT CPelioBrowser::OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  // Order: pages hear of the resize before the base lays out; then the container, the loading
  // window and the pages (lParam 1) hear of it after; the caption comes last.
  SendToPageWindows(kMsgBeforeResize, 0, 0);
  CWindowImplBase::OnSize(uMsg, wParam, lParam, bHandled);
  if (m_container && m_container->GetHWND()) m_container->SendMessage(kMsgAfterResize, 0, 0);
  if (m_loading && m_loading->GetHWND()) m_loading->SendMessage(kMsgAfterResize, 0, 0);
  SendToPageWindows(kMsgAfterResize, 0, 1);
  if (m_captionLayout) {
    RECT client = GetClientRect();
    // The caption spans the client width from the top down to kCaptionHeight, where the page area
    // starts.
    RECT caption{client.left, client.top, client.right, kCaptionHeight};
    if (m_captionLayout->IsFloat()) {
      m_captionLayout->SetFixedXY(SIZE{caption.left, caption.top});
      m_captionLayout->SetFixedWidth(caption.right - caption.left);
      m_captionLayout->SetFixedHeight(caption.bottom - caption.top);
    }
    m_captionLayout->SetPos(caption);
  }
  // Left unhandled so the default handling still runs.
  bHandled = false;
  return 0;
}

LRESULT CPelioBrowser::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  // The low four bits of wParam are used by the system, so they are masked off before comparing
  // with SC_CLOSE.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    Close(1);
    bHandled = true;
    return 0;
  }
  // The base swaps the caption buttons. A maximised window already fills
  // the work area here (the host keeps it so), and a move while maximised
  // would only become the size it restores to: no move of our own.
  LRESULT lRes = CWindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
  // After any other system command, including minimise, maximise and restore, the selected page is
  // asked to show itself again.
  PostShowPage(SelectedItem());
  return lRes;
}

bool CPelioBrowser::IsClickableCaptionControl(CControlUI* control) {
  // Only buttons and options count, and a null control counts as well.
  if (!control) return true;
  std::string cls = control->GetClass();
  return cls == "ButtonUI" || cls == "OptionUI";
}

void CPelioBrowser::OnNotify(TNotifyUI& msg) {
  if (msg.sType == "click" && msg.pSender && msg.pSender == m_pCloseBtn) {
    // The main program's window hears of the close, with wParam 2, only when InitWindow found it;
    // the host closes with code 1 either way.
    if (m_mainWindow) win::PostMessage(m_mainWindow, tasklane::kMsgHostClosing, 2, 0);
    Close(1);
  }
}
