# Crash dumps: children that install the handler and crash in various ways.
add_executable(win_crash_dump_test_child ${CMAKE_CURRENT_LIST_DIR}/crash_dump_test_child.cpp)
target_link_libraries(win_crash_dump_test_child PRIVATE brelo_win)

brelo_add_test(win_crash_dump_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/crash_dump_test.cpp
  LIBS brelo_win
  LABELS processes)
add_dependencies(win_crash_dump_test win_crash_dump_test_child)
