// ZTaskClassGradeElement: one cell of the class grid on the target choice
// page, a container holding the class's option inside a vertical box.
#pragma once

#include "assign/z_state_option.h"
#include "platform/toolkit/container.h"

class ZTaskClassGradeElement : public CContainerUI {
 public:
  explicit ZTaskClassGradeElement(ZStateOptionUI* option);

  ZStateOptionUI* GetOption() const { return m_pOption; }

 private:
  ZStateOptionUI* m_pOption;  // owned by the box inside
};
