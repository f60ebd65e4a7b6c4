# The folders of one submission, named from its record.
brelo_add_test(work_folders_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/work_folders_test.cpp
  LIBS brelo_correct
  LABELS parsers)
