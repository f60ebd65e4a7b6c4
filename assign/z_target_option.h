// ZTargetOptionUI: the option the target choice page uses for classes and
// students. The toolkit's option has a selected image but no selected
// background, which these rows need; and a student row turns a double-click
// into the notification "dbclick", sent from itself, so the page can move
// that one student without the teacher first selecting it.
#pragma once

#include "platform/toolkit/button.h"

class ZTargetOptionUI : public COptionUI {
 public:
  static constexpr const char* kDoubleClickNotify = "dbclick";

  DWORD GetSelectedBkColor() const { return m_dwSelectedBkColor; }
  void SetSelectedBkColor(DWORD color);
  // Sends "dbclick" on every double-click; the event then goes on as usual
  // (the option may be removed by the answer: removal deletes it only
  // after the current message).
  void EnableDoubleClickNotify();

  void PaintBkColor(cairo_t* hDC) override;

 private:
  bool OnOptionEvent(void* param);

  DWORD m_dwSelectedBkColor = 0;
  bool m_bDoubleClickNotify = false;
};
