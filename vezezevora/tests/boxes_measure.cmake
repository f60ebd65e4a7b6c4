# Tests of the option-box measurements: box size, option pitch and the grid
# of box groups.
if(NOT TARGET marksight_core)
  return()
endif()

brelo_add_test(boxes_measure_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxes_measure_test.cpp
  LIBS marksight_core
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

# The measurements on generated cards: plain build only, as the drawn boxes
# and lists of boxes_measure_test cover faults under the sanitizers.
brelo_add_test(boxes_measure_cards_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxes_measure_cards_test.cpp ${CMAKE_CURRENT_LIST_DIR}/upright_card.cpp
  LIBS marksight_core cardgen
  ENVIRONMENT MARKSIGHT_INSPECTION=off)
