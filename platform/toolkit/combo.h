// CComboUI: a box that shows its selected row and drops down a list of its
// rows in a popup window of its own (CComboWnd, owned by the combo's
// window). The rows are list elements (list.h) that the combo keeps; while
// the list is open they live in the popup's tree and come back when it
// closes.
//
// Opening (a press on the combo, or Activate) sends "dropdown". Selection
// follows the list's rule: "itemselect" (wParam the new index, lParam the
// old one) goes out inside the call that changes the selection, by a click
// in the drop-down, by Up and Down on the closed combo or in the drop-down,
// or by code, and nothing when the selection stays. A click on a row
// closes the drop-down, as do Return, Escape and a press anywhere in the
// combo's window outside the drop-down (that press is not taken for
// selecting anything; on the combo itself it only closes).
#pragma once

#include <string>

#include "platform/toolkit/list.h"
#include "platform/toolkit/window_impl_base.h"

class CComboUI;

// The drop-down window.
class CComboWnd : public WindowImplBase {
 public:
  explicit CComboWnd(CComboUI* owner);
  std::string GetWindowClassName() const override { return "ComboWnd"; }
  // The layout the rows are shown in.
  CVerticalLayoutUI* GetLayout() const { return m_pLayout; }

 protected:
  void InitWindow() override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  friend class CComboUI;
  void GiveRowsBack();

  CComboUI* m_pOwner;
  CVerticalLayoutUI* m_pLayout = nullptr;
};

class CComboUI : public CContainerUI, public CListOwnerBase, public IMessageFilterUI {
 public:
  CComboUI();
  ~CComboUI() override;

  std::string GetClass() const override;  // "ComboUI": the dialogs' hit test lets presses through
  void* GetInterface(const std::string& name) override;  // "Combo", "IListOwner"
  UINT GetControlFlags() const override { return UIFLAG_TABSTOP; }

  // ---- rows ----
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool SetItemIndex(CControlUI* control, int index) override;
  // Changing the rows closes the drop-down. Removing rows clears or
  // shifts the selection without a notification.
  bool Remove(CControlUI* control, bool doNotDestroy = false) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;

  // ---- selection ----
  int GetCurSel() const override { return m_iCurSel; }
  // -1 clears the selection (and notifies when there was one); takeFocus
  // moves the focus to the combo.
  bool SelectItem(int index, bool takeFocus = false) override;
  // The selected row's text ("" without a selection).
  std::string GetText() const override;

  // ---- drop-down ----
  bool Activate() override;  // opens the drop-down and sends "dropdown"
  CComboWnd* GetDropWindow() const { return m_pWindow; }
  // Closes the drop-down; posted when asked from inside its own messages.
  void CloseDropDown(bool post = false);
  // Attributes for the drop-down's layout ("bkimage=... vscrollbar=true ...").
  const std::string& GetDropBoxAttributeList() const { return m_sDropBoxAttributes; }
  void SetDropBoxAttributeList(const std::string& list) { m_sDropBoxAttributes = list; }
  // Width 0: the combo's; the height is a limit (the rows' height when less).
  SIZE GetDropBoxSize() const { return m_szDropBox; }
  void SetDropBoxSize(SIZE size) { m_szDropBox = size; }

  // ---- look ----
  RECT GetTextPadding() const { return m_rcTextPadding; }
  void SetTextPadding(RECT padding);
  void SetNormalImage(const std::string& image);
  void SetHotImage(const std::string& image);
  void SetPushedImage(const std::string& image);
  void SetFocusedImage(const std::string& image);
  void SetDisabledImage(const std::string& image);
  UINT GetButtonState() const { return m_uButtonState; }

  // ---- CControlUI ----
  void SetEnabled(bool enabled = true) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  // The rows are not found by point or laid out here, only by name.
  CControlUI* FindControl(const FindControlProc& proc, UINT flags, const POINT* pt = nullptr) override;
  void DoEvent(TEventUI& event) override;
  void DoPaint(cairo_t* hDC, const RECT& rcPaint) override;
  void PaintStatusImage(cairo_t* hDC) override;
  void PaintText(cairo_t* hDC) override;
  // textpadding, normalimage, hotimage, pushedimage, focusedimage,
  // disabledimage, dropbox, dropboxsize, the item attributes and the
  // container's.
  void SetAttribute(const std::string& name, const std::string& value) override;

  // ---- IMessageFilterUI (on the combo's window while the list is open) ----
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

 protected:
  void InvalidateItems() override;

 private:
  friend class CComboWnd;
  void Reindex(int from);
  void OnDropDownGone();
  // Takes the rows back from the open list and lets its window go later.
  void DetachDropDown();
  void ScrollSelectionIntoView();

  int m_iCurSel = -1;
  CComboWnd* m_pWindow = nullptr;
  CPaintManagerUI* m_pFilterManager = nullptr;  // where the outside-press filter sits
  std::string m_sDropBoxAttributes;
  SIZE m_szDropBox{0, 150};
  RECT m_rcTextPadding;
  UINT m_uButtonState = 0;
  std::string m_sNormalImage;
  std::string m_sHotImage;
  std::string m_sPushedImage;
  std::string m_sFocusedImage;
  std::string m_sDisabledImage;
};
