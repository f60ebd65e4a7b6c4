// The tests' page manager: registers "Pagehost" like the real one and makes
// one plain child window of the container per page, which records the
// host's messages (see fake_pagehost.h). No browsers.
#include "browser/host/tests/fake_pagehost.h"

#include <memory>

#include "browser/components/public/host_command_block.h"
#include "browser/components/public/ipagehost.h"
#include "browser/components/public/iplugbay.h"
#include "platform/toolkit/window.h"
#include "platform/win/message.h"

namespace {

// The record is made once with new and never deleted, so it outlives static destruction;
// FakePagehostRecord hands tests this same instance, and every page, call and window lookup in
// this file goes through it.
fakepagehost::Record& TheRecord() {
  static fakepagehost::Record* record = new fakepagehost::Record();
  return *record;
}

class PageWindow final : public CWindowWnd {
 public:
  explicit PageWindow(std::string id) : m_id(std::move(id)) {}
  std::string GetWindowClassName() const override { return "FakePageWindow"; }

 protected:
  // The page is looked up by id on each message, so a window whose id is not in the record records
  // nothing; every message still goes on to the base handler.
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    fakepagehost::Page* page = TheRecord().FindPage(m_id);
    if (page) {
      // These message numbers are recorded bare, while 2026 also records its lParam as a decimal
      // number.
      if (uMsg == 2025 || uMsg == 2027 || uMsg == 11037) {
        page->messages.push_back(std::to_string(uMsg));
      } else if (uMsg == 2026) {
        page->messages.push_back("2026:" + std::to_string(lParam));
      } else if (uMsg == WM_COPYDATA) {
        // lParam is read as a COPYDATASTRUCT; a null pointer or a block Decode rejects is recorded
        // as "copydata:bad", a decoded one as "copydata:<command>:<text1>".
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        auto block = data ? hostcmd::Decode(data->lpData, data->cbData) : std::nullopt;
        page->messages.push_back(block ? "copydata:" + std::to_string(block->command) + ":" + block->text1
                                       : std::string("copydata:bad"));
      } else if (uMsg == WM_DESTROY) {
        // Clearing the handle on destruction lets GetItemWindow answer null for this page and
        // CloseItems skip it.
        page->window = nullptr;
      }
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
  // The window owns itself: MakePage creates it with new and it deletes itself after its last
  // message.
  void OnFinalMessage(HWND) override { delete this; }

 private:
  std::string m_id;
};

class PageItem final : public Dorvik::IPageItem {
 public:
  explicit PageItem(std::string id) : m_id(std::move(id)) {}
  std::string GetId() override { return m_id; }

 private:
  std::string m_id;
};

class FakePagehost : public IComponent, public Dorvik::IPagehost {
 public:
  virtual ~FakePagehost() = default;
  virtual Dorvik::HRESULT InternalQueryInterface(Dorvik::REFIID iid, void** object) {
    // When the record's refuseInterface flag is set, the component answers as IComponent only and
    // refuses IPagehost.
    if (iid == Dorvik::IID_IUnknown || iid == IID_IComponent) {
      *object = static_cast<IComponent*>(this);
    } else if (iid == IID_IPagehost && !TheRecord().refuseInterface) {
      *object = static_cast<Dorvik::IPagehost*>(this);
    } else {
      return Dorvik::E_NOINTERFACE;
    }
    return Dorvik::S_OK;
  }

  void Init(IPlugbay* manager, const std::string&) override {
    manager->RegisterService("Pagehost", static_cast<IComponent*>(this));
  }
  void Uninit(IPlugbay* manager) override { manager->UnregisterService("Pagehost"); }

  void SetContainerWindow(HWND container) override {
    TheRecord().container = container;
    TheRecord().calls.push_back("SetContainerWindow");
  }
  Dorvik::HRESULT CreateFirstPage(const std::string& startUrl, Dorvik::IPageItem** item, HWND hostWindow,
                                  HWND containerWindow) override {
    TheRecord().calls.push_back("CreateFirstPage " + startUrl);
    TheRecord().hostWindow = hostWindow;
    // A null container argument keeps the container SetContainerWindow stored; MakePage parents
    // each new page window to whichever is current.
    if (containerWindow) TheRecord().container = containerWindow;
    *item = MakePage();
    return Dorvik::S_OK;
  }
  void CloseItems(const std::string& which) override {
    TheRecord().calls.push_back("CloseItems " + which);
    // Pages stay in the record after closing, only their windows go; IsWindow skips handles
    // already destroyed.
    for (fakepagehost::Page& page : TheRecord().pages) {
      if (page.window && win::IsWindow(page.window)) win::DestroyWindow(page.window);
    }
  }
  void ReloadItem(const std::string& itemId) override { TheRecord().calls.push_back("ReloadItem " + itemId); }
  void Reserved5() override {}
  void Reserved6() override {}
  Dorvik::HRESULT OpenItem(const std::string& text1, const std::string& text2, Dorvik::IPageItem** item) override {
    TheRecord().calls.push_back("OpenItem " + text1 + "|" + text2);
    *item = text1 == TheRecord().refusedAddress ? nullptr : MakePage();
    return Dorvik::S_OK;
  }
  void Reserved8() override {}
  void Reserved9() override {}
  void Reserved10() override {}
  HWND GetItemWindow(const std::string& itemId) override {
    fakepagehost::Page* page = TheRecord().FindPage(itemId);
    return page ? page->window : nullptr;
  }
  void Reserved12() override {}
  void Reserved13() override {}
  void PassCommand(const std::string& text1, const std::string& text2) override {
    TheRecord().calls.push_back("PassCommand " + text1 + "|" + text2);
  }

  // These stay pure here; the ComObject wrapper that CreateObject instantiates must supply them,
  // since FakePagehost itself cannot be made.
  Dorvik::HRESULT QueryInterface(Dorvik::REFIID iid, void** object) override = 0;
  long AddRef() override = 0;
  long Release() override = 0;

 private:
  Dorvik::IPageItem* MakePage() {
    fakepagehost::Record& record = TheRecord();
    // Ids count items made so far, from 1: the third page made is "page-3".
    std::string id = "page-" + std::to_string(m_items.size() + 1);
    m_items.push_back(std::make_unique<PageItem>(id));
    record.pages.push_back({id, nullptr, {}});
    auto* window = new PageWindow(id);
    RECT rc{0, 0, 0, 0};
    // The window takes the container's client area when the container is a CWindowWnd; otherwise
    // it is created with an empty rectangle.
    if (CWindowWnd* container = CWindowWnd::FromHandle(record.container)) rc = container->GetClientRect();
    // On failure the page stays in the record with a null window and its item is still returned;
    // the object is deleted here because no window exists to receive a final message.
    if (window->Create(record.container, id, WS_CHILD | WS_VISIBLE, 0, rc)) {
      record.pages.back().window = window->GetHWND();
    } else {
      delete window;
    }
    return m_items.back().get();
  }

  std::vector<std::unique_ptr<PageItem>> m_items;
};

}  // namespace

// Exported under a C name so a test that loads this module can reach the shared record.
extern "C" __attribute__((visibility("default"))) fakepagehost::Record* FakePagehostRecord() { return &TheRecord(); }

extern "C" __attribute__((visibility("default"))) Dorvik::HRESULT CreateObject(const Dorvik::GUID* iid,
                                                                              void** object) {
  if (!iid || !object) return Dorvik::E_INVALIDARG;
  // Only IComponent objects are made; any other id gets E_NOINTERFACE and nothing is allocated.
  if (!(*iid == IID_IComponent)) return Dorvik::E_NOINTERFACE;
  *object = static_cast<IComponent*>(new ComObject<FakePagehost>());
  return Dorvik::S_OK;
}
