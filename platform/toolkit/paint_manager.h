// CPaintManagerUI: the heart of one toolkit window. It owns the control
// tree and turns the window's Windows-shaped messages into control events:
//   WM_PAINT        lays out what changed, then paints the tree through the
//                   host's cairo context;
//   mouse messages  hit-test the tree (top-most first) and send enter,
//                   leave, move, button and wheel events, with capture;
//   key messages    go to the focused control;
//   WM_TIMER        becomes a timer event of the control that set it.
// Around that it keeps the window's fonts by index, option groups, focus,
// notifiers and message filters, the caption and size-box rectangles used
// by the hit test, size limits, and finds controls by name without regard
// to case. One manager per window; UI thread only (checked in debug
// builds).
//
// Sections: process-wide settings, tree, layout and paint, window metrics,
// fonts and colours, images, focus and mouse, timers, option groups,
// notifications and filters, messages.
#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/toolkit/control.h"
#include "platform/toolkit/fonts.h"
#include "platform/toolkit/image_cache.h"
#include "platform/toolkit/ui_event.h"

class COptionUI;
class IWindowHost;

class CPaintManagerUI {
 public:
  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // Binds the manager to its window (made with CWindowWnd, whose host
  // draws and takes input); the calling thread becomes its UI thread.
  void Init(HWND hWnd);
  HWND GetPaintWindow() const { return m_hWndPaint; }
  IWindowHost* GetHost() const;
  double GetDeviceScale() const;
  bool IsOwnerThread() const { return std::this_thread::get_id() == m_ownerThread; }

  // ---- process-wide settings ----
  static void SetInstance(HINSTANCE instance);
  static HINSTANCE GetInstance();
  // The program's folder, with a trailing '/'.
  static std::string GetInstancePath();
  // Relative image files are found here; kept with a trailing '/'.
  static void SetResourcePath(const std::string& path);
  static std::string GetResourcePath();
  // The process's current source of skins and pictures; null (the start)
  // means files under the resource path. A manager takes the current
  // source when it is initialised and keeps it, so switching the process's
  // source later leaves windows that exist with their own pictures.
  static void SetResourceSource(toolkit::ResourceSourcePtr source);
  static toolkit::ResourceSourcePtr GetResourceSource();
  // Makes the archive name (relative names under the resource path) the
  // current source through the installed ZIP factory. False, and the
  // current source becomes null, when it cannot be opened.
  static bool SetResourceZip(const std::string& name);
  static std::string GetResourceZip();

  // ---- tree ----
  // Makes root the tree of this window (the previous one is deleted).
  bool AttachDialog(CControlUI* root);
  CControlUI* GetRoot() const { return m_pRoot; }
  // Joins a control (and its subtree) to this window: names, then DoInit,
  // children before parents.
  bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
  // Forgets every pointer to a control that is going away (focus, hover,
  // capture, timers, name, option group, pending notifications).
  void ReapObjects(CControlUI* control);
  void ReapTree(CControlUI* control);
  // Deletes the control after the current message has been handled.
  void AddDelayedCleanup(CControlUI* control);
  // Keeps the name table right when a control is renamed.
  void RenameControl(CControlUI* control, const std::string& oldName);

  CControlUI* FindControl(POINT pt);  // the top-most control under pt (lays out first)
  CControlUI* FindControl(const std::string& name) const;  // case-insensitive
  // Makes a control findable by its name (once; the first of a name wins).
  // Controls joining the window are registered as they are initialised.
  void RegisterName(CControlUI* control);
  CControlUI* FindSubControlByPoint(CControlUI* parent, POINT pt);
  CControlUI* FindSubControlByName(CControlUI* parent, const std::string& name) const;
  CControlUI* FindSubControlByClass(CControlUI* parent, const std::string& className, int index = 0) const;

  // ---- layout and paint ----
  void NeedUpdate() { m_bUpdateNeeded = true; }
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
  // Lays out what changed; the first layout sends "windowinit".
  void UpdateLayout();
  void Invalidate();
  void Invalidate(const RECT& rc);

  // ---- window metrics ----
  SIZE GetClientSize() const;
  SIZE GetInitSize() const { return m_szInitWindowSize; }
  void SetInitSize(int cx, int cy);  // also resizes a window that exists
  RECT GetSizeBox() const { return m_rcSizeBox; }
  void SetSizeBox(const RECT& rc) { m_rcSizeBox = rc; }
  RECT GetCaptionRect() const { return m_rcCaption; }
  void SetCaptionRect(const RECT& rc) { m_rcCaption = rc; }
  SIZE GetRoundCorner() const { return m_szRoundCorner; }
  void SetRoundCorner(int cx, int cy);
  SIZE GetMinInfo() const { return m_szMinWindow; }
  void SetMinInfo(int cx, int cy);
  SIZE GetMaxInfo() const { return m_szMaxWindow; }
  void SetMaxInfo(int cx, int cy);

  // ---- fonts and colours ----
  void SetDefaultFont(const std::string& name, int size, bool bold, bool underline, bool italic);
  // Appends to the font table; returns the new index.
  int AddFont(const std::string& name, int size, bool bold, bool underline, bool italic);
  // The font at index; the default font for -1 or an index out of range.
  const TFontInfo& GetFontInfo(int index) const;
  int GetCustomFontCount() const { return static_cast<int>(m_aCustomFonts.size()); }
  void RemoveAllFonts() {
    m_aCustomFonts.clear();
    m_lineHeights.clear();
  }
  // Height of a line of text in the font, in pixels.
  int GetFontLineHeight(int index) const;
  DWORD GetDefaultFontColor() const { return m_dwDefaultFontColor; }
  void SetDefaultFontColor(DWORD color) { m_dwDefaultFontColor = color; }
  DWORD GetDefaultDisabledColor() const { return m_dwDefaultDisabledColor; }
  void SetDefaultDisabledColor(DWORD color) { m_dwDefaultDisabledColor = color; }

  // ---- images ----
  // This window's source (taken in Init, or set for it); null means files
  // under the resource path.
  toolkit::ResourceSourcePtr GetWindowResourceSource() const { return m_resourceSource; }
  void SetWindowResourceSource(toolkit::ResourceSourcePtr source) { m_resourceSource = std::move(source); }
  // Absolute paths stay; others are taken from the resource path.
  std::string ResolveImagePath(const std::string& file) const;
  // The decoded picture (at this window's device scale); null when it
  // cannot be used.
  toolkit::ImagePtr GetImage(const std::string& file, std::optional<DWORD> mask = std::nullopt) const;
  void RemoveImage(const std::string& file);

  // ---- focus and mouse ----
  CControlUI* GetFocus() const { return m_pFocus; }
  // Sends kill-focus to the old and set-focus to the new control (events,
  // then "killfocus"/"setfocus" notifications); null clears the focus.
  void SetFocus(CControlUI* control);
  // Moves the focus to the next (or previous) control that takes Tab.
  bool SetNextTabControl(bool forward = true);
  void SetCapture();
  void ReleaseCapture();
  bool IsCaptured() const { return m_bMouseCapture; }
  POINT GetMousePos() const { return m_ptLastMousePos; }
  void SetCursor(int cursorId);
  // The tooltip of the control under the mouse, as last shown.
  std::string GetToolTipText() const { return m_sToolTip; }

  // ---- timers (on the window's platform timers) ----
  bool SetTimer(CControlUI* control, UINT timerId, UINT elapseMs);
  bool KillTimer(CControlUI* control, UINT timerId);
  void KillTimer(CControlUI* control);
  void RemoveAllTimers();

  // ---- option groups ----
  bool AddOptionGroup(const std::string& group, COptionUI* option);
  std::vector<COptionUI*> GetOptionGroup(const std::string& group) const;
  void RemoveOptionGroup(const std::string& group, COptionUI* option);
  void RemoveAllOptionGroups() { m_mOptionGroups.clear(); }

  // ---- notifications and message filters ----
  bool AddNotifier(INotifyUI* notifier);
  bool RemoveNotifier(INotifyUI* notifier);
  // Synchronous: the sender's OnNotify delegates, then every notifier in
  // registration order. Async: the same after the current message.
  void SendNotify(TNotifyUI& msg, bool async = false);
  void SendNotify(CControlUI* control, const std::string& type, WPARAM wParam = 0, LPARAM lParam = 0,
                  bool async = false);
  // Pre-message filters see each message before the message filters do.
  bool AddPreMessageFilter(IMessageFilterUI* filter);
  bool RemovePreMessageFilter(IMessageFilterUI* filter);
  bool AddMessageFilter(IMessageFilterUI* filter);
  bool RemoveMessageFilter(IMessageFilterUI* filter);

  // ---- messages ----
  // True when the message was handled; lRes then holds the answer. The
  // filters come first. Offered the same message twice within one
  // dispatch (a window that asks the manager before its base class does),
  // it answers the second time as it did the first without handling again.
  bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

 private:
  // The platform timer that turns a resting mouse into a hover.
  static constexpr UINT_PTR kHoverTimerId = 0x7FFF0001;
  static constexpr UINT kHoverDelayMs = 400;

  struct TimerInfo {
    CControlUI* sender;
    UINT localId;
    UINT_PTR platformId;
  };

  bool RunFilters(std::vector<IMessageFilterUI*>& filters, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  bool HandleInput(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  void Paint();
  void OnMouseMove(POINT pt, WPARAM wParam, LPARAM lParam);
  void OnButtonDown(UINT uMsg, POINT pt, WPARAM wParam, LPARAM lParam);
  void OnButtonUp(POINT pt, WPARAM wParam, LPARAM lParam);
  void OnContextMenu(POINT pt, WPARAM wParam, LPARAM lParam);
  void OnMouseWheel(POINT pt, WPARAM wParam, LPARAM lParam);
  void OnMouseLeave();
  void OnMouseHover();
  void OnKey(int eventType, WPARAM wParam, LPARAM lParam);
  void OnTimer(UINT_PTR platformId);
  void OnSetCursor();
  void ResetMouseState();
  void FlushDelayedWork();
  TEventUI MakeEvent(int type, CControlUI* sender, POINT pt, WPARAM wParam, LPARAM lParam) const;
  void RegisterNames(CControlUI* control);
  void ArmHoverTimer();
  void PostDelayedWork();

  HWND m_hWndPaint = nullptr;
  std::thread::id m_ownerThread;
  CControlUI* m_pRoot = nullptr;
  CControlUI* m_pFocus = nullptr;
  CControlUI* m_pEventHover = nullptr;
  CControlUI* m_pEventClick = nullptr;
  CControlUI* m_pEventKey = nullptr;
  bool m_bUpdateNeeded = false;
  bool m_bFirstLayout = true;
  bool m_bMouseCapture = false;
  bool m_bDelayedWorkPosted = false;
  POINT m_ptLastMousePos{-1, -1};
  std::string m_sToolTip;

  SIZE m_szInitWindowSize;
  SIZE m_szMinWindow;
  SIZE m_szMaxWindow;
  SIZE m_szRoundCorner;
  RECT m_rcSizeBox;
  RECT m_rcCaption;

  TFontInfo m_defaultFont;
  std::vector<TFontInfo> m_aCustomFonts;
  mutable std::map<int, int> m_lineHeights;  // by font index; labels ask at every layout
  DWORD m_dwDefaultFontColor = 0xFF000000;
  DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;

  std::multimap<std::string, CControlUI*> m_mNameHash;  // folded name -> control
  std::map<std::string, std::vector<COptionUI*>> m_mOptionGroups;
  std::vector<TimerInfo> m_aTimers;
  // Far above the ids that windows give their own timers on the same handle.
  UINT_PTR m_uNextTimerId = 0x40000000;
  std::vector<INotifyUI*> m_aNotifiers;
  std::vector<IMessageFilterUI*> m_aPreMessageFilters;
  std::vector<IMessageFilterUI*> m_aMessageFilters;
  std::vector<CControlUI*> m_aDelayedCleanup;
  std::vector<TNotifyUI> m_aAsyncNotify;
  toolkit::ResourceSourcePtr m_resourceSource;
  std::shared_ptr<bool> m_alive;  // lets posted clean-up tasks outlive the manager safely

  struct Declined {
    std::uint64_t dispatch = 0;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
  } m_declined;
};
