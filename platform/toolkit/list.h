// The list family: CListUI (a header over a scrolling body of rows) and the
// rows it holds, CListLabelElementUI (one text) and CListContainerElementUI
// (a row of controls). The owner of the rows (a list, or a combo's drop-down)
// keeps how they look in one TListInfoUI: font, text style and padding,
// and text and background colours and images for the normal, hot, selected
// and disabled state. Rows ask their owner when they paint.
//
// Selection is single: SelectItem sends "itemselect" (wParam the new index,
// lParam the old one) inside the call, whether a click, a key or code asked
// for it, and nothing when the selection stays. A press on a row sends
// "itemclick" from the row, then selects it. Up, Down, Home and End move
// the selection over the visible, enabled rows and scroll it into view.
//
// With a visible header, the children of container rows are placed in the
// header's columns (child i in column i), so rows follow the header items'
// widths.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "platform/toolkit/label.h"
#include "platform/toolkit/layouts.h"

struct TListInfoUI {
  std::vector<RECT> columns;  // the header items' spans, empty without a visible header
  int nFont = -1;
  UINT uTextStyle = DT_VCENTER | DT_SINGLELINE;
  RECT rcTextPadding;
  DWORD dwTextColor = 0;  // 0: the window's default text colour
  DWORD dwBkColor = 0;
  std::string sBkImage;
  bool bAlternateBk = false;  // the item background only on even rows
  DWORD dwSelectedTextColor = 0;
  DWORD dwSelectedBkColor = 0xFFC1E3FF;
  std::string sSelectedImage;
  DWORD dwHotTextColor = 0;
  DWORD dwHotBkColor = 0xFFE9F5FF;
  std::string sHotImage;
  DWORD dwDisabledTextColor = 0;
  DWORD dwDisabledBkColor = 0;
  std::string sDisabledImage;
  DWORD dwLineColor = 0;  // a line under each row
  bool bShowHtml = false;
};

// What rows know of the control that holds them.
class IListOwnerUI {
 public:
  virtual TListInfoUI* GetListInfo() = 0;
  virtual int GetCurSel() const = 0;
  // False for an index that cannot be selected; selecting the current row
  // is true and sends nothing.
  virtual bool SelectItem(int index, bool takeFocus = false) = 0;
  // Keys pressed on a row reach the owner here.
  virtual void DoEvent(TEventUI& event) = 0;

 protected:
  ~IListOwnerUI() = default;
};

// A row of a list or a combo ("ListItem").
class IListItemUI {
 public:
  virtual int GetIndex() const = 0;
  virtual void SetIndex(int index) = 0;
  virtual IListOwnerUI* GetOwner() = 0;
  virtual void SetOwner(CControlUI* owner) = 0;
  virtual bool IsSelected() const = 0;
  // Selecting asks the owner, which unselects the previous row.
  virtual bool Select(bool select = true) = 0;
  virtual void DrawItemText(cairo_t* hDC, const RECT& rcItem) = 0;

 protected:
  ~IListItemUI() = default;
};

// The look of rows, shared by lists and combos: setters over a TListInfoUI
// and the "item..." attributes.
class CListOwnerBase : public IListOwnerUI {
 public:
  TListInfoUI* GetListInfo() override { return &m_ListInfo; }

  void SetItemFont(int index);
  void SetItemTextStyle(UINT style);
  void SetItemTextPadding(RECT padding);
  void SetItemTextColor(DWORD color);
  void SetItemBkColor(DWORD color);
  void SetItemBkImage(const std::string& image);
  void SetAlternateBk(bool alternate);
  void SetSelectedItemTextColor(DWORD color);
  void SetSelectedItemBkColor(DWORD color);
  void SetSelectedItemImage(const std::string& image);
  void SetHotItemTextColor(DWORD color);
  void SetHotItemBkColor(DWORD color);
  void SetHotItemImage(const std::string& image);
  void SetDisabledItemTextColor(DWORD color);
  void SetDisabledItemBkColor(DWORD color);
  void SetDisabledItemImage(const std::string& image);
  void SetItemLineColor(DWORD color);
  void SetItemShowHtml(bool html);

 protected:
  ~CListOwnerBase() = default;
  // itemfont, itemalign, itemvalign, itemendellipsis, itemtextpadding,
  // itemtextcolor, itembkcolor, itembkimage, itemaltbk,
  // itemselectedtextcolor, itemselectedbkcolor, itemselectedimage,
  // itemhottextcolor, itemhotbkcolor, itemhotimage, itemdisabledtextcolor,
  // itemdisabledbkcolor, itemdisabledimage, itemlinecolor, itemshowhtml.
  // False for other names.
  bool SetListInfoAttribute(const std::string& name, const std::string& value);
  // The rows paint again after a change of their look.
  virtual void InvalidateItems() = 0;
  // The first visible, enabled row from `start` in the direction, or -1.
  static int FindSelectable(const CContainerUI* rows, int start, bool forward);
  // The row Up, Down, Home or End moves the selection to (-1: none), or
  // kNotAMoveKey for other keys.
  static constexpr int kNotAMoveKey = -2;
  static int NextSelectable(const CContainerUI* rows, int current, UINT key);

  TListInfoUI m_ListInfo;
};

// Row state and painting shared by both kinds of rows.
class CListElementBase : public IListItemUI {
 public:
  int GetIndex() const override { return m_iIndex; }
  void SetIndex(int index) override { m_iIndex = index; }
  IListOwnerUI* GetOwner() override { return m_pOwner; }
  bool IsSelected() const override { return m_bSelected; }
  UINT GetButtonState() const { return m_uButtonState; }
  // Forgets the mouse (the row left the window it was shown in).
  void ResetHot() { m_uButtonState &= ~UISTATE_HOT; }

 protected:
  ~CListElementBase() = default;
  // Background colour and image for the state, then the line under it.
  void DrawItemBk(CControlUI* self, cairo_t* hDC, const RECT& rcItem);
  // The text colour the owner gives the current state.
  DWORD ItemTextColor(const CControlUI* self) const;
  // Enter/leave (hot), press ("itemclick" and select) and keys (to the
  // owner); true when the event was used.
  bool HandleItemEvent(CControlUI* self, TEventUI& event);
  bool SelectImpl(CControlUI* self, bool select);

  int m_iIndex = -1;
  IListOwnerUI* m_pOwner = nullptr;
  bool m_bSelected = false;
  UINT m_uButtonState = 0;
};

class CListLabelElementUI : public CControlUI, public CListElementBase {
 public:
  std::string GetClass() const override;  // "ListLabelElementUI"
  void* GetInterface(const std::string& name) override;  // "ListItem", "ListLabelElement"
  void SetOwner(CControlUI* owner) override;
  bool Select(bool select = true) override { return SelectImpl(this, select); }
  void SetEnabled(bool enabled = true) override;

  // A row without a fixed height is as high as a line of the owner's item
  // font plus 8 and the item text padding.
  SIZE EstimateSize(SIZE available) override;
  void DoEvent(TEventUI& event) override;
  void DoPaint(cairo_t* hDC, const RECT& rcPaint) override;
  // The text inside the owner's item text padding, in the owner's font and
  // style, coloured for the state.
  void DrawItemText(cairo_t* hDC, const RECT& rcItem) override;
};

class CListContainerElementUI : public CHorizontalLayoutUI, public CListElementBase {
 public:
  std::string GetClass() const override;  // "ListContainerElementUI"
  void* GetInterface(const std::string& name) override;  // "ListItem", "ListContainerElement"
  void SetOwner(CControlUI* owner) override;
  bool Select(bool select = true) override { return SelectImpl(this, select); }
  void SetEnabled(bool enabled = true) override;

  void DoEvent(TEventUI& event) override;
  void DoPaint(cairo_t* hDC, const RECT& rcPaint) override;
  void DrawItemText(cairo_t*, const RECT&) override {}  // its children draw

 protected:
  toolkit::LayoutResult Arrange(const RECT& area, const std::vector<toolkit::LayoutItem>& items) override;
};

// One column title of a list header. Its right edge (sepwidth pixels) can
// be dragged to change the column's width when dragable.
class CListHeaderItemUI : public CLabelUI {
 public:
  CListHeaderItemUI();
  std::string GetClass() const override;  // "ListHeaderItemUI"
  void* GetInterface(const std::string& name) override;  // "ListHeaderItem"

  bool IsDragable() const { return m_bDragable; }
  void SetDragable(bool dragable) { m_bDragable = dragable; }
  int GetSepWidth() const { return m_iSepWidth; }
  void SetSepWidth(int width) { m_iSepWidth = width; }
  void SetNormalImage(const std::string& image);
  void SetHotImage(const std::string& image);
  void SetPushedImage(const std::string& image);
  void SetSepImage(const std::string& image);

  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(cairo_t* hDC) override;
  // dragable, sepwidth, normalimage, hotimage, pushedimage, sepimage.
  void SetAttribute(const std::string& name, const std::string& value) override;

 private:
  RECT SepRect() const;

  bool m_bDragable = true;
  int m_iSepWidth = 4;
  UINT m_uButtonState = 0;
  POINT m_ptLastMouse;
  std::string m_sNormalImage;
  std::string m_sHotImage;
  std::string m_sPushedImage;
  std::string m_sSepImage;
};

class CListUI;

// The column titles over a list; tells the list where its columns are.
class CListHeaderUI : public CHorizontalLayoutUI {
 public:
  std::string GetClass() const override;  // "ListHeaderUI"
  void* GetInterface(const std::string& name) override;  // "ListHeader"
  // Without a fixed height: a line of the default font plus 6.
  SIZE EstimateSize(SIZE available) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  // Hidden, it gives the rows no columns.
  void SetVisible(bool visible = true) override;
  void SetOwner(CListUI* owner) { m_pOwner = owner; }

 private:
  CListUI* m_pOwner = nullptr;
};

// The scrolling part of a list that holds the rows.
class CListBodyUI : public CVerticalLayoutUI {
 public:
  explicit CListBodyUI(CListUI* owner) : m_pOwner(owner) {}
  std::string GetClass() const override;  // "ListBodyUI"
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  // Scrolls so that the child shows whole (its top when it is taller).
  void ScrollIntoView(CControlUI* child);

 private:
  CListUI* m_pOwner;
};

class CListUI : public CVerticalLayoutUI, public CListOwnerBase {
 public:
  CListUI();

  std::string GetClass() const override;  // "ListUI"
  void* GetInterface(const std::string& name) override;  // "List", "IListOwner"
  UINT GetControlFlags() const override { return UIFLAG_TABSTOP; }

  CListHeaderUI* GetHeader() const { return m_pHeader; }
  CListBodyUI* GetList() const { return m_pList; }

  // ---- rows (a header given to Add takes the header's place) ----
  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;
  int GetCount() const override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  // Removing rows clears or shifts the selection without a notification.
  bool Remove(CControlUI* control, bool doNotDestroy = false) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;

  // ---- selection ----
  int GetCurSel() const override { return m_iCurSel; }
  // -1 clears the selection (and notifies when there was one).
  bool SelectItem(int index, bool takeFocus = false) override;
  // Scrolls the row into view now, or after the next layout when the rows
  // are not placed yet.
  void EnsureVisible(int index);

  // ---- scrolling: the body's ----
  CScrollBarUI* GetVerticalScrollBar() const { return m_pList->GetVerticalScrollBar(); }
  CScrollBarUI* GetHorizontalScrollBar() const { return m_pList->GetHorizontalScrollBar(); }
  void EnableScrollBar(bool enableVertical = true, bool enableHorizontal = false) override;
  SIZE GetScrollPos() const override;
  SIZE GetScrollRange() const override;
  void SetScrollPos(SIZE pos) override;

  void DoEvent(TEventUI& event) override;
  // header ("hidden"), the item attributes of CListOwnerBase, vscrollbar,
  // hscrollbar and the layout's.
  void SetAttribute(const std::string& name, const std::string& value) override;

 protected:
  void InvalidateItems() override;

 private:
  friend class CListHeaderUI;
  friend class CListBodyUI;
  void UpdateColumns();
  void OnBodyLaidOut();
  void Reindex(int from);

  CListHeaderUI* m_pHeader;
  CListBodyUI* m_pList;
  int m_iCurSel = -1;
  int m_iPendingVisible = -1;
};
