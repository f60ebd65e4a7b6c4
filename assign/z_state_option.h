// ZStateOptionUI: the wizard's option with a background colour for its
// selected and its hot state (the toolkit's option has images for those,
// but the wizard's rows and grade choices are plain colour), and, where a
// list asks for it, a double-click turned into the notification "dbclick"
// sent from the option itself, so that page 2 can move one student without
// the teacher first selecting it.
#pragma once

#include "platform/toolkit/button.h"

class ZStateOptionUI : public COptionUI {
 public:
  static constexpr const char* kDoubleClickNotify = "dbclick";

  DWORD GetSelectedBkColor() const { return m_dwSelectedBkColor; }
  void SetSelectedBkColor(DWORD color);
  DWORD GetHotBkColor() const { return m_dwHotBkColor; }
  void SetHotBkColor(DWORD color);
  // Sends "dbclick" on every double-click; the event then goes on as usual
  // (the option may be removed by the answer: removal deletes it only
  // after the current message).
  void EnableDoubleClickNotify();

  void PaintBkColor(cairo_t* hDC) override;

 private:
  bool OnOptionEvent(void* param);

  DWORD m_dwSelectedBkColor = 0;
  DWORD m_dwHotBkColor = 0;
  bool m_bDoubleClickNotify = false;
};
