# Delay-loaded libraries: binding a real one (zlib), the reasons when a
# library or a function is missing, first use from several threads.
brelo_add_test(win_delay_load_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/delay_load_test.cpp
  LIBS brelo_win)
