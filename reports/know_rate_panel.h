// ZKnowRatePanel: the report page's mastery rates, which share of a class
// mastered each question of a video work, from the service; its student
// view goes into the owner the page hands over.
#pragma once

#include "platform/toolkit/ui.h"
#include "ui/z_layout_helpers.h"

class ZKnowRatePanel : public ZVerticalBox {
 public:
  explicit ZKnowRatePanel(CContainerUI* owner);

  // The classes with students, the first selected (its lists load).
  void FillClassCombo();

 private:
  CContainerUI* m_pOwner;
};
