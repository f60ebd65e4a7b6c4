# tasklane's start-up: reading the command text, the crash handler, the
# inspector switch, the single-instance rule, the message loop, and main.
target_sources(brelo_tasklane_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/host_command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/host_startup.cpp)

# The command text comes from another program: labelled parsers.
brelo_add_test(tasklane_command_line_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/host_command_line_test.cpp
  LIBS brelo_tasklane_core
  LABELS parsers)
target_compile_definitions(tasklane_command_line_test PRIVATE BRELO_BROWSER_PROGRAM_DIR="${BRELO_BROWSER_PROGRAM_DIR}")
add_dependencies(tasklane_command_line_test taskwebpages)
