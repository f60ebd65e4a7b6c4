// ZTaskClassGradeElement: one cell of the class grid on the target choice
// page, a container holding the class's option inside a vertical box.
#pragma once

#include "assign/z_target_option.h"
#include "platform/toolkit/container.h"

class ZTaskClassGradeElement : public CContainerUI {
 public:
  explicit ZTaskClassGradeElement(ZTargetOptionUI* option);

  ZTargetOptionUI* GetOption() const { return m_pOption; }

 private:
  ZTargetOptionUI* m_pOption;  // owned by the box inside
};
