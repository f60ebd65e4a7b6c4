# Display modes changed through XRandR on an Xorg with the dummy video
# driver that each test starts and ends itself (root; skipped with the
# reason elsewhere, failed instead in CI).
brelo_add_test(desktop_display_mode_setter_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_mode_setter_test.cpp ${CMAKE_CURRENT_LIST_DIR}/dummy_x_server.cpp
  LIBS brelo_desktop PkgConfig::BRELO_DESKTOP_XRANDR
  LABELS processes)
