# A service call made "synchronously" from a window: the work on a worker,
# the window's thread dispatching with the window's input off meanwhile.
brelo_add_test(ui_blocking_call_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/blocking_call_test.cpp
  LIBS brelo_ui brelo_toolkit_testing
  LABELS threads)
