// ZProgress: the program's horizontal progress bar (checking pages, the
// copy-to-drive window). A track fills the layout; a floating bar over it
// is as wide as the value's share of the range. The control sets no
// images: callers give the track and the bar theirs (kTrackImageFormat and
// kBarImageFormat with kImage are the usual ones).
#pragma once

#include <cstdint>
#include <string>

#include "platform/toolkit/layouts.h"

// The bar's width for a value in a layout `width` pixels wide: width x
// value / range in integer arithmetic (range 0 counts as 1, a value above
// the range as the range).
int ProgressBarWidth(int width, std::uint32_t value, std::uint32_t range);

class ZProgress : public CHorizontalLayoutUI {
 public:
  // Bar on top (0,0,30,15), track below (0,15,30,30).
  static constexpr const char* kImage = "homework/progressimage.png";
  // Formatted with the resource path and kImage.
  static constexpr const char* kTrackImageFormat = "file='%s%s' corner='5,5,5,5' source='0,15,30,30'";
  static constexpr const char* kBarImageFormat = "file='%s%s' corner='5,5,5,5' source='0,0,30,15'";
  static constexpr std::uint32_t kDefaultRange = 10000;
  static constexpr DWORD kBarColor = 0xff00ff00;

  ZProgress();

  std::string GetClass() const override;  // "ZProgress"
  void* GetInterface(const std::string& name) override;  // "ZProgress", else the layout's

  // The usual track and bar of kImage under the skin's resource path.
  void UseSkinImages(const std::string& resourcePath);

  CControlUI* GetBar() const { return m_pBar; }
  CControlUI* GetTrack() const { return m_pTrack; }

  std::uint32_t GetRange() const { return m_nRange; }
  // Stored as given (at least 1); the bar follows at the next value change
  // or layout.
  void SetRange(std::uint32_t range) { m_nRange = range ? range : 1; }
  std::uint32_t GetValue() const { return m_nValue; }
  // The same value again changes nothing; a value above the range is
  // stored as the range.
  void SetValue(std::uint32_t value);

  void SetPos(RECT rc, bool needInvalidate = true) override;

 private:
  void PlaceBar(const RECT& rc, bool needInvalidate);

  CControlUI* m_pBar = nullptr;    // owned by the layout
  CControlUI* m_pTrack = nullptr;  // owned by the layout
  std::uint32_t m_nRange = kDefaultRange;
  std::uint32_t m_nValue = 0;
};
