# Named and unnamed events, shared with real child processes.
add_executable(win_named_event_test_child ${CMAKE_CURRENT_LIST_DIR}/named_event_test_child.cpp)
target_link_libraries(win_named_event_test_child PRIVATE brelo_win)

brelo_add_test(win_named_event_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/named_event_test.cpp
  LIBS brelo_win
  LABELS processes)
add_dependencies(win_named_event_test win_named_event_test_child)
