# WS_CHILD windows on the offscreen host.
brelo_add_test(toolkit_child_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/child_window_test.cpp
  LIBS brelo_toolkit_testing)
