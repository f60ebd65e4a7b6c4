# The SQLite wrapper: tests on real database files (including files that are
# not databases or are damaged), a fuzzer that opens arbitrary bytes as a
# database, and a benchmark of bound writes and keyed reads.
brelo_add_test(sqlbox_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sqlbox_test.cpp
  LIBS brelo_sqlbox
  LABELS parsers)

brelo_add_fuzzer(sqlbox_file_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sqlbox_file_fuzzer.cpp
  LIBS brelo_sqlbox)

brelo_add_bench(sqlbox_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/sqlbox_bench.cpp
  LIBS brelo_sqlbox)
