# Removable drives: the mount table and its monitor come through gio-unix.
pkg_check_modules(BRELO_GIO_UNIX REQUIRED IMPORTED_TARGET gio-unix-2.0)
target_link_libraries(brelo_shell PUBLIC PkgConfig::BRELO_GIO_UNIX)

brelo_add_test(usb_detect_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/usb_detect_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/usb_storage_test.cpp
  LIBS brelo_shell
  LABELS parsers threads)
