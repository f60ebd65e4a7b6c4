# The request queue: its tests and a benchmark of its throughput.
brelo_add_test(req_queue_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/req_queue_test.cpp
  LIBS brelo_shell
  LABELS threads)

brelo_add_bench(req_queue_bench
  SOURCES ${CMAKE_SOURCE_DIR}/shell/bench/req_queue_bench.cpp
  LIBS brelo_shell)
