# WS_CHILD windows on the offscreen host, some raised on several threads at
# once. Not "threads": those windows make Cairo surfaces, which
# ThreadSanitizer cannot see into; a lost update of the stack counter shows
# in any build as two raises sharing a place.
brelo_add_test(toolkit_child_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/child_window_test.cpp
  LIBS brelo_toolkit_testing)
