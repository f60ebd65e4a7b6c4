# The web view in the toolkit's browser slot, on the test display: real
# windows, a web process and keys through XTest. No sanitizer label: WebKit's
# web process lacks the sanitizer runtime. Keys and clicks go through the one
# pointer and keyboard of the display, hence the lock.
pkg_check_modules(WEB_VIEW_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
brelo_add_test(web_view_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/web_view_test.cpp
  LIBS brelo_web brelo_toolkit_gtk_testing brelo_toolkit_testing PkgConfig::WEB_VIEW_TEST_HTTPLIB
  RESOURCE_LOCK x_display)
