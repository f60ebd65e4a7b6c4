# What the host window's tests share, and the tests' page manager: a
# libPagehost.so alone in its folder that a test copies into the program
# folder it makes.
add_library(tasklane_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/host_test_support.cpp)
target_link_libraries(tasklane_test_support PUBLIC brelo_tasklane_browser brelo_shell brelo_test_env ${CMAKE_DL_LIBS})
brelo_tree_paths(tasklane_test_support PRIVATE BUILD
  BRELO_BROWSER_PROGRAM_DIR=${BRELO_BROWSER_PROGRAM_DIR}
  TEST_PAGEHOST_LIBRARY=$<TARGET_FILE:tasklane_test_pagehost>)
add_library(tasklane_test_pagehost MODULE ${CMAKE_CURRENT_LIST_DIR}/fake_pagehost.cpp)
target_include_directories(tasklane_test_pagehost PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(tasklane_test_pagehost PRIVATE brelo_dorvik brelo_toolkit brelo_win)
set_target_properties(tasklane_test_pagehost PROPERTIES
  OUTPUT_NAME Pagehost
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/test-pagehost)
add_dependencies(tasklane_test_support plugbay brelo_component_config brelo_tasklane_skin tasklane_test_pagehost)

# The host window's command protocol without a window: command and message
# tables, WM_COPYDATA payloads of every size, the argument vector of the
# program command and a real program started with it.
brelo_add_test(tasklane_protocol_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pelio_browser_protocol_test.cpp
  LIBS tasklane_test_support
  LABELS parsers processes)

# The host window on the offscreen host with the tests' page manager. It
# reads blocks from messages and starts a program.
brelo_add_test(tasklane_window_protocol_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pelio_browser_window_test.cpp
  LIBS tasklane_test_support brelo_toolkit_testing
  LABELS parsers processes)

# Another process talking to a host window that lives in the test process:
# command blocks, payloads that are no whole block, and block messages
# whose pointers come from elsewhere.
add_executable(tasklane_block_sender ${CMAKE_CURRENT_LIST_DIR}/block_sender.cpp)
target_include_directories(tasklane_block_sender PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(tasklane_block_sender PRIVATE brelo_dorvik brelo_win)
brelo_add_test(tasklane_window_process_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pelio_browser_process_test.cpp
  LIBS tasklane_test_support brelo_toolkit_testing
  LABELS parsers processes)
add_dependencies(tasklane_window_process_test tasklane_block_sender)
