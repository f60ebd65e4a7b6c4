// CProgressUI: a label with a bar that fills by value between min and max,
// left to right (horizontal) or bottom to top (vertical). The filled part
// shows the fore image, stretched over it.
#pragma once

#include "platform/toolkit/label.h"

class CProgressUI : public CLabelUI {
 public:
  std::string GetClass() const override;  // "ProgressUI"
  void* GetInterface(const std::string& name) override;  // "Progress"

  bool IsHorizontal() const { return m_bHorizontal; }
  void SetHorizontal(bool horizontal = true);
  int GetMinValue() const { return m_nMin; }
  void SetMinValue(int min);  // the value is kept inside the range
  int GetMaxValue() const { return m_nMax; }
  void SetMaxValue(int max);
  int GetValue() const { return m_nValue; }
  void SetValue(int value);  // clamped to [min, max]
  const std::string& GetForeImage() const { return m_sForeImage; }
  void SetForeImage(const std::string& image);

  // The filled part of the control's rectangle for the current value.
  RECT GetForeRect() const;

  void PaintStatusImage(cairo_t* hDC) override;
  // hor, min, max, value, foreimage.
  void SetAttribute(const std::string& name, const std::string& value) override;

 private:
  bool m_bHorizontal = true;
  int m_nMin = 0;
  int m_nMax = 100;
  int m_nValue = 0;
  std::string m_sForeImage;
};
