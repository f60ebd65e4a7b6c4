# Processes: tests against real children started from a helper program.
add_executable(win_process_test_child ${CMAKE_CURRENT_LIST_DIR}/process_test_child.cpp)
target_link_libraries(win_process_test_child PRIVATE brelo_win)

brelo_add_test(win_process_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/process_test.cpp
  LIBS brelo_win
  LABELS processes threads)
add_dependencies(win_process_test win_process_test_child)
