brelo_add_test(win_md5_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/md5_test.cpp
  LIBS brelo_win)
