# The tray icon on the X display the tests run with (Xvfb in CI), on a
# private session bus of its own for the indicator and the choice of kind;
# and opening addresses with a stand-in default application.
brelo_add_test(desktop_tray_icon_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tray_icon_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/open_address_test.cpp
  LIBS brelo_desktop PkgConfig::BRELO_DESKTOP_GTK
  LABELS processes
  RESOURCE_LOCK x_display)
target_link_libraries(desktop_tray_icon_test PRIVATE brelo_skin_files)
brelo_tree_paths(desktop_tray_icon_test PRIVATE BUILD
  BRELO_DESKTOP_TEST_ICON=${CMAKE_BINARY_DIR}/skin/Images1/brandRelatedImage/log.png)
