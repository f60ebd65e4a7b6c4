# The message box in the GTK host on a real X display, clicked through the
# X server (XTest); needs DISPLAY (Xvfb in CI).
if(TARGET brelo_toolkit_gtk)
  pkg_check_modules(UI_GTK_TEST_DEPS REQUIRED IMPORTED_TARGET xtst x11)
  brelo_add_test(ui_dialogs_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/message_box_gtk_test.cpp
            ${CMAKE_SOURCE_DIR}/platform/toolkit/gtk/tests/x_input.cpp
    LIBS brelo_ui brelo_toolkit_gtk brelo_skin_files PkgConfig::UI_GTK_TEST_DEPS
    # One pointer per display: tests that synthesize input take turns.
    RESOURCE_LOCK x_display)
endif()
