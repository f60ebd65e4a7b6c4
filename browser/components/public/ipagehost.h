// The page manager's interface, through which the browser host asks for one
// page window per tab inside its container window. The host calls only some
// of the slots; the reserved ones keep the order, which is the contract.
#pragma once

#include <string>

#include "browser/components/public/dorvik.h"
#include "platform/win/types.h"

// {C2B40DED-BD3E-40B5-B5D5-55818D67C657}
inline constexpr Dorvik::GUID IID_IPagehost = {0xC2B40DED, 0xBD3E, 0x40B5,
                                               {0xB5, 0xD5, 0x55, 0x81, 0x8D, 0x67, 0xC6, 0x57}};

namespace Dorvik {

// One page. The host keeps raw pointers as tab tags and never releases
// them: the page manager owns its items until CloseItems.
class IPageItem {
 public:
  virtual std::string GetId() = 0;

 protected:
  ~IPageItem() = default;
};

// Texts are UTF-8. A call that makes a page gives its item through *item
// (null when no page was made).
class IPagehost : public IUnknown {
 public:
  virtual void SetContainerWindow(HWND container) = 0;
  virtual HRESULT CreateFirstPage(const std::string& startUrl, IPageItem** item, HWND hostWindow,
                                  HWND containerWindow) = 0;
  // "all" closes every page.
  virtual void CloseItems(const std::string& which) = 0;
  virtual void ReloadItem(const std::string& itemId) = 0;
  virtual void Reserved5() = 0;
  virtual void Reserved6() = 0;
  virtual HRESULT OpenItem(const std::string& text1, const std::string& text2, IPageItem** item) = 0;
  virtual void Reserved8() = 0;
  virtual void Reserved9() = 0;
  virtual void Reserved10() = 0;
  virtual HWND GetItemWindow(const std::string& itemId) = 0;
  virtual void Reserved12() = 0;
  virtual void Reserved13() = 0;
  virtual void PassCommand(const std::string& text1, const std::string& text2) = 0;

 protected:
  ~IPagehost() = default;
};

}  // namespace Dorvik
