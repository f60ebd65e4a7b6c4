brelo_add_test(win_shell_folders_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_folders_test.cpp
  LIBS brelo_win
  LABELS parsers)
