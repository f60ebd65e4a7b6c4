// The page manager's stand-in (libPagehost.so's object): the component that
// registers the service "Pagehost" and makes, for each item the browser
// host asks for, a page window inside the host's container with a browser
// of the web-logic component in it. The first page takes the component
// manager's "Navcore" object when the list loaded one; every other page
// gets an object of its own from libNavcore.so, since one web-logic object
// serves one browser at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/components/public/inavcore.h"
#include "browser/components/public/ipagehost.h"
#include "browser/components/public/iplugbay.h"
#include "standins/pagehost/page_item.h"
#include "standins/pagehost/page_window.h"

namespace pagehost {

inline constexpr Dorvik::HRESULT kE_FAIL = static_cast<Dorvik::HRESULT>(0x80004005u);

class Pagehost : public IComponent, public Dorvik::IPagehost, private PageOwner {
 public:
  // A counted web-logic object for a new page, or null.
  using NavcoreSource = std::function<Dorvik::INavcore*()>;

  Pagehost();
  virtual ~Pagehost();
  virtual Dorvik::HRESULT InternalQueryInterface(Dorvik::REFIID iid, void** object);

  void Init(IPlugbay* manager, const std::string& arguments) override;
  // Closes every page first: their browser objects may come from libraries
  // the manager unloads next.
  void Uninit(IPlugbay* manager) override;

  void SetContainerWindow(HWND container) override;
  Dorvik::HRESULT CreateFirstPage(const std::string& startUrl, Dorvik::IPageItem** item, HWND hostWindow,
                                  HWND containerWindow) override;
  // "all" closes every page; an item's identifier closes that one.
  void CloseItems(const std::string& which) override;
  void ReloadItem(const std::string& itemId) override;
  void Reserved5() override {}
  void Reserved6() override {}
  // text1 is the address; text2 is noted only.
  Dorvik::HRESULT OpenItem(const std::string& text1, const std::string& text2, Dorvik::IPageItem** item) override;
  void Reserved8() override {}
  void Reserved9() override {}
  void Reserved10() override {}
  HWND GetItemWindow(const std::string& itemId) override;
  void Reserved12() override {}
  void Reserved13() override {}
  void PassCommand(const std::string& text1, const std::string& text2) override;

  // Where the browser objects come from, in place of the manager's service
  // and libNavcore.so (tests).
  void SetNavcoreSource(NavcoreSource source) { m_navcoreSource = std::move(source); }
  // Every item made so far, closed ones included, in order.
  const std::vector<std::unique_ptr<PageItem>>& Items() const { return m_items; }
  PageItem* FindItem(const std::string& itemId) const;

  Dorvik::HRESULT QueryInterface(Dorvik::REFIID iid, void** object) override = 0;
  long AddRef() override = 0;
  long Release() override = 0;

 private:
  void HideOtherPages(const PageItem& shown) override;
  void CloseItem(const std::string& itemId) override;
  HWND HostWindow() const override { return m_hostWindow; }

  Dorvik::HRESULT MakePage(const std::string& url, Dorvik::IPageItem** item);
  Dorvik::INavcore* NewNavcore();
  Dorvik::INavcore* NavcoreService();
  Dorvik::INavcore* NavcoreFromLibrary();

  IPlugbay* m_manager = nullptr;  // not counted
  HWND m_container = nullptr;
  HWND m_hostWindow = nullptr;
  int m_nextPage = 1;
  std::vector<std::unique_ptr<PageItem>> m_items;
  NavcoreSource m_navcoreSource;
  void* m_navcoreModule = nullptr;  // dlopen handle, closed with the object
};

}  // namespace pagehost
