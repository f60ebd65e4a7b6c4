# The resolution chooser on the offscreen host with a stand-in display.
brelo_add_test(ui_resolution_chooser_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/resolution_chooser_test.cpp
  LIBS brelo_ui brelo_toolkit_testing brelo_skin_files)

# The chooser and the program's icon in the GTK host on the X display (Xvfb
# in CI): a screenshot kept under $BRELO_TEST_ARTIFACTS, a click and Alt+F4
# through the X server.
if(TARGET brelo_toolkit_gtk)
  brelo_add_test(ui_resolution_chooser_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/resolution_chooser_gtk_test.cpp
    LIBS brelo_ui_gtk_snapshot
    RESOURCE_LOCK x_display)
endif()
