# Tests of the box chains and the block-grid walkers of the option-box
# readers: drawn pages under the sanitizers, generated cards in the plain
# build only.
if(NOT TARGET marksight_core)
  return()
endif()

brelo_add_test(boxes_grid_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxes_grid_test.cpp
  LIBS marksight_core
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

# The walkers on generated cards (vezezevora/tests/cardgen) of the three
# families; plain build only, as the drawn pages above cover the faults
# under the sanitizers far more cheaply.
brelo_add_test(boxes_grid_cards_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxes_grid_cards_test.cpp ${CMAKE_CURRENT_LIST_DIR}/upright_card.cpp
  LIBS marksight_core cardgen
  ENVIRONMENT MARKSIGHT_INSPECTION=off)
