// Events and notifications. An event (TEventUI) is what the paint manager
// hands one control: input, focus, timers, by number. A notification
// (TNotifyUI) is what a control tells its window: "click", "selectchanged"
// and the like, by name, delivered synchronously to the sender's OnNotify
// delegates and then to every INotifyUI registered with the manager, in
// registration order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit/ui_defs.h"

class CControlUI;

// Event numbers; program code compares them, so the numbering is fixed.
enum EVENTTYPE_UI {
  UIEVENT__FIRST = 1,
  UIEVENT__KEYBEGIN,
  UIEVENT_KEYDOWN,  // 3
  UIEVENT_KEYUP,
  UIEVENT_CHAR,
  UIEVENT_SYSKEY,
  UIEVENT__KEYEND,
  UIEVENT__MOUSEBEGIN,
  UIEVENT_MOUSEMOVE,  // 9
  UIEVENT_MOUSELEAVE,  // 10
  UIEVENT_MOUSEENTER,  // 11
  UIEVENT_MOUSEHOVER,
  UIEVENT_BUTTONDOWN,  // 13
  UIEVENT_BUTTONUP,  // 14
  UIEVENT_RBUTTONDOWN,  // 15
  UIEVENT_DBLCLICK,  // 16
  UIEVENT_CONTEXTMENU,  // 17
  UIEVENT_SCROLLWHEEL,  // 18
  UIEVENT__MOUSEEND,
  UIEVENT_KILLFOCUS,  // 20
  UIEVENT_SETFOCUS,  // 21
  UIEVENT_WINDOWSIZE,  // 22
  UIEVENT_SETCURSOR,  // 23
  UIEVENT_TIMER,
  UIEVENT_NOTIFY,
  UIEVENT_COMMAND,
  UIEVENT__LAST,
};

inline bool IsMouseEvent(int type) { return type > UIEVENT__MOUSEBEGIN && type < UIEVENT__MOUSEEND; }
inline bool IsKeyEvent(int type) { return type > UIEVENT__KEYBEGIN && type < UIEVENT__KEYEND; }

struct TEventUI {
  int Type = 0;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  UINT chKey = 0;  // virtual key for key events; one UTF-32 code point for UIEVENT_CHAR
  WPARAM wKeyState = 0;  // MK_ flags
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Notification types.
inline constexpr const char* UI_NOTIFY_CLICK = "click";
inline constexpr const char* UI_NOTIFY_SELECTCHANGED = "selectchanged";
inline constexpr const char* UI_NOTIFY_ITEMSELECT = "itemselect";
inline constexpr const char* UI_NOTIFY_ITEMCLICK = "itemclick";
inline constexpr const char* UI_NOTIFY_SETFOCUS = "setfocus";
inline constexpr const char* UI_NOTIFY_KILLFOCUS = "killfocus";
inline constexpr const char* UI_NOTIFY_WINDOWINIT = "windowinit";
inline constexpr const char* UI_NOTIFY_RETURN = "return";
inline constexpr const char* UI_NOTIFY_MENU = "menu";
inline constexpr const char* UI_NOTIFY_TEXTCHANGED = "textchanged";
inline constexpr const char* UI_NOTIFY_DROPDOWN = "dropdown";
inline constexpr const char* UI_NOTIFY_TIMER = "timer";
inline constexpr const char* UI_NOTIFY_TABSELECT = "tabselect";

struct TNotifyUI {
  std::string sType;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

class INotifyUI {
 public:
  virtual void Notify(TNotifyUI& msg) = 0;

 protected:
  ~INotifyUI() = default;
};

// Sees a window's messages before the controls do; setting bHandled ends
// the message's way with the returned result.
class IMessageFilterUI {
 public:
  virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;

 protected:
  ~IMessageFilterUI() = default;
};

// Asked for controls of class names a builder does not know. Trees are
// built in code in this program, so nothing calls it yet.
class IDialogBuilderCallback {
 public:
  virtual CControlUI* CreateControl(const std::string& className) = 0;

 protected:
  ~IDialogBuilderCallback() = default;
};

// A list of handlers called in order with one argument (a TEventUI* or
// TNotifyUI*, or the control). A handler that answers false stops the
// event: the rest of the list and the control's own handling.
class CEventSource {
 public:
  using Handler = std::function<bool(void*)>;

  struct Delegate {
    const void* owner = nullptr;  // what -= removes by
    Handler handler;
  };

  void operator+=(Delegate delegate) { delegates_.push_back(std::move(delegate)); }
  void operator+=(Handler handler) { delegates_.push_back({nullptr, std::move(handler)}); }
  // Removes every handler added for this owner.
  void operator-=(const Delegate& delegate) { RemoveOwner(delegate.owner); }
  void RemoveOwner(const void* owner);
  bool IsEmpty() const { return delegates_.empty(); }
  explicit operator bool() const { return !IsEmpty(); }

  // False as soon as one handler answers false.
  bool operator()(void* param) const;

 private:
  std::vector<Delegate> delegates_;
};

// MakeDelegate(this, &ZMenuItem::OnEvent) for a member bool Fn(void*).
template <typename T>
CEventSource::Delegate MakeDelegate(T* object, bool (T::*method)(void*)) {
  return {object, [object, method](void* param) { return (object->*method)(param); }};
}
