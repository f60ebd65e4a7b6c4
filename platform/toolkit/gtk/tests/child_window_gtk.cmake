# WS_CHILD windows in the GTK host, on the test display (input through
# XTest, so they take turns on it).
brelo_add_test(toolkit_child_window_gtk_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/child_window_gtk_test.cpp
  LIBS brelo_toolkit_gtk_testing brelo_toolkit_testing
  RESOURCE_LOCK x_display)
