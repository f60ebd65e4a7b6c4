# Every per-user store opened on damaged copies of its own file: cut short,
# wrong header fields, a table gone.
brelo_add_test(damaged_store_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/damaged_store_test.cpp
  LIBS brelo_store
  LABELS parsers)
