/*
 * Makes pages for the browser host. MakePage finds a container, obtains a browser object, builds
 * the item and its page window, and starts the browser in that window. The item then joins
 * m_items, which owns every item until the component dies. Browser objects are sought first from a
 * source set by tests, then from the manager's service, then from a library loaded once. Page
 * windows call back through PageOwner to hide their siblings and to close their items by
 * identifier.
 */
#include "standins/pagehost/pagehost.h"

#include <dlfcn.h>

#include "browser/components/public/component_path.h"
#include "browser/components/public/dorvik_exception.h"
#include "browser/components/public/logger.h"
#include "browser/components/public/navcore_messages.h"
#include "platform/win/message.h"

namespace pagehost {

Pagehost::Pagehost() { navcore::DeclarePointerMessages(); }

// Every browser is released before dlclose, because those objects may run code from the unloaded
// module.
Pagehost::~Pagehost() {
  CloseItems("all");
  m_items.clear();
  if (m_navcoreModule) dlclose(m_navcoreModule);
}

Dorvik::HRESULT Pagehost::InternalQueryInterface(Dorvik::REFIID iid, void** object) {
  if (iid == Dorvik::IID_IUnknown || iid == IID_IComponent) {
    *object = static_cast<IComponent*>(this);
  } else if (iid == IID_IPagehost) {
    *object = static_cast<Dorvik::IPagehost*>(this);
  } else {
    return Dorvik::E_NOINTERFACE;
  }
  return Dorvik::S_OK;
}

// A null manager throws. The service is registered before the manager is remembered, and the
// argument string is ignored.
void Pagehost::Init(IPlugbay* manager, const std::string&) {
  if (!manager) DORVIK_THROW(ArgumentNullExceptionImpl, "Init 参数manager不能为空 ");
  manager->RegisterService("Pagehost", static_cast<IComponent*>(this));
  m_manager = manager;
}

void Pagehost::Uninit(IPlugbay* manager) {
  if (!manager) DORVIK_THROW(ArgumentNullExceptionImpl, "Uninit 参数manager不能为空 ");
  CloseItems("all");
  // Unregisters only when Init stored a manager, so a second Uninit just closes pages again.
  if (m_manager) m_manager->UnregisterService("Pagehost");
  m_manager = nullptr;
}

void Pagehost::SetContainerWindow(HWND container) { m_container = container; }

Dorvik::HRESULT Pagehost::CreateFirstPage(const std::string& startUrl, Dorvik::IPageItem** item, HWND hostWindow,
                                          HWND containerWindow) {
  // The host window is always replaced. A null container keeps the one given earlier through
  // SetContainerWindow.
  m_hostWindow = hostWindow;
  if (containerWindow) m_container = containerWindow;
  return MakePage(startUrl, item);
}

Dorvik::HRESULT Pagehost::OpenItem(const std::string& text1, const std::string& text2, Dorvik::IPageItem** item) {
  if (!text2.empty()) Logger::Instance().LogWarn("[Pagehost] OpenItem %s with %s", text1.c_str(), text2.c_str());
  return MakePage(text1, item);
}

// Cleared first so every failure leaves the caller with null. The number grows only after the
// browser starts: if the first attempt fails, its "page-1" item is freed, and the next page that
// works is again "page-1".
Dorvik::HRESULT Pagehost::MakePage(const std::string& url, Dorvik::IPageItem** item) {
  if (!item) return Dorvik::E_INVALIDARG;
  *item = nullptr;
  if (!m_container || !win::IsWindow(m_container)) {
    Logger::Instance().LogError("[Pagehost] no container window for %s", url.c_str());
    return kE_FAIL;
  }
  Dorvik::INavcore* browser = NewNavcore();
  if (!browser) {
    Logger::Instance().LogError("[Pagehost] no web-logic object for %s", url.c_str());
    return kE_FAIL;
  }
  auto page = std::make_unique<PageItem>("page-" + std::to_string(m_nextPage));
  CPageWindow* window = CPageWindow::CreateOver(*this, *page, m_container);
  if (!window) {
    // The item never took this reference, so it is returned here.
    browser->Release();
    Logger::Instance().LogError("[Pagehost] the page window for %s was not made", url.c_str());
    return kE_FAIL;
  }
  // Attached before InitCefObject, so messages the browser sends during its start already find the
  // item and its browser.
  page->Attach(window, window->GetHWND(), browser);
  if (!browser->InitCefObject(window->GetHWND(), url, true, 0)) {
    Logger::Instance().LogError("[Pagehost] no browser for %s", url.c_str());
    // Close releases the browser and destroys the window. The item itself is freed when page
    // leaves scope, because it was never put in the list.
    page->Close();
    return kE_FAIL;
  }
  ++m_nextPage;
  HideOtherPages(*page);
  *item = page.get();
  m_items.push_back(std::move(page));
  return Dorvik::S_OK;
}

// The test source wins outright, even when it returns null. Otherwise the manager's object is
// tried, then the library.
Dorvik::INavcore* Pagehost::NewNavcore() {
  if (m_navcoreSource) return m_navcoreSource();
  if (Dorvik::INavcore* shared = NavcoreService()) return shared;
  return NavcoreFromLibrary();
}

// The manager's object, unless an open page already has it.
Dorvik::INavcore* Pagehost::NavcoreService() {
  Dorvik::IUnknown* service = m_manager ? m_manager->GetService("Navcore") : nullptr;
  void* view = nullptr;
  // QueryInterface returns a counted reference. When a page already holds that object, the
  // reference is released at once, so the count stays balanced and the caller gets null.
  if (!service || !Dorvik::Succeeded(service->QueryInterface(IID_INavcore, &view)) || !view) return nullptr;
  auto* browser = static_cast<Dorvik::INavcore*>(view);
  for (const auto& page : m_items) {
    if (page->Browser() == browser) {
      browser->Release();
      return nullptr;
    }
  }
  return browser;
}

// The module is loaded on the first call and kept for the object's life. A path that cannot be
// resolved gives null without a log.
Dorvik::INavcore* Pagehost::NavcoreFromLibrary() {
  if (!m_navcoreModule) {
    std::string path;
    try {
      path = Dorvik::ResolveComponentPath("Navcore.dll");
    } catch (const Dorvik::Exception&) {
      return nullptr;
    }
    m_navcoreModule = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_navcoreModule) {
      const char* reason = dlerror();
      Logger::Instance().LogError("[Pagehost] %s not loaded: %s", path.c_str(), reason ? reason : "");
      return nullptr;
    }
  }
  auto create = reinterpret_cast<CreateObjectFunction>(dlsym(m_navcoreModule, "CreateObject"));
  void* object = nullptr;
  if (!create || !Dorvik::Succeeded(create(&IID_IComponent, &object)) || !object) return nullptr;
  auto* component = static_cast<IComponent*>(object);
  void* view = nullptr;
  Dorvik::HRESULT hr = component->QueryInterface(IID_INavcore, &view);
  // The component's own reference is dropped, so the returned view holds the only reference taken
  // here.
  component->Release();
  return Dorvik::Succeeded(hr) ? static_cast<Dorvik::INavcore*>(view) : nullptr;
}

// A linear search that also finds closed items, since they stay in the list.
PageItem* Pagehost::FindItem(const std::string& itemId) const {
  for (const auto& page : m_items)
    if (page->Id() == itemId) return page.get();
  return nullptr;
}

// "all" calls Close on every item, and Close on an already closed one does nothing. An unknown
// identifier is ignored. No item leaves the list.
void Pagehost::CloseItems(const std::string& which) {
  if (which == "all") {
    for (const auto& page : m_items) page->Close();
  } else if (PageItem* page = FindItem(which)) {
    page->Close();
  }
}

void Pagehost::CloseItem(const std::string& itemId) { CloseItems(itemId); }

void Pagehost::ReloadItem(const std::string& itemId) {
  PageItem* page = FindItem(itemId);
  if (page && page->Browser()) page->Browser()->Reload();
}

HWND Pagehost::GetItemWindow(const std::string& itemId) {
  PageItem* page = FindItem(itemId);
  return page ? page->Window() : nullptr;
}

void Pagehost::PassCommand(const std::string& text1, const std::string& text2) {
  Logger::Instance().LogWarn("[Pagehost] PassCommand %s %s", text1.c_str(), text2.c_str());
}

// Skips the shown item and closed items, whose windows are gone.
void Pagehost::HideOtherPages(const PageItem& shown) {
  for (const auto& page : m_items) {
    if (page.get() == &shown || !page->IsOpen()) continue;
    if (CPageWindow* window = page->PageWindow()) window->ShowWindow(false, false);
  }
}

}  // namespace pagehost
