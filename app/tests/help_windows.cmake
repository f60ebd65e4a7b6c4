# The help menu, the About, adviser and offline notice windows on the
# offscreen host with the skin this build renders and the shipped brand
# record; the adviser window against the stand-in service; screenshots of
# all four in the GTK host on the tests' X display. The tests compile these
# windows' own sources, so they need nothing else of the program.
set(FRAME_HELP_WINDOW_SOURCES down_menu.cpp about_wnd.cpp edu_adviser_wnd.cpp offline_notify_wnd.cpp
    help_window_title.cpp)
list(TRANSFORM FRAME_HELP_WINDOW_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/app/)
set(FRAME_HELP_WINDOW_LIBS brelo_ui brelo_service brelo_userdata brelo_skin_files)
brelo_add_test(frame_help_windows_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/down_menu_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/about_wnd_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/offline_notify_wnd_test.cpp
          ${FRAME_HELP_WINDOW_SOURCES}
  LIBS ${FRAME_HELP_WINDOW_LIBS} brelo_toolkit_testing
  # The re-sign-in runs on a worker while the notice waits.
  LABELS threads)
brelo_embed_brand(frame_help_windows_test)
# The About window shows the version note of the running program.
brelo_version_stamp(frame_help_windows_test VERSION "3.2.1.45")

brelo_add_test(frame_adviser_wnd_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/edu_adviser_wnd_test.cpp ${FRAME_HELP_WINDOW_SOURCES}
  LIBS ${FRAME_HELP_WINDOW_LIBS} brelo_toolkit_testing brelo_standin_service brelo_standin_service_testing
  LABELS processes)
brelo_embed_brand(frame_adviser_wnd_test)
add_dependencies(frame_adviser_wnd_test standin-service)

if(TARGET brelo_toolkit_gtk)
  pkg_check_modules(FRAME_GTK_TEST_DEPS REQUIRED IMPORTED_TARGET xtst x11)
  brelo_add_test(frame_help_windows_gtk_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/help_windows_gtk_test.cpp ${FRAME_HELP_WINDOW_SOURCES}
            ${CMAKE_SOURCE_DIR}/platform/toolkit/gtk/tests/x_input.cpp
    LIBS ${FRAME_HELP_WINDOW_LIBS} brelo_toolkit_gtk PkgConfig::FRAME_GTK_TEST_DEPS
    RESOURCE_LOCK x_display)
  brelo_embed_brand(frame_help_windows_gtk_test)
  brelo_version_stamp(frame_help_windows_gtk_test VERSION "3.2.1.45")
endif()
