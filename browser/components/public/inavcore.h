// The web-logic component's interface: one web view in a window its caller
// owns, driven through these calls. Events come back to that window as the
// messages of navcore_messages.h. The virtual order is part of the contract.
#pragma once

#include <cstdint>
#include <string>

#include "browser/components/public/dorvik.h"
#include "platform/win/types.h"

// {9C09ACD8-BF44-4A98-A873-3C9E485B4B60}
inline constexpr Dorvik::GUID IID_INavcore = {0x9C09ACD8, 0xBF44, 0x4A98,
                                              {0xA8, 0x73, 0x3C, 0x9E, 0x48, 0x5B, 0x4B, 0x60}};

namespace Dorvik {

// Texts are UTF-8. Calls that find no view do nothing and return false.
class INavcore : public IUnknown {
 public:
  // Makes a new client handler and asks for a view below topOffset of the
  // host window's client area. False for an empty address (logged).
  virtual bool InitCefObject(HWND hostWindow, const std::string& startUrl, bool closeAfterDownload,
                             std::int32_t topOffset) = 0;
  virtual bool LoadUrl(const std::string& url) = 0;
  virtual bool CloseBrowser() = 0;
  virtual bool GoForward() = 0;
  virtual bool GoBack() = 0;
  virtual bool Reload() = 0;
  virtual bool StopLoad() = 0;
  // sizeKind is WM_SIZE's wParam; SIZE_MINIMIZED leaves the view where it is.
  virtual bool ResizeBrowser(std::int32_t sizeKind) = 0;
  // Sends 11038 to target with the inspected address (a char text valid
  // during the send).
  virtual bool ShowDevTools(HWND target) = 0;
  virtual std::string GetUrl() = 0;
  virtual void SetCloseMode(std::int32_t value, std::int32_t kind) = 0;
  // Cancels the download the last progress report named, if any.
  virtual void ForwardToHandler() = 0;
  // Any thread: off the UI thread the focus is given later on it.
  virtual void SetFocus() = 0;

 protected:
  ~INavcore() = default;
};

}  // namespace Dorvik
