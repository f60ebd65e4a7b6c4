# Tests of the box contrast measurement, the marked-option decision and the
# block reading against a key column, on drawn boxes.
if(NOT TARGET marksight_core)
  return()
endif()

brelo_add_test(boxes_marks_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxes_marks_test.cpp
  LIBS marksight_core
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

# The same on generated cards (vezezevora/tests/cardgen): plain build only,
# as the drawn boxes above cover faults under the sanitizers.
brelo_add_test(boxes_marks_cards_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxes_marks_cards_test.cpp ${CMAKE_CURRENT_LIST_DIR}/upright_card.cpp
  LIBS marksight_core cardgen
  ENVIRONMENT MARKSIGHT_INSPECTION=off)
