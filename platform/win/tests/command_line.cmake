# Command texts: splitting and quoting, and a fuzz target for the splitter.
brelo_add_test(win_command_line_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp
  LIBS brelo_win
  LABELS parsers)

brelo_add_fuzzer(win_command_line_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_line_fuzzer.cpp
  LIBS brelo_win)
