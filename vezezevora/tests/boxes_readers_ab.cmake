# Tests of the first two option-box readers: drawn answer areas under the
# sanitizers, generated cards in the plain build only.
if(NOT TARGET marksight_core)
  return()
endif()

brelo_add_test(boxes_readers_ab_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxes_readers_ab_test.cpp
  LIBS marksight_core PkgConfig::OPENCV
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

# Whole generated cards of families A, B and C: plain build only, as the
# drawn answer areas above cover the faults under the sanitizers.
brelo_add_test(boxes_readers_ab_cards_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxes_readers_ab_cards_test.cpp ${CMAKE_CURRENT_LIST_DIR}/upright_card.cpp
  LIBS marksight_core cardgen
  ENVIRONMENT MARKSIGHT_INSPECTION=off)
