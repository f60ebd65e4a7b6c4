# Tests of the option-box readers' shared steps: tables and drawn answer
# areas under the sanitizers, generated cards in the plain build only.
if(NOT TARGET marksight_core)
  return()
endif()

brelo_add_test(boxes_common_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxes_common_test.cpp
  LIBS marksight_core
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

# The start and the judgement on generated cards (vezezevora/tests/cardgen)
# of the second family; plain build only, as the tables and drawn areas
# above cover the faults under the sanitizers.
brelo_add_test(boxes_common_cards_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/boxes_common_cards_test.cpp ${CMAKE_CURRENT_LIST_DIR}/upright_card.cpp
  LIBS marksight_core cardgen
  ENVIRONMENT MARKSIGHT_INSPECTION=off)
