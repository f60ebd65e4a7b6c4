# The standard message box: the script that answers it in tests, without a
# display.
brelo_add_test(desktop_message_box_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/message_box_test.cpp
  LIBS brelo_desktop
  LABELS threads)

# GTK's message dialog on the X display the tests run with (Xvfb in CI),
# modal to a toolkit window in the GTK host, answered by keys and clicks
# through XTest; a screenshot of the Retry/Cancel box is kept as an artifact.
brelo_add_test(desktop_message_box_gtk_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/message_box_gtk_test.cpp
  LIBS brelo_desktop brelo_toolkit_gtk_testing brelo_toolkit_testing
  RESOURCE_LOCK x_display)
