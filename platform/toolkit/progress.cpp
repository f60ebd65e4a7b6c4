/*
 * Keeps a value between a minimum and a maximum, and paints the fore image over the part of the
 * control's rectangle that the value fills. Each setter keeps m_nMin <= m_nMax and the value
 * inside that range, then invalidates. The repaint then reaches PaintStatusImage, which asks
 * GetForeRect for the filled rectangle. SetAttribute sends markup attributes through the same
 * setters, so the same rules apply there.
 */
#include "platform/toolkit/progress.h"

#include <algorithm>
#include <cstdint>

#include "platform/toolkit/attribute_values.h"
#include "platform/toolkit/render.h"

std::string CProgressUI::GetClass() const { return "ProgressUI"; }

void* CProgressUI::GetInterface(const std::string& name) {
  return name == "Progress" ? this : CLabelUI::GetInterface(name);
}

void CProgressUI::SetHorizontal(bool horizontal) {
  if (m_bHorizontal == horizontal) return;
  m_bHorizontal = horizontal;
  Invalidate();
}

void CProgressUI::SetMinValue(int min) {
  m_nMin = min;
  // Raising min above max drags max along, so the range never inverts: with 0..100 and value 40,
  // SetMinValue(150) gives 150..150 and value 150.
  if (m_nMax < m_nMin) m_nMax = m_nMin;
  m_nValue = std::clamp(m_nValue, m_nMin, m_nMax);
  Invalidate();
}

void CProgressUI::SetMaxValue(int max) {
  m_nMax = max;
  if (m_nMin > m_nMax) m_nMin = m_nMax;
  m_nValue = std::clamp(m_nValue, m_nMin, m_nMax);
  Invalidate();
}

void CProgressUI::SetValue(int value) {
  value = std::clamp(value, m_nMin, m_nMax);
  // A value that clamps to the current one causes no repaint.
  if (value == m_nValue) return;
  m_nValue = value;
  Invalidate();
}

void CProgressUI::SetForeImage(const std::string& image) {
  m_sForeImage = image;
  Invalidate();
}

RECT CProgressUI::GetForeRect() const {
  RECT rc = m_rcItem;
  // The differences are taken in 64 bits, so neither max - min over the full int range nor the
  // later Width() * done can overflow.
  std::int64_t range = static_cast<std::int64_t>(m_nMax) - m_nMin;
  std::int64_t done = static_cast<std::int64_t>(m_nValue) - m_nMin;
  if (range <= 0) done = range = 1;  // an empty range counts as full
  // With width 200, range 0..100 and value 25, right becomes left + 200 * 25 / 100 = left + 50;
  // vertical bars grow upward from bottom in the same way.
  if (m_bHorizontal)
    rc.right = rc.left + static_cast<int>(rc.Width() * done / range);
  else
    rc.top = rc.bottom - static_cast<int>(rc.Height() * done / range);
  return rc;
}

void CProgressUI::PaintStatusImage(cairo_t* hDC) {
  if (m_sForeImage.empty()) return;
  RECT fore = GetForeRect();
  // A value equal to min gives an empty rectangle, so nothing is drawn.
  if (fore.IsEmpty()) return;
  CRenderEngine::DrawImageString(hDC, m_pManager, fore, m_rcPaint, m_sForeImage);
}

void CProgressUI::SetAttribute(const std::string& name, const std::string& value) {
  using namespace toolkit;
  if (name == "hor") {
    if (auto on = ParseBool(value)) SetHorizontal(*on);
  } else if (name == "min") {
    if (auto n = ParseInt(value)) SetMinValue(*n);
  } else if (name == "max") {
    if (auto n = ParseInt(value)) SetMaxValue(*n);
  } else if (name == "value") {
    if (auto n = ParseInt(value)) SetValue(*n);
  } else if (name == "foreimage") {
    SetForeImage(value);
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}
