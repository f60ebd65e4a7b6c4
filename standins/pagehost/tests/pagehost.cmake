# The page manager's stand-in on the offscreen host with browser objects of
# the tests' own. Labelled parsers: its windows read command blocks and
# pointers from messages (the title texts are freed by the receiver).
brelo_add_test(pagehost_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pagehost_test.cpp
  LIBS brelo_pagehost_core brelo_toolkit_testing ${CMAKE_DL_LIBS}
  LABELS parsers)
# A library that plays libNavcore.so, alone in its folder, which the test
# makes the program folder.
add_library(pagehost_test_navcore MODULE ${CMAKE_CURRENT_LIST_DIR}/test_navcore_library.cpp)
target_include_directories(pagehost_test_navcore PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(pagehost_test_navcore PROPERTIES
  OUTPUT_NAME Navcore
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/test-navcore)
brelo_tree_paths(pagehost_test PRIVATE BUILD
  PAGEHOST_LIBRARY=$<TARGET_FILE:Pagehost>
  TEST_NAVCORE_DIR=$<TARGET_FILE_DIR:pagehost_test_navcore>)
add_dependencies(pagehost_test Pagehost pagehost_test_navcore)

# Page windows with real web views in the GTK host on the test display. No
# sanitizer label: WebKit's web process lacks the runtime; the display's one
# pointer and keyboard are shared, hence the lock.
brelo_add_test(pagehost_gtk_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pagehost_gtk_test.cpp
  LIBS brelo_pagehost_core brelo_web brelo_toolkit_gtk_testing brelo_toolkit_testing
    brelo_http_test_servers
  RESOURCE_LOCK x_display
  TIMEOUT 120)

# Both components as the host loads them: the component manager reads a
# list naming libPagehost.so and libNavcore.so; real web views under Xvfb.
# No sanitizer label (WebKit's web process); the display is shared.
brelo_add_test(pagehost_plugbay_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pagehost_plugbay_test.cpp
          ${CMAKE_SOURCE_DIR}/browser/components/tests/component_test_support.cpp
  LIBS brelo_dorvik brelo_win brelo_toolkit_gtk_testing brelo_toolkit_testing
       brelo_http_test_servers ${CMAKE_DL_LIBS}
  RESOURCE_LOCK x_display
  TIMEOUT 120)
brelo_tree_paths(pagehost_plugbay_test PRIVATE BUILD
  BRELO_BROWSER_PROGRAM_DIR=${BRELO_BROWSER_PROGRAM_DIR})
add_dependencies(pagehost_plugbay_test plugbay Pagehost Navcore brelo_component_config brelo_noticebox_skin)
