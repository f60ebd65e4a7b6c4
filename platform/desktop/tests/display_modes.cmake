# Display modes read from a real X server (Xvfb in CI).
brelo_add_test(desktop_display_modes_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_modes_test.cpp ${CMAKE_CURRENT_LIST_DIR}/dummy_x_server.cpp
  LIBS brelo_desktop)
