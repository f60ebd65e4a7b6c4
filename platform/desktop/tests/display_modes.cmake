# Display modes read from a real X server (Xvfb in CI); the grouping of the
# settings record is checked on what the server offers.
brelo_add_test(desktop_display_modes_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_modes_test.cpp
  LIBS brelo_desktop brelo_userdata)
