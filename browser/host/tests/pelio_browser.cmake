# The host window's command protocol without a window: command and message
# tables, WM_COPYDATA payloads of every size, the argument vector of the
# program command and a real program started with it.
brelo_add_test(tasklane_protocol_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pelio_browser_protocol_test.cpp
  LIBS brelo_tasklane_browser
  LABELS parsers processes)
