// ZMenuUI: the program's context and drop-down menu. A borderless top-most
// window on the dialog base holding a column of ZMenuItem rows, each an
// optional icon and one line of text. It runs modally at a screen point; a
// click on a row posts 0xB08 (2824) with (menu id, row id) to the result
// window the caller chose, once, and the menu closes. A press outside the
// menu, a switch to another application or a loss of focus closes it
// without a result. Every way of closing ends the modal loop with 1.
//
// A menu is a local object of its caller: constructed, given width, menu
// id and colours, filled with AddMenuItem, shown once with Popup,
// destroyed after Popup returns. Rows are added before the window exists.
#pragma once

#include <string>

#include "ui/base_dialog.h"
#include "ui/z_layout_helpers.h"

// Posted to the result window: wParam the menu id, lParam the row id.
inline constexpr UINT WM_MENU_ITEM_CHOSEN = 0xB08;

// One row's description.
struct sMenuItem {
  std::string text;
  std::string image;  // icon file or image string; empty: no icon drawn
  int iconWidth = 16;
  int iconHeight = 16;
  UINT id = 0;  // reported when the row is clicked
  int height = 30;
  bool highlighted = false;  // text in the highlight colour (the current choice)
};

// One row: an icon column and a label under an option button that covers
// the whole row and takes the clicks. Its tag is the row id.
class ZMenuItem : public CContainerUI {
 public:
  ZMenuItem();
  std::string GetClass() const override;  // "ZMenuItem"

  void SetHoverColor(DWORD color) { m_dwHoverColor = color; }
  DWORD GetHoverColor() const { return m_dwHoverColor; }
  void SetTextColor(DWORD color) { m_dwTextColor = color; }
  void SetHighlightColor(DWORD color) { m_dwHighlightColor = color; }

  CControlUI* GetIcon() const { return m_pIcon; }
  CLabelUI* GetLabel() const { return m_pLabel; }
  COptionUI* GetOption() const { return m_pOption; }
  void SetParts(CControlUI* icon, CLabelUI* label, COptionUI* option);

  // The row's handler of its option button's events: entering colours the
  // row and hands the mouse capture back to the menu window, leaving
  // clears the colour. The event always goes on to the option.
  bool OnEvent(void* param);

 private:
  CControlUI* m_pIcon = nullptr;
  CLabelUI* m_pLabel = nullptr;
  COptionUI* m_pOption = nullptr;
  DWORD m_dwHoverColor = 0xff000000;
  DWORD m_dwTextColor = 0xff000000;
  DWORD m_dwHighlightColor = 0xff000000;
};

class ZMenuUI : public ZBaseDialog {
 public:
  // Single line, vertically centred, end ellipsis.
  static constexpr UINT kItemTextStyle = 0x8024;
  static constexpr int kBorderSize = 1;
  static constexpr DWORD kBorderColor = 0xffaaaaaa;

  ZMenuUI();
  ~ZMenuUI() override;

  std::string GetWindowClassName() const override { return "ZMenuUI"; }

  // ---- set by the caller before Popup ----
  void SetWidth(int width) { m_nWidth = width; }
  int GetWidth() const { return m_nWidth; }
  // The sum of the row heights, plus 2 for the border once the tree is built.
  int GetHeight() const { return m_nHeight; }
  void SetMenuId(UINT id) { m_nMenuId = id; }
  UINT GetMenuId() const { return m_nMenuId; }
  // An image string behind the rows; empty: white.
  void SetBkImage(const std::string& image) { m_sBkImage = image; }
  void SetHoverColor(DWORD color) { m_dwHoverColor = color; }
  void SetTextColor(DWORD color) { m_dwTextColor = color; }
  void SetHighlightColor(DWORD color) { m_dwHighlightColor = color; }
  ZVerticalBox* GetRoot() const { return m_pRoot; }

  void AddMenuItem(const std::string& text, const std::string& image, UINT id, int height = 30, int iconWidth = 16,
                   int iconHeight = 16, bool highlighted = false);
  void AddItem(const sMenuItem& item);

  // Creates the window, places it with its top-left corner at the screen
  // point (clamped into the work area), or above the point without the
  // clamp, shows it and runs it modally; returns when it has closed. A menu
  // pops up once: a second call returns at once.
  void Popup(HWND resultWindow, int x, int y, bool clampToScreen);

  // ---- dialog base ----
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void InitWindow() override;
  LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  LRESULT OnLButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  // Every point is client area: the menu is neither dragged nor sized,
  // and while it holds the capture a press outside it is its own to see.
  LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;
  CControlUI* BuildUI() override;
  void InitPaintManager() override;
  void Notify(TNotifyUI& msg) override;

  // Where Popup puts the window's top-left corner.
  static POINT PlaceMenu(POINT at, SIZE size, const RECT& workArea, bool clampToScreen);

 private:
  void CaptureMouse();
  bool IsInsideWindow(LPARAM clientPoint) const;

  HWND m_hResultWnd = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  UINT m_nMenuId = 0;
  ZVerticalBox* m_pRoot = nullptr;
  std::string m_sBkImage;
  DWORD m_dwHoverColor = 0xff000000;
  DWORD m_dwTextColor = 0xff000000;
  DWORD m_dwHighlightColor = 0xff000000;
  bool m_bRootAttached = false;  // BuildUI handed the root to the window
  bool m_bPoppedUp = false;
  bool m_bChosen = false;
};
