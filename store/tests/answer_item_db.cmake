# The exam results database on real database files: older layouts migrated,
# damaged files, threads sharing the connection.
brelo_add_test(answer_item_db_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/answer_item_db_test.cpp
  LIBS brelo_store
  LABELS threads)

brelo_add_bench(answer_item_db_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../bench/answer_item_db_bench.cpp
  LIBS brelo_store)
