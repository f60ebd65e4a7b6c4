brelo_add_bench(update_scan_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_scan_bench.cpp
  LIBS brelo_update_core)
