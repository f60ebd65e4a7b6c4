/*
 * Hosts an optional browser engine in a container control: navigation passes the event handler's
 * veto, the address is remembered, and each change of position or visibility is forwarded so the
 * engine's view follows the control; without an engine only the text is painted.
 */
#include "platform/toolkit/web_browser.h"

#include "platform/toolkit/attribute_values.h"
#include "platform/toolkit/render.h"

CWebBrowserUI::~CWebBrowserUI() { delete m_pEngine; }

std::string CWebBrowserUI::GetClass() const { return "WebBrowserUI"; }

void* CWebBrowserUI::GetInterface(const std::string& name) {
  return name == "WebBrowser" ? this : CContainerUI::GetInterface(name);
}

void CWebBrowserUI::Navigate2(const std::string& url) {
  // Empty addresses are ignored before the handler is asked.
  if (url.empty()) return;
  if (m_pEventHandler && !m_pEventHandler->BeforeNavigate2(url)) return;
  m_sUrl = url;
  if (m_pEngine) m_pEngine->Navigate(url);
}

void CWebBrowserUI::SetEngine(IWebBrowserEngine* engine) {
  if (engine == m_pEngine) return;
  // The control owns the engine, so the old one is deleted whenever another, or null, replaces it.
  delete m_pEngine;
  m_pEngine = engine;
  if (!m_pEngine) return;
  PlaceEngine();
  // A new engine is placed and then catches up with the address remembered so far.
  if (!m_sUrl.empty()) m_pEngine->Navigate(m_sUrl);
}

void CWebBrowserUI::DoInit() {
  if (m_bAutoNavigate && m_sUrl.empty() && !m_sHomePage.empty()) Navigate2(m_sHomePage);
}

void CWebBrowserUI::PlaceEngine() {
  if (m_pEngine) m_pEngine->Place(m_rcItem, IsVisible());
}

void CWebBrowserUI::SetPos(RECT rc, bool needInvalidate) {
  // The base call updates m_rcItem first, so the engine is placed on the new rectangle.
  CContainerUI::SetPos(rc, needInvalidate);
  PlaceEngine();
}

void CWebBrowserUI::SetVisible(bool visible) {
  CContainerUI::SetVisible(visible);
  PlaceEngine();
}

void CWebBrowserUI::SetInternVisible(bool visible) {
  CContainerUI::SetInternVisible(visible);
  PlaceEngine();
}

void CWebBrowserUI::DoPaint(cairo_t* hDC, const RECT&) {
  // With an engine its view covers the control; without one the control
  // says why the page is missing, when the caller told it.
  if (m_pEngine || m_sText.empty()) return;
  RECT rc = m_rcItem;
  CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, kNoPageTextColor, -1, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CWebBrowserUI::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "homepage") {
    SetHomePage(value);
  } else if (name == "autonavi") {
    if (auto on = toolkit::ParseBool(value)) SetAutoNavigation(*on);
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}
