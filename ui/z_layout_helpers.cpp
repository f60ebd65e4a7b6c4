/*
 * Builds the program's separator lines and attaches spacers, lines and a centred separator to the
 * end of a layout. The Add* functions return null when no layout is given; otherwise they return
 * the control they handed over. NewLabel and NewLinkButton return a control that no layout owns
 * yet, so the caller must add it somewhere.
 */
#include "ui/z_layout_helpers.h"

namespace {

constexpr DWORD kCenteredLineColor = 0xffdbdddd;

// The layout owns the control from here. Callers check for a missing
// layout first, so nothing is made that nobody would own.
template <typename T>
T* AddTo(CContainerUI* layout, T* control) {
  // Appends at the end of the layout; the returned pointer stays usable only as long as the layout
  // keeps the control.
  layout->Add(control);
  return control;
}

}  // namespace

ZHLine::ZHLine(DWORD color, int leftPadding, int rightPadding) {
  SetBkColor(color);
  SetFixedHeight(1);
  SetPadding({leftPadding, 0, rightPadding, 0});
}

ZVLine::ZVLine(DWORD color, int topPadding, int bottomPadding) {
  SetBkColor(color);
  SetFixedWidth(1);
  SetPadding({0, topPadding, 0, bottomPadding});
}

CControlUI* AddFixedWidthSpace(CContainerUI* layout, int width) {
  if (!layout) return nullptr;
  auto* space = new CControlUI;
  space->SetFixedWidth(width);
  return AddTo(layout, space);
}

CControlUI* AddFixedHeightSpace(CContainerUI* layout, int height) {
  if (!layout) return nullptr;
  auto* space = new CControlUI;
  space->SetFixedHeight(height);
  return AddTo(layout, space);
}

CLabelUI* NewLabel(const std::string& text, int font, UINT style, DWORD color, int width) {
  auto* label = new CLabelUI;
  label->SetText(text);
  label->SetFont(font);
  label->SetTextStyle(style);
  // A colour of 0 skips the call, so the label keeps its default text colour; a width of 0 or less
  // leaves the width free.
  if (color) label->SetTextColor(color);
  if (width > 0) label->SetFixedWidth(width);
  return label;
}

CButtonUI* NewLinkButton(const std::string& name, const std::string& text, int font, int width, int height) {
  auto* button = new CButtonUI;
  button->SetName(name);
  button->SetText(text);
  button->SetFont(font);
  button->SetTextColor(kLinkTextColor);
  button->SetHotTextColor(kLinkHotTextColor);
  button->SetFixedWidth(width);
  button->SetFixedHeight(height);
  return button;
}

CControlUI* AddFlexibleSpace(CContainerUI* layout) {
  if (!layout) return nullptr;
  return AddTo(layout, new CControlUI);
}

ZHLine* AddHLine(CContainerUI* layout, DWORD color, int leftPadding, int rightPadding) {
  if (!layout) return nullptr;
  return AddTo(layout, new ZHLine(color, leftPadding, rightPadding));
}

ZVLine* AddVLine(CContainerUI* layout, DWORD color, int topPadding, int bottomPadding) {
  if (!layout) return nullptr;
  return AddTo(layout, new ZVLine(color, topPadding, bottomPadding));
}

ZHorizontalBox* AddCenteredVLine(CContainerUI* layout) {
  if (!layout) return nullptr;
  auto* box = new ZHorizontalBox;
  // The two flexible spaces split the free width evenly, which puts the 1-pixel line in the
  // middle; the box is filled before it is added to the layout.
  AddFlexibleSpace(box);
  AddVLine(box, kCenteredLineColor);
  AddFlexibleSpace(box);
  return AddTo(layout, box);
}
