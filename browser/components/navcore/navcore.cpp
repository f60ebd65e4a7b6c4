/*
 * Implements the Navcore component and the process-wide ViewPlatform it makes its view through,
 * guarded by a mutex and falling back to BrowserViewPlatform when none is set. Init registers the
 * object with the plug-in manager under "Navcore", and Uninit removes it. InitCefObject must come
 * first: it records the host window, top offset and UI thread, creates the ClientHandler and asks
 * the platform for the view. Until the handler has a main browser, the navigation methods return
 * false. Each navigation tells the handler which load it asked for before acting on the view,
 * which lets the handler tell this load's failures from late ones.
 */
#include "browser/components/navcore/navcore.h"

#include <mutex>

#include "browser/components/navcore/browser_view_platform.h"
#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/logger.h"
#include "browser/components/public/navcore_messages.h"
#include "platform/win/message.h"

namespace navcore {

namespace {
// Held for every read and write of g_platform, which may be set from any thread.
std::mutex g_platformLock;
ViewPlatform* g_platform = nullptr;
}  // namespace

void SetViewPlatform(ViewPlatform* platform) {
  std::lock_guard<std::mutex> guard(g_platformLock);
  g_platform = platform;
}

ViewPlatform* GetViewPlatform() {
  std::lock_guard<std::mutex> guard(g_platformLock);
  return g_platform ? g_platform : BrowserViewPlatform();
}

}  // namespace navcore

Navcore::~Navcore() = default;

Dorvik::HRESULT Navcore::InternalQueryInterface(Dorvik::REFIID iid, void** object) {
  // IUnknown and IComponent both answer with the IComponent base, so the two identities give one
  // pointer.
  if (iid == Dorvik::IID_IUnknown || iid == IID_IComponent) {
    *object = static_cast<IComponent*>(this);
  } else if (iid == IID_INavcore) {
    *object = static_cast<Dorvik::INavcore*>(this);
  } else {
    return Dorvik::E_NOINTERFACE;
  }
  return Dorvik::S_OK;
}

void Navcore::Init(IPlugbay* manager, const std::string&) {
  // The null check runs before registering, so a rejected call leaves m_manager and the registry
  // untouched.
  if (!manager) DORVIK_THROW(ArgumentNullExceptionImpl, "Init 参数manager不能为空 ");
  manager->RegisterService("Navcore", static_cast<IComponent*>(this));
  m_manager = manager;
}

void Navcore::Uninit(IPlugbay* manager) {
  if (!manager) DORVIK_THROW(ArgumentNullExceptionImpl, "Uninit 参数manager不能为空 ");
  manager->UnregisterService("Navcore");
  m_manager = nullptr;
}

// Null before InitCefObject has made the handler, and while the handler has no main browser.
std::shared_ptr<navcore::PageView> Navcore::Browser() const {
  return m_handler ? m_handler->MainBrowser() : nullptr;
}

bool Navcore::ViewRect(navcore::Rect* rect) const {
  navcore::ViewPlatform* platform = navcore::GetViewPlatform();
  if (!platform || !platform->ClientRect(m_hostWindow, rect)) return false;
  // Only the top edge moves: a client rect 0..600 high with offset 40 places the view from 40 to
  // 600.
  rect->top += m_topOffset;
  return true;
}

bool Navcore::InitCefObject(HWND hostWindow, const std::string& startUrl, bool closeAfterDownload,
                            std::int32_t topOffset) {
  if (startUrl.empty()) {
    Logger::Instance().LogError("InitCefObject startUrl empty!");
    return false;
  }
  m_hostWindow = hostWindow;
  m_topOffset = topOffset;
  // SetFocus compares against this id, so InitCefObject has to run on the thread that owns the
  // view.
  m_uiThread = std::this_thread::get_id();
  navcore::Rect rect;
  // The result is ignored: without a platform or window the view is requested at rect's default
  // all-zero size, and ResizeBrowser places it later.
  ViewRect(&rect);

  m_handler = std::make_shared<navcore::ClientHandler>();
  m_handler->SetHostWindow(hostWindow);
  m_handler->SetCloseAfterDownload(closeAfterDownload);

  navcore::ViewSettings settings;
  settings.fileAccessFromFileUrls = true;
  settings.userStyleSheetAddress = navcore::ScrollBarStyleSheetAddress();
  settings.acceptLanguage = navcore::kAcceptLanguage;
  navcore::ViewPlatform* platform = navcore::GetViewPlatform();
  // The handler learns of the start address before the view exists, so a failure of another
  // address that arrives before this load begins is treated as late.
  m_handler->OnLoadRequested(startUrl);
  if (!platform || !platform->CreateView(hostWindow, rect, settings, m_handler, startUrl)) {
    Logger::Instance().LogError("CreateBrowser failed!");
    return false;
  }
  return true;
}

bool Navcore::LoadUrl(const std::string& url) {
  auto browser = Browser();
  if (!browser) return false;
  m_handler->OnLoadRequested(url);
  browser->LoadUrl(url);
  return true;
}

bool Navcore::CloseBrowser() {
  // A second call during closing returns false and does not repeat the close steps.
  if (!m_handler || m_handler->IsClosing()) return false;
  // Browser().get() is null when no main browser exists; the handler receives it as is.
  m_handler->OnBeforeClose(Browser().get());
  m_handler->DoClose(nullptr);
  return true;
}

bool Navcore::GoForward() {
  auto browser = Browser();
  if (!browser) return false;
  // An empty request still marks a request pending, so until WebKit begins this navigation every
  // failure naming an address is ignored rather than reloaded.
  m_handler->OnLoadRequested("");
  browser->GoForward();
  return true;
}

bool Navcore::GoBack() {
  auto browser = Browser();
  if (!browser) return false;
  m_handler->OnLoadRequested("");
  browser->GoBack();
  return true;
}

bool Navcore::Reload() {
  auto browser = Browser();
  if (!browser) return false;
  m_handler->OnLoadRequested("");
  browser->Reload();
  return true;
}

bool Navcore::StopLoad() {
  auto browser = Browser();
  if (!browser) return false;
  // The same pending mark after a stop makes a failure report of the stopped page, arriving
  // afterwards, trigger no automatic reload.
  m_handler->OnLoadRequested("");
  browser->StopLoad();
  return true;
}

bool Navcore::ResizeBrowser(std::int32_t sizeKind) {
  constexpr std::int32_t kSizeMinimized = 1;
  // A minimized host has no area to fill; the call reports success without touching the view.
  if (sizeKind == kSizeMinimized) return true;
  auto browser = Browser();
  navcore::Rect rect;
  // Without a view window or a host rect nothing is placed, yet the call still returns true.
  if (browser && browser->HasWindow() && ViewRect(&rect)) browser->Place(rect);
  return true;
}

bool Navcore::ShowDevTools(HWND target) {
  auto browser = Browser();
  if (!browser) return false;
  std::string address = browser->ShowDevTools();
  if (win::IsWindow(target)) {
    // SendMessage returns only after the target has handled the message, so address stays alive
    // for as long as the target can read the pointer.
    win::SendMessage(target, navcore::kMsgDevToolsAddress, 0, reinterpret_cast<LPARAM>(address.c_str()));
  }
  return true;
}

std::string Navcore::GetUrl() {
  auto browser = Browser();
  return browser ? browser->GetUrl() : std::string();
}

void Navcore::SetCloseMode(std::int32_t value, std::int32_t kind) {
  // Kind 0 clears the mode, kind 1 sets it to value, and any other kind leaves it unchanged.
  if (kind == 0) m_closeMode = 0;
  if (kind == 1) m_closeMode = value;
}

void Navcore::ForwardToHandler() {
  // Cancels only when the handler holds a download callback.
  if (m_handler && m_handler->HasDownloadCallback()) m_handler->CancelStoredDownload();
}

void Navcore::SetFocus() {
  if (std::this_thread::get_id() != m_uiThread && win::IsWindow(m_hostWindow)) {
    // The view is touched on its own thread only; the task keeps this
    // object alive until it ran.
    static_cast<IComponent*>(this)->AddRef();
    // The posted task runs on the UI thread, so its SetFocus call takes the direct branch below.
    bool posted = win::PostTask(m_hostWindow, [this] {
      SetFocus();
      static_cast<IComponent*>(this)->Release();
    });
    // A failed post never runs the task, so its reference is dropped here, keeping AddRef and
    // Release paired on both paths.
    if (!posted) static_cast<IComponent*>(this)->Release();
    return;
  }
  if (auto browser = Browser()) browser->SetFocus();
}
