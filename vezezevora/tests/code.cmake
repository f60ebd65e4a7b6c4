# Tests of the answer-code readers: run splitting, digit column and row
# finders, frame and box grid, second pass and lattice branch.
if(NOT TARGET marksight_core)
  return()
endif()

brelo_add_test(code_runs_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/code_runs_test.cpp
  LIBS marksight_core
  LABELS parsers)

brelo_add_test(code_second_pass_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/code_second_pass_test.cpp
  LIBS marksight_core
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

brelo_add_test(code_finders_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/code_finders_test.cpp
  LIBS marksight_core
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

# The second pass on generated cards (vezezevora/tests/cardgen); plain build
# only, as the drawn grids of code_second_pass_test cover it under the
# sanitizers.
if(TARGET cardgen)
  brelo_add_test(code_second_pass_cards_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/code_second_pass_cards_test.cpp ${CMAKE_CURRENT_LIST_DIR}/upright_card.cpp
    LIBS marksight_core cardgen
    ENVIRONMENT MARKSIGHT_INSPECTION=off)
endif()

brelo_add_test(code_frame_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/code_frame_test.cpp
  LIBS marksight_core
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

brelo_add_test(code_lattice_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/code_lattice_test.cpp
  LIBS marksight_core
  LABELS parsers
  ENVIRONMENT MARKSIGHT_INSPECTION=off)

# The frame, grid and lattice on generated cards: plain build only, as the
# drawn tests above cover faults under the sanitizers far more cheaply.
if(TARGET cardgen)
  brelo_add_test(code_cards_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/code_cards_test.cpp
    LIBS marksight_core cardgen
    ENVIRONMENT MARKSIGHT_INSPECTION=off)
endif()
