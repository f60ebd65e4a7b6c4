// ZComboUI: the toolkit's combo box whose drop-down list scrolls with the
// program's slim thumb: a 7-pixel bar, the skin's "App/ScrollBar/
// 滚动条_for.png" stretched inside 2,5,2,5 corners, no arrow buttons,
// from the first time the list opens.
#pragma once

#include <string>

#include "platform/toolkit/combo.h"

class ZComboUI : public CComboUI {
 public:
  static constexpr int kDropScrollBarWidth = 7;

  // Takes the thumb image from the toolkit's resource path as it is now.
  ZComboUI();

  const std::string& GetThumbImagePath() const { return m_sThumbImage; }

  void DoEvent(TEventUI& event) override;

 private:
  std::string m_sThumbImage;
};
