# Tests of the third option-box reader and of the option-box reading entry:
# the float rule, the seven-of-five search and the entry's order on drawn
# images under the sanitizers; whole generated cards in the plain build only.
if(NOT TARGET marksight_core)
  return()
endif()

brelo_add_test(boxes_reader_c_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxes_reader_c_test.cpp
  LIBS marksight_core
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

brelo_add_test(boxes_bubbles_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxes_bubbles_test.cpp
  LIBS marksight_core
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

brelo_add_test(boxes_reader_c_cards_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxes_reader_c_cards_test.cpp ${CMAKE_CURRENT_LIST_DIR}/upright_card.cpp
  LIBS marksight_core cardgen
  ENVIRONMENT MARKSIGHT_INSPECTION=off)
