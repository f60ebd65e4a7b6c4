# The message box in the GTK host on a real X display, clicked through the
# X server (XTest); needs DISPLAY (Xvfb in CI).
if(TARGET brelo_toolkit_gtk)
  brelo_add_test(ui_dialogs_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/message_box_gtk_test.cpp
    LIBS brelo_ui brelo_toolkit_gtk_testing brelo_skin_files
    # One pointer per display: tests that synthesize input take turns.
    RESOURCE_LOCK x_display)
endif()
