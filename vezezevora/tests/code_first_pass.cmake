# Tests of the answer code's first pass: the grid reader's decisions on
# drawn boxes and mask tables, and the whole pass on generated cards.
if(NOT TARGET marksight_core)
  return()
endif()

brelo_add_test(code_first_pass_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/code_first_pass_test.cpp
  LIBS marksight_core
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

# The whole pass on generated cards: plain build only, as the drawn tests
# above cover its parts under the sanitizers far more cheaply.
if(TARGET cardgen)
  brelo_add_test(code_first_pass_cards_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/code_first_pass_cards_test.cpp ${CMAKE_CURRENT_LIST_DIR}/upright_card.cpp
    LIBS marksight_core cardgen
    ENVIRONMENT MARKSIGHT_INSPECTION=off)
endif()
