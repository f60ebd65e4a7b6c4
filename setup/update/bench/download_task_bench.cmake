# The download task beside transferd's DownloadToFile on a 130 MB file.
brelo_add_bench(download_task_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/download_task_bench.cpp
  LIBS brelo_update_core brelo_http_test_servers brelo_transferd)
