brelo_add_test(win_desktop_entry_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/desktop_entry_test.cpp
  LIBS brelo_win
  LABELS parsers)
