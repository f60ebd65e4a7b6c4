# Tests of the GTK host: the mappings as tables (no display needed), and
# real windows on the X display the tests run with.
brelo_add_test(toolkit_gtk_mapping_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gtk_mapping_test.cpp
  LIBS brelo_toolkit_gtk)

# Input is synthesized in the X server (XTest), so no process is started.
# One pointer and one keyboard per display: tests that synthesize input on
# it take turns (RESOURCE_LOCK x_display), whatever ctest's -j.
pkg_check_modules(TOOLKIT_GTK_TEST_DEPS REQUIRED IMPORTED_TARGET xtst x11)
brelo_add_test(toolkit_gtk_host_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gtk_host_test.cpp ${CMAKE_CURRENT_LIST_DIR}/x_input.cpp
  LIBS brelo_toolkit_gtk brelo_toolkit_testing PkgConfig::TOOLKIT_GTK_TEST_DEPS
  RESOURCE_LOCK x_display)
