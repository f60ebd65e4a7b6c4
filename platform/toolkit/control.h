// CControlUI: the base of every control. It keeps what all controls share
// (name, text, tooltip, tag, state flags, size wishes, background and
// border) and defines the three stages every control goes through:
//   size      EstimateSize / SetPos — the container decides, see layout.h;
//   behaviour Event -> OnEvent delegates -> DoEvent — state changes and
//             notifications, no drawing;
//   paint     DoPaint -> PaintBkColor, PaintBkImage, PaintStatusImage,
//             PaintText, PaintBorder — drawing from state, no decisions.
// Controls belong to a tree owned by a CPaintManagerUI and are used on the
// UI thread only.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

#include "platform/toolkit/ui_defs.h"
#include "platform/toolkit/ui_event.h"

class CPaintManagerUI;

// FindControl flags.
inline constexpr UINT UIFIND_ALL = 0x00000000;
inline constexpr UINT UIFIND_VISIBLE = 0x00000001;
inline constexpr UINT UIFIND_ENABLED = 0x00000002;
inline constexpr UINT UIFIND_HITTEST = 0x00000004;
inline constexpr UINT UIFIND_UPDATETEST = 0x00000008;
inline constexpr UINT UIFIND_TOP_FIRST = 0x00000010;
inline constexpr UINT UIFIND_ME_FIRST = 0x80000000;

// GetControlFlags.
inline constexpr UINT UIFLAG_TABSTOP = 0x00000001;
inline constexpr UINT UIFLAG_SETCURSOR = 0x00000002;
inline constexpr UINT UIFLAG_WANTRETURN = 0x00000004;

// Button and item state bits.
inline constexpr UINT UISTATE_FOCUSED = 0x00000001;
inline constexpr UINT UISTATE_SELECTED = 0x00000002;
inline constexpr UINT UISTATE_DISABLED = 0x00000004;
inline constexpr UINT UISTATE_HOT = 0x00000008;
inline constexpr UINT UISTATE_PUSHED = 0x00000010;
inline constexpr UINT UISTATE_READONLY = 0x00000020;
inline constexpr UINT UISTATE_CAPTURED = 0x00000040;

class CControlUI {
 public:
  // Answers whether a control is the one looked for.
  using FindControlProc = std::function<bool(CControlUI*)>;

  CControlUI();
  virtual ~CControlUI();
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  // ---- identity ----
  virtual std::string GetName() const { return m_sName; }
  virtual void SetName(const std::string& name);
  virtual std::string GetClass() const;  // "ControlUI"; the hit test compares these
  virtual void* GetInterface(const std::string& name);  // "Control"
  virtual UINT GetControlFlags() const { return 0; }

  // ---- tree ----
  virtual CPaintManagerUI* GetManager() const { return m_pManager; }
  // Joins (or leaves, with null) a manager's tree; with init, DoInit runs.
  virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);
  virtual CControlUI* GetParent() const { return m_pParent; }
  // The first control of this subtree that proc accepts, honouring the
  // UIFIND_ flags; with UIFIND_HITTEST, pt must lie in the control.
  virtual CControlUI* FindControl(const FindControlProc& proc, UINT flags, const POINT* pt = nullptr);

  // ---- text and data ----
  virtual std::string GetText() const { return m_sText; }
  virtual void SetText(const std::string& text);
  virtual std::string GetToolTip() const { return m_sToolTip; }
  virtual void SetToolTip(const std::string& text) { m_sToolTip = text; }
  virtual std::string GetUserData() const { return m_sUserData; }
  virtual void SetUserData(const std::string& text) { m_sUserData = text; }
  virtual UINT_PTR GetTag() const { return m_pTag; }
  virtual void SetTag(UINT_PTR tag) { m_pTag = tag; }

  // ---- background and border (ARGB; alpha 0 paints nothing) ----
  DWORD GetBkColor() const { return m_dwBackColor; }
  void SetBkColor(DWORD color);
  DWORD GetBkColor2() const { return m_dwBackColor2; }
  void SetBkColor2(DWORD color);  // non-zero: a vertical gradient to this colour
  const std::string& GetBkImage() const { return m_sBkImage; }
  void SetBkImage(const std::string& image);
  DWORD GetBorderColor() const { return m_dwBorderColor; }
  void SetBorderColor(DWORD color);
  DWORD GetFocusBorderColor() const { return m_dwFocusBorderColor; }
  void SetFocusBorderColor(DWORD color);
  int GetBorderSize() const { return m_nBorderSize; }
  void SetBorderSize(int size);
  SIZE GetBorderRound() const { return m_cxyBorderRound; }
  void SetBorderRound(SIZE round);

  // ---- size and place ----
  virtual const RECT& GetPos() const { return m_rcItem; }
  // Gives the control its rectangle (containers lay their children out).
  virtual void SetPos(RECT rc, bool needInvalidate = true);
  virtual int GetWidth() const { return m_rcItem.Width(); }
  virtual int GetHeight() const { return m_rcItem.Height(); }
  virtual int GetX() const { return m_rcItem.left; }
  virtual int GetY() const { return m_rcItem.top; }
  virtual RECT GetPadding() const { return m_rcPadding; }
  virtual void SetPadding(RECT padding);
  virtual SIZE GetFixedXY() const { return m_cXY; }
  virtual void SetFixedXY(SIZE xy);
  virtual int GetFixedWidth() const { return m_cxyFixed.cx; }
  virtual void SetFixedWidth(int cx);
  virtual int GetFixedHeight() const { return m_cxyFixed.cy; }
  virtual void SetFixedHeight(int cy);
  virtual int GetMinWidth() const { return m_cxyMin.cx; }
  virtual void SetMinWidth(int cx);
  virtual int GetMaxWidth() const { return m_cxyMax.cx; }
  virtual void SetMaxWidth(int cx);
  virtual int GetMinHeight() const { return m_cxyMin.cy; }
  virtual void SetMinHeight(int cy);
  virtual int GetMaxHeight() const { return m_cxyMax.cy; }
  virtual void SetMaxHeight(int cy);
  virtual bool IsFloat() const { return m_bFloat; }
  virtual void SetFloat(bool floating = true);
  // The size the control asks its container for; 0 on an axis: any.
  virtual SIZE EstimateSize(SIZE available);

  // ---- state ----
  virtual bool IsVisible() const { return m_bVisible && m_bInternVisible; }
  virtual void SetVisible(bool visible = true);
  // Hidden with its container (not by itself).
  virtual void SetInternVisible(bool visible = true);
  virtual bool IsEnabled() const { return m_bEnabled; }
  virtual void SetEnabled(bool enabled = true);
  virtual bool IsMouseEnabled() const { return m_bMouseEnabled; }
  virtual void SetMouseEnabled(bool enabled = true) { m_bMouseEnabled = enabled; }
  virtual bool IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
  virtual void SetKeyboardEnabled(bool enabled = true) { m_bKeyboardEnabled = enabled; }
  virtual bool IsFocused() const { return m_bFocused; }
  virtual void SetFocus();
  virtual bool IsContextMenuUsed() const { return m_bMenuUsed; }
  virtual void SetContextMenuUsed(bool used) { m_bMenuUsed = used; }
  // Visible and enabled: clicks and Enter act. Subclasses add the action.
  virtual bool Activate();

  // ---- invalidation ----
  void Invalidate();
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
  // This control's own layout is stale (its children move).
  void NeedUpdate();
  // This control's size changed: its container lays out again.
  void NeedParentUpdate();

  // ---- behaviour ----
  virtual void Init();  // DoInit, then the OnInit delegates
  virtual void DoInit() {}
  // OnEvent delegates first; DoEvent unless one of them stopped the event.
  virtual void Event(TEventUI& event);
  virtual void DoEvent(TEventUI& event);

  // Attribute names as the toolkit's markup spells them ("bkcolor",
  // "padding", "pos", ...); unknown names and malformed values are ignored.
  virtual void SetAttribute(const std::string& name, const std::string& value);
  // name="value" pairs separated by blanks.
  CControlUI* ApplyAttributeList(const std::string& list);

  // ---- paint ----
  virtual void DoPaint(cairo_t* hDC, const RECT& rcPaint);
  virtual void PaintBkColor(cairo_t* hDC);
  virtual void PaintBkImage(cairo_t* hDC);
  virtual void PaintStatusImage(cairo_t* hDC);
  virtual void PaintText(cairo_t* hDC);
  virtual void PaintBorder(cairo_t* hDC);
  // Draws an image string over the control's rectangle.
  bool DrawImage(cairo_t* hDC, const std::string& image);

  // Delegates: OnInit/OnDestroy/OnSize get the control, OnEvent a
  // TEventUI*, OnNotify a TNotifyUI* (before the window's notifiers).
  CEventSource OnInit;
  CEventSource OnDestroy;
  CEventSource OnSize;
  CEventSource OnEvent;
  CEventSource OnNotify;

 protected:
  CPaintManagerUI* m_pManager = nullptr;
  CControlUI* m_pParent = nullptr;
  std::string m_sName;
  bool m_bUpdateNeeded = true;
  RECT m_rcItem;
  RECT m_rcPaint;  // the part being painted, during DoPaint
  RECT m_rcPadding;
  SIZE m_cXY;
  SIZE m_cxyFixed;
  SIZE m_cxyMin;
  SIZE m_cxyMax;
  bool m_bVisible = true;
  bool m_bInternVisible = true;
  bool m_bEnabled = true;
  bool m_bMouseEnabled = true;
  bool m_bKeyboardEnabled = true;
  bool m_bFocused = false;
  bool m_bFloat = false;
  bool m_bMenuUsed = false;
  std::string m_sText;
  std::string m_sToolTip;
  std::string m_sUserData;
  UINT_PTR m_pTag = 0;
  DWORD m_dwBackColor = 0;
  DWORD m_dwBackColor2 = 0;
  DWORD m_dwBorderColor = 0;
  DWORD m_dwFocusBorderColor = 0;
  std::string m_sBkImage;
  int m_nBorderSize = 0;
  SIZE m_cxyBorderRound;
};
