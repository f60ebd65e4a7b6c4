# What gradewell reads and the rules of what it sends, as tables; gradewell
# itself as a process scoring into a main-frame window of the test; and a
# fuzzer of its readers of outside files.
brelo_add_test(gradewell_files_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gradewell_files_test.cpp
  LIBS gradewell_files
  LABELS parsers)

# The screenshot is taken on the shared test display: one window at a time.
brelo_add_test(gradewell_process_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gradewell_process_test.cpp
  LIBS brelo_win brelo_toolkit
  LABELS processes
  RESOURCE_LOCK x_display)
add_dependencies(gradewell_process_test gradewell)

brelo_add_fuzzer(gradewell_files_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gradewell_files_fuzzer.cpp
  LIBS gradewell_files)

# The window's script on no screen, in the test process.
brelo_add_test(gradewell_script_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gradewell_script_test.cpp
  LIBS gradewell_window
  LABELS processes)
