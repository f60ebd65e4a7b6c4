/*
 * Lays a floating bar over a track in a horizontal layout and sizes the bar from value and range.
 * SetValue and SetPos both end in PlaceBar, which takes the width from ProgressBarWidth and the
 * layout's own width.
 */
#include "ui/z_progress.h"

#include <algorithm>
#include <cstdio>

int ProgressBarWidth(int width, std::uint32_t value, std::uint32_t range) {
  if (width <= 0) return 0;
  // Counting range 0 as 1 keeps the division from being by zero.
  if (range == 0) range = 1;
  value = std::min(value, range);
  // 64 bits: a wide bar times a large value does not fit in 32.
  return static_cast<int>(static_cast<std::int64_t>(width) * value / range);
}

void ZProgress::UseSkinImages(const std::string& resourcePath) {
  char image[1024];
  std::snprintf(image, sizeof image, kTrackImageFormat, resourcePath.c_str(), kImage);
  m_pTrack->SetBkImage(image);
  std::snprintf(image, sizeof image, kBarImageFormat, resourcePath.c_str(), kImage);
  m_pBar->SetBkImage(image);
}

ZProgress::ZProgress() {
  m_pTrack = new CControlUI;
  m_pBar = new CControlUI;
  m_pBar->SetFloat(true);
  m_pBar->SetBkColor(kBarColor);
  // The bar is 1 pixel wide until the first placement.
  m_pBar->SetFixedWidth(1);
  // The track first, so the bar paints over it.
  Add(m_pTrack);
  Add(m_pBar);
}

std::string ZProgress::GetClass() const { return "ZProgress"; }

void* ZProgress::GetInterface(const std::string& name) {
  if (name == "ZProgress") return this;
  return CHorizontalLayoutUI::GetInterface(name);
}

void ZProgress::SetValue(std::uint32_t value) {
  if (value == m_nValue) return;
  m_nValue = std::min(value, m_nRange);
  PlaceBar(m_pBar->GetPos(), true);
}

void ZProgress::SetPos(RECT rc, bool needInvalidate) {
  CHorizontalLayoutUI::SetPos(rc, needInvalidate);
  // SetRange does not clamp the stored value, so a lowered range is applied here.
  m_nValue = std::min(m_nValue, m_nRange);
  PlaceBar(rc, needInvalidate);
}

// The bar keeps the given left, top and bottom.
void ZProgress::PlaceBar(const RECT& rc, bool needInvalidate) {
  int width = ProgressBarWidth(m_rcItem.Width(), m_nValue, m_nRange);
  m_pBar->SetPos({rc.left, rc.top, rc.left + width, rc.bottom}, needInvalidate);
}
