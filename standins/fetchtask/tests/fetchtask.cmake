# libFetchtask.so through its export and its file-name rules; the record
# codec and the manager's rows; the manager as a process that this test's
# own process sends records to; a fuzzer of the record decoders.
brelo_add_test(fetchtask_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fetchtask_test.cpp
  LIBS brelo_fetchtask_core brelo_win ${CMAKE_DL_LIBS}
  LABELS parsers)
brelo_tree_paths(fetchtask_test PRIVATE BUILD BRELO_FETCHTASK_LIBRARY=$<TARGET_FILE:Fetchtask>)
add_dependencies(fetchtask_test Fetchtask)

brelo_add_test(download_records_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/download_records_test.cpp
  LIBS brelo_download_book brelo_dorvik brelo_win
  LABELS parsers)

# The screenshot is taken on the shared test display: one window at a time.
brelo_add_test(download_manager_process_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/download_manager_process_test.cpp
  LIBS brelo_dorvik brelo_win
  LABELS processes
  RESOURCE_LOCK x_display)
brelo_tree_paths(download_manager_process_test PRIVATE BUILD
  BRELO_DOWNLOAD_MANAGER=$<TARGET_FILE:download-manager>)
add_dependencies(download_manager_process_test download-manager)

brelo_add_fuzzer(download_records_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/download_records_fuzzer.cpp
  LIBS brelo_download_book brelo_dorvik brelo_win)

# Not "threads": the window runs on the UI thread, and Cairo, Pango and
# fontconfig, uninstrumented, look racy to ThreadSanitizer.
brelo_add_test(download_manager_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/download_manager_window_test.cpp
  LIBS brelo_download_manager_window brelo_toolkit_testing
  LABELS processes parsers)
