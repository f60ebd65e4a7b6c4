# File dialogs: the filter text, case-blind patterns and the script that
# answers in tests, without a display.
brelo_add_test(desktop_file_dialog_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_dialog_test.cpp
  LIBS brelo_desktop PkgConfig::BRELO_DESKTOP_GTK)

# GTK's own chooser on the X display the tests run with (Xvfb in CI), modal
# to a toolkit window in the GTK host and accepted with a key through XTest;
# a screenshot of the save dialog is kept as an artifact.
brelo_add_test(desktop_file_dialog_gtk_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_dialog_gtk_test.cpp
  LIBS brelo_desktop brelo_toolkit_gtk_testing brelo_toolkit_testing
  RESOURCE_LOCK x_display)
