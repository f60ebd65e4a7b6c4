# Tests of the answer frame and block frame finding and of box-column
# tracking: drawn fixtures, and generated cards.
if(NOT TARGET marksight_core)
  return()
endif()

brelo_add_test(boxes_frames_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxes_frames_test.cpp
  LIBS marksight_core
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

# Whole generated cards: plain build only; the drawn fixtures above cover
# the faults under the sanitizers.
brelo_add_test(boxes_frames_cards_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxes_frames_cards_test.cpp ${CMAKE_CURRENT_LIST_DIR}/upright_card.cpp
  LIBS marksight_core cardgen
  ENVIRONMENT MARKSIGHT_INSPECTION=off)
