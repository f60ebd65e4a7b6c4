# The download task: its answers against servers on 127.0.0.1, the file size
# limit in a child process, and the Content-Range reader with its fuzzer.
add_library(brelo_update_download_test_server STATIC EXCLUDE_FROM_ALL
  ${CMAKE_CURRENT_LIST_DIR}/download_task_server.cpp)
target_include_directories(brelo_update_download_test_server PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(brelo_update_download_test_server PUBLIC Threads::Threads)

brelo_add_test(download_task_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/download_task_test.cpp
  LIBS brelo_update_window brelo_update_download_test_server brelo_http_test_servers
  LABELS parsers threads
  TIMEOUT 60)

brelo_add_test(download_task_fsize_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/download_task_fsize_test.cpp
  LIBS brelo_update_core brelo_http_test_servers
  LABELS processes threads
  TIMEOUT 60)

brelo_add_test(download_task_range_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/download_task_range_test.cpp
  LIBS brelo_update_core
  LABELS parsers)

brelo_add_fuzzer(content_range_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/content_range_fuzzer.cpp
  LIBS brelo_update_core)
