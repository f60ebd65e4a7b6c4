// CMultilineLableUI: a label that keeps a short text on one line and wraps
// a text wider than itself, centring the wrapped block vertically (the
// toolkit's DrawText places single lines only). The list element that sizes
// itself to a wrapped text is in multiline_label_element.h.
#pragma once

#include <string>

#include "platform/toolkit/label.h"

class CMultilineLableUI : public CLabelUI {
 public:
  std::string GetClass() const override;  // "MultilineLableUI"
  void* GetInterface(const std::string& name) override;  // "MultilineLable"

  // The extent of the text on one line in the label's font.
  SIZE MeasureText(const std::string& text) const;

  struct TextPlacement {
    RECT rect;  // where DrawText gets the text
    UINT style;  // the label's style, single-line or word-breaking
  };
  // How the text is drawn inside the label's text rectangle rc.
  TextPlacement PlaceText(const RECT& rc) const;

  void PaintText(cairo_t* hDC) override;
};
