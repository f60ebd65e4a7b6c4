# The shared timer table, on a manual clock.
brelo_add_test(ztimer_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ztimer_test.cpp
  LIBS brelo_shell
  LABELS threads)
