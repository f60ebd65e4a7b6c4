/*
 * Wraps the given option in a vertical box that becomes this container's child.
 */
#include "assign/z_task_class_grade_element.h"

#include "ui/z_layout_helpers.h"

ZTaskClassGradeElement::ZTaskClassGradeElement(ZStateOptionUI* option) : m_pOption(option) {
  auto* box = new ZVerticalBox;
  box->Add(option);
  Add(box);
}
