# The page manager's stand-in on the offscreen host with browser objects of
# the tests' own. Labelled parsers: its windows read command blocks and
# pointers from messages (the title texts are freed by the receiver).
brelo_add_test(pagehost_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pagehost_test.cpp
  LIBS brelo_pagehost_core brelo_toolkit_testing ${CMAKE_DL_LIBS}
  LABELS parsers)
target_compile_definitions(pagehost_test PRIVATE
  PAGEHOST_LIBRARY="$<TARGET_FILE:Pagehost>")
add_dependencies(pagehost_test Pagehost)

# Page windows with real web views in the GTK host on the test display. No
# sanitizer label: WebKit's web process lacks the runtime; the display's one
# pointer and keyboard are shared, hence the lock.
pkg_check_modules(PAGEHOST_TEST_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
brelo_add_test(pagehost_gtk_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pagehost_gtk_test.cpp
  LIBS brelo_pagehost_core brelo_web brelo_toolkit_gtk_testing brelo_toolkit_testing PkgConfig::PAGEHOST_TEST_HTTPLIB
  RESOURCE_LOCK x_display
  TIMEOUT 120)
