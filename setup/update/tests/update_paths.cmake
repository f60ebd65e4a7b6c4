brelo_add_test(update_paths_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_paths_test.cpp
  LIBS brelo_update_core
  LABELS parsers)
