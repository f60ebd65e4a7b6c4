// ZListCell: one row (or section header) of a ZListView, a container that
// paints a background colour for its state under its children: the normal
// colour always, the hot colour over it while the mouse is on the cell,
// the selected colour over both while selected (a colour without alpha
// paints nothing). The body writes the section and row into each cell it
// shows; the owner decides which cell is selected (the body only clears
// the mark). The assignment wizard also uses it alone as a row container.
#pragma once

#include "platform/toolkit/container.h"

class ZListCell : public CContainerUI {
 public:
  static constexpr UINT kHotState = UISTATE_HOT;  // 8
  static constexpr DWORD kDefaultNormalColor = 0;  // nothing painted
  static constexpr DWORD kDefaultHotColor = 0xfff4f4f4;
  static constexpr DWORD kDefaultSelectedColor = 0xffe9e9e9;

  ZListCell();

  std::string GetClass() const override;  // "ZListCell"
  void* GetInterface(const std::string& name) override;  // "ZListCell", else the container's

  int GetSection() const { return m_nSection; }
  void SetSection(int section) { m_nSection = section; }
  int GetRow() const { return m_nRow; }  // -1 for a section header
  void SetRow(int row) { m_nRow = row; }
  UINT GetState() const { return m_uState; }
  bool IsHot() const { return (m_uState & kHotState) != 0; }
  bool IsSelected() const { return m_bSelected; }
  void SetSelected(bool selected);
  bool IsHotTracking() const { return m_bHotTracking; }
  void SetHotTracking(bool tracking) { m_bHotTracking = tracking; }

  DWORD GetNormalColor() const { return m_dwNormalColor; }
  DWORD GetHotColor() const { return m_dwHotColor; }
  DWORD GetSelectedColor() const { return m_dwSelectedColor; }
  virtual void SetNormalColor(DWORD color);
  virtual void SetHotColor(DWORD color);
  virtual void SetSelectedColor(DWORD color);

  void DoEvent(TEventUI& event) override;
  void DoPaint(cairo_t* hDC, const RECT& rcPaint) override;

 private:
  int m_nSection = 0;
  int m_nRow = 0;
  UINT m_uState = 0;
  bool m_bSelected = false;
  DWORD m_dwNormalColor = kDefaultNormalColor;
  DWORD m_dwHotColor = kDefaultHotColor;
  DWORD m_dwSelectedColor = kDefaultSelectedColor;
  bool m_bHotTracking = true;
};
