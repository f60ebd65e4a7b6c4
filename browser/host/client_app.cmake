# The host's web engine: the browser side (ClientApp, in the host's core
# library) and its web-process extension, built from a static library that
# a test extension links too, alone in the program folder's tasklaneext/
# (WebKit loads every library there).
target_sources(brelo_tasklane_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/client_app.cpp)
target_link_libraries(brelo_tasklane_core PUBLIC brelo_web brelo_heirloom_browser)

add_library(brelo_tasklane_web STATIC ${CMAKE_CURRENT_LIST_DIR}/webext/client_app_renderer.cpp)
target_include_directories(brelo_tasklane_web PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(brelo_tasklane_web PUBLIC brelo_js_components brelo_dorvik brelo_web_render brelo_tasklane_weblog)
set_target_properties(brelo_tasklane_web PROPERTIES POSITION_INDEPENDENT_CODE ON)

set(BRELO_TASKLANE_EXTENSION_DIR ${BRELO_BROWSER_PROGRAM_DIR}/tasklaneext)
add_library(tasklane_web_extension MODULE ${CMAKE_CURRENT_LIST_DIR}/webext/tasklane_web_extension.cpp)
target_link_libraries(tasklane_web_extension PRIVATE brelo_tasklane_web)
set_target_properties(tasklane_web_extension PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY ${BRELO_TASKLANE_EXTENSION_DIR})
# What the extension loads at run time: the manager, the script components
# and their list.
add_dependencies(tasklane_web_extension plugbay brelo_component_config)
foreach(component Bindery Portico Heirloom)
  if(TARGET ${component})
    add_dependencies(tasklane_web_extension ${component})
  endif()
endforeach()

# The same render side with the tests' queries, alone in a folder of its own.
add_library(tasklane_test_web_extension MODULE ${CMAKE_CURRENT_LIST_DIR}/tests/client_app_test_extension.cpp)
target_link_libraries(tasklane_test_web_extension PRIVATE brelo_tasklane_web)
set_target_properties(tasklane_test_web_extension PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/tasklane_test_extension)
add_dependencies(tasklane_test_web_extension tasklane_web_extension)

# Real pages in WebKit's web process: no sanitizer label.
brelo_add_test(tasklane_client_app_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/client_app_test.cpp
  LIBS brelo_tasklane_core brelo_web_render_test_page brelo_http_test_servers
  TIMEOUT 180)
brelo_tree_paths(tasklane_client_app_test PRIVATE BUILD
  BRELO_BROWSER_PROGRAM_DIR=${BRELO_BROWSER_PROGRAM_DIR}
  TASKLANE_TEST_EXTENSION_DIR=${CMAKE_CURRENT_BINARY_DIR}/tasklane_test_extension)
add_dependencies(tasklane_client_app_test tasklane_test_web_extension)
