# The web-logic component: its decisions as tables (pure), and the component
# and its client handler over a view of the tests' making.
brelo_add_test(navcore_rules_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/navcore_rules_test.cpp
  LIBS brelo_navcore_rules
  LABELS parsers)

# The component and its handler over views and a host window of the tests'
# making; downloads go to a download-task library of the tests' own.
add_library(navcore_fake_fetchtask SHARED ${CMAKE_CURRENT_LIST_DIR}/navcore_fake_fetchtask.cpp)
target_include_directories(navcore_fake_fetchtask PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(navcore_fake_fetchtask PROPERTIES CXX_VISIBILITY_PRESET hidden)

brelo_add_test(navcore_component_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/navcore_component_test.cpp
  LIBS brelo_navcore_core ${CMAKE_DL_LIBS}
  LABELS parsers)
brelo_tree_paths(navcore_component_test PRIVATE BUILD
  BRELO_BROWSER_PROGRAM_DIR=${BRELO_BROWSER_PROGRAM_DIR}
  NAVCORE_FAKE_FETCHTASK=$<TARGET_FILE:navcore_fake_fetchtask>)
add_dependencies(navcore_component_test Navcore navcore_fake_fetchtask)

# The component on real web views in a window of the GTK host on the test
# display, with the component's own web context and extension (as in the
# program) and the real download-task library. No sanitizer label: WebKit's web process lacks the
# runtime. Clicks and keys go through the display's one pointer and
# keyboard, hence the lock. The cursor switch is read from the command line:
# NavcoreCursorChild runs only in a copy of the program started with it.
brelo_add_test(navcore_page_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/navcore_page_test.cpp
  LIBS brelo_navcore_core brelo_noticebox brelo_shell brelo_toolkit_gtk_testing
       brelo_toolkit_testing brelo_http_test_servers
  RESOURCE_LOCK x_display
  TIMEOUT 120
  CHILD_CASES "NavcoreCursorChild.*")
brelo_tree_paths(navcore_page_test PRIVATE BUILD BRELO_BROWSER_PROGRAM_DIR=${BRELO_BROWSER_PROGRAM_DIR})
add_dependencies(navcore_page_test Navcore Fetchtask brelo_noticebox_skin brelo_component_config
  navcore_web_extension)
