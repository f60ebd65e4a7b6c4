# Tests of the built-in sheet layouts and the version mark (drawings from
# corners_test_drawing, declared in corners.cmake).
if(NOT TARGET marksight_core)
  return()
endif()

brelo_add_test(layout_sheet_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_sheet_test.cpp
  LIBS marksight_core
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

brelo_add_test(layout_version_mark_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_version_mark_test.cpp
  LIBS marksight_core corners_test_drawing
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

brelo_add_test(layout_template_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_template_test.cpp
  LIBS marksight_core cardgen
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

brelo_add_test(layout_template_cards_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_template_cards_test.cpp
  LIBS marksight_core cardgen
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

brelo_add_test(layout_blocks_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_blocks_test.cpp
  LIBS marksight_core
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

# The fixed-layout readers on generated cards (vezezevora/tests/cardgen);
# plain build only, as the drawn cards of layout_blocks_test cover them under
# the sanitizers.
if(TARGET cardgen)
  brelo_add_test(layout_blocks_cards_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_blocks_cards_test.cpp ${CMAKE_CURRENT_LIST_DIR}/upright_card.cpp
    LIBS marksight_core cardgen
    ENVIRONMENT MARKSIGHT_INSPECTION=off)
endif()
