# The class windows' toast: on the offscreen host (its picture, its timer,
# no window at all for no time) and in the GTK host on the test display with
# a screenshot kept as an artifact.
brelo_add_test(class_toast_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/class_toast_test.cpp
  LIBS brelo_account brelo_toolkit_testing brelo_skin_files)

if(TARGET brelo_toolkit_gtk)
  brelo_add_test(class_toast_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/class_toast_gtk_test.cpp
    LIBS brelo_account brelo_ui_gtk_snapshot
    RESOURCE_LOCK x_display)
endif()
