// The web-logic component (libNavcore.so's object): one web view in a
// window its caller owns, driven through INavcore. Its client handler turns
// the view's events into messages to that window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "browser/components/navcore/client_handler.h"
#include "browser/components/public/inavcore.h"
#include "browser/components/public/iplugbay.h"

class Navcore : public IComponent, public Dorvik::INavcore {
 public:
  Navcore() = default;
  virtual ~Navcore();
  virtual Dorvik::HRESULT InternalQueryInterface(Dorvik::REFIID iid, void** object);

  void Init(IPlugbay* manager, const std::string& arguments) override;
  void Uninit(IPlugbay* manager) override;

  bool InitCefObject(HWND hostWindow, const std::string& startUrl, bool closeAfterDownload,
                     std::int32_t topOffset) override;
  bool LoadUrl(const std::string& url) override;
  bool CloseBrowser() override;
  bool GoForward() override;
  bool GoBack() override;
  bool Reload() override;
  bool StopLoad() override;
  bool ResizeBrowser(std::int32_t sizeKind) override;
  bool ShowDevTools(HWND target) override;
  std::string GetUrl() override;
  void SetCloseMode(std::int32_t value, std::int32_t kind) override;
  void ForwardToHandler() override;
  void SetFocus() override;

  std::int32_t CloseMode() const { return m_closeMode; }
  std::shared_ptr<navcore::ClientHandler> Handler() const { return m_handler; }

  Dorvik::HRESULT QueryInterface(Dorvik::REFIID iid, void** object) override = 0;
  long AddRef() override = 0;
  long Release() override = 0;

 private:
  std::shared_ptr<navcore::PageView> Browser() const;
  // The host's client area less the top offset; false without a platform
  // or a host window.
  bool ViewRect(navcore::Rect* rect) const;

  IPlugbay* m_manager = nullptr;  // not counted
  std::shared_ptr<navcore::ClientHandler> m_handler;
  HWND m_hostWindow = nullptr;
  std::int32_t m_closeMode = 0;
  std::int32_t m_topOffset = 0;
  std::thread::id m_uiThread;
};
