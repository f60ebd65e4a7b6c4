# Tests of the objective scoring of answer cards, with the exam rows read
# back from a real database; the removable-drive case runs on its own, as
# where the program runs is asked once per process.
brelo_add_test(objective_scoring_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/objective_scoring_test.cpp
  LIBS brelo_correct
  LABELS parsers)

brelo_add_test(objective_scoring_removable_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/objective_scoring_removable_test.cpp
  LIBS brelo_correct
  LABELS parsers)
