# The task pages in a bare WebKit view under the test display, the native
# object played by a user script, with canned answers and with the stand-in
# service's own. WebKit's web process lacks the sanitizer runtime: no label.
# Its window is a real one on the test display, where it would take the
# clicks and keys of other screen tests: it holds the display's lock.
pkg_check_modules(BRELO_TASKPAGE_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(BRELO_TASKPAGE_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
brelo_add_test(taskwebpage_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/taskwebpage_test.cpp
  LIBS brelo_standin_service_testing brelo_service
       PkgConfig::BRELO_TASKPAGE_WEBKIT PkgConfig::BRELO_TASKPAGE_JSONCPP
  RESOURCE_LOCK x_display
  TIMEOUT 180)
brelo_embed_brand(taskwebpage_test)
add_dependencies(taskwebpage_test taskwebpages standin-service)
brelo_tree_paths(taskwebpage_test PRIVATE BUILD BRELO_TASK_PAGES_DIR=${BRELO_TASK_PAGES_DIR})
