brelo_add_test(win_runtime_dir_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/runtime_dir_test.cpp
  LIBS brelo_win
  LABELS parsers)
