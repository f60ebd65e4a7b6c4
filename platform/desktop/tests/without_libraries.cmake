# The player and the tray where GStreamer and the indicator library are
# missing (named after absent files before first use). The tray's half
# shows an icon on the X display.
brelo_add_test(desktop_without_libraries_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/without_libraries_test.cpp
  LIBS brelo_desktop PkgConfig::BRELO_DESKTOP_GTK
  LABELS threads
  RESOURCE_LOCK x_display)
target_include_directories(desktop_without_libraries_test PRIVATE
  $<TARGET_PROPERTY:PkgConfig::BRELO_DESKTOP_APPINDICATOR,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:PkgConfig::BRELO_DESKTOP_GSTREAMER,INTERFACE_INCLUDE_DIRECTORIES>)
