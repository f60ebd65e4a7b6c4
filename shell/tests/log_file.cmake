# Tests of the log files.
brelo_add_test(log_file_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/log_file_test.cpp
  LIBS brelo_shell
  LABELS threads)
