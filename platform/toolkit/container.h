// CContainerUI: a control that holds and owns child controls, lays them
// out (through layout.h), paints them clipped to its inset area, finds
// them by point and name, and scrolls them.
//
// Ownership: Add hands the child to the container. Remove and RemoveAll
// delete removed children later (the paint manager's delayed clean-up,
// after the current message), so a handler may remove the control that is
// notifying; a container without a manager deletes them at once.
//
// Scrolling: EnableScrollBar switches scrolling on for an axis and puts a
// CScrollBarUI into its slot (SetScrollBarControl); the scroll position and
// range live here, so a container scrolls by LineUp/LineDown, the wheel,
// SetScrollPos and its bars. The container owns, places, paints and
// hit-tests the bar, which takes its fixed width (height) from the area
// while there is something to scroll.
#pragma once

#include <vector>

#include "platform/toolkit/control.h"
#include "platform/toolkit/layout.h"

class CScrollBarUI;

class IContainerUI {
 public:
  virtual CControlUI* GetItemAt(int index) const = 0;
  virtual int GetItemIndex(CControlUI* control) const = 0;
  virtual bool SetItemIndex(CControlUI* control, int index) = 0;
  virtual int GetCount() const = 0;
  virtual bool Add(CControlUI* control) = 0;
  virtual bool AddAt(CControlUI* control, int index) = 0;
  virtual bool Remove(CControlUI* control, bool doNotDestroy = false) = 0;
  virtual bool RemoveAt(int index, bool doNotDestroy = false) = 0;
  virtual void RemoveAll() = 0;

 protected:
  ~IContainerUI() = default;
};

class CContainerUI : public CControlUI, public IContainerUI {
 public:
  CContainerUI();
  ~CContainerUI() override;

  std::string GetClass() const override;  // "ContainerUI"
  void* GetInterface(const std::string& name) override;  // "IContainer", "Container"

  // ---- children ----
  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;  // -1 when not a child
  bool SetItemIndex(CControlUI* control, int index) override;
  int GetCount() const override { return static_cast<int>(m_items.size()); }
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  // doNotDestroy: the child is detached and handed back to the caller.
  bool Remove(CControlUI* control, bool doNotDestroy = false) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;

  bool IsAutoDestroy() const { return m_bAutoDestroy; }
  void SetAutoDestroy(bool autoDestroy) { m_bAutoDestroy = autoDestroy; }
  bool IsDelayedDestroy() const { return m_bDelayedDestroy; }
  void SetDelayedDestroy(bool delayed) { m_bDelayedDestroy = delayed; }

  // ---- layout settings ----
  virtual RECT GetInset() const { return m_rcInset; }
  virtual void SetInset(RECT inset);
  virtual int GetChildPadding() const { return m_iChildPadding; }
  virtual void SetChildPadding(int padding);
  // False: clicks on children reach the container instead.
  virtual bool IsMouseChildEnabled() const { return m_bMouseChildEnabled; }
  virtual void SetMouseChildEnabled(bool enabled = true) { m_bMouseChildEnabled = enabled; }

  // ---- scrolling ----
  virtual void EnableScrollBar(bool enableVertical = true, bool enableHorizontal = false);
  bool IsVScrollEnabled() const { return m_bVScrollEnabled; }
  bool IsHScrollEnabled() const { return m_bHScrollEnabled; }
  virtual SIZE GetScrollPos() const { return m_szScrollPos; }
  virtual SIZE GetScrollRange() const { return m_szScrollRange; }
  // Clamped to the range; a change lays the children out again.
  virtual void SetScrollPos(SIZE pos);
  virtual void LineUp();
  virtual void LineDown();
  virtual void PageUp();
  virtual void PageDown();
  virtual void HomeUp();
  virtual void EndDown();
  virtual void LineLeft();
  virtual void LineRight();
  int GetScrollLineSize() const;
  void SetScrollLineSize(int pixels) { m_nScrollLineSize = pixels; }
  // The slot a scroll-bar control fills; the container owns the bar.
  void SetScrollBarControl(bool vertical, CControlUI* bar);
  CControlUI* GetScrollBarControl(bool vertical) const { return vertical ? m_pVerticalScrollBar : m_pHorizontalScrollBar; }
  // The bars EnableScrollBar made (null while an axis has none).
  CScrollBarUI* GetVerticalScrollBar() const;
  CScrollBarUI* GetHorizontalScrollBar() const;
  // What a bar is told by a container that places its children itself:
  // the values are kept (the position clamped into the range) and the
  // children do not move. A layout by Arrange computes the range again.
  void SetScrollRange(SIZE range);
  void StoreScrollPos(SIZE pos);
  // StoreScrollPos for the axes whose bar shows; answers whether the
  // position changed, so a container that rebuilds its children on
  // scrolling rebuilds only then.
  bool StoreVisibleScrollPos(SIZE pos);

  // ---- CControlUI ----
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  CControlUI* FindControl(const FindControlProc& proc, UINT flags, const POINT* pt = nullptr) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  void DoPaint(cairo_t* hDC, const RECT& rcPaint) override;
  void SetAttribute(const std::string& name, const std::string& value) override;

 protected:
  // Places the children in `area` (this container's rectangle less inset
  // and scroll bars); layouts override this with their rule.
  virtual toolkit::LayoutResult Arrange(const RECT& area, const std::vector<toolkit::LayoutItem>& items);
  // The axis along which contentLength of Arrange counts.
  virtual toolkit::Axis FlowAxis() const { return toolkit::Axis::Vertical; }
  // Lays the children out again inside the current rectangle.
  void LayoutChildren();
  RECT InsetArea() const;
  std::vector<toolkit::LayoutItem> CollectLayoutItems(const RECT& area) const;
  void DetachChild(CControlUI* control);
  void DropChild(CControlUI* control);
  // Takes the visible bars' thickness off `area` and puts them along its
  // right and bottom edges; answers what is left for the children. For
  // containers that place their children themselves.
  RECT PlaceScrollBars(RECT area);

  std::vector<CControlUI*> m_items;
  RECT m_rcInset;
  int m_iChildPadding = 0;
  bool m_bAutoDestroy = true;
  bool m_bDelayedDestroy = true;
  bool m_bMouseChildEnabled = true;
  bool m_bVScrollEnabled = false;
  bool m_bHScrollEnabled = false;
  SIZE m_szScrollPos;
  SIZE m_szScrollRange;
  int m_nScrollLineSize = 0;  // 0: the default font's size plus 8
  CControlUI* m_pVerticalScrollBar = nullptr;
  CControlUI* m_pHorizontalScrollBar = nullptr;

 private:
  bool ScrollsAlong(toolkit::Axis axis) const;
};
