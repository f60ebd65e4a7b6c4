# Tests of the progress bar, the flow view and the list view: their
# arithmetic as tables, the controls alone and in offscreen windows.
# Labelled parsers so that the sanitizer build runs them: the list's owner
# reloads it from inside the notification of the cell being pressed, which
# must not touch a deleted cell. No display needed.
brelo_add_test(ui_list_controls_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/progress_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/flow_view_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/list_view_test.cpp
  LIBS brelo_ui brelo_toolkit_testing brelo_skin_files
  LABELS parsers)

# The same controls in the GTK host on the test display, screenshots kept.
if(TARGET brelo_toolkit_gtk)
  brelo_add_test(ui_list_controls_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/list_controls_gtk_test.cpp
    LIBS brelo_ui_gtk_snapshot
    RESOURCE_LOCK x_display)
endif()
