// What the web-logic component and its client handler ask of one web view,
// and the seam through which views are made. The web layer's view and the
// host window's toolkit sit behind these; tests put views of their own.
#pragma once

#include <memory>
#include <string>

#include "platform/win/types.h"

namespace navcore {

class ClientHandler;

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct ViewSettings {
  bool fileAccessFromFileUrls = true;
  std::string userStyleSheetAddress;  // a data: address
  std::string acceptLanguage;  // empty: the web context's
};

// One page. Every call comes on the UI thread unless said otherwise.
class PageView {
 public:
  virtual ~PageView() = default;
  virtual int Identifier() const = 0;
  virtual bool IsPopup() const { return false; }
  virtual void LoadUrl(const std::string& url) = 0;
  // html shown as the content of url (the failed address).
  virtual void LoadErrorPage(const std::string& html, const std::string& url) = 0;
  virtual void Reload() = 0;
  virtual void StopLoad() = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual std::string GetUrl() const = 0;
  virtual bool HasWindow() const = 0;
  virtual void Place(const Rect& rect) = 0;  // in the host window's client coordinates
  virtual void SetFocus() = 0;
  virtual void Invalidate() = 0;  // repaint the whole view
  virtual void ParentWindowWillClose() = 0;
  virtual void DisableCursorChanges() = 0;
  // The address the developer tools inspect; opens them.
  virtual std::string ShowDevTools() = 0;
};

class ViewPlatform {
 public:
  virtual ~ViewPlatform() = default;
  // The host window's client rectangle; false when it is no window here.
  virtual bool ClientRect(HWND host, Rect* rect) = 0;
  // Asks for a view as a child of parent; the handler later gets
  // OnAfterCreated with it. False when the view cannot be made.
  virtual bool CreateView(HWND parent, const Rect& rect, const ViewSettings& settings,
                          const std::shared_ptr<ClientHandler>& handler, const std::string& url) = 0;
};

// The process's platform. Not owned; null restores the default, which
// makes web views in toolkit windows of this process (browser_view_platform.h).
void SetViewPlatform(ViewPlatform* platform);
ViewPlatform* GetViewPlatform();

}  // namespace navcore
