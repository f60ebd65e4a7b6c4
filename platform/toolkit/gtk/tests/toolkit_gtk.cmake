# Tests of the GTK host: the mappings as tables (no display needed), and
# real windows on the X display the tests run with.
brelo_add_test(toolkit_gtk_mapping_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gtk_mapping_test.cpp
  LIBS brelo_toolkit_gtk)

# What the tests of real windows share: the display set-up, input
# synthesized in the X server (XTest), so no process is started, and
# screen pictures.
pkg_check_modules(TOOLKIT_GTK_TEST_DEPS REQUIRED IMPORTED_TARGET xtst x11)
add_library(brelo_toolkit_gtk_testing STATIC EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/x_input.cpp)
target_link_libraries(brelo_toolkit_gtk_testing PUBLIC brelo_toolkit_gtk PkgConfig::TOOLKIT_GTK_TEST_DEPS)

# One pointer and one keyboard per display: tests that synthesize input on
# it take turns (RESOURCE_LOCK x_display), whatever ctest's -j.
brelo_add_test(toolkit_gtk_host_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gtk_host_test.cpp
  LIBS brelo_toolkit_gtk_testing brelo_toolkit_testing
  RESOURCE_LOCK x_display)
include(${CMAKE_CURRENT_LIST_DIR}/child_window_gtk.cmake)

# The start of a program whose own windows are all the toolkit's: a
# process of its own, as GTK starts once per process.
brelo_add_test(toolkit_gtk_start_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gtk_start_test.cpp
  LIBS brelo_toolkit_gtk_testing brelo_toolkit_testing
  RESOURCE_LOCK x_display)
