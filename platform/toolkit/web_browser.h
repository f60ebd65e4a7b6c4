// CWebBrowserUI: the slot a page's embedded browser fills. The control is
// a container with a name, a home page and an event handler; it draws
// nothing itself. The browser engine (platform/web) attaches through
// IWebBrowserEngine and places its view over the control's rectangle;
// without an engine, navigation only remembers the address and the control
// shows its text (SetText), if any, in the middle.
//
// CWebBrowserEventHandler is the interface windows implement to hear from
// the browser; every operation has an empty default.
#pragma once

#include <string>

#include "platform/toolkit/container.h"

// The browser's host information record, as the handler may adjust it.
struct DOCHOSTUIINFO {
  DWORD cbSize = sizeof(DOCHOSTUIINFO);
  DWORD dwFlags = 0;
  DWORD dwDoubleClick = 0;
};
inline constexpr DWORD DOCHOSTUIFLAG_NO3DBORDER = 0x00000004;

class CWebBrowserEventHandler {
 public:
  virtual ~CWebBrowserEventHandler() = default;
  // False cancels the navigation.
  virtual bool BeforeNavigate2(const std::string& /*url*/) { return true; }
  virtual void NavigateComplete2(const std::string& /*url*/) {}
  virtual void DocumentComplete(const std::string& /*url*/) {}
  virtual void NavigateError(const std::string& /*url*/, int /*status*/) {}
  virtual void TitleChange(const std::string& /*title*/) {}
  // Adjusts the host information; returns 0 (success) or an error code.
  virtual long GetHostInfo(DOCHOSTUIINFO* /*info*/) { return 0; }
};

// What the browser engine offers the control.
class IWebBrowserEngine {
 public:
  virtual ~IWebBrowserEngine() = default;
  virtual void Navigate(const std::string& url) = 0;
  // The control's rectangle in its window changed, or it was shown or hidden.
  virtual void Place(const RECT& rc, bool visible) = 0;
};

class CWebBrowserUI : public CContainerUI {
 public:
  ~CWebBrowserUI() override;

  std::string GetClass() const override;  // "WebBrowserUI"
  void* GetInterface(const std::string& name) override;  // "WebBrowser"

  void SetHomePage(const std::string& url) { m_sHomePage = url; }
  const std::string& GetHomePage() const { return m_sHomePage; }
  // Whether the home page is opened when the control joins a window.
  void SetAutoNavigation(bool autoNavigate) { m_bAutoNavigate = autoNavigate; }
  bool IsAutoNavigation() const { return m_bAutoNavigate; }
  void SetWebBrowserEventHandler(CWebBrowserEventHandler* handler) { m_pEventHandler = handler; }
  CWebBrowserEventHandler* GetWebBrowserEventHandler() const { return m_pEventHandler; }

  // Asks the handler first; remembers the address and hands it to the engine.
  void Navigate2(const std::string& url);
  const std::string& GetCurrentUrl() const { return m_sUrl; }

  // The control owns the engine; null detaches it.
  void SetEngine(IWebBrowserEngine* engine);
  IWebBrowserEngine* GetEngine() const { return m_pEngine; }

  void DoInit() override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void DoPaint(cairo_t* hDC, const RECT& rcPaint) override;
  // homepage, autonavi.
  void SetAttribute(const std::string& name, const std::string& value) override;

 private:
  void PlaceEngine();

  static constexpr DWORD kNoPageTextColor = 0xff374151;

  std::string m_sHomePage;
  std::string m_sUrl;
  bool m_bAutoNavigate = false;
  CWebBrowserEventHandler* m_pEventHandler = nullptr;
  IWebBrowserEngine* m_pEngine = nullptr;
};
